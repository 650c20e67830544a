#!/bin/sh
# The one way the tests start a Windows program under Wine, here, in the unprivileged run, in the
# direct 32-bit way and inside the emulated 32-bit machine (POSIX sh, so the guest runs it too).
#
#   winrun.sh [--timeout SECONDS] [--console] PROGRAM [ARGUMENT ...]
#       Runs PROGRAM (a Windows program file, or one of Wine's own such as cmd) and exits with its
#       status. Past its limit (SECONDS, else KIT_WINRUN_TIMEOUT, else 300) the program is stopped
#       with every process it started, a line "winrun: PROGRAM ran past its limit of N s and was
#       stopped" goes to stderr, and the status is 124. What it printed so far stays printed.
#       A program that could not be started (no such file, no Windows program, a DLL or a function
#       it imports missing, a DLL that failed to start, no session) gets a line "winrun: PROGRAM
#       could not be started: why" with the command that shows what Wine says of it, and 125.
#       --console: the program gets a console, as a console window gives it: a terminal of its own,
#       200 columns wide (KIT_CONSOLE_COLUMNS columns where that is set), made by script(1). What
#       winrun reads is typed into it (Enter is "\r"; type only once the program waits, what comes
#       earlier meets the terminal before Wine has set it up; Ctrl+Z, "\x1a", reaches the program
#       as a console window hands it on, the terminal's suspend key being off); what the console
#       shows, its standard output and error alike, comes out on winrun's standard output with the
#       terminal's control sequences.
#   eval "$(sh winrun.sh --start)"
#       Starts a session for the prefix: makes the prefix when needed, starts Xvfb, a persistent
#       wineserver and Wine's own services, and prints the shell lines that export its settings
#       (WINEPREFIX, DISPLAY, ...). Every run for that prefix then uses the session.
#   sh winrun.sh --stop
#       Ends the session of the prefix: the wineserver with every program left, and Xvfb.
#   sh winrun.sh --join      sh winrun.sh --leave
#       A test run's session (ctest's fixture wine_session): --join uses the session of the
#       prefix if one runs and else starts one, noted as the run's own; --leave ends only a
#       session that --join started, so that a session started by hand outlives the run.
#
# A run without a session starts one of its own and ends it afterwards: slower by a few seconds,
# but complete, so that anything can start a single program with nothing prepared.
#
# Settings from the environment:
#   KIT_WINE     the loader. Default: by the program's machine, /usr/lib/wine/wine64 for x86-64
#                and KIT_WINE32 (default /usr/lib/wine/wine) for i386; wine64 for --start.
#   WINEPREFIX   the prefix. Default: build/wine64-prefix or build/wine32-prefix of the checkout
#                holding this script, so that two checkouts never share a wineserver.
#   WINESERVER   the server. Default: the wineserver beside the loader.
# The prefix is made once and kept (about 10 s here, minutes in the emulated machine): windows
# unmanaged (no window manager runs, and a managed window waits about 2 s at each show or hide),
# and no crash dialog (a crash prints its backtrace and ends instead of waiting on a dialog that
# nobody sees under Xvfb). WINEDEBUG=-all and no Mono or Gecko prompts, unless set otherwise.
#
# A new Windows-side test:
#   - from CMake: kit_test(NAME name LIMIT seconds COMMAND program args...) of
#     cmake/kit_test.cmake (ctest runs the program through this script, with that limit);
#   - from a runner script: take the command as an argument (e.g. WINE, word-split) and run
#     "$WINE program args"; callers pass "sh scripts/winrun.sh --timeout N".
#   A run of its own: sh scripts/winrun.sh build/win64/tests/settings_tests.exe
set -u

usage() {
  echo "usage: winrun.sh [--timeout SECONDS] [--console] PROGRAM [ARGUMENT ...]" \
    "| --start | --stop | --join | --leave" >&2
  exit 2
}

# A word quoted for sh.
quoted() {
  printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

checkout=$(cd "$(dirname "$0")/.." && pwd)

# The machine of a Windows program file: i386, x86-64 or empty for anything else.
pe_machine() {
  [ -f "$1" ] || return 0
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$offset" ] || return 0
  case $(od -An -tx1 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' ') in
    4c01) echo i386 ;;
    6486) echo x86-64 ;;
  esac
}

# Sets loader, WINEPREFIX, WINESERVER and the rest for PROGRAM (or none).
settle() {
  loader=${KIT_WINE:-}
  if [ -z "$loader" ]; then
    case $(pe_machine "${1:-}") in
      i386) loader=${KIT_WINE32:-/usr/lib/wine/wine} ;;
      *) loader=/usr/lib/wine/wine64 ;;
    esac
  fi
  case $loader in
    *64) bits=64 ;;
    *) bits=32 ;;
  esac
  export WINEPREFIX="${WINEPREFIX:-$checkout/build/wine$bits-prefix}"
  if [ $bits = 32 ]; then export WINEARCH=win32; fi
  if [ -z "${WINESERVER:-}" ]; then
    dir=$(dirname "$loader")
    for server in "$dir/wineserver$bits" "$dir/wineserver"; do
      if [ -x "$server" ]; then
        WINESERVER=$server
        break
      fi
    done
  fi
  export WINESERVER="${WINESERVER:-wineserver}"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  session_file=$WINEPREFIX/kit-session
}

