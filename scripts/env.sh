# Shared locations for the scripts (sourced, not run).
# Cache of the cross-built Windows libraries and the private apt state: outside the repo.
export QLM_CACHE="${QLM_CACHE:-/var/cache/quillmar}"
# Stable name of the current Windows library prefix (a symlink to a version-keyed folder).
export QLM_WIN_DEPS="${QLM_WIN_DEPS:-$QLM_CACHE/win64}"
export WINEPREFIX="${WINEPREFIX:-$QLM_CACHE/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
