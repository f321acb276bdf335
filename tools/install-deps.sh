#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only
# those that are missing. Uses sudo when not run as root. The last two lines are for the
# icons, the manual pages and the Debian package, and for checking what is installed.
#   tools/install-deps.sh           the Linux build, its tests, benchmarks and fuzzers
#   tools/install-deps.sh windows   the Windows cross-builds (64- and 32-bit), Wine for both,
#                                   and the tools that make the icon and the installers
# A package manager held by another process is waited for (at most 10 minutes).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  clang clang-format libclang-rt-14-dev llvm-14
  fonts-arphic-uming xvfb xauth dbus-daemon
  librsvg2-bin dpkg-dev file man-db
  desktop-file-utils appstream x11-utils libglib2.0-bin
  at-spi2-core dbus-daemon orca
)
if [[ "${1:-}" == "windows" ]]; then
  # mingw-w64 for both architectures with the POSIX thread model (std::thread,
  # std::mutex), GoogleTest's sources to build for Windows, and Wine with a virtual X
  # server for it, 32-bit Wine (wine32, of the i386 architecture) included; Wine draws the
  # window's Chinese texts with the system's CJK font. The icon's .ico is packed by
  # icotool from the PNGs that rsvg-convert draws; wixl builds the installers.
  packages=(
    cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    googletest
    wine64 wine wine32:i386 xvfb xauth zip fonts-arphic-uming
    librsvg2-bin icoutils wixl x11-utils
  )
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_options=(-q -o DPkg::Lock::Timeout=600)
# Packages of another architecture (wine32:i386) need it added to dpkg first.
for package in "${missing[@]}"; do
  if [[ "$package" == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${package#*:}"; then
    "${as_root[@]}" dpkg --add-architecture "${package#*:}"
  fi
done
"${as_root[@]}" apt-get "${apt_options[@]}" update
"${as_root[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}"
