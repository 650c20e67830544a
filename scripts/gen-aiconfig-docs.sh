#!/bin/bash
# Fills the examples of docs/aiconfig.md with what today's aiconfig prints. Each example is a
# line
#   <!-- run: aiconfig ARGUMENTS -->
# followed by a fenced block that this script writes: the command, its output (standard output
# and standard error as they interleave) and its exit status when it is not 0. Every example
# runs in a fresh copy of tests/aiconfig/files, so that none sees another's changes; the prose
# around them is kept as it is. Where a command names the full path of the copy (doctor's
# folder), the page shows /home/player instead, so that the page is the same in every run.
# A line
#   <!-- commands: aiconfig help COMMAND -->
# is followed by the table of the commands (up to the next empty line), which this script writes
# from the help: a row for each command "aiconfig help" lists, with the usage line, the summary
# and the exit statuses of "aiconfig help COMMAND".
#   bash scripts/gen-aiconfig-docs.sh           rewrites docs/aiconfig.md
#   bash scripts/gen-aiconfig-docs.sh --check   fails, with the difference, when it is not current
# The program is the native build's (built when missing), or KIT_AICONFIG.
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/aiconfig.md
check=0
case ${1:-} in
  --check) check=1 ;;
  '') ;;
  *)
    echo "usage: gen-aiconfig-docs.sh [--check]" >&2
    exit 2
    ;;
esac

program=${KIT_AICONFIG:-build/native/aiconfig/aiconfig}
if [ -z "${KIT_AICONFIG:-}" ] && [ ! -x "$program" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target aiconfig >/dev/null
fi
[ -x "$program" ] || {
  echo "gen-aiconfig-docs: $program: no such program: build it (bash scripts/build.sh native)" >&2
  exit 2
}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d "${TMPDIR:-/tmp}/aiconfig-docs.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf -- "$work"' EXIT
work=$(cd "$work" && pwd -P) # as the program resolves it
# Found by name on the PATH, so that its usage line names it as a player types it.
mkdir "$work/bin"
ln -s "$program" "$work/bin/aiconfig"

# example COMMAND: runs it in a fresh copy of the test files. The commands joined by " && "
# before the first that runs aiconfig are the example's set-up ("cd broken && ..."): when the
# set-up fails, the page cannot show the example, and this script fails, naming it.
example() {
  local status=0 setup="" rest=$1
  while [[ $rest == *' && '* && ! ${rest%%' && '*} =~ (^|[ =|])aiconfig( |$) ]]; do
    setup+=${setup:+ && }${rest%%' && '*}
    rest=${rest#*' && '}
  done
  rm -rf "$work/files"
  cp -R tests/aiconfig/files "$work/files"
  # One time for every file, so that what the page shows of a file's time is the same each run.
  find "$work/files" -exec touch -h -d '2026-12-01 12:00:00 UTC' {} +
  echo '```console'
  echo "\$ $1"
  (
    cd "$work/files" && PATH=$work/bin:$PATH && export TZ=UTC || exit
    if [ -n "$setup" ]; then eval "$setup" >"$work/setup" 2>&1 || exit 199; fi
    eval "$rest"
  ) >"$work/out" 2>&1 </dev/null || status=$?
  if [ "$status" = 199 ]; then
    {
      echo "gen-aiconfig-docs: the set-up of an example failed: $setup"
      sed 's/^/  /' "$work/setup"
    } >&2
    exit 1
  fi
  # Literal text, not a pattern: the folder's name holds no newline.
  awk -v from="$work/files" -v to=/home/player '{
    while ((i = index($0, from)) > 0) $0 = substr($0, 1, i - 1) to substr($0, i + length(from))
    print
  }' "$work/out"
  [ "$status" = 0 ] || echo "[exit status $status]"
  echo '```'
}

# commands_table: the table of the commands, from the program's help. A "|" in a cell is written
# "\|", so that it does not end the cell.
commands_table() {
  local name names
  names=$("$program" help | awk '/^Commands:$/ { on = 1; next } /^$/ { on = 0 } on { print $1 }')
  [ -n "$names" ] || {
    echo "gen-aiconfig-docs: \"aiconfig help\" lists no commands" >&2
    exit 1
  }
  echo '| command | does | exit status |'
  echo '|---|---|---|'
  for name in $names; do
    "$program" help "$name" | awk '
      function cell(text) { gsub(/\|/, "\\|", text); return text }
      NR == 1 { sub(/^Usage: /, ""); usage = $0 }
      NR == 3 { summary = $0 }
      /^Exit statuses:$/ { on = 1; next }
      on && /^$/ { on = 0 }
      on {
        code = $1
        sub(/^ *[0-9]+  /, "")
        statuses = statuses (statuses == "" ? "" : "; ") code " " $0
      }
      END { printf "| `%s` | %s | %s |\n", cell(usage), cell(summary), cell(statuses) }'
  done
}

new=$work/aiconfig.md
# state: text, after (the line after an example's marker: its old block, if any, starts
# there), old (inside the old block, skipped), table (inside the old table of the commands,
# skipped up to its end).
state=text
while IFS= read -r line || [ -n "$line" ]; do
  case $state in
    table)
      [ -z "$line" ] || continue
      state=text
      ;;
    old)
      case $line in '```'*) state=text ;; esac
      continue
      ;;
    after)
      state=text
      case $line in '```'*)
        state=old
        continue
        ;;
      esac
      ;;
  esac
  printf '%s\n' "$line"
  case $line in
    '<!-- run: '*' -->')
      command=${line#'<!-- run: '}
      example "${command%' -->'}"
      state=after
      ;;
    '<!-- commands: '*' -->')
      commands_table
      state=table
      ;;
  esac
done <"$doc" >"$new"

if [ "$check" = 1 ]; then
  if ! diff -u "$doc" "$new" >"$work/diff"; then
    head -n 60 "$work/diff"
    echo "gen-aiconfig-docs: $doc does not show what today's aiconfig prints;" \
      "regenerate it: bash scripts/gen-aiconfig-docs.sh" >&2
    exit 1
  fi
  echo "$doc shows what today's aiconfig prints"
else
  cp "$new" "$doc"
  echo "gen-aiconfig-docs: wrote $doc"
fi
