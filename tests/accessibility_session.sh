#!/usr/bin/env bash
# Runs a test binary the way a screen reader's desktop runs a program: on an X server and
# in a D-Bus session of its own (both started here, ended with the test) with the
# accessibility bus up, so that Qt's accessibility bridge connects to it and reports to it.
#   tests/accessibility_session.sh [--orca] <test binary> [arguments...]
# With --orca the screen reader Orca runs in the session too, started before the test,
# headless, writing what it presents to the file named by QUENLOR_ORCA_DEBUG_FILE. When it
# cannot start, QUENLOR_ORCA_MISSING says why and the test is run all the same (to skip).
set -euo pipefail
if [[ -z "${QUENLOR_IN_A11Y_SESSION:-}" ]]; then
  # A runtime folder of the session's own, set before its bus starts: the bus hands it to
  # the accessibility bus's launcher, which puts its socket there. Sessions side by side
  # (ctest runs them in parallel) that shared the user's folder took each other's socket.
  export QUENLOR_IN_A11Y_SESSION=1
  QUENLOR_A11Y_SCRATCH=$(mktemp -d)
  export QUENLOR_A11Y_SCRATCH XDG_RUNTIME_DIR="$QUENLOR_A11Y_SCRATCH/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  status=0
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@" || status=$?
  rm -rf "$QUENLOR_A11Y_SCRATCH"
  exit "$status"
fi
scratch=$QUENLOR_A11Y_SCRATCH
with_orca=
if [[ "${1:-}" == "--orca" ]]; then
  with_orca=1
  shift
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
if [[ -z "$with_orca" ]]; then
  exec "$@"
fi

# Orca, with settings of its own (none of the user's), in the session's runtime folder. It
# is up once it has said so: "Screen reader on." is among what it presents, speech server
# or not. Generous: a loaded machine of two cores takes its time to start it.
trap 'if [[ -n "${orca_pid:-}" ]]; then kill "$orca_pid" 2>/dev/null || true; wait "$orca_pid" 2>/dev/null || true; fi' EXIT
mkdir -m 700 "$scratch/prefs"
# Without a speech server: Orca still writes down all it would say, and no synthesizer
# (which, without a sound device, can hang its client) is started.
cat >"$scratch/prefs/user-settings.conf" <<'SETTINGS'
{"general": {"speechServerFactory": "no-speech-server"},
 "profiles": {"default": {"profile": ["Default", "default"],
                          "speechServerFactory": "no-speech-server"}},
 "pronunciations": {}, "keybindings": {}}
SETTINGS
# Its debug file is written line by line, so that what it presented is there at once.
cat >"$scratch/prefs/orca-customizations.py" <<'CUSTOMIZATIONS'
import orca.debug
import orca.settings
orca.settings.speechFactoryModules = []
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
CUSTOMIZATIONS
export QUENLOR_ORCA_DEBUG_FILE="$scratch/orca-debug.txt"
if ! command -v orca >/dev/null; then
  export QUENLOR_ORCA_MISSING="orca is not installed"
else
  # Orca runs once per user on the whole machine: it will not start beside another, and its
  # --replace would kill the user's own screen reader. Sessions of other test runs take
  # turns through a lock held until this session ends; a screen reader of the user's own
  # makes ours refuse to start, and the test that needs it is skipped.
  exec 9>"${TMPDIR:-/tmp}/quenlor-orca-$(id -u).lock"
  flock -w 900 9 || true
  orca -u "$scratch/prefs" --debug-file "$QUENLOR_ORCA_DEBUG_FILE" \
    >"$scratch/orca-output.txt" 2>&1 &
  orca_pid=$!
  for _ in $(seq 600); do
    if grep -q "SPEECH OUTPUT: 'Screen reader on." "$QUENLOR_ORCA_DEBUG_FILE" 2>/dev/null; then
      break
    fi
    if ! kill -0 "$orca_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! grep -q "SPEECH OUTPUT: 'Screen reader on." "$QUENLOR_ORCA_DEBUG_FILE" 2>/dev/null; then
    export QUENLOR_ORCA_MISSING="orca did not start: $(tail -n 3 "$scratch/orca-output.txt" | tr '\n' ' ')"
  fi
fi
"$@"
