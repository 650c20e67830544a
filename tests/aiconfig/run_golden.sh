#!/bin/sh
# Runs aiconfig over the case table cases.txt and compares each output with its golden file
# golden/NAME.txt (standard output, standard error, the exit status and, for the cases that
# write, the file afterwards), printing the difference of any case that fails. Around every case
# the whole case folder is taken stock of (each entry's kind, mode, size and checksum): a file
# that changes, appears or vanishes without the case stating it fails the case, by name.
#   run_golden.sh [--leave SWITCH] [--share K/N] [--batch HOST] AICONFIG [LAUNCHER] [-- PICK ...]
# AICONFIG is the program (aiconfig or aiconfig.exe); LAUNCHER the command that runs a Windows
# program (words allowed; empty for a native one). A PICK is a case's NAME or a switch such as
# @unprivileged (the cases that carry it); a PICK that selects no case is a failure, and so is a
# run in which no case ran.
# --leave SWITCH leaves out the cases that carry SWITCH, with a note of how many: the 32-bit run
# leaves @width-neutral to the 64-bit ones. --share K/N runs the K-th of N shares of the table
# (every N-th case from the K-th), so that N runners side by side run each case once.
# --batch HOST (Windows programs only) runs the cases that need no process of their own in one
# process of HOST, golden_batch_host.exe, which runs aiconfig.exe's own code over them: where each
# Windows process is slow to start (the emulated 32-bit machine). The cases with their own
# standard input, environment or file-size limit, and those whose words go past ASCII (through
# the program's conversion of its wide command line), still run AICONFIG itself.
# KIT_UPDATE_GOLDEN=1, by hand only, writes the golden files instead of comparing and exits 1
# (goldens rewritten; review and commit); scripts/test.sh and ctest clear it.
# Prints PASS, FAIL or SKIP (with its reason) per case and "N passed, N failed, N skipped".
# POSIX sh, so that the emulated 32-bit machine runs the same cases with its own Wine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
leave=""
share=1/1
batch=""
while :; do
  case "${1:-}" in
    --leave) leave=${2:?run_golden.sh: --leave needs a switch such as @width-neutral}; shift 2 ;;
    --share) share=${2:-}; shift 2 ;;
    --batch) batch=${2:?run_golden.sh: --batch needs the host program}; shift 2 ;;
    *) break ;;
  esac
