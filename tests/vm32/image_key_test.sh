#!/bin/bash
# The key of the emulated machine's cached image (scripts/vm32/image.sh --key) in copies of the
# recipe: a checkout made under another umask (git archive | tar -x gives 775 and 664, umask 077
# gives 700 and 600) must find the same image; a changed file or execute bit must not.
#   image_key_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vm32=$here/../../scripts/vm32
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
passed=0 failed=0

copy() { # copy NAME: the launcher's folder as the checkout holds it, modes kept
  mkdir -p "$scratch/$1"
  cp -Rp "$vm32" "$scratch/$1/vm32"
  echo "$scratch/$1/vm32/recipe"
}
# (a time limit: an image.sh that took --key for nothing would build an image)
key_of() { KIT_VM32_CACHE=$scratch/cache timeout 60 bash "$1/image.sh" --key </dev/null; }
modes() { # modes RECIPE EXECUTABLE PLAIN: each file's mode by whether the checkout may run it
  local file
  while IFS= read -r -d '' file; do
    if [ -x "$file" ]; then chmod "$2" "$file"; else chmod "$3" "$file"; fi
  done < <(find "$1" -type f -print0)
}
report() { # report NAME WANT(same|other) KEY
  local verdict=FAIL
  if { [ "$2" = same ] && [ "$3" = "$checkout_key" ]; } ||
    { [ "$2" = other ] && [ -n "$3" ] && [ "$3" != "$checkout_key" ]; }; then
    verdict=PASS
  fi
  if [ $verdict = PASS ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: key $3, the checkout's $checkout_key, expected the $2 key"
    failed=$((failed + 1))
  fi
}

checkout_key=$(key_of "$vm32")
[ -n "$checkout_key" ] || { echo "FAIL image.sh --key printed nothing"; exit 1; }

recipe=$(copy umask_002)
modes "$recipe" 775 664
report same_key_for_a_checkout_under_umask_002 same "$(key_of "$recipe/..")"

recipe=$(copy umask_077)
modes "$recipe" 700 600
report same_key_for_a_checkout_under_umask_077 same "$(key_of "$recipe/..")"

recipe=$(copy executable_bit_dropped)
chmod a-x "$recipe/build-image.sh"
report other_key_when_a_file_may_no_longer_run other "$(key_of "$recipe/..")"

recipe=$(copy content_changed)
echo "# one more line" >>"$recipe/vm32-test"
report other_key_when_a_file_changes other "$(key_of "$recipe/..")"

echo "$passed passed, $failed failed, 0 skipped"
[ $failed = 0 ]