# True when the prefix holds the test settings (as last saved by its wineserver).
prefix_ready() {
  [ -f "$WINEPREFIX/system.reg" ] && grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" &&
    grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"
}

# Starts the wineserver and Xvfb, makes the prefix or gives it the test settings where needed
# (with the session's own server, so Wine starts once), starts Wine's services, and notes the
# session in the session file.
start_session() {
  mkdir -p "$WINEPREFIX" || return 1
  # A prefix made before (the emulated machine's image holds a plain one): the test settings go
  # straight into its registry file before the wineserver reads it, which saves starting regedit
  # (a minute in the emulated machine). A key given twice there takes its later values.
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/user.reg" ] && ! prefix_ready; then
    now=$(date +%s)
    printf '\n[Software\\\\Wine\\\\X11 Driver] %s\n"Managed"="N"\n' "$now" >>"$WINEPREFIX/user.reg"
    printf '\n[Software\\\\Wine\\\\WineDbg] %s\n"ShowCrashDialog"=dword:00000000\n' "$now" \
      >>"$WINEPREFIX/user.reg"
  fi
  if ! "$WINESERVER" -p >/dev/null 2>&1 </dev/null; then
    [ "${busy_quietly:-0}" = 1 ] ||
      echo "winrun: a wineserver already runs for $WINEPREFIX (another test run?);" \
        "if none does: WINEPREFIX='$WINEPREFIX' $WINESERVER -k" >&2
    return 2
  fi
  # From here the session is this run's own, and only then may its end stop it: a run that
  # found another's wineserver leaves that session alone.
  session_owned=1
  # Xvfb picks a free display itself and writes its number to the file.
  rm -f "$WINEPREFIX/kit-display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WINEPREFIX/kit-display" \
    >/dev/null 2>&1 </dev/null &
  xvfb=$!
  printf 'xvfb=%s\n' "$xvfb" >"$session_file"
  i=0
  while ! grep -q '^[0-9]' "$WINEPREFIX/kit-display" 2>/dev/null && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  display=:$(head -n 1 "$WINEPREFIX/kit-display" 2>/dev/null)
  if [ "$display" = : ]; then
    echo "winrun: Xvfb did not start" >&2
    stop_session
    return 1
  fi
  export DISPLAY=$display
  printf 'display=%s\nxvfb=%s\n' "$display" "$xvfb" >"$session_file"
  if ! prefix_ready; then
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$loader" wineboot --init >/dev/null 2>&1 </dev/null
    fi
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
      '"Managed"="N"' '' '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' \
      '"ShowCrashDialog"=dword:00000000' >"$WINEPREFIX/kit-settings.reg"
    if ! "$loader" regedit /S "Z:$(echo "$WINEPREFIX/kit-settings.reg" | tr / '\\')" \
      >/dev/null 2>&1 </dev/null; then
      echo "winrun: cannot make the prefix $WINEPREFIX with $loader" >&2
      stop_session
      return 1
    fi
  fi
  # Wine's own services start with the first program and would inherit its output and its time
  # limit: started here, they hold neither.
  "$loader" cmd /c exit >/dev/null 2>&1 </dev/null
  # The desktop window (explorer /desktop) starts with the first window of a program, which waits
  # 10 s for it at most, and ends with the last program: in the emulated machine under load a
  # test's window could then not be made at all. A program that lives as long as the session
  # (a cmd waiting for a line that never comes, on a pipe it holds both ends of) keeps the
  # desktop once it is there; the first window is made here, and a second one finds the desktop
  # ready or waits for it once more.
  rm -f "$WINEPREFIX/kit-keeper"
  mkfifo "$WINEPREFIX/kit-keeper" || return 1
  "$loader" cmd.exe /c "set /p line=" <>"$WINEPREFIX/kit-keeper" >/dev/null 2>&1 &
  "$loader" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null
  "$loader" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null
  return 0
}

# Ends the session; the wineserver saves the prefix's registry as it ends.
# -k returns before the wineserver has gone (it waits for its processes to end first): a session
# started at once after it would find that wineserver still there. -w waits for it, bounded.
stop_session() {
  [ -f "$session_file" ] || return 0
  xvfb=$(sed -n 's/^xvfb=//p' "$session_file")
  "$WINESERVER" -k >/dev/null 2>&1
  timeout 30 "$WINESERVER" -w >/dev/null 2>&1 </dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -f "$session_file" "$WINEPREFIX/kit-keeper"
}

