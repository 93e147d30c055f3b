#!/usr/bin/env bash
# The real VelmoDownloader.exe under Wine in Xvfb against the local video service, driven with
# real clicks and keys: the window opens, a pasted watch URL downloads into the videos folder,
# the window closes and leaves its settings beside the exe (portable). Screen captures of each
# state go to build/windows/test-results/e2e_*.png.
# Only the Windows build shows: the layered window on a real screen, typing through real key
# messages, the hover that ends through TrackMouseEvent's WM_MOUSELEAVE, and the settings and
# lists written beside the exe through the Windows file calls.
# Prints "e2e: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_service || { echo "e2e: 0 passed, 1 failed"; exit 1; }

make_app "$work/app"

wine "$app/VelmoDownloader.exe" > "$work/program.log" 2>&1 &
program=$!
check "the main window opens" wait_for 60 has_window
# The window's place on the screen: controls are clicked at their spots inside it.
place_window
check "the main window is drawn" wait_for 30 painted home

# The home page's URL box lies in the middle of the page (centred 681 x 321 panel).
page_left=$(( (WIDTH - 22 - 681) / 2 + 11 )); page_top=$(( (456 - 76 - 321) / 2 + 76 ))
click $((page_left + 24 + 100)) $((page_top + 198 + 15))
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=qlmDemo0003"
xdotool key Return
# The Downloading tab counts it, or (a small video on a slow machine) it is done already and
# the Downloaded tab counts it.
added() { badge_shown added 2 || badge_shown added 3; }
check "the address becomes a download (a tab counts it)" wait_for 15 added
# The Downloading tab (third of four, centred in the bottom band).
click $((WIDTH / 2 + 40)) $((456 + 40))
# The chosen tab stands on a white tile (the download itself may be done by then).
tab_chosen() { shot "$1"; [[ "$(pixels_where "$1" 'r > 0xF0 and g > 0xF0 and b > 0xF0' $((X + WIDTH / 2 - 152 + 80 * $2)) $((Y + 464)) $((X + WIDTH / 2 - 88 + 80 * $2)) $((Y + 528)))" -gt 1500 ]]; }
check "the Downloading tab is shown" wait_for 15 tab_chosen downloading 2
check "the video is downloaded into the videos folder" \
  wait_for 90 bash -c "ls '$app/videos' | grep -qE '\\.(mp4|flv|webm|3gp)\$'"
shot downloaded
# The best quality of qlmDemo0003 is its WebM stream (format 45), saved as ".flv" as the
# service names it; byte for byte what the service serves.
build/native/tools/videoservice/videoservice --stream qlmDemo0003 45 > "$work/qlmDemo0003.expected"
check "the downloaded file is the service's stream, byte for byte" \
  cmp -s "$work/qlmDemo0003.expected" "$app/videos/qlmDemo0003.flv"
