#!/bin/sh
# Runs inside the emulated 32-bit machine: the image's init starts it from the shared folder
# (mounted at /mnt/share), keeps its output in guest.log and its exit status in guest.rc there,
# and powers the machine off when it ends.
export HOME=/root LANG=C.UTF-8 WINEPREFIX=/root/.wine32 WINEARCH=win32
export WINESERVER=/usr/lib/wine/wineserver32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:99
share=/mnt/share
echo "BOOTED $(cut -d' ' -f1 /proc/uptime)s"

Xvfb :99 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
i=0
while [ ! -e /tmp/.X11-unix/X99 ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
"$WINESERVER" -p

# The settings tests read the shipped files from the source folder they were built in; the disk
# is a throw-away snapshot, so that path can be laid out here.
src=$(cat "$share/source-dir")
mkdir -p "$src/editor"
ln -s "$share/bin/resources" "$src/editor/resources"

# shellcheck disable=SC2046  # one word per suite
sh "$share/bin/suites.sh" /usr/lib/wine/wine "$share/bin" $(cat "$share/suites.list")
rc=$?
"$WINESERVER" -k 2>/dev/null
echo "FINISHED $(cut -d' ' -f1 /proc/uptime)s"
exit $rc
