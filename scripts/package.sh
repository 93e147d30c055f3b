#!/usr/bin/env bash
# Builds the two things a Windows user gets, named with the version, into build/dist/:
#   Quillmar-Setup-<version>.exe     the NSIS installer (per machine, or per user when not elevated)
#   Quillmar-<version>-portable.zip  the program with an empty config.ini beside it (portable mode)
#   --test-package  a package of a build that trusts its throwaway update key (for the tests);
#                   without it such a build is refused, so it can never be shipped by mistake
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
test_package=0
[[ "${1:-}" == "--test-package" ]] && test_package=1

command -v makensis >/dev/null || { echo "package: makensis is missing (scripts/setup.sh installs nsis)" >&2; exit 1; }
# The CMake target "dist" has built the programs already and says so.
if [[ -z "${QLM_PACKAGE_BUILT:-}" ]]; then
  [[ -d build/windows ]] || cmake --preset windows >/dev/null
  cmake --build --preset windows --target VelmoDownloader Glimtip qlm_languages >/dev/null
fi

# A test build also trusts its throwaway update key: fine for tests, never for a release.
if grep -q '^QLM_UPDATE_TEST_KEY:BOOL=ON' build/windows/CMakeCache.txt 2>/dev/null && [[ $test_package == 0 ]]; then
  echo "package: this build trusts build/windows/update-key (a test key): build a release with -DQLM_UPDATE_TEST_KEY=OFF, or pass --test-package for a test package" >&2
  exit 1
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
python3 scripts/portable_zip.py "$stage" "$portable"
echo "package: $setup"
echo "package: $portable"
