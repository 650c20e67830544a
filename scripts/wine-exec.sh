#!/bin/bash
# Runs a 64-bit Windows program under Wine with the project's test settings. scripts/test.sh
# prepares the prefix, Xvfb and a warm wineserver once per run and exports their settings;
# run on its own, this falls back to the same default prefix of this checkout.
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wine64-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
