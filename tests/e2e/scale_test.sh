#!/usr/bin/env bash
# The real VelmoDownloader.exe at the display scales people use: 125, 150 and 200 % (120, 144
# and 192 dots per inch set in a Wine prefix of its own per scale). At each: the window is its
# design times the scale; every page, the Add URL dialog, the settings dialog, the menu and the
# remove question are captured (build/windows/test-results/e2e_scale_<dpi>_*.png); clicks at
# the scaled places work (Add URL, a tab, a row's stop button), and so does hover (the close
# button); Glimtip's bubble is placed and drawn from the picture set of the scale.
# Only the Windows build shows: the DPI Windows gives the window through the manifest
# (per-monitor aware), and the real mouse messages in the pixels of that DPI.
# Prints "scale: N passed, N failed".
export QLM_SCREEN=2560x1600
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

catalogue="$work/catalogue.ini"
printf '%s\n' "[scale01]" "Title=A River at Every Scale" "Duration=300" "Throttle=40000" \
  "MaxConnections=1" "Streams=18:video/mp4:1800000" > "$catalogue"
start_service --catalogue "$catalogue" || { echo "scale: 0 passed, 1 failed"; exit 1; }
# A prefix of its own at $1 dots per inch: its own registry, the shared prefix's C: drive.
scaled_prefix() {
  local prefix="$work/prefix-$1"
  own_prefix "$prefix" "$shared_prefix"
  WINEPREFIX="$prefix" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$1" /f > /dev/null 2>&1
  WINEPREFIX="$prefix" prefix_idle 60 >&2
  echo "$prefix"
}
at_exit+=('for p in "$work"/prefix-*; do WINEPREFIX="$p" wineserver -k 2>/dev/null; done')

# Design units to the screen's pixels at the scale in $dpi (rounded as the program does).
px() { echo $((($1 * dpi + 48) / 96)); }
# A click at design point x y of the main window.
click_units() { xdotool mousemove --sync $((X + $(px "$1"))) $((Y + $(px "$2"))) click 1; }
named_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
# The size of the window named $1 is its design $2 x $3 times the scale.
scaled_size() {
  local id g W H
  id="$(named_window "$1")" && [[ -n "$id" ]] || return 1
  g="$(xdotool getwindowgeometry --shell "$id")"
  W="$(sed -nE 's/^WIDTH=//p' <<< "$g")"; H="$(sed -nE 's/^HEIGHT=//p' <<< "$g")"
  [[ "$W" == "$(px "$2")" && "$H" == "$(px "$3")" ]]
}
windows_shown() { xdotool search --onlyvisible --class 'velmodownloader' 2>/dev/null | wc -l; }
more_windows_than() { [[ "$(windows_shown)" -gt "$1" ]]; }
# The captures $1 and $2 differ in the page (design 11,76 .. 832,448).
page_changed() { [[ "$(pixels_changed "$1" "$2" $((X + $(px 11))) $((Y + $(px 76))) $((X + $(px 832))) $((Y + $(px 448))))" -gt 200 ]]; }
data_file() { ls "$app/videos" 2>/dev/null | grep -E '^scale01\..*\.bkd$' | head -n1; }
size_of() { stat -c %s "$app/videos/$1" 2>/dev/null || echo 0; }
still() { local a b; a="$(size_of "$(data_file)")"; sleep 1; b="$(size_of "$(data_file)")"; [[ "$a" -gt 0 && "$a" == "$b" ]]; }
growing() { local a b; a="$(size_of "$(data_file)")"; sleep 1; b="$(size_of "$(data_file)")"; [[ "$b" -gt "$a" ]]; }

