#!/usr/bin/env bash
# The installer and the portable zip under Wine, in a fresh prefix: silent install (files,
# shortcuts named "Quillmar", the Apps & features entry), the installed program opens against
# the local video service, an install over it keeps the user's data, silent uninstall removes
# what it put there and keeps the data unless /REMOVEDATA; the portable copy keeps its settings
# beside the exe and writes nothing to the profile.
# Only the Windows build shows: the real installer and uninstaller, their registry entries
# and shortcuts.
# Prints "install: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

version="$(sed -nE 's/^project\(Quillmar VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)"
setup="$REPO/build/dist/Quillmar-Setup-$version.exe"
portable="$REPO/build/dist/Quillmar-$version-portable.zip"
[[ -f "$setup" && -f "$portable" ]] || scripts/package.sh --test-package >/dev/null || { echo "install: 0 passed, 1 failed"; exit 1; }

export WINEPREFIX="$work/fresh-prefix"  # a fresh prefix of its own, not a copy
wineboot -i >/dev/null 2>&1; prefix_idle 120

C="$WINEPREFIX/drive_c"
app="$C/Program Files/Quillmar"
desktop="$C/users/Public/Desktop/Quillmar.lnk"
menu="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmar/Quillmar.lnk"
data="$C/users/${USER:-$(id -un)}/AppData/Roaming/Quillmar"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar'
points_at_exe() { grep -aq "VelmoDownloader.exe" "$1"; }
reg_value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -nE "s/.*$1 +REG_[A-Z_]+ +(.*)/\1/p"; }
installed_files() { [[ -f "$app/VelmoDownloader.exe" && -f "$app/Glimtip.exe" && -f "$app/Languages/English.ini" && -f "$app/Languages/German.ini" && -f "$app/Uninstall.exe" ]]; }
# Installed: the files, both shortcuts and the Apps & features entry.
installed() { installed_files && points_at_exe "$desktop" && points_at_exe "$menu" && [[ "$(reg_value DisplayName)" == Quillmar ]]; }
# The uninstaller runs as a copy of itself from the temporary folder ("~nsu"): the command
# returns at once, the copy ends later. Waits for the copy's end (the program may still run, so
# not for the whole Wine server).
uninstaller_gone() { ! prefix_running '~nsu'; }
uninstall_and_wait() {
  wine "$app/Uninstall.exe" "$@" > /dev/null 2>&1
  wait_for 60 uninstaller_gone
}

wine "$setup" /S; prefix_idle 120
check "silent install puts every file in place" installed_files
check "the desktop shortcut Quillmar.lnk points at the program" points_at_exe "$desktop"
check "the Start-menu entry points at the program" points_at_exe "$menu"
check "Apps & features: name" test "$(reg_value DisplayName)" = "Quillmar"
check "Apps & features: version" test "$(reg_value DisplayVersion)" = "$version"
check "Apps & features: publisher and uninstaller" bash -c "[[ -n '$(reg_value Publisher)' && '$(reg_value UninstallString)' == *Uninstall.exe* ]]"

# The installed program against the local video service (its settings in the profile).
start_service
mkdir -p "$data"
printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Update]\r\nFeedURL=http://127.0.0.1:%s/files/feed.txt\r\n' "$port" "$port" "$port" > "$data/config.ini"
printf '[0]\r\nUrl=http://127.0.0.1:%s/watch?v=qlmDemo0004\r\nWorking=0\r\n' "$port" > "$data/DownloadList.ini"
wine "$app/VelmoDownloader.exe" > /dev/null 2>&1 &
program=$!
check "the installed program opens its window" wait_for 60 has_window
place_window
wait_for 30 painted installed
check "it reads the saved list from the profile (the Downloading tab counts it)" \
  wait_for 15 badge_shown installed_list 2
# While it runs, a silent uninstall refuses (the program's mutex) and leaves everything.
check "an uninstall while the program runs ends" uninstall_and_wait /S
check "an uninstall while the program runs leaves it installed" installed
click $((WIDTH - 22)) 20
check "it ends when its window closes" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
prefix_idle 60
check "its settings went to the profile" grep -q FormWidth "$data/config.ini"

wine "$setup" /S; prefix_idle 120
check "an install over it keeps the settings and the download list" \
  bash -c "grep -q FormWidth '$data/config.ini' && iconv -f UTF-16 -t UTF-8 '$data/DownloadList.ini' | grep -q qlmDemo0004"

wine "$app/Uninstall.exe" /S; prefix_idle 120
gone() { [[ ! -e "$app" && ! -e "$desktop" && ! -e "$menu" && -z "$(reg_value DisplayName)" ]]; }
check "silent uninstall removes files, shortcuts and the registry entry" gone
check "the user's data folder is kept" test -f "$data/config.ini"
wine "$setup" /S; prefix_idle 120
wine "$app/Uninstall.exe" /S /REMOVEDATA; prefix_idle 120
check "/REMOVEDATA removes the data folder too" bash -c "! test -e '$data' && ! test -e '$app'"

# The portable copy: settings beside the exe, nothing in the profile.
python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" "$portable" "$work/portable"
p="$work/portable/Quillmar"
check "the portable zip holds the program, Glimtip, languages and config.ini" \
  bash -c "[[ -f '$p/VelmoDownloader.exe' && -f '$p/Glimtip.exe' && -f '$p/Languages/English.ini' && -f '$p/config.ini' ]]"
printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Update]\r\nFeedURL=http://127.0.0.1:%s/files/feed.txt\r\n' "$port" "$port" "$port" > "$p/config.ini"
wine "$p/VelmoDownloader.exe" > /dev/null 2>&1 &
program=$!
check "the portable program opens its window" wait_for 60 has_window
place_window
wait_for 30 painted portable
click $((WIDTH - 22)) 20
wait_for 20 bash -c "! kill -0 $program 2>/dev/null"; prefix_idle 120
check "its settings are written beside the exe" grep -q FormWidth "$p/config.ini"
check "nothing is written to the profile" test ! -e "$data"

echo "install: $passed passed, $failed failed"
[[ $failed == 0 ]]
