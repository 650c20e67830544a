#!/bin/bash
# Starts the editor on a demo game folder under Xvfb, saves a picture of its window to
# docs/ai-control.png (or the given file) and closes it again. The 32-bit program cannot run
# on this kernel, so the picture shows the 64-bit build of the same sources (preset win64).
# DPI is the screen's setting in dots per inch (default 96; 144 is Windows' "150%"); other
# settings than 96 get a Wine prefix of their own, so the tests' prefix keeps 96.
#   bash scripts/screenshot.sh [PNG_FILE [DPI]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/ai-control.png}")
dpi=${2:-96}
bash scripts/build.sh win64 >/dev/null
demo=demo/game
rm -rf "$demo"
cmake --install build/win64 --prefix "$demo" >/dev/null

source scripts/wine-session.sh
[ "$dpi" = 96 ] || export WINEPREFIX=$PWD/build/wine64-prefix-${dpi}dpi
trap wine_session_stop EXIT
wine_session_start
"$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1
"$WINE64" "$demo/aiconfig_editor.exe" >/dev/null 2>&1 </dev/null &
editor=$!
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
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
echo "Editor window on demo game folder $demo at $dpi DPI: $out"
