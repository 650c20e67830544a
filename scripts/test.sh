#!/bin/bash
# Installs what is missing, builds every configuration and runs every test:
#   native unit tests under ASan/UBSan, a short fuzzing smoke run, the static checks of the
#   32-bit files, the 64-bit Windows programs under Wine (aiconfig install among them), the release
#   archives built twice and compared (unless KIT_SKIP_REPRO=1), and (unless KIT_SKIP_VM32=1)
#   the 32-bit files in an emulated 32-bit machine.
# Every stage runs or says why it did not; every test has a time limit (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
start=$(date +%s)
stage() { echo; echo "=== $* (+$(( $(date +%s) - start ))s)"; }

stage "build win32 win64 native fuzz"
bash scripts/build.sh win32 win64 native fuzz

stage "native tests"
ctest --preset native

stage "fuzzing smoke run"
mkdir -p build/fuzz/corpus
cp editor/resources/*.ai build/fuzz/corpus/
log=build/fuzz/smoke.log
if build/fuzz/tests/fuzz/settings_fuzzer -max_total_time=20 -print_final_stats=1 \
  build/fuzz/corpus >"$log" 2>&1; then
  tail -n 3 "$log"
else
  cat "$log"
  echo "fuzzing smoke run FAILED; its whole output is above and in $log"
  exit 1
fi

stage "win64 tests under Wine"
trap 'sh scripts/winrun.sh --stop' EXIT
session=$(sh scripts/winrun.sh --start)
eval "$session"
ctest --preset win64
sh scripts/winrun.sh --stop
trap - EXIT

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
