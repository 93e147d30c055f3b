#!/usr/bin/env bash
# One-time machine set-up for Quillmar on Debian 12 (run as root; idempotent).
#  1. apt packages for both builds, Wine and Xvfb;
#  2. the Windows static libraries (curl, PCRE2, libpng, libjpeg-turbo, GoogleTest)
#     cross-built from Debian's source packages into a cache keyed by their versions;
#  3. a Wine prefix.
set -Eeuo pipefail

say() { printf '\n== setup: %s\n' "$*"; }
die() { printf '\n!! setup FAILED: %s\n' "$*" >&2; exit 1; }
trap 'die "command failed at line $LINENO: $BASH_COMMAND"' ERR

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/env.sh
source "$REPO/scripts/env.sh"

[ "$(id -u)" = 0 ] || die "run as root (apt installs packages)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev python3 clang-format
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-apps netpbm xdotool
  zlib1g-dev libcurl4-openssl-dev libpcre2-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core libgtest-dev googletest libbenchmark-dev curl wget aria2
  librsvg2-bin nsis xclip openssl libssl-dev
)

# ---------------------------------------------------------------- 1. packages
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || die "apt-get update"
  apt-get install -y -q --no-install-recommends "${missing[@]}" || die "apt-get install"
else
  say "all ${#PACKAGES[@]} packages already installed"
fi

# ------------------------------------------- 2. Windows dependencies from source
APT_STATE="$QLM_CACHE/apt"
mkdir -p "$APT_STATE/lists/partial" "$APT_STATE/cache/archives/partial"
# deb-src twins of the machine's configured sources, in a private state folder:
# nothing under /etc or /var/lib/apt changes.
: > "$APT_STATE/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -E 's/^Types:.*$/Types: deb-src/' "$f" >> "$APT_STATE/src.sources"
  echo >> "$APT_STATE/src.sources"
done
: > "$APT_STATE/src.list"
if [ -s /etc/apt/sources.list ]; then
  sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$APT_STATE/src.list"
fi
APT_OPTS=(-o "Dir::Etc::SourceList=$APT_STATE/src.list" -o "Dir::Etc::SourceParts=$APT_STATE/parts"
          -o "Dir::State::Lists=$APT_STATE/lists" -o "Dir::Cache=$APT_STATE/cache"
          -o "APT::Sandbox::User=root")
mkdir -p "$APT_STATE/parts"
cp "$APT_STATE/src.sources" "$APT_STATE/parts/src.sources"
[ -s "$APT_STATE/src.list" ] || echo "# none" > "$APT_STATE/src.list"

SRC_PACKAGES=(curl pcre2 libpng1.6 libjpeg-turbo)

versions_of() { # newest first
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr -u
}

refresh_lists() {
  say "reading Debian source lists (private apt state in $APT_STATE)"
  apt-get "${APT_OPTS[@]}" update -q >"$APT_STATE/update.log" 2>&1 \
    || { cat "$APT_STATE/update.log" >&2; die "apt-get update of the deb-src lists"; }
}

# Cache key: the newest available source version of each package (+ this script's
# build recipe), so a new Debian upload or recipe change rebuilds, anything else reuses.
if [ ! -f "$APT_STATE/lists/.fresh" ] || [ -n "$(find "$APT_STATE/lists/.fresh" -mmin +1440)" ]; then
  refresh_lists && touch "$APT_STATE/lists/.fresh"
fi
KEY=""
for p in "${SRC_PACKAGES[@]}"; do
  v="$(versions_of "$p" | head -n1)"
  [ -n "$v" ] || die "no source package '$p' in the configured sources"
  KEY+="$p=$v;"
done
KEY+="recipe=$(sed -n '/^# --- recipe ---$/,$p' "$0" | sha1sum | cut -c1-12)"
KEY_HASH="$(printf '%s' "$KEY" | sha1sum | cut -c1-16)"
PREFIX="$QLM_CACHE/win64-$KEY_HASH"

