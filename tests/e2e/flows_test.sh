#!/usr/bin/env bash
# What a user does on the pages, with the real VelmoDownloader.exe under Wine in Xvfb against
# the local video service (a catalogue of its own, small and paced): a search, a card's
# download link, the file byte for byte; a download stopped and continued with its row's
# button, finished byte for byte, continued where it stopped; the service gone mid-transfer
# and back, the row's Retry; downloads through the HTTP and the SOCKS 5 proxy set in the real
# settings dialog; the Downloaded tab's Open (the video handed to the player registered for
# ".mp4") and Delete (with and without the file); the language through the real menu. Every
# wait is on a condition.
# Only the Windows build shows: the shell's hand-off of a finished video to the program
# registered for its type, the proxy settings as the real dialog stores them, and the popup
# menus as windows of their own driven by real keys.
# Prints "flows: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

catalogue="$work/catalogue.ini"
printf '%s\n' "[fjord01]" "Title=Fjord Ferry Crossing" "Duration=61" \
  "Streams=18:video/mp4:2500000" \
  "[river01]" "Title=Slow River Bend" "Duration=300" "Throttle=50000" "MaxConnections=1" \
  "Streams=18:video/mp4:1800000" \
  "[river02]" "Title=River Delta" "Duration=300" "Throttle=50000" "MaxConnections=1" \
  "Streams=18:video/mp4:1500000" \
  "[harbour1]" "Title=Harbour Lights" "Streams=18:video/mp4:400000" \
  "[harbour2]" "Title=Harbour Night" "Streams=18:video/mp4:400000" \
  "[meadow01]" "Title=Meadow Wind" "Streams=18:video/mp4:6000000" "SendBuffer=65536" \
  "[delta01]" "Title=Delta Birds" \
  "Streams=22:video/mp4:900000, 18:video/mp4:600000, 43:video/webm:300000" > "$catalogue"
start_service --catalogue "$catalogue" --log || { echo "flows: 0 passed, 1 failed"; exit 1; }
make_app "$work/app"
register_video_player
service_stream() { build/native/tools/videoservice/videoservice --catalogue "$catalogue" --stream "$1" "$2"; }
# Files are named for the video's identifier. The finished file whose name holds $1 (no data
# file), or nothing.
finished() { ls "$app/videos" 2>/dev/null | grep -E "^$1\.[A-Za-z0-9]+\$" | head -n1; }
has_finished() { [[ -n "$(finished "$1")" ]]; }
data_file() { ls "$app/videos" 2>/dev/null | grep -E "^$1\..*\.bkd\$" | head -n1; }
size_of() { stat -c %s "$app/videos/$1" 2>/dev/null || echo 0; }

wine "$app/VelmoDownloader.exe" > "$work/program.log" 2>&1 &
program=$!
check "the main window opens" wait_for 60 has_window
place_window
# The design is 843 x 560; what keeps to the right edge moves with the window's width.
right=$((WIDTH - 843))

# ---- a search, a card's download link, the file
click $((right + 622 + 70)) 54
xdotool type --delay 15 "Fjord"
xdotool key Return
# The first card (in the page at (11, 76)): its blue title link, and its green "Download
# Video" link at its foot, which is clicked where the capture shows it.
card_box() { echo $((X + 11)) $((Y + 76)) $((X + 11 + 210)) $((Y + 76 + 200)); }
# Both colours: the home page's blue picture lies in the same box, its green does not.
card_up() {
  local blue green
  shot search_card
  blue="$(pixels_where search_card 'b > 0xB0 and r < 0x60 and g > 0x60' $(card_box))"
  green="$(pixels_where search_card 'g > 0x60 and r < 0x40 and b < 0x40' $(card_box))"
  [[ $blue -gt 20 && $green -gt 20 ]]
}
# The program sends the keyword's every byte encoded ("Fjord").
check "the keyword reaches the service" \
  wait_for 30 grep -qiE '^GET /feeds/api/videos\?vq=%46%6A%6F%72%64&' "$work/service.log"
