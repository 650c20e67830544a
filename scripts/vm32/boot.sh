#!/bin/bash
# Boots the emulated 32-bit machine once with SHARE_DIR as its shared folder and runs
# SHARE_DIR/guest-run.sh inside it; the guest's output streams to stdout as it is written.
# Usage: boot.sh IMAGE_DIR SHARE_DIR
# Exits with the status of guest-run.sh; 124 when the guest ran out of time (KIT_VM32_TIMEOUT
# seconds, default 1800), 125 when it left no status.
set -euo pipefail
img=${1:?usage: boot.sh IMAGE_DIR SHARE_DIR}
share=$(cd "${2:?usage: boot.sh IMAGE_DIR SHARE_DIR}" && pwd)
rm -f "$share/guest.log" "$share/guest.rc" "$share/console.log"
touch "$share/guest.log"

# -cpu max,-smap: with SMAP this QEMU faults a user-mode IRET stack read as a supervisor access,
# which kills Wine. The disk is a snapshot: every boot starts from the same clean image.
set +e
timeout "${KIT_VM32_TIMEOUT:-1800}" qemu-system-i386 -machine pc -accel tcg,thread=multi \
  -cpu max,-smap -smp 2 -m 2048 \
  -kernel "$img/vmlinuz" -initrd "$img/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw panic=5 vm32mode=test quiet" \
  -drive file="$img/root.img",if=virtio,format=raw,snapshot=on \
  -virtfs local,path="$share",mount_tag=vm32share,security_model=none,id=vm32share \
  -nic none -vga none -display none -monitor none -serial stdio -no-reboot \
  </dev/null >"$share/console.log" 2>&1 &
qemu=$!
tail -n +1 -F --pid=$qemu "$share/guest.log" 2>/dev/null
wait $qemu
status=$?
set -e
if [ $status = 124 ]; then
  echo "vm32: the guest ran out of time; its console:"
  tail -n 30 "$share/console.log"
  exit 124
fi
if [ ! -f "$share/guest.rc" ]; then
  echo "vm32: the guest left no result (qemu status $status); its console:"
  tail -n 30 "$share/console.log"
  exit 125
fi
exit "$(cat "$share/guest.rc")"
