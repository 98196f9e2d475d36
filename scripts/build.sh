#!/usr/bin/env bash
# Configures (once) and builds the tree into build/ with Ninja and ccache.
# Extra arguments are Ninja targets; without them everything is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths below the checkout are hashed relative to it, so a second checkout
# (a clean clone, a CI run) finds what this one compiled.
export CCACHE_BASEDIR="$root"
# Room for the ordinary, the fuzzing and a clean clone's builds at once, so
# that one does not push the others out of the cache.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-15G}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
ninja -C "$build" "$@"
