#!/bin/bash
# aiconfig on files made to exhaust it: every command must end by itself within generous limits of
# time and memory, exit 0 to 3, and print JSON that a parser accepts. Run on the optimised native
# build (the sanitizers reserve more address space than the limit allows):
#   run_limits.sh AICONFIG
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-limits.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
memory_kb=1048576  # 1 GB of address space
seconds=60
# doctor reads a DLL's headers and export table only: milliseconds. Ten seconds is generous, and
# far less than a reader that walks every name for every ordinal takes on these files.
doctor_seconds=10

# run NAME EXPECT COMMAND...: EXPECT is a grep pattern the output must hold ("" for none); the
# output of --json must parse.
run() {
  local name=$1 expect=$2
  shift 2
  local out=$scratch/$name.out
  (
    ulimit -v $memory_kb
    timeout "${limit:-$seconds}" "$program" "$@" >"$out" 2>"$scratch/$name.err" </dev/null
  )
  local status=$? problem=""
  if [ $status -gt 3 ]; then problem="exit $status"; fi
  if [ -n "${want_status:-}" ] && [ "$status" != "$want_status" ]; then
    problem="exit $status, not $want_status"
  fi
  if [ -z "$problem" ] && [ -n "$expect" ] && ! grep -q -- "$expect" "$out" "$scratch/$name.err"; then
    problem="no \"$expect\" in the output"
  fi
  case " $* " in
    *" --json "*)
      if [ -z "$problem" ] && ! python3 -m json.tool "$out" >/dev/null 2>&1; then
        problem="the JSON does not parse"
      fi
      ;;
  esac
  if [ -z "$problem" ] && [ "$(stat -c %s "$out")" -gt 1000000 ]; then
    problem="$(stat -c %s "$out") bytes of output"
  fi
  if [ -z "$problem" ]; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: $problem"
    head -c 2000 "$scratch/$name.err" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

# A game folder of the kit's settings files with DLL as its VAVIra.dll.
game_with() {
  local folder=$scratch/game-$1
  mkdir -p "$folder"
  cp -R "$here/../files/game/Core" "$folder/"
  cp --sparse=always "$2" "$folder/VAVIra.dll"
  echo "$folder"
}

python3 "$here/make_pe_cases.py" "$scratch/pe" || exit 2
limit=$doctor_seconds run pe-alias "has every function the game calls" doctor "$(game_with alias "$scratch/pe/alias.dll")"
limit=$doctor_seconds run pe-names-2g "" doctor "$(game_with names "$scratch/pe/names-2g.dll")"
limit=$doctor_seconds run pe-sections-200 "200 sections" doctor "$(game_with s200 "$scratch/pe/sections-200.dll")"
limit=$doctor_seconds run pe-sections-65535 "65535 sections" doctor --json \
  "$(game_with s65535 "$scratch/pe/sections-65535.dll")"
limit=$doctor_seconds run pe-sparse-2g "has every function the game calls" doctor "$(game_with sparse "$scratch/pe/sparse-2g.dll")"
limit=$doctor_seconds run pe-lfanew-wrap "not a Windows program file" doctor \
  "$(game_with wrap "$scratch/pe/lfanew-wrap.dll")"
# A real library of 13,644 exports from the MinGW runtime the build machines install.
gnat=$(ls /usr/lib/gcc/i686-w64-mingw32/*-win32/adalib/libgnat-*.dll 2>/dev/null | head -n 1)
if [ -n "$gnat" ]; then
  limit=$doctor_seconds run pe-libgnat "does not export" doctor --json "$(game_with gnat "$gnat")"
else
  echo "SKIP pe-libgnat (no MinGW libgnat DLL installed)"
fi

# 50 MB of lines that each set Easy's iDancing again (the key is found inside the longer
# word): millions of findings.
python3 - "$scratch/unknown.ai" <<'PY'
import sys
line = b"iDancingg = 1\r\n"
with open(sys.argv[1], "wb") as f:
    f.write(b"AISettings_Easy =\r\n{\r\n")
    f.write(line * (50 * 1024 * 1024 // len(line)))
    f.write(b"}\r\n")
PY
run check-50mb "1 error, 3495252 warnings, 3 notes in 1 file" check "$scratch/unknown.ai"
run check-50mb-json '"cut": true' check --json "$scratch/unknown.ai"
run show-50mb "read: stopped at Standard" show "$scratch/unknown.ai"
# The kit's sections after 50 MB of remarks: a file every level reads from, which format holds once.
{
  python3 -c 'import sys; sys.stdout.write("; a remark\r\n" * (50 * 1024 * 1024 // 12))'
  cat "$here/../files/game/Core/AIConfig.ai"
} >"$scratch/remarks.ai"
want_status=1 run format-50mb "differs from the editor's text" format --check "$scratch/remarks.ai"
# With less memory than the file, aiconfig fails as itself: one line and exit 3.
memory_kb=40960 want_status=3 run format-out-of-memory "aiconfig: internal error: " format --check "$scratch/remarks.ai"
# A log of 50 MB: doctor reads its end.
game=$(game_with log "$scratch/pe/alias.dll")
python3 - "$game/VAVIra_Ostrel_log.txt" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"Log opened (0)\r\n" + b"\xff\x1b[2J junk (0)\r\n" * 2500000 + b"Log closing (0)\r\n")
PY
run doctor-log-50mb "only the last 64 KB" doctor --json "$game"

echo "$passed passed, $failed failed"
[ $failed = 0 ]
