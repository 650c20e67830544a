#!/bin/sh
# Runs aiconfig over the case table cases.txt and compares each output with its golden file
# golden/NAME.txt (standard output, standard error, the exit status and, for the cases that
# write, the file afterwards), printing the difference of any case that fails.
#   run_golden.sh AICONFIG [LAUNCHER] [-- NAME ...]
# AICONFIG is the program (aiconfig or aiconfig.exe); LAUNCHER the command that runs a Windows
# program (words allowed; empty for a native one). NAMEs pick cases. KIT_UPDATE_GOLDEN=1 writes
# the golden files instead of comparing (review them before committing).
# POSIX sh, so that the emulated 32-bit machine runs the same cases with its own Wine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$1
shift 1
launcher=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  launcher=$1
  shift 1
fi
if [ "${1:-}" = "--" ]; then shift 1; fi
picked=" $* "
case "$program" in /*) ;; *) program=$(pwd)/$program ;; esac
# The cases run in their own folders: a launcher given as a relative file name is made absolute.
if [ -n "$launcher" ] && [ -f "$launcher" ]; then
  case "$launcher" in /*) ;; *) launcher=$(pwd)/$launcher ;; esac
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-golden.XXXXXX") || exit 2
passed=0
failed=0
windows=0
case "$program" in *.exe) windows=1 ;; esac

while IFS= read -r entry; do
  case "$entry" in '' | '#'*) continue ;; esac
  # NAME [@native] [@unprivileged] [@readonly=FILE] [@unreadable=FILE] [@dir=FILE] [@fifo=FILE] [@link=FILE=TARGET]
  #      [@stdin=FILE] [@nospace] ARGUMENTS... [> FILE]
  set -f
  # shellcheck disable=SC2086 # the table's words
  set -- $entry
  set +f
  name=$1
  shift
  if [ "$picked" != "  " ] && [ "${picked#* "$name" }" = "$picked" ]; then continue; fi
  skip=""
  work="$scratch/$name"
  rm -rf "$work"
  cp -R "$here/files" "$work"
  args=""
  dump=""
  nospace=""
  stdin=/dev/null
  while [ $# -gt 0 ]; do
    case "$1" in
      @native) [ $windows = 1 ] && skip="native only" ;;
      @unprivileged) [ "$(id -u)" = 0 ] && skip="root may write read-only files" ;;
      @readonly=*) chmod a-w "$work/${1#@readonly=}" ;;
      @unreadable=*) chmod a-r "$work/${1#@unreadable=}" ;;
      @dir=*) rm -f "$work/${1#@dir=}" && mkdir -p "$work/${1#@dir=}" ;;
      @fifo=*)
        [ $windows = 1 ] && skip="pipes in the folder are native only"
        rm -f "$work/${1#@fifo=}" && mkfifo "$work/${1#@fifo=}"
        ;;
      @link=*)
        link=${1#@link=}
        rm -f "$work/${link%%=*}" && ln -s "${link#*=}" "$work/${link%%=*}"
        ;;
      @stdin=*) stdin=$work/${1#@stdin=} ;;
      @nospace) nospace=1 ;;
      '>') dump=$2; shift ;;
      *) args="$args $1" ;;
    esac
    shift
  done
  if [ -n "$skip" ]; then
    echo "SKIP $name ($skip)"
    continue
  fi
  actual="$scratch/$name.actual"
  {
    echo "\$ aiconfig$args"
    # shellcheck disable=SC2086 # launcher and arguments are words
    (
      cd "$work" || exit 2
      # No file may grow past 512 bytes: a settings text fails as on a full disk, while the short
      # messages still reach their files.
      if [ -n "$nospace" ]; then
        ulimit -f 1
      fi
      # Standard input through a pipe, which cannot seek, as "cat FILE | aiconfig" gives it.
      cat "$stdin" | $launcher "$program" $args >"$scratch/out" 2>"$scratch/err"
    )
    status=$?
    tr -d '\r' <"$scratch/out"
    echo "[stderr]"
    tr -d '\r' <"$scratch/err"
    echo "[exit $status]"
    if [ -n "$dump" ]; then
      echo "[$dump]"
      tr -d '\r' <"$work/$dump"
    fi
  } >"$actual"
  golden="$here/golden/$name.txt"
  if [ "${KIT_UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$actual" "$golden"
    echo "WROTE $name"
    passed=$((passed + 1))
  elif [ -f "$golden" ] && cmp -s "$golden" "$actual"; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    diff -u "$golden" "$actual" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
  chmod -R u+w "$work" 2>/dev/null
done <"$here/cases.txt"
chmod -R u+w "$scratch" 2>/dev/null
rm -rf "$scratch"
echo "$passed passed, $failed failed"
[ $failed = 0 ]
