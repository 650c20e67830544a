#!/bin/bash
# The case runner (case_runner.sh) on small scripts of cases: what each prints and its status.
# A name that is no case, a failed check and a run in which nothing ran must fail; a case left
# out must say so with its reason.
#   case_runner_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
passed=0 failed=0

# run_cases DISPATCH: a script that sources the runner, defines two cases and runs DISPATCH;
# its output and status in $output and $status.
run_cases() {
  output=$(bash -c '. "$1"
    case_output() { echo "      | what it saw"; }
    good() { check "one to be one" [ 1 = 1 ]; }
    bad() { check "one to be two" [ 1 = 2 ]; }
    '"$1"'
    end_cases' runner "$here/case_runner.sh" 2>&1)
  status=$?
}
expect() { # expect NAME DISPATCH STATUS LINE...: the run's status and lines it must print
  local name=$1 want=$3 line missing=""
  run_cases "$2"
  shift 3
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$output" || missing="$missing [$line]"
  done
  if [ "$status" = "$want" ] && [ -z "$missing" ]; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: status $status (expected $want), lines missing:$missing"
    sed 's/^/    | /' <<<"$output"
    failed=$((failed + 1))
  fi
}

expect a_case_that_passes "run_case good" 0 "PASS good" "1 passed, 0 failed, 0 skipped"
expect a_failed_check "run_case good; run_case bad" 1 "FAIL bad" "    expected one to be two" \
  "      | what it saw" "1 passed, 1 failed, 0 skipped"
expect a_name_that_is_no_case "run_case good; run_case no_such_case" 1 \
  "FAIL no_such_case (no case of this name)" "1 passed, 1 failed, 0 skipped"
expect a_command_that_is_no_case "run_case true" 1 "FAIL true (no case of this name)"
expect a_case_left_out "run_case good; skip_case bad 'needs Wine'" 0 "SKIP bad (needs Wine)" \
  "1 passed, 0 failed, 1 skipped"
expect no_case_ran "skip_case good 'needs root'" 1 "SKIP good (needs root)" "FAIL no case ran" \
  "0 passed, 1 failed, 1 skipped"

echo "$passed passed, $failed failed, 0 skipped"
[ $failed = 0 ]
