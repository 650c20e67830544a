#!/bin/bash
# Installs what is missing, builds every configuration and runs every test:
#   native unit tests under ASan/UBSan, a short fuzzing smoke run, the static checks of the
#   32-bit files, the 64-bit Windows programs under Wine (aiconfig install among them), the release
#   archives built twice and compared, their native aiconfig run on files made to exhaust it (with
#   KIT_SKIP_REPRO=1, a release build of its own instead), and (unless KIT_SKIP_VM32=1)
#   the 32-bit files in an emulated 32-bit machine.
# Every stage runs or says why it did not; every test has a time limit (see docs/testing.md).
# It ends with a table of its stages and their seconds, also when a stage failed.
# Tests write only below build/ or into temporary folders: a file the run added, changed or
# removed anywhere else in the checkout fails it, named, even when a stage failed first.
set -euo pipefail
cd "$(dirname "$0")/.."
unset KIT_UPDATE_GOLDEN  # rewrites golden files: for a runner started by hand only

# The checkout's state outside build/, a line an entry with its path first: each path git reports
# (ignored ones included, so that no .gitignore line hides a test's leftovers) with its status,
# and its stock (tests/support/stock.py: kind, mode, size and content; a folder with everything
# below it), so that edits made before the run do not count but a further change to an edited
# file does.
tree_state() {
  local entry path paths=()
  while IFS= read -r -d '' entry; do
    path=${entry:3}
    case ${entry:0:1} in R | C) IFS= read -r -d '' _ ;; esac # a rename's old name follows
    case $path in build/*) continue ;; esac
    printf '%s\tgit %s\n' "$path" "${entry:0:2}"
    paths+=("$path")
  done < <(git status --porcelain=v1 -z --untracked-files=all --ignored=matching)
  [ ${#paths[@]} = 0 ] || printf '%s\0' "${paths[@]}" | /usr/bin/python3 tests/support/stock.py --listed .
}
tree_before=""
tree_unchecked=0
# Taken once setup has installed what it needs (Python), which writes nothing in the checkout.
take_tree_state() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    tree_before=$(tree_state)
    tree_unchecked=1
  else
    echo "note: not a git checkout: what the run leaves in the tree is not checked"
  fi
}
# Compares the checkout with its state at the start (once): names what the run left, fails then.
check_tree() {
  local changed
  [ "$tree_unchecked" = 1 ] || return 0
  tree_unchecked=0
  changed=$({ diff <(echo "$tree_before") <(tree_state) || true; } |
    sed -n 's/^[<>] //p' | cut -f1 | sort -u)
  [ -n "$changed" ] || return 0
  echo
  echo "FAIL the run left files in the checkout outside build/ (added, changed or removed):"
  echo "$changed" | sed 's/^/    /'
  echo "Tests write below build/ or into a temporary folder they remove."
  return 1
}
# The stages as they started: their names and times, for the table at the end. The 32-bit stage
# runs beside the others (its emulated machine is slow, and mostly on one CPU while they run):
# its row counts from its start to its end.
start=$(date +%s)
stage_names=()
stage_starts=()
stage() {
  echo
  echo "=== $* (+$(( $(date +%s) - start ))s)"
  stage_names+=("$*")
  stage_starts+=("$(date +%s)")
}
vm32_pid=""
vm32_log=build/vm32-stage.log
vm32_start=""
stage_table() { # stage_table STATUS: seconds per stage; the last one marked if the run failed
  local i end next note
  end=$(date +%s)
  [ ${#stage_names[@]} -gt 0 ] || return 0
  echo
  echo "seconds  stage"
  for i in "${!stage_names[@]}"; do
    next=${stage_starts[i + 1]:-$end}
    note=""
    [ "$1" = 0 ] || [ $((i + 1)) != ${#stage_names[@]} ] || note=" (FAILED)"
    printf '%7d  %s%s\n' $((next - stage_starts[i])) "${stage_names[i]}" "$note"
  done
  if [ -n "$vm32_start" ]; then
    printf '%7s  %s\n' "$(($(cat "$vm32_log.end" 2>/dev/null || echo "$end") - vm32_start))" \
      "the 32-bit stage itself, from its start (beside the stages after it) to its end"
  fi
  printf '%7d  %s\n' $((end - start)) "all, from the start of setup"
}
wine_session=0
finish() {
  local status=$?
  [ "$wine_session" = 0 ] || sh scripts/winrun.sh --leave || true
  if [ -n "$vm32_pid" ] && kill -0 "$vm32_pid" 2>/dev/null; then
    # A stage failed while the 32-bit stage ran: it ends with every process of its session (the
    # emulated machine runs in a process group of its own there, under timeout).
    pkill -TERM -s "$vm32_pid" 2>/dev/null || true
    wait "$vm32_pid" 2>/dev/null || true
    echo "the 32-bit stage was stopped; what it printed is in $vm32_log"
  fi
  stage_table "$status"
  check_tree || [ "$status" != 0 ] || exit 1
}
trap finish EXIT

stage "setup (packages)"
bash scripts/setup.sh
take_tree_state

stage "build win32 win64 native fuzz"
bash scripts/build.sh win32 win64 native fuzz

stage "fuzzing smoke run"
# Each fuzzer starts from its seeds, copied into build/ so that the tree stays clean. It runs
# before anything else starts: each fuzzer has a CPU of its own for its fixed time, the settings
# and .vdf fuzzers one after the other on one, the PE, log and launchers' files fuzzers on the
# second (30 s on each).
mkdir -p build/fuzz/corpus build/fuzz/pe-corpus build/fuzz/log-corpus build/fuzz/vdf-corpus \
  build/fuzz/launchers-corpus
cp editor/resources/*.ai build/fuzz/corpus/
python3 tests/aiconfig/limits/make_pe_cases.py build/fuzz/pe-seeds
find build/fuzz/pe-seeds -name '*.dll' -size -64k -exec cp {} build/fuzz/pe-corpus/ \;
cp build/win32/proxy/Ostrel_Dll.dll build/fuzz/pe-corpus/ 2>/dev/null || true
cp tests/aiconfig/files/broken/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/broken.txt
cp tests/aiconfig/files/oddlog/VAVIra_Ostrel_log.txt build/fuzz/log-corpus/oddlog.txt
cp tests/aiconfig/find/*.vdf build/fuzz/vdf-corpus/
fuzz() { # fuzz NAME CORPUS SECONDS: the exit status in build/fuzz/smoke-NAME.status
  local status=0
  "build/fuzz/tests/fuzz/$1" -max_total_time="$3" -print_final_stats=1 "build/fuzz/$2" \
    >"build/fuzz/smoke-$1.log" 2>&1 || status=$?
  echo $status >"build/fuzz/smoke-$1.status"
}
{ fuzz settings_fuzzer corpus 20; fuzz vdf_fuzzer vdf-corpus 10; } &
fuzz pe_fuzzer pe-corpus 15
fuzz log_fuzzer log-corpus 10
fuzz launchers_fuzzer launchers-corpus 5
wait
for fuzzer in settings_fuzzer vdf_fuzzer pe_fuzzer log_fuzzer launchers_fuzzer; do
  log=build/fuzz/smoke-$fuzzer.log
  if [ "$(cat "build/fuzz/smoke-$fuzzer.status")" = 0 ]; then
    echo "$fuzzer: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
  else
    cat "$log"
    echo "fuzzing smoke run of $fuzzer FAILED; its whole output is above and in $log"
    exit 1
  fi
done

if [ "${KIT_SKIP_VM32:-0}" = 1 ]; then
  stage "win32 files in the emulated 32-bit machine: SKIPPED (KIT_SKIP_VM32=1)"
else
  stage "win32 files in the emulated 32-bit machine: started, runs beside the next stages"
  # In a session of its own, so that a failing stage stops it with its machine; its output goes
  # to build/vm32-stage.log and is shown when it ends.
  vm32_start=$(date +%s)
  rm -f "$vm32_log.end"
  # shellcheck disable=SC2016,SC2094 # the inner script's own $1; it writes $1.end, not the log
  setsid env -u KIT_VM32_SUITES bash -c 'bash scripts/vm32/test32.sh; status=$?; date +%s >"$1.end"; exit $status' \
    vm32 "$vm32_log" >"$vm32_log" 2>&1 </dev/null &
  vm32_pid=$!
  echo "its output: $vm32_log"
fi

stage "native tests"
ctest --preset native

stage "docs/aiconfig.md against today's aiconfig"
bash scripts/gen-aiconfig-docs.sh --check

stage "win64 tests under Wine"
# ctest's fixture wine_session starts the launcher's session and ends it (tests/CMakeLists.txt),
# as in a run by hand; a run stopped inside ctest has it ended here.
wine_session=1
ctest --preset win64
wine_session=0

if [ "${KIT_SKIP_REPRO:-0}" = 1 ]; then
  stage "release archives built twice: SKIPPED (KIT_SKIP_REPRO=1)"
  # Their native aiconfig is what the check runs on files made to exhaust it: without the check,
  # a release build of its own (through build.sh's compiler cache), aiconfig alone.
  stage "release aiconfig on files made to exhaust it"
  bash scripts/build.sh --target aiconfig linux-release
  bash tests/aiconfig/limits/run_limits.sh build/linux-release/aiconfig/aiconfig
else
  stage "release archives: two clean builds of HEAD compared, their aiconfig on files made to exhaust it"
  bash scripts/check-reproducible.sh
fi

if [ -n "$vm32_pid" ]; then
  stage "win32 files in the emulated 32-bit machine: the rest of it, and its output"
  vm32_status=0
  wait "$vm32_pid" || vm32_status=$?
  vm32_pid=""
  cat "$vm32_log"
  [ "$vm32_status" = 0 ] || exit 1
fi
check_tree || exit 1
echo
echo "=== all tests passed"
