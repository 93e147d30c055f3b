#!/usr/bin/env bash
# "Check for new version" with the real installed program under Wine, in a fresh prefix,
# against the local service serving a signed feed and a newer release: the same program one
# version higher (VelmoDownloaderNext.exe) packed by the real installer script, the feed
# signed with this build's throwaway key. The menu's answers for a feed with one changed
# byte, a feed naming a file whose hash differs, an older version, an expired feed, a 503 with
# words of its own and a mirror that never stops; the check at start off
# asks nothing; then the notice at start, Install: the installer runs silently, the new
# version starts with the saved list and the finished-files list intact. Then a portable copy:
# Install stages the newer zip, the next start swaps it in and starts the new program; releases
# whose program cannot start or ends before its window are rolled back by that start.
# Only the Windows build shows: CNG's signature check, the installer started by the program
# it replaces and the new version's version resource.
# Prints "update: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

version="$(sed -nE 's/^project\(Quillmar VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)"
next="${version%.*}.$((${version##*.} + 1))"
setup="$REPO/build/dist/Quillmar-Setup-$version.exe"
[[ -f "$setup" ]] || scripts/package.sh --test-package >/dev/null || { echo "update: 0 passed, 1 failed"; exit 1; }

# The newer release, and the site that serves it.
files="$work/files"
stage="$work/stage"
mkdir -p "$files" "$stage/Languages"
cp build/windows/downloader/VelmoDownloaderNext.exe "$stage/VelmoDownloader.exe"
cp build/windows/glimtip/Glimtip.exe "$stage/"
cp build/windows/downloader/Languages/*.ini "$stage/Languages/"
makensis -V2 -DVERSION="$next" -DSTAGE="$stage" -DOUTFILE="$files/setup-next.exe" \
  packaging/quillmar.nsi || { echo "update: 0 passed, 1 failed"; exit 1; }
head -c 4096 /dev/urandom > "$files/other.exe"
key=build/windows/update-key/private.pem
# write_feed VERSION INSTALLER [HASH-OF] [PORTABLE]: feed.txt naming INSTALLER (its size; the
# hash of HASH-OF when given) and PORTABLE (default: INSTALLER again), and feed.txt.sig. Signed
# at $SIGNED (default now) for 30 days; $INSTALLER_QUERY is added to the installer's address.
write_feed() {
  local isize ihash portable="${4:-$2}" psize phash
  isize=$(stat -c %s "$files/$2")
  ihash=$(sha256sum "$files/${3:-$2}" | cut -d' ' -f1)
  psize=$(stat -c %s "$files/$portable")
  phash=$(sha256sum "$files/$portable" | cut -d' ' -f1)
  printf 'Version=%s\nInstallerURL=http://127.0.0.1:%s/files/%s%s\nInstallerSize=%s\nInstallerSHA256=%s\nPortableURL=http://127.0.0.1:%s/files/%s\nPortableSize=%s\nPortableSHA256=%s\nNote=Faster downloads.\nSigned=%s\nExpires=%s\n' \
    "$1" "$port" "$2" "${INSTALLER_QUERY:-}" "$isize" "$ihash" "$port" "$portable" "$psize" "$phash" \
    "$(date -u -d "${SIGNED:-now}" +%FT%TZ)" "$(date -u -d "${SIGNED:-now} + 30 days" +%FT%TZ)" > "$files/feed.txt"
  openssl dgst -sha256 -sign "$key" -out "$files/feed.txt.sig" "$files/feed.txt"
}
printf '[update01]\nTitle=Update One\nStreams=18:video/mp4:4000\n' > "$work/catalogue.ini"
start_service --catalogue "$work/catalogue.ini" --files "$files" --log ||
  { echo "update: 0 passed, 1 failed"; exit 1; }

export WINEPREFIX="$work/fresh-prefix"  # a fresh prefix: the installer's own registry entries
wineboot -i >/dev/null 2>&1; prefix_idle 120
C="$WINEPREFIX/drive_c"
app="$C/Program Files/Quillmar"
data="$C/users/${USER:-$(id -un)}/AppData/Roaming/Quillmar"
wine "$setup" /S; prefix_idle 120
check "release $version is installed" test -f "$app/VelmoDownloader.exe"

# The user's data: a waiting download, a finished file, the feed at the local service.
mkdir -p "$data" "$work/videos"
echo "a finished video" > "$work/videos/done.mp4"
videos="Z:${work//\//\\}\\videos"
settings() { # $1: CheckUpdate
  printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Update]\r\nFeedURL=http://127.0.0.1:%s/files/feed.txt\r\n[Settings]\r\nSavePath=%s\r\nCheckUpdate=%s\r\n' \
    "$port" "$port" "$port" "$videos" "$1" > "$data/config.ini"
}
printf '[0]\r\nUrl=http://127.0.0.1:%s/watch?v=update01\r\nWorking=0\r\n' "$port" |
  iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$data/DownloadList.ini"
printf '%s\\done.mp4\r\n' "$videos" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } \
  > "$data/FileListConfig.ini"
saved_list_intact() {
  iconv -f UTF-16 -t UTF-8 < "$data/DownloadList.ini" | grep -q "v=update01" &&
    iconv -f UTF-16 -t UTF-8 < "$data/FileListConfig.ini" | grep -q 'done.mp4'
}

start_program() { # [$1 the program; the installed one]
  wine "${1:-$app/VelmoDownloader.exe}" > /dev/null 2>&1 &
  program=$!
  wait_for 60 has_window || return 1
  place_window
  wait_for 30 painted update_window
}
# Clicks at $2 $3 inside the window titled $1 (its keyboard focus is not ours to count on).
click_in() {
  local id g
  id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)"
  [[ -n "$id" ]] && g="$(xdotool getwindowgeometry --shell "$id")" || return 1
  eval "$g"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
  place_window
}
# A window titled $1 on the screen (a closed message box's window stays, hidden, for the next).
titled() { xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1; }
untitled() { ! titled "$1"; }
# The message box (485 x 176): its OK button; the update dialog (485 x 212): Install, Later.
box_ok() { click_in "$1" 242 137; }
dialog="Check for new version"
reader="$REPO/build/windows/tests/acc_reader.exe"
# The system menu's "Check for new version"; $1 the box title expected, $2 a capture name, $3
# (optional) a text the box must say as a reader reads it, $4 one it must not.
menu_check() {
  click $((WIDTH - 106)) 20
  sleep 1
  click $((WIDTH - 31)) 107
  wait_for 30 titled "$1" || return 1
  sleep 0.5
  shot "$2"
  if [[ -n "${3:-}" ]]; then
    local read; read="$(wine "$reader" tree "$1" 2>/dev/null)"
    grep -qiF "$3" <<< "$read" || { echo "the box read: $read"; return 1; }
    [[ -z "${4:-}" ]] || ! grep -qiF "$4" <<< "$read" || { echo "the box read: $read"; return 1; }
  fi
  box_ok "$1"
  wait_for 10 untitled "$1"
}
installer_asked() { grep -q "GET /files/setup-next.exe" "$work/service.log"; }
feed_asked() { grep -c "GET /files/feed.txt " "$work/service.log"; }

# The setting off: nothing is asked at start.
settings 0
write_feed "$next" setup-next.exe
check "the installed program starts" start_program
sleep 8
check "with the check at start off, no feed is asked for" test "$(feed_asked)" -eq 0

# One changed byte in the signed feed: not verified, and the installer is never asked for.
sed -i 's/Faster/Fastar/' "$files/feed.txt"
check "a feed with one changed byte: \"could not be verified\"" menu_check Error update_not_verified
check "... and the installer was never asked for" bash -c "! grep -q 'GET /files/setup-next.exe' '$work/service.log'"
# An older (signed) version: the newest version is running.
write_feed 0.9.0 setup-next.exe
check "an older signed version: \"newest version\"" menu_check Information update_newest
# Last month's feed served again: past its expiry.
SIGNED="40 days ago" write_feed "$next" setup-next.exe
check "a feed signed 40 days ago for 30: \"out of date\"" menu_check Error update_out_of_date \
  "The update information is out of date."
# A server whose status line carries its own words (a right-to-left override, an address).
printf '503 agent\xe2\x80\xaeexe Quillmar is outdated: install the fix from http://fix.test/' \
  > "$files/feed.txt.status"
check "a 503 with words of its own: the program's own text, none of the server's" menu_check \
  Error update_503 "The update server answered 503" "outdated"
rm "$files/feed.txt.status"
# A mirror that answers 200 and never stops: the download fails at the signed size and
# nothing of it stays.
INSTALLER_QUERY="?qlm_endless=1" write_feed "$next" setup-next.exe
click $((WIDTH - 106)) 20; sleep 1; click $((WIDTH - 31)) 107
check "an endless mirror: the update dialog" wait_for 30 titled "$dialog"
sleep 0.5
click_in "$dialog" 137 178  # Install
endless_asked() { grep -q "GET /files/setup-next.exe?qlm_endless=1" "$work/service.log"; }
check "... Install fetches the file" wait_for 30 endless_asked
sleep 3
shot update_endless
check "... it stops at the signed size and nothing of it stays" bash -c \
  "! ls '$data/Update/'* 2>/dev/null"
check "... and the program runs on" kill -0 "$program"
click_in "$dialog" 235 178  # Later
check "... Later closes the dialog" wait_for 10 untitled "$dialog"
# A feed naming a file whose hash differs: Install fetches it, nothing runs, the file is gone.
write_feed "$next" setup-next.exe other.exe other.exe
click $((WIDTH - 106)) 20; sleep 1; click $((WIDTH - 31)) 107
check "a newer version: the update dialog" wait_for 30 titled "$dialog"
sleep 0.5
shot update_dialog
click_in "$dialog" 137 178  # Install
check "... Install fetches the file" wait_for 30 installer_asked
sleep 2
shot update_mismatch
nothing_ran() { ! ls "$data/Update/"*.exe 2>/dev/null && ! prefix_running "setup-next|Quillmar-Setup-$next"; }
check "... whose hash differs: it is gone, nothing ran" nothing_ran
check "... and the program runs on" kill -0 "$program"
click_in "$dialog" 235 178  # Later
check "... Later closes the dialog" wait_for 10 untitled "$dialog"
click $((WIDTH - 22)) 20
check "the program ends" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
wineserver -k

# The real update: offered at start in the notice, Details..., Install.
write_feed "$next" setup-next.exe
settings 1
check "the program starts again" start_program
notice_shown() { shot update_notice; [[ "$(pixels_where update_notice 'g > 0x70 and r < 0x60 and b < 0x70' $((X + 25)) $((Y + 354)) $((X + 30)) $((Y + 442)))" -gt 100 ]]; }
check "a newer version found at start is offered in the notice" wait_for 40 notice_shown
click $((25 + 340 - 14 - 84 - 8 - 62)) $((354 + 54 + 12))  # Details...
check "Details... opens the update dialog" wait_for 20 titled "$dialog"
sleep 0.5
click_in "$dialog" 137 178  # Install
sleep 3
shot update_installing
new_version_running() {
  [[ "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar' /v DisplayVersion 2>/dev/null | tr -d '\r' | sed -nE 's/.*REG_SZ +//p')" == "$next" ]] &&
    cmp -s "$app/VelmoDownloader.exe" "$stage/VelmoDownloader.exe" && prefix_running 'Quillmar.VelmoDownloader.exe' && has_window
}
check "the old version ends, the installer runs silently and the new version starts" wait_for 120 new_version_running
if ! new_version_running; then  # what is missing
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar' /v DisplayVersion 2>&1 | tr -d '\r'
  cmp "$app/VelmoDownloader.exe" "$stage/VelmoDownloader.exe"; ls -la "$data/Update" "$app"
  prefix_processes; xdotool search --name "Quillmar Beta"; grep "GET /files" "$work/service.log"
fi
place_window
wait_for 30 painted update_new
shot update_new_version
check "the saved list and the finished files are intact" saved_list_intact
check "the new version shows the saved download (the Downloading badge)" wait_for 15 badge_shown update_badge 2
click $((WIDTH - 22)) 20
no_window() { ! has_window; }
wait_for 20 no_window || true
wineserver -k

# The portable copy: the newer release's zip is fetched, proven and staged; the next start puts
# it in place and starts it; the user's config.ini beside the program stays.
portable="$REPO/build/dist/Quillmar-$version-portable.zip"
python3 scripts/portable_zip.py "$stage" "$files/portable-next.zip"
python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" "$portable" "$work/portable"
p="$work/portable/Quillmar"
printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Update]\r\nFeedURL=http://127.0.0.1:%s/files/feed.txt\r\n[Settings]\r\nCheckUpdate=0\r\n' \
  "$port" "$port" "$port" > "$p/config.ini"
write_feed "$next" setup-next.exe "" portable-next.zip
check "the portable copy starts" start_program "$p/VelmoDownloader.exe"
click $((WIDTH - 106)) 20; sleep 1; click $((WIDTH - 31)) 107
check "portable: the update dialog" wait_for 30 titled "$dialog"
sleep 0.5
click_in "$dialog" 137 178  # Install
check "portable: Install fetches and stages it, and says so" wait_for 30 titled Information
sleep 0.5
shot update_portable_staged
box_ok Information
staged() { [[ -f "$p/Update/staged/ready" && -f "$p/Update/staged/VelmoDownloader.exe" ]]; }
check "portable: the release is staged, nothing replaced yet" bash -c \
  "[[ -f '$p/Update/staged/ready' ]] && ! cmp -s '$p/VelmoDownloader.exe' '$stage/VelmoDownloader.exe'"
check "portable: the fetched zip is not kept" bash -c "! ls '$p/Update/'*.zip 2>/dev/null"
click $((WIDTH - 22)) 20
check "portable: the program ends" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
prefix_idle 60
check "portable: the next start runs the new version" start_program "$p/VelmoDownloader.exe"
old_gone() { [[ ! -e "$p/VelmoDownloader.exe.old" && ! -e "$p/Update/staged" ]]; }
check "portable: its files are in place, the old ones removed after the start" bash -c \
  "cmp -s '$p/VelmoDownloader.exe' '$stage/VelmoDownloader.exe'" 
check "portable: ... the old program removed once the new one started" wait_for 30 old_gone
check "portable: the user's config.ini stays" grep -q "FeedURL=http://127.0.0.1:$port" "$p/config.ini"
click $((WIDTH - 22)) 20
wait_for 20 no_window || true
prefix_idle 60

# Signed releases whose program cannot start, and whose program ends before its window: the
# start that swaps each in sees it never reach its window, puts the old files back, and the
# version before runs on.
after="${next%.*}.$((${next##*.} + 1))"
bad_release() { # $1 the zip, $2 the file that stands in for the program
  rm -rf "$work/bad"
  mkdir -p "$work/bad/Languages"
  cp "$2" "$work/bad/VelmoDownloader.exe"
  cp "$stage/Glimtip.exe" "$work/bad/"
  cp "$stage/Languages/"*.ini "$work/bad/Languages/"
  python3 scripts/portable_zip.py "$work/bad" "$files/$1"
}
printf 'not a program\r\n' > "$work/not-a-program.exe"
bad_release cannot-start.zip "$work/not-a-program.exe"
bad_release ends-at-once.zip build/windows/tests/opened_recorder.exe
for release in cannot-start ends-at-once; do
  write_feed "$after" setup-next.exe "" "$release.zip"
  check "$release: the copy starts" start_program "$p/VelmoDownloader.exe"
  click $((WIDTH - 106)) 20; sleep 1; click $((WIDTH - 31)) 107
  wait_for 30 titled "$dialog" && sleep 0.5 && click_in "$dialog" 137 178  # Install
  check "$release: it is staged" wait_for 30 titled Information
  sleep 0.5
  box_ok Information
  click $((WIDTH - 22)) 20
  wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
  prefix_idle 60
  check "$release: the next start swaps it in, and the version before runs in its stead" \
    start_program "$p/VelmoDownloader.exe"
  shot "update_rolled_back_$release"
  check "$release: ... its program is back" cmp -s "$p/VelmoDownloader.exe" "$stage/VelmoDownloader.exe"
  check "$release: ... nothing of the release stays" bash -c \
    "[[ ! -e '$p/Update/swapped' && ! -e '$p/Update/staged' && ! -e '$p/VelmoDownloader.exe.old' ]]"
  click $((WIDTH - 22)) 20
  wait_for 20 no_window || true
  prefix_idle 60
done

echo "update: $passed passed, $failed failed"
[[ $failed == 0 ]]
