#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer with the address and undefined-
# behaviour checks, each for the given number of seconds (default 600), on a
# corpus that starts from the target's seeds in the repository:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds with clang in build-fuzz/ (not needed by CI, whose tests replay the
# same seeds with ordinary builds). A crash, a leak or a time-out stops that
# target with the input written to build-fuzz/fuzz/<target>-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true

declare -A seeds=(
  [fuzz_rpc_decoders]=platform/rpc/tests/fuzz_seeds
  [fuzz_script_parser]=platform/script/tests/fuzz_seeds
  [fuzz_ini]=platform/ini/tests/fuzz_seeds
  [fuzz_filter]=platform/dataset/tests/fuzz_seeds
  [fuzz_metadata_source]=database/tests/fuzz_seeds
  [fuzz_excel]=platform/excel/tests/fuzz_seeds
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${!seeds[@]}")

if ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y clang
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKT_FUZZ=ON -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF >/dev/null
ninja -C build-fuzz "${targets[@]}"

# Reports from inside third-party libraries that run fenced off (see the file).
export ASAN_OPTIONS="suppressions=$PWD/scripts/asan-suppressions.txt${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
for target in "${targets[@]}"; do
  corpus="build-fuzz/fuzz/$target-corpus"
  artifacts="build-fuzz/fuzz/$target-artifacts/"
  mkdir -p "$corpus" "$artifacts"
  cp -n "${seeds[$target]}"/* "$corpus"/ 2>/dev/null || true
  echo "== $target for $seconds s"
  if ! "build-fuzz/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$artifacts" -print_final_stats=1 2>"build-fuzz/fuzz/$target.log"; then
    echo "$target: FAULT (see build-fuzz/fuzz/$target.log and $artifacts)"; status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done " "build-fuzz/fuzz/$target.log" || true
done
exit $status
