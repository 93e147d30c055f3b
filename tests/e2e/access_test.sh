#!/usr/bin/env bash
# The real VelmoDownloader.exe as a screen reader reads it: another process (acc_reader.exe)
# asks each window for its IAccessible, as Narrator or NVDA would. The page tabs by name and
# role; the address box as editable text whose value follows what is typed; the Add URL button
# pressed through its default action opens the dialog, read as a dialog with its buttons; a bad
# address's message box read as an alert with its text and button; a downloading row's name and
# value while it runs (the value changes); a hit test at the row's point gives the row; the
# places are the window's pixels at 100 % and 200 %.
# Then the program with keys only (xdotool key, no pointer): an address pasted and downloaded,
# stopped and continued on its row, the finished file opened from the Downloaded page and its
# folder shown from the row's menu, the system menu (Alt+Space), a setting changed and saved, a
# search and a card's download, a Downloaded row removed with Delete, Add URL by its access
# key, and the exit question answered No, then Yes; the files byte-exact.
# Prints "access: N passed, N failed".
export QLM_SCREEN=1920x1200
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

reader="$REPO/build/windows/tests/acc_reader.exe"
catalogue="$work/catalogue.ini"
printf '%s\n' "[access01]" "Title=A Voice in the Dark" "Duration=300" "Throttle=60000" \
  "MaxConnections=1" "Streams=18:video/mp4:2400000" \
  "[keys01]" "Title=Keys Only" "Duration=60" "Throttle=150000" "MaxConnections=1" \
  "Streams=18:video/mp4:1500000" \
  "[keys03]" "Title=Keyboard Card Found" "Duration=75" "Views=4321" "Throttle=300000" \
  "MaxConnections=1" "Streams=18:video/mp4:900000" \
  "[keys02]" "Title=Still Running" "Duration=60" "Throttle=20000" "MaxConnections=1" \
  "Streams=18:video/mp4:4000000" \
  "[keys04]" "Title=Short One" "Duration=5" "Streams=18:video/mp4:60000" \
  "[keys05]" "Title=Short Two" "Duration=5" "Streams=18:video/mp4:60000" > "$catalogue"
start_service --catalogue "$catalogue" || { echo "access: 0 passed, 1 failed"; exit 1; }

tree() { wine "$reader" tree "$1" 2> /dev/null | tr -d '\r'; }
# The default action of window $1's first node of role $2 and name $3, as a reader does it.
press() { wine "$reader" do "$@" > /dev/null 2>&1; }
# Fields of the first node of role $2 (and name $3, when given) in window $1's tree.
node() { tree "$1" | awk -F'|' -v r="$2" -v n="${3-}" '$2 == r && (n == "" || $3 == n) { print; exit }'; }
has_node() { [[ -n "$(node "$@")" ]]; }
field() { cut -d'|' -f"$1"; }
# The middle (x y) of a node's place.
middle_of() { field 6 | awk -F, '{ printf "%d %d\n", $1 + $3 / 2, $2 + $4 / 2 }'; }
named_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
has_named_window() { [[ -n "$(named_window "$1")" ]]; }
no_named_window() { [[ -z "$(named_window "$1")" ]]; }

