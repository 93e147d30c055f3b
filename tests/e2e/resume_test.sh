#!/usr/bin/env bash
# Downloads that survive the program's end, with the real VelmoDownloader.exe under Wine: three
# downloads from the saved list run; the window is closed (the data stays), the program starts
# again and continues each from where it stopped; then it is killed (kill -9) mid-transfer,
# started again, and every file completes byte-exact. Then the Windows engine alone
# (crash_child.exe) kills itself right after a finish's rename and starts again: only the real
# Windows file calls show that the rename and the lists hold. Captures in
# build/windows/test-results/e2e_resume_*.png.
# Only the Windows build shows: a Windows process killed outright (no handler runs) and what
# its file calls (flush, replace, rename, delete) left on the disk.
# Prints "resume: N passed, N failed".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ids=(durable01 durable02 durable03)
declare -A itag=([durable01]=18 [durable02]=18 [durable03]=22)
# Paced per connection: over four connections each takes about ten seconds.
printf '[clash01]\nTitle=Clash One\nThrottle=400000\nStreams=18:video/mp4:600000\n[short01]\nTitle=Short One\nStreams=18:video/mp4:40000\n[nolength01]\nTitle=No Length\nNoLength=1\nStreams=18:video/mp4:70000\n[norange01]\nTitle=No Range\nNoRange=1\nStreams=18:video/mp4:50000\n[expiry01]\nTitle=Expiring\nExpireAfter=2400000\nThrottle=1500000\nStreams=18:video/mp4:6000000\n[instant01]\nTitle=Instant One\nThrottle=1000000\nStreams=18:video/mp4:1500000\n[durable01]\nTitle=Durable One\nThrottle=150000\nStreams=18:video/mp4:6000000\n[durable02]\nTitle=Durable Two\nThrottle=150000\nStreams=18:video/mp4:5000000\n[durable03]\nTitle=Durable Three\nThrottle=150000\nStreams=22:video/mp4:5500000\n' \
  > "$work/catalogue.ini"
