#!/usr/bin/env bash
# Runs Quillmar. The program's main window is not built yet: this script says so and stops.
set -euo pipefail
echo "Quillmar's main window (VelmoDownloader.exe) has not been built yet;" >&2
echo "for now only the foundation and its tests exist: scripts/setup.sh && scripts/test.sh" >&2
exit 1
