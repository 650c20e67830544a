# shellcheck shell=bash disable=SC2154 # wine, here, program and paused are the sourcing script's
# The cases of the disks players keep games on, sourced by install_test.sh (bash), which lists
# them with its own: exFAT, FAT and NTFS through FUSE, a disk that is full or fills during a run, the
# advice of an upgrade refused over a changed kit file, and (Windows) a kit file that another
# program holds without sharing even its reading while uninstall runs.
#
# The disks are image files mounted by the test (as root: exFAT through a loop device, which
# mount.exfat-fuse wants as root; FAT through fusefat and NTFS through ntfs-3g on the image
# itself; a small tmpfs), once
# for all the cases that use them, and unmounted at the end (unmount_disks, from the script's
# trap). disk_case_lacks tells why a case cannot run on this machine.

disk_mounts=()
disk_loops=()
unmount_disks() {
  local each
  for each in "${disk_mounts[@]}"; do umount "$each" 2>/dev/null || umount -l "$each"; done
  for each in "${disk_loops[@]}"; do losetup -d "$each"; done
  disk_mounts=()
  disk_loops=()
}

# Why a case cannot run here, "" when it can.
disk_case_lacks() {
  local need
  case $1 in
  disk_filled_during_the_install | root_told_the_disk_refuses)
    [ ${#wine[@]} = 0 ] || { echo "native only: strace cannot put faults into the wineserver's calls" && return; } ;;
  held_during_uninstall)
    if [ ${#wine[@]} = 0 ]; then
      echo "Windows only: another program's open file blocks a change there"
    elif [ -z "${KIT_HOLD_FILES:-}" ]; then
      echo "KIT_HOLD_FILES names no program to hold the files"
    fi
    return ;;
  esac
  case $1 in
  on_fuse_disks) need="mkfs.exfat mount.exfat-fuse losetup mkfs.vfat fusefat mkfs.ntfs ntfs-3g" ;;
  full_disk_refused_or_undone) need="mount fallocate" ;;
  disk_filled_during_the_install) need="mount fallocate strace" ;;
  root_told_the_disk_refuses) need="strace" ;;
  *) return 0 ;;
  esac
  [ "$(id -u)" = 0 ] || { echo "mounting a disk needs root" && return; }
  [ "$1" != on_fuse_disks ] || [ -c /dev/fuse ] || { echo "no /dev/fuse" && return; }
  for need in $need; do
    command -v "$need" >/dev/null || { echo "no $need: scripts/setup.sh installs it" && return; }
  done
}

mount_image() { # mount_image exfat|fat|ntfs DIR: an image of that file system mounted at DIR
  local image=$2.img loop
  [ ! -d "$2" ] || return 0
  mkdir "$2" && truncate -s 16M "$image" || return 1
  if [ "$1" = exfat ]; then
    mkfs.exfat "$image" >/dev/null && loop=$(losetup --find --show "$image") || return 1
    disk_loops+=("$loop")
    mount.exfat-fuse "$loop" "$2" || return 1
  elif [ "$1" = fat ]; then
    mkfs.vfat "$image" >/dev/null && fusefat -o rw+ "$image" "$2" >/dev/null 2>&1 || return 1
  else
    mkfs.ntfs -F -Q "$image" >/dev/null 2>&1 && ntfs-3g "$image" "$2" || return 1
  fi
  disk_mounts+=("$2")
}

no_advice_to_run_as_root() { ! tr -d '\r' <out | grep -q 'or as root'; }

