#!/bin/bash
# Configures and builds the given presets (default: win32 win64 native).
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in "${@:-win32 win64 native}"; do
  for p in $preset; do
    cmake --preset "$p" >/dev/null
    cmake --build --preset "$p"
  done
done
