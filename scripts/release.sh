#!/bin/bash
# Makes the release archives and their checksums in out/release (target package of the win32
# build, which also builds the native aiconfig with the linux-release preset) and says where
# they are. The archives carry the time of the last commit; uncommitted changes get a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the environment would slip into the archives: flags that a first configure takes as
# the compilers' and the linker's, and the options zip, tar and gzip read before their own.
# target package clears them too, for a build started without this script.
unset CFLAGS CXXFLAGS LDFLAGS ZIPOPT ZIP TAR_OPTIONS GZIP
# Compiled without a compiler cache (the test builds use one, scripts/build.sh): what this
# configure compiles comes from the compilers alone.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
cmake --preset win32 -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
cmake --build --preset win32 --target package >build/package.log 2>&1 || {
  tail -n 30 build/package.log
  echo "release: FAILED, see build/package.log" >&2
  exit 1
}
grep -E 'Warning|make-release' -A2 build/package.log || true
echo "Release archives in $PWD/out/release:"
(cd out/release && ls -l -- *.zip *.tar.gz SHA256SUMS && cat SHA256SUMS)
