#!/bin/sh
# Runs the 32-bit suites with a 32-bit Wine: inside the emulated 32-bit machine, or directly where
# the kernel runs 32-bit code. POSIX sh, since the guest has no bash.
# Usage: suites.sh WINE BIN_DIR SUITE...
#   SUITE   settings | conventions | window | proxy | aiconfig; BIN_DIR holds one folder per suite and game/,
#           the installed game folder. Case lines of the suites: "PASS name", "ok   name" and
#           "FAIL name".
# Prints one PASS or FAIL line per case, the time of each program, a summary; exits 1 on a failure.
set -u
wine=$1 bin=$2
shift 2
passed=0 failed=0

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# Relays the case lines of a suite's output ($2) with the suite's name ($1) in front.
relay() {
  while IFS= read -r line; do
    case $line in
      "PASS "*) pass "$1: ${line#PASS }" ;;
      "ok   "*) pass "$1: ${line#ok   }" ;;
      "FAIL "*) fail "$1: ${line#FAIL }" ;;
    esac
  done <"$2"
}

# Runs one program or script of a suite in DIR, its output in $log and its exit status in $rc
# (124 when it ran for more than 15 minutes).
run() {  # run NAME DIR COMMAND...
  name=$1 dir=$2
  shift 2
  log=$bin/$name.log
  start=$(now)
  (cd "$dir" && timeout -k 10 900 "$@") >"$log.raw" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$log.raw" >"$log"  # Windows programs end their lines with CR LF
  echo "TIME $name $(since "$start")s"
}

# Relays the cases of the last run from CASES; a non-zero exit without a failed case (a crash, a
# missing file) and a run without any case are failures of their own.
cases() {  # cases NAME CASES
  before=$failed passed_before=$passed
  relay "$1" "$2"
  if [ $rc -ne 0 ] && [ $failed -eq $before ]; then
    fail "$1: exit status $rc without a failed case"
  elif [ $passed -eq $passed_before ]; then
    fail "$1: no case passed"
  fi
  if [ $failed -ne $before ]; then
    # The start of the failure, indented so that its own case lines are not counted again.
    echo "    --- from ${log##*/} (kept with the results):"
    sed -n '/^FAIL \|Failure$/,$p' "$log" | head -n 30 | sed 's/^/    /'
  fi
}

# GoogleTest programs: one case per test, from its "[ OK ]" and "[ FAILED ]" lines.
gtest_cases() {  # gtest_cases NAME
  sed -n -e 's/^\[       OK \] \([^ ]*\) (\(.*\))$/PASS \1 (\2)/p' \
    -e 's/^\[  FAILED  \] \([^ ,]*\).* (\([0-9]* ms\))$/FAIL \1 (\2)/p' "$log" >"$log.cases"
  cases "$1" "$log.cases"
}

start=$(now)
# Wine's own services start with the first program; start them here so that no case pays for it.
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
echo "TIME wine-start $(since "$start")s"

for suite in "$@"; do
  case $suite in
    settings)
      run settings "$bin/settings" "$wine" settings_tests.exe
      gtest_cases settings ;;
    conventions)
      run conventions "$bin/conventions" "$wine" conventions_host.exe
      cases conventions "$log" ;;
    window)
      # One window per process, as the 64-bit configuration runs them.
      for records in WithoutRecords WithRecords; do
        run "window-$records" "$bin/window" "$wine" window_tests.exe "--gtest_filter=Window$records.*"
        gtest_cases "window-$records"
      done
      run window-e2e "$bin/window" sh "$bin/window/run_e2e.sh" "$wine" "$bin/window"
      cases window-e2e "$log" ;;
    proxy)
      run proxy "$bin/proxy" sh "$bin/proxy/run_cases.sh" "$wine" "$bin/proxy" "$bin/proxy-work"
      cases proxy "$log" ;;
    aiconfig)
      run aiconfig "$bin/aiconfig" sh "$bin/aiconfig/run_golden.sh" "$bin/game/aiconfig.exe" "$wine"
      cases aiconfig "$log" ;;
    *)
      fail "$suite: unknown suite" ;;
  esac
done

echo "SUMMARY $passed passed, $failed failed"
[ $failed -eq 0 ]
