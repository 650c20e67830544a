#!/bin/bash
# The recipe of the emulated 32-bit machine: a Debian 12 i386 guest for qemu-system-i386 with 32-bit
# Wine 8.0, Xvfb and a ready 32-bit Wine prefix (/root/.wine32). image.sh keys its cache on the hash
# of this file, so any change here rebuilds the image.
# Usage: build-image.sh OUT_DIR   writes OUT_DIR/{vmlinuz,initrd.img,root.img} and OUT_DIR/build.log.
# Needs root, the host packages of scripts/setup.sh and the Debian archive. About 8 min on 2 cores,
# 260 MB of i386 packages, a 6 GB sparse root.img holding about 2.2 GB.
set -euo pipefail
OUT="${1:?usage: build-image.sh OUT_DIR}"
MIRROR="${VM32_MIRROR:-http://deb.debian.org/debian}"
SUITE=bookworm
IMG_SIZE=6G
B="$OUT/build"
T0=$(date +%s)
say() { echo "[build-image +$(( $(date +%s) - T0 ))s] $*"; }

for c in qemu-system-i386 debootstrap cpio mkfs.ext4 dpkg-deb; do
  command -v "$c" >/dev/null || { echo "build-image: $c missing (run scripts/setup.sh)"; exit 2; }
