# Sourced by the test scripts: one Wine prefix, one Xvfb and one warm wineserver per run.
#   wine_session_start   exports WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES
#   wine_session_stop    stops the wineserver and Xvfb that start began
# The prefix belongs to this checkout (build/wine64-prefix), so that two checkouts testing at the
# same time never share a wineserver; it is made once and kept (about 10 s to create), and its
# window manager is switched off so that windows show and hide without waiting.

KIT_CHECKOUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_prefix_make() {  # wine_prefix_make DIR
  local prefix=$1
  if [ ! -f "$prefix/system.reg" ] || ! grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null ||
    ! grep -q '"ShowCrashDialog"=dword:00000000' "$prefix/user.reg" 2>/dev/null; then
    mkdir -p "$prefix"
    WINEPREFIX="$prefix" "$WINE64" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$prefix" "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      >/dev/null 2>&1
    # A program that crashes prints its backtrace and ends, instead of waiting on a dialog that
    # nobody can see under Xvfb.
    WINEPREFIX="$prefix" "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f >/dev/null 2>&1
    WINEPREFIX="$prefix" "$WINESERVER" -w
  fi
}

wine_session_start() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX="${WINEPREFIX:-$KIT_CHECKOUT/build/wine64-prefix}"
  wine_prefix_make "$WINEPREFIX"
  local display=${KIT_DISPLAY:-}
  while [ -z "$display" ] || [ -e "/tmp/.X11-unix/X${display#:}" ]; do
    display=:$((90 + RANDOM % 800))
  done
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  KIT_XVFB_PID=$!
  local i=0
  while [ ! -e "/tmp/.X11-unix/X${display#:}" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  export DISPLAY=$display
  if ! "$WINESERVER" -p; then
    echo "wine-session: a wineserver already runs for $WINEPREFIX (another test run?)" >&2
    return 1
  fi
  # Start Wine's own services now, with their output going nowhere: started by the first test,
  # they would inherit its output pipe and keep ctest waiting for it to close.
  "$WINE64" cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_session_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${KIT_XVFB_PID:-}" ] && kill "$KIT_XVFB_PID" 2>/dev/null
  wait "${KIT_XVFB_PID:-}" 2>/dev/null || true
  KIT_XVFB_PID=
}
