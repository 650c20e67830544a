#!/bin/bash
# Runs end-to-end cases as an unprivileged user. Run as root, Wine may write files that are
# marked read-only, so the read-only cases are run again as "nobody", with a Wine prefix and
# scratch folders of that user; run by anyone else, this is run_e2e.sh itself.
#   run_e2e_unprivileged.sh BIN_DIR NAME_PART ...
# Needs DISPLAY (the test session's Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
bin=$(cd "$1" && pwd)
shift
if [ "$(id -u)" != 0 ]; then
  exec sh "$here/run_e2e.sh" "$repo/scripts/wine-exec.sh" "$bin" "$@"
fi

user=nobody
home=${KIT_UNPRIVILEGED_HOME:-/tmp/ai-kit-$user}
mkdir -p "$home/bin"
cp "$here/run_e2e.sh" "$bin/aiconfig_editor.exe" "$bin/window_driver.exe" "$home/bin/"
chown -R "$user" "$home"
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" DISPLAY="$DISPLAY" \
    WINEPREFIX="$home/wine64" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# The user's own prefix (made once and kept) and a warm wineserver, as the test session does.
if [ ! -f "$home/wine64/system.reg" ]; then
  as_user /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  as_user /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >/dev/null 2>&1
  as_user /usr/lib/wine/wineserver -w
fi
as_user /usr/lib/wine/wineserver -p
as_user /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 </dev/null
status=0
as_user sh "$home/bin/run_e2e.sh" /usr/lib/wine/wine64 "$home/bin" "$@" || status=$?
as_user /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
exit $status
