#!/bin/bash
# Copies the kit's Windows files into a game folder, and takes them out again.
#
#   scripts/install-into.sh [--from SOURCE] GAME_DIR
#   scripts/install-into.sh --undo [--force] GAME_DIR
#
# SOURCE is a folder laid out as the game folder (default out/game, which scripts/run.sh makes)
# or the release zip. Installed: aiconfig_editor.exe, Ostrel_Dll.dll, aiconfig.exe,
# Core/AIConfig.ai and Core/AIDefaultConfig.ai.
#  - An existing Core/AIConfig.ai holds the player's settings and is never overwritten: the
#    shipped one goes beside it as Core/AIConfig.ai.new.
#  - Any other file that is replaced is first moved to GAME_DIR/.ai-control-kit/backup/.
#  - Each step is written to GAME_DIR/.ai-control-kit/manifest before it is taken (what was
#    added, what was replaced, which folder was made, with the SHA-256 of the file put there),
#    so that --undo can reverse a whole or a broken install: it removes what was added, moves
#    the backups back (their times and modes intact) and removes .ai-control-kit.
#  - --undo leaves everything alone when a file the install put there has been changed since
#    (for example settings saved with the editor), and says which; --force undoes anyway.
# A folder that already holds an install is refused: undo it first.
# Exit status: 0 done, 1 refused or failed (the message says why), 2 wrong usage.
set -euo pipefail

usage() {
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  exit 2
}

kit_files=(aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIConfig.ai Core/AIDefaultConfig.ai)
settings=Core/AIConfig.ai
state_name=.ai-control-kit

fail() {
  echo "install-into: $*" >&2
  exit 1
}

sha() { sha256sum -- "$1" | cut -d' ' -f1; }

undo=0
force=0
source_arg=
while [ $# -gt 0 ]; do
  case "$1" in
    --undo) undo=1 ;;
    --force) force=1 ;;
    --from)
      [ $# -ge 2 ] || usage
      source_arg=$2
      shift
      ;;
    --help | -h) usage ;;
    --) shift; break ;;
    -*) echo "install-into: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
  shift
done
[ $# -eq 1 ] || usage
game=$1
[ -d "$game" ] || fail "no such folder: $game"
state=$game/$state_name
manifest=$state/manifest

if [ "$undo" = 1 ]; then
  [ -f "$manifest" ] || fail "nothing to undo: $game has no $state_name/manifest"
  # First look, then touch: every file the install put there must still be the one it put.
  changed=()
  while IFS=$'\t' read -r action hash path; do
    case "$action" in
      added | replaced)
        if [ -e "$game/$path" ] && [ "$(sha "$game/$path")" != "$hash" ]; then
          changed+=("$path")
        fi
        ;;
    esac
  done <"$manifest"
  if [ ${#changed[@]} -gt 0 ] && [ "$force" != 1 ]; then
    for path in "${changed[@]}"; do
      echo "install-into: $path has changed since it was installed" >&2
    done
    fail "nothing undone; copy what you want to keep, then run again with --force"
  fi
  # Reverse order: files before the folders they were put in.
  tac "$manifest" | while IFS=$'\t' read -r action hash path; do
    case "$action" in
      added)
        rm -f -- "$game/$path"
        echo "removed $path"
        ;;
      replaced)
        if [ -e "$state/backup/$path" ]; then
          mv -f -- "$state/backup/$path" "$game/$path"
          echo "restored $path"
        fi
        ;;
      mkdir)
        rmdir -- "$game/$path" 2>/dev/null && echo "removed folder $path" ||
          echo "kept folder $path (not empty)"
        ;;
    esac
  done
  rm -rf -- "$state"
  echo "Undone: $game is as it was before the install."
  exit 0
fi

[ ! -e "$state" ] || fail "$game already holds an install ($state_name); undo it first: $0 --undo \"$game\""

# The files to put in.
src=${source_arg:-$(dirname "$0")/../out/game}
unpacked=
cleanup() { [ -z "$unpacked" ] || rm -rf -- "$unpacked"; }
trap cleanup EXIT
if [ -f "$src" ]; then
  unpacked=$(mktemp -d)
  unzip -q -- "$src" -d "$unpacked" || fail "cannot unpack $src"
  src=$unpacked
fi
[ -d "$src" ] || fail "no files to install in $src (run scripts/run.sh, or give --from FOLDER_OR_ZIP)"
for f in "${kit_files[@]}"; do
  [ -f "$src/$f" ] || fail "$src lacks $f; nothing was installed"
done
if [ -e "$game/Core" ] && [ ! -d "$game/Core" ]; then
  fail "$game/Core is not a folder; nothing was installed"
fi
[ -f "$game/VAVIra.dll" ] ||
  echo "install-into: note: $game has no VAVIra.dll; is it the game folder?" >&2

mkdir -p -- "$state/backup/Core"
: >"$manifest"
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$manifest"; }

if [ ! -d "$game/Core" ]; then
  record mkdir - Core
  mkdir -- "$game/Core"
fi
for f in "${kit_files[@]}"; do
  target=$f
  if [ "$f" = "$settings" ] && [ -e "$game/$f" ]; then
    # The player's own settings stay; the shipped ones are offered beside them.
    target=$f.new
    echo "kept $f (your settings); the shipped one is $target"
  fi
  hash=$(sha "$src/$f")
  if [ -e "$game/$target" ]; then
    if [ -f "$game/$target" ] && [ "$(sha "$game/$target")" = "$hash" ]; then
      echo "unchanged $target"
      continue
    fi
    record replaced "$hash" "$target"
    mv -- "$game/$target" "$state/backup/$target"
    echo "replaced $target (the old one is in $state_name/backup/$target)"
  else
    record added "$hash" "$target"
    echo "added $target"
  fi
  cp -- "$src/$f" "$game/$target"
done
echo "Installed into $game. To take it out again: $0 --undo \"$game\""
