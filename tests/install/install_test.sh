#!/bin/bash
# Cases of `aiconfig install` and `aiconfig uninstall` in scratch game folders, natively or as
# aiconfig.exe under Wine:
#   bash tests/install/install_test.sh AICONFIG [WINE ...]
# e.g. build/native/aiconfig/aiconfig, or build/win64/aiconfig/aiconfig.exe sh scripts/winrun.sh.
# The commands run in the scratch folder with relative paths, which both systems read alike.
#
# A folder's state is its listing with each entry's type and mode, and for files their size,
# modification time and SHA-256; "as before" means all of these are equal (a folder's own time
# changes with its entries, and is left out). The kit's files are small stand-ins: programs that
# hold only a version record (tests/support/make_versioned_pe.py), and settings texts.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
make_pe=$here/../support/make_versioned_pe.py
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
wine=("$@")
scratch=$(mktemp -d)
chmod 755 "$scratch"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf -- "$scratch"' EXIT
cd "$scratch" || exit 2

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
    sed 's/^/      | /' out
    failed=$((failed + 1))
  fi
}

aiconfig() { # runs the program; its output in ./out, its status returned
  "${wine[@]}" "$program" "$@" >out 2>&1 </dev/null
}
status_is() { # status_is N COMMAND...
  local want=$1
  shift
  "$@"
  local got=$?
  [ "$got" = "$want" ] || {
    echo "    status $got, expected $want"
    return 1
  }
}
installs() { status_is 0 aiconfig install --from kit "$@"; }
uninstalls() { status_is 0 aiconfig uninstall "$@"; }
refused() { status_is 2 "$@"; }
says() { grep -q -- "$1" out; }

# The kit: this version's programs and the shipped settings, laid out as the archive's game
# folder; kit2 a later build of it.
make_kit() { # make_kit DIR VERSION FILLER
  mkdir -p "$1/Core"
  python3 "$make_pe" "$1/aiconfig_editor.exe" "$2" --filler "editor $3"
  python3 "$make_pe" "$1/Ostrel_Dll.dll" none --filler "proxy $3"
  python3 "$make_pe" "$1/aiconfig.exe" "$2" --name aiconfig.exe --filler "console $3"
  printf '\r\nAISettings_Easy =\r\n{ shipped %s }\r\n' "$3" >"$1/Core/AIConfig.ai"
  printf '\r\nAISettings_Easy =\r\n{ defaults %s }\r\n' "$3" >"$1/Core/AIDefaultConfig.ai"
}
aiconfig --version
own_version=$(tr -d '\r' <out | sed -n 's/^aiconfig //p')
make_kit kit "$own_version" a
make_kit kit2 "$own_version.1" b

snapshot() { # the state of a folder, one line per entry
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P\t%y\t%m\n' \) -o -printf '%P\t%y\t%m\t%s\t%T@\n' | LC_ALL=C sort) | while IFS= read -r line; do
    path=${line%%$'\t'*}
    if [ -f "$1/$path" ] && [ ! -L "$1/$path" ]; then
      echo "$line	$(sha256sum <"$1/$path" | cut -d' ' -f1)"
    else
      echo "$line"
    fi
  done
}
same_tree() { # same_tree DIR SNAPSHOT_FILE
  snapshot "$1" >now
  if ! diff "$2" now >tree.diff; then
    sed 's/^/      /' tree.diff
    return 1
  fi
}
same_file() { cmp -s "$1" "$2"; }
absent() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
kit_files_in() { # kit_files_in KIT GAME: the programs and the defaults are the kit's
  local f
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIDefaultConfig.ai; do
    cmp -s "$1/$f" "$2/$f" || return 1
  done
}
game_folder() { # a game folder holding the game's own module
  mkdir -p "$1"
  printf 'game module\n' >"$1/VAVIra.dll"
  touch -d '2020-01-02 03:04:05' "$1/VAVIra.dll"
}
# A folder where an older kit was copied by hand, with the player's own settings.
hand_installed_folder() {
  game_folder "$1"
  mkdir "$1/Core"
  python3 "$make_pe" "$1/aiconfig_editor.exe" none --filler "old editor"
  python3 "$make_pe" "$1/Ostrel_Dll.dll" none --filler "old proxy"
  chmod 700 "$1/aiconfig_editor.exe"
  touch -d '2021-05-06 07:08:09' "$1/aiconfig_editor.exe" "$1/Ostrel_Dll.dll"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = 2,\r\n}\r\n' >"$1/Core/AIConfig.ai"
  printf 'old defaults\r\n' >"$1/Core/AIDefaultConfig.ai"
  printf 'the game log\r\n' >"$1/VAVIra_Ostrel_log.txt"
}

