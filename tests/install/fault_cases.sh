# Cases of install_test.sh (sourced by it, bash) on what a copy into a game folder must keep and
# when it must reach the disk, natively: the copy is the file layer's own there, where under Wine
# it is the system's.

# Installed files are the kit's as the player unpacked them: mode, time, size and bytes. Installed
# as root with a new file's mode (0600), the editor and the proxy would be unreadable to the
# player's own Wine.
installed_files_keep_their_modes() {
  local f
  rm -rf kit_modes && cp -a kit kit_modes
  # Laid out as a game folder, so that each file has one name in both folders' stock.
  mv kit_modes/Core/AIConfig.ai.new kit_modes/Core/AIConfig.ai
  chmod 755 kit_modes/aiconfig_editor.exe kit_modes/aiconfig.exe
  chmod 644 kit_modes/Ostrel_Dll.dll kit_modes/Core/AIConfig.ai
  chmod 444 kit_modes/Core/AIDefaultConfig.ai
  game_folder g60
  check "the install to succeed" status_is 0 aiconfig install --from kit_modes g60
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIConfig.ai Core/AIDefaultConfig.ai; do
    check "$f as in the kit, its mode and time too" same_stock kit_modes g60 "$f"
  done
  uninstalls g60
}
same_stock() { # same_stock KIT GAME FILE: the file's stock with its time, in both folders
  diff <(printf '%s\0' "$3" | snapshot_listed "$1") <(printf '%s\0' "$3" | snapshot_listed "$2") |
    sed 's/^/      /'
  [ "${PIPESTATUS[0]}" = 0 ]
}
snapshot_listed() { /usr/bin/python3 "$here/../support/stock.py" --times --listed "$1"; }

# Each copy reaches the disk before it takes its place: after a power cut the record may say a
# file is in place only when its bytes are there. strace sees the flush of the copy ("incoming")
# and the move that puts it in place; a move with no flush of the copy since the last one fails.
copies_flushed_before_their_move() {
  game_folder g61
  ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -o trace -e trace=fsync,rename,renameat2 \
    "$program" install --from kit g61 >out 2>&1 </dev/null
  check "the install to succeed" [ "$?" = 0 ]
  check "each copy flushed before its move" flushed_before_moves trace g61 \
    "$(grep -c '^added ' g61/.ai-control-kit/record)"
  uninstalls g61
}

flushed_before_moves() { # flushed_before_moves TRACE GAME COPIES: prints each unflushed move
  awk -v copies="$3" -v copy="\"$2/.ai-control-kit/incoming\"" '
    /^[0-9]+ +fsync\(.*\/\.ai-control-kit\/incoming>\)/ { flushed = 1; next }
    /rename(at2)?\(/ && index($0, copy) {
      moves++
      if (!flushed) { print "      moved unflushed: " $0; bad = 1 }
      flushed = 0
    }
    END {
      if (moves != copies) { print "      " moves + 0 " moves of a copy, not " copies; bad = 1 }
      exit bad
    }' "$1"
}

fault_cases="installed_files_keep_their_modes copies_flushed_before_their_move"
fault_case_lacks() { # why a case of this file cannot run here, "" when it can
  [ ${#wine[@]} = 0 ] || { echo "native only: under Wine the copy is the system's" && return; }
  [ "$1" != copies_flushed_before_their_move ] || command -v strace >/dev/null ||
    echo "no strace: scripts/setup.sh installs it"
}
