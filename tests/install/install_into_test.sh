#!/bin/bash
# Cases of scripts/install-into.sh in scratch game folders, with small stand-in files for the
# kit (the script copies files; what they hold does not matter here). A folder's state is its
# listing with each entry's type and mode, and for files their size, modification time and
# SHA-256, so "restored exactly" means all of these (a folder's own time changes with its
# entries, and is left out).
#   bash tests/install/install_into_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
install=$here/../../scripts/install-into.sh
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

passed=0
failed=0
case_failed=0
check() { # check "what" COMMAND...: one expectation of the current case
  if ! "${@:2}"; then
    echo "    expected $1"
    case_failed=1
  fi
}
run_case() {
  case_failed=0
  "$1"
  if [ "$case_failed" = 0 ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1"
    failed=$((failed + 1))
  fi
}

# The kit's files, as out/game holds them.
kit=$scratch/kit
mkdir -p "$kit/Core"
printf 'editor 2\n' >"$kit/aiconfig_editor.exe"
printf 'proxy 2\n' >"$kit/Ostrel_Dll.dll"
printf 'console 2\n' >"$kit/aiconfig.exe"
printf '\r\nAISettings_Easy =\r\n{ shipped }\r\n' >"$kit/Core/AIConfig.ai"
printf '\r\nAISettings_Easy =\r\n{ defaults }\r\n' >"$kit/Core/AIDefaultConfig.ai"
(cd "$kit" && zip -q -X ../kit.zip aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/*.ai)

snapshot() { # the state of a folder, one line per entry
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P\t%y\t%m\n' \) -o -printf '%P\t%y\t%m\t%s\t%T@\n' | sort) | while IFS= read -r line; do
    path=${line%%$'\t'*}
    if [ -f "$1/$path" ]; then
      echo "$line	$(sha256sum <"$1/$path" | cut -d' ' -f1)"
    else
      echo "$line"
    fi
  done
}
same_tree() { # same_tree DIR SNAPSHOT_FILE
  snapshot "$1" >"$scratch/now"
  if ! diff "$2" "$scratch/now" >"$scratch/tree.diff"; then
    sed 's/^/      /' "$scratch/tree.diff"
    return 1
  fi
}
same_file() { cmp -s "$1" "$2"; }
absent() { [ ! -e "$1" ]; }
one_entry_in() { [ "$(ls -A -- "$1" | wc -l)" = 1 ]; }
installs() { installs_from "$kit" "$1"; }
installs_from() { bash "$install" --from "$1" "$2" >"$scratch/out" 2>&1; }
undoes() { bash "$install" --undo "$@" >"$scratch/out" 2>&1; }
refused() { # refused TEXT COMMAND...: the script's refusal, status 1, with a message holding TEXT
  "${@:2}"
  local status=$?
  [ "$status" = 1 ] && grep -qF -- "install-into: $1" "$scratch/out" && return 0
  echo "      exit status $status, printed: $(head -c 300 "$scratch/out")"
  return 1
}
all_kit_files_in() {
  local f
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIDefaultConfig.ai; do
    cmp -s "$kit/$f" "$1/$f" || return 1
  done
}
game_folder() { # a game folder holding the game's own module
  mkdir -p "$1"
  printf 'game module\n' >"$1/VAVIra.dll"
  touch -d '2020-01-02 03:04:05' "$1/VAVIra.dll"
}

fresh_folder() {
  local g=$scratch/fresh
  game_folder "$g"
  snapshot "$g" >"$scratch/before"
  check "the install to succeed" installs "$g"
  check "every kit file in place" all_kit_files_in "$g"
  check "the shipped settings as Core/AIConfig.ai" same_file "$kit/Core/AIConfig.ai" "$g/Core/AIConfig.ai"
  check "no AIConfig.ai.new beside fresh settings" absent "$g/Core/AIConfig.ai.new"
  check "the undo to succeed" undoes "$g"
  check "the folder as before (Core and the state folder gone)" same_tree "$g" "$scratch/before"
}

players_settings_kept() {
  local g=$scratch/own
  game_folder "$g"
  mkdir "$g/Core"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = 2,\r\n}\r\n' >"$g/Core/AIConfig.ai"
  cp "$g/Core/AIConfig.ai" "$scratch/own.ai"
  snapshot "$g" >"$scratch/before"
  check "the install to succeed" installs "$g"
  check "the player's AIConfig.ai byte for byte" same_file "$scratch/own.ai" "$g/Core/AIConfig.ai"
  check "the shipped one offered as AIConfig.ai.new" same_file "$kit/Core/AIConfig.ai" "$g/Core/AIConfig.ai.new"
  check "the output to say so" grep -q 'kept Core/AIConfig.ai' "$scratch/out"
  check "the undo to succeed" undoes "$g"
  check "the folder as before" same_tree "$g" "$scratch/before"
}

older_editor_replaced() {
  local g=$scratch/older
  game_folder "$g"
  printf 'editor 1\n' >"$g/aiconfig_editor.exe"
  chmod 700 "$g/aiconfig_editor.exe"
  touch -d '2021-05-06 07:08:09' "$g/aiconfig_editor.exe"
  mkdir "$g/Core"
  cp "$kit/Core/AIDefaultConfig.ai" "$g/Core/AIDefaultConfig.ai"  # identical: left alone
  snapshot "$g" >"$scratch/before"
  check "the install to succeed" installs "$g"
  check "the new editor in place" same_file "$kit/aiconfig_editor.exe" "$g/aiconfig_editor.exe"
  check "the old editor backed up" grep -q 'editor 1' "$g/.ai-control-kit/backup/aiconfig_editor.exe"
  check "an identical file reported unchanged" grep -q 'unchanged Core/AIDefaultConfig.ai' "$scratch/out"
  check "the undo to succeed" undoes "$g"
  check "the old editor back with its mode and time" same_tree "$g" "$scratch/before"
}

odd_folder_names() {
  local g="$scratch/Games and Mods/Spiel – Ωmega ünïcode 游戏 'quoted' \$HOME"
  game_folder "$g"
  printf 'mine\r\n' >"$scratch/mine.ai"
  mkdir "$g/Core"
  cp -p "$scratch/mine.ai" "$g/Core/AIConfig.ai"
  snapshot "$g" >"$scratch/before"
  check "the install to succeed" installs "$g"
  check "every kit file in place" all_kit_files_in "$g"
  check "the player's settings kept" same_file "$scratch/mine.ai" "$g/Core/AIConfig.ai"
  check "the undo to succeed" undoes "$g"
  check "the folder as before" same_tree "$g" "$scratch/before"
  check "nothing written beside the folder" one_entry_in "$scratch/Games and Mods"
}

from_the_release_zip() {
  local g=$scratch/zip
  game_folder "$g"
  snapshot "$g" >"$scratch/before"
  check "the install from the zip to succeed" installs_from "$scratch/kit.zip" "$g"
  check "every kit file in place" all_kit_files_in "$g"
  check "the undo to succeed" undoes "$g"
  check "the folder as before" same_tree "$g" "$scratch/before"
}

second_install_refused() {
  local g=$scratch/twice
  game_folder "$g"
  check "the first install to succeed" installs "$g"
  check "every kit file in place after it" all_kit_files_in "$g"
  snapshot "$g" >"$scratch/installed"
  check "a second install refused" refused "$g already holds an install" installs "$g"
  check "the folder untouched by it" same_tree "$g" "$scratch/installed"
  check "the undo to succeed" undoes "$g"
}

undo_keeps_changed_settings() {
  local g=$scratch/changed
  game_folder "$g"
  snapshot "$g" >"$scratch/before"
  check "the install to succeed" installs "$g"
  printf 'saved by the editor\r\n' >"$g/Core/AIConfig.ai"
  snapshot "$g" >"$scratch/edited"
  check "the undo refused" refused "nothing undone; copy what you want to keep" undoes "$g"
  check "the message to name the file" grep -q 'Core/AIConfig.ai has changed' "$scratch/out"
  check "nothing undone" same_tree "$g" "$scratch/edited"
  check "the undo with --force to succeed" undoes --force "$g"
  check "the folder as before" same_tree "$g" "$scratch/before"
}

broken_sources_refused() {
  local g=$scratch/broken
  game_folder "$g"
  snapshot "$g" >"$scratch/before"
  mkdir -p "$scratch/partial/Core"
  cp "$kit/aiconfig_editor.exe" "$kit/Ostrel_Dll.dll" "$scratch/partial/"
  check "a source without aiconfig.exe refused, naming it" \
    refused "$scratch/partial lacks aiconfig.exe; nothing was installed" \
    installs_from "$scratch/partial" "$g"
  check "the folder untouched" same_tree "$g" "$scratch/before"
  check "an undo with nothing installed refused" refused "nothing to undo: $g has no" undoes "$g"
  check "a missing game folder refused" refused "no such folder: $scratch/no such folder" \
    installs "$scratch/no such folder"
  printf 'x' >"$g/Core"
  snapshot "$g" >"$scratch/before"
  check "a file named Core refused" refused "$g/Core is not a folder; nothing was installed" \
    installs "$g"
  check "the folder untouched" same_tree "$g" "$scratch/before"
}

for c in fresh_folder players_settings_kept older_editor_replaced odd_folder_names \
  from_the_release_zip second_install_refused undo_keeps_changed_settings broken_sources_refused; do
  run_case "$c"
done
echo "$passed passed, $failed failed, 0 skipped"
[ "$failed" = 0 ]
