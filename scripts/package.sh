#!/usr/bin/env bash
# Builds the two things a Windows user gets, named with the version, into build/dist/:
#   Quillmar-Setup-<version>.exe     the NSIS installer (per machine, or per user when not elevated)
#   Quillmar-<version>-portable.zip  the program with an empty config.ini beside it (portable mode)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

command -v makensis >/dev/null || { echo "package: makensis is missing (scripts/setup.sh installs nsis)" >&2; exit 1; }
# The CMake target "dist" has built the programs already and says so.
if [[ -z "${QLM_PACKAGE_BUILT:-}" ]]; then
  [[ -d build/windows ]] || cmake --preset windows >/dev/null
  cmake --build --preset windows --target VelmoDownloader Glimtip qlm_languages >/dev/null
fi

version="$(sed -nE 's/^project\(Quillmar VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)"
dist=build/dist
stage="$dist/stage"
rm -rf "$stage"
mkdir -p "$stage/Languages"
cp build/windows/downloader/VelmoDownloader.exe build/windows/glimtip/Glimtip.exe "$stage/"
cp build/windows/downloader/Languages/*.ini "$stage/Languages/"

setup="$dist/Quillmar-Setup-$version.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$(pwd)/$stage" -DOUTFILE="$(pwd)/$setup" \
  -DICON="$(pwd)/build/windows/downloader/quillmar.ico" packaging/quillmar.nsi

portable="$dist/Quillmar-$version-portable.zip"
rm -f "$portable"
python3 - "$stage" "$portable" <<'PY'
import os, sys, zipfile
stage, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for root, _, files in os.walk(stage):
        for f in sorted(files):
            path = os.path.join(root, f)
            z.write(path, "Quillmar/" + os.path.relpath(path, stage).replace(os.sep, "/"))
    # An empty config.ini beside the exe: the program keeps its settings and lists there.
    z.writestr("Quillmar/config.ini", "")
PY
echo "package: $setup"
echo "package: $portable"
