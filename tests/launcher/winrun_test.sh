#!/bin/sh
# The launcher's own cases: a program past its limit is stopped with status 124 and a line that
# names it, soon after the limit; one that ends in time keeps its own status and output; both in
# a console of its own too (--console), where the program runs inside script(1) and what the
# console shows is the output, and what is read is typed into the console.
# A program that could not be started is said as that, status 125, not as the program's status.
#   winrun_test.sh LAUNCHER PROGRAM
#     LAUNCHER as callers pass it, e.g. "sh scripts/winrun.sh"; PROGRAM a Windows program of the
#     build that imports USER32.dll (aiconfig.exe), of which a copy is made that needs a DLL
#     that no system has.
set -u
launcher=$1
program=$2
passed=0 failed=0
check() {  # check NAME CONDITION_STATUS DETAIL
  if [ "$2" = 0 ]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: $3"
    failed=$((failed + 1))
  fi
}

start=$(date +%s)
# shellcheck disable=SC2086 # the launcher command is several words
output=$($launcher --timeout 3 cmd /c "for /l %i in (0,0,1) do rem" 2>&1)
status=$?
took=$(($(date +%s) - start))
case $output in *"cmd ran past its limit of 3 s and was stopped"*) named=0 ;; *) named=1 ;; esac
[ $status = 124 ] && [ $named = 0 ] && [ $took -lt 30 ]
check stops_a_program_past_its_limit $? "status $status after ${took}s, printed: $output"

# shellcheck disable=SC2086
output=$($launcher --timeout 60 cmd /c "echo still here & exit 7" 2>&1)
status=$?
case $output in *"still here"*) kept=0 ;; *) kept=1 ;; esac
[ $status = 7 ] && [ $kept = 0 ]
check keeps_the_status_and_output_of_a_program_that_ends $? "status $status, printed: $output"

start=$(date +%s)
# shellcheck disable=SC2086
output=$($launcher --timeout 3 --console cmd /c "for /l %i in (0,0,1) do rem" 2>&1 </dev/null)
status=$?
took=$(($(date +%s) - start))
case $output in *"cmd ran past its limit of 3 s and was stopped"*) named=0 ;; *) named=1 ;; esac
[ $status = 124 ] && [ $named = 0 ] && [ $took -lt 30 ]
check stops_a_program_in_a_console_past_its_limit $? "status $status after ${took}s, printed: $output"

# A line typed into the console once cmd waits for it (the console shows the prompt), read back.
keys=$(mktemp -u)
mkfifo "$keys"
shown=$(mktemp)
# shellcheck disable=SC2086
$launcher --timeout 60 --console cmd /v:on /c "set /p line=type: & echo got [!line!] & exit 5" \
  <"$keys" >"$shown" 2>&1 &
exec 3>"$keys"
tries=0
# The console's control sequences may stand between any two letters.
plain() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$shown" | tr -d '\r'; }
until plain | grep -q "type:" || [ $tries -ge 200 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
# (a console that has ended reads no more, and a write without reader would end this script)
(
  trap '' PIPE
  printf 'word\r' >&3
) 2>/dev/null
wait $!
status=$?
exec 3>&-
output=$(plain)
rm -f "$keys" "$shown"
case $output in *"got [word]"*) kept=0 ;; *) kept=1 ;; esac
[ $status = 5 ] && [ $kept = 0 ]
check reads_what_is_typed_into_a_console $? "status $status, printed: $output"

# A run without a session that finds another's wineserver for its prefix (a session whose note
# names an Xvfb that has gone) must fail as not started and leave that wineserver running.
prefix=$(mktemp -d)
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=wineserver
WINEPREFIX=$prefix "$server" -p >/dev/null 2>&1 </dev/null
echo "xvfb=999999999" >"$prefix/kit-session"
# shellcheck disable=SC2086
output=$(WINEPREFIX=$prefix $launcher --timeout 60 cmd /c exit 2>&1 </dev/null)
status=$?
case $output in *"a wineserver already runs for $prefix"*) named=0 ;; *) named=1 ;; esac
# wineserver -p starts a server only where none runs: it fails while the first one lives.
WINEPREFIX=$prefix "$server" -p >/dev/null 2>&1 </dev/null
alive=$?
WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1 </dev/null
rm -rf "$prefix"
[ $status = 125 ] && [ $named = 0 ] && [ $alive != 0 ]
check leaves_another_sessions_wineserver_alone $? \
  "status $status, the other wineserver $([ $alive != 0 ] && echo alive || echo stopped), printed: $output"

# A program that cannot be started: a path that is no file, a file that is no program, a
# program whose DLL is missing (Wine's loader ends it with 0xc0000135 and, under WINEDEBUG=-all,
# says nothing). Each is said as that, status 125, with the reason.
scratch=$(mktemp -d)
printf 'not a program\r\n' >"$scratch/text.exe"
/usr/bin/python3 - "$program" "$scratch/missing_dll.exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert b"USER32.dll" in data, "the program imports no USER32.dll"
open(sys.argv[2], "wb").write(data.replace(b"USER32.dll", b"NOSUCH.dll"))
PY
for row in "no_such_file:$scratch/none.exe:no such file" \
  "not_a_program:$scratch/text.exe:not a Windows program" \
  "missing_dll:$scratch/missing_dll.exe:a DLL it needs was not found"; do
  name=${row%%:*} rest=${row#*:}
  path=${rest%%:*} words=${rest#*:}
  # shellcheck disable=SC2086
  output=$($launcher --timeout 60 "$path" --version 2>&1 </dev/null)
  status=$?
  case $output in *"could not be started: $words"*) named=0 ;; *) named=1 ;; esac
  [ $status = 125 ] && [ $named = 0 ]
  check "says_a_program_that_could_not_start_$name" $? "status $status, printed: $output"
done
# The command it gives shows what Wine says: the missing DLL by name.
again=$(printf '%s\n' "$output" | sed -n 's/.*for what Wine says of it, run: //p')
output=$(eval "$again" 2>&1 </dev/null)
case $output in *"NOSUCH.dll"*) named=0 ;; *) named=1 ;; esac
[ -n "$again" ] && [ $named = 0 ]
check the_command_it_gives_names_the_missing_dll $? "command [$again] printed: $output"
rm -rf "$scratch"

echo "$passed passed, $failed failed, 0 skipped"
[ $failed = 0 ]