first_install() {
  game_folder g1
  snapshot g1 >before
  check "a dry run to change nothing" status_is 0 aiconfig install --dry-run --from kit g1
  check "the dry run to list the files" says 'added    aiconfig_editor.exe'
  check "the folder untouched by the dry run" same_tree g1 before
  check "the install to succeed" installs g1
  check "one line per file" says 'added    Core/AIConfig.ai'
  check "every kit file in place" kit_files_in kit g1
  check "the shipped settings as Core/AIConfig.ai" same_file kit/Core/AIConfig.ai g1/Core/AIConfig.ai
  check "no AIConfig.ai.new beside the kit's own settings" absent g1/Core/AIConfig.ai.new
  check "the same install again to do nothing" installs g1
  check "it to say so" says 'nothing to do'
  snapshot g1 >installed
  check "an uninstall dry run to succeed" uninstalls --dry-run g1
  check "it to list the files" says 'removed  aiconfig_editor.exe'
  check "the folder untouched by it" same_tree g1 installed
  check "the uninstall to succeed" uninstalls g1
  check "the folder as before (Core and the kit's folder gone)" same_tree g1 before
}

upgrade_over_a_hand_installed_older_kit() {
  hand_installed_folder g2
  cp g2/Core/AIConfig.ai own.ai
  snapshot g2 >before
  check "the install to succeed" installs g2
  check "every kit file in place" kit_files_in kit g2
  check "the player's settings byte for byte" same_file own.ai g2/Core/AIConfig.ai
  check "the kit's settings beside them" same_file kit/Core/AIConfig.ai g2/Core/AIConfig.ai.new
  check "the old editor backed up" grep -q 'old editor' g2/.ai-control-kit/backup/aiconfig_editor.exe
  check "replacements reported" says 'replaced Ostrel_Dll.dll'
  # A later kit over it: an upgrade, the backups of the hand-installed files kept.
  check "the upgrade to succeed" status_is 0 aiconfig install --from kit2 g2
  check "the later kit's files in place" kit_files_in kit2 g2
  check "upgrades reported" says 'upgraded aiconfig_editor.exe'
  check "the player's settings still byte for byte" same_file own.ai g2/Core/AIConfig.ai
  check "the first backup kept" grep -q 'old editor' g2/.ai-control-kit/backup/aiconfig_editor.exe
  check "the uninstall to succeed" uninstalls g2
  check "the hand-installed files back with their modes and times" same_tree g2 before
}

changed_settings_then_removal() {
  game_folder g3
  snapshot g3 >before
  installs g3
  printf 'saved by the editor\r\n' >g3/Core/AIConfig.ai
  cp g3/Core/AIConfig.ai saved.ai
  check "the uninstall to succeed" uninstalls g3
  check "it to say the file stays" says 'kept     Core/AIConfig.ai'
  check "the player's file in place" same_file saved.ai g3/Core/AIConfig.ai
  check "the kit's programs gone" absent g3/aiconfig_editor.exe
  check "the kit's folder gone" absent g3/.ai-control-kit
  rm g3/Core/AIConfig.ai && rmdir g3/Core
  check "nothing else left" same_tree g3 before

  game_folder g4
  snapshot g4 >before
  installs g4
  printf 'saved by the editor\r\n' >g4/Core/AIConfig.ai
  check "the uninstall with --force to succeed" uninstalls --force g4
  check "it to say where the file went" says 'ai-control-kit-kept/Core/AIConfig.ai'
  check "the player's file kept there" same_file saved.ai g4/ai-control-kit-kept/Core/AIConfig.ai
  rm -r g4/ai-control-kit-kept
  check "the folder otherwise as before" same_tree g4 before
}

not_a_game_folder() {
  mkdir -p g5
  printf 'notes\n' >g5/notes.txt
  snapshot g5 >before
  check "a folder without VAVIra.dll refused" refused aiconfig install --from kit g5
  check "the message to say why" says 'holds no VAVIra.dll'
  check "the folder untouched" same_tree g5 before
  check "a missing folder refused" refused aiconfig install --from kit nothere
  check "a source without aiconfig.exe refused" refused aiconfig install --from g5 g5
  check "--force to install all the same" installs --force g5
  check "the uninstall to succeed" uninstalls g5
  check "the folder as before" same_tree g5 before
  check "an uninstall with nothing recorded refused" refused aiconfig uninstall g5
}

