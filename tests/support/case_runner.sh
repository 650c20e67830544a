# The case runner of the shell test scripts, sourced by them (bash): a case is a function whose
# checks record what they expected; run_case prints "PASS name" or "FAIL name" with what the
# case saw, which the sourcing script prints in its own function case_output. A case that cannot
# run here is skip_case'd with its reason; end_cases prints the closing line and fails a run with
# a failure, or in which no case ran.
passed=0
failed=0
skipped=0
case_failed=0
check() { # check "what" COMMAND...: one expectation of the current case
  if ! "${@:2}"; then
    echo "    expected $1"
    case_failed=1
  fi
}
run_case() { # run_case FUNCTION: one case, counted in passed or failed
  # A name that is no function (mistyped, or picked by hand) would otherwise "pass" as a command
  # that is not found.
  if ! declare -F -- "$1" >/dev/null; then
    echo "FAIL $1 (no case of this name)"
    failed=$((failed + 1))
    return
  fi
  case_failed=0
  "$1"
  if [ "$case_failed" = 0 ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1"
    case_output
    failed=$((failed + 1))
  fi
}
skip_case() { # skip_case NAME REASON: a case left out here, said so
  echo "SKIP $1 ($2)"
  skipped=$((skipped + 1))
}
end_cases() { # end_cases: the closing line; the status of the whole run
  if [ $((passed + failed)) = 0 ]; then
    echo "FAIL no case ran"
    failed=$((failed + 1))
  fi
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" = 0 ]
}
