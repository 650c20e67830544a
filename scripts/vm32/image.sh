#!/bin/bash
# Prints the folder holding the guest image (vmlinuz, initrd.img, root.img) for the current recipe,
# building it first when this machine has none. The cache lives outside the checkout and is keyed
# on the hash of build-image.sh; images of older recipes are removed once a new one is ready.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache="${KIT_VM32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ai-kit/vm32}"
key=$(sha256sum "$here/build-image.sh" | cut -c1-16)
img="$cache/img-$key"
mkdir -p "$cache"
# Two test runs on one machine must not build the same image at once.
exec 9>"$cache/lock"
flock 9
if [ ! -f "$img/ready" ]; then
  echo "vm32: building the guest image for recipe $key (about 8 min, once per recipe)" >&2
  rm -rf "$img.part"
  mkdir -p "$img.part"
  start=$(date +%s)
  if ! bash "$here/build-image.sh" "$img.part" >"$cache/build-$key.log" 2>&1; then
    tail -n 30 "$cache/build-$key.log" >&2
    echo "vm32: image build failed, log in $cache/build-$key.log" >&2
    exit 1
  fi
  echo "$(( $(date +%s) - start ))" >"$img.part/build-seconds"
  mv "$cache/build-$key.log" "$img.part/build.log"
  touch "$img.part/ready"
  mv "$img.part" "$img"
  for old in "$cache"/img-*; do
    [ "$old" = "$img" ] || rm -rf "$old"
  done
  echo "vm32: image built in $(cat "$img/build-seconds")s" >&2
fi
echo "$img"
