#!/bin/bash
# Installs what is missing, builds every configuration and runs every test:
#   native unit tests under ASan/UBSan, a short fuzzing smoke run, the static checks of the
#   32-bit files, the 64-bit Windows programs under Wine (aiconfig install among them), the release
#   archives built twice and compared (unless KIT_SKIP_REPRO=1), and (unless KIT_SKIP_VM32=1)
#   the 32-bit files in an emulated 32-bit machine.
# Every stage runs or says why it did not; every test has a time limit (see docs/testing.md).
# Tests write only below build/ or into temporary folders: a file the run added, changed or
# removed anywhere else in the checkout fails it, named, even when a stage failed first.
set -euo pipefail
cd "$(dirname "$0")/.."
unset KIT_UPDATE_GOLDEN  # rewrites golden files: for a runner started by hand only

# The checkout's state outside build/: each path git reports (ignored ones included, so that no
# .gitignore line hides a test's leftovers) with its status and a hash of its content, so that
# edits made before the run do not count but a further change to an edited file does.
tree_state() {
  local entry path
  git status --porcelain=v1 -z --untracked-files=all --ignored=matching |
    while IFS= read -r -d '' entry; do
      path=${entry:3}
      case ${entry:0:1} in R | C) IFS= read -r -d '' _ ;; esac # a rename's old name follows
      case $path in build/*) continue ;; esac
      if [ -L "$path" ]; then
        echo "${entry:0:2} link:$(readlink "$path" | sha1sum | cut -c1-40)  $path"
      elif [ -d "$path" ]; then
        { find "$path" -type f -print0 | sort -z | xargs -0r sha1sum 2>/dev/null || true; } |
          sed "s|^|${entry:0:2} |"
      elif [ -f "$path" ]; then
        echo "${entry:0:2} $({ sha1sum <"$path" 2>/dev/null || echo unreadable; } | cut -c1-40)  $path"
      else
        echo "${entry:0:2} -  $path"
      fi
    done
}
tree_before=""
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tree_before=$(tree_state)
  tree_unchecked=1
else
  echo "note: not a git checkout: what the run leaves in the tree is not checked"
  tree_unchecked=0
fi
# Compares the checkout with its state at the start (once): names what the run left, fails then.
check_tree() {
  local changed
  [ "$tree_unchecked" = 1 ] || return 0
  tree_unchecked=0
  changed=$({ diff <(echo "$tree_before") <(tree_state) || true; } |
    sed -n 's/^[<>] ...[^ ]*  //p' | sort -u)
  [ -n "$changed" ] || return 0
  echo
  echo "FAIL the run left files in the checkout outside build/ (added, changed or removed):"
  echo "$changed" | sed 's/^/    /'
  echo "Tests write below build/ or into a temporary folder they remove."
  return 1
}
wine_session=0
finish() {
  local status=$?
  [ "$wine_session" = 0 ] || sh scripts/winrun.sh --stop || true
  check_tree || [ "$status" != 0 ] || exit 1
}
trap finish EXIT

bash scripts/setup.sh
start=$(date +%s)
stage() { echo; echo "=== $* (+$(( $(date +%s) - start ))s)"; }

stage "build win32 win64 native fuzz"
bash scripts/build.sh win32 win64 native fuzz

stage "native tests"
ctest --preset native

stage "docs/aiconfig.md against today's aiconfig"
bash scripts/gen-aiconfig-docs.sh --check

stage "fuzzing smoke run"
# Each fuzzer starts from its seeds, copied into build/ so that the tree stays clean.
mkdir -p build/fuzz/corpus build/fuzz/pe-corpus build/fuzz/log-corpus build/fuzz/vdf-corpus
cp editor/resources/*.ai build/fuzz/corpus/
python3 tests/aiconfig/limits/make_pe_cases.py build/fuzz/pe-seeds
find build/fuzz/pe-seeds -name '*.dll' -size -64k -exec cp {} build/fuzz/pe-corpus/ \;
cp build/win32/proxy/Ostrel_Dll.dll build/fuzz/pe-corpus/ 2>/dev/null || true
cp tests/aiconfig/files/broken/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/broken.txt
cp tests/aiconfig/files/oddlog/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/oddlog.txt
cp tests/aiconfig/find/*.vdf build/fuzz/vdf-corpus/
for run in "settings_fuzzer corpus 20" "pe_fuzzer pe-corpus 15" "log_fuzzer log-corpus 10" \
  "vdf_fuzzer vdf-corpus 10"; do
  set -- $run
  log=build/fuzz/smoke-$1.log
  if build/fuzz/tests/fuzz/$1 -max_total_time=$3 -print_final_stats=1 build/fuzz/$2 >"$log" 2>&1; then
    echo "$1: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
  else
    cat "$log"
    echo "fuzzing smoke run of $1 FAILED; its whole output is above and in $log"
    exit 1
  fi
done

stage "release aiconfig on files made to exhaust it"
cmake --preset linux-release >/dev/null
cmake --build build/linux-release --target aiconfig
bash tests/aiconfig/limits/run_limits.sh build/linux-release/aiconfig/aiconfig

stage "win64 tests under Wine"
wine_session=1
session=$(sh scripts/winrun.sh --start)
eval "$session"
ctest --preset win64
sh scripts/winrun.sh --stop
wine_session=0

if [ "${KIT_SKIP_REPRO:-0}" = 1 ]; then
  stage "release archives built twice: SKIPPED (KIT_SKIP_REPRO=1)"
else
  stage "release archives: two clean builds of HEAD compared"
  bash scripts/check-reproducible.sh
fi

if [ "${KIT_SKIP_VM32:-0}" = 1 ]; then
  stage "win32 files in the emulated 32-bit machine: SKIPPED (KIT_SKIP_VM32=1)"
else
  stage "win32 files in the emulated 32-bit machine"
  bash scripts/vm32/test32.sh
fi
check_tree || exit 1
stage "all tests passed"
