# What the end-to-end scripts share: the set-up (the checkout, the environment, a display of
# Xvfb), results folder, checks, screen captures and what they show, waits on conditions, and
# the local video service. The first thing a script does is source it.
set -uo pipefail
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$REPO"
source scripts/env.sh
# A script may ask for a larger screen (QLM_SCREEN, WIDTHxHEIGHT) before it sources this.
# Scripts run side by side get a display number each (QLM_DISPLAY_NUMBER): xvfb-run's own
# choice (-a) can hand two scripts started together the same number.
if [[ -z "${DISPLAY:-}" ]]; then
  if [[ -n "${QLM_DISPLAY_NUMBER:-}" ]]; then display=(-n "$QLM_DISPLAY_NUMBER"); else display=(-a); fi
  exec xvfb-run "${display[@]}" -s "-screen 0 ${QLM_SCREEN:-1280x800}x24" "$script" "$@"
fi

results="$REPO/build/windows/test-results"
mkdir -p "$results"
work="$(mktemp -d)"
# Commands a script adds to at_exit run first when it ends (before Wine stops).
at_exit=()
trap 'for c in "${at_exit[@]}"; do eval "$c"; done; kill $(jobs -p) 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# A Wine prefix of its own at $1 made from the prefix $2: its own registry and wineserver,
# the C: drive of $2. Scripts side by side end and change only their own Wine.
own_prefix() {
  mkdir -p "$1"
  cp -a "$2"/*.reg "$2/dosdevices" "$1/"
  cp -a "$2/.update-timestamp" "$1/" 2>/dev/null
  ln -s "$2/drive_c" "$1/drive_c"
}
shared_prefix="$WINEPREFIX"
own_prefix "$work/prefix" "$shared_prefix"
export WINEPREFIX="$work/prefix"
# The Wine processes of this script's prefix ("PID command line"), none of another script's
# or another program's on the machine.
prefix_processes() {
  local p
  for p in /proc/[0-9]*; do
    [[ "$(readlink "$p/exe" 2>/dev/null)" == */wine* ]] || continue
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/} $(tr '\0' ' ' < "$p/cmdline" 2>/dev/null)"
  done
}
# A process of this prefix whose command line matches $1 (an extended pattern) runs.
prefix_running() { prefix_processes | grep -qE -- "$1"; }
# Every program of this prefix ends within $1 seconds; otherwise it says which still run and
# ends them (the check that uses it fails).
prefix_idle() {
  timeout "$1" wineserver -w && return 0
  echo "  still running after $1 s:"
  prefix_processes | grep -v wineserver | sed 's/^/    /' | head -n 10
  wineserver -k
  return 1
}
passed=0 failed=0
check() { # $1 name, rest the command
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$results/e2e_$1.png" 2>/dev/null; }
# Scans capture $2 (a name given to shot) inside $4 $5 $6 $7 (x0 y0 x1 y1, screen) for the
# pixels where the Python expression $3 over r, g, b holds, and prints, as $1 says, their
# "count" or the "middle" (x y) of their box (nothing when there is none).
scan_capture() {
  local what="$1" name="$2"; shift 2
  pngtopnm "$results/e2e_$name.png" 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
if not data.startswith(b"P6"):  # no capture (the X server refused one): -1, no check holds
    print(-1 if sys.argv[1] == "count" else "")
    sys.exit(0)
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
at += 1
w = int(fields[1]); test = compile(sys.argv[2], "condition", "eval")
x0, y0, x1, y1 = map(int, sys.argv[3:7])
xs, ys = [], []
for y in range(y0, y1):
    row = at + (y * w) * 3
    for x in range(x0, x1):
        r, g, b = data[row + 3 * x], data[row + 3 * x + 1], data[row + 3 * x + 2]
        if eval(test): xs.append(x); ys.append(y)
if sys.argv[1] == "count": print(len(xs))
elif xs: print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)' "$what" "$@"
}
# Pixels that differ between captures $1 and $2 inside x0 y0 x1 y1.
pixels_changed() {
  python3 - "$results/e2e_$1.png" "$results/e2e_$2.png" "${@:3}" <<'PY'
import subprocess, sys
def pixels(path):
    data = subprocess.run(["pngtopnm", path], capture_output=True).stdout
    if not data.startswith(b"P6"):  # no capture: -1, no check holds
        print(-1)
        sys.exit(0)
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace(): at += 1
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end]); at = end
    return int(fields[1]), data[at + 1:]
(w, a), (_, b) = pixels(sys.argv[1]), pixels(sys.argv[2])
x0, y0, x1, y1 = map(int, sys.argv[3:7])
print(sum(a[3 * (y * w + x):3 * (y * w + x) + 3] != b[3 * (y * w + x):3 * (y * w + x) + 3]
          for y in range(y0, y1) for x in range(x0, x1)))
