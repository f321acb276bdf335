#!/usr/bin/env bash
# Runs the Windows build's test suite under Wine: a fresh Wine prefix for this run (its
# prompts to download Mono and Gecko switched off, since there is no network), a virtual X
# server only for the tests that open a window, every test binary under ctest, and one
# closing line with the GoogleTest counts of all binaries together.
#   tools/windows-test.sh [BUILD_DIR] [JOBS]
set -euo pipefail
build=${1:-build-windows}
jobs=${2:-4}
[[ -d "$build" ]] || { echo "no Windows build in $build (make windows)" >&2; exit 1; }

# The tests that open a window need the virtual X server from the start: the Wine server and
# the desktop process that making the prefix starts serve every test, the windows included.
if [[ -z "${DISPLAY:-}" ]] &&
  ctest --test-dir "$build" -N -L window 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export WINEARCH=win64

# The prefix is made once, before the tests start side by side, by a Wine server that stays
# for the whole run with the system processes it starts (services, devices): started by a
# test instead, they would hold on to that test's output, and its run would last until the
# last test ended.
wineserver -p >/dev/null 2>&1 </dev/null
wineboot --init >/dev/null 2>&1 </dev/null

# Every executable is self-contained: it imports only DLLs of the system (those of the
# prefix's system32), and never WinINet, which the HTTP client loads by name at run time.
system32="$prefix/drive_c/windows/system32"
while IFS= read -r -d '' exe; do
  while read -r dll; do
    lower=${dll,,}
    if [[ "$lower" == wininet.dll || ! -e "$system32/$lower" ]]; then
      echo "$exe imports $dll, which is not a system DLL or must be loaded at run time" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$build" -name '*.exe' -not -path '*/CMakeFiles/*' -print0)

# The zip holds exactly its four files, and its launcher runs the service and a program
# pointed at it, then stops the service: tried with a probe in the program's place, which
# writes down the hosts that it was given and the service's answer to one of them.
zip=$(readlink -f "$build/quenlor-windows.zip")
listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
expected="README.txt quenlor-sample-service.exe quenlor-sample.cmd quenlor.exe "
if [[ "$listed" != "$expected" ]]; then
  echo "$zip holds \"$listed\", not \"$expected\"" >&2
  exit 1
fi
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-zip.XXXXXX")
trap 'cleanup; rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
cp "$build/tests/launcher_probe.exe" "$unpacked/quenlor.exe"
timeout 60 wine cmd /c "$(winepath -w "$unpacked/quenlor-sample.cmd")" </dev/null >/dev/null 2>&1 || true
probe=$(tr -d '\r' <"$unpacked/launcher-probe.txt" 2>/dev/null || true)
address=$(sed -n 's/^QUENLOR_TICKET_HOST=//p' <<<"$probe")
port=${address#127.0.0.1:}
wanted="QUENLOR_TICKET_HOST=127.0.0.1:$port
QUENLOR_WEATHER_HOST=127.0.0.1:$port
QUENLOR_WEATHER_MOBILE_HOST=127.0.0.1:$port
QUENLOR_HOME_PAGE=http://127.0.0.1:$port/
answer=HTTP/1.1 200 OK"
if [[ ! "$port" =~ ^[0-9]+$ || "$probe" != "$wanted" ]]; then
  echo "the zip's launcher gave the program \"$probe\"" >&2
  exit 1
fi
for ((tries = 0; ; ++tries)); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  if ((tries == 20)); then
    echo "the zip's launcher left the sample service running on port $port" >&2
    exit 1
  fi
  sleep 0.1
done
echo "The zip's launcher ran the service on port $port, the program against it, and stopped it."

log="$build/windows-test.log"
status=0
(
  cd "$build"
  ctest -V -j "$jobs" </dev/null
) >"$log" 2>&1 || status=$?
grep -aE '^ *[0-9]+/[0-9]+ Test|tests passed|tests failed' "$log" || true
[[ $status -eq 0 ]] || grep -aE -A12 'Failure$|\[  FAILED  \]' "$log" | head -300

# Each binary's own closing lines, added up.
passed=0
failed=0
while read -r count; do passed=$((passed + count)); done < <(
  grep -aoE '\[  PASSED  \] [0-9]+ tests?\.' "$log" | grep -oE '[0-9]+')
while read -r count; do failed=$((failed + count)); done < <(
  grep -aoE '[0-9]+ FAILED TESTS?$' "$log" | grep -oE '^[0-9]+')
echo "Wine: $passed passed, $failed failed"
exit $status
