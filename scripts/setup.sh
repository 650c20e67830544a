#!/bin/bash
# Installs what the build and the tests need from Debian's packages; does nothing when all of
# it is present, so every other script calls it first.
set -euo pipefail

packages=(
  cmake make g++ clang clang-format libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 xvfb xauth x11-apps netpbm nlohmann-json3-dev libcli11-dev
  # An independent PE reader, the oracle of the kit's own (tests/pe/pe_oracle_test.sh).
  python3-pefile
)
# The release archives (scripts/release.sh); the locale that one of the two builds of
# scripts/check-reproducible.sh runs in.
packages+=(zip unzip locales)
# The check of the Linux archive's desktop launcher (tests/launcher_desktop, the release check).
packages+=(desktop-file-utils)
# The compiler cache of the test builds (scripts/build.sh).
packages+=(ccache)
# The stand-in program files of the install and doctor cases (tests/support/make_versioned_pe.py).
packages+=(python3)
# The runs of install and uninstall killed at each file operation, and slowed (tests/install).
packages+=(strace)
# The disks players use, made by the install cases from image files (tests/install/disk_cases.sh):
# exFAT, FAT and NTFS through FUSE.
packages+=(fuse3 exfat-fuse exfatprogs fusefat dosfstools ntfs-3g)
if [ "${KIT_SKIP_VM32:-0}" != 1 ]; then
  # The emulated 32-bit machine that runs the 32-bit files.
  packages+=(qemu-system-x86 qemu-utils debootstrap cpio e2fsprogs ca-certificates)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

# A locale whose sorting, number format and case rules differ from C's (dotted and dotless i),
# for scripts/check-reproducible.sh.
if ! locale -a 2>/dev/null | grep -qix 'tr_TR.utf8'; then
  echo "setup: making the locale tr_TR.UTF-8"
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi
