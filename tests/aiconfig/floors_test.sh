#!/bin/bash
# The check that keeps aiconfig's includes downwards (scripts/check-aiconfig-floors.sh), on small
# trees made here: each case lays out one file beside a clean tree and names the exit status and
# the words the check must print.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../scripts/check-aiconfig-floors.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/aiconfig-floors.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
passed=0
failed=0

# A tree whose includes all point downwards: the seam, the same folder, the floors below, and
# other libraries' headers.
clean_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/cli" "$work/tree/commands" "$work/tree/base"
  printf '#pragma once\n' >"$work/tree/files.h"
  printf '#pragma once\n' >"$work/tree/base/text.h"
  printf '#pragma once\n#include "base/text.h"\n' >"$work/tree/commands/commands.h"
  printf '#include "commands/commands.h"\n#include "help.h"\n#include "files.h"\n#include "nlohmann/json.hpp"\n#include <CLI/CLI.hpp>\n' \
    >"$work/tree/cli/main.cpp"
  printf '#pragma once\n' >"$work/tree/cli/help.h"
}

# case NAME FILE CONTENT STATUS WORDS: FILE (relative to the tree) holds CONTENT; the check
# must end with STATUS and print WORDS.
case_() {
  local name=$1 file=$2 content=$3 status=$4 words=$5 got=0
  clean_tree
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$work/tree/$file")"
    printf '%b' "$content" >"$work/tree/$file"
  fi
  bash "$check" "$work/tree" >"$work/out" 2>&1 || got=$?
  if [ "$got" = "$status" ] && grep -qF -- "$words" "$work/out"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name (status $got, expected $status and: $words)"
    sed 's/^/  /' "$work/out"
    failed=$((failed + 1))
  fi
}

case_ clean '' '' 0 'points downwards'
case_ upward install/install.cpp '#include "base/text.h"\n#include "doctor/doctor.h"\n' 1 \
  'install/install.cpp:2: #include "doctor/doctor.h" reaches up from install/ to doctor/'
case_ upward-spaced output/colour.h '#pragma once\n  #  include "settings/levels.h"\n' 1 \
  'output/colour.h:2: #include "settings/levels.h" reaches up from output/'
case_ upward-from-bottom base/any_case.cpp '#include "cli/help.h"\n' 1 \
  'base/any_case.cpp:1: #include "cli/help.h" reaches up from base/ to cli/'
case_ climbing find/find.cpp '#include "../doctor/doctor.h"\n' 1 \
  'find/find.cpp:1: #include "../doctor/doctor.h" climbs out of find/'
case_ unknown-folder extra/more.cpp '#include "base/text.h"\n' 1 \
  'extra/more.cpp: the folder extra/ is not a floor'
case_ commented-out install/install.cpp '// #include "cli/help.h" was here once\n' 0 'points downwards'

echo "$passed passed, $failed failed"
[ "$failed" = 0 ] && [ "$passed" -gt 0 ]
