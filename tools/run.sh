#!/usr/bin/env bash
# `make run`: starts the sample service on the loopback interface, runs the program
# against it, and stops the service when the program's window is closed.
# Usage: tools/run.sh <build-dir>
set -euo pipefail

build=${1:-build}
service="$build/quenlor-sample-service"
program="$build/quenlor"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "make run needs a display: DISPLAY and WAYLAND_DISPLAY are both empty." >&2
  exit 1
fi
for binary in "$service" "$program"; do
  if [[ ! -x "$binary" ]]; then
    echo "make run: $binary is missing; build first." >&2
    exit 1
  fi
done

service_pid=""
stop_service() {
  if [[ -n "$service_pid" ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
    service_pid=""
  fi
}
trap stop_service EXIT

# Starts the service on port $1 and reads its "listening on" line into $listening;
# fails when the service does not come up within ten seconds (a port that is taken).
start_service() {
  listening=""
  coproc SERVICE { exec "$service" --port "$1" 2>/dev/null; }
  service_pid=$SERVICE_PID
  if read -r -t 10 listening <&"${SERVICE[0]}" && [[ "$listening" == "listening on "* ]]; then
    return 0
  fi
  stop_service
  return 1
}

# The program's compiled defaults point at 127.0.0.1:8306; when that port is taken,
# any free port will do and the program is pointed there.
if ! start_service 8306; then
  start_service 0 || { echo "make run: the sample service did not start." >&2; exit 1; }
  address=${listening#listening on }
  export QUENLOR_TICKET_HOST="$address"
  export QUENLOR_WEATHER_HOST="$address"
  export QUENLOR_WEATHER_MOBILE_HOST="$address"
  export QUENLOR_HOME_PAGE="http://$address/"
fi
echo "Sample service ${listening}"

status=0
"$program" || status=$?
exit "$status"
