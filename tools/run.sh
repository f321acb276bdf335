#!/usr/bin/env bash
# `make run`: starts the sample service on the loopback interface, runs the program
# against it, and stops the service when the program's window is closed. The work is done
# by the build tree's copy of the launcher that is installed as quenlor-sample.
# Usage: tools/run.sh <build-dir>
set -euo pipefail

build=${1:-build}
launcher="$build/quenlor-sample"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "make run needs a display: DISPLAY and WAYLAND_DISPLAY are both empty." >&2
  exit 1
fi
if [[ ! -x "$launcher" ]]; then
  echo "make run: $launcher is missing; build first." >&2
  exit 1
fi
exec "$launcher"
