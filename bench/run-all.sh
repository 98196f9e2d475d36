#!/usr/bin/env bash
# Runs every benchmark program and prints their result rows as one table.
#
#   bench/run-all.sh [--quick] [--no-build] [name ...]
#
#   --quick     small sizes (a few minutes in all) instead of the full ones
#   --no-build  run the programs as they are instead of building them first
#   name ...    only these benchmarks (bench_dataset or dataset)
#
# Each program prints markdown tables; every data row becomes one row here:
# the benchmark, what was measured, the other figures labelled with their
# column names, and the ratio (our time / reference time) where the table has
# a ratio column. Each program's whole output is kept in $KT_BUILD_DIR/bench-logs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
bin="$build/bin"
logs="$build/bench-logs"

quick=0
do_build=1
wanted=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --no-build) do_build=0 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "unknown option $arg" >&2; exit 2 ;;
    *) wanted+=("bench_${arg#bench_}") ;;
  esac
done

# Arguments of each program: full run, quick run.
declare -A full=(
  [bench_dataset]="1000000"
)
declare -A small=(
  [bench_agent]="50 1000 2 2"
  [bench_dataset]="100000"
  [bench_dbsync]="20000"
  [bench_document]="50 2"
  [bench_firebird]="10000 1000"
  [bench_initmain]="50 20"
  [bench_odbc]="--quick"
  [bench_report]="200 1"
  [bench_saving]="100 10 1"
  [bench_script]=""
  [bench_search]="51000 2" # the code searched for, B05000, needs over 50 000 materials
  [bench_server]="10000 4 100"
  [bench_stock]="50 20 1"
  [bench_widgets]="10000"
)

if [ ${#wanted[@]} -eq 0 ]; then
  for source in "$root"/bench/bench_*.cpp; do
    wanted+=("$(basename "$source" .cpp)")
  done
fi

if [ "$do_build" = 1 ]; then
  # Benchmarks whose dependencies this build leaves out have no target; build the others.
  targets=()
  for name in "${wanted[@]}"; do
    if [ ! -f "$build/build.ninja" ] || ninja -C "$build" -t query "$name" >/dev/null 2>&1; then
      targets+=("$name")
    fi
  done
  lock="${KT_BUILD_LOCK:-/tmp/kt-build.lock}"
  if command -v flock >/dev/null; then
    flock "$lock" "$root/scripts/build.sh" "${targets[@]}" >/dev/null || { echo "build failed" >&2; exit 1; }
  else
    "$root/scripts/build.sh" "${targets[@]}" >/dev/null || { echo "build failed" >&2; exit 1; }
  fi
fi

mkdir -p "$logs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
limit=$([ "$quick" = 1 ] && echo 900 || echo 7200)

# Turns one program's markdown tables into rows of the common table.
to_rows() {
  awk -v bench="$1" '
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    function separator(s) { return s ~ /^\|[-:| ]+\|?[ \t]*$/ }
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR; ++i) {
        l = line[i]
        if (l !~ /^\|/ || separator(l)) continue
        n = split(l, c, "|") - 2
        for (k = 1; k <= n; ++k) c[k] = trim(c[k + 1])
        if (i < NR && separator(line[i + 1])) {
          heads = n; ratio = 0
          for (k = 1; k <= n; ++k) { h[k] = c[k]; if (tolower(c[k]) ~ /ratio/) ratio = k }
          # A first column that only says "operation" adds nothing to each row.
          context = (tolower(h[1]) ~ /^(operation|measurement|work|script)$/) ? "" : h[1] ": "
          continue
        }
        # A row of its own that gives the ratio of the rows above it.
        if (tolower(c[1]) == "ratio" && !ratio) { printf "| %s | %sratio | | %s |\n", bench, context, c[2]; continue }
        figures = ""
        for (k = 2; k <= n; ++k) {
          if (k == ratio || c[k] == "") continue
          figures = figures (figures == "" ? "" : "; ") (k <= heads && h[k] != "" ? h[k] " " : "") c[k]
        }
        printf "| %s | %s%s | %s | %s |\n", bench, context, c[1], figures, (ratio ? c[ratio] : "")
      }
    }'
}

echo "| benchmark | measurement | figures | ratio |"
echo "|---|---|---|---:|"
for name in "${wanted[@]}"; do
  program="$bin/$name"
  if [ ! -x "$program" ]; then
    echo "| $name | not built | | |"
    continue
  fi
  if [ "$quick" = 1 ]; then args="${small[$name]-}"; else args="${full[$name]-}"; fi
  # shellcheck disable=SC2086 # the arguments are words on purpose
  (cd "$bin" && timeout "$limit" "$program" $args) >"$logs/$name.out" 2>"$logs/$name.err"
  status=$?
  to_rows "$name" <"$logs/$name.out"
  if [ "$status" != 0 ]; then
    echo "| $name | failed with status $status | see $logs/$name.err | |"
  fi
done