# The Downloaded tab lists the finished file: its first row (under the 19-pixel header of the
# page at (11, 76)) carries the name's dark text; without rows that band is white.
click $((WIDTH / 2 + 120)) $((456 + 40))
# The Downloading page's row has dark text there too: the tab is checked first.
first_row_text() { tab_chosen downloaded_files 3 && [[ "$(pixels_where downloaded_files 'r < 0x70 and g < 0x70 and b < 0x70' $((X + 20)) $((Y + 76 + 19 + 2)) $((X + 300)) $((Y + 76 + 19 + 22)))" -gt 30 ]]; }
check "the Downloaded tab lists the finished file" wait_for 10 first_row_text
# A keyword in the search box, Enter: the result cards.
click $((WIDTH - 843 + 622 + 70)) 54
xdotool type --delay 15 "o"
xdotool key Return
# The first card's blue title link and green download link (the empty page has neither, the
# page before it no green).
first_card() {
  local box=($((X + 11)) $((Y + 76)) $((X + 11 + 210)) $((Y + 76 + 200)))
  shot search_results
  [[ "$(pixels_where search_results 'b > 0xB0 and r < 0x60 and g > 0x60' "${box[@]}")" -gt 20 &&
    "$(pixels_where search_results 'g > 0x60 and r < 0x40 and b < 0x40' "${box[@]}")" -gt 20 ]]
}
check "the search shows result cards" wait_for 30 first_card
# A long download through the Add URL dialog, typed into its box.
click 69 53
check "the Add URL dialog opens" wait_for 10 bash -c "xdotool search --name '^Add URL\$' > /dev/null"
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=qlmDemo0004"
shot add_url_dialog
xdotool key Return
check "the dialog's URL starts a download" wait_for 30 bash -c "ls '$app/videos' | grep -vqE '\\.(mp4|flv|webm|3gp)\$'"
shot downloading_progress
# Close with the frame's close button (top right, inside the shadow margin): a download runs,
# so the window asks first (Yes has the focus).
click $((WIDTH - 22)) 20
check "the close question appears" wait_for 10 bash -c "xdotool search --name '^Confirmation\$' >/dev/null"
shot close_question
xdotool key Return
check "the program ends when its window closes" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
check "its settings are saved beside the exe" grep -q "FormWidth" "$app/config.ini"
file_list() { iconv -f UTF-16 -t UTF-8 < "$app/FileListConfig.ini" 2>/dev/null | tr -d '\r'; }
check "the finished file is in its list" bash -c "$(declare -f file_list); app='$app'; file_list | grep -qF 'videos\\qlmDemo0003.flv'"
saved_list() { iconv -f UTF-16 -t UTF-8 < "$app/DownloadList.ini" 2>/dev/null; }
check "the running download is in the saved list" bash -c "$(declare -f saved_list); app='$app'; saved_list | grep -q qlmDemo0004"

# Started again and closed at once, before the saved list is read (a second after the first
# show): the list stays as it was.
cp "$app/DownloadList.ini" "$work/list.before"
wine "$app/VelmoDownloader.exe" > "$work/program2.log" 2>&1 &
program=$!
until_window=$((SECONDS + 60))
while [[ -z "$(window)" && $SECONDS -lt $until_window ]]; do sleep 0.05; done
place_window
# Clicks on the close button from the moment the window is there (the first may come before
# the window takes input), for well under the second after which the list is read.
for _ in 1 2 3 4 5 6; do
  kill -0 $program 2>/dev/null || break
  xdotool mousemove $((X + WIDTH - 22)) $((Y + 20)) click 1
  sleep 0.1
done
check "a start closed at once ends" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
if kill -0 $program 2>/dev/null; then xdotool key Return; wait_for 10 bash -c "! kill -0 $program 2>/dev/null" || wineserver -k; fi
check "a start closed at once keeps the saved list whole" cmp -s "$work/list.before" "$app/DownloadList.ini"

# Started again: the pointer rests on the close button, then moves into the page; the button
# must not stay red.
wine "$app/VelmoDownloader.exe" > "$work/program3.log" 2>&1 &
program=$!
check "the window opens again" wait_for 60 has_window
place_window
wait_for 30 painted reopened
xdotool mousemove $((X + WIDTH - 22)) $((Y + 20))
close_box() { echo $((X + WIDTH - 34)) $((Y + 10)) $((X + WIDTH - 10)) $((Y + 32)); }
close_red() { shot "$1"; [[ "$(red_pixels "$1" $(close_box))" -gt 20 ]]; }
check "the close button shows its hover" wait_for 10 close_red close_hovered
xdotool mousemove $((X + WIDTH / 2)) $((Y + 250))
close_plain() { shot "$1"; [[ "$(red_pixels "$1" $(close_box))" -eq 0 ]]; }
check "the close button loses its hover" wait_for 10 close_plain close_left
click $((WIDTH - 22)) 20
# The downloads read back from the list may run: then the question comes, and Yes.
wait_for 3 bash -c "! kill -0 $program 2>/dev/null" || xdotool key Return
check "the program ends again" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
echo "e2e: $passed passed, $failed failed"
[[ $failed == 0 ]]
