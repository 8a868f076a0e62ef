#!/usr/bin/env bash
# Instructions a value of one benchmark, under valgrind's simulation:
# what the benchmark's run executes (the checks that each program makes
# before timing left out; the run's own set-up, a small part, counted),
# divided by the values it went through.
# Unlike times, the counts do not depend on what else the machine runs.
#
#   bench/instructions.sh PROGRAM BENCHMARK [BENCHMARK...]
#   bench/instructions.sh bench_field_peers write_records/F15_6_hand_unitio_to_null \
#                                           write_records/F15_6_hand_peer_to_null
#
# BUILD_DIR (default build/bench) names the build.  Each benchmark runs
# alone, once, as long as one pass takes (valgrind's slowness makes that
# one iteration); the values are those the benchmark reports as items,
# or VALUES a pass where it reports none.
# The benchmarks are run side by side, one process each.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
program=$1
shift
bin=${BUILD_DIR:-build/bench}/bench/$program
work=$(mktemp -d /tmp/instructions.XXXXXX)
trap 'rm -rf "$work"' EXIT

count() {
  local name=$1 out=$2
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" \
    --toggle-collect='benchmark::RunSpecifiedBenchmarks(benchmark::BenchmarkReporter*, benchmark::BenchmarkReporter*, std::*' \
    "$bin" --benchmark_filter="^$name\$" --benchmark_min_time=0.000001 \
    --benchmark_enable_random_interleaving=false --benchmark_repetitions=1 \
    --benchmark_format=csv >"$out.csv" 2>"$out.log"
}

i=0
for name in "$@"; do
  count "$name" "$work/$i" &
  i=$((i + 1))
done
wait

i=0
for name in "$@"; do
  collected=$(grep -m1 '^summary:' "$work/$i.cg" | awk '{ print $2 }')
  # iterations x items a second x CPU seconds an iteration = the values
  awk -F, -v collected="$collected" -v name="$name" -v given="${VALUES:-0}" '
    $1 == "name" { for (k = 1; k <= NF; k++) { c = $k; gsub(/"/, "", c); col[c] = k }; next }
    col["name"] {
      scale = $col["time_unit"] == "ns" ? 1e-9 : $col["time_unit"] == "us" ? 1e-6 : $col["time_unit"] == "ms" ? 1e-3 : 1
      values = $col["iterations"] * $col["items_per_second"] * $col["cpu_time"] * scale
      if (values == 0) values = $col["iterations"] * given
      printf "%-56s %6.0f instructions a value (%d iterations, %.0f values)\n", name, collected / values, $col["iterations"], values
      exit
    }' "$work/$i.csv"
  i=$((i + 1))
done
