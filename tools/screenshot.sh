#!/usr/bin/env bash
# Makes docs/screenshot.png from the real window: starts the built program under a virtual
# X server as a new user would (no settings file, no host variable, so that it runs its own
# sample service), waits for its window, and takes the window's picture. Run by hand after
# a change that shows; CI does not run it.
#   tools/screenshot.sh [build-dir] [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=${2:-docs/screenshot.png}

if [[ "${1:-}" != --inside ]]; then
  command -v import >/dev/null ||
    { echo "screenshot: needs ImageMagick's import (apt-get install imagemagick)." >&2; exit 1; }
  [[ -x "$build/quenlor" ]] || { echo "screenshot: $build/quenlor is missing; build first." >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$build" "$output"
fi
build=$2
output=$3

config=$(mktemp -d /tmp/quenlor-screenshot-XXXXXX)
program_pid=
trap '[[ -z "$program_pid" ]] || kill "$program_pid" 2>/dev/null || true; rm -rf "$config"' EXIT
unset QUENLOR_TICKET_HOST QUENLOR_WEATHER_HOST QUENLOR_WEATHER_MOBILE_HOST QUENLOR_HOME_PAGE
export XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb
"$build/quenlor" >"$config/program.log" 2>&1 &
program_pid=$!

window=
for ((tries = 0; tries < 60; ++tries)); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/ "Quenlor": / { print $1; exit }')
  [[ -n "$window" ]] && break
  sleep 0.5
done
[[ -n "$window" ]] || { cat "$config/program.log" >&2; echo "screenshot: no window" >&2; exit 1; }
# The weather page and the banner need a moment to draw.
sleep 4
import -window "$window" "$output"
echo "screenshot: $output ($(identify -format '%wx%h' "$output"))"