start_service --catalogue "$work/catalogue.ini" --log || { echo "resume: 0 passed, 1 failed"; exit 1; }
make_app "$work/app"
# The three as an earlier run left them, at work.
{
  for id in "${ids[@]}"; do
    printf '[%s]\r\nURL=http://127.0.0.1:%s/watch?v=%s\r\nVideoID=%s\r\nWorking=1\r\n' "$id" "$port" "$id" "$id"
  done
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$app/DownloadList.ini"

saved_list() { iconv -f UTF-16 -t UTF-8 < "$app/DownloadList.ini" 2>/dev/null | tr -d '\r'; }
data_at_least() { # $1 bytes: every data file holds that much and has a state beside it
  for id in "${ids[@]}"; do
    local f="$app/videos/$id.mp4.bkd"
    [[ -f "$f.Status" ]] && [[ $(stat -c %s "$f" 2>/dev/null || echo 0) -ge $1 ]] || return 1
  done
}
requests_of() { grep -c "GET /videoplayback?id=$1&" "$work/service.log"; }
# The service prints its log in order, a few times a second: once a request made now is in
# it, every request before it is too.
log_settled() {
  local mark="settled$RANDOM$RANDOM"
  curl -s -o /dev/null "http://127.0.0.1:$port/watch?v=$mark"
  wait_for 10 grep -q "v=$mark" "$work/service.log"
}
declare -A asked
note_requests() { for id in "${ids[@]}"; do asked[$id]=$(requests_of "$id"); done; }
continued_from_middle() { # each stream asked for again, and never from byte 0 but by the first run
  for id in "${ids[@]}"; do
    [[ $(requests_of "$id") -gt ${asked[$id]} ]] || return 1
    [[ $(grep -c "GET /videoplayback?id=$id&.*range=bytes=0-" "$work/service.log") -eq 1 ]] || return 1
  done
}
start_program() {
  wine "$app/VelmoDownloader.exe" > "$work/program.log" 2>&1 &
  program=$!
  wait_for 60 has_window || return 1
  place_window
  wait_for 30 painted resume_window || return 1
  click $((WIDTH / 2 + 40)) $((456 + 40))  # the Downloading tab
}
ended() { ! kill -0 "$program" 2>/dev/null; }

check "the program starts with the saved downloads" start_program
check "the three download" wait_for 60 data_at_least 1000000
shot resume_running
# A normal end while they run: the question, Yes.
click $((WIDTH - 22)) 20
check "the close question appears" wait_for 10 bash -c "xdotool search --name '^Confirmation\$' > /dev/null"
xdotool key Return
check "the program ends" wait_for 30 ended
check "each keeps its data and state" data_at_least 1000000
check "the list says they were at work" test "$(saved_list | grep -c '^Status=downloading$')" -eq 3
check "the list names each data file" test "$(saved_list | grep -c '^DataFile=.*\.mp4\.bkd$')" -eq 3

note_requests
check "the program starts again" start_program
shot resume_restarted
check "each continues from where it stopped" wait_for 30 continued_from_middle
check "and goes on" wait_for 60 data_at_least 2500000
# A crash: the process this script started is killed mid-transfer (only it: other copies of
# the program on the machine, a user's or another test's, are left alone).
check "the killed process is our program" grep -q VelmoDownloader.exe "/proc/$program/cmdline"
kill -9 "$program"
check "the program is gone" wait_for 20 ended
check "the list survived the kill" test "$(saved_list | grep -c '^URL=')" -eq 3

note_requests
check "the program starts after the kill" start_program
shot resume_after_kill
check "each continues again from its data" wait_for 30 continued_from_middle
complete() {
  for id in "${ids[@]}"; do [[ -f "$app/videos/$id.mp4" ]] || return 1; done
}
check "all three complete" wait_for 90 complete
shot resume_complete
for id in "${ids[@]}"; do
  build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" \
    --stream "$id" "${itag[$id]}" > "$work/$id.expected"
  check "$id is byte-exact" cmp -s "$work/$id.expected" "$app/videos/$id.mp4"
done
check "nothing is left of the data" bash -c "! ls '$app/videos' | grep -q bkd"
click $((WIDTH - 22)) 20
check "the program ends at last" wait_for 30 ended

# The Windows engine killed at the most dangerous instant of a finish: the data renamed to its
# final name, the lists not yet written. The next start must find it finished, not fetch it
# again as a copy.
child=build/windows/tests/engine/crash_child.exe
instant="$work/instant"
mkdir -p "$instant/videos"
win_data="$(winepath -w "$instant")\\"
win_videos="$(winepath -w "$instant/videos")\\"
wine "$child" "127.0.0.1:$port" "$win_data" "$win_videos" --add instant01 --kill-at after-rename \
  > "$work/child1.log" 2>&1
check "the engine died right after the rename" grep -q killed "$work/child1.log"
check "the file is under its name, its row still listed" bash -c \
  "[[ -f '$instant/videos/instant01.mp4' ]] && iconv -f UTF-16 -t UTF-8 < '$instant/DownloadList.ini' | grep -q '^URL=.*instant01'"
check "its requests are in the log" log_settled
before=$(requests_of instant01)
wine "$child" "127.0.0.1:$port" "$win_data" "$win_videos" > "$work/child2.log" 2>&1
check "the next start ends with nothing to do" grep -q queued "$work/child2.log"
check "the next start's requests are in the log" log_settled
check "nothing fetched again" test "$(requests_of instant01)" -eq "$before"
build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" \
  --stream instant01 18 > "$work/instant01.expected"
check "instant01 is byte-exact" cmp -s "$work/instant01.expected" "$instant/videos/instant01.mp4"
check "one file, no copy, no data or state left" test "$(ls "$instant/videos")" = "instant01.mp4"
check "the saved list is empty" test ! -f "$instant/DownloadList.ini"

# Finishes that no one-second report completes the saved row of: a download shorter than the
# report, one without a Content-Length, one from a server without ranges (no state proves it
# whole); killed with the data whole before the rename, and right after it. Each is listed
# once over both runs and nothing of it is fetched again.
listed_in() { cat "$@" | tr -d '\r' | grep -c '^listed '; }
for id in short01 nolength01 norange01; do
  for at in data-complete after-rename; do
    run="$work/$id-$at"
    mkdir -p "$run/videos"
    run_data="$(winepath -w "$run")\\"
    run_videos="$(winepath -w "$run/videos")\\"
    asked=$(requests_of "$id")
    timeout 120 wine "$child" "127.0.0.1:$port" "$run_data" "$run_videos" --add "$id" --kill-at "$at" \
      > "$run/first.log" 2>&1
    check "$id, killed at $at" grep -q killed "$run/first.log"
    check "$id ($at): the first run's requests are in the log" log_settled
    check "$id ($at): the first run fetched it" test "$(requests_of "$id")" -gt "$asked"
    before=$(requests_of "$id")
    timeout 120 wine "$child" "127.0.0.1:$port" "$run_data" "$run_videos" > "$run/second.log" 2>&1
    check "$id ($at): the next start ends with nothing to do" grep -q queued "$run/second.log"
    check "$id ($at): the second run's requests are in the log" log_settled
    check "$id ($at): nothing fetched again" test "$(requests_of "$id")" -eq "$before"
    check "$id ($at): listed once" test "$(listed_in "$run/first.log" "$run/second.log")" -eq 1
    build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" \
      --stream "$id" 18 > "$work/$id.expected"
    check "$id ($at): byte-exact" cmp -s "$work/$id.expected" "$run/videos/$id.mp4"
    check "$id ($at): one file, nothing left" test "$(ls "$run/videos")" = "$id.mp4"
  done
done

# Another program takes the name while the download runs: the finish moves the data to the
# next free name and says so in its row first, so a kill right after the rename loses nothing
# and fetches nothing again.
run="$work/clash"
mkdir -p "$run/videos"
run_data="$(winepath -w "$run")\\"
run_videos="$(winepath -w "$run/videos")\\"
timeout 120 wine "$child" "127.0.0.1:$port" "$run_data" "$run_videos" --add clash01 \
  --kill-at after-rename > "$run/first.log" 2>&1 &
first=$!
check "clash01: its data file appears" wait_for 30 test -f "$run/videos/clash01.mp4.bkd"
printf 'another program'"'"'s file' > "$run/videos/clash01.mp4"
wait "$first"
check "clash01, killed right after the rename" grep -q killed "$run/first.log"
check "clash01: the first run's requests are in the log" log_settled
before=$(requests_of clash01)
timeout 120 wine "$child" "127.0.0.1:$port" "$run_data" "$run_videos" > "$run/second.log" 2>&1
check "clash01: the next start ends with nothing to do" grep -q queued "$run/second.log"
check "clash01: the second run's requests are in the log" log_settled
check "clash01: nothing fetched again" test "$(requests_of clash01)" -eq "$before"
check "clash01: listed once, under the free name" bash -c \
  "[[ \$(cat '$run/first.log' '$run/second.log' | tr -d '\\r' | grep -c '^listed .*clash01(1)\.mp4\$') -eq 1 &&
     \$(cat '$run/first.log' '$run/second.log' | tr -d '\\r' | grep -c '^listed ') -eq 1 ]]"
