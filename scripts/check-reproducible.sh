#!/bin/bash
# Builds the release archives twice from clean clones of the committed HEAD, one after the
# other, as scripts/release.sh builds them (the release configuration, tests included), and
# compares them byte for byte. The second build varies what could make another machine's
# archives differ:
#   another folder and depth, umask 077 instead of 022 (both set before the clone), another
#   time zone, a locale that sorts and formats differently (tr_TR.UTF-8, made by setup.sh),
#   another user with another HOME, and ZIPOPT, TAR_OPTIONS, GZIP, CFLAGS, CXXFLAGS and LDFLAGS
#   set to values that change the archives wherever they leak into the build.
# Then it checks what they hold: exactly the files their README lists, the README with CR LF made
# from the guide and naming the commit, the native aiconfig statically linked, showing the
# version, installing its archive's files, knowing its proxy and ending by itself on files made
# to exhaust it, the desktop launcher valid and starting the menu of the archive's own aiconfig (tests/aiconfig/limits/run_limits.sh). When this checkout is clean and
# has a win32 build, the Windows files in the archive are also compared with the ones it installs
# (the files the tests ran).
# Prints PASS/FAIL lines and "N passed, N failed"; exit status 0 only when all passed.
#   bash scripts/check-reproducible.sh      (KIT_REPRO_KEEP=1 keeps the two clones)
# The other user, ai-kit-build, is made on first use (root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
commit=$(git rev-parse HEAD)
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
work=$(mktemp -d /tmp/kit-repro.XXXXXX)
# The second build's files belong to the other user and are private to it.
[ "${KIT_REPRO_KEEP:-0}" = 1 ] || trap '"${as_root[@]}" rm -rf -- "$work"' EXIT
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes in this checkout are not part of the check (HEAD $commit)"

passed=0
failed=0
result() { # result OK|NO TEXT
  if [ "$1" = OK ]; then echo "PASS $2"; passed=$((passed + 1)); else echo "FAIL $2"; failed=$((failed + 1)); fi
}
give_up() {
  result NO "$1"
  echo "$passed passed, $failed failed"
  exit 1
}

user=ai-kit-build
locale=tr_TR.UTF-8
id -u "$user" >/dev/null 2>&1 ||
  "${as_root[@]}" useradd --system --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$user" || give_up "cannot make the build user $user"
locale -a | grep -qix 'tr_TR.utf8' || give_up "locale $locale is missing: run bash scripts/setup.sh"

# Both clones come from one bundle of HEAD that the other user can read.
chmod 755 "$work"
git bundle create -q "$work/head.bundle" HEAD
chmod 644 "$work/head.bundle"

# build DIR UMASK [ENV...]: clone with that umask, then make the archives as scripts/release.sh
# does, with the given environment. As another user when USER=name is among the settings.
build() {
  local dir=$1 mask=$2 start=$(date +%s) as=() who="" home=""
  shift 2
  for setting in "$@"; do
    case $setting in
      USER=*) who=${setting#USER=} ;;
      HOME=*) home=${setting#HOME=} ;;
    esac
  done
  mkdir -p "$(dirname "$dir")" ${home:+"$home"}
  if [ -n "$who" ]; then
    as=("${as_root[@]}" runuser -u "$who" --)
    "${as_root[@]}" chown "$who" "$(dirname "$dir")" ${home:+"$home"}
  fi
  if ! "${as[@]}" env "$@" bash -c 'umask "$1" && git -c advice.detachedHead=false clone -q "$2" "$3" &&
      cd "$3" && git checkout -q --detach "$4" && bash scripts/release.sh' \
    build "$mask" "$work/head.bundle" "$dir" "$commit" >"$dir.log" 2>&1; then
    tail -n 30 "$dir.log"
    give_up "release build in $dir"
  fi
  # The other user's archives, private by its umask, for the comparison below.
  [ -z "$who" ] || { "${as_root[@]}" chmod a+rx "$dir" && "${as_root[@]}" chmod -R a+rX "$dir/out"; }
  echo "built in $dir at $(date -u +%H:%M:%S) UTC ($(($(date +%s) - start)) s): $*"
}
first=$work/one/ai-control-kit
second=$work/second-build/elsewhere/kit
hostile=(ZIPOPT=-0 TAR_OPTIONS=--mode=a+w GZIP=--rsyncable
  CFLAGS="-fno-inline -g" CXXFLAGS="-D_GLIBCXX_ASSERTIONS -fno-inline -g" LDFLAGS=-Wl,--build-id)
