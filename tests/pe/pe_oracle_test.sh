#!/bin/bash
# The kit's PE reader against an independent one, Debian's python3-pefile, over several hundred
# real files (oracle_files.txt): the same machine, sections and exports (ordinals, addresses,
# names) for every file; then both over crafted files made to break a reader, where neither may
# crash or hang.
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

# Crafted files: both readers must end by themselves.
python3 "$here/../aiconfig/limits/make_pe_cases.py" "$scratch/crafted" || exit 2
for file in "$scratch"/crafted/*.dll; do
  name=crafted-$(basename "$file" .dll)
  if timeout 60 "$dump" "$file" >/dev/null && timeout 120 /usr/bin/python3 "$here/pe_oracle.py" "$file" >/dev/null; then
    pass "$name"
  else
    fail "$name"
  fi
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
