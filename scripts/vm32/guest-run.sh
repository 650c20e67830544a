#!/bin/sh
# Runs inside the emulated 32-bit machine: the image's init starts it from the shared folder
# (mounted at /mnt/share), keeps its output in guest.log and its exit status in guest.rc there,
# and powers the machine off when it ends.
share=/mnt/share
echo "BOOTED $(cut -d' ' -f1 /proc/uptime)s"

# The suites run as an ordinary user, as a player runs the game (run as root, Wine writes even
# files marked read-only). The disk is a throw-away snapshot: the image's prefix becomes theirs.
useradd -m -u 1000 player
mv /root/.wine32 /home/player/.wine32
chown -R player:player /home/player/.wine32

# The programs run from a copy in the guest's memory: Wine maps program files into memory, and
# pages of larger files mapped from the shared folder read back wrong (a 3 MB test program
# crashed in its start-up code there). The logs go back to the shared folder at the end.
bin=/tmp/bin
cp -r "$share/bin" $bin
chown -R player:player $bin

# The settings tests read the shipped files from the source folder they were built in.
src=$(cat "$share/source-dir")
mkdir -p "$src/editor"
ln -s $bin/resources "$src/editor/resources"

# The project's launcher, as everywhere: it gives the prefix the test settings (once per boot,
# as the image holds a plain prefix), starts Xvfb, the wineserver and Wine's services.
as_player() {
  runuser -u player -- env -i PATH=/usr/bin:/bin HOME=/home/player LANG=C.UTF-8 \
    WINEPREFIX=/home/player/.wine32 KIT_WINE=/usr/lib/wine/wine \
    KIT_GOLDEN_SHARES="$(cat "$share/golden-shares" 2>/dev/null || echo 2)" "$@"
}
start=$(cut -d' ' -f1 /proc/uptime)
as_player sh $bin/winrun.sh --start >/dev/null || {
  echo "the launcher could not start Wine"
  exit 1
}
echo "READY $(cut -d' ' -f1 /proc/uptime)s (Wine started in $(awk -v a="$start" \
  -v b="$(cut -d' ' -f1 /proc/uptime)" 'BEGIN { printf "%.1f", b - a }')s)"

# shellcheck disable=SC2046  # one word per suite
as_player sh $bin/suites.sh "sh $bin/winrun.sh" $bin $(cat "$share/suites.list")
rc=$?
as_player sh $bin/winrun.sh --stop
cp $bin/*.log "$share/bin/"
echo "FINISHED $(cut -d' ' -f1 /proc/uptime)s"
exit $rc
