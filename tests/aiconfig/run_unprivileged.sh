#!/bin/bash
# Runs golden cases of aiconfig as an unprivileged user (root may write read-only files, and so
# may Wine run as root); run by anyone else, this is run_golden.py itself.
#   run_unprivileged.sh AICONFIG PICK ...   (a case's NAME or a switch, as run_golden.py takes)
# A Windows program (aiconfig.exe) runs through the launcher, in a Wine prefix of that user's own
# kept per checkout (/tmp/ai-kit-nobody-HASH, as the window's unprivileged run keeps it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
program=$1
shift
windows=0
case "$program" in *.exe) windows=1 ;; esac
if [ "$(id -u)" != 0 ]; then
  launcher=""
  [ $windows = 0 ] || launcher="sh $repo/scripts/winrun.sh"
  exec /usr/bin/python3 "$here/run_golden.py" "$program" "$launcher" -- "$@"
fi

user=nobody
if [ $windows = 1 ]; then
  checkout_key=$(printf '%s' "$repo" | sha256sum | cut -c1-12)
  home=${KIT_UNPRIVILEGED_HOME:-/tmp/ai-kit-$user-$checkout_key}
  [ ! -L "$home" ] || rm -f "$home"
  mkdir -p "$home"
  work=$home/aiconfig-golden
  rm -rf "$work"
  trap 'rm -rf "$work"' EXIT
else
  home=$(mktemp -d /tmp/ai-golden-user.XXXXXX)
  trap 'rm -rf "$home"' EXIT
  work=$home/aiconfig
fi
cp -R "$here" "$work"
cp "$here/../support/stock.py" "$work/"  # beside the runner, which looks there first
name=$(basename "$program")
cp "$program" "$work/$name"
cp "$repo/scripts/winrun.sh" "$work/winrun.sh"
chown -R "$user" "$home"
chmod 755 "$home"
# shellcheck disable=SC2016 # expanded by the user's shell
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
  WINEPREFIX="$home/wine64" KIT_WINRUN_TIMEOUT="${KIT_WINRUN_TIMEOUT:-300}" \
  sh -c 'windows=$1 work=$2 name=$3
    shift 3
    if [ "$windows" = 1 ]; then
      eval "$(sh "$work/winrun.sh" --start)" || exit 2
      /usr/bin/python3 "$work/run_golden.py" "$work/$name" "sh $work/winrun.sh" -- "$@"
      status=$?
      sh "$work/winrun.sh" --stop
      exit $status
    fi
    exec /usr/bin/python3 "$work/run_golden.py" "$work/$name" "" -- "$@"' run "$windows" "$work" "$name" "$@"
