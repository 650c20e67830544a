#!/bin/bash
# The recipe of the emulated 32-bit machine: a Debian 12 i386 guest for qemu-system-i386 with
# 32-bit Wine 8.0, Xvfb, Python 3 (the golden runner) and a plain 32-bit Wine prefix (/root/.wine32). Its guest files are the
# other files of this folder (initramfs-init, vm32-stage2, vm32-test); image.sh keys its cache on
# the hash of the whole folder, so any change here builds a new image.
#   build-image.sh OUT_DIR   writes OUT_DIR/{vmlinuz,initrd.img,root.img}
# Needs root (debootstrap, files owned by the guest's users): image.sh runs it through sudo.
# Also the host packages of scripts/setup.sh and the Debian archive (VM32_MIRROR). About 8 min on
# an idle 2-core machine, 260 MB of i386 packages, a 6 GB sparse root.img holding about 2.2 GB.
set -euo pipefail
out="${1:?usage: build-image.sh OUT_DIR}"
recipe=$(cd "$(dirname "$0")" && pwd)
mirror="${VM32_MIRROR:-http://deb.debian.org/debian}"
suite=bookworm
image_size=6G
work="$out/build"
started=$(date +%s)
say() { echo "[build-image +$(($(date +%s) - started))s] $*"; }

if [ "$(id -u)" != 0 ]; then
  echo "build-image: needs root (run it through sudo, as scripts/vm32/image.sh does)"
  exit 2
fi
export PATH="$PATH:/usr/sbin:/sbin"
for command in qemu-system-i386 debootstrap cpio mkfs.ext4 dpkg-deb; do
  command -v "$command" >/dev/null || {
    echo "build-image: $command missing (run scripts/setup.sh)"
    exit 2
  }
done
rm -rf "$work"
mkdir -p "$work"

# ---------------------------------------------------------------- first stage on the host
say "debootstrap first stage (download + unpack, i386)"
packages=linux-image-686,busybox-static,wine32,fonts-wine,xvfb,xauth,libxrender1,libxrandr2
packages+=,libxi6,libxcursor1,libxinerama1,libxcomposite1,libxfixes3,libxxf86vm1,procps
# The golden cases' runner (tests/aiconfig/run_golden.py), the same program as on the host.
packages+=,python3
rootfs="$work/rootfs"
debootstrap --foreign --arch=i386 --variant=minbase --include="$packages" "$suite" "$rootfs" \
  "$mirror" >"$work/debootstrap1.log" 2>&1 || {
  tail -30 "$work/debootstrap1.log"
  exit 1
}

say "kernel + initramfs"
archives="$rootfs/var/cache/apt/archives"
kernel="$work/kernel"
busybox="$work/busybox"
mkdir -p "$kernel" "$busybox"
dpkg-deb -x "$(ls "$archives"/linux-image-[0-9]*-686_*_i386.deb | head -1)" "$kernel"
dpkg-deb -x "$(ls "$archives"/busybox-static_*_i386.deb | head -1)" "$busybox"
version=$(ls "$kernel/lib/modules")
cp "$kernel/boot/vmlinuz-$version" "$out/vmlinuz"
initramfs="$work/initramfs"
mkdir -p "$initramfs/bin" "$initramfs/modules"
cp "$busybox/bin/busybox" "$initramfs/bin/busybox"
install -m 755 "$recipe/initramfs-init" "$initramfs/init"
modules="virtio virtio_ring virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci virtio_blk crc16"
modules+=" mbcache jbd2 crc32c_generic ext4 netfs fscache 9pnet 9pnet_virtio 9p"
: >"$initramfs/modules.list"
for module in $modules; do
  file=$(find "$kernel/lib/modules/$version/kernel" -name "$module.ko" | head -1)
  [ -n "$file" ] || {
    echo "build-image: module $module not found"
    exit 1
  }
  cp "$file" "$initramfs/modules/"
  echo "$module" >>"$initramfs/modules.list"
done
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -9) >"$out/initrd.img"

say "guest scripts + ext4 image"
install -m 755 "$recipe/vm32-stage2" "$recipe/vm32-test" "$rootfs/usr/sbin/"
rm -f "$out/root.img"
mkfs.ext4 -q -F -L vm32root -d "$rootfs" "$out/root.img" "$image_size"
rm -rf "$rootfs" "$kernel" "$busybox"

# ---------------------------------------------------------------- second stage in the emulated machine
# -cpu max,-smap: QEMU 7.2's TCG emulates a user-mode IRET/LRET stack read as a supervisor access,
# which faults under SMAP and kills Wine (a kernel oops in wineboot.exe); SMAP off avoids it.
say "first boot: debootstrap second stage + wine prefix (qemu TCG, ~8-9 min)"
timeout 3000 qemu-system-i386 -machine pc -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 2048 \
  -kernel "$out/vmlinuz" -initrd "$out/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw panic=5 vm32mode=stage2 quiet" \
  -drive file="$out/root.img",if=virtio,format=raw,cache=unsafe,discard=unmap \
  -nic none -vga none -display none -monitor none -serial stdio -no-reboot \
  </dev/null >"$work/stage2.log" 2>&1
grep -v '^I: ' "$work/stage2.log" | tail -8
grep -q VM32_STAGE2_OK "$work/stage2.log" || {
  echo "build-image: the second stage failed, see $work/stage2.log"
  exit 1
}
say "done: root.img $(du -h --apparent-size "$out/root.img" | cut -f1) apparent," \
  "$(du -h "$out/root.img" | cut -f1) on disk"
