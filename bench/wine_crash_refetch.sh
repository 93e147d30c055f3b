#!/usr/bin/env bash
# What a kill costs the Windows engine under Wine: crash_child.exe downloads three paced
# videos (one connection each, 1 MB/s) and is killed with SIGKILL at a random moment, then
# started again until all are done; the bytes each continued download had on disk at the kill
# but was asked for again (its data file's length at the kill minus the first byte asked for
# after it; a request without a range starts from byte 0). Prints the seed of every trial,
# then the median and the most.
#   bench/wine_crash_refetch.sh [TRIALS]
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$REPO"
source scripts/env.sh
# Wine's windows (the engine's message window too) need a display.
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a "$0" "$@"; fi
trials="${1:-10}"
child=build/windows/tests/engine/crash_child.exe
service=build/native/tools/videoservice/videoservice
[[ -x $service && -f $child ]] || { echo "build the native and windows presets first"; exit 1; }
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix"
cp -a "$QLM_CACHE/wineprefix" "$WINEPREFIX"
trap 'kill $(jobs -p) 2>/dev/null; wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
printf '[wcrash01]\nThrottle=1000000\nStreams=18:video/mp4:2000000\n[wcrash02]\nThrottle=1000000\nStreams=18:video/mp4:1700000\n[wcrash03]\nThrottle=1000000\nStreams=22:video/mp4:1900000\n' \
  > "$work/catalogue.ini"
port=$((20000 + RANDOM % 20000))
"$service" --port "$port" --catalogue "$work/catalogue.ini" --log > "$work/service.log" 2>&1 &
sleep 1
costs=()
for ((t = 0; t < trials; t++)); do
  seed=$RANDOM
  RANDOM=$seed
  ms=$((RANDOM % 2000))
  echo "trial $t: seed $seed, kill after $ms ms"
  dir="$work/t$t"
  mkdir -p "$dir/videos"
  data="$(winepath -w "$dir")\\"
  videos="$(winepath -w "$dir/videos")\\"
  wine "$child" "127.0.0.1:$port" "$data" "$videos" --add wcrash01,wcrash02,wcrash03 > "$dir/run1.log" 2>&1 &
  pid=$!
  for ((w = 0; w < 3000; w++)); do grep -q queued "$dir/run1.log" 2>/dev/null && break; sleep 0.02; done
  sleep "$(printf '0.%03d' "$ms")"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  declare -A had=()
  for id in wcrash01 wcrash02 wcrash03; do had[$id]=$(stat -c %s "$dir/videos/$id.mp4.bkd" 2>/dev/null || echo 0); done
  mark=$(wc -l < "$work/service.log")
  timeout 120 wine "$child" "127.0.0.1:$port" "$data" "$videos" > "$dir/run2.log" 2>&1
  for id in wcrash01 wcrash02 wcrash03; do
    [[ ${had[$id]} -gt 0 ]] || continue
    line=$(tail -n +"$((mark + 1))" "$work/service.log" | grep -m1 "GET /videoplayback?id=$id&")
    [[ -n $line ]] || continue
    first=$(sed -nE 's/.*range=bytes=([0-9]+)-.*/\1/p' <<< "$line")
    first=${first:-0}
    costs+=($((had[$id] - first)))
  done
done
sorted=($(printf '%s\n' "${costs[@]}" | sort -n))
n=${#sorted[@]}
if ((n > 0)); then
  echo "bytes fetched again after a kill under Wine: median ${sorted[$((n / 2))]}, most ${sorted[$((n - 1))]} ($n transfers)"
fi