# exFAT and FAT through FUSE have neither a no-replace rename nor hard links, NTFS through
# ntfs-3g no no-replace rename: install over an older kit copied by hand, an upgrade, a save and the uninstall all
# finish, and the folder ends as it began.
on_fuse_disks() {
  local kind game kinds="exfat fat ntfs"
  if [ ${#wine[@]} != 0 ]; then
    # fusefat spins for good on a request of Wine's (an upgrade's); the native run has FAT.
    echo "    (FAT left to the native run: its FUSE driver hangs under Wine)"
    kinds="exfat ntfs"
  fi
  for kind in $kinds; do
    check "an $kind disk mounted" mount_image "$kind" "disk-$kind" || continue
    game=disk-$kind/g
    hand_installed_folder "$game" 2>/dev/null
    # Settings that set can change (the stand-in's are only text).
    cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" "$game/Core/AIConfig.ai"
    cp -p "$game/Core/AIConfig.ai" "own-$kind"
    snapshot "$game" >before
    check "install on $kind to succeed" installs "$game"
    check "no advice to run as root ($kind install)" no_advice_to_run_as_root
    check "every kit file in place ($kind)" kit_files_in kit "$game"
    check "the player's editor in the backup ($kind)" \
      grep -q 'old editor' "$game/.ai-control-kit/backup/aiconfig_editor.exe"
    check "an upgrade on $kind to succeed" status_is 0 aiconfig install --from kit2 "$game"
    check "the later kit in place ($kind)" kit_files_in kit2 "$game"
    check "set on $kind to succeed" status_is 0 aiconfig set "$game" easy attack-delay=6
    check "uninstall on $kind to succeed" uninstalls "$game"
    check "no advice to run as root ($kind uninstall)" no_advice_to_run_as_root
    cp --preserve=timestamps "own-$kind" "$game/Core/AIConfig.ai"
    check "the folder as before ($kind)" same_tree "$game" before
  done
}

# Root refused by the disk itself (a mount that forbids the change, put in here by strace): told
# so, never to run as root.
root_told_the_disk_refuses() {
  game_folder g-refuses
  snapshot g-refuses >before
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=mkdir -e inject=mkdir:error=EPERM \
    "$program" install --from kit g-refuses >out 2>&1 </dev/null
  check "the install refused (status $?)" [ "$?" = 2 ]
  check "it to say the disk refuses even root" says 'Operation not permitted: the disk refuses it even to root'
  check "no advice to run as root" no_advice_to_run_as_root
  check "the folder as before" same_tree g-refuses before
}

# A small tmpfs, mounted once; fill_to leaves BYTES of it free.
tmpfs_disk() {
  [ -d disk-tmpfs ] && return 0
  mkdir disk-tmpfs && mount -t tmpfs -o size=4m,mode=755 tmpfs disk-tmpfs || return 1
  disk_mounts+=(disk-tmpfs)
}
fill_to() { # fill_to BYTES [FILE]
  local file=disk-tmpfs/${2:-fill} free
  rm -f "$file"
  free=$(stat -f -c '%a * %S' disk-tmpfs)
  free=$((free - $1))
  [ "$free" -le 0 ] || fallocate -l "$free" "$file"
}
free_bytes() { echo $(($(stat -f -c '%a * %S' disk-tmpfs))); }
# A kit too large for a megabyte: its programs 400 KB each.
big_kit() {
  [ -d kit-big ] && return
  cp -r kit kit-big
  local f
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe; do
    head -c 409600 /dev/zero >>"kit-big/$f"
  done
}
# The uninstall that a message in ./out advises, run as printed.
advised_uninstall() {
  local command
  command=$(tr -d '\r' <out | sed -n 's/.*to undo what was done, run \(.*uninstall.*\)$/\1/p')
  [ -n "$command" ] || {
    echo "    no uninstall advised"
    return 1
  }
  if [ ${#wine[@]} = 0 ]; then
    bash -c "$command" >out 2>&1 </dev/null
  else
    eval "aiconfig ${command#* }"
  fi
}
# refused_or_undone GAME STATUS: a refusal that left GAME as in ./before, or a run stopped
# partway whose advised uninstall, on the disk still as full, puts GAME back as in ./before.
refused_or_undone() {
  check "it to say the disk is full" says 'No space left on device\|disk .*full'
  if [ "$2" = 3 ]; then
    check "the advised uninstall to succeed on the full disk" advised_uninstall
  else
    check "the install refused (status $2)" [ "$2" = 2 ]
  fi
  check "the folder as before, no lock left" same_tree "$1" before
}

# With 0 bytes, 8 KB and about 1 MB free, install stops before anything of the player's has
# moved, saying the disk is full and how much it needs; or, stopped partway, the uninstall it
# advises undoes it all on the disk still full.
full_disk_refused_or_undone() {
  local free status game=disk-tmpfs/g
  check "a tmpfs mounted" tmpfs_disk || return
  big_kit
  for free in 0 8192 1048576; do
    rm -rf "$game" && rm -f disk-tmpfs/fill
    hand_installed_folder "$game"
    snapshot "$game" >before
    fill_to "$free"
    aiconfig install --from kit-big "$game"
    status=$?
    echo "    ($free bytes free: status $status)"
    refused_or_undone "$game" "$status"
  done
  check "the refusal to say how much space install needs" says 'install needs about [0-9]* KB more'
  rm -f disk-tmpfs/fill
}

# The disk fills while install runs (another program writes): the player's file is in the
# backup, the kit's is not all in place (exit 3). The advised uninstall then runs with 4 KB free
# (room for its lock and no more) and puts everything back; with nothing free it refuses and
# says what it needs, leaving no lock.
disk_filled_during_the_install() {
  local status game=disk-tmpfs/g
  check "a tmpfs mounted" tmpfs_disk || return
  big_kit
  rm -rf "$game" && rm -f disk-tmpfs/fill
  hand_installed_folder "$game"
  snapshot "$game" >before
  # Held at the move of the player's editor into the backup, while the disk fills.
  paused_at renameat2 1 install --from kit-big "$game"
  until_there "$game/.ai-control-kit/incoming"
  fill_to 0
  wait "$paused"
  status=$?
  check "the install to stop partway (status $status)" [ "$status" = 3 ]
  check "it to name the full disk" says 'No space left on device: the disk is full'
  cp out stopped
  fill_to 0 fill-more
  snapshot "$game" >stopped-tree
  check "an uninstall with nothing free refused" refused aiconfig uninstall "$game"
  check "it to say how much space it needs" says 'the disk is full: free at least 4 KB'
  check "nothing changed, no lock left" same_tree "$game" stopped-tree
  fill_to 4096 fill-more
  cp stopped out
  check "the advised uninstall to succeed on the full disk" advised_uninstall
  check "the folder as before" same_tree "$game" before
  rm -f disk-tmpfs/fill disk-tmpfs/fill-more
}

# The kit added Core/AIConfig.ai and the player saved their settings there; a mod changed the
# editor. The upgrade refuses to touch the editor, and the command it advises, run as printed,
# ends with the later kit in place, the mod's editor kept and the player's settings in use.
upgrade_advice_keeps_the_settings() {
  local command kit
  # Kits whose settings set can change (the stand-in's are only text).
  for kit in kit kit2; do
    cp -r "$kit" "$kit-settings"
    cp "$here/../aiconfig/files/game/Core/AIDefaultConfig.ai" "$kit-settings/Core/AIConfig.ai.new"
  done
  game_folder g-advice
  printf 'the player'"'"'s own proxy\r\n' >g-advice/Ostrel_Dll.dll
  check "the install to succeed" status_is 0 aiconfig install --from kit-settings g-advice
  # The settings as the kit put them: the advice of --force says nothing of them.
  printf 'a mod'"'"'s proxy\r\n' >g-advice/Ostrel_Dll.dll
  check "an uninstall over a mod's proxy refused" refused aiconfig uninstall g-advice
  check "it to advise --force" says_text "backup: --force moves yours to $(shown ai-control-kit-kept/) and puts that one back"
  check "its advice not to speak of unchanged settings" sh -c "! grep -q 'goes there too' out"
  cp kit-settings/Ostrel_Dll.dll g-advice/Ostrel_Dll.dll
  aiconfig set g-advice hard attack-delay=20
  cp -p g-advice/Core/AIConfig.ai settings-advice
  printf 'a mod'"'"'s editor\r\n' >g-advice/aiconfig_editor.exe
  cp g-advice/aiconfig_editor.exe mod-editor
  check "the upgrade refused" refused aiconfig install --from kit2-settings g-advice
  command=$(tr -d '\r' <out | sed -n 's/.* or run \(.*\), which keeps it in .*/\1/p')
  check "a command advised" [ -n "$command" ]
  if [ ${#wine[@]} = 0 ]; then
    bash -c "$command" >out 2>&1 </dev/null
  else
    eval "aiconfig ${command#* }"
  fi
  check "the advised command to succeed (status $?)" [ "$?" = 0 ]
  check "the later kit in place" kit_files_in kit2-settings g-advice
  check "the player's settings byte for byte" same_file settings-advice g-advice/Core/AIConfig.ai
  check "the mod's editor kept" same_file mod-editor g-advice/ai-control-kit-kept/aiconfig_editor.exe
  aiconfig show g-advice
  check "show to give the player's attack delay" \
    bash -c "tr -d '\r' <out | sed -n '/^Hard/,/^\$/p' | grep -q 'Attack Delay *20 minutes'"
  # A mod's proxy over the kit's, whose file from before lies in the backup: the uninstall
  # refused advises --force, which would take the player's settings too, and says so.
  printf 'a mod'"'"'s proxy\r\n' >g-advice/Ostrel_Dll.dll
  check "an uninstall over the mod's proxy refused" refused aiconfig uninstall g-advice
  check "its advice to say the settings go too, and the way back" \
    says_text "goes there too, where the game no longer reads it: to use it again, put it back as $(shown Core/AIConfig.ai)"
  # Uninstall --force over the player's settings says where they go and how to use them again.
  check "uninstall --force to succeed" uninstalls --force g-advice
  check "it to say how to use the settings again" \
    says_text "your settings, which the game no longer reads there: to use them again, put that file back as $(shown Core/AIConfig.ai)"
  check "the proxy's line to say nothing of settings" \
    sh -c "! tr -d '\r' <out | grep -q '^moved *Ostrel_Dll.dll .*your settings'"
  check "the proxy's line there" says_text "moved    Ostrel_Dll.dll to $(shown ai-control-kit-kept/)"
}

# Windows: Ostrel_Dll.dll held without any sharing (a backup or sync program) while uninstall
# runs: for 1 s, which uninstall waits out, and for 10 s, which it refuses with the words "in
# use", changing nothing. Either way no kit file is left in the folder that no record lists.
no_kit_file_unrecorded() { # the kit's files left in GAME are all in its record
  local f
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIDefaultConfig.ai; do
    if cmp -s "kit/$f" "$1/$f" && ! grep -q " $f " "$1/.ai-control-kit/record" 2>/dev/null; then
      echo "    $f left without a record"
      return 1
    fi
  done
}
held_during_uninstall() {
  local status
  rm -rf g-held && game_folder g-held
  snapshot g-held >before
  installs g-held
  snapshot g-held >installed
  holding --no-sharing 1000 g-held/Ostrel_Dll.dll
  aiconfig uninstall g-held
  status=$?
  let_go
  check "the uninstall held 1 s to finish (status $status)" [ "$status" = 0 ]
  check "no kit file left unrecorded (1 s)" no_kit_file_unrecorded g-held
  check "the folder as before (1 s)" same_tree g-held before
  installs g-held
  snapshot g-held >installed
  holding --no-sharing 10000 g-held/Ostrel_Dll.dll
  check "the uninstall held 10 s refused" refused aiconfig uninstall g-held
  check "it to say the proxy is in use" says 'Ostrel_Dll.dll is in use by a running program'
  let_go
  check "no kit file left unrecorded (10 s)" no_kit_file_unrecorded g-held
  check "the folder as installed, its record kept" same_tree g-held installed
  # An upgrade's check of the kit's earlier file: held so, it is in use, not the player's.
  holding --no-sharing 10000 g-held/aiconfig_editor.exe
  check "an upgrade over a held editor refused" refused aiconfig install --from kit2 g-held
  check "it to say the editor is in use" says 'aiconfig_editor.exe is in use by a running program'
  let_go
  check "the folder still as installed" same_tree g-held installed
  check "the uninstall to succeed once let go" uninstalls g-held
  check "the folder as before at the end" same_tree g-held before
}

disk_cases="on_fuse_disks full_disk_refused_or_undone upgrade_advice_keeps_the_settings
  disk_filled_during_the_install root_told_the_disk_refuses held_during_uninstall"
