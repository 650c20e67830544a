#!/bin/sh
# The launcher's own cases: a program past its limit is stopped with status 124 and a line that
# names it, soon after the limit; one that ends in time keeps its own status and output.
#   winrun_test.sh LAUNCHER     LAUNCHER as callers pass it, e.g. "sh scripts/winrun.sh"
set -u
launcher=$1
passed=0 failed=0
check() {  # check NAME CONDITION_STATUS DETAIL
  if [ "$2" = 0 ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: $3"
    failed=$((failed + 1))
  fi
}

start=$(date +%s)
# shellcheck disable=SC2086 # the launcher command is several words
output=$($launcher --timeout 3 cmd /c "for /l %i in (0,0,1) do rem" 2>&1)
status=$?
took=$(($(date +%s) - start))
case $output in *"cmd ran past its limit of 3 s and was stopped"*) named=0 ;; *) named=1 ;; esac
[ $status = 124 ] && [ $named = 0 ] && [ $took -lt 30 ]
check stops_a_program_past_its_limit $? "status $status after ${took}s, printed: $output"

# shellcheck disable=SC2086
output=$($launcher --timeout 60 cmd /c "echo still here & exit 7" 2>&1)
status=$?
case $output in *"still here"*) kept=0 ;; *) kept=1 ;; esac
[ $status = 7 ] && [ $kept = 0 ]
check keeps_the_status_and_output_of_a_program_that_ends $? "status $status, printed: $output"

echo "$passed passed, $failed failed, 0 skipped"
[ $failed = 0 ]