build "$first" 022 TZ=UTC LC_ALL=C.UTF-8
sleep 2
build "$second" 077 TZ=America/St_Johns LC_ALL=$locale LANG=$locale USER=$user LOGNAME=$user \
  HOME="$work/second-build/home" "${hostile[@]}"

# Two independent builds: neither compiled through a compiler cache (the test builds use one).
for dir in "$first" "$second"; do
  # The second build's folder is private to its user.
  cached=$("${as_root[@]}" grep -h '^CMAKE_C\(XX\)\?_COMPILER_LAUNCHER:[A-Z]*=.' \
    "$dir"/build/win32/CMakeCache.txt "$dir"/build/linux-release/CMakeCache.txt 2>/dev/null || true)
  if [ -z "$cached" ] && "${as_root[@]}" test -f "$dir/build/win32/CMakeCache.txt" &&
    "${as_root[@]}" test -f "$dir/build/linux-release/CMakeCache.txt"; then
    result OK "the build in $dir compiled without a compiler cache"
  else
    result NO "the build in $dir has a compiler launcher or no configuration: ${cached:-none found}"
  fi
done

for f in $(cd "$first/out/release" && ls); do
  a=$first/out/release/$f
  b=$second/out/release/$f
  if cmp -s "$a" "$b"; then
    result OK "$f identical in both builds: $(stat -c %s "$a") bytes, sha256 $(sha256sum <"$a" | cut -d' ' -f1)"
  else
    result NO "$f differs: $(stat -c %s "$a") and $(stat -c %s "$b") bytes"
    # Which entries differ, for the diagnosis.
    mkdir -p "$work/x1/$f" "$work/x2/$f"
    case "$f" in
      *.zip) unzip -q "$a" -d "$work/x1/$f"; unzip -q "$b" -d "$work/x2/$f" ;;
      *.tar.gz) tar xzf "$a" -C "$work/x1/$f"; tar xzf "$b" -C "$work/x2/$f" ;;
    esac
    diff -r "$work/x1/$f" "$work/x2/$f" | sed 's/^/    /' || true
    case "$f" in
      *.zip) diff <(zipinfo -v "$a" | grep -v '^Archive:') <(zipinfo -v "$b" | grep -v '^Archive:') ;;
      *.tar.gz) diff <(tar tvzf "$a") <(tar tvzf "$b") ;;
    esac | head -n 40 | sed 's/^/    /' || true
  fi
done
[ -n "$(ls "$first/out/release")" ] || result NO "no archives made"

