#!/bin/bash
# Installs what is missing, builds every configuration and runs every test:
#   native unit tests under ASan/UBSan, a short fuzzing smoke run, the static checks of the
#   32-bit files, the 64-bit Windows programs under Wine, the install script, the release
#   archives built twice and compared (unless KIT_SKIP_REPRO=1), and (unless KIT_SKIP_VM32=1)
#   the 32-bit files in an emulated 32-bit machine.
# Every stage runs or says why it did not; every test has a time limit (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
unset KIT_UPDATE_GOLDEN  # rewrites golden files: for a runner started by hand only
bash scripts/setup.sh
start=$(date +%s)
stage() { echo; echo "=== $* (+$(( $(date +%s) - start ))s)"; }

stage "build win32 win64 native fuzz"
bash scripts/build.sh win32 win64 native fuzz

stage "native tests"
ctest --preset native

stage "fuzzing smoke run"
# Each fuzzer starts from its seeds, copied into build/ so that the tree stays clean.
mkdir -p build/fuzz/corpus build/fuzz/pe-corpus build/fuzz/log-corpus
cp editor/resources/*.ai build/fuzz/corpus/
python3 tests/aiconfig/limits/make_pe_cases.py build/fuzz/pe-seeds
find build/fuzz/pe-seeds -name '*.dll' -size -64k -exec cp {} build/fuzz/pe-corpus/ \;
cp build/win32/proxy/Ostrel_Dll.dll build/fuzz/pe-corpus/ 2>/dev/null || true
cp tests/aiconfig/files/broken/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/broken.txt
cp tests/aiconfig/files/oddlog/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/oddlog.txt
for run in "settings_fuzzer corpus 20" "pe_fuzzer pe-corpus 15" "log_fuzzer log-corpus 10"; do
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
trap 'sh scripts/winrun.sh --stop' EXIT
session=$(sh scripts/winrun.sh --start)
eval "$session"
ctest --preset win64
sh scripts/winrun.sh --stop
trap - EXIT

stage "install-into.sh in scratch game folders"
bash tests/install/install_into_test.sh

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
stage "all tests passed"
