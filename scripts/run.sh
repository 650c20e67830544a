#!/bin/bash
# The main job: builds the 32-bit deliverables into a game folder layout (out/game), pictures
# the window and makes the release archives (out/release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh win32
rm -rf out/game
cmake --install build/win32 --prefix out/game >/dev/null
echo "Game folder with the files a player copies: out/game"
find out/game -type f | sort

# Start the editor on a demo game folder, headless under Xvfb: picture its window for the
# README (docs/ai-control.png) and close it.
bash scripts/screenshot.sh

# The release archives and their checksums (out/release).
bash scripts/release.sh