# What the archives hold.
release=$first/out/release
version=$(sed -n 's/^project(ai_control_kit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$release/ai-control-kit-$version-win32.zip
tgz=$release/ai-control-kit-$version-linux-x86_64.tar.gz
# Each archive holds exactly the files its README lists ("Files of ARCHIVE:", one per line).
readme_zip=$(unzip -p "$zip" ai-control-kit-README.txt 2>/dev/null | tr -d '\r')
listed_in_readme() { # listed_in_readme ARCHIVE_NAME: the README's list for it, one line
  # awk reads a here-string: a writer into a pipe would die of SIGPIPE when awk stops early.
  awk -v head="Files of $1:" '$0 == head {on = 1; next} on && /^$/ {exit} on {print $1}' <<<"$readme_zip" | tr '\n' ' '
}
listed=$(unzip -Z1 "$zip" 2>/dev/null | tr '\n' ' ')
expected=$(listed_in_readme "$(basename "$zip")")
[ -n "$listed" ] && [ "$listed" = "$expected" ] && result OK "the zip holds exactly the README's list: $listed" ||
  result NO "the zip holds: $listed; its README lists: $expected"
top=ai-control-kit-$version-linux-x86_64
listed=$(tar tzf "$tgz" 2>/dev/null | tr '\n' ' ')
expected=$(listed_in_readme "$(basename "$tgz")")
[ -n "$listed" ] && [ "$listed" = "$expected" ] && result OK "the tar.gz holds exactly the README's list: $listed" ||
  result NO "the tar.gz holds: $listed; its README lists: $expected"
if unzip -p "$zip" ai-control-kit-README.txt | grep -q . && ! unzip -p "$zip" ai-control-kit-README.txt | grep -qv $'\r$'; then
  result OK "ai-control-kit-README.txt in the zip: every line ends in CR LF"
else
  result NO "ai-control-kit-README.txt in the zip has lines without CR LF"
fi
printf '%s\n' "$readme_zip" | cmp -s - <(git show "$commit:docs/player-guide.txt" | sed "s/@VERSION@/$version/g; s/@COMMIT@/$commit/g") &&
  result OK "ai-control-kit-README.txt is docs/player-guide.txt, naming commit $commit" ||
  result NO "ai-control-kit-README.txt is not docs/player-guide.txt with version $version and commit $commit"
tar xzOf "$tgz" "$top/ai-control-kit-README.txt" | cmp -s - <(printf '%s\n' "$readme_zip") &&
  result OK "both archives carry the same guide" || result NO "the archives' guides differ"
mkdir -p "$work/native"
tar xzf "$tgz" -C "$work/native"
native=$work/native/$top/aiconfig
if [ -x "$native" ] && ! readelf -l "$native" | grep -q INTERP && "$native" --version | grep -qF "$version"; then
  result OK "the native aiconfig is statically linked and says $("$native" --version | head -n 1)"
else
  result NO "the native aiconfig is not a static program that shows version $version"
fi
# The native aiconfig knows the proxy of its own release, and installs from its folder.
mkdir -p "$work/game"
printf 'game module\n' >"$work/game/VAVIra.dll"
# The tests' switch to stop a run after a step is not in a player's program: set, it changes
# nothing, and the install goes on to its end.
knows=NO
if AICONFIG_STOP_AFTER_STEP=2 "$native" install "$work/game" >"$work/install.log" 2>&1 &&
  cmp -s "$work/game/Ostrel_Dll.dll" "$work/native/$top/Ostrel_Dll.dll"; then
  # Its exit status is 2 here: the stand-in VAVIra.dll is no program.
  "$native" doctor --json "$work/game" >"$work/doctor.json" 2>&1 || true
  grep -q '"message": "Ostrel_Dll.dll is the proxy of this kit' "$work/doctor.json" && knows=OK
fi
if [ "$knows" = OK ]; then
  result OK "the native aiconfig installs the archive's files and knows its proxy"
else
  result NO "the native aiconfig did not install its archive's files or know its proxy"
  sed 's/^/    /' "$work/install.log" "$work/doctor.json" 2>/dev/null || true
fi
# Every file of the archive's game folder in place, each as the archive holds it, after that
# run with the switch set.
whole=OK
for f in $(cd "$work/native/$top" && find . -type f ! -name aiconfig ! -name 'ai-control-kit*' | sort); do
  # The kit's settings travel as Core/AIConfig.ai.new; a game folder without settings gets them
  # as Core/AIConfig.ai.
  cmp -s "$work/native/$top/$f" "$work/game/${f%.new}" || { whole=NO; echo "    not installed: $f"; }
done
[ -f "$work/game/.ai-control-kit/record" ] || whole=NO
if [ "$whole" = OK ] && grep -q '^aiconfig: installed ' "$work/install.log"; then
  result OK "AICONFIG_STOP_AFTER_STEP=2 ./aiconfig install: a whole install, the switch unknown"
else
  result NO "AICONFIG_STOP_AFTER_STEP=2 ./aiconfig install did not install every file:"
  sed 's/^/    /' "$work/install.log"
fi
# Nor does any program of either archive hold the switch's name.
mkdir -p "$work/zipped"
unzip -q "$zip" -d "$work/zipped"
hooked=$(grep -l AICONFIG_STOP_AFTER_STEP "$native" "$work/zipped"/*.exe "$work/zipped"/*.dll || true)
[ -z "$hooked" ] && result OK "no program of the archives knows AICONFIG_STOP_AFTER_STEP" ||
  result NO "programs that know AICONFIG_STOP_AFTER_STEP: $hooked"

# The guide's Linux way, in the unpacked archive's folder: ./aiconfig install into a game folder
# whose path has spaces and a quote, then the undo command it prints, pasted into sh as printed,
# puts the folder back as it was.
player_game="$work/my games/Player's Game"
mkdir -p "$player_game"
printf 'game module\n' >"$player_game/VAVIra.dll"
files_of() { /usr/bin/python3 "$root/tests/support/stock.py" "$1"; }
before=$(files_of "$player_game")
pasted=NO
if (cd "$work/native/$top" && ./aiconfig install "$player_game") >"$work/player.log" 2>&1; then
  undo=$(grep -oE "\./aiconfig uninstall '[^']*'(\\\\''[^']*')*" "$work/player.log" | tail -n 1)
  if [ -n "$undo" ] && (cd "$work/native/$top" && sh -c "$undo") >>"$work/player.log" 2>&1 &&
    [ "$(files_of "$player_game")" = "$before" ]; then
    pasted=OK
  fi
fi
if [ "$pasted" = OK ]; then
  result OK "./aiconfig install from the unpacked archive, undone by the command it prints, pasted"
else
  result NO "./aiconfig install from the unpacked archive, or its printed undo command, failed:"
  sed 's/^/    /' "$work/player.log"
fi

# The desktop launcher of the unpacked archive: valid, and what it starts (from another folder,
# with another aiconfig on PATH) is the menu of the archive's own aiconfig.
launcher=$work/native/$top/ai-control-kit.desktop
mkdir -p "$work/decoy"
printf '#!/bin/sh\necho decoy\n' >"$work/decoy/aiconfig"
chmod 755 "$work/decoy/aiconfig"
started=NO
if desktop-file-validate "$launcher" >"$work/desktop.log" 2>&1 &&
  mapfile -t words < <(/usr/bin/python3 "$root/tests/support/desktop_exec.py" "$launcher") &&
  [ ${#words[@]} -gt 0 ] &&
  (cd / && HOME="$work/decoy" PATH="$work/decoy:/usr/bin:/bin" strace -f -qq \
    -e trace=execve,chdir -o "$work/desktop.trace" "${words[@]}" </dev/null) \
    >>"$work/desktop.log" 2>&1 &&
  grep -qF "chdir(\"$work/native/$top\")" "$work/desktop.trace" &&
  grep -qF 'execve("./aiconfig", ["./aiconfig", "menu"]' "$work/desktop.trace" &&
  grep -q '^No game folder found' "$work/desktop.log" && ! grep -q decoy "$work/desktop.log"; then
  started=OK
fi
if [ "$started" = OK ]; then
  result OK "ai-control-kit.desktop is valid and starts the menu of the archive's own aiconfig"
else
  result NO "ai-control-kit.desktop is not valid or does not start the archive's aiconfig menu:"
  sed 's/^/    /' "$work/desktop.log" "$work/desktop.trace" 2>/dev/null || true
fi

# The program a player runs on files made to exhaust it (the optimised build: the sanitizers'
# reservations would not fit the limits of memory these cases set).
if limits=$(bash tests/aiconfig/limits/run_limits.sh "$native" 2>&1); then
  result OK "the native aiconfig ends by itself on files made to exhaust it ($(tail -n 1 <<<"$limits"))"
else
  result NO "the native aiconfig on files made to exhaust it:"
  sed 's/^/    /' <<<"$limits"
fi

# The Windows files in the archive are the ones this checkout's tests ran.
if [ -z "$(git status --porcelain --untracked-files=no)" ] && [ -f build/win32/CMakeCache.txt ]; then
  cmake --build --preset win32 --target aiconfig_editor Ostrel_Dll aiconfig >/dev/null
  cmake --install build/win32 --prefix "$work/installed" >/dev/null
  mkdir -p "$work/unzipped"
  unzip -q "$first"/out/release/*-win32.zip -d "$work/unzipped"
  for f in aiconfig_editor.exe Ostrel_Dll.dll aiconfig.exe Core/AIConfig.ai.new Core/AIDefaultConfig.ai; do
    if cmp -s "$work/installed/${f%.new}" "$work/unzipped/$f"; then
      result OK "$f in the zip is build/win32's"
    else
      result NO "$f in the zip differs from build/win32's"
    fi
  done
else
  echo "note: no clean win32 build here; the archive's files were not compared with it"
fi
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