build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" \
  --stream clash01 18 > "$work/clash01.expected"
check "clash01(1).mp4 is byte-exact" cmp -s "$work/clash01.expected" "$run/videos/clash01(1).mp4"
check "the other program's file is untouched" test "$(cat "$run/videos/clash01.mp4")" = "another program's file"
check "two files, nothing left" test "$(ls "$run/videos" | tr '\n' ' ')" = "clash01(1).mp4 clash01.mp4 "

# Stream addresses that expire once they served 40 % of the stream (the four connections
# closed, then refused): fresh ones are asked for, the same stream goes on from its bytes.
run="$work/expiry"
mkdir -p "$run/videos"
infos_before=$(grep -c 'GET /get_video_info?&video_id=expiry01&' "$work/service.log")
timeout 180 wine "$child" "127.0.0.1:$port" "$(winepath -w "$run")\\" "$(winepath -w "$run/videos")\\" \
  --add expiry01 --connections 4 > "$run/child.log" 2>&1
check "the expiring download ends" grep -q "listed " "$run/child.log"
check "its requests are in the log" log_settled
build/native/tools/videoservice/videoservice --catalogue "$work/catalogue.ini" \
  --stream expiry01 18 > "$work/expiry01.expected"
check "expiry01 is byte-exact" cmp -s "$work/expiry01.expected" "$run/videos/expiry01.mp4"
check "its addresses were refused, then asked for again" bash -c \
  "grep -q 'GET /videoplayback?id=expiry01&.*status=403' '$work/service.log' &&
   [[ \$(grep -c 'GET /get_video_info?&video_id=expiry01&' '$work/service.log') -ge $((infos_before + 2)) ]]"
check "no byte asked for twice" bash -c \
  "! grep 'GET /videoplayback?id=expiry01&' '$work/service.log' | grep -E 'status=20[06]' |
     grep -o 'range=bytes=[0-9]*' | sort | uniq -d | grep -q ."
echo "resume: $passed passed, $failed failed"
[[ $failed == 0 ]]
