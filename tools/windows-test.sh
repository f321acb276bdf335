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

# The prefix is made once, before the tests start side by side.
wineboot --init >/dev/null 2>&1 </dev/null || wine64 wineboot --init >/dev/null 2>&1 </dev/null
wineserver -w

log="$build/windows-test.log"
status=0
(
  cd "$build"
  if ctest -N -L window 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
    xvfb-run -a ctest -V -j "$jobs" </dev/null
  else
    ctest -V -j "$jobs" </dev/null
  fi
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
