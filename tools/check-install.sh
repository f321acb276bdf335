#!/usr/bin/env bash
# Checks what an installation delivers, on a build that is already made:
#   bash tools/check-install.sh install [build-dir]  # `cmake --install` into a temporary folder:
#        the file list, the icons' sizes, desktop-file-validate on the menu entries,
#        appstreamcli on the metadata, the manual page rendered by man; the installed program
#        started headless with a broken settings file (which sets no ticket host, so the
#        program runs the installed sample service); then, under Xvfb, the one menu entry
#        launched as a desktop launches it, its window found, its sample service answering,
#        and the service stopped once the program has ended.
#   bash tools/check-install.sh package [build-dir]  # `make package`: the .deb's file list,
#        permissions and dependencies, a simulated apt installation, and the program started
#        headless from the unpacked package.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:?usage: check-install.sh install|package [build-dir]}
build=${2:-build}

fail() {
  echo "check-install: $*" >&2
  exit 1
}

# Everything that is installed, relative to the prefix.
expected_files() {
  local size
  printf '%s\n' bin/quenlor bin/quenlor-sample libexec/quenlor/quenlor-sample-service \
    share/applications/quenlor.desktop \
    share/metainfo/example.quenlor.Quenlor.metainfo.xml \
    share/icons/hicolor/scalable/apps/quenlor.svg \
    share/man/man1/quenlor.1.gz share/man/man1/quenlor-sample.1.gz \
    share/doc/quenlor/copyright
  for size in 16 22 24 32 48 64 128 256 512; do
    echo "share/icons/hicolor/${size}x${size}/apps/quenlor.png"
  done
}

# Compares the list of files (one a line, relative to the prefix) on stdin with the expected.
check_file_list() {
  local found
  found=$(sort)
  if [[ "$found" != "$(expected_files | sort)" ]]; then
    diff <(expected_files | sort) <(echo "$found") >&2 || true
    fail "$1: the installed files differ from the expected ones (< expected, > found)"
  fi
}

check_icons() {
  local usr=$1 size png
  for size in 16 22 24 32 48 64 128 256 512; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/quenlor.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
      fail "$png is not a ${size}x${size} PNG: $(file -b "$png")"
  done
}

# The copyright file is the licence at the root of the source, whole.
check_licence() {
  cmp -s "$1/share/doc/quenlor/copyright" LICENSE ||
    fail "$1/share/doc/quenlor/copyright is not the licence (LICENSE)"
}

# desktop-file-validate and appstreamcli print hints too; any line from the first, and any
# warning or error from the second, fails the check.
validate_data() {
  local usr=$1 entry report page rendered
  for entry in "$usr"/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z "$report" ]] || fail "desktop-file-validate: $report"
  done
  appstreamcli validate --no-net --no-color "$usr"/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli rejects the metadata"

  page="$usr/share/man/man1/quenlor.1.gz"
  report=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man cannot render $page: $report"
  [[ -z "$report" ]] || fail "man warns about $page: $report"
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in SYNOPSIS DESCRIPTION SETTINGS ENVIRONMENT FILES; do
    grep -q "^$section" <<<"$rendered" || fail "$page has no $section section"
  done
  for word in quenlor.conf XDG_CONFIG_HOME QUENLOR_TICKET_HOST mobile_weather home_page; do
    grep -qF "$word" <<<"$rendered" || fail "$page does not mention $word"
  done
  zcat "$usr/share/man/man1/quenlor-sample.1.gz" | grep -qx '.so man1/quenlor.1' ||
    fail "quenlor-sample.1 does not lead to quenlor.1"
  echo "menu entries, metadata and manual page are valid"
}

# Starts the installed program without a display and with a settings file that has a bad
# value: it must say so on standard error, naming the file, line and key, and keep running.
start_headless() {
  local usr=$1 work=$2 pid config log
  config="$work/config"
  log="$work/headless.log"
  mkdir -p "$config/quenlor"
  printf '[hosts]\nticket = 127.0.0.1:99999\n' >"$config/quenlor/quenlor.conf"
  XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen "$usr/bin/quenlor" >"$log" 2>&1 &
  pid=$!
  sleep 4
  if ! kill -0 "$pid" 2>/dev/null; then
    tail -n 20 "$log" >&2
    fail "the installed program ended within 4 s of its start"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  grep -qF "quenlor: $config/quenlor/quenlor.conf:2: ticket: \"127.0.0.1:99999\" is not a host" \
    "$log" || fail "no line about the broken settings file on standard error"
  grep -qF "quenlor: no ticket host is set; the sample service answers on 127.0.0.1:" "$log" ||
    { tail -n 20 "$log" >&2; fail "the installed program did not start its sample service"; }
  echo "the program starts headless, reports the broken settings file and runs its sample service"
}

# Under Xvfb: "<window id> <pid>" of the window titled "Quenlor", waiting up to 30 s for it
# and for the _NET_WM_PID that the toolkit sets on it.
wait_for_window() {
  local tries window pid
  for ((tries = 0; tries < 60; ++tries)); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/ "Quenlor": / { print $1; exit }')
    if [[ -n "$window" ]]; then
      pid=$(xprop -id "$window" _NET_WM_PID 2>/dev/null | awk '/= [0-9]+$/ { print $3 }')
      if [[ -n "$pid" ]]; then
        echo "$window $pid"
        return 0
      fi
    fi
    sleep 0.5
  done
  return 1
}

