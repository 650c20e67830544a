#!/bin/bash
# Runs end-to-end cases as an unprivileged user. Run as root, Wine may write files that are
# marked read-only, so the read-only cases run again as "nobody", with a home of this checkout's
# own (its Wine prefix and scratch folders); run by anyone else, this is run_e2e.sh itself.
#   run_e2e_unprivileged.sh BIN_DIR NAME_PART ...
# The launcher (scripts/winrun.sh) runs the driver in a session of that user's own and ends it;
# its limit is KIT_WINRUN_TIMEOUT (default 300 s).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
bin=$(cd "$1" && pwd)
shift
if [ "$(id -u)" != 0 ]; then
  exec sh "$here/run_e2e.sh" "sh $repo/scripts/winrun.sh" "$bin" "$@"
fi

user=nobody
checkout_key=$(printf '%s' "$repo" | sha256sum | cut -c1-12)
home=${KIT_UNPRIVILEGED_HOME:-/tmp/ai-kit-$user-$checkout_key}
[ ! -L "$home" ] || rm -f "$home"
mkdir -p "$home/bin"
cp "$here/run_e2e.sh" "$repo/scripts/winrun.sh" "$bin/aiconfig_editor.exe" \
  "$bin/window_driver.exe" "$home/bin/"
chown -R "$user" "$home"
exec runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
  WINEPREFIX="$home/wine64" KIT_WINRUN_TIMEOUT="${KIT_WINRUN_TIMEOUT:-300}" \
  sh "$home/bin/run_e2e.sh" "sh $home/bin/winrun.sh" "$home/bin" "$@"
