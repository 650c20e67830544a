#!/bin/bash
# Runs golden cases of aiconfig as an unprivileged user (root may write read-only files); run by
# anyone else, this is run_golden.sh itself.
#   run_unprivileged.sh AICONFIG PICK ...   (a case's NAME or a switch, as run_golden.sh takes)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift
if [ "$(id -u)" != 0 ]; then
  exec sh "$here/run_golden.sh" "$program" "" -- "$@"
fi
user=nobody
home=$(mktemp -d /tmp/ai-golden-user.XXXXXX)
trap 'rm -rf "$home"' EXIT
cp -R "$here" "$home/aiconfig"
cp "$program" "$home/aiconfig/program"
chown -R "$user" "$home"
chmod 755 "$home"
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
  sh "$home/aiconfig/run_golden.sh" "$home/aiconfig/program" "" -- "$@"
