#!/bin/bash
# Configures and builds the given presets (default: win32 win64 native), compiling through
# Debian's ccache when it is installed: a test run builds the same sources as the last one, and
# the cache (outside the checkout, in ~/.cache/ai-kit/ccache unless CCACHE_DIR says otherwise)
# gives back what did not change. The release archives never come from it: scripts/release.sh
# configures its builds without the cache, and scripts/check-reproducible.sh checks that.
#   bash scripts/build.sh [--target TARGET] [PRESET ...]   (TARGET: that one alone, in each)
#   KIT_CCACHE=0   compile without the cache
set -euo pipefail
cd "$(dirname "$0")/.."
target=()
if [ "${1:-}" = --target ]; then
  target=(--target "${2:?usage: build.sh [--target TARGET] [PRESET ...]}")
  shift 2
fi
launcher=""
if [ "${KIT_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=ccache
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ai-kit/ccache}"
  # Paths below the checkout hash as relative ones: another clone of the same commit hits too.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  mkdir -p "$CCACHE_DIR"
fi
for preset in "${@:-win32 win64 native}"; do
  for p in $preset; do
    # Given each time: a folder that scripts/release.sh configured without the cache gets it back.
    cmake --preset "$p" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
    cmake --build --preset "$p" "${target[@]}"
  done
done
