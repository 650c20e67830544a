#!/bin/bash
# Figures, not a test: the time of `aiconfig find` on a home folder whose store lists 255
# libraries, each with its steamapps a link to one shared folder whose steamapps/common holds
# 4,000 folders and one game. Every command without a game folder, and the menu, wait for this
# search.
#   find_bench.sh AICONFIG [RUNS]
# AICONFIG is an optimised build (bash scripts/build.sh --target aiconfig bench); RUNS (default 5)
# the number of timed runs. Prints each run's seconds, then the median.
set -uo pipefail
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-5}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-find-bench.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
root=$home/.local/share/Steam
mkdir -p "$root/steamapps" "$home/shared/steamapps/common/The Game" "$scratch/elsewhere"
printf 'game module\n' >"$home/shared/steamapps/common/The Game/VAVIra.dll"
python3 "$(dirname "$0")/../support/make_linked_libraries.py" "$home" 4000
cd "$scratch/elsewhere" || exit 2
found=$(HOME=$home "$program" find 2>/dev/null)
[ "$found" = "$home/shared/steamapps/common/The Game" ] || {
  echo "find_bench: aiconfig find printed \"$found\", not the one game" >&2
  exit 1
}
times=()
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f %e -o "$scratch/time" env HOME="$home" "$program" find >/dev/null 2>&1
  times+=("$(tail -n 1 "$scratch/time")")
  echo "aiconfig find, 255 libraries linked to one of 4,001 folders, run $((i + 1)): ${times[i]} s"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "aiconfig find, 255 libraries linked to one of 4,001 folders: median ${median} s"
