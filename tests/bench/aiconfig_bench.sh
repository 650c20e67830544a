#!/bin/bash
# Figures, not a test: aiconfig's time and peak memory on large and crafted inputs, beside the
# editor's own load walk of the same settings file.
#   aiconfig_bench.sh SETTINGS_BENCH AICONFIG
# SETTINGS_BENCH is the bench preset's settings_bench (it writes the 50 MB file into the current
# folder); AICONFIG the release build (linux-release preset). Prints one line per measurement.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-bench.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2

"$bench" --benchmark_filter=BM_LoadFiftyMegabytes --benchmark_min_time=2 2>/dev/null |
  grep BM_LoadFiftyMegabytes | awk '{print "editor load walk, 50 MB:", $2, $3}'

# measure NAME COMMAND...: wall time and peak resident memory of one run.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$scratch/time" "$program" "$@" >/dev/null 2>&1
  read -r seconds kilobytes < <(tail -n 1 "$scratch/time")
  printf '%s: %s s, %s MB peak\n' "$name" "$seconds" "$((kilobytes / 1024))"
}
measure "aiconfig check, 50 MB" check bench_fifty_megabytes.ai
measure "aiconfig check --json, 50 MB" check --json bench_fifty_megabytes.ai
measure "aiconfig show, 50 MB" show bench_fifty_megabytes.ai

python3 "$here/../aiconfig/limits/make_pe_cases.py" pe
game() {
  rm -rf game && mkdir game && cp -R "$here/../aiconfig/files/game/Core" game/
  cp --sparse=always "$1" game/VAVIra.dll
}
for dll in pe/sections-65535.dll pe/names-2g.dll pe/sparse-2g.dll \
  /usr/lib/gcc/i686-w64-mingw32/*-win32/adalib/libgnat-*.dll; do
  [ -f "$dll" ] || continue
  game "$dll"
  measure "aiconfig doctor, VAVIra.dll = $(basename "$dll")" doctor game
done
