#!/usr/bin/env bash
# Runs the Win32 window's screen-fit test (win32_dpi_test.exe) under Wine on a screen of its
# own size and system DPI:
#   win32_screen_fit.sh TEST.exe WIDTHxHEIGHT DPI
# The screen is a Wine desktop of that size on the suite's X server, in a copy of the
# suite's prefix with that DPI set: a desktop's screen size stays with the prefix's running
# server, which the suite keeps alive for its other tests, and another X server's size would
# not reach the test through it.
set -euo pipefail
exe=$1
size=$2
dpi=$3
key='HKCU\Control Panel\Desktop'

copy=$(mktemp -d "${TMPDIR:-/tmp}/quenlor-fit-prefix.XXXXXX")
cleanup() {
  WINEPREFIX="$copy" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$copy"
}
trap cleanup EXIT
cp -a "${WINEPREFIX:-$HOME/.wine}/." "$copy/"
export WINEPREFIX="$copy"
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

# The desktop's starter does not hand the test's exit status on: its summary says it.
output=$(wine explorer "/desktop=quenlor-fit-$size,$size" "$exe" --gtest_filter='*ScreenFitTest.*' \
  </dev/null 2>&1 | tr -d '\r')
echo "$output"
grep -q "^screen $size, $dpi DPI," <<<"$output" || { echo "the test did not run on $size at $dpi DPI" >&2; exit 1; }
grep -q '^\[  PASSED  \] 2 tests' <<<"$output" && ! grep -q '^\[  FAILED  \]' <<<"$output"