done
share_index=${share%%/*} share_count=${share#*/}
case "$share" in */*) ;; *) share_index=0 ;; esac
case "$share_index" in '' | *[!0-9]*) share_index=0 ;; esac
case "$share_count" in '' | *[!0-9]*) share_index=0 share_count=0 ;; esac
if [ "$share_index" -lt 1 ] || [ "$share_index" -gt "$share_count" ]; then
  echo "run_golden.sh: --share wants K/N with 1 <= K <= N, not '$share'" >&2
  exit 2
fi
program=${1:?usage: run_golden.sh [--leave SWITCH] [--share K/N] [--batch HOST] AICONFIG [LAUNCHER] [-- PICK ...]}
shift 1
launcher=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  launcher=$1
  shift 1
fi
if [ "${1:-}" = "--" ]; then shift 1; fi
picks=" $* "
case "$program" in /*) ;; *) program=$(pwd)/$program ;; esac
# The cases run in their own folders: a launcher given as a relative file name is made absolute.
if [ -n "$launcher" ] && [ -f "$launcher" ]; then
  case "$launcher" in /*) ;; *) launcher=$(pwd)/$launcher ;; esac
fi
case "$batch" in '' | /*) ;; *) batch=$(pwd)/$batch ;; esac
case "$batch:$program" in
  :* | *.exe:*.exe) ;;
  *)
    echo "run_golden.sh: --batch is for a Windows program and its host (.exe), not '$batch'" >&2
    exit 2
    ;;
esac
# The system's words for a failure differ between Linux (strerror) and Windows (FormatMessageW and
# the number): both become one word in angle brackets, so that one golden file serves both. The
# case's own folder, printed where a command resolves a path, becomes "<case>", natively and
# as Wine names it (Z: and backslashes, doubled inside JSON strings), with slashes in the rest of
# that path; the escape character shows as "<ESC>".
# One process per stream (two for a Windows program, whose quoting goes first): the emulated
# 32-bit machine starts each one slowly.
normalise() {
  if [ $windows = 1 ]; then
    unprogram | quoting | normalise_text
  else
    unprogram | normalise_text
  fi
}
# A suggested command begins with the program as it was started: here its path (Wine gives the
# full Windows path, also when the JSON string doubles its backslashes). It becomes "aiconfig",
# as a player who runs it from the search path sees it; so does "./aiconfig", the kit's program
# in the kit's folder, which Windows names "aiconfig" (one golden file serves both).
unprogram() { GOLDEN_PROGRAM=$program awk "$replace_function$unprogram_program"; }
# shellcheck disable=SC2016 # an awk function: LINE with each FROM replaced by TO, as literal text
replace_function='
    function replace(line, from, to,    out, at) {
      out = ""
      while (from != "" && (at = index(line, from)) > 0) {
        out = out substr(line, 1, at - 1) to
        line = substr(line, at + length(from))
      }
      return out line
    }
'
# shellcheck disable=SC2016 # an awk program
unprogram_program='
    BEGIN {
      path = ENVIRON["GOLDEN_PROGRAM"]
      wine = "Z:"
      json = "Z:"
      for (i = 1; i <= length(path); i++) {
        c = substr(path, i, 1)
        wine = wine (c == "/" ? "\\" : c)
        json = json (c == "/" ? "\\\\" : c)
      }
      forms = 0
      form[++forms] = "\"" wine "\" "
      form[++forms] = "\\\"" json "\\\" "
      form[++forms] = json " "
      form[++forms] = wine " "
      form[++forms] = "\047" path "\047 "
      form[++forms] = path " "
      form[++forms] = "./aiconfig "
    }
    {
      line = $0
      for (i = 1; i <= forms; i++) line = replace(line, form[i], "aiconfig ")
      print line
    }'
normalise_text() { GOLDEN_WORK=$work GOLDEN_ESC=$escape awk -v many=0 "$replace_function$normalise_program"; }
# shellcheck disable=SC2016 # an awk program
normalise_program='
    function swap(line, from, separator,    out, at, rest, end, c, path) {
      out = ""
      while (from != "" && (at = index(line, from)) > 0) {
        out = out substr(line, 1, at - 1) "<case>"
        rest = substr(line, at + length(from))
        for (end = 1; end <= length(rest); end++) {
          c = substr(rest, end, 1)
          if (c == " " || c == "\"" || c == ")") break
        }
        path = substr(rest, 1, end - 1)
        gsub(separator, "/", path)
        out = out path
        line = substr(rest, end)
      }
      return out line
    }
    # The folder as Wine names it: Z: and backslashes, doubled inside JSON strings.
    function folder(path,    i, c) {
      work = path
      wine = "Z:"
      json = "Z:"
      for (i = 1; i <= length(work); i++) {
        c = substr(work, i, 1)
        if (c == "/") {
          wine = wine "\\"
          json = json "\\\\"
        } else {
          wine = wine c
          json = json c
        }
      }
    }
    BEGIN { folder(ENVIRON["GOLDEN_WORK"]) }
    # Over many files (batch): each file NAME.out or NAME.err of the folder results/ is the output
    # of the case whose folder is batch/NAME, written normalised to the file plus ".n".
    many && FNR == 1 {
      if (out != "") close(out)
      out = FILENAME ".n"
      name = FILENAME
      sub(/\.[a-z]*$/, "", name)
      sub(/.*\//, "", name)
      folder(ENVIRON["GOLDEN_BATCH"] "/" name)
    }
    {
      line = replace($0, "\r", "")
      line = replace(line, "No such file or directory", "<not found>")
      line = replace(line, "File not found (error 2)", "<not found>")
      line = replace(line, "Path not found (error 3)", "<not found>")
      line = replace(line, "Permission denied", "<access denied>")
      line = replace(line, "Access denied (error 5)", "<access denied>")
      line = replace(line, ENVIRON["GOLDEN_ESC"], "<ESC>")
      line = swap(line, json, "\\\\\\\\")
      line = swap(line, wine, "\\\\")
      line = swap(line, work, "/")
      if (many) print line > out
      else print line
    }'
# A command that a message suggests quotes its path for the shell of its system: "PATH" for cmd,
# 'PATH' for sh. The Windows program's double quotes become single ones (also as a JSON string
# holds them), so that one golden file serves both.
quoting() { sed -e "$quoting_plain" -e "$quoting_json"; }
quoting_plain="s/\\(aiconfig [a-z -]*\\)\"\\([^\"]*\\)\"/\\1'\\2'/g"
quoting_json="s/\\(aiconfig [a-z -]*\\)\\\\\"\\([^\"]*\\)\\\\\"/\\1'\\2'/g"
escape=$(printf '\033')
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ai-golden.XXXXXX") || exit 2
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
updating=0
[ "${KIT_UPDATE_GOLDEN:-0}" = 1 ] && updating=1
passed=0
failed=0
separator=$(printf '\037')
skipped=0
rewritten=0
ran=0
skipped_unprivileged=0
left=0
line_number=0
used_picks=" "
windows=0
case "$program" in *.exe) windows=1 ;; esac

# stock DIR: the entries below DIR, sorted, as lines "PATH<TAB>MODE SIZE" (a link's target after
# its size; a folder by its mode alone, as its size follows what it holds) and, for files,
# "PATH<TAB>cksum SUM" (a file this user may not read by the rest alone). Few processes, whatever
# the count of files: the emulated machine starts each one slowly.
stock() {
  (
    cd "$1" || exit 2
    LC_ALL=C
    export LC_ALL
    # shellcheck disable=SC2012 # POSIX find prints no modes; ls -n does, with a fixed layout
    # One find for both lists: ls's lines begin with the mode, cksum's with a number.
    find . -exec ls -ldn {} + -type f -exec cksum {} + 2>/dev/null | awk "$stock_program"
  ) | LC_ALL=C sort
}
# shellcheck disable=SC2016 # an awk program
stock_program='
  $1 ~ /^[0-9]+$/ {
    name = $3
    for (i = 4; i <= NF; i++) name = name " " $i
    print name "\tcksum " $1
    next
  }
  {
    name = $9
    for (i = 10; i <= NF; i++) name = name " " $i
    kind = substr($1, 1, 1)
    target = ""
    if (kind == "l" && (at = index(name, " -> ")) > 0) {
      target = substr(name, at)
      name = substr(name, 1, at - 1)
    }
    if (kind == "d") print name "\t" $1
    else print name "\t" $1 " " $5 target
  }'
# stock_all SUFFIX: the stock of every case folder below $scratch/batch at once, each into
# $scratch/results/NAME.SUFFIX, in the form of stock's (the case folder itself is ".").
stock_all() {
  (
    cd "$scratch/batch" || exit 2
    LC_ALL=C
    export LC_ALL
    # shellcheck disable=SC2012 # as in stock
    find . -exec ls -ldn {} + -type f -exec cksum {} + 2>/dev/null | awk "$stock_program" |
      sort | awk -F '\t' -v results="$scratch/results" -v suffix="$1" '
        $1 == "." { next }
        {
          path = substr($1, 3)
          at = index(path, "/")
          name = at ? substr(path, 1, at - 1) : path
          rest = at ? "./" substr(path, at + 1) : "."
          # Each file stays open: the lines of one case folder need not come together ("set-a" sorts
          # between "set" and "set/...").
          print rest "\t" substr($0, length($1) + 2) > (results "/" name "." suffix)
        }'
  )
}

# picked NAME SWITCHES: whether the command line picks the case (every case when it names none);
# notes which picks selected something.
picked() {
  [ "$picks" = "  " ] && return 0
  hit=1
  for word in "$1" $2; do
    if [ "${picks#* "$word" }" != "$picks" ]; then
      used_picks="$used_picks$word "
      hit=0
    fi
  done
  return $hit
}

# finish NAME SHOWN DUMP CHANGES: the verdict on a case that ran on its own, from its output and
# error (files $scratch/NAME.out, .err), its exit status ($status) and the stock of its folder
# ($work) before and after.
finish() {
  name=$1 shown=$2 dump=$3 changes=$4
  actual="$scratch/$name.actual"
  {
    echo "\$ aiconfig$shown"
    normalise <"$scratch/$name.out"
    echo "[stderr]"
    normalise <"$scratch/$name.err"
    echo "[exit $status]"
    if [ -n "$dump" ]; then
      echo "[$dump]"
      tr -d '\r' <"$work/$dump"
    fi
  } >"$actual"
  stock "$work" >"$scratch/$name.after"
  # The entries whose line differs, each once, less those the case states.
  LC_ALL=C sort "$scratch/$name.before" "$scratch/$name.after" | uniq -u | cut -f1 | uniq |
    while IFS= read -r path; do
      case "$changes" in *" $path "*) ;; *) echo "$path" ;; esac
    done >"$scratch/$name.unstated"
  verdict "$name" "$scratch/$name"
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}

# verdict NAME STOCK: PASS or FAIL for case NAME from $scratch/NAME.actual, and the unstated
# changes of its folder (STOCK.unstated, one path a line, with STOCK.before and STOCK.after).
verdict() {
  name=$1
  actual="$scratch/$name.actual"
  unstated=""
  [ -s "$2.unstated" ] && unstated=$(cat "$2.unstated")
  golden="$here/golden/$name.txt"
  same=0
  [ -f "$golden" ] && cmp -s "$golden" "$actual" && same=1
  if [ -n "$unstated" ]; then
    echo "FAIL $name"
    echo "$unstated" | while IFS= read -r path; do
      echo "    ${path#./}: changed, but the case does not state it (\"> FILE\" or @changes=FILE)"
      for side in before after; do
        awk -F '\t' -v path="$path" -v side="$side" '$1 == path { found = found " " $2 }
          END { printf "      %-7s%s\n", side ":", found == "" ? " (none)" : found }' "$2.$side"
      done
    done
    [ $same = 1 ] || [ ! -f "$golden" ] || diff -u "$golden" "$actual" | sed 's/^/    /'
    failed=$((failed + 1))
  elif [ $same = 1 ]; then
    echo "PASS $name"
    passed=$((passed + 1))
  elif [ $updating = 1 ]; then
    cp "$actual" "$golden"
    echo "WROTE $name"
    rewritten=$((rewritten + 1))
  elif [ ! -f "$golden" ]; then
    echo "FAIL $name (no golden/$name.txt: KIT_UPDATE_GOLDEN=1, by hand, writes it for review)"
    sed 's/^/    /' "$actual"
    failed=$((failed + 1))
  else
    echo "FAIL $name"
    diff -u "$golden" "$actual" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

[ -z "$batch" ] || mkdir "$scratch/batch" "$scratch/results" || exit 2
# The cases' folder as a Windows program under Wine names it, for the batch host's list.
# shellcheck disable=SC1003 # a backslash for tr
scratch_windows=$(printf 'Z:%s' "$scratch" | tr / '\\')
# A word holding a character past ASCII (the separator of words aside).
not_ascii="*[!$separator -~]*"

while IFS= read -r entry; do
  case "$entry" in '' | '#'*) continue ;; esac
  # NAME [@native] [@windows] [@width-neutral] [@tty] [@env=NAME=VALUE]... [@unprivileged] [@readonly=FILE]
  #      [@unreadable=FILE] [@dir=FILE] [@fifo=FILE] [@link=FILE=TARGET] [@stdin=FILE] [@nospace] [@changes=FILE]...
  #      ARGUMENTS... [> FILE]
  set -f
  # shellcheck disable=SC2086 # the table's words
  set -- $entry
  set +f
  name=$1
  shift
  switches=""
  for word in "$@"; do
    case "$word" in @*) switches="$switches ${word%%=*}" ;; esac
  done
  picked "$name" "$switches" || continue
  if [ -n "$leave" ]; then
    case "$switches " in
      *" $leave "*)
        left=$((left + 1))
        continue
        ;;
    esac
  fi
  # This runner's share of the table, counted over the cases that run.
  line_number=$((line_number + 1))
  [ $(((line_number - 1) % share_count + 1)) = "$share_index" ] || continue
  skip=""
  work="$scratch/$name"
  [ -z "$batch" ] || work="$scratch/batch/$name"
  rm -rf "$work"
  cp -R "$here/files" "$work"
  args=""
  shown=""
  tty=""
  environment=""
  dump=""
  nospace=""
  changes=" "
  stdin=/dev/null
  while [ $# -gt 0 ]; do
    case "$1" in
      @native) [ $windows = 1 ] && skip="native only" ;;
      @width-neutral) ;;
      @windows) [ $windows = 0 ] && skip="Windows only" ;;
      @tty)
        # On a pseudo-terminal (script): natively only, standard error mixed into the output.
        tty=1
        [ $windows = 1 ] && skip="a terminal natively only"
        ;;
      @env=*) environment="$environment${environment:+$separator}${1#@env=}" ;;
      @unprivileged)
        if [ "$(id -u)" = 0 ]; then
          skip="root may write read-only files"
          skipped_unprivileged=$((skipped_unprivileged + 1))
        fi
        ;;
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
      @changes=*) changes="$changes./${1#@changes=} " ;;
      @*)
        echo "run_golden.sh: cases.txt: $name: unknown switch $1" >&2
        skip="unknown switch $1"
        ;;
      '>') dump=$2; changes="$changes./$2 "; shift ;;
      *)
        # "%20" in an argument stands for a space (the table's words are split at spaces).
        word=$(printf '%s' "$1" | sed 's/%20/ /g')
        case "$word" in *' '*) shown="$shown '$word'" ;; *) shown="$shown $word" ;; esac
        args="$args${args:+$separator}$word"
        ;;
    esac
    shift
  done
  case "$skip" in
    "unknown switch"*)
      echo "FAIL $name ($skip)"
      failed=$((failed + 1))
      continue
      ;;
    ?*)
      echo "SKIP $name ($skip)"
      skipped=$((skipped + 1))
      continue
      ;;
  esac
  ran=$((ran + 1))
  # A case that needs nothing of a process of its own (its standard input, environment or file
  # size limit, or the program's own conversion of a non-ASCII command line) waits for the batch.
  waits=""
  if [ -n "$batch" ] && [ "$stdin" = /dev/null ] && [ -z "$environment$nospace$tty" ]; then
    # shellcheck disable=SC2254 # the pattern is the variable's
    case "$args" in $not_ascii) ;; *) waits=1 ;; esac
  fi
  if [ -n "$waits" ]; then
    at="$scratch_windows\\results\\$name"
    printf '%s\n' "$scratch_windows\\batch\\$name$separator$at.out$separator$at.err$separator$at.status${args:+$separator$args}" \
      >>"$scratch/batch.list"
    printf '%s\n' "$name$separator$shown$separator$dump$separator$changes" >>"$scratch/batch.queue"
    continue
  fi
  stock "$work" >"$scratch/$name.before"
  # shellcheck disable=SC2086 # launcher and arguments are words
  (
    cd "$work" || exit 2
    # No file may grow past 512 bytes: a settings text fails as on a full disk, while the short
    # messages still reach their files.
    if [ -n "$nospace" ]; then
      ulimit -f 1
    fi
    # The arguments, whole even with spaces in them, then the launcher's words.
    IFS=$separator
    set -f
    for setting in $environment; do export "${setting?}"; done
    set -- $args
    IFS=' '
    if [ -n "$tty" ]; then
      command="'$program'"
      for word in "$@"; do command="$command '$word'"; done
      TERM=xterm script -qec "$command" /dev/null >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null
    else
      # Standard input through a pipe, which cannot seek, as "cat FILE | aiconfig" gives it.
      # shellcheck disable=SC2002 # the pipe is the point
      cat "$stdin" | $launcher "$program" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err"
    fi
  )
  status=$?
  finish "$name" "$shown" "$dump" "$changes"
done <"$here/cases.txt"

# The batch: one process of the host for all the cases that waited, then their verdicts, each
# step for all the cases at once (every process is slow to start in the emulated machine).
if [ -f "$scratch/batch.queue" ]; then
  results=$scratch/results
  stock_all before
  # shellcheck disable=SC2086 # the launcher's words
  $launcher "$batch" "$scratch_windows\\batch.list" >"$scratch/batch.log" 2>&1 </dev/null
  batch_status=$?
  if [ $batch_status != 0 ]; then
    echo "note: the batch host ended with status $batch_status:"
    sed 's/^/    /' "$scratch/batch.log"
  fi
  stock_all after
  set -- "$results"/*.out "$results"/*.err
  if [ -f "$1" ]; then
    sed -i -e "$quoting_plain" -e "$quoting_json" "$@"
    GOLDEN_BATCH="$scratch/batch" GOLDEN_ESC=$escape awk -v many=1 "$replace_function$normalise_program" "$@"
  fi
  # Each case's output as a golden file holds it (less the file it dumps, added below), and the
  # entries of its folder that changed without the case stating it.
  awk -F "$separator" -v results="$results" -v scratch="$scratch" '
    function copy(file, to,    line) {
      while ((getline line <file) > 0) print line >to
      close(file)
    }
    function note(line,    path) {
      path = substr(line, 1, index(line, "\t") - 1)
      if (index(changes, " " path " ") == 0 && !(path in listed)) {
        listed[path] = 1
        print path >unstated
      }
    }
    {
      name = $1
      changes = $4
      to = scratch "/" name ".actual"
      print "$ aiconfig" $2 >to
      copy(results "/" name ".out.n", to)
      print "[stderr]" >to
      copy(results "/" name ".err.n", to)
      status = ""
      file = results "/" name ".status"
      if ((getline status <file) <= 0 || status == "") {
        status = "none: the batch host did not finish the case"
      }
      close(file)
      print "[exit " status "]" >to
      if ($3 != "") print "[" $3 "]" >to
      close(to)
      split("", before)
      split("", listed)
      file = results "/" name ".before"
      while ((getline line <file) > 0) before[line] = 1
      close(file)
      unstated = results "/" name ".unstated"
      printf "" >unstated
      file = results "/" name ".after"
      while ((getline line <file) > 0) {
        if (line in before) delete before[line]
        else note(line)
      }
      close(file)
      for (line in before) note(line)
      close(unstated)
    }' "$scratch/batch.queue"
  while IFS=$separator read -r name shown dump changes; do
    [ -z "$dump" ] || tr -d '\r' <"$scratch/batch/$name/$dump" >>"$scratch/$name.actual"
    verdict "$name" "$results/$name"
  done <"$scratch/batch.queue"
  chmod -R u+w "$scratch/batch" 2>/dev/null
  rm -rf "$scratch/batch"
fi

set -f
for word in $picks; do
  case "$used_picks" in
    *" $word "*) ;;
    *)
      echo "FAIL $word (no case of cases.txt is named so or carries that switch)"
      failed=$((failed + 1))
      ;;
  esac
done
set +f
if [ $ran = 0 ]; then
  echo "FAIL no case ran"
  failed=$((failed + 1))
fi
if [ $left -gt 0 ]; then
  echo "note: $left cases marked $leave left out (--leave); the other runs cover them"
fi
if [ $skipped_unprivileged -gt 0 ]; then
  echo "note: $skipped_unprivileged cases need an ordinary user: run_unprivileged.sh runs them as" \
    "one (ctest aiconfig_golden_unprivileged)"
fi
echo "$passed passed, $failed failed, $skipped skipped"
if [ $updating = 1 ]; then
  # Never green while rewriting: a variable that leaked into an automatic run shows.
  echo "run_golden.sh: KIT_UPDATE_GOLDEN=1: $rewritten goldens rewritten; review and commit" \
    "(git diff tests/aiconfig/golden)"
  exit 1
fi
[ $failed = 0 ]
