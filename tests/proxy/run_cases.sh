#!/bin/sh
# Runs the proxy's cases under Wine:  run_cases.sh WINE BIN_DIR [WORK_DIR]
#   WINE     the command that runs a Windows program, as a rule the launcher with its limit
#            ("sh scripts/winrun.sh --timeout 600"; word-split, so it may carry options)
#   BIN_DIR  the folder with proxy_cases.exe, the hosts, Ostrel_Dll.dll and the stand-ins
#   WORK_DIR where the cases lay out their game folders (default a temporary folder, removed
#            afterwards)
# Each host has a limit of its own inside proxy_cases. Plain POSIX sh, so the same script serves
# any machine that has Wine.
set -e
if [ $# -lt 2 ]; then
  echo "usage: $0 WINE BIN_DIR [WORK_DIR]" >&2
  exit 2
fi
wine=$1
bin=$(cd "$2" && pwd)
if [ $# -ge 3 ]; then
  mkdir -p "$3"
  cd "$3"
  # shellcheck disable=SC2086
  exec $wine "$bin/proxy_cases.exe"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/proxy-cases.XXXXXX")
cd "$work"
status=0
# shellcheck disable=SC2086
$wine "$bin/proxy_cases.exe" || status=$?
cd /
chmod -R u+w "$work" 2>/dev/null
rm -rf "$work"
exit $status
