#!/usr/bin/env bash
# Installs one Windows build's installer as a user would, in the Wine prefix that the caller
# made (WINEPREFIX, with a virtual X server on DISPLAY), and takes it out again:
#   tools/windows-msi-test.sh BUILD_DIR VERSION
# A package of an older version goes in first: `msiexec /i … /qn` of the build's one must
# replace it (one entry under the installed programs, of the new version), and the older
# one is then refused over it. The program's files must be in the user's
# programs folder, the one Start-menu entry names its target, the entry under the
# installed programs names the product, its version and publisher; the program is started
# through its Start-menu entry, its window shown and closed; the uninstall command of that
# entry removes it, and every file, folder and key that the installation made is gone.
set -euo pipefail
build=$1
version=$2
arch=$(basename "$build")

fail() {
  echo "$arch installer: $*" >&2
  exit 1
}

msi=$build/quenlor-$version-$arch.msi
[[ -f "$msi" ]] || fail "no $msi"

# A Windows folder of the prefix's user, as a Linux path.
user_folder() {
  realpath -m "$(winepath -u "$(wine cmd /c echo "%$1%" </dev/null | tr -d '\r')")"
}
programs="$(user_folder LOCALAPPDATA)/Programs"
folder="$programs/Quenlor"
menu="$(user_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Quenlor"
users=$(realpath "$WINEPREFIX/drive_c/users")