planted_record() {
  # p/g6 the game folder, p/elsewhere a folder beside it with a file the record points at.
  local outside hash
  mkdir -p p/elsewhere
  game_folder p/g6
  printf 'not the kit'"'"'s\n' >p/elsewhere/precious.txt
  hash=$(sha256sum <p/elsewhere/precious.txt | cut -d' ' -f1)
  for outside in ../elsewhere/precious.txt "$scratch/p/elsewhere/precious.txt" \
    Core/../../elsewhere/precious.txt 'C:\precious.txt' '..\elsewhere\precious.txt'; do
    rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
    printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nadded %s %s\n' "$outside" "$hash" >p/g6/.ai-control-kit/record
    snapshot p >before
    check "a record naming $outside refused" refused aiconfig uninstall p/g6
    check "the message to say so" says 'outside the game folder'
    check "nothing changed" same_tree p before
  done
  # Through a link: a folder of the game that leads elsewhere.
  rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
  ln -s ../elsewhere p/g6/Core
  printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nadded Core/precious.txt %s\n' "$hash" >p/g6/.ai-control-kit/record
  snapshot p >before
  check "a record leading through a link refused" refused aiconfig uninstall p/g6
  check "the message to say so" says 'through a link'
  check "nothing changed" same_tree p before
  # Nor through a planted backup folder or kept folder.
  rm p/g6/Core && mkdir p/g6/Core
  printf 'old editor\n' >p/g6/aiconfig_editor.exe
  rm -rf p/g6/.ai-control-kit && mkdir p/g6/.ai-control-kit
  ln -s ../../elsewhere p/g6/.ai-control-kit/backup
  snapshot p >before
  check "an install with a backup folder that is a link refused" refused aiconfig install --from kit p/g6
  check "nothing changed" same_tree p before
  rm -r p/g6/.ai-control-kit
  installs p/g6
  printf 'changed\n' >p/g6/Core/AIConfig.ai
  ln -s ../elsewhere p/g6/ai-control-kit-kept
  snapshot p >before
  check "an uninstall --force into a kept folder that is a link refused" refused aiconfig uninstall --force p/g6
  check "nothing changed" same_tree p before
  rm p/g6/ai-control-kit-kept
  uninstalls --force p/g6
  rm -r p/g6/ai-control-kit-kept p/g6/Core p/g6/aiconfig_editor.exe
  ln -s ../elsewhere p/g6/Core
  # And the install does not write through it either.
  rm -r p/g6/.ai-control-kit
  snapshot p >before
  check "an install into a game whose Core is a link refused" refused aiconfig install --from kit p/g6
  check "nothing changed" same_tree p before
}

lower_case_core() {
  game_folder g7
  mkdir g7/core
  printf 'mine\r\n' >g7/core/aiconfig.ai
  snapshot g7 >before
  check "the install to succeed" installs g7
  check "no second Core folder" absent g7/Core
  check "the defaults in the game's core" same_file kit/Core/AIDefaultConfig.ai g7/core/AIDefaultConfig.ai
  check "the player's settings kept" grep -q mine g7/core/aiconfig.ai
  check "the kit's beside them" same_file kit/Core/AIConfig.ai g7/core/aiconfig.ai.new
  check "the uninstall to succeed" uninstalls g7
  check "the folder as before" same_tree g7 before
}

stopped_between_steps() {
  local n last=0 status
  hand_installed_folder template
  snapshot template >before
  # Steps: the record, then each backup and each file (3 backups and 5 files here).
  for n in $(seq 1 20); do
    rm -rf g8 && cp -a template g8
    AICONFIG_STOP_AFTER_STEP=$n aiconfig install --from kit g8
    status=$?
    [ "$status" = 0 ] && { last=$n; break; }
    check "step $n: the run stopped there (status $status)" [ "$status" = 9 ]
    check "step $n: a second install refused while the first is unfinished" refused aiconfig install --from kit g8
    check "step $n: the uninstall to succeed" uninstalls g8
    check "step $n: the folder as before" same_tree g8 before
  done
  check "the run to end by itself after its 9 steps" [ "$last" = 10 ]
}

