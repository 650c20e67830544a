#!/bin/sh
# Runs the 32-bit suites with a 32-bit Wine: inside the emulated 32-bit machine, or directly where
# the kernel runs 32-bit code. POSIX sh, like the launcher.
# Usage: suites.sh WINE BIN_DIR SUITE...
#   WINE    the launcher command of a running session (e.g. "sh /tmp/bin/winrun.sh"), word-split
#   SUITE   settings | files | conventions | window | proxy | aiconfig; BIN_DIR holds one folder per suite and game/,
#           the installed game folder.
# Each program runs through the launcher with a limit of KIT_SUITE_LIMIT seconds (default 900);
# one that runs past it is stopped and fails with the last lines it printed, and the next runs.
# Prints one "PASS suite: case", "FAIL suite: case" or "SKIP suite: case (reason)" line per case
# (GoogleTest's cases taken from its own lines), the time of each program and "N passed, N failed,
# N skipped"; exits 1 on a failure.
set -u
wine=$1 bin=$2
shift 2
limit=${KIT_SUITE_LIMIT:-900}
passed=0 failed=0 skipped=0

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
skip() { echo "SKIP $1"; skipped=$((skipped + 1)); }

# Relays the case lines of a suite's output ($2) with the suite's name ($1) in front.
relay() {
  while IFS= read -r line; do
    case $line in
      "PASS "*) pass "$1: ${line#PASS }" ;;
      "FAIL "*) fail "$1: ${line#FAIL }" ;;
      "SKIP "*) skip "$1: ${line#SKIP }" ;;
    esac
  done <"$2"
}

# Runs one program (through the launcher) or runner script of a suite in DIR, its output in $log
# and its exit status in $rc.
run() {  # run NAME DIR COMMAND...
  name=$1 dir=$2
  shift 2
  log=$bin/$name.log
  start=$(now)
  (cd "$dir" && "$@") >"$log.raw" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$log.raw" >"$log"  # Windows programs end their lines with CR LF
  echo "TIME $name $(since "$start")s"
}

# Relays the cases of the last run from CASES. A run past its limit, a non-zero exit without a
# failed case (a crash, a missing file) and a run without any case are failures of their own.
cases() {  # cases NAME CASES
  before=$failed passed_before=$passed
  relay "$1" "$2"
  if [ "$rc" -eq 124 ]; then
    fail "$1: ran past its limit of $limit s and was stopped"
  elif [ "$rc" -ne 0 ] && [ $failed -eq $before ]; then
    fail "$1: exit status $rc without a failed case"
  elif [ $passed -eq $passed_before ]; then
    fail "$1: no case passed"
  fi
  if [ $failed -ne $before ]; then
    # What it printed, indented so that its own case lines are not counted again.
    echo "    --- from ${log##*/} (kept with the results):"
    if [ "$rc" -eq 124 ]; then
      tail -n 30 "$log" | sed 's/^/    /'
    else
      sed -n '/^FAIL \|Failure$/,$p' "$log" | head -n 30 | sed 's/^/    /'
    fi
  fi
}

# GoogleTest programs: one case per test, from its "[ OK ]", "[ FAILED ]" and "[ SKIPPED ]"
# lines; a skip with the reason printed on the line after the test's "Skipped".
gtest_cases() {  # gtest_cases NAME
  awk '
    /^\[       OK \] [^ ]* \(.*\)$/ { print "PASS " $4 " " $5 " " $6 }
    /^\[  FAILED  \] [^ ,]*.* \([0-9]* ms\)$/ {
      name = $4
      sub(/,$/, "", name)
      print "FAIL " name " " $(NF - 1) " " $NF
    }
    /^\[  SKIPPED \] [^ ]* \(.*\)$/ { print "SKIP " $4 " (" reason ")"; reason = "" }
    after_skipped { reason = $0; after_skipped = 0 }
    /: Skipped$/ { after_skipped = 1 }
  ' "$log" >"$log.cases"
  cases "$1" "$log.cases"
}

