#!/bin/sh
# Starts the editor on each settings file and compares its controls, tab by tab, with what
# `aiconfig show --json` reports for the same file (window_driver --compare-show).
#   compare_show.sh WINE AICONFIG_EXE BIN_DIR FILE ...
# BIN_DIR holds aiconfig_editor.exe and window_driver.exe.
set -u
wine=$1
aiconfig=$2
bin=$(cd "$3" && pwd) || exit 2
shift 3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-show.XXXXXX") || exit 2
files=""
for f in "$@"; do files="$files Z:$f"; done
# shellcheck disable=SC2086 # WINE may be several words; the files have no blanks
$wine "$bin/window_driver.exe" --compare-show "Z:$aiconfig" "Z:$bin/aiconfig_editor.exe" \
  "Z:$scratch" $files </dev/null
status=$?
rm -rf "$scratch"
exit $status
