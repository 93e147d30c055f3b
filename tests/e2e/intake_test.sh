#!/usr/bin/env bash
# Addresses that reach the real VelmoDownloader.exe under Wine without pasting: an address put
# on the X clipboard (xclip) brings up the notice, whose Download fetches the file byte-exact;
# with the setting off nothing appears; a second start with two addresses hands them to the
# first and ends at once; a link dragged from another Wine program and dropped on the window
# is added. Captures in build/windows/test-results/e2e_intake_*.png.
# Only the Windows build shows: the clipboard's change messages from another owner, a real
# OLE drag and drop between two processes, and a second start finding the first (its mutex and
# window message).
# Prints "intake: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ids=(catch01 catch02 handed01 handed02 dropped01 ignored01)
{
  for id in "${ids[@]}"; do printf '[%s]\nTitle=Title of %s\nStreams=18:video/mp4:300000\n' "$id" "$id"; done
} > "$work/catalogue.ini"
start_service --catalogue "$work/catalogue.ini" --log || { echo "intake: 0 passed, 1 failed"; exit 1; }
make_app "$work/app"
watch() { echo "http://127.0.0.1:$port/watch?v=$1"; }

# The notice lies at the bottom right of the work area (design size 843 x 560): its blue
# left edge and its Download button.
notice_bar=(479 356 482 440)
download_button=(650 420)
notice_up() { # the capture $1 shows the notice's blue edge
  [[ $(pixels_where "$1" 'abs(r - 0x0A) < 24 and abs(g - 0x6F) < 24 and abs(b - 0xC2) < 24' \
        $((X + notice_bar[0])) $((Y + notice_bar[1])) $((X + notice_bar[2])) $((Y + notice_bar[3]))) -gt 200 ]]
}
no_notice() { ! notice_up "$1"; }
shot_until_notice() { # $1 capture name: captures until the notice shows (or 15 s pass)
  local until=$((SECONDS + 15))
  while :; do shot "$1"; notice_up "$1" && return 0; [[ $SECONDS -ge $until ]] && return 1; sleep 0.3; done
}
exact() { # the video $1 in the videos folder, byte for byte what the service sends
  build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" --stream "$1" 18 > "$work/$1.expected" &&
    cmp -s "$work/$1.expected" "$app/videos/$1.mp4"
}
arrives() { wait_for 60 exact "$1"; }
no_entry_asked() { ! entry_asked "$1"; }
entry_asked() { grep -q "GET /feeds/api/videos/$1" "$work/service.log"; }
start_program() {
  wine "$app/VelmoDownloader.exe" "$@" > "$work/program.log" 2>&1 &
  program=$!
  wait_for 60 has_window || return 1
  place_window
  wait_for 30 painted intake_window  # drawn: it listens to the clipboard by now
}
ended() { ! kill -0 "$program" 2>/dev/null; }

check "the program starts" start_program
watch catch01 | xclip -selection clipboard
check "a copied address brings up the notice" shot_until_notice intake_notice
check "its title is looked up" wait_for 15 entry_asked catch01
shot intake_notice_title
click "${download_button[@]}"
check "Download fetches it byte for byte" arrives catch01
shot intake_after_download
check "the notice is gone" no_notice intake_after_download

# A second start with two addresses: they go to the first, and it ends at once.
now_ms() { date +%s%3N; }
t0=$(now_ms)
wine "$app/VelmoDownloader.exe" "$(watch handed01)" "some words" "$(watch handed02)" > "$work/second.log" 2>&1
code=$?
handed_ms=$(($(now_ms) - t0))
shot intake_handed
echo "second start with two addresses: ${handed_ms} ms"
check "a second start with addresses exits 0" test "$code" -eq 0
check "... within two seconds" test "$handed_ms" -le 2000
check "the first downloads the first handed address" arrives handed01
check "... and the second" arrives handed02

# A link dragged from another program and dropped on the window.
check "a dropped link is taken" wine build/windows/tests/drop_source.exe $((X + 420)) $((Y + 250)) "$(watch dropped01)"
check "and downloads" arrives dropped01

# Closed, the setting turned off: a copied address brings up nothing.
click $((WIDTH - 22)) 20
check "the program ends" wait_for 30 ended
python3 - "$app/config.ini" <<'PY'
import sys, re
p = sys.argv[1]
text = open(p, encoding="utf-8-sig", errors="replace").read()
text = re.sub(r"CatchClipboard=1", "CatchClipboard=0", text)
open(p, "w", encoding="utf-8").write(text)
PY
check "the setting is stored off" grep -q "CatchClipboard=0" "$app/config.ini"
check "the program starts again" start_program
watch ignored01 | xclip -selection clipboard
# Nothing must happen: this is no wait for an event but the time in which a notice appeared
# above (well under a second), three times over; then a look.
sleep 3
shot intake_setting_off
check "with the setting off no notice appears" no_notice intake_setting_off
check "... and nothing is looked up" no_entry_asked ignored01
wineserver -k 2>/dev/null

echo "intake: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
