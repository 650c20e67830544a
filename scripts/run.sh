#!/bin/bash
# The main job: builds the 32-bit deliverables into a game folder layout (out/game), starts the
# editor on a demo game folder headless and pictures its window at 96 and 144 DPI, and makes the
# release archives with their checksums (out/release).
#   bash scripts/run.sh                 the pictures go to build/screenshots/
#   bash scripts/run.sh --refresh-docs  the pictures replace the README's in docs/
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=build/screenshots
case ${1:-} in
  --refresh-docs) pictures=docs ;;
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

bash scripts/screenshot.sh "$pictures/ai-control.png" 96
bash scripts/screenshot.sh "$pictures/ai-control-144dpi.png" 144

# The release archives and their checksums (out/release).
bash scripts/release.sh