# shellcheck disable=SC2086 # the launcher command is several words
for suite in "$@"; do
  case $suite in
    settings)
      # Its scratch files on a disk: /tmp may be a tmpfs, whose files keep no user extended
      # attributes (Linux before 6.6), and Wine keeps a file's hidden attribute in one.
      work=$bin/settings
      if disk=$(mktemp -d /var/tmp/settings.XXXXXX 2>/dev/null); then work=$disk; fi
      # The save race with 100 saves of each editor instead of 300 (see settings_race_test.cpp).
      KIT_SAVE_RACE_SAVES=100
      export KIT_SAVE_RACE_SAVES
      run settings "$work" $wine --timeout "$limit" "$bin/settings/settings_tests.exe"
      unset KIT_SAVE_RACE_SAVES
      [ "$work" = "$bin/settings" ] || rm -rf "$work"
      gtest_cases settings ;;
    files)
      run files "$bin/files" $wine --timeout "$limit" "$bin/files/files_tests.exe"
      gtest_cases files ;;
    conventions)
      run conventions "$bin/conventions" $wine --timeout "$limit" conventions_host.exe
      cases conventions "$log" ;;
    window)
      # One window per process, as the 64-bit configuration runs them.
      for records in WithoutRecords WithRecords; do
        run "window-$records" "$bin/window" $wine --timeout "$limit" window_tests.exe \
          "--gtest_filter=Window$records.*"
        gtest_cases "window-$records"
      done
      # The end-to-end cases whose result can depend on the program's width or on the 32-bit
      # build; the others (the same messages and files in other orders, other keys, more folder
      # names of the same kind) run in the 64-bit run, which runs them all. A case here that the
      # driver no longer has fails.
      #   starts_on_hard_from_another_folder   the program's folder from its own wide path, the load
      #   long_program_path                    that path past 256 characters, in its growing buffer
      #   missing_file_shows_constructed_hard  a record's constructed values, the load's error box
      #   tab_change_writes_nothing            the tab's change read from WM_NOTIFY's header, which
      #                                        LPARAM points to (its layout differs by width)
      #   labels_follow_their_tables           every slider at every position, through its
      #                                        notifications, its label from a table
      #   edit_lands_in_its_own_section        edits stored through the window's pointers to the
      #                                        records, then saved
      #   reset_and_tab_change_while_start_up_box_is_open   messages before any record is handed
      #                                        to the window (no record selected)
      #   ok_saves_and_ends                    OK's save, the end of the message loop, exit status
      #   read_only_file_on_apply              a failed save through the 32-bit file layer
      #   read_only_file_on_ok_keeps_the_edits a failed OK keeps the window, the next one ends it
      #   chinese_folder_ok                    a path beyond the code page, read and written
      run window-e2e "$bin/window" sh "$bin/window/run_e2e.sh" "$wine --timeout $limit" \
        "$bin/window" starts_on_hard_from_another_folder long_program_path \
        missing_file_shows_constructed_hard tab_change_writes_nothing labels_follow_their_tables \
        edit_lands_in_its_own_section reset_and_tab_change_while_start_up_box_is_open \
        ok_saves_and_ends read_only_file_on_apply read_only_file_on_ok_keeps_the_edits \
        chinese_folder_ok
      cases window-e2e "$log" ;;
    proxy)
      run proxy "$bin/proxy" sh "$bin/proxy/run_cases.sh" "$wine --timeout $limit" "$bin/proxy" \
        "$bin/proxy-work"
      cases proxy "$log" ;;
    aiconfig)
      # A Wine process is slow to start in the emulated machine: each runner runs its cases in
      # one process of the batch host (aiconfig.exe's own code) but for those that need a process
      # of their own; the table is shared among KIT_GOLDEN_SHARES runners side by side (default 2,
      # one per CPU of the machine), and the cases that cannot differ by pointer width
      # (@width-neutral: arguments, wording, help, colour) are left to the 64-bit runs.
      shares=${KIT_GOLDEN_SHARES:-2}
      k=1
      while [ $k -le "$shares" ]; do
        (
          run "aiconfig-$k" "$bin/aiconfig" /usr/bin/python3 "$bin/aiconfig/run_golden.py" \
            --leave @width-neutral --share "$k/$shares" \
            --batch "$bin/aiconfig/golden_batch_host.exe" "$bin/game/aiconfig.exe" \
            "$wine --timeout $limit"
          echo "$rc" >"$log.rc"
        ) &
        k=$((k + 1))
      done
      wait
      k=1
      while [ $k -le "$shares" ]; do
        log=$bin/aiconfig-$k.log
        rc=$(cat "$log.rc" 2>/dev/null)
        case $rc in "" | *[!0-9]*) rc=125 ;; esac  # its runner left no status
        cases aiconfig "$log"
        k=$((k + 1))
      done ;;
    *)
      fail "$suite: unknown suite" ;;
  esac
done

echo "$passed passed, $failed failed, $skipped skipped"
[ $failed -eq 0 ]