run_at() { # $1 dpi
  dpi="$1"
  if [[ "$dpi" != 96 ]]; then
    own_prefix "$work/prefix-$dpi" "$shared_prefix"
    export WINEPREFIX="$work/prefix-$dpi"
    at_exit+=("WINEPREFIX='$WINEPREFIX' wineserver -k 2>/dev/null")
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
    prefix_idle 60
  fi
  make_app "$work/app-$dpi"
  wine "$app/VelmoDownloader.exe" > "$work/program-$dpi.log" 2>&1 &
  check "$dpi dpi: the main window opens" wait_for 90 has_window
  place_window
  check "$dpi dpi: the window answers a reader" wait_for 30 has_node "Quillmar Beta" pagetablist
  tree "Quillmar Beta" > "$results/access_${dpi}_main.txt"
  tabs="$(awk -F'|' '$2 == "pagetab" { print $3 }' "$results/access_${dpi}_main.txt" | paste -sd,)"
  check "$dpi dpi: four page tabs by name ($tabs)" [ "$tabs" = "Home,Search,Downloading,Downloaded" ]
  # The reader's place of the window's content is the window's place on the screen.
  root_place="$(head -n1 "$results/access_${dpi}_main.txt" | field 6)"
  check "$dpi dpi: the content's place is the window's ($root_place; $X,$Y,$WIDTH,$HEIGHT)" \
    [ "$root_place" = "$X,$Y,$WIDTH,$HEIGHT" ]
  # A tab's place at the scale: a hit test at its middle gives the tab.
  read -r hx hy <<< "$(node "Quillmar Beta" pagetab Downloaded | middle_of)"
  hit="$(wine "$reader" hit "Quillmar Beta" "$hx" "$hy" 2> /dev/null | tr -d '\r')"
  check "$dpi dpi: a hit test at the Downloaded tab's middle gives it ($hit)" \
    [ "$(field 2 <<< "$hit")|$(field 3 <<< "$hit")" = "pagetab|Downloaded" ]

  # The address box: editable text named by its label; its value follows what is typed.
  address="$(tree "Quillmar Beta" | awk -F'|' '$2 == "editabletext" && $3 ~ /address/ { print; exit }')"
  check "$dpi dpi: the address box is editable text named by its label" [ -n "$address" ]
  read -r ax ay <<< "$(middle_of <<< "$address")"
  xdotool mousemove --sync "$ax" "$ay" click 1
  xdotool type --delay 20 "abc"
  typed() { [[ "$(tree "Quillmar Beta" | awk -F'|' '$2 == "editabletext" && $3 ~ /address/ { print $4; exit }')" == abc ]]; }
  check "$dpi dpi: its value follows what is typed" wait_for 10 typed
  focused="$(wine "$reader" focus "Quillmar Beta" 2> /dev/null | tr -d '\r')"
  check "$dpi dpi: it has the focus, and says so ($focused)" \
    [ "$(field 2 <<< "$focused")" = editabletext ] && (( 0x$(field 5 <<< "$focused") & 0x4 ))

  # Add URL through its default action: the dialog opens and reads as a dialog.
  check "$dpi dpi: Add URL's default action is done" press "Quillmar Beta" pushbutton "Add URL"
  check "$dpi dpi: the Add URL dialog opens" wait_for 10 has_named_window "Add URL"
  check "$dpi dpi: it reads as a dialog" wait_for 10 has_node "Add URL" dialog
  tree "Add URL" > "$results/access_${dpi}_add_url.txt"
  check "$dpi dpi: with its Cancel button" grep -q '|pushbutton|Cancel|' "$results/access_${dpi}_add_url.txt"
  # A bad address: the message box is an alert with its text and its button.
  xdotool type --delay 20 "not an address"
  xdotool key Return
  check "$dpi dpi: the bad address's box reads as an alert" wait_for 10 has_node Error alert
  tree Error > "$results/access_${dpi}_box.txt"
  check "$dpi dpi: the alert has its text and an OK button" \
    bash -c "grep -q '^1|text|.\+' '$results/access_${dpi}_box.txt' && grep -q '|pushbutton|OK|' '$results/access_${dpi}_box.txt'"
  check "$dpi dpi: OK through the reader closes it" press Error pushbutton OK
  check "$dpi dpi: the box is gone" wait_for 10 no_named_window Error
  xdotool key ctrl+a
  xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=access01"
  xdotool key Return
  check "$dpi dpi: the dialog closes with the download" wait_for 10 no_named_window "Add URL"

  # The Downloading page through its tab's default action; the row says what a user sees.
  press "Quillmar Beta" pagetab Downloading
  row_value() { node "Quillmar Beta" listitem "A Voice in the Dark" | field 4; }
  running() { [[ "$(row_value)" == *%* ]]; }
  check "$dpi dpi: the downloading row is named by its title, its value has the percentage" wait_for 30 running
  first="$(row_value)"
  changed() { [[ "$(row_value)" != "$first" ]]; }
  check "$dpi dpi: the row's value changes while it runs ($first)" wait_for 15 changed
  read -r rx ry <<< "$(node "Quillmar Beta" listitem "A Voice in the Dark" | middle_of)"
  hit="$(wine "$reader" hit "Quillmar Beta" "$rx" "$ry" 2> /dev/null | tr -d '\r')"
  check "$dpi dpi: a hit test at the row's middle gives the row" \
    [ "$(field 2 <<< "$hit")|$(field 3 <<< "$hit")" = "listitem|A Voice in the Dark" ]
  shot "access_${dpi}_downloading"
  wineserver -k 2>/dev/null
  wait_for 10 bash -c '! xdotool search --name "Quillmar Beta" > /dev/null 2>&1'
}