check "the search shows the video's card" wait_for 30 card_up
link="$(middle_where search_card 'g > 0x60 and r < 0x40 and b < 0x40' $(card_box))"
check "the card shows its download link" test -n "$link"
xdotool mousemove --sync ${link:-0 0} mousemove_relative --sync 1 0 click 1
check "the card's download link downloads the video" wait_for 60 has_finished fjord01
service_stream fjord01 18 > "$work/fjord01.expected"
check "the file from the card is the service's stream, byte for byte" \
  cmp -s "$work/fjord01.expected" "$app/videos/$(finished fjord01)"
shot after_card_download

# ---- stop and continue with the row's button
click 69 53
wait_for 10 bash -c "xdotool search --name '^Add URL\$' > /dev/null" || true
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=river01"
xdotool key Return
click $((WIDTH / 2 + 40)) $((456 + 40))  # the Downloading tab
growing() { local f; f="$(data_file river01)"; [[ -n "$f" && "$(size_of "$f")" -gt 100000 ]]; }
check "the paced download runs" wait_for 60 growing
# The first row's action button (stop while it runs, start while stopped): 42 x 33 at the
# row's right end.
action_x=$((right + 11 + 725 + 21)) action_y=$((76 + 4 + 22 + 16))
shot river_running
click $action_x $action_y
# Stopped: the data file keeps its size while the loop turns.
still() { local a b; a="$(size_of "$(data_file river01)")"; sleep 1; b="$(size_of "$(data_file river01)")"; [[ "$a" -gt 0 && "$a" == "$b" ]]; }
check "the row's button stops the download" wait_for 15 still
stopped_at="$(size_of "$(data_file river01)")"
shot river_stopped
check "a stopped download is not finished" test -z "$(finished river01)"
click $action_x $action_y
check "the row's button continues it to the end" wait_for 90 has_finished river01
service_stream river01 18 > "$work/river01.expected"
check "the continued file is the service's stream, byte for byte" \
  cmp -s "$work/river01.expected" "$app/videos/$(finished river01)"
# Continued where it stopped: a ranged request from no earlier than the stop (the downloader
# may keep a little less than it wrote). The service logs a request once it is answered.
continued_from() { sed -nE 's/^GET \/videoplayback\?id=river01[^ ]* range=bytes=([0-9]+)-.*/\1/p' "$work/service.log" | sort -n | tail -n1; }
check "it continued from where it stopped" wait_for 10 bash -c "from=\$($(declare -f continued_from); work='$work'; continued_from); [[ -n \"\$from\" && \$from -gt 0 && \$from -le $stopped_at ]]"
shot river_done

# ---- the service goes away mid-transfer: the download fails; back again, Retry finishes it
click 69 53
wait_for 10 bash -c "xdotool search --name '^Add URL\$' > /dev/null" || true
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=river02"
xdotool key Return
growing2() { local f; f="$(data_file river02)"; [[ -n "$f" && "$(size_of "$f")" -gt 100000 ]]; }
check "another paced download runs" wait_for 60 growing2
stop_service
# The failed row shows its red error sign left of the status text (the row's right end at
# 817 of the design; the sign 385 left of it, 8 below the row's top at 4).
failed_row() { shot river_failed; [[ "$(pixels_where river_failed 'r > 0xC0 and g < 0x60 and b < 0x60' $((X + right + 11 + 817 - 385)) $((Y + 76 + 4 + 6)) $((X + right + 11 + 817 - 355)) $((Y + 76 + 4 + 30)))" -gt 20 ]]; }
check "the download fails when the service is gone" wait_for 90 failed_row
check "the service comes back" restart_service
click $action_x $action_y  # Retry
check "Retry finishes the download" wait_for 90 has_finished river02
service_stream river02 18 > "$work/river02.expected"
check "the retried file is the service's stream, byte for byte" \
  cmp -s "$work/river02.expected" "$app/videos/$(finished river02)"
shot river_retried