PY
}
pixels_where() { scan_capture count "$@"; }   # name, condition, x0 y0 x1 y1
middle_where() { scan_capture middle "$@"; }  # name, condition, x0 y0 x1 y1
# Strong red pixels (the close button's hot face is red) of capture $1 inside x0 y0 x1 y1.
red_pixels() { local name="$1"; shift; pixels_where "$name" 'r > 0xB0 and g < 0x50 and b < 0x50' "$@"; }
wait_for() { # $1 seconds, rest the command
  local until=$((SECONDS + $1)); shift
  while ! "$@"; do [[ $SECONDS -ge $until ]] && return 1; sleep 0.3; done
}

# Starts the local video service (extra arguments are passed on) on a free port: sets $port.
start_service() {
  port=$((20000 + RANDOM % 20000))
  service_args=("$@")
  build/native/tools/videoservice/videoservice --port "$port" "$@" > "$work/service.log" 2>&1 &
  service_pid=$!
  wait_for 10 grep -qs listening "$work/service.log"
}
# The service goes away (its connections with it), and comes back on the same port.
stop_service() { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; }
restart_service() {
  local before
  before="$(grep -c listening "$work/service.log")"
  build/native/tools/videoservice/videoservice --port "$port" "${service_args[@]}" >> "$work/service.log" 2>&1 &
  service_pid=$!
  wait_for 10 bash -c "[[ \$(grep -c listening '$work/service.log') -gt $before ]]"
}

# A portable program folder $1 (the exe, the languages, a videos folder and a config.ini
# that points at the service): sets $app and $videos (the videos folder as Wine sees it).
make_app() {
  app="$1"
  mkdir -p "$app/Languages" "$app/videos"
  cp build/windows/downloader/VelmoDownloader.exe "$app/"
  cp build/windows/downloader/Languages/*.ini "$app/Languages/"
  videos="Z:${app//\//\\}\\videos"
  # The update check at start asks the service (which has no feed) instead of the product's site.
  printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Update]\r\nFeedURL=http://127.0.0.1:%s/files/feed.txt\r\n[Settings]\r\nSavePath=%s\r\n' \
    "$port" "$port" "$port" "$videos" > "$app/config.ini"
}
# The "video player": a recorder registered for .mp4 in the prefix (the shell reads the
# classes of the machine), writing what it is given to $opened.
register_video_player() {
  cp build/windows/tests/opened_recorder.exe "$work/"
  opened="$work/opened.log"
  export QLM_OPENED_LOG="Z:${opened//\//\\}"
  wine reg add 'HKCR\.mp4' /ve /d QlmTest.Video /f > /dev/null 2>&1
  wine reg add 'HKCR\QlmTest.Video\shell\open\command' /ve \
    /d "\"Z:${work//\//\\}\\opened_recorder.exe\" \"%1\"" /f > /dev/null 2>&1
  at_exit+=('wine reg delete "HKCR\QlmTest.Video" /f > /dev/null 2>&1; wine reg delete "HKCR\.mp4" /f > /dev/null 2>&1')
}
window() { xdotool search --name "Quillmar Beta" 2>/dev/null | head -n1; }
has_window() { [[ -n "$(window)" ]]; }
# The main window's place (X Y WIDTH HEIGHT) and id ($win), asked again while a window of that
# name is only coming up or going away.
place_window() {
  local until=$((SECONDS + 30)) g
  while [[ $SECONDS -lt $until ]]; do
    win="$(window)"
    if [[ -n "$win" ]] && g="$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)"; then
      eval "$g"
      return 0
    fi
    sleep 0.1
  done
  X=0 Y=0 WIDTH=843 HEIGHT=560  # the checks that follow fail, the script goes on
  return 1
}
# The window (after place_window) is on the screen, drawn: its caption band's blue is in
# capture $1.
painted() { shot "$1"; [[ "$(pixels_where "$1" 'b > 0xA0 and r < 0x40 and 0x50 < g < 0x90' $((X + 100)) $((Y + 14)) $((X + 200)) $((Y + 26)))" -gt 300 ]]; }
# The red count badge of tab $2 (0 home ... 3 downloaded) in capture $1.
badge_shown() { shot "$1"; [[ "$(pixels_where "$1" 'r > 0xC0 and g < 0x40 and b < 0x60' $((X + WIDTH / 2 - 152 + 80 * $2)) $((Y + 464)) $((X + WIDTH / 2 - 88 + 80 * $2)) $((Y + 528)))" -gt 20 ]]; }
# A click at x y inside the window (after place_window).
click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
