#!/usr/bin/env bash
# Runs Quillmar: builds what is missing, starts the local video service with its sample
# catalogue, and starts VelmoDownloader.exe under Wine in a portable folder whose config.ini
# points at that service. Without a display (no $DISPLAY) it runs in a virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

if [[ ! -x build/windows/downloader/VelmoDownloader.exe || ! -x build/native/tools/videoservice/videoservice ]]; then
  [[ -d build/windows ]] || cmake --preset windows >/dev/null
  [[ -d build/native ]] || cmake --preset native >/dev/null
  cmake --build --preset windows --target VelmoDownloader qlm_languages
  cmake --build --preset native --target videoservice
fi

port="${QLM_SERVICE_PORT:-8765}"
build/native/tools/videoservice/videoservice --port "$port" &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT

# A portable copy: the program, its languages and a config.ini beside it.
demo="${QLM_DEMO_DIR:-build/demo}"
mkdir -p "$demo/Languages" "$demo/videos"
cp build/windows/downloader/VelmoDownloader.exe "$demo/"
cp build/windows/downloader/Languages/*.ini "$demo/Languages/"
videos="Z:$(cd "$demo/videos" && pwd)"
if [[ ! -f "$demo/config.ini" ]]; then
  printf '[Service]\r\nWebHost=127.0.0.1:%s\r\nDataHost=127.0.0.1:%s\r\n[Settings]\r\nSavePath=%s\r\n' \
    "$port" "$port" "${videos//\//\\}" > "$demo/config.ini"
fi
echo "Quillmar is starting; paste a watch URL such as http://127.0.0.1:$port/watch?v=qlmDemo0001"

if [[ -n "${DISPLAY:-}" ]]; then
  wine "$demo/VelmoDownloader.exe"
else
  xvfb-run -a -s "-screen 0 1280x800x24" wine "$demo/VelmoDownloader.exe"
fi
