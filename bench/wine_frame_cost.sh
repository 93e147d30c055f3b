#!/usr/bin/env bash
# What one input costs the real VelmoDownloader.exe under Wine in Xvfb: CPU milliseconds of its
# process (from /proc, user + system) per wheel step, per move from one row to the next and per
# move inside a row, on the downloading page with 20 and with 10,000 saved downloads (the video
# service is not running: the rows wait). Also the time from start to the window and to the
# rows, and the memory with the rows. Medians of several rounds. Not a test: numbers only.
#   bench/wine_frame_cost.sh [EXE] [ROUNDS]
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$REPO"
source scripts/env.sh
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"; fi
exe="${1:-build/windows/downloader/VelmoDownloader.exe}"
rounds="${2:-5}"
inputs=40  # per round and kind
work="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

make_app() { # $1 rows
  local app="$work/app$1"
  rm -rf "$app"; mkdir -p "$app/Languages" "$app/videos"
  cp "$exe" "$app/VelmoDownloader.exe"
  cp build/windows/downloader/Languages/*.ini "$app/Languages/"
  printf '[Service]\r\nWebHost=127.0.0.1:9\r\nDataHost=127.0.0.1:9\r\n[Settings]\r\nSavePath=Z:%s\r\n' \
    "${app//\//\\}\\videos" > "$app/config.ini"
  python3 - "$app/DownloadList.ini" "$1" <<'PY'
import sys
rows = int(sys.argv[2])
text = "".join(f"[{i}]\r\nURL=http://127.0.0.1:9/watch?v=bench{i:05d}\r\nTitle=Bench video number {i}\r\n"
               f"Time={60 + i % 3000}\r\nVideoID=bench{i:05d}\r\nWorking=0\r\n" for i in range(rows))
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
  echo "$app"
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
now_ms() { date +%s%3N; }
# Waits until the process has used no CPU for half a second (at most two minutes).
settle() {
  local until=$((SECONDS + 120)) a b
  a=$(ticks)
  while [[ $SECONDS -lt $until ]]; do sleep 0.5; b=$(ticks); [[ $b -eq $a ]] && return; a=$b; done
}
window() { xdotool search --name "Quillmar Beta" 2>/dev/null | head -n1; }

# Starts the program with `rows` saved downloads and shows its downloading page.
start() {
  local app; app="$(make_app "$1")"
  local t0; t0=$(now_ms)
  wine "$app/VelmoDownloader.exe" > /dev/null 2>&1 &
  local until=$((SECONDS + 60))
  while [[ -z "$(window)" && $SECONDS -lt $until ]]; do sleep 0.05; done
  first_window_ms=$(($(now_ms) - t0))
  pid=""
  until=$((SECONDS + 20))
  while [[ -z "$pid" && $SECONDS -lt $until ]]; do
    pid="$(pgrep -f 'app'"$1"'/VelmoDownloader.exe' | while read -r p; do
             [[ "$(cat /proc/$p/comm 2>/dev/null)" == VelmoDownloade* ]] && echo "$p"; done | head -n1)"
    [[ -n "$pid" ]] || sleep 0.1
  done
  sleep 1.5  # the saved list comes back a second after the first show
  settle
  rows_ms=$(($(now_ms) - t0))
  win="$(window)"
  X=0 Y=0
  [[ -n "$win" ]] && eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + 843 / 2 + 40)) $((Y + 456 + 40)) click 1  # the Downloading tab
  settle
  rss_mb=$(awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
}
stop() { wineserver -k 2>/dev/null; sleep 1; }

# CPU ms per input for `inputs` inputs made by the function $1, less the idle cost of as long.
per_input() {
  local kind="$1" t0 c0 c1 ms idle
  c0=$(ticks); t0=$(now_ms)
  for ((i = 0; i < inputs; i++)); do "$kind" "$i"; done
  sleep 0.5
  c1=$(ticks); ms=$(($(now_ms) - t0))
  local i0; i0=$(ticks); sleep "$(awk -v m="$ms" 'BEGIN {print m / 1000}')"; idle=$(($(ticks) - i0))
  awk -v d=$((c1 - c0 - idle)) -v n="$inputs" 'BEGIN {printf "%.2f", (d < 0 ? 0 : d) * 10 / n}'
}
row_y() { echo $((Y + 76 + 6 + 77 * $1 + 38)); }
wheel() { xdotool mousemove $((X + 300)) "$(row_y 1)" click $(( $1 % 2 == 0 ? 5 : 4 )); sleep 0.05; }
next_row() { xdotool mousemove $((X + 300)) "$(row_y $(( $1 % 2 )))"; sleep 0.05; }
in_row() { xdotool mousemove $((X + 300 + $1 % 7)) "$(row_y 0)"; sleep 0.05; }
median() { tr ' ' '\n' | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

for rows in ${QLM_BENCH_ROWS:-20 10000}; do
  w=() h=() m=() f=() l=()
  for ((r = 0; r < rounds; r++)); do
    start "$rows"
    w+=("$(per_input wheel)"); h+=("$(per_input next_row)"); m+=("$(per_input in_row)")
    f+=("$first_window_ms"); l+=("$rows_ms")
    stop
  done
  printf '%5d rows: wheel step %s ms, next row %s ms, inside a row %s ms CPU (median of %d);' \
    "$rows" "$(echo "${w[*]}" | median)" "$(echo "${h[*]}" | median)" "$(echo "${m[*]}" | median)" "$rounds"
  printf ' window after %s ms, rows idle after %s ms, %s MB resident\n' "$(echo "${f[*]}" | median)" \
    "$(echo "${l[*]}" | median)" "$rss_mb"
done