# --- recipe ---
TOOLCHAIN="$REPO/cmake/mingw-w64-x86_64.cmake"
JOBS="$(nproc)"

fetch_source() { # $1 package -> prints the unpacked source folder
  local p="$1" dir="$QLM_CACHE/src/$1" v
  rm -rf "$dir"; mkdir -p "$dir"
  for v in $(versions_of "$p"); do
    (cd "$dir" && apt-get "${APT_OPTS[@]}" source --download-only "$p=$v" >>"$dir/fetch.log" 2>&1) || true
    local dsc="${p}_${v#*:}.dsc"
    if [ -f "$dir/$dsc" ] && (cd "$dir" && dpkg-source --no-check -x "$dsc" unpacked >>"$dir/fetch.log" 2>&1); then
      echo "$dir/unpacked"; return 0
    fi
    rm -rf "$dir/unpacked"
  done
  # Security-suite sources sometimes lack the .dsc/diff while the upstream tarball arrives.
  local orig; orig="$(ls "$dir"/*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1 || true)"
  [ -n "$orig" ] || { cat "$dir/fetch.log" >&2; die "could not fetch the source of $p"; }
  mkdir -p "$dir/unpacked"
  tar -xf "$orig" -C "$dir/unpacked" --strip-components=1 || die "unpacking $orig"
  echo "$dir/unpacked"
}

cmake_dep() { # $1 name, $2 source dir, rest: cmake options
  local name="$1" src="$2"; shift 2
  local bld="$QLM_CACHE/build/$name"
  mkdir -p "$QLM_CACHE/build"
  rm -rf "$bld"
  say "building $name for Windows"
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$bld.configure.log" 2>&1 \
    || { tail -40 "$bld.configure.log" >&2; die "configuring $name"; }
  cmake --build "$bld" -j"$JOBS" >"$bld.build.log" 2>&1 || { tail -40 "$bld.build.log" >&2; die "building $name"; }
  cmake --install "$bld" >"$bld.install.log" 2>&1 || { tail -40 "$bld.install.log" >&2; die "installing $name"; }
}

if [ -f "$PREFIX/.complete" ]; then
  say "Windows libraries already built: $PREFIX"
else
  say "building Windows libraries into $PREFIX ($KEY)"
  rm -rf "$PREFIX"; mkdir -p "$PREFIX"
  t0=$(date +%s)
  src="$(fetch_source pcre2)"
  cmake_dep pcre2 "$src" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
      -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
      -DPCRE2_STATIC_PIC=OFF
  src="$(fetch_source libjpeg-turbo)"
  cmake_dep libjpeg-turbo "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  src="$(fetch_source libpng1.6)"
  cmake_dep libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON
  src="$(fetch_source curl)"
  cmake_dep curl "$src" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON \
      -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DUSE_LIBIDN2=OFF \
      -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON \
      -DCURL_STATICLIB=ON -DENABLE_UNIX_SOCKETS=OFF
  [ -d /usr/src/googletest ] || die "/usr/src/googletest missing (package googletest)"
  cmake_dep googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
  printf '%s\n' "$KEY" > "$PREFIX/.complete"
  say "Windows libraries built in $(( $(date +%s) - t0 )) s"
fi
ln -sfn "$PREFIX" "$QLM_WIN_DEPS"
say "Windows libraries: $QLM_WIN_DEPS -> $PREFIX"

# ------------------------------------------------------------ 3. Wine prefix
if [ -f "$WINEPREFIX/system.reg" ]; then
  say "Wine prefix ready: $WINEPREFIX"
else
  say "creating Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  WINEDEBUG=-all wineboot -i >"$QLM_CACHE/wineboot.log" 2>&1 || { tail -20 "$QLM_CACHE/wineboot.log" >&2; die "wineboot"; }
  wineserver -w || true
fi
# Xvfb has no window manager: Wine's managed windows wait about two seconds for one on every
# show. Our windows are borderless layered windows and need none.
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 || die "wine reg add"
  wineserver -w || true
fi
say "done"