if [[ -z "${QLM_ACCESS_KEYS_ONLY:-}" ]]; then  # (set while working on the part below)
  run_at 96
  run_at 192
fi

# ---- keys only
export WINEPREFIX="$work/prefix"
register_video_player
service_stream() { build/native/tools/videoservice/videoservice --catalogue "$catalogue" --stream "$1" "$2"; }
finished() { ls "$app/videos" 2>/dev/null | grep -E "^$1\.[A-Za-z0-9]+\$" | head -n1; }
has_finished() { [[ -n "$(finished "$1")" ]]; }
data_of() { ls "$app/videos" 2>/dev/null | grep -E "^$1\..*\.bkd$" | head -n1; }
size_of() { stat -c %s "$app/videos/$(data_of "$1")" 2>/dev/null || echo 0; }
still() { local a b; a="$(size_of "$1")"; sleep 1.5; b="$(size_of "$1")"; [[ "$a" -gt 0 && "$a" == "$b" ]]; }
growing() { local a b; a="$(size_of "$1")"; sleep 1; b="$(size_of "$1")"; [[ "$b" -gt "$a" ]]; }
focus_text() { wine "$reader" focus "$1" 2> /dev/null | tr -d '\r'; }
# Tab in window $1 until the focus is the node named $2 (at most 30 times).
tab_to() {
  local i
  local now
  for i in $(seq 30); do
    now="$(focus_text "$1")"
    [[ "$(field 3 <<< "$now")" == "$2" ]] && return 0
    xdotool key Tab
    sleep 0.2
  done
  return 1
}
# Windows another program opened: the shell's folder window, the system menu.
visible_windows() { xdotool search --onlyvisible --class '.' 2>/dev/null | sort; }
new_windows() { comm -13 <(echo "$windows_before") <(visible_windows); }
# The program's own new windows (a menu), not another's (a notification's balloon).
own_new_windows() { comm -12 <(new_windows) <(xdotool search --onlyvisible --class velmodownloader 2>/dev/null | sort); }
some_new_window() { [[ -n "$(own_new_windows)" ]]; }
no_new_window() { [[ -z "$(own_new_windows)" ]]; }
folder_shown() {
  local id
  for id in $(new_windows); do
    xdotool getwindowname "$id" 2>/dev/null | grep -qi videos && return 0
  done
  return 1
}
# The folder's window is closed, and the user comes back to the program: Alt+Tab on a desktop.
# Xvfb runs no window manager, and Wine gives the keyboard back to a window another program's
# window had it from only on a press on it (handing it the X focus is not enough): a press on
# the caption's empty middle, which does nothing in the program.
close_folder_window() {
  local id
  for id in $(new_windows); do
    xdotool getwindowname "$id" 2>/dev/null | grep -qi videos && xdotool windowclose "$id"
  done
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^videos\$' > /dev/null 2>&1"
  sleep 1
  place_window
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + 12)) click 1
  sleep 1
  # The pointer rests in the window's middle, where every dialog opens: should the X focus
  # fall back to the root (another program's window going), the keys go to the window under
  # the pointer.
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
focus_checked() { (( 0x$(focus_text "$1" | field 5) & 0x10 )); }  # STATE_SYSTEM_CHECKED
# Every node of window $1's tree that a reader would announce without a name: its line
# (STATE_SYSTEM_INVISIBLE, 0x8000, is passed by). Nothing when all are named.
nameless() {
  local depth role name rest states
  tree "$1" | while IFS='|' read -r depth role name rest; do
    states="$(cut -d'|' -f2 <<< "$rest")"
    [[ -z "$name" && -n "$states" ]] && (( (0x$states & 0x8000) == 0 )) && echo "$depth|$role|$name|$rest"
  done
}
all_named() {
  local found
  found="$(nameless "$1")"
  [[ -z "$found" ]] || { echo "  nameless in $1: $found" | head -n5; return 1; }
}
# The focus mark's blue (#0078D7) in capture $1 inside window $2's place: how many pixels.
focus_blue_in() {
  local g
  g="$(xdotool getwindowgeometry --shell "$(named_window "$2")" 2>/dev/null)" || { echo 0; return; }
  eval "$g"
  scan_capture count "$1" 'r == 0 and g == 0x78 and b == 0xD7' "$X" "$Y" $((X + WIDTH)) $((Y + HEIGHT))
}
focus_marked() { [[ "$(focus_blue_in "$1" "$2")" -gt 20 ]]; }
# The default action a reader gets for the row named $1.
row_action() { node "Quillmar Beta" listitem "$1" | field 7; }
row_action_is() { [[ "$(row_action "$1")" == "$2" ]]; }
make_app "$work/app-keys"
# With the "Downloaded" balloons on: the keys go on while each is up (the settings, Add URL and
# the system menu with one up). Wine's explorer shows them, a window of another program; in
# Xvfb, with no window manager, a window that maps while the X focus is changing hands can
# take it (seen once under load, as the system menu opened in the instant a balloon came):
# the keys wait until each balloon is up, as no Windows desktop lets a balloon take the focus.
balloon_up() { [[ "$(xdotool search --onlyvisible --class explorer 2>/dev/null | wc -l)" -ge 2 ]]; }
wine "$app/VelmoDownloader.exe" > "$work/program-keys.log" 2>&1 &
program=$!
check "keys: the main window opens" wait_for 90 has_node "Quillmar Beta" pagetablist
check "keys: every node of the main window has a name" all_named "Quillmar Beta"
xdotool key ctrl+1
check "keys: Ctrl+1 puts the keyboard in the address box" \
  wait_for 5 bash -c "[[ \"\$(wine '$reader' focus 'Quillmar Beta' 2>/dev/null | cut -d'|' -f2)\" == editabletext ]]"
