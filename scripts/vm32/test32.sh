#!/bin/bash
# Runs the 32-bit suites against the 32-bit build (build/win32): the files a player copies and
# the 32-bit twins of the test programs. Where this kernel runs 32-bit code and a 32-bit Wine is
# installed, they run under that Wine directly; elsewhere in the emulated 32-bit machine, booted
# once for all suites (its image is built and cached on first use, see image.sh).
#   KIT_VM32_MODE=emulator|direct   force one way (default: direct when possible)
#   KIT_WINE32=PATH                 the 32-bit Wine loader (default /usr/lib/wine/wine)
#   KIT_GOLDEN_SHARES=N             runners side by side over aiconfig's golden cases (default 2)
#   KIT_VM32_SUITES="S ..."         those suites alone, for work on one of them (default: all;
#                                   scripts/test.sh always runs all)
# Prints one PASS or FAIL line per case and the times of each stage; exits 1 on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
elapsed() { echo "$(( $(date +%s) - start ))s"; }

bash scripts/build.sh win32 >/dev/null

# The shared folder: one folder per suite, the installed game folder, the suites' runner and the
# launcher. A file missing here (a renamed folder, a program no longer built) ends the run.
share=build/vm32/share
bin=$share/bin
rm -rf "$share"
mkdir -p "$bin/settings" "$bin/files" "$bin/resources" "$bin/window"
cmake --install build/win32 --prefix "$bin/game" >/dev/null
# The save race's worker lies beside the settings tests, which start it.
cp build/win32/tests/settings_tests.exe build/win32/tests/save_race_worker.exe "$bin/settings/"
cp build/win32/tests/files/files_tests.exe "$bin/files/"
cp editor/resources/*.ai "$bin/resources/"
cp tests/vm32/suites.sh scripts/winrun.sh "$bin/"
cp tests/window/run_e2e.sh build/win32/tests/window/bin/window_driver.exe \
  build/win32/tests/window/bin/window_tests.exe "$bin/game/aiconfig_editor.exe" "$bin/window/"
cp -r build/win32/tests/proxy/bin "$bin/proxy"
cp tests/proxy/run_cases.sh "$bin/game/Ostrel_Dll.dll" "$bin/proxy/"
cp -r build/win32/tests/vm32/conventions "$bin/"
cp "$bin/game/Ostrel_Dll.dll" "$bin/conventions/"  # the installed proxy beside the host
# The installed aiconfig.exe over the golden cases, as the 64-bit configuration runs them, and the
# host that runs most of them in one process.
cp -r tests/aiconfig "$bin/aiconfig"
cp tests/support/stock.py "$bin/aiconfig/"  # beside the runner, which looks there first
cp build/win32/tests/aiconfig/golden_batch_host.exe "$bin/aiconfig/"
suites=(settings files window proxy conventions aiconfig)
# shellcheck disable=SC2206 # one word per suite
[ -z "${KIT_VM32_SUITES:-}" ] || suites=(${KIT_VM32_SUITES})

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
    # The launcher's session in a prefix of this checkout's own (build/wine32-prefix).
    export KIT_WINE=$wine32
    trap 'sh scripts/winrun.sh --stop' EXIT
    session=$(sh scripts/winrun.sh --start)
    eval "$session"
    sh "$bin/suites.sh" "sh $(pwd)/scripts/winrun.sh" "$(pwd)/$bin" "${suites[@]}" |
      tee "$share/guest.log" || status=1
    ;;
  emulator)
    echo "vm32: this kernel cannot run 32-bit code: the suites run in the emulated 32-bit machine"
    img=$(bash scripts/vm32/image.sh)
    echo "vm32: image ready at +$(elapsed) ($img; built in $(cat "$img/build-seconds")s)"
    cp scripts/vm32/guest-run.sh "$share/"
    sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' build/win32/CMakeCache.txt >"$share/source-dir"
    echo "${suites[*]}" >"$share/suites.list"
    echo "${KIT_GOLDEN_SHARES:-2}" >"$share/golden-shares"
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

echo "vm32: $(grep -c '^PASS ' "$share/guest.log" || true) passed," \
  "$(grep -c '^FAIL ' "$share/guest.log" || true) failed," \
  "$(grep -c '^SKIP ' "$share/guest.log" || true) skipped, in $(elapsed); logs in $share"
grep '^SKIP ' "$share/guest.log" || true
if [ "$status" != 0 ]; then
  grep '^FAIL ' "$share/guest.log" || true
  echo "vm32: FAILED (status $status)"
  exit 1
fi