# ---- through the proxy set in the real settings dialog: HTTP, then SOCKS 5 (the service
# is both proxies; its log says how each request came)
settings_place() {  # the dialog's place: DX DY
  local id g
  id="$(xdotool search --name '^Settings$' 2>/dev/null | head -n1)"
  [[ -n "$id" ]] && g="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 1
  eval "$(printf '%s\n' "$g" | sed -nE 's/^X=/DX=/p; s/^Y=/DY=/p')"
}
at_dialog() { xdotool mousemove $((DX + $1)) $((DY + $2)) click 1; }
set_proxy() {  # $1: 0 HTTP, 1 SOCKS 5
  click $((WIDTH - 22 - 4 * 28)) 20  # the settings button, left of the menu button
  wait_for 10 settings_place || return 1
  at_dialog 179 59  # the Proxy tab
  if [[ "$1" == 0 ]]; then
    at_dialog 64 116  # "Use Proxy"
    at_dialog 144 196; xdotool key ctrl+a; xdotool type --delay 15 "127.0.0.1"
    at_dialog 408 196; xdotool key ctrl+a; xdotool type --delay 15 "$port"
  else
    at_dialog 408 115; xdotool key Down Return  # the kind: the second entry
  fi
  at_dialog 371 449  # OK
  wait_for 10 bash -c "! xdotool search --name '^Settings\$' > /dev/null"
}
via() { grep -E "^GET /videoplayback\?id=$1[&^ ].* via=$2\$" "$work/service.log" > /dev/null; }
add_url() {
  click 69 53
  wait_for 10 bash -c "xdotool search --name '^Add URL\$' > /dev/null" || true
  xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=$1"
  xdotool key Return
}
check "the settings dialog takes an HTTP proxy" set_proxy 0
add_url harbour1
check "a download through the HTTP proxy arrives" wait_for 60 has_finished harbour1
check "its stream came through the HTTP proxy" wait_for 10 via harbour1 http
check "the settings dialog takes SOCKS 5" set_proxy 1
add_url harbour2
check "a download through the SOCKS 5 proxy arrives" wait_for 60 has_finished harbour2
check "its stream came through SOCKS 5" wait_for 10 via harbour2 socks
service_stream harbour2 18 > "$work/harbour2.expected"
check "the file through SOCKS 5 is byte for byte" \
  cmp -s "$work/harbour2.expected" "$app/videos/$(finished harbour2)"
shot proxied

windows_shown() { xdotool search --onlyvisible --class 'velmodownloader' 2>/dev/null | wc -l; }
more_windows_than() { [[ "$(windows_shown)" -gt "$1" ]]; }
# ---- the speed limit set in the real settings dialog holds on a running download (the
# service's log: the bytes it sent, on its own clock), and the menu's switch lifts it on the
# same download
set_limit() {  # $1 KB/s
  click $((WIDTH - 22 - 4 * 28)) 20
  wait_for 10 settings_place || return 1
  at_dialog 54 409  # "Limit downloads to"
  at_dialog 262 408; xdotool key ctrl+a; xdotool type --delay 15 "$1"
  at_dialog 371 449  # OK
  wait_for 10 bash -c "! xdotool search --name '^Settings\$' > /dev/null"
}
on_disk() {  # bytes the data file of $1 holds (its blocks: the parts write apart)
  local f; f="$(data_file "$1")"
  [[ -n "$f" ]] && echo $(( $(stat -c %b "$app/videos/$f") * 512 )) || echo 0
}
check "the settings dialog takes a speed limit" set_limit 64
add_url meadow01
limited_started() { (( $(on_disk meadow01) > 100000 )); }
check "the limited download runs" wait_for 30 limited_started
# The last "sent ID bytes=N ms=T" line of the service's log: N T.
sent_at() { grep "^sent $1 " "$work/service.log" | tail -n1 | sed -E 's/.* bytes=([0-9]+) ms=([0-9]+)$/\1 \2/'; }
# The service's sockets keep small buffers (SendBuffer): once they are full, which is at once,
# the service sends what the program reads.
sleep 2
read -r sent1 ms1 <<< "$(sent_at meadow01)"
sleep 5
read -r sent2 ms2 <<< "$(sent_at meadow01)"
limited_rate=$(( (sent2 - sent1) * 1000 / (ms2 - ms1 > 0 ? ms2 - ms1 : 1) ))
# 64 KB/s, and a quarter second of it held over; each of 4 connections a 64 KiB write ahead.
check "it keeps to 64 KB/s ($((limited_rate / 1024)) KiB/s sent, by the service's log)" \
  test $((sent2 - sent1)) -le $(( (ms2 - ms1) * 65536 / 1000 * 5 / 4 + 4 * 65536 ))