# True when a session of this prefix runs; then DISPLAY is its display.
in_session() {
  [ -f "$session_file" ] || return 1
  xvfb=$(sed -n 's/^xvfb=//p' "$session_file")
  [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null || return 1
  DISPLAY=$(sed -n 's/^display=//p' "$session_file")
  export DISPLAY
}

limit=${KIT_WINRUN_TIMEOUT:-300}
console=0
if [ "${1:-}" = --console ]; then
  console=1
  shift
fi
case ${1:-} in
  --start)
    settle
    if in_session; then
      echo "winrun: a session already runs for $WINEPREFIX" >&2
      exit 1
    fi
    start_session || exit 1
    for name in WINEPREFIX WINESERVER WINEDEBUG WINEDLLOVERRIDES DISPLAY; do
      value=
      eval "value=\$$name"
      printf "export %s='%s'\n" "$name" "$value"
    done
    [ -n "${WINEARCH:-}" ] && printf "export WINEARCH='%s'\n" "$WINEARCH"
    [ -n "${KIT_WINE:-}" ] && printf "export KIT_WINE='%s'\n" "$KIT_WINE"
    exit 0
    ;;
  --stop)
    settle
    stop_session
    exit 0
    ;;
  --join)
    settle
    # A single program's run that made a session of its own ends it when the program ends: wait
    # for that a bounded time, then say what holds the prefix.
    waited=0
    while :; do
      if in_session; then
        echo "winrun: joined the session running for $WINEPREFIX (display $DISPLAY)"
        exit 0
      fi
      [ $waited -lt 60 ] && busy_quietly=1 || busy_quietly=0
      start_session
      case $? in
        0) break ;;
        2) [ "$busy_quietly" = 1 ] || exit 1 ;;
        *) exit 1 ;;
      esac
      sleep 1
      waited=$((waited + 1))
    done
    echo "joined=1" >>"$session_file"
    echo "winrun: started a session for $WINEPREFIX (display $DISPLAY); --leave ends it"
    exit 0
    ;;
  --leave)
    settle
    if grep -qx 'joined=1' "$session_file" 2>/dev/null; then
      stop_session
      echo "winrun: ended the session that --join started for $WINEPREFIX"
    elif [ -f "$session_file" ]; then
      echo "winrun: left the session for $WINEPREFIX running: it was started with --start"
    fi
    exit 0
    ;;
  --timeout)
    [ $# -ge 3 ] || usage
    limit=$2
    shift 2
    if [ "$1" = --console ]; then
      console=1
      shift
    fi
    ;;
esac
case ${1:-} in
  '' | -*) usage ;;
esac

program=$1
shift
# A program file that Wine cannot load would go to Wine's shell instead, which ends with status 1
# (and a line of its own on standard output), as if the program had ended so: said here, 125.
case $program in
  */*)
    case $program in
      *.[eE][xX][eE] | *.[dD][lL][lL])
        reason=
        if [ ! -e "$program" ]; then
          reason="no such file"
        elif [ ! -f "$program" ]; then
          reason="not a file"
        elif [ ! -r "$program" ]; then
          reason="it may not be read"
        elif [ -z "$(pe_machine "$program")" ]; then
          reason="not a Windows program for x86 or x86-64"
        fi
        if [ -n "$reason" ]; then
          echo "winrun: ${program##*/} could not be started: $reason ($program)" >&2
          exit 125
        fi
        ;;
    esac
    ;;
esac
settle "$program"
if ! in_session; then
  session_owned=0
  trap '[ "$session_owned" = 0 ] || stop_session' EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  start_session || exit 125
fi
# timeout puts the program in a process group of its own and stops the whole group, so a program
# that the test program started goes with it.
if [ $console = 1 ]; then
  # timeout runs its command in a process group of its own, which a terminal would not let read:
  # the terminal is made inside it. script hands the stop on to the program; what the program
  # started gets the terminal's hang-up, and a session's end stops whatever is left.
  command="stty cols ${KIT_CONSOLE_COLUMNS:-200} rows 50 susp undef 2>/dev/null"
  command="$command; exec $(quoted "$loader") $(quoted "$program")"
  for word in "$@"; do command="$command $(quoted "$word")"; done
  timeout -k 10 "$limit" script -qfec "$command" /dev/null
else
  timeout -k 10 "$limit" "$loader" "$program" "$@"
fi
status=$?
if [ $status = 124 ] || [ $status = 137 ]; then
  echo "winrun: ${program##*/} ran past its limit of $limit s and was stopped" >&2
  status=124
fi
# Wine's loader ends a process that could not start with the status of the reason (an NTSTATUS,
# of which the exit status keeps the last byte) and, under WINEDEBUG=-all, says nothing: the
# statuses of those reasons are said as that, never handed on as the program's own (no program
# of the kit or its tests ends with them).
case $status in
  53) reason="a DLL it needs was not found (0xc0000135)" ;;
  57) reason="a function it imports is missing from its DLL (0xc0000139)" ;;
  66) reason="a DLL it loads failed to start (0xc0000142)" ;;
  123) reason="Wine cannot load its file (0xc000007b)" ;;
  *) reason= ;;
esac
if [ -n "$reason" ]; then
  again="WINEDEBUG=err+module sh $(quoted "$checkout/scripts/winrun.sh") $(quoted "$program")"
  for word in "$@"; do again="$again $(quoted "$word")"; done
  echo "winrun: ${program##*/} could not be started: $reason; for what Wine says of it," \
    "run: $again" >&2
  status=125
fi
exit $status
