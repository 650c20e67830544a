#!/bin/sh
# Runs the end-to-end cases of the AI Control window: window_driver.exe starts BIN_DIR's
# aiconfig_editor.exe in scratch game folders and drives it. POSIX sh, so that the emulated
# 32-bit machine runs the same cases.
#   run_e2e.sh WINE BIN_DIR [NAME_PART ...]
# WINE is the command that runs a Windows program, as a rule the launcher with its limit
# ("sh scripts/winrun.sh --timeout 600"; words allowed); NAME_PARTs pick cases. Each case has a
# limit of its own inside the driver.
set -u
if [ $# -lt 2 ]; then
  echo "usage: run_e2e.sh WINE BIN_DIR [NAME_PART ...]" >&2
  exit 2
fi
wine=$1
bin=$(cd "$2" && pwd) || exit 2
shift 2
# A Western code page (1252), which cannot hold the Cyrillic, Chinese and Greek folder names of
# some cases, whatever the machine's own locale.
LC_ALL=C.UTF-8
export LC_ALL
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-e2e.XXXXXX") || exit 2
# Wine's drive Z: is the root of the file system.
# shellcheck disable=SC2086 # WINE may be several words
$wine "$bin/window_driver.exe" "Z:$bin/aiconfig_editor.exe" "Z:$scratch" "$@" </dev/null
status=$?
chmod -R u+w "$scratch" 2>/dev/null
rm -rf "$scratch"
exit $status
