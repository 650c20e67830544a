#!/bin/bash
# The main job: builds the 32-bit deliverables into a game folder layout (out/game), then starts
# the editor on a demo game folder headless and pictures its window.
#   bash scripts/run.sh                 the picture goes to build/screenshots/ai-control.png
#   bash scripts/run.sh --refresh-docs  the picture replaces docs/ai-control.png (the README's)
set -euo pipefail
cd "$(dirname "$0")/.."
picture=build/screenshots/ai-control.png
case ${1:-} in
  --refresh-docs) picture=docs/ai-control.png ;;
  '') ;;
  *)
    echo "usage: run.sh [--refresh-docs]" >&2
    exit 2
    ;;
esac
bash scripts/setup.sh
bash scripts/build.sh win32
rm -rf out/game
cmake --install build/win32 --prefix out/game >/dev/null
echo "Game folder with the files a player copies: out/game"
find out/game -type f | sort

bash scripts/screenshot.sh "$picture"
