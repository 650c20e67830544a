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
# A program that crashes prints its backtrace and ends, instead of waiting on a crash dialog.
printf '\n[Software\\\\Wine\\\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n' \
  >>/home/player/.wine32/user.reg
as_player() {
  runuser -u player -- env -i PATH=/usr/bin:/bin HOME=/home/player LANG=C.UTF-8 DISPLAY=:99 \
    WINEPREFIX=/home/player/.wine32 WINEARCH=win32 WINESERVER=/usr/lib/wine/wineserver32 \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

Xvfb :99 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
i=0
while [ ! -e /tmp/.X11-unix/X99 ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
as_player /usr/lib/wine/wineserver32 -p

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
echo "READY $(cut -d' ' -f1 /proc/uptime)s"

# shellcheck disable=SC2046  # one word per suite
as_player sh $bin/suites.sh /usr/lib/wine/wine $bin $(cat "$share/suites.list")
rc=$?
as_player /usr/lib/wine/wineserver32 -k 2>/dev/null
cp $bin/*.log "$share/bin/"
echo "FINISHED $(cut -d' ' -f1 /proc/uptime)s"
exit $rc
