#!/bin/bash
# The kit's PE reader against an independent one, Debian's python3-pefile, over several hundred
# real files (oracle_files.txt): the same machine, sections and exports (ordinals, addresses,
# names) for every file; then both over crafted files made to break a reader, where neither may
# crash or hang and, for each file both read, both read the same (what they read by design
# differently is listed below).
#   pe_oracle_test.sh PE_DUMP WIN32_BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dump=$1
win32=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pe-oracle.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

files=()
while IFS= read -r pattern; do
  case "$pattern" in '' | '#'*) continue ;; esac
  pattern=${pattern//@WIN32@/$win32}
  # shellcheck disable=SC2206 # the pattern is expanded on purpose
  matched=($pattern)
  if [ ! -e "${matched[0]}" ]; then
    fail "list: nothing matches $pattern"
    continue
  fi
  files+=("${matched[@]}")
done <"$here/oracle_files.txt"
echo "${#files[@]} files"

timeout 600 "$dump" "${files[@]}" >"$scratch/kit.txt" || fail "pe_dump ended with $?"
timeout 600 /usr/bin/python3 "$here/pe_oracle.py" "${files[@]}" >"$scratch/pefile.txt" ||
  fail "pe_oracle.py ended with $?"
# One verdict a file: its block of lines from each reader.
split_blocks() { awk -v dir="$2" '/^file /{n++; f=sprintf("%s/%06d", dir, n)} {print > f}' "$1"; }
mkdir "$scratch/kit" "$scratch/pefile"
split_blocks "$scratch/kit.txt" "$scratch/kit"
split_blocks "$scratch/pefile.txt" "$scratch/pefile"
same=0
for block in "$scratch"/pefile/*; do
  name=$(head -n 1 "$block")
  if cmp -s "$block" "$scratch/kit/$(basename "$block")"; then
    same=$((same + 1))
  else
    fail "${name#file }"
    diff -u "$block" "$scratch/kit/$(basename "$block")" | head -n 20 | sed 's/^/    /'
  fi
done
[ "$same" = "${#files[@]}" ] && pass "the same reading of all ${#files[@]} files"

# Crafted files: both readers must end by themselves, and where both read a file, read the same.
# Where they part by design, only the lines of the kinds named here are compared:
#   sections-97, -200, -65535: the kit reads the first 96 sections only (the loader's limit),
#     so it finds no export table in a later one, where python3-pefile does;
#   names-2g: python3-pefile stops collecting a name repeated more than ten times and after
#     its own count of exports; the kit takes every entry up to 65,536.
compared_kinds() {
  case "$1" in
    crafted-sections-97 | crafted-sections-200 | crafted-sections-65535 | crafted-names-2g)
      echo 'file|invalid|machine|section' ;;
    *) echo 'file|invalid|machine|section|export' ;;
  esac
}
python3 "$here/../aiconfig/limits/make_pe_cases.py" "$scratch/crafted" || exit 2
for file in "$scratch"/crafted/*.dll; do
  name=crafted-$(basename "$file" .dll)
  if ! timeout 60 "$dump" "$file" >"$scratch/crafted-kit.txt"; then
    fail "$name (pe_dump did not end by itself)"
    continue
  fi
  if ! timeout 120 /usr/bin/python3 "$here/pe_oracle.py" "$file" >"$scratch/crafted-pefile.txt"; then
    fail "$name (pe_oracle.py did not end by itself)"
    continue
  fi
  kinds=$(compared_kinds "$name")
  for side in kit pefile; do
    grep -E "^($kinds)( |\$)" "$scratch/crafted-$side.txt" >"$scratch/crafted-$side.compared"
  done
  if cmp -s "$scratch/crafted-pefile.compared" "$scratch/crafted-kit.compared"; then
    pass "$name"
  elif ! grep -q '^machine ' "$scratch/crafted-kit.txt" ||
    ! grep -q '^machine ' "$scratch/crafted-pefile.txt"; then
    # A file only one reader takes: ending by itself is all that is asked of the other.
    pass "$name (read by one reader only)"
  else
    fail "$name"
    diff -u "$scratch/crafted-pefile.compared" "$scratch/crafted-kit.compared" | cut -c1-200 |
      head -n 20 | sed 's/^/    /'
  fi
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