done
rm -rf "$B"; mkdir -p "$B/guest"
G="$B/guest"
# ---------------------------------------------------------------- guest files
cat > "$G/initramfs-init" <<'XEOF'
#!/bin/busybox sh
# vm32 initramfs: load virtio/ext4/9p modules, mount /dev/vda, hand over to /sbin/vm32-<mode> on it.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev /newroot
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for m in $(cat /modules.list); do insmod /modules/$m.ko 2>/dev/null || echo "vm32-initramfs: insmod $m failed"; done
mode=test
for w in $(cat /proc/cmdline); do case $w in vm32mode=*) mode=${w#vm32mode=};; esac; done
i=0; while [ ! -b /dev/vda ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
if ! mount -t ext4 -o rw /dev/vda /newroot; then echo "vm32-initramfs: cannot mount /dev/vda"; exec sh; fi
[ "$mode" = rescue ] && exec sh
umount /proc /sys
mount --move /dev /newroot/dev
exec switch_root /newroot /sbin/vm32-$mode
XEOF
cat > "$G/vm32-stage2" <<'XEOF'
#!/bin/sh
# PID 1 on the first boot of the freshly debootstrapped i386 image:
# debootstrap second stage, then a pre-created 32-bit Wine prefix, then power off.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
off() { sync; mount -o remount,ro / 2>/dev/null; sync; echo o > /proc/sysrq-trigger; sleep 30; }
base_mounts() {
  [ -e /proc/self ] || mount -t proc proc /proc 2>/dev/null
  [ -d /sys/kernel ] || mount -t sysfs sysfs /sys 2>/dev/null
  mkdir -p /dev/pts /dev/shm
  [ -e /dev/pts/ptmx ] || mount -t devpts devpts /dev/pts 2>/dev/null
  mount -t tmpfs tmpfs /dev/shm 2>/dev/null; mount -t tmpfs tmpfs /tmp 2>/dev/null; mount -t tmpfs tmpfs /run 2>/dev/null
  true
}
base_mounts
t0=$(date +%s)
echo "vm32-stage2: debootstrap --second-stage starting"
if ! INITRD=No DEBIAN_FRONTEND=noninteractive /debootstrap/debootstrap --second-stage; then
  echo "VM32_STAGE2_FAILED second stage"; tail -40 /debootstrap/debootstrap.log; off
fi
base_mounts
t1=$(date +%s); echo "vm32-stage2: second stage done in $((t1-t0))s"
echo vm32 > /etc/hostname
echo '/dev/vda / ext4 defaults 0 1' > /etc/fstab
export DISPLAY=:99 WINEPREFIX=/root/.wine32 WINEARCH=win32 WINESERVER=/usr/lib/wine/wineserver32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Xvfb :99 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xpid=$!
i=0; while [ ! -e /tmp/.X11-unix/X99 ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done
/usr/lib/wine/wine wineboot --init
# No window manager: windows show and hide at once, as in the test prefix of the 64-bit programs.
/usr/lib/wine/wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
/usr/lib/wine/wineserver32 -w
kill $xpid
t2=$(date +%s); echo "vm32-stage2: wine prefix created in $((t2-t1))s"
apt-get clean
rm -rf /var/lib/apt/lists/* /var/cache/apt/*.bin
fstrim -v / || true
if [ -f /root/.wine32/drive_c/windows/system32/kernel32.dll ] && grep -q '"Managed"="N"' /root/.wine32/user.reg; then echo "VM32_STAGE2_OK"; else echo "VM32_STAGE2_FAILED no wine prefix"; fi
off
XEOF
cat > "$G/vm32-test" <<'XEOF'
#!/bin/sh
# PID 1 for test boots: mount the 9p share "vm32share" at /mnt/share, run /mnt/share/guest-run.sh,
# store its output (guest.log) and exit code (guest.rc) in the share, power off.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t proc proc /proc; mount -t sysfs sysfs /sys
mkdir -p /dev/pts /dev/shm /mnt/share
mount -t devpts devpts /dev/pts; mount -t tmpfs tmpfs /dev/shm; mount -t tmpfs tmpfs /tmp; mount -t tmpfs tmpfs /run
echo "vm32-test: userspace up at uptime $(cut -d' ' -f1 /proc/uptime)s"
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 vm32share /mnt/share; then
  if [ -f /mnt/share/guest-run.sh ]; then
    (cd /mnt/share && sh /mnt/share/guest-run.sh > /mnt/share/guest.log 2>&1; echo $? > /mnt/share/guest.rc)
    cat /mnt/share/guest.log
    echo "VM32_GUEST_RC=$(cat /mnt/share/guest.rc)"
  else
    echo "vm32-test: no guest-run.sh in share"
  fi
  kill -9 -1 2>/dev/null; sleep 0.5
  sync; umount /mnt/share
else
  echo "vm32-test: 9p mount failed"
fi
echo "vm32-test: done at uptime $(cut -d' ' -f1 /proc/uptime)s"
sync; echo o > /proc/sysrq-trigger; sleep 30
XEOF
# ---------------------------------------------------------------- first stage on the host
say "debootstrap first stage (download + unpack, i386)"
INCLUDE=linux-image-686,busybox-static,wine32,fonts-wine,xvfb,xauth,libxrender1,libxrandr2,libxi6,libxcursor1,libxinerama1,libxcomposite1,libxfixes3,libxxf86vm1,procps
debootstrap --foreign --arch=i386 --variant=minbase --include="$INCLUDE" "$SUITE" "$B/rootfs" "$MIRROR" > "$B/debootstrap1.log" 2>&1 \
  || { tail -30 "$B/debootstrap1.log"; exit 1; }

say "kernel + initramfs"
A="$B/rootfs/var/cache/apt/archives"
mkdir -p "$B/kx" "$B/bb"
dpkg-deb -x "$(ls "$A"/linux-image-[0-9]*-686_*_i386.deb | head -1)" "$B/kx"
dpkg-deb -x "$(ls "$A"/busybox-static_*_i386.deb | head -1)" "$B/bb"
KV=$(ls "$B/kx/lib/modules")
cp "$B/kx/boot/vmlinuz-$KV" "$OUT/vmlinuz"
R="$B/initramfs"; mkdir -p "$R/bin" "$R/modules"
cp "$B/bb/bin/busybox" "$R/bin/busybox"
install -m 755 "$G/initramfs-init" "$R/init"
MODS="virtio virtio_ring virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci virtio_blk crc16 mbcache jbd2 crc32c_generic ext4 netfs fscache 9pnet 9pnet_virtio 9p"
: > "$R/modules.list"
for m in $MODS; do
  f=$(find "$B/kx/lib/modules/$KV/kernel" -name "$m.ko" | head -1)
  [ -n "$f" ] || { echo "module $m not found"; exit 1; }
  cp "$f" "$R/modules/"; echo "$m" >> "$R/modules.list"
done
(cd "$R" && find . | cpio -o -H newc --quiet | gzip -9) > "$OUT/initrd.img"

say "guest scripts + ext4 image"
install -m 755 "$G/vm32-stage2" "$G/vm32-test" "$B/rootfs/usr/sbin/"
rm -f "$OUT/root.img"
mkfs.ext4 -q -F -L vm32root -d "$B/rootfs" "$OUT/root.img" "$IMG_SIZE"
rm -rf "$B/rootfs" "$B/kx" "$B/bb"

# ---------------------------------------------------------------- second stage inside the emulated i386 machine
# -cpu max,-smap: QEMU 7.2 TCG emulates a user-mode IRET/LRET stack read as a supervisor access, which faults
# under SMAP and kills Wine (kernel oops in wineboot.exe); turning SMAP off avoids it.
say "first boot: debootstrap second stage + wine prefix (qemu TCG, ~8-9 min)"
timeout 3000 qemu-system-i386 -machine pc -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 2048 \
  -kernel "$OUT/vmlinuz" -initrd "$OUT/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw panic=5 vm32mode=stage2 quiet" \
  -drive file="$OUT/root.img",if=virtio,format=raw,cache=unsafe,discard=unmap \
  -nic none -vga none -display none -monitor none -serial stdio -no-reboot < /dev/null > "$B/stage2.log" 2>&1
grep -v '^I: ' "$B/stage2.log" | tail -8
grep -q VM32_STAGE2_OK "$B/stage2.log" || { echo "stage2 FAILED, see $B/stage2.log"; exit 1; }
say "done: root.img $(du -h --apparent-size "$OUT/root.img" | cut -f1) apparent, $(du -h "$OUT/root.img" | cut -f1) on disk"
rm -rf "$B/guest"