# While a download runs the program is in the notification area (not kept there by the
# setting): Xvfb has no tray of its own, so Wine shows the icon in its stand-alone tray window.
tray_shown() { [[ -n "$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null)" ]]; }
no_tray() { ! tray_shown; }
check "keys: no notification icon while nothing runs" no_tray
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=keys01"
xdotool key Return
check "keys: Enter in the address box downloads it" wait_for 30 growing keys01
check "keys: the notification icon is there while the download runs" wait_for 10 tray_shown
xdotool key ctrl+3
check "keys: the running row's default action is Stop" wait_for 10 row_action_is "Keys Only" "Stop Download"
check "keys: every node on the Downloading page has a name" all_named "Quillmar Beta"
xdotool key Home Return
check "keys: Enter on its row stops it" wait_for 10 still keys01
check "keys: the stopped row's default action is Start" wait_for 10 row_action_is "Keys Only" "Start Download"
shot access_keys_downloading
xdotool key space
check "keys: Space continues it" wait_for 10 growing keys01
check "keys: it finishes" wait_for 60 has_finished keys01
service_stream keys01 18 > "$work/keys01.expected"
check "keys: the file is the service's stream, byte for byte" \
  cmp -s "$work/keys01.expected" "$app/videos/$(finished keys01)"
check "keys: its balloon comes up" wait_for 20 balloon_up
xdotool key ctrl+4 Down Return
was_opened() { grep -qF "$(finished keys01)" "$opened" 2>/dev/null; }
check "keys: Enter on the Downloaded row opens the file" wait_for 20 was_opened
shot access_keys_downloaded
# Alt+Space: the window's system menu (the system's own); Esc closes it.
windows_before="$(visible_windows)"
xdotool key alt+space
check "keys: Alt+Space opens the window's system menu" wait_for 5 some_new_window
shot access_keys_system_menu
xdotool key Escape
check "keys: Esc closes it" wait_for 5 no_new_window
# The row's menu at the row (Shift+F10), its "Show in Folder" chosen by its letter.
windows_before="$(visible_windows)"
xdotool key shift+F10
sleep 1
shot access_keys_row_menu
xdotool key s
check "keys: the row's menu shows the file in its folder" wait_for 20 folder_shown
shot access_keys_folder
close_folder_window
# The settings from the menu (F10, its last entry: About), their General tab, the speed
# limit's box ticked, saved with Enter.
# A short download finishes just before the settings open: its "Downloaded" balloon comes up
# while they take keys.
short_download() { # $1 the video
  xdotool key ctrl+1 ctrl+a
  xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=$1"
  xdotool key Return
  check "keys: $1, a short download, finishes" wait_for 30 has_finished "$1"
}
short_download keys04
check "keys: its balloon comes up" wait_for 20 balloon_up
check "keys: Tab reaches the Download Folder button" tab_to "Quillmar Beta" "Download Folder"
shot access_keys_focus
xdotool key F10
sleep 1  # the menu's window comes up with the keyboard on it
xdotool key s  # its "Settings..." by its letter
check "keys: the settings open by their own entry" wait_for 10 has_named_window Settings
on_general() { [[ "$(focus_text Settings | field 2,3)" == "pagetab|General" ]]; }
check "keys: they open with the keyboard on the General tab" wait_for 5 on_general
shot access_keys_settings_balloon
shot access_keys_settings_open
check "keys: ... which shows its focus mark at once" focus_marked access_keys_settings_open Settings
check "keys: every node of the settings has a name" all_named Settings
# The quality's radio group is one stop; Right checks and focuses the next item, Left goes back.
check "keys: Tab reaches the quality's radio group" tab_to Settings "Best Quality"
xdotool key Right
radio_focus_checked() { [[ "$(focus_text Settings | field 3)" == "$1" ]] && focus_checked Settings; }
check "keys: Right moves the check to Small Size" wait_for 5 radio_focus_checked "Small Size"
xdotool key Left
check "keys: Left moves it back to Best Quality" wait_for 5 radio_focus_checked "Best Quality"
check "keys: Tab reaches the speed limit's box" tab_to Settings "Limit downloads to"
shot access_keys_settings
# The number's box (named by the box in front of it) is unavailable until the box is ticked.
# STATE_SYSTEM_UNAVAILABLE (1) of the box: "1", "0", or nothing when there is no such box.
limit_unavailable_bit() {
  local states
  states="$(node Settings editabletext "Limit downloads to" | field 5)"
  [[ -n "$states" ]] && echo $(( 0x$states & 0x1 ))
}
limit_is() { [[ "$(limit_unavailable_bit)" == "$1" ]]; }
check "keys: the limit's number box reads as unavailable" limit_is 1
xdotool key space
check "keys: Space ticks it" wait_for 5 focus_checked Settings
check "keys: ... and the number's box is available" wait_for 5 limit_is 0
# What a reader hears, from outside the program: when the settings close, the focus event
# names the control the keyboard is back on, not the window.
listen_events() { # $1 seconds, $2 file
  wine "$reader" events "$1" > "$2" 2> /dev/null &
  wait_for 15 grep -q listening "$2"
}
heard() { grep -qE -- "$2" "$1" || { echo "  heard:"; sed 's/^/    /' "$1" | head -n 12; return 1; }; }
check "keys: a reader listens for the program's events" listen_events 8 "$work/events-settings"
xdotool key Return
check "keys: Enter saves and closes the settings" wait_for 10 no_named_window Settings
sleep 2
check "keys: ... and the reader hears the focus back on Download Folder" \
  heard "$work/events-settings" '^focus\|Quillmar Beta\|pushbutton\|Download Folder\|'
