#!/bin/bash
# Runs the 32-bit suites against the 32-bit build (build/win32): the files a player copies and
# the 32-bit twins of the test programs. Where this kernel runs 32-bit code and a 32-bit Wine is
# installed, they run under that Wine directly; elsewhere in the emulated 32-bit machine, booted
# once for all suites (its image is built and cached on first use, see image.sh).
#   KIT_VM32_MODE=emulator|direct   force one way (default: direct when possible)
#   KIT_WINE32=PATH                 the 32-bit Wine loader (default /usr/lib/wine/wine)
# Prints one PASS or FAIL line per case and the times of each stage; exits 1 on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
elapsed() { echo "$(( $(date +%s) - start ))s"; }

bash scripts/build.sh win32 >/dev/null

# The shared folder: one folder per suite, the installed game folder, the suites' runner.
share=build/vm32/share
bin=$share/bin
rm -rf "$share"
mkdir -p "$bin/settings" "$bin/resources"
cmake --install build/win32 --prefix "$bin/game" >/dev/null
cp build/win32/tests/settings_tests.exe "$bin/settings/"
cp editor/resources/*.ai "$bin/resources/"
cp tests/vm32/suites.sh "$bin/"
suites=(settings)
if [ -f tests/window/run_e2e.sh ]; then
  mkdir -p "$bin/window"
  cp tests/window/run_e2e.sh build/win32/editor/window/window_driver.exe \
    build/win32/tests/window/window_tests.exe "$bin/game/aiconfig_editor.exe" "$bin/window/"
  suites+=(window)
fi
if [ -f proxy/CMakeLists.txt ]; then
  cp -r build/win32/tests/proxy/bin "$bin/proxy"
  cp tests/proxy/run_cases.sh "$bin/game/Ostrel_Dll.dll" "$bin/proxy/"
  cp -r build/win32/tests/vm32/conventions "$bin/"
  cp "$bin/game/Ostrel_Dll.dll" "$bin/conventions/"  # the installed proxy beside the host
  suites+=(proxy conventions)
fi
if [ -f aiconfig/CMakeLists.txt ]; then
  # The installed aiconfig.exe over the golden cases, as the 64-bit configuration runs them.
  cp -r tests/aiconfig "$bin/aiconfig"
  suites+=(aiconfig)
fi

# Does this kernel run the 32-bit Wine loader? (Not on machines whose kernel lacks 32-bit support.)
runs_32bit_wine() {
  [ -x "$1" ] && [ "$(od -An -tx1 -j4 -N1 "$1" | tr -d ' ')" = 01 ] && "$1" --version >/dev/null 2>&1
}

wine32=${KIT_WINE32:-/usr/lib/wine/wine}
mode=${KIT_VM32_MODE:-}
if [ -z "$mode" ]; then
  if runs_32bit_wine "$wine32"; then mode=direct; else mode=emulator; fi
fi

status=0
case $mode in
  direct)
    echo "vm32: this kernel runs 32-bit code: the suites run under $wine32"
    # A prefix of this checkout's own, so that parallel runs never share a wineserver.
    WINEPREFIX=$(pwd)/build/wine32-prefix
    export WINEPREFIX WINEARCH=win32
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    server=$(dirname "$wine32")/wineserver32
    [ -x "$server" ] || server=$(dirname "$wine32")/wineserver
    export WINESERVER=$server
    if [ ! -f "$WINEPREFIX/system.reg" ] || ! grep -q '"ShowCrashDialog"=dword:00000000' \
      "$WINEPREFIX/user.reg"; then
      "$wine32" wineboot --init >/dev/null 2>&1 ||
        { echo "vm32: $wine32 cannot make the 32-bit prefix $WINEPREFIX"; exit 1; }
      # A program that crashes prints its backtrace and ends, instead of waiting on a dialog.
      "$wine32" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
      "$wine32" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      "$WINESERVER" -w
    fi
    display=
    while [ -z "$display" ] || [ -e "/tmp/.X11-unix/X${display#:}" ]; do
      display=:$((90 + RANDOM % 800))
    done
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap '"$WINESERVER" -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
    i=0
    while [ ! -e "/tmp/.X11-unix/X${display#:}" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    export DISPLAY=$display
    "$WINESERVER" -p
    sh "$bin/suites.sh" "$wine32" "$(pwd)/$bin" "${suites[@]}" | tee "$share/guest.log" || status=1
    ;;
  emulator)
    echo "vm32: this kernel cannot run 32-bit code: the suites run in the emulated 32-bit machine"
    img=$(bash scripts/vm32/image.sh)
    echo "vm32: image ready at +$(elapsed) ($img; built in $(cat "$img/build-seconds")s)"
    cp scripts/vm32/guest-run.sh "$share/"
    sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' build/win32/CMakeCache.txt >"$share/source-dir"
    echo "${suites[*]}" >"$share/suites.list"
    chmod -R a+rwX "$share"  # the suites run as an ordinary user in the guest
    boot_start=$(date +%s)
    bash scripts/vm32/boot.sh "$img" "$share" || status=$?
    echo "vm32: the machine ran $(( $(date +%s) - boot_start ))s from start to power-off"
    ;;
  *)
    echo "vm32: KIT_VM32_MODE must be direct or emulator, not '$mode'"
    exit 2
    ;;
esac

echo "vm32: $(grep -c '^PASS ' "$share/guest.log" || true) cases passed," \
  "$(grep -c '^FAIL ' "$share/guest.log" || true) failed, in $(elapsed); logs in $share"
if [ "$status" != 0 ]; then
  grep '^FAIL ' "$share/guest.log" || true
  echo "vm32: FAILED (status $status)"
  exit 1
fi