check "it still runs under the limit" test "$limited_rate" -gt 16384
before="$(windows_shown)"
click $((WIDTH - 22 - 3 * 28)) 20  # the menu button
wait_for 5 more_windows_than "$before"
# Help Online, Home Page, Check for new version, When downloads finish, the speed limit
xdotool key Down Down Down Down Down Return
lifted_ms="$(sent_at meadow01 | cut -d' ' -f2)"
check "lifted from the menu, the rest arrives at once" wait_for 30 has_finished meadow01
sleep 1.2  # the service's last line for it
read -r sent3 ms3 <<< "$(sent_at meadow01)"
lifted_rate=$(( (sent3 - sent2) * 1000 / (ms3 - lifted_ms > 0 ? ms3 - lifted_ms : 1) ))
check "lifted, it runs faster ($((lifted_rate / 1024)) KiB/s sent)" \
  test "$lifted_rate" -gt $((4 * limited_rate))
service_stream meadow01 18 > "$work/meadow01.expected"
check "the limited file is the service's stream, byte for byte" \
  cmp -s "$work/meadow01.expected" "$app/videos/$(finished meadow01)"

# ---- the Downloaded tab: Open hands the video to its player; Delete takes the row and keeps
# the file, unless "Delete Real Video files" is ticked in its question
click $((WIDTH / 2 + 120)) $((456 + 40))  # the Downloaded tab
file_names() { iconv -f UTF-16 -t UTF-8 < "$app/FileListConfig.ini" 2>/dev/null | tr -d '\r' | sed -nE 's/.*\\([^\\]+)$/\1/p'; }
listed() { file_names | grep -qxF "$1"; }
unlisted() { ! listed "$1"; }
# The question (485 x 176 at design) is on the screen: its place is AX AY. (Xvfb runs no
# window manager, so there is no "active window" to ask for: the program's visible windows
# are looked at.)
asking() {
  local id g W H
  for id in $(xdotool search --onlyvisible --class 'velmodownloader' 2>/dev/null); do
    g="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    W="$(printf '%s\n' "$g" | sed -nE 's/^WIDTH=//p')"; H="$(printf '%s\n' "$g" | sed -nE 's/^HEIGHT=//p')"
    [[ $W -ge 480 && $W -le 520 && $H -ge 170 && $H -le 210 ]] || continue
    AX="$(printf '%s\n' "$g" | sed -nE 's/^X=//p')"; AY="$(printf '%s\n' "$g" | sed -nE 's/^Y=//p')"
    return 0
  done
  return 1
}
at_question() { xdotool mousemove $((AX + $1)) $((AY + $2)) click 1; }
# The first row (under the 19-pixel header) chosen, its menu's entry $1 (1 "Open", 2 "Delete
# File").
first_row_menu() {
  click 111 $((76 + 19 + 12))
  local before
  before="$(windows_shown)"
  xdotool click 3
  wait_for 5 more_windows_than "$before" || return 1  # the menu's window
  xdotool key $(printf 'Down %.0s' $(seq "$1")) Return
}
delete_first_row() { first_row_menu 2 && wait_for 10 asking; }
first="$(file_names | head -n1)"
check "the first finished file is listed" test -n "$first"
check "Open is chosen from the row's menu" first_row_menu 1
was_opened() { grep -qxF "$videos\\$first" "$opened" 2>/dev/null; }
check "Open hands the video's own path to its player" wait_for 20 was_opened
AX=0 AY=0
check "Delete asks" delete_first_row
at_question 303 140  # OK, the box not ticked
check "Delete takes the row" wait_for 10 unlisted "$first"
check "... and keeps the file" test -f "$app/videos/$first"
second="$(file_names | head -n1)"
check "Delete asks again" delete_first_row
at_question 98 112  # "Delete Real Video files"
at_question 303 140  # OK
check "Delete with the box ticked takes the row" wait_for 10 unlisted "$second"
check "... and the file" bash -c "! test -e '$app/videos/$second'"
shot downloaded_deleted

