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
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
ninja -C "$build" "$@"
