#!/usr/bin/env bash
# Runs the Win32 window's screen-fit test (win32_dpi_test.exe) under Wine on a screen of its
# own size and system DPI:
#   win32_screen_fit.sh TEST.exe WIDTHxHEIGHT DPI
# The screen is a Wine desktop of that size on the suite's X server (the prefix's wineserver
# keeps its desktop on the display it started with, so another X server's size would not
# reach the test); the prefix's DPI setting is set for the run and put back afterwards,
# also when the test fails.
set -euo pipefail
exe=$1
size=$2
dpi=$3
key='HKCU\Control Panel\Desktop'

previous=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
  awk '$1 == "LogPixels" { print $3 }' || true)
restore() {
  if [[ -n "$previous" ]]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((previous))" /f >/dev/null 2>&1 || true
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

# The desktop's starter does not hand the test's exit status on: its summary says it.
output=$(wine explorer "/desktop=quenlor-fit-$size,$size" "$exe" --gtest_filter='*ScreenFitTest.*' \
  </dev/null 2>&1 | tr -d '\r')
echo "$output"
grep -q "^screen $size, $dpi DPI," <<<"$output" || { echo "the test did not run on $size at $dpi DPI" >&2; exit 1; }
grep -q '^\[  PASSED  \] 2 tests' <<<"$output" && ! grep -q '^\[  FAILED  \]' <<<"$output"
