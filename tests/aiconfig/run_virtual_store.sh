#!/bin/sh
# Windows programs only: aiconfig doctor on a game folder under Program Files, with and without
# the per-user copy of Core/AIConfig.ai that Windows keeps under %LOCALAPPDATA%\VirtualStore.
# Wine makes no such copies, so the copy is laid out the way Windows would, below a scratch
# folder, and LOCALAPPDATA is pointed at that folder from inside the Windows side (Wine replaces
# the value of the Unix environment with its prefix's own).
#   run_virtual_store.sh AICONFIG_EXE LAUNCHER
# Prints PASS or FAIL per case and "N passed, N failed, N skipped"; exits 1 on any failure.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$1
launcher=$2
passed=0
failed=0
name="AI Kit case $$"
program_files=$($launcher winepath -u 'C:\Program Files' 2>/dev/null | tr -d '\r')
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-virtual-store.XXXXXX") || exit 2
trap 'rm -rf "$scratch" "$program_files/$name"' EXIT
cp -R "$here/files/game" "$program_files/$name"
local_w=$($launcher winepath -w "$scratch" 2>/dev/null | tr -d '\r')
program_w=$($launcher winepath -w "$program" 2>/dev/null | tr -d '\r')
copy="$scratch/VirtualStore/Program Files/$name/Core/AIConfig.ai"

# doctor_line LOCALAPPDATA: the virtual-store line of doctor's report on the game folder. Each
# word is its own argument: Wine quotes those with spaces for cmd and leaves "&&" to it.
doctor_line() {
  $launcher cmd /c set "LOCALAPPDATA=$1&&" "$program_w" doctor "C:\\Program Files\\$name" \
    </dev/null 2>/dev/null | tr -d '\r' | grep -E 'keeps no copy|keeps a copy' | sed 's/ *$//'
}

expect() {  # expect CASE EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1"
    printf '  expected: %s\n  got:      %s\n' "$2" "$3"
    failed=$((failed + 1))
  fi
}

ok_line="ok:      Windows keeps no copy of Core\\AIConfig.ai: the game reads this one"
expect no-copy "$ok_line" "$(doctor_line "$local_w")"

mkdir -p "$(dirname "$copy")"
cp "$here/files/game/Core/AIConfig.ai" "$copy"
expect copy-found "warning: Windows keeps a copy of Core/AIConfig.ai of your own at \
$local_w\\VirtualStore\\Program Files\\$name\\Core\\AIConfig.ai: the game and the editor, \
started without administrator rights, read and save that copy, not the game folder's file. Make \
the game folder writable for your account (its Properties, Security) or move the game out of \
Program Files; then copy the settings you want into the game folder's Core/AIConfig.ai and \
delete the copy." "$(doctor_line "$local_w")"

# The same copy is not this user's when LOCALAPPDATA is elsewhere; a folder by the file's name
# is no copy.
expect other-user "$ok_line" "$(doctor_line "$local_w\\elsewhere")"
rm -f "$copy"
mkdir "$copy"
expect folder-not-file "$ok_line" "$(doctor_line "$local_w")"

echo "$passed passed, $failed failed, 0 skipped"
[ "$failed" = 0 ]