# The keys of the installed programs, in the user's and the machine's registry (Wine keeps a
# per-user product's entry in the machine's), the machine's in its 64- and 32-bit views (a
# 32-bit package's entry is in the second), as "view/key<TAB>name<TAB>value" lines.
uninstall_entries() {
  local root view
  for root in HKCU/64 HKLM/64 HKLM/32; do
    view=${root#*/}
    root=${root%/*}
    wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s \
      "/reg:$view" </dev/null 2>/dev/null | tr -d '\r' |
      awk -v view="$view" '/^HKEY_/ { key = $0; next }
          /^    / { sub(/^    /, ""); split($0, f, /    /); print view "/" key "\t" f[1] "\t" f[3] }'
  done
}
# The key of the entry named Quenlor, or nothing.
quenlor_entry() {
  uninstall_entries | awk -F '\t' '$2 == "DisplayName" && $3 == "Quenlor" { print $1 }'
}
entry_value() {
  uninstall_entries | awk -F '\t' -v key="$1" -v name="$2" '$1 == key && $2 == name { print $3 }'
}
our_key() {
  wine reg query 'HKCU\Software\Quenlor' </dev/null >/dev/null 2>&1
}

[[ ! -e "$folder" && ! -e "$menu" && -z "$(quenlor_entry)" ]] || fail "Quenlor is installed already"
before=$(find "$users" | sort)
# Wine's menu builder, which copies Start-menu entries into the host's menus, is off: the
# installation leaves nothing there.
case ";${WINEDLLOVERRIDES:-};" in
  *";winemenubuilder.exe=d;"*) ;;
  *) export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d" ;;
esac
# The host's menu entries that name this prefix (the menu builder writes WINEPREFIX into each).
host_menus() {
  grep -rlsF -- "$WINEPREFIX" "$HOME/.local/share/applications" "$HOME/.config/menus" \
    "$HOME/.local/share/desktop-directories" | sort || true
}

# The older package: the same files under version 0.0.1, made with wixl from the build's
# installer source as cmake/WindowsMsi.cmake makes the build's own.
older=$WINEPREFIX/quenlor-0.0.1-$arch.msi
wixl_arch=x64
[[ $arch == x86_64 ]] || wixl_arch=x86
(cd "$build" && wixl --arch "$wixl_arch" -D Version=0.0.1 -D Arch="$arch" \
  -D Files="quenlor-$version-windows-$arch" --output "$older" quenlor.wxs) >/dev/null 2>&1 ||
  fail "wixl could not make the older package"
wine msiexec /i "$(winepath -w "$older")" /qn </dev/null >/dev/null 2>&1 ||
  fail "msiexec /i $(basename "$older") /qn failed"
[[ -n "$(quenlor_entry)" ]] || fail "the older package left no entry under the installed programs"

wine msiexec /i "$(winepath -w "$msi")" /qn </dev/null >/dev/null 2>&1 ||
  fail "msiexec /i $(basename "$msi") /qn failed"

# The files, in the user's programs folder.
files=$(cd "$folder" 2>/dev/null && find . -type f -printf '%P\n' | sort | tr '\n' ' ')
[[ "$files" == "LICENSE.txt README.txt quenlor-sample-service.exe quenlor.exe " ]] ||
  fail "$folder holds \"$files\""
cmp -s "$folder/quenlor.exe" "$build/quenlor.exe" || fail "the installed quenlor.exe is not the built one"

# The Start-menu entries, each pointing at its file in that folder (a shortcut keeps the
# target's path in the system's code page and in UTF-16).
shortcut_names() {
  { strings -a "$1"; strings -a -el "$1"; } | tr '[:upper:]' '[:lower:]'
}
check_shortcut() {
  local link="$menu/$1" target=$2
  [[ -f "$link" ]] || fail "no Start-menu entry \"$1\""
  shortcut_names "$link" | grep -Fq "\\programs\\quenlor\\$target" ||
    fail "the Start-menu entry \"$1\" does not point at $target"
}
check_shortcut Quenlor.lnk quenlor.exe
entries=$(cd "$menu" && ls | tr '\n' ' ')
[[ "$entries" == "Quenlor.lnk " ]] || fail "the Start-menu folder holds \"$entries\""

# The entry under the installed programs.
key=$(quenlor_entry)
[[ $(wc -l <<<"$key") -eq 1 && -n "$key" ]] || fail "no one entry of Quenlor under the installed programs"
[[ "$(entry_value "$key" DisplayVersion)" == "$version" ]] ||
  fail "the installed programs show version \"$(entry_value "$key" DisplayVersion)\""
[[ "$(entry_value "$key" Publisher)" == "The Quenlor developers" ]] ||
  fail "the installed programs show the publisher \"$(entry_value "$key" Publisher)\""
# The older package is refused over the newer one, which stays.
if wine msiexec /i "$(winepath -w "$older")" /qn </dev/null >/dev/null 2>&1; then
  fail "the older package went in over the newer one"
fi
[[ "$(quenlor_entry)" == "$key" && "$(entry_value "$key" DisplayVersion)" == "$version" ]] ||
  fail "the older package's refusal changed the installed entry"
rm -f "$older"
uninstall=$(entry_value "$key" UninstallString)
[[ "$uninstall" =~ ^MsiExec\.exe\ /X(\{[0-9A-F-]+\})$ ]] || fail "the uninstall command is \"$uninstall\""
product=${BASH_REMATCH[1]}
echo "installed $(basename "$msi") as $product"

# The installed program, started through its Start-menu entry: its window shows, and
# closing it (WM_CLOSE, as taskkill without /f sends) ends the program.
quenlor_window() {
  xwininfo -root -tree 2>/dev/null | grep -c ' "Quenlor": ' || true
}
wine start /unix "$menu/Quenlor.lnk" </dev/null >/dev/null 2>&1 || fail "the Start-menu entry does not start"
for ((tries = 0; $(quenlor_window) == 0; ++tries)); do
  ((tries < 60)) || fail "no window of the installed program within 30 s"
  sleep 0.5
done
# The 64-bit taskkill: Debian's `wine` starts the prefix's own programs as 32-bit ones once
# 32-bit Wine is installed, and a 32-bit taskkill finds no 64-bit process.
/usr/lib/wine/wine64 taskkill /im quenlor.exe </dev/null >/dev/null 2>&1 ||
  fail "taskkill found no quenlor.exe"
for ((tries = 0; $(quenlor_window) != 0; ++tries)); do
  ((tries < 60)) || fail "the installed program's window is still there 30 s after it was closed"
  sleep 0.5
done
echo "the installed program ran from its Start-menu entry and closed"

# The uninstall command of the entry removes everything the installation made.
wine msiexec /x "$product" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x $product /qn failed"
[[ ! -e "$folder" ]] || fail "$folder is left after uninstalling"
[[ ! -e "$menu" ]] || fail "the Start-menu folder is left after uninstalling"
[[ -z "$(quenlor_entry)" ]] || fail "the entry under the installed programs is left after uninstalling"
! our_key || fail "HKCU\\Software\\Quenlor is left after uninstalling"
# Outside the installation's own places the prefix keeps what the program's run made
# (WinINet's cookie store and cache, and the form the program keeps for the user's next
# start beside the settings file) and the Windows Installer's own folder, empty again.
left=$(comm -13 <(echo "$before") <(find "$users" | sort) |
  grep -Ev '/AppData/Local/Microsoft/Windows/(INetCookies|INetCache)(/|$)' |
  grep -Ev '/AppData/Roaming/quenlor(/(form|watches))?$' || true)
installer_folder="$(user_folder APPDATA)/Microsoft/Installer"
if [[ -d "$installer_folder" && -z "$(ls -A "$installer_folder")" ]]; then
  left=$(grep -Fxv "$installer_folder" <<<"$left" || true)
fi
[[ -z "$left" ]] || fail "left after uninstalling: $left"
[[ -z "$(host_menus)" ]] || fail "host menu entries were made: $(host_menus)"
echo "uninstalled $product: nothing is left"
