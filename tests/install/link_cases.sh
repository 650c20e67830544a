# Links planted where install and uninstall change files, each leading to a file outside the game
# folder: a player's key, an empty file, a mod manager's staging folder. Install and uninstall
# leave that file byte for byte and in its place, and the link as it was or moved as the link
# itself; natively, and as aiconfig.exe under Wine, which shows a Unix link to a file as a plain
# file (its removal or rename by the link's name would remove or move the file it leads to).
# Sourced by install_test.sh: the cases use its helpers and settings (wine, scratch), and its list
# runs link_cases.
# shellcheck shell=bash disable=SC2154

# ./outside: the files the links lead to, and their stock.
fresh_outside() {
  rm -rf outside && mkdir outside
  printf 'the player'"'"'s key\n' >outside/key
  : >outside/empty
  touch -d '2020-01-02 03:04:05' outside/key outside/empty
  snapshot outside >outside.before
}
outside_as_before() { same_tree outside outside.before; }
under_wine() { [ ${#wine[@]} != 0 ]; }

# A name in the kit's own folder, and the file in ./outside its link leads to: what a stopped run
# leaves (the copy on its way, the record on its way, the running aiconfig.exe moved aside) and
# the lock, whose open would remove what it leads to at the run's end.
kit_folder_links="incoming key
record.tmp key
aiconfig-replaced.exe key
lock empty"

links_in_the_kits_folder() {
  local name target
  while read -r name target; do
    rm -rf gL && game_folder gL && mkdir gL/.ai-control-kit
    fresh_outside
    ln -s "../../outside/$target" "gL/.ai-control-kit/$name"
    snapshot gL >before
    check "an install over a link at $name refused" refused aiconfig install --from kit gL
    check "the message to name the link at $name" says "kit/$name is a link"
    check "the file it leads to as before ($name, install)" outside_as_before
    check "the game folder as before ($name)" same_tree gL before
    # Installed, then the link planted: the uninstall refuses too.
    rm -r gL/.ai-control-kit
    snapshot gL >before
    installs gL
    ln -s "../../outside/$target" "gL/.ai-control-kit/$name"
    check "an uninstall over a link at $name refused" refused aiconfig uninstall gL
    check "it to name the link at $name" says "kit/$name is a link"
    check "the file it leads to as before ($name, uninstall)" outside_as_before
    rm "gL/.ai-control-kit/$name"
    check "the uninstall once the link is gone ($name)" uninstalls gL
    check "the folder as before ($name)" same_tree gL before
  done <<<"$kit_folder_links"
}

# A planted record names a kit file that is a link to a file of the checksum recorded: uninstall
# keeps the link (it is no file of the kit's); --force moves the link itself to the kept folder
# natively, and under Wine, where only the file it leads to could be moved, refuses.
planted_record_through_a_link() {
  local status record
  rm -rf gR && game_folder gR && mkdir gR/.ai-control-kit
  fresh_outside
  ln -s ../outside/key gR/aiconfig.exe
  record="ai-control-kit record 1
version 1.1.0
state installed
added aiconfig.exe $(sha256sum <outside/key | cut -d' ' -f1)"
  printf '%s\n' "$record" >gR/.ai-control-kit/record
  snapshot gR >before
  check "an install over the link refused" refused aiconfig install --from kit gR
  check "it to name the link" says 'aiconfig.exe is a folder or a link, not a file'
  check "the file it leads to as before (install)" outside_as_before
  check "the game folder as before" same_tree gR before
  check "the uninstall to succeed" uninstalls gR
  check "it to keep the link" says 'kept     aiconfig.exe'
  check "the file it leads to as before (uninstall)" outside_as_before
  check "the link as it was" [ "$(readlink gR/aiconfig.exe)" = ../outside/key ]
  mkdir gR/.ai-control-kit && printf '%s\n' "$record" >gR/.ai-control-kit/record
  aiconfig uninstall --force gR
  status=$?
  if under_wine; then
    check "uninstall --force refused (status $status)" [ "$status" = 2 ]
    check "it to say the link cannot be moved" says "cannot move $(shown_pattern gR/aiconfig.exe) .*a link to a file elsewhere"
    check "the link as it was (--force)" [ "$(readlink gR/aiconfig.exe)" = ../outside/key ]
    check "no kept folder left by the refusal" absent gR/ai-control-kit-kept
    # A kept folder the player had stays, empty or not.
    mkdir gR/ai-control-kit-kept
    check "uninstall --force refused again" refused aiconfig uninstall --force gR
    check "the kept folder the player had left" [ -d gR/ai-control-kit-kept ]
  else
    check "uninstall --force to succeed (status $status)" [ "$status" = 0 ]
    check "the link itself moved" [ "$(readlink gR/ai-control-kit-kept/aiconfig.exe)" = ../outside/key ]
  fi
  check "the file it leads to as before (--force)" outside_as_before
  # The backup a replaced file would be put back from is a link: the record is refused, nothing
  # of what it leads to is moved into the game folder.
  rm -rf gR && game_folder gR && mkdir -p gR/.ai-control-kit/backup
  ln -s ../../../outside/key gR/.ai-control-kit/backup/aiconfig_editor.exe
  printf 'ai-control-kit record 1\nversion 1.1.0\nstate installed\nreplaced aiconfig_editor.exe %s\n' \
    "$(sha256sum <outside/key | cut -d' ' -f1)" >gR/.ai-control-kit/record
  snapshot gR >before
  check "an uninstall from a backup that is a link refused" refused aiconfig uninstall gR
  check "it to say the record leads through a link" says 'through a link'
  check "the file it leads to as before (backup)" outside_as_before
  check "the game folder as before (backup)" same_tree gR before
}

# A mod manager deploys the kit's files as links into its staging folder: install refuses them,
# and over an installed kit uninstall keeps them or (--force, natively) moves the links
# themselves; the staging folder never loses or gains a file.
deployed_from_a_staging_folder() {
  local status
  rm -rf staging && mkdir -p staging/Core
  make_pe staging/aiconfig_editor.exe none --filler "the mod's editor"
  printf 'the mod'"'"'s defaults\r\n' >staging/Core/AIDefaultConfig.ai
  snapshot staging >staging.before
  deploy() {
    rm -f gS/aiconfig_editor.exe gS/Core/AIDefaultConfig.ai
    mkdir -p gS/Core
    ln -s ../staging/aiconfig_editor.exe gS/aiconfig_editor.exe
    ln -s ../../staging/Core/AIDefaultConfig.ai gS/Core/AIDefaultConfig.ai
  }
  rm -rf gS && game_folder gS
  deploy
  snapshot gS >before
  check "an install over the deployed links refused" refused aiconfig install --from kit gS
  check "it to name a link" says 'aiconfig_editor.exe is a folder or a link, not a file'
  check "the staging folder as before (install)" same_tree staging staging.before
  check "the game folder as before" same_tree gS before
  rm -r gS/aiconfig_editor.exe gS/Core
  installs gS
  deploy
  check "an upgrade over the deployed links refused" refused aiconfig install --from kit2 gS
  check "the staging folder as before (upgrade)" same_tree staging staging.before
  aiconfig uninstall --force gS
  status=$?
  if under_wine; then
    # Stopped at the defaults' link, after the kit's own settings went (the walk runs backwards).
    check "uninstall --force to stop at the link (status $status)" [ "$status" = 3 ]
    check "it to say the link cannot be moved" says "cannot move $(shown_pattern gS/Core/AIDefaultConfig.ai) .*a link to a file elsewhere"
    check "no kept folder left by the failed move" absent gS/ai-control-kit-kept
    check "the uninstall to finish" uninstalls gS
    check "it to keep the deployed editor" says 'kept     aiconfig_editor.exe'
    check "the editor's link left as deployed" \
      [ "$(readlink gS/aiconfig_editor.exe)" = ../staging/aiconfig_editor.exe ]
    check "the defaults' link left as deployed" \
      [ "$(readlink gS/Core/AIDefaultConfig.ai)" = ../../staging/Core/AIDefaultConfig.ai ]
  else
    check "uninstall --force to succeed (status $status)" [ "$status" = 0 ]
    check "the links themselves moved to the kept folder" \
      [ "$(readlink gS/ai-control-kit-kept/aiconfig_editor.exe)" = ../staging/aiconfig_editor.exe ]
  fi
  check "the staging folder as before (uninstall)" same_tree staging staging.before
}

# Windows: the clean-up of the copies moved aside into the temporary folder removes plain files
# of one name only, never a link's target or another file's second name.
moved_aside_copies_that_are_not_files() {
  local temp
  temp=$("${wine[@]}" winepath -u "$("${wine[@]}" cmd /c echo %TEMP% | tr -d '\r')" | tr -d '\r')
  fresh_outside
  ln -s "$scratch/outside/key" "$temp/aiconfig-replaced-1-1.exe"
  printf 'a file of two names\n' >"$temp/kit-link-case-first-name"
  ln "$temp/kit-link-case-first-name" "$temp/aiconfig-replaced-1-2.exe"
  printf 'a moved-aside copy\n' >"$temp/aiconfig-replaced-1-3.exe"
  rm -rf gT && game_folder gT
  check "an install to succeed" installs gT
  check "the uninstall to succeed" uninstalls gT
  check "the file the link leads to as before" outside_as_before
  check "the link left" [ "$(readlink "$temp/aiconfig-replaced-1-1.exe")" = "$scratch/outside/key" ]
  check "the file of two names left with both" [ "$(stat -c %h "$temp/kit-link-case-first-name")" = 2 ]
  check "a plain copy removed" absent "$temp/aiconfig-replaced-1-3.exe"
  rm -f "$temp"/aiconfig-replaced-1-[123].exe "$temp/kit-link-case-first-name"
}

link_cases="links_in_the_kits_folder planted_record_through_a_link deployed_from_a_staging_folder"
under_wine && link_cases="$link_cases moved_aside_copies_that_are_not_files"
