#!/bin/bash
# Keeps aiconfig's includes pointing downwards: a file in one of aiconfig's folders may include
# headers of its own folder and of the folders below it, never of a folder above it. The order
# of the folders, top to bottom, is FLOORS here and nowhere else. Headers are named from
# aiconfig/ ("install/install.h"); an include that climbs out of its folder with ".." is refused,
# since the floor it reaches is not plain to a reader. The file seam (files.h) is a library of its
# own (files/), which every floor may include; files at the top of aiconfig/ are left to
# themselves. A folder that is not in FLOORS fails the check until it is given its place.
#   bash scripts/check-aiconfig-floors.sh [ROOT]   ROOT: aiconfig's folder (default: aiconfig/)
# Exit 0 when every include points downwards, 1 with one line per wrong include, 2 on misuse.
set -euo pipefail

FLOORS=(cli commands doctor install find kit settings output platform base)

root=${1:-$(dirname "$0")/../aiconfig}
shown=${1:-aiconfig}
if [ $# -gt 1 ] || [ ! -d "$root" ]; then
  echo "usage: check-aiconfig-floors.sh [ROOT]   (ROOT: aiconfig's folder)" >&2
  exit 2
fi

# rank FOLDER: its place in FLOORS (0 the top), or nothing for a folder that is no floor.
rank() {
  local i
  for i in "${!FLOORS[@]}"; do
    if [ "${FLOORS[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
}

order=$(printf '%s, ' "${FLOORS[@]}")
order=${order%, }
wrong=0
while IFS= read -r -d '' file; do
  relative=${file#"$root"/}
  floor=${relative%%/*}
  floor_rank=$(rank "$floor")
  if [ -z "$floor_rank" ]; then
    echo "check-aiconfig-floors: $relative: the folder $floor/ is not a floor; give it its place" \
      "in FLOORS of scripts/check-aiconfig-floors.sh (top to bottom: $order)"
    wrong=1
    continue
  fi
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    header=${BASH_REMATCH[1]}
    case $header in
      ../* | */../* | ./*)
        echo "check-aiconfig-floors: $relative:$number: #include \"$header\" climbs out of" \
          "$floor/; name the header from aiconfig/ (\"folder/name.h\")"
        wrong=1
        continue
        ;;
      */*) ;;
      *) continue ;; # its own folder, the seam, or another library's header
    esac
    target_rank=$(rank "${header%%/*}")
    [ -n "$target_rank" ] || continue # another library's folder
    if [ "$target_rank" -lt "$floor_rank" ]; then
      echo "check-aiconfig-floors: $relative:$number: #include \"$header\" reaches up from" \
        "$floor/ to ${header%%/*}/ (top to bottom: $order); move what it needs down, or the" \
        "file up"
      wrong=1
    fi
  done <"$file"
done < <(find "$root" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$wrong" = 0 ]; then
  echo "check-aiconfig-floors: every include of $shown points downwards ($order)"
fi
exit "$wrong"
