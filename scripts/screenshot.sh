#!/bin/bash
# Starts the editor on a demo game folder under Xvfb, saves a picture of its window to the given
# file (default build/screenshots/ai-control.png) and closes it again. The 32-bit program cannot
# run on this kernel, so the picture shows the 64-bit build of the same sources (preset win64).
# DPI is the screen's setting in dots per inch (default 96; 144 is Windows' "150%"); other
# settings than 96 get a Wine prefix of their own, so the tests' prefix keeps 96.
#   bash scripts/screenshot.sh [PNG_FILE [DPI]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots/ai-control.png}")
dpi=${2:-96}
mkdir -p "$(dirname "$out")"
bash scripts/build.sh win64 >/dev/null
demo=demo/game
rm -rf "$demo"
cmake --install build/win64 --prefix "$demo" >/dev/null

# The launcher's session: Xvfb, the wineserver and a prefix of this checkout.
[ "$dpi" = 96 ] || export WINEPREFIX=$PWD/build/wine64-prefix-${dpi}dpi
trap 'sh scripts/winrun.sh --stop' EXIT
session=$(sh scripts/winrun.sh --start)
eval "$session"
sh scripts/winrun.sh --timeout 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
  /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
sh scripts/winrun.sh --timeout 120 "$demo/aiconfig_editor.exe" >/dev/null 2>&1 </dev/null &
# The window is there once xwd finds it by its title; give it a moment to paint.
shot=$(mktemp)
for _ in $(seq 100); do
  xwd -silent -name "AI Control" -out "$shot" 2>/dev/null && break
  sleep 0.1
done
sleep 1
xwd -silent -name "AI Control" -out "$shot"
xwdtopnm "$shot" 2>/dev/null | pnmtopng >"$out"
rm -f "$shot"
echo "Editor window on demo game folder $demo at $dpi DPI: $out"
