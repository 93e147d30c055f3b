#!/usr/bin/env bash
# Builds both presets and runs every test: native ctest (headless backend, sanitizers) and the
# Windows test programs under Wine inside Xvfb. Ends with "N passed, N failed, N skipped".
set -uo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$REPO"
# shellcheck source=scripts/env.sh
source "$REPO/scripts/env.sh"

JOBS="$(nproc)"
passed=0
failed=0
skipped=0
problems=()

step() { printf '\n== test: %s (at %dm%02ds)\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }

build() { # $1 preset
  step "configure + build ($1)"
  # The build's output is kept under build/ (never in the checkout), the last one per preset.
  mkdir -p build
  local log="build/build-$1.log"
  if ! cmake --preset "$1" >"$log" 2>&1; then
    cat "$log"
    problems+=("configure $1"); return 1
  fi
  if ! cmake --build --preset "$1" -j"$JOBS" 2>&1 | tee -a "$log" | grep -E 'error|FAILED|warning:' ; then :; fi
  local ok=${PIPESTATUS[0]}
  if [ "$ok" != 0 ]; then problems+=("build $1"); return 1; fi
  return 0
}

run_ctest() { # $1 preset, $2 title
  step "$2"
  local out rc total nfail
  out="$(ctest --preset "$1" -j"$JOBS" 2>&1)"; rc=$?
  printf '%s\n' "$out" | grep -vE '^ +Start |Test +#[0-9]+: .* Passed' || true
  total=$(printf '%s\n' "$out" | sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p')
  nfail=$(printf '%s\n' "$out" | sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p')
  if [ -z "$total" ]; then nfail=1; total=1; problems+=("$1 ctest did not run"); fi
  # A skipped test guards nothing this run: it is counted apart, not as passed.
  local nskip
  nskip=$(printf '%s\n' "$out" | grep -cE 'Test +#[0-9]+: .* Skipped' || true)
  passed=$((passed + total - nfail - nskip)); failed=$((failed + nfail)); skipped=$((skipped + nskip))
  [ "$rc" = 0 ] || problems+=("$1 tests")
}

if build native; then
  run_ctest native "native tests"
else
  failed=$((failed + 1))
fi

# The threaded engine and loop tests again under ThreadSanitizer.
if build tsan; then
  run_ctest tsan "threaded tests under ThreadSanitizer"
else
  failed=$((failed + 1))
fi

if build windows; then
  step "Windows tests under Wine"
  results="$REPO/build/windows/test-results"
  rm -rf "$results"; mkdir -p "$results"
  out="$(xvfb-run -a -s "-screen 0 1280x800x24" ctest --preset windows 2>&1)"; rc=$?
  printf '%s\n' "$out" | grep -vE '^ +Start ' || true
  # Count test cases from each program's gtest report; a program that left no report counts
  # as one failure.
  for name in $(printf '%s\n' "$out" | sed -nE 's/.*Test +#[0-9]+: ([A-Za-z0-9_]+) .*/\1/p'); do
    xml="$results/$name.xml"
    if [ -f "$xml" ]; then
      t=$(sed -nE 's/.*<testsuites tests="([0-9]+)" failures="([0-9]+)" disabled="([0-9]+)" errors="([0-9]+)".*/\1/p' "$xml" | head -n1)
      f=$(sed -nE 's/.*<testsuites tests="([0-9]+)" failures="([0-9]+)" disabled="([0-9]+)" errors="([0-9]+)".*/\2 + \4/p' "$xml" | head -n1)
      f=$((f))
      sk=$(grep -c 'result="skipped"' "$xml" || true)
      passed=$((passed + t - f - sk)); failed=$((failed + f)); skipped=$((skipped + sk))
      if [ "$f" = 0 ] && printf '%s\n' "$out" | grep -qE "Test +#[0-9]+: $name .*(Failed|Exception|Timeout)"; then
        failed=$((failed + 1))  # all cases passed but the program itself failed (exit code)
      fi
    else
      failed=$((failed + 1))
    fi
  done
  [ "$rc" = 0 ] || problems+=("Windows tests")
else
  failed=$((failed + 1))
fi

# The end-to-end scripts, in two lanes side by side (each script has a Wine prefix and a
# display of its own); their output is shown and counted in order once both lanes are done.
# A script that ends with "<word>: N passed, N failed": its checks are counted; without that
# line it counts as one failure and its last lines are shown.
e2e_logs="$REPO/build/e2e-logs"
rm -rf "$e2e_logs"; mkdir -p "$e2e_logs"
display_base=$((100 + ($$ % 200) * 8))
run_lane() { # "script:word" ...
  local entry script word
  for entry in "$@"; do
    script="${entry%%:*}"; word="${entry##*:}"
    display_base=$((display_base + 1))
    env -u DISPLAY QLM_DISPLAY_NUMBER="$display_base" timeout 600 "tests/e2e/$script" \
      > "$e2e_logs/$word.log" 2>&1
    echo $? > "$e2e_logs/$word.rc"
  done
}
report_script() { # $1 title, $2 summary word
  step "$1"
  local out p f
  if [ ! -f "$e2e_logs/$2.rc" ]; then
    failed=$((failed + 1)); problems+=("$2 did not run"); return
  fi
  out="$(cat "$e2e_logs/$2.log")"
  printf '%s\n' "$out" | grep -aE "^(ok|FAIL|$2:|package:)" || true
  p=$(printf '%s\n' "$out" | sed -nE "s/^$2: ([0-9]+) passed, ([0-9]+) failed\$/\\1/p")
  f=$(printf '%s\n' "$out" | sed -nE "s/^$2: ([0-9]+) passed, ([0-9]+) failed\$/\\2/p")
  if [ -z "$p" ]; then p=0; f=1; printf '%s\n' "$out" | tail -20; fi
  passed=$((passed + p)); failed=$((failed + f))
  [ "$(cat "$e2e_logs/$2.rc")" = 0 ] || problems+=("$2")
}

step "end-to-end scripts, two lanes side by side"
if [ -x build/windows/downloader/VelmoDownloader.exe ] && [ -x build/native/tools/videoservice/videoservice ]; then
  run_lane flows_test.sh:flows intake_test.sh:intake program_test.sh:e2e update_test.sh:update \
    access_test.sh:access &
  lane1=$!
  display_base=$((display_base + 4))
  run_lane scale_test.sh:scale install_test.sh:install resume_test.sh:resume tray_test.sh:tray &
  lane2=$!
  wait "$lane1" "$lane2"
  # The real program under Wine, driven with real clicks and keys.
  report_script "the program under Wine, end to end" e2e
  report_script "downloads that survive an exit and a kill, end to end" resume
  report_script "addresses copied, dropped and handed over, end to end" intake
  report_script "a search, a card's download, stop and continue from a row, end to end" flows
  report_script "the program at 125, 150 and 200 %, end to end" scale
  report_script "a signed update from the menu and at start, installed, end to end" update
  report_script "the notification area, close to it, and shut down when done, end to end" tray
  report_script "what a screen reader reads from the real windows, end to end" access
else
  failed=$((failed + 1)); problems+=("end-to-end: the program was not built")
  # The installer and the portable zip need no program build of their own.
  run_lane install_test.sh:install
fi
# The installer and the portable zip, in a fresh Wine prefix.
report_script "installer and portable zip under Wine" install

echo
if [ ${#problems[@]} -gt 0 ]; then echo "problems: ${problems[*]}"; fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ] && [ ${#problems[@]} = 0 ]