# A search from the home page's search box, and a card downloaded with Enter.
xdotool key ctrl+1 Tab Tab
xdotool type --delay 15 "Keyboard Card"
xdotool key Return
check "keys: the search finds the card" wait_for 30 has_node "Quillmar Beta" listitem "Keyboard Card Found"
xdotool key ctrl+2 Home
check "keys: every node on the Search page has a name" all_named "Quillmar Beta"
shot access_keys_search
xdotool key Return
check "keys: Enter on the card downloads it" wait_for 60 has_finished keys03
service_stream keys03 18 > "$work/keys03.expected"
check "keys: the card's file is the service's stream, byte for byte" \
  cmp -s "$work/keys03.expected" "$app/videos/$(finished keys03)"
check "keys: its balloon comes up" wait_for 20 balloon_up
# Delete on a Downloaded row asks; Enter is its OK (the box "Delete Video File" left alone):
# the row goes from the list, its file stays.
listed_files() { iconv -f UTF-16 -t UTF-8 < "$app/FileListConfig.ini" 2>/dev/null | tr -d '\r' | grep -cE '\\[^\\]+\.[A-Za-z0-9]+$'; }
listed_count_is() { [[ "$(listed_files)" -eq "$1" ]]; }
check "keys: the three finished files are listed" wait_for 10 listed_count_is 3
xdotool key ctrl+4
sleep 1
check "keys: every node on the Downloaded page has a name" all_named "Quillmar Beta"
xdotool key ctrl+4 Home Delete
check "keys: Delete on a Downloaded row asks first" wait_for 10 has_node Confirmation dialog
shot access_keys_delete_question
check "keys: the question shows its focus mark at once" focus_marked access_keys_delete_question Confirmation
check "keys: every node of the question has a name" all_named Confirmation
xdotool key Return
check "keys: Enter (OK) takes the row from the list" wait_for 10 listed_count_is 2
check "keys: ... and keeps both files" \
  bash -c "[[ -f '$app/videos/$(finished keys01)' && -f '$app/videos/$(finished keys03)' ]]"