unwritable_folder() {
  # Run as root, every folder can be written: the program runs as the user nobody, a Windows
  # program with a Wine prefix of that user's own (the one the window's unprivileged cases use).
  local home key
  game_folder g9
  snapshot g9 >before
  if [ ${#wine[@]} = 0 ]; then
    cp "$program" ./aiconfig-program
    chmod 755 ./aiconfig-program
    runuser -u nobody -- ./aiconfig-program install --from kit g9 >out 2>&1
  else
    key=$(printf '%s' "$(cd "$here/../.." && pwd)" | sha256sum | cut -c1-12)
    home=${KIT_UNPRIVILEGED_HOME:-/tmp/ai-kit-nobody-$key}
    [ ! -L "$home" ] || rm -f "$home"
    mkdir -p "$home/bin"
    cp "$here/../../scripts/winrun.sh" "$program" "$home/bin/"
    chown -R nobody "$home"
    runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
      WINEPREFIX="$home/wine64" sh "$home/bin/winrun.sh" "$home/bin/$(basename "$program")" \
      install --from kit g9 >out 2>&1
  fi
  check "the install refused" [ "$?" = 2 ]
  check "the message to say why" says 'may not be written\|cannot make'
  check "the folder untouched" same_tree g9 before
  # A game folder the user may write, but the kit's folder in it left by another user.
  chown nobody g9
  mkdir g9/.ai-control-kit
  snapshot g9 >before
  if [ ${#wine[@]} = 0 ]; then
    runuser -u nobody -- ./aiconfig-program install --from kit g9 >out 2>&1
  else
    runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home" \
      WINEPREFIX="$home/wine64" sh "$home/bin/winrun.sh" "$home/bin/$(basename "$program")" \
      install --from kit g9 >out 2>&1
  fi
  check "the install refused when its own folder may not be written" [ "$?" = 2 ]
  check "the message to say why" says 'may not be written\|cannot write'
  check "the folder untouched" same_tree g9 before
}

# Without --from, the kit's files come from the folder of the aiconfig that runs (the unpacked
# archive), run from elsewhere.
default_source_is_the_programs_folder() {
  local name
  name=$(basename "$program")
  cp -r kit kit3
  cp "$program" "kit3/$name"
  game_folder g12
  snapshot g12 >before
  mkdir -p elsewhere12
  (cd elsewhere12 && "${wine[@]}" "../kit3/$name" install ../g12) >out 2>&1 </dev/null
  check "the install to succeed" [ "$?" = 0 ]
  check "every kit file from the program's folder" kit_files_in kit3 g12
  check "the uninstall to succeed" uninstalls g12
  check "the folder as before" same_tree g12 before
}

# doctor names the version of each program of the kit in a folder and says how to upgrade; it
# tells this build's proxy (KIT_PROXY_FILE, when the build has one) from any other.
doctor_names_versions() {
  local own newer
  aiconfig --version
  own=$(tr -d '\r' <out | sed -n 's/^aiconfig //p')
  newer=$(echo "$own" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')
  game_folder g10
  python3 "$make_pe" g10/aiconfig_editor.exe none
  python3 "$make_pe" g10/aiconfig.exe 0.0.1 --name aiconfig.exe
  aiconfig doctor g10
  check "the editor without a version record named" says 'aiconfig_editor.exe has no version record (1.0.0 or older)'
  check "the older aiconfig.exe named with its version" says "aiconfig.exe is 0.0.1"
  check "the command that upgrades, quoted to paste" says 'run there aiconfig install .g10.$'
  check "a warning" says "^warning: aiconfig_editor.exe has no version record"
  python3 "$make_pe" g10/aiconfig_editor.exe "$own"
  python3 "$make_pe" g10/aiconfig.exe "$newer" --name aiconfig.exe
  aiconfig doctor g10
  check "the newer file named" says "aiconfig.exe is $newer"
  check "the file of this version named" says "aiconfig_editor.exe is $own"
  check "the advice for newer files" says 'use the aiconfig of their own kit'
  python3 "$make_pe" g10/aiconfig.exe "$own" --name aiconfig.exe
  aiconfig doctor g10
  check "no warning when both are this version" says "^ok: *aiconfig_editor.exe is $own, aiconfig.exe is $own, as this aiconfig"
  python3 "$make_pe" g10/Ostrel_Dll.dll none --filler 'another build'
  aiconfig doctor g10
  if [ -n "${KIT_PROXY_FILE:-}" ]; then
    check "a proxy of another build named so" says '^warning: Ostrel_Dll.dll is another build than the proxy of this kit'
    cp "$KIT_PROXY_FILE" g10/Ostrel_Dll.dll
    aiconfig doctor g10
    check "this build's proxy recognised" says "^ok: *Ostrel_Dll.dll is the proxy of this kit, version $own"
  else
    check "a build without a proxy to say it cannot tell" says 'built without the kit'"'"'s proxy'
  fi
}

# A running editor holds its program file: install refuses to replace it (Windows programs only;
# KIT_EDITOR_FILE is the build's editor).
# Every command that the messages suggest, taken from the output as printed and pasted into sh,
# does its work on a folder whose path has spaces and a quote in it (natively; the Windows
# program quotes for cmd).
pasted_advice() {
  local game="my games/Player's Game" advice
  mkdir -p bin && ln -sf "$program" bin/aiconfig
  # A suggested command: "aiconfig", its words, then one single-quoted word ('\'' inside).
  local command_pattern="aiconfig [a-z -]*'[^']*'(\\\\''[^']*')*"
  pasted_each() { # runs each suggested command of ./out in sh; their output in ./pasted
    local count=0
    : >pasted
    while IFS= read -r advice; do
      count=$((count + 1))
      PATH=$PWD/bin:$PATH sh -c "$advice" >>pasted 2>&1
      grep -q 'not expected\|unknown' pasted && return 1
    done < <(tr -d '\r' <out | grep -oE "$command_pattern")
    [ "$count" -gt 0 ]
  }
  game_folder "$game"
  snapshot "$game" >before
  check "the install to succeed" installs "$game"
  check "the undo advice to paste and uninstall" pasted_each
  check "the pasted uninstall to name the folder" grep -q "uninstalled from $game" pasted
  check "the folder as before" same_tree "$game" before
  AICONFIG_STOP_AFTER_STEP=2 aiconfig install --from kit "$game"
  aiconfig install --from kit "$game"
  check "the advice after a stopped install to paste and uninstall" pasted_each
  check "that uninstall to name the folder" grep -q "uninstalled from $game" pasted
  check "the folder as before again" same_tree "$game" before
  mkdir -p "$game/Core"
  printf '\r\nAISettings_Easy =\r\n{\r\n\tiDancing = TRUE,\r\n}\r\n' >"$game/Core/AIConfig.ai"
  cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" "$game/Core/"
  aiconfig doctor "$game"
  check "the reset and check advice to paste" pasted_each
  check "the pasted reset to write the defaults" grep -q "^Standard: .* -> " pasted
  check "the pasted check to name the file" grep -q "$game/Core/AIConfig.ai:" pasted
}

running_editor_refused() {
  local editor
  game_folder g11
  mkdir g11/Core
  cp kit/Core/AIConfig.ai g11/Core/
  cp "$KIT_EDITOR_FILE" g11/aiconfig_editor.exe
  snapshot g11 >before
  "${wine[@]}" --timeout 30 g11/aiconfig_editor.exe >editor.log 2>&1 &
  editor=$!
  # Until the editor runs, a dry run passes.
  for _ in $(seq 1 25); do
    aiconfig install --dry-run --from kit g11
    says 'in use by a running program' && break
    sleep 1
  done
  check "the install refused" refused aiconfig install --from kit g11
  check "the message to say why" says 'close the game and the editor first'
  check "the folder untouched" same_tree g11 before
  wait "$editor"
  check "the install to succeed once the editor has ended" installs g11
  check "the uninstall to succeed" uninstalls g11
  check "the folder as before" same_tree g11 before
}

cases="first_install upgrade_over_a_hand_installed_older_kit changed_settings_then_removal
  not_a_game_folder planted_record lower_case_core stopped_between_steps doctor_names_versions
  default_source_is_the_programs_folder"
if [ "$(id -u)" = 0 ]; then
  cases="$cases unwritable_folder"
else
  echo "note: unwritable_folder runs as root only (it runs aiconfig as the user nobody)"
fi
if [ ${#wine[@]} = 0 ]; then
  cases="$cases pasted_advice"
fi
if [ -n "${KIT_EDITOR_FILE:-}" ] && [ ${#wine[@]} != 0 ]; then
  cases="$cases running_editor_refused"
fi
for c in $cases; do
  run_case "$c"
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
