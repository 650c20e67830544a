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

# The game folders whose log name is a symbolic link, planted in the current folder beside the
# file of the player's it leads to (a Windows program under Wine cannot make a Unix link). Where
# ln -s fails, the folder is left out and proxy_cases skips its case with the reason.
plant_links() {
  # shellcheck disable=SC2086
  log_name=$($wine "$bin/proxy_cases.exe" --log-name | tr -d '\r')
  [ -n "$log_name" ] || return 0
  rm -rf log_name_is_link log_name_is_dangling_link outside-the-game.txt nowhere-outside.txt
  printf 'a file of the player, outside the game folder\r\n' >outside-the-game.txt
  mkdir log_name_is_link
  ln -s ../outside-the-game.txt "log_name_is_link/$log_name" 2>/dev/null || rm -rf log_name_is_link
  mkdir log_name_is_dangling_link
  ln -s ../nowhere-outside.txt "log_name_is_dangling_link/$log_name" 2>/dev/null ||
    rm -rf log_name_is_dangling_link
}

if [ $# -ge 3 ]; then
  mkdir -p "$3"
  cd "$3"
  plant_links
  # shellcheck disable=SC2086
  exec $wine "$bin/proxy_cases.exe"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/proxy-cases.XXXXXX")
cd "$work"
plant_links
status=0
# shellcheck disable=SC2086
$wine "$bin/proxy_cases.exe" || status=$?
cd /
chmod -R u+w "$work" 2>/dev/null
rm -rf "$work"
exit $status