# Three downloads that fail (the service has no such videos) handed over by a second start;
# on the Downloading page Shift+Down selects them all, Delete asks about the selection (the
# menu's question) and takes all three.
wine "$app/VelmoDownloader.exe" "http://127.0.0.1:$port/watch?v=gone01" \
  "http://127.0.0.1:$port/watch?v=gone02" "http://127.0.0.1:$port/watch?v=gone03" > /dev/null 2>&1
failed_rows() { tree "Quillmar Beta" | awk -F'|' '$2 == "listitem" && $7 == "Try Again"' | wc -l; }
failed_rows_are() { [[ "$(failed_rows)" -eq "$1" ]]; }
xdotool key ctrl+3
check "keys: three failed rows, each with Try Again as its action" wait_for 30 failed_rows_are 3
check "keys: a reader listens again" listen_events 6 "$work/events-rows"
xdotool key Home shift+Down shift+Down
sleep 2
check "keys: the reader hears the focus move from row to row" \
  heard "$work/events-rows" '^focus\|Quillmar Beta\|listitem\|.*gone03'
xdotool key Delete
selection_asked() { tree Confirmation | grep -q '|text|Do you want to remove the selected downloads?|'; }
check "keys: Delete on the selection asks about the selected downloads" wait_for 10 selection_asked
shot access_keys_delete_selection
xdotool key Return
check "keys: Yes takes all three rows" wait_for 10 failed_rows_are 0
# A download that runs (added through Add URL's access key, with a balloon up), so closing
# asks; No keeps the program, Yes ends it.
short_download keys05
check "keys: its balloon comes up" wait_for 20 balloon_up
xdotool key alt+u
check "keys: Alt+U presses Add URL (the balloon up)" wait_for 10 has_named_window "Add URL"
check "keys: every node of Add URL has a name" all_named "Add URL"
xdotool key ctrl+a
xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=keys02"
xdotool key Return
check "keys: the second download runs" wait_for 30 growing keys02
xdotool key alt+F4
check "keys: closing asks first" wait_for 10 has_node Confirmation alert
xdotool key Right Return
check "keys: No keeps the program" wait_for 10 no_named_window Confirmation
check "keys: the program runs on" kill -0 "$program"
xdotool key alt+F4
check "keys: closing asks again" wait_for 10 has_node Confirmation alert
xdotool key Return
check "keys: Yes ends it" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
check "keys: the setting changed from the keyboard is stored" grep -q "SpeedLimit=1" "$app/config.ini"
echo "access: $passed passed, $failed failed"
[[ "$failed" == 0 ]]
