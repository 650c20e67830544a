#!/bin/bash
# Prints the folder holding the guest image (vmlinuz, initrd.img, root.img) for the current recipe,
# building it first when this machine has none. The recipe is the folder recipe/ beside this
# script; the cache lives outside the checkout and is keyed on the hash of every file of the recipe
# (names, contents and whether each may be run, as git keeps it: a checkout made under another
# umask, 775 or 600, finds the same image). The two most recently used images are kept, so that
# switching between two branches does not build again; older ones are removed once a new one is
# ready. The build needs root: run by another user, it goes through sudo, as scripts/setup.sh does.
#   image.sh          the image's folder, built when missing
#   image.sh --key    the recipe's key alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache="${KIT_VM32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ai-kit/vm32}"
# Each file's mode as 755 (some execute bit) or 644: the line of an ordinary checkout is the one
# the key was always made of, so the images already built stay found.
key=$(cd "$here/recipe" && find . -type f -printf '%p %m\n' | LC_ALL=C sort |
  while read -r file mode; do
    if [ $((8#$mode & 8#111)) != 0 ]; then mode=755; else mode=644; fi
    echo "$file $mode $(sha256sum <"$file" | cut -d' ' -f1)"
  done | sha256sum | cut -c1-16)
if [ "${1:-}" = --key ]; then
  echo "$key"
  exit 0
fi
img="$cache/img-$key"
mkdir -p "$cache"
# Two test runs on one machine must not build the same image at once.
exec 9>"$cache/lock-$key"
flock 9
if [ ! -f "$img/ready" ]; then
  echo "vm32: building the guest image for recipe $key (about 8 min idle, once per recipe)" >&2
  as_root=()
  if [ "$(id -u)" != 0 ]; then
    echo "vm32: the image build needs root; running it through sudo" >&2
    as_root=(sudo)
  fi
  rm -rf "$img.part"
  mkdir -p "$img.part"
  start=$(date +%s)
  if ! "${as_root[@]}" bash "$here/recipe/build-image.sh" "$img.part" >"$cache/build-$key.log" 2>&1
  then
    tail -n 30 "$cache/build-$key.log" >&2
    echo "vm32: image build failed, log in $cache/build-$key.log" >&2
    exit 1
  fi
  [ ${#as_root[@]} = 0 ] || sudo chown -R "$(id -u):$(id -g)" "$img.part"
  echo "$(($(date +%s) - start))" >"$img.part/build-seconds"
  mv "$cache/build-$key.log" "$img.part/build.log"
  touch "$img.part/ready"
  mv "$img.part" "$img"
  echo "vm32: image built in $(cat "$img/build-seconds")s" >&2
fi
touch "$img/used"
# shellcheck disable=SC2012  # plain folder names
ls -1dt "$cache"/img-*/used 2>/dev/null | tail -n +3 | while read -r used; do
  old=$(dirname "$used")
  [ "$old" = "$img" ] || rm -rf "$old"
done
echo "$img"
