#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks (not part of the tests).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset release >/dev/null
cmake --build --preset release
build/release/bench/stream_map_bench
build/release/bench/ini_bench
build/release/bench/message_template_bench
build/release/bench/search_feed_bench
build/release/bench/compose_bench
build/release/bench/skin_flush_bench
build/release/bench/list_view_bench
build/release/bench/resolve_roundtrip_bench
build/release/bench/download_bench
build/release/bench/speed_limit_bench