for dpi in 120 144 192; do
  export WINEPREFIX="$(scaled_prefix $dpi)"
  make_app "$work/app-$dpi"
  wine "$app/VelmoDownloader.exe" > "$work/program-$dpi.log" 2>&1 &
  program=$!
  check "$dpi dpi: the main window opens" wait_for 90 has_window
  place_window
  check "$dpi dpi: the window is its design (843 x 560) times the scale" \
    wait_for 10 scaled_size "Quillmar Beta" 843 560
  tab_x() { echo $((843 / 2 - 120 + 80 * $1)); }
  drawn() { shot "scale_${dpi}_home"; [[ "$(pixels_where "scale_${dpi}_home" 'b > 0xA0 and r < 0x40 and 0x50 < g < 0x90' $((X + $(px 100))) $((Y + $(px 14))) $((X + $(px 200))) $((Y + $(px 26))))" -gt 300 ]]; }
  check "$dpi dpi: the caption band is drawn at the scale" wait_for 30 drawn

  # Every page through its tab: the page changes.
  previous="scale_${dpi}_home"
  pages=("" search downloading downloaded)
  for tab in 1 2 3; do
    click_units "$(tab_x $tab)" 496
    turned() { shot "scale_${dpi}_${pages[$tab]}"; page_changed "$previous" "scale_${dpi}_${pages[$tab]}"; }
    check "$dpi dpi: the ${pages[$tab]} tab shows its page" wait_for 10 turned
    previous="scale_${dpi}_${pages[$tab]}"
  done

  # Add URL: its dialog at the scale, a download from it.
  click_units 69 53
  check "$dpi dpi: Add URL opens its dialog at the scale" wait_for 10 scaled_size "Add URL" 485 176
  shot "scale_${dpi}_add_url"
  xdotool type --delay 15 "http://127.0.0.1:$port/watch?v=scale01"
  xdotool key Return
  check "$dpi dpi: the address becomes a download" wait_for 30 growing
  click_units "$(tab_x 2)" 496
  sleep 1  # the row's first paint: only for the capture
  shot "scale_${dpi}_download_row"
  # The row's stop button (design: 757 right of the page's right edge minus 843, row 118).
  click_units 757 118
  check "$dpi dpi: the row's stop button stops it" wait_for 20 still
  # The row's remove button asks (a message box at the scale); Escape keeps the row.
  click_units 817 91
  check "$dpi dpi: the row's remove button asks" \
    wait_for 10 bash -c "xdotool search --onlyvisible --name '^Confirmation\$' > /dev/null"
  shot "scale_${dpi}_question"
  xdotool key Escape
  wait_for 10 bash -c "[[ -z \"\$(xdotool search --onlyvisible --name '^Confirmation\$' 2>/dev/null)\" ]]"

  # The settings dialog and the menu.
  click_units $((843 - 22 - 112)) 20
  check "$dpi dpi: the settings dialog opens at the scale" wait_for 10 scaled_size "Settings" 556 485
  shot "scale_${dpi}_settings"
  xdotool key Escape
  wait_for 10 bash -c "[[ -z \"\$(xdotool search --onlyvisible --name '^Settings\$' 2>/dev/null)\" ]]"
  before="$(windows_shown)"
  click_units $((843 - 22 - 84)) 20
  check "$dpi dpi: the menu opens" wait_for 10 more_windows_than "$before"
  shot "scale_${dpi}_menu"
  xdotool key Escape

  # Hover through the real mouse messages: the close button under the pointer turns red, in
  # the box the scale gives it (design 843-34 .. 843-10, 8 .. 32).
  xdotool mousemove --sync $((X + $(px $((843 - 22))))) $((Y + $(px 20)))
  hot_close() {
    shot "scale_${dpi}_close_hot"
    [[ "$(red_pixels "scale_${dpi}_close_hot" $((X + $(px $((843 - 34))))) $((Y + $(px 8))) \
      $((X + $(px $((843 - 10))))) $((Y + $(px 32))))" -gt $(($(px 12) * $(px 12))) ]]
  }
  check "$dpi dpi: the close button under the pointer shows its hover" wait_for 10 hot_close
  click_units $((843 - 22)) 20
  wait_for 5 bash -c "! kill -0 $program 2>/dev/null" || xdotool key Return
  check "$dpi dpi: the program ends" wait_for 20 bash -c "! kill -0 $program 2>/dev/null"
  # Glimtip on a desktop the test plays, at the scale: its bubble's size, place, picture set
  # and close button (captured as glimtip_bubble_*_<percent>.png).
  check "$dpi dpi: Glimtip's bubble is placed and drawn at the scale" \
    wine build/windows/tests/glimtip/glimtip_tests.exe \
    --gtest_filter='GlimtipOnTheDesktop.PlacesTheBubble*:GlimtipOnTheDesktop.CloseButton*' \
    > "$work/glimtip-$dpi.log" 2>&1
  wineserver -k 2>/dev/null
done
echo "scale: $passed passed, $failed failed"
[[ $failed == 0 ]]
