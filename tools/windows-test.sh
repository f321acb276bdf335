#!/usr/bin/env bash
# Runs the Windows builds' test suites under Wine, one architecture after the other: a fresh
# Wine prefix for this run (its prompts to download Mono and Gecko switched off, since
# there is no network; a 64-bit prefix, which runs the 32-bit programs too), a virtual X
# server only when a test opens a window, every test binary under ctest, and one closing
# line with the GoogleTest counts of all binaries together.
#   tools/windows-test.sh [TOP] [JOBS] [ARCH...]
# TOP holds one build folder for each architecture (build-windows/x86_64, build-windows/i686;
# by default both). An architecture whose build is missing, or whose programs Wine cannot
# start (no 32-bit Wine), fails the run.
set -euo pipefail
top=${1:-build-windows}
jobs=${2:-4}
arches=("${@:3}")
[[ ${#arches[@]} -gt 0 ]] || arches=(x86_64 i686)
for arch in "${arches[@]}"; do
  [[ -d "$top/$arch" ]] || { echo "no Windows build in $top/$arch (make windows)" >&2; exit 1; }
done

# The tests that open a window need the virtual X server from the start: the Wine server and
# the desktop process that making the prefix starts serve every test, the windows included.
# Its screen holds the main window at twice its 96-DPI size.
if [[ -z "${DISPLAY:-}" ]] &&
  ctest --test-dir "$top/${arches[0]}" -N -L window 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  exec xvfb-run -a -s "-screen 0 1920x1280x24" bash "$0" "$@"
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
unpacked=
trap 'cleanup; [[ -z "$unpacked" ]] || rm -rf "$unpacked"' EXIT
export WINEPREFIX="$prefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=-all
export WINEARCH=win64

# The prefix is made once, before the tests start side by side, by a Wine server that stays
# for the whole run with the system processes it starts (services, devices): started by a
# test instead, they would hold on to that test's output, and its run would last until the
# last test ended.
wineserver -p >/dev/null 2>&1 </dev/null
wineboot --init >/dev/null 2>&1 </dev/null
# The virtual X server has no window manager. A top-level window handed to one would, each
# time it is hidden or destroyed, be waited on for 2 seconds for a withdrawal that no one
# confirms: Wine's X11 driver keeps the windows to itself instead.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null

fail() {
  echo "$arch: $*" >&2
  exit 1
}

# The version (that of the newest release in the metadata) and the licence's holder that
# every executable's version resource names.
source_dir=$(dirname "$0")/..
version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$source_dir/data/example.quenlor.Quenlor.metainfo.xml" | head -n 1)
copyright=$(grep -m 1 '^Copyright ' "$source_dir/LICENSE")
company=${copyright#Copyright (c) [0-9][0-9][0-9][0-9] }

# The strings of an executable's version resource, one "Name=value" a line.
version_strings() {
  wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
    tr -c '[:print:]' '\n' | grep -v '^.\?$' |
    awk 'previous != "" { print previous "=" $0; previous = ""; next }
         /^(CompanyName|FileDescription|FileVersion|LegalCopyright|ProductName|ProductVersion)$/ {
           previous = $0 }'
}

# The program and the service each carry their own version resource, and the program the
# icon in all its sizes.
check_identity() {
  local build=$1 exe strings name
  for exe in quenlor.exe quenlor-sample-service.exe; do
    strings=$(version_strings "$build/$exe")
    for name in "ProductName=Quenlor" "FileVersion=$version" "ProductVersion=$version" \
      "CompanyName=$company" "LegalCopyright=$copyright"; do
      grep -Fqx "$name" <<<"$strings" || fail "the version resource of $exe lacks $name: $strings"
    done
    grep -q '^FileDescription=Quenlor' <<<"$strings" ||
      fail "the version resource of $exe has no FileDescription of its own: $strings"
  done
  local sizes
  wrestool -x --type=group_icon --name=1 "$build/quenlor.exe" >"$prefix/quenlor.ico"
  sizes=$(icotool -l "$prefix/quenlor.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [[ "$sizes" == "16 24 32 48 256 " ]] || fail "the icon of quenlor.exe has the sizes \"$sizes\""
}

passed_total=0
failed_total=0
status=0

# One architecture's build: its programs start, its executables, its zip and its launcher,
# its installer (tools/windows-msi-test.sh), then its whole test suite.
test_build() {
  local arch=$1 build=$top/$1
  local objdump=$arch-w64-mingw32-objdump format=pei-x86-64 system32=system32
  if [[ $arch == i686 ]]; then
    format=pei-i386
    system32=syswow64
  fi
  system32="$prefix/drive_c/windows/$system32"
  echo "==== $arch"

  # The build's programs start: a 32-bit one needs 32-bit Wine (wine32), without which
  # every test of this build would fail for the same reason.
  local usage
  usage=$(timeout 60 wine "$build/quenlor-sample-service.exe" --no-such-option 2>&1 </dev/null || true)
  if ! grep -q '^usage: ' <<<"$usage"; then
    head -5 <<<"$usage" >&2
    [[ $arch != i686 ]] ||
      echo "32-bit programs need 32-bit Wine: tools/install-deps.sh windows installs wine32:i386" >&2
    fail "Wine cannot start $build/quenlor-sample-service.exe"
  fi

  # Every executable is of the build's architecture and self-contained: it imports only
  # DLLs of the system (those of the prefix's system folder for its architecture), and
  # never WinINet, which the HTTP client loads by name at run time.
  local exe dll lower
  while IFS= read -r -d '' exe; do
    "$objdump" -f "$exe" | grep -q "file format $format\$" ||
      fail "$exe is not an $arch executable: $("$objdump" -f "$exe" | grep 'file format')"
    while read -r dll; do
      lower=${dll,,}
      if [[ "$lower" == wininet.dll || ! -e "$system32/$lower" ]]; then
        fail "$exe imports $dll, which is not a system DLL or must be loaded at run time"
      fi
    done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  done < <(find "$build" -name '*.exe' -not -path '*/CMakeFiles/*' -print0)

  check_identity "$build"

  # The zip holds exactly its files, and its launcher runs the service and a program
  # pointed at it, then stops the service: tried with a probe in the program's place, which
  # writes down the hosts that it was given and the service's answer to one of them.
  local zips zip listed expected
  zips=("$build"/quenlor-*-windows-"$arch".zip)
  [[ ${#zips[@]} -eq 1 && -f "${zips[0]}" ]] ||
    fail "$build holds no one quenlor-VERSION-windows-$arch.zip: ${zips[*]}"
  zip=$(readlink -f "${zips[0]}")
  listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
  expected="LICENSE.txt README.txt quenlor-sample-service.exe quenlor-sample.cmd quenlor.exe "
  [[ "$listed" == "$expected" ]] || fail "$zip holds \"$listed\", not \"$expected\""
  unpacked=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-zip.XXXXXX")
  (cd "$unpacked" && cmake -E tar xf "$zip")
  cp "$build/tests/launcher_probe.exe" "$unpacked/quenlor.exe"
  timeout 60 wine cmd /c "$(winepath -w "$unpacked/quenlor-sample.cmd")" </dev/null >/dev/null 2>&1 || true
  local probe address port wanted tries
  probe=$(tr -d '\r' <"$unpacked/launcher-probe.txt" 2>/dev/null || true)
  rm -rf "$unpacked"
  unpacked=
  address=$(sed -n 's/^QUENLOR_TICKET_HOST=//p' <<<"$probe")
  port=${address#127.0.0.1:}
  wanted="QUENLOR_TICKET_HOST=127.0.0.1:$port
QUENLOR_WEATHER_HOST=127.0.0.1:$port
QUENLOR_WEATHER_MOBILE_HOST=127.0.0.1:$port
QUENLOR_HOME_PAGE=http://127.0.0.1:$port/
answer=HTTP/1.1 200 OK"
  [[ "$port" =~ ^[0-9]+$ && "$probe" == "$wanted" ]] ||
    fail "the zip's launcher gave the program \"$probe\""
  for ((tries = 0; ; ++tries)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
    ((tries < 20)) || fail "the zip's launcher left the sample service running on port $port"
    sleep 0.1
  done
  echo "The zip's launcher ran the service on port $port, the program against it, and stopped it."

  bash "$source_dir/tools/windows-msi-test.sh" "$build" "$version" || exit 1

  local log="$build/windows-test.log" run=0 passed=0 failed=0 count
  # A test that fails or hangs is run once more: Wine's 32-bit window programs now and then
  # hang past their last test (the browser and main-window tests have, each a time in many
  # runs); the first run's output stays in the log, so a retried test can be seen there.
  (
    cd "$build"
    ctest -V -j "$jobs" --repeat until-pass:2 </dev/null
  ) >"$log" 2>&1 || run=$?
  grep -aE '^ *[0-9]+/[0-9]+ Test|tests passed|tests failed' "$log" || true
  [[ $run -eq 0 ]] || grep -aE -A12 'Failure$|\[  FAILED  \]' "$log" | head -300

  # Each binary's own closing lines, added up.
  while read -r count; do passed=$((passed + count)); done < <(
    grep -aoE '\[  PASSED  \] [0-9]+ tests?\.' "$log" | grep -oE '[0-9]+')
  while read -r count; do failed=$((failed + count)); done < <(
    grep -aoE '[0-9]+ FAILED TESTS?$' "$log" | grep -oE '^[0-9]+')
  echo "$arch under Wine: $passed passed, $failed failed"
  # A suite that ran no test has not passed.
  ((passed > 0)) || run=1
  passed_total=$((passed_total + passed))
  failed_total=$((failed_total + failed))
  [[ $run -eq 0 ]] || status=1
}

for arch in "${arches[@]}"; do
  test_build "$arch"
done
echo "Wine: $passed_total passed, $failed_total failed"
exit $status
