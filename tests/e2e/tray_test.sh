#!/usr/bin/env bash
# The real VelmoDownloader.exe under Wine beside its window: with "Keep running in the
# notification area" on, the close button hides the window while a download runs to its end
# byte for byte, and the icon's menu Exit (after the question, as downloads run) ends the
# program with its list saved; "When downloads finish: Shut down" in a prefix of its own shows
# the countdown box, whose Cancel keeps the program running, and left to run out the program
# writes its lists and the Wine session ends. Captures in build/windows/test-results/e2e_tray_*.png.
# Only the Windows build shows: Shell_NotifyIconW with Wine's notification area, a real
# ExitWindowsEx.
# Prints "tray: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

{
  printf '[tray01]\nTitle=Tray One\nThrottle=300000\nStreams=18:video/mp4:1500000\n'
  printf '[trayslow01]\nTitle=Tray Slow\nThrottle=20000\nStreams=18:video/mp4:4000000\n'
  printf '[done01]\nTitle=Done One\nStreams=18:video/mp4:300000\n'
  printf '[done02]\nTitle=Done Two\nStreams=18:video/mp4:200000\n'
} > "$work/catalogue.ini"
start_service --catalogue "$work/catalogue.ini" --log || { echo "tray: 0 passed, 1 failed"; exit 1; }
watch() { echo "http://127.0.0.1:$port/watch?v=$1"; }
exact() { # the video $1 in the videos folder, byte for byte what the service sends
  build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" --stream "$1" 18 > "$work/$1.expected" &&
    cmp -s "$work/$1.expected" "$app/videos/$1.mp4"
}
start_program() {
  wine "$app/VelmoDownloader.exe" "$@" > "$work/program.log" 2>&1 &
  program=$!
  wait_for 60 has_window || return 1
  place_window
  wait_for 30 painted "tray_window_$(basename "$app")"
}
ended() { ! kill -0 "$program" 2>/dev/null; }
shown() { [[ -n "$(xdotool search --onlyvisible --name 'Quillmar Beta' 2>/dev/null)" ]]; }
hidden() { ! shown; }
# The lists are UTF-16 files.
listed() { iconv -f UTF-16 -t UTF-8 < "$app/$1" 2>/dev/null | grep -q "$2"; }
# Wine's notification area when no tray of the desktop takes icons: a window of its own.
tray_window() { xdotool search --onlyvisible --name "Wine System Tray" 2>/dev/null | head -n1; }
# Our icon in it (its blue), as a screen point.
icon_point() {
  local t g
  t="$(tray_window)"; [[ -n "$t" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$t" | sed 's/^/T/')"
  shot tray_area
  icon=($(middle_where tray_area 'b > 0xA0 and r < 0x60 and 0x60 < g < 0xA0' "$TX" $((TY + 18)) $((TX + TWIDTH)) $((TY + THEIGHT))))
  [[ ${#icon[@]} -eq 2 ]]
}
menu_open() { shot "$1"; [[ "$(pixels_where "$1" 'r > 0xF0 and g > 0xF0 and b > 0xF0' $((icon[0])) $((icon[1] - 200)) $((icon[0] + 200)) $((icon[1] + 200)))" -gt 3000 ]]; }

# ---- kept in the notification area
make_app "$work/app"
printf 'KeepInTray=1\r\n' >> "$app/config.ini"
check "the program starts with two downloads" start_program "$(watch tray01)" "$(watch trayslow01)"
check "its icon is in the notification area" wait_for 20 icon_point
check "both downloads run" wait_for 30 bash -c "grep -q tray01 '$work/service.log' && grep -q trayslow01 '$work/service.log'"
click $((WIDTH - 22)) 20
check "the close button hides the window without a question" wait_for 10 hidden
shot tray_hidden
check "the download runs on to its end, byte for byte" wait_for 60 exact tray01
check "... and the window stays hidden" hidden
check "... and the program runs" bash -c "kill -0 $program"
shot tray_notice

# The icon's menu: Exit asks (a download runs), Yes ends it with the list saved.
xdotool mousemove --sync "${icon[0]}" "${icon[1]}" click 3
check "a right click on the icon opens its menu" wait_for 10 menu_open tray_menu
xdotool key Down Down Down Down Down Return  # Show, Pause all, Continue all, the limit, Exit
box_yes() { # the question box's Yes (its window holds a shadow margin around the box)
  local b
  b="$(xdotool search --onlyvisible --name 'Confirmation' 2>/dev/null | head -n1)"
  [[ -n "$b" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$b" | sed 's/^/B/')"
  shot tray_exit_question
  xdotool mousemove --sync $((BX + 190)) $((BY + 137)) click 1
}
check "... which asks first, as a download runs" wait_for 10 box_yes
check "Exit ends the program after the question" wait_for 20 ended
check "... with the running download in its saved list" listed DownloadList.ini trayslow01
check "... and the finished one in its finished files" listed FileListConfig.ini tray01
wineserver -k 2>/dev/null

# ---- shut down when done, in a Wine prefix of its own (the session ends)
own_prefix "$work/prefix2" "$shared_prefix"
export WINEPREFIX="$work/prefix2"
make_app "$work/app2"
check "the program starts again" start_program
choose_shut_down() {
  click $((WIDTH - 106)) 20                # the menu button
  sleep 1
  xdotool mousemove --sync $((X + WIDTH - 31)) $((Y + 131))   # "When downloads finish"
  sleep 1
  shot tray_when_done_menu
  click 640 179                            # its entries: Do nothing, Sleep, Shut down
  sleep 0.5
}
countdown() { [[ -n "$(xdotool search --onlyvisible --name 'Downloads finished' 2>/dev/null)" ]]; }
choose_shut_down
wine "$app/VelmoDownloader.exe" "$(watch done01)" > "$work/second.log" 2>&1
check "a download handed over arrives" wait_for 60 exact done01
check "the countdown box appears once the downloads are done" wait_for 20 countdown
shot tray_countdown
xdotool key Return                       # Cancel has the focus
check "Cancel closes it" wait_for 10 bash -c "! xdotool search --onlyvisible --name 'Downloads finished' >/dev/null 2>&1"
sleep 2
check "... and the program runs on" bash -c "kill -0 $program"
wine "$app/VelmoDownloader.exe" "$(watch done02)" > "$work/second.log" 2>&1
check "the next download arrives" wait_for 60 exact done02
check "the countdown starts again" wait_for 20 countdown
# As a reader hears it from outside the program: its seconds, each told as they change.
wine "$REPO/build/windows/tests/acc_reader.exe" events 4 > "$work/countdown-events" 2> /dev/null &
heard_seconds() { grep -E '^name\|Downloads finished\|.*[0-9]+ seconds' "$work/countdown-events" |
  grep -oE '[0-9]+ seconds' | sort -u | wc -l; }
seconds_told() { [[ "$(heard_seconds)" -ge 2 ]]; }
check "... a reader is told its seconds as they run" wait_for 10 seconds_told
[[ "$(heard_seconds)" -ge 2 ]] || sed 's/^/    /' "$work/countdown-events" | head -n 8
check "left to run out, the program ends" wait_for 90 ended
check "... with its finished files written" listed FileListConfig.ini done02
check "... and the Wine session has ended" wait_for 30 bash -c "[[ -z \"\$(xdotool search --onlyvisible --name '.' 2>/dev/null)\" ]]"
shot tray_session_ended

echo "tray: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
