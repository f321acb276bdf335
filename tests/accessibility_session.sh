#!/usr/bin/env bash
# Runs a test binary the way a screen reader's desktop runs a program: on an X server and
# in a D-Bus session of its own (both started here, ended with the test) with the
# accessibility bus up, so that Qt's accessibility bridge connects to it and reports to it.
#   tests/accessibility_session.sh <test binary> [arguments...]
set -euo pipefail
if [[ -z "${QUENLOR_IN_A11Y_SESSION:-}" ]]; then
  export QUENLOR_IN_A11Y_SESSION=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
# Ask for the accessibility bus's address: this starts its launcher, and the launcher the
# bus and its registry.
for _ in $(seq 50); do
  if gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# Under AddressSanitizer, the X libraries' own reports are left out (tests/asan-xcb.supp).
# So is the leak check: the GL driver that the X display brings in is unloaded before the
# check runs, so that what it keeps can be told from nothing else (the other window tests,
# headless, check the runtime's leaks).
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:suppressions=$(dirname "$(readlink -f "$0")")/asan-xcb.supp:detect_leaks=0"
fi
exec "$@"
