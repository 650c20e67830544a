#!/bin/bash
# aiconfig's native saves in the cases a golden file cannot show: a settings file that is a
# symbolic link stays one (also one into another file system), a save keeps the file's owner,
# group and mode (the group also where the user may not give the file away), a write past the
# file size limit is a failed save that leaves nothing behind, and doctor names the leftovers of a
# save that was killed.
#   run_native_saves.sh AICONFIG
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-saves.XXXXXX") || exit 2
elsewhere=""
trap 'rm -rf "$scratch" ${elsewhere:+"$elsewhere"}' EXIT
passed=0
failed=0
check() {  # NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: $*"
    failed=$((failed + 1))
  fi
}
fresh() {
  rm -rf "$scratch/game" "$scratch/mods"
  cp -R "$here/files/game" "$scratch/game"
}
no_leftovers() { ! find "$scratch" -name "*.saving" | grep -q .; }

# The settings file is a link into a mod's folder: the mod's file gets the new text.
fresh
mkdir "$scratch/mods"
mv "$scratch/game/Core/AIConfig.ai" "$scratch/mods/mine.ai"
ln -s ../../mods/mine.ai "$scratch/game/Core/AIConfig.ai"
before=$(md5sum <"$scratch/mods/mine.ai")
"$program" set "$scratch/game" Hard dancing=0 >/dev/null 2>"$scratch/err"
check link-stays-a-link test -L "$scratch/game/Core/AIConfig.ai"
check link-target-saved [ "$(md5sum <"$scratch/mods/mine.ai")" != "$before" ]
check link-no-leftovers no_leftovers

# The link leads into another file system (/dev/shm, in memory): the save's temporary file is
# made beside the file it replaces, since a rename cannot cross from one file system to another.
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$scratch")" ]; then
  fresh
  elsewhere=$(mktemp -d /dev/shm/ai-saves.XXXXXX)
  mv "$scratch/game/Core/AIConfig.ai" "$elsewhere/mine.ai"
  ln -s "$elsewhere/mine.ai" "$scratch/game/Core/AIConfig.ai"
  before=$(md5sum <"$elsewhere/mine.ai")
  "$program" set "$scratch/game" Hard dancing=0 >/dev/null 2>"$scratch/err"
  status=$?
  check other-file-system-exit-0 [ $status = 0 ]
  check other-file-system-target-saved [ "$(md5sum <"$elsewhere/mine.ai")" != "$before" ]
  check other-file-system-link-stays-a-link test -L "$scratch/game/Core/AIConfig.ai"
  check other-file-system-no-leftovers [ -z "$(find "$scratch" "$elsewhere" -name '*.saving')" ]
else
  echo "SKIP other-file-system-* (/dev/shm is no other file system here)"
fi

# Owner, group and mode of the file, kept by a save run as root.
if [ "$(id -u)" = 0 ]; then
  fresh
  file=$scratch/game/Core/AIConfig.ai
  chown nobody:nogroup "$file"
  chmod 640 "$file"
  "$program" set "$scratch/game" Hard dancing=0 >/dev/null 2>&1
  check owner-group-mode-kept [ "$(stat -c %U:%G:%a "$file")" = nobody:nogroup:640 ]
else
  echo "SKIP owner-group-mode-kept (only root may give a file away)"
fi

# A save by a user who may not give the file away but shares its group (nobody, here also in
# "users"): the new file is the user's own, yet keeps the group and the mode.
if [ "$(id -u)" = 0 ] && getent group users >/dev/null; then
  fresh
  chmod 755 "$scratch"
  chown -R nobody "$scratch/game"
  file=$scratch/game/Core/AIConfig.ai
  chown root:users "$file"
  chmod 664 "$file"
  setpriv --reuid=nobody --regid=nogroup --groups=users -- \
    env ASAN_OPTIONS=detect_leaks=0 "$program" set "$scratch/game" Hard dancing=0 >/dev/null 2>&1
  status=$?
  check shared-group-saved [ $status = 0 ]
  check shared-group-group-mode-kept [ "$(stat -c %U:%G:%a "$file")" = nobody:users:664 ]
else
  echo "SKIP shared-group-group-mode-kept (only root may run a save as another user)"
fi

# A file size limit: the write fails, the save says so, and nothing is left behind.
fresh
before=$(md5sum <"$scratch/game/Core/AIConfig.ai")
(
  ulimit -f 1
  "$program" set "$scratch/game" Hard dancing=0 >/dev/null 2>"$scratch/err"
)
status=$?
check size-limit-exit-2 [ $status = 2 ]
check size-limit-message grep -q "File error!" "$scratch/err"
check size-limit-file-kept [ "$(md5sum <"$scratch/game/Core/AIConfig.ai")" = "$before" ]
check size-limit-no-leftovers no_leftovers

# A save killed before its rename leaves its file; doctor names it, and an old one as safe to go.
fresh
touch -d '20 minutes ago' "$scratch/game/Core/AIConfig.ai.4242-0.saving"
touch "$scratch/game/Core/AIConfig.ai.4243-0.saving"
"$program" doctor "$scratch/game" >"$scratch/out" 2>&1
check leftover-old-named grep -q "AIConfig.ai.4242-0.saving: older than ten minutes, safe to delete" "$scratch/out"
check leftover-recent-named grep -q "AIConfig.ai.4243-0.saving: written in the last ten minutes" "$scratch/out"

echo "$passed passed, $failed failed"
[ $failed = 0 ]