# Waits up to 10 s for process $1 to end.
wait_gone() {
  local tries
  for ((tries = 0; tries < 40; ++tries)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.25
  done
  return 1
}

port_open() {
  (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

# Runs under xvfb-run: launches each menu entry the way a desktop does (gio launch, which
# reads Exec, finds the command on PATH and starts it).
menu_entries() {
  local usr=$1 work=$2 window pid address found
  local apps="$usr/share/applications"
  export PATH="$usr/bin:$PATH"
  # The X server of xvfb-run, as on a desktop, whatever the caller chose (CI runs offscreen).
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY

  # A new user's first start: no settings file, no host variable.
  export XDG_CONFIG_HOME="$work/menu-config"
  unset QUENLOR_TICKET_HOST QUENLOR_WEATHER_HOST QUENLOR_WEATHER_MOBILE_HOST QUENLOR_HOME_PAGE
  gio launch "$apps/quenlor.desktop" >"$work/menu-main.log" 2>&1
  found=$(wait_for_window) ||
    { tail -n 20 "$work/menu-main.log" >&2; fail "no Quenlor window after launching quenlor.desktop"; }
  read -r window pid <<<"$found"
  [[ "$(readlink -f "/proc/$pid/exe")" == "$(readlink -f "$usr/bin/quenlor")" ]] ||
    fail "the window of quenlor.desktop is not the installed program's"
  address=$(sed -n 's/^quenlor: no ticket host is set; the sample service answers on \([0-9.:]*\) .*/\1/p' \
    "$work/menu-main.log")
  [[ "$address" == 127.0.0.1:* ]] || fail "the program started from the menu named no sample service"
  port_open "${address%:*}" "${address#*:}" || fail "the sample service at $address is not there"
  xprop -id "$window" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL) = ' ||
    fail "the window of quenlor.desktop carries no icon (_NET_WM_ICON)"
  kill "$pid"
  wait_gone "$pid" || fail "the program did not end on SIGTERM"
  ! port_open "${address%:*}" "${address#*:}" || fail "the sample service outlived the program"
  echo "quenlor.desktop starts the installed program with its icon and a sample service at" \
    "$address, which ends with it (window $window)"
}

if [[ "$mode" == menu-entries ]]; then  # the part that runs under xvfb-run: usr, work
  menu_entries "$2" "$3"
  exit 0
fi

work=$(mktemp -d /tmp/quenlor-check-XXXXXX)
trap 'rm -rf "$work"' EXIT

case "$mode" in
  install)
    usr="$work/root/usr"
    cmake --install "$build" --prefix "$usr" >"$work/install.log" ||
      { cat "$work/install.log" >&2; fail "cmake --install failed"; }
    (cd "$usr" && find . -type f -printf '%P\n') | check_file_list "cmake --install"
    check_icons "$usr"
    check_licence "$usr"
    validate_data "$usr"
    start_headless "$usr" "$work"
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
      bash "$0" menu-entries "$usr" "$work" 2>"$work/xvfb.log" ||
      { tail -n 30 "$work/xvfb.log" >&2; fail "the menu entries under Xvfb failed"; }
    ;;
  package)
    make --no-print-directory package BUILD="$build" >"$work/package.log" 2>&1 ||
      { tail -n 30 "$work/package.log" >&2; fail "make package failed"; }
    deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$work/package.log")
    [[ -f "$deb" ]] || fail "make package names no .deb"
    echo "built $deb ($(stat -c %s "$deb") bytes)"

    dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' |
      check_file_list "$deb"
    bad_modes=$(dpkg-deb --contents "$deb" | awk '
      $2 != "root/root" { print }
      $6 ~ /\/(bin|libexec\/quenlor)\/./ && $1 != "-rwxr-xr-x" { print }
      $6 ~ /\/share\/./ && $1 !~ /^(d|-rw-r--r--)/ { print }')
    [[ -z "$bad_modes" ]] || fail "files of the wrong owner or mode: $bad_modes"

    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
    for package in fonts-arphic-uming qt6-qpa-plugins libc6 libstdc++6 libcurl4 libqt6core6 \
      libqt6widgets6 libqt6webenginewidgets6 libqt6webenginecore6-bin qt6-translations-l10n; do
      grep -Fqx -- "$package" <<<"$names" || fail "the package does not depend on $package"
    done
    grep -q '^libcpp-httplib' <<<"$names" || fail "the package does not depend on cpp-httplib"
    # The computed ones carry the versions that dpkg-shlibdeps found.
    grep -Eq 'libqt6widgets6 \(>= 6\.' <<<"$depends" || fail "no computed version on libqt6widgets6"

    apt-get install --simulate -o Debug::NoLocking=true "$(readlink -f "$deb")" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log" >&2; fail "apt cannot install the package"; }
    grep -q "^Inst quenlor " "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install quenlor"; }
    echo "apt can install it; it would also install: $(grep '^Inst ' "$work/apt.log" | grep -vc '^Inst quenlor ') other packages"

    dpkg-deb --extract "$deb" "$work/root"
    check_licence "$work/root/usr"
    start_headless "$work/root/usr" "$work"
    ;;
  *)
    fail "unknown mode $mode (install or package)"
    ;;
esac