# ---- the quality, the name and the folder chosen in the real dialog: "Ask every time" set on
# the settings' General page, an address pasted into Add URL and downloaded, the dialog's
# third stream (WebM), another name; that stream's bytes under that name
dialog_place() {  # $1 the window's title: DX DY
  local id g
  id="$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)"
  [[ -n "$id" ]] && g="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 1
  eval "$(printf '%s\n' "$g" | sed -nE 's/^X=/DX=/p; s/^Y=/DY=/p')"
}
set_ask_every_time() {
  click $((WIDTH - 22 - 4 * 28)) 20
  wait_for 10 settings_place || return 1
  at_dialog 395 197  # "Ask every time"
  at_dialog 371 449  # OK
  wait_for 10 bash -c "! xdotool search --name '^Settings\$' > /dev/null"
}
check "the settings dialog takes \"Ask every time\"" set_ask_every_time
click 69 53
check "the Add URL dialog opens" wait_for 10 dialog_place "Add URL"
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=delta01"
xdotool key Return  # Download: the setting asks
check "the choose-quality dialog opens" wait_for 30 dialog_place "Choose quality"
# Its list, as a screen reader reads it (acc_reader.exe): the three streams, each with the size
# its probe learned (900000, 600000 and 300000 bytes).
reader="$REPO/build/windows/tests/acc_reader.exe"
streams_listed() {
  local t
  t="$(wine "$reader" tree "Choose quality" 2> /dev/null | tr -d '\r')"
  grep -qF "|radiobutton|WebM 640" <<< "$t" && grep -qF "|text|878.9 KB|" <<< "$t" &&
    grep -qF "|text|585.9 KB|" <<< "$t" && grep -qF "|text|293.0 KB|" <<< "$t"
}
check "it lists the service's streams with their sizes" wait_for 20 streams_listed
shot choose_quality
# Three streams from y 104, 26 apart; the name box below them.
at_dialog 56 $((104 + 2 * 26 + 8))
at_dialog 200 $((104 + 3 * 26 + 8 + 22 + 13)); xdotool key ctrl+a
xdotool type --delay 15 "river mouth"
at_dialog 332 $((104 + 3 * 26 + 8 + 172 + 14))  # Download
check "the chosen download arrives under the chosen name" \
  wait_for 60 test -f "$app/videos/river mouth.flv"
service_stream delta01 43 > "$work/delta01.expected"
check "it is the chosen stream, byte for byte" \
  wait_for 10 cmp -s "$work/delta01.expected" "$app/videos/river mouth.flv"

# ---- the language, through the real menu: Languages, the second one (Deutsch)
click $((WIDTH / 2 - 120)) $((456 + 40))  # the Home tab: its captions are all text
shot lang_english
before="$(windows_shown)"
click $((WIDTH - 22 - 3 * 28)) 20  # the menu button
check "the menu opens" wait_for 5 more_windows_than "$before"
# Help Online, Home Page, Check for new version, When downloads finish, the speed limit,
# Languages (separators are skipped); its submenu opens on its first entry, English; Deutsch is
# the next.
xdotool key Down Down Down Down Down Down Right Down Return
# The tool bar's buttons and the home page's texts are drawn anew.
changed() { shot lang_german; [[ "$(pixels_changed lang_english lang_german "$@")" -gt 40 ]]; }
check "the tool bar's captions change" wait_for 10 changed $((X + 10)) $((Y + 38)) $((X + 260)) $((Y + 64))
check "the home page's captions change" changed $((X + 80)) $((Y + 250)) $((X + 760)) $((Y + 270))

click $((WIDTH - 22)) 20
wait_for 3 bash -c "! kill -0 $program 2>/dev/null" || xdotool key Return
check "the program ends" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
check "the language chosen is stored" grep -q "Language=German" "$app/config.ini"
check "\"Ask every time\" is stored" grep -q "AskQuality=1" "$app/config.ini"
echo "flows: $passed passed, $failed failed"
[[ $failed == 0 ]]
