# The case runner of the shell test scripts, sourced by them (bash): a case is a function whose
# checks record what they expected; run_case prints "PASS name" or "FAIL name" with what the
# case saw, which the sourcing script prints in its own function case_output.
passed=0
failed=0
case_failed=0
check() { # check "what" COMMAND...: one expectation of the current case
  if ! "${@:2}"; then
    echo "    expected $1"
    case_failed=1
  fi
}
run_case() { # run_case FUNCTION: one case, counted in passed or failed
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
