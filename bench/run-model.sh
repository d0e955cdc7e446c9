#!/usr/bin/env bash
# Runs the model benchmarks and checks that importing System Exclusive files grows linearly:
# 10 MiB may take at most 12 times as long as 1 MiB. Pass a build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target model_bench >/dev/null
bench="$build/bench/model/model_bench"

"$bench" --benchmark_min_time=0.5
# Interleaved repetitions and the fastest CPU time of each size keep other load on the machine
# out of the ratio.
csv=$("$bench" --benchmark_filter='ImportSysExFileOfMiB' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=csv 2>/dev/null)
fastest() {
  echo "$csv" | awk -F, -v name="\"ImportSysExFileOfMiB/$1\"" '
    $1 == name && (best == "" || $4 < best) { best = $4 } END { print best }'
}
one=$(fastest 1)
ten=$(fastest 10)
awk -v one="$one" -v ten="$ten" 'BEGIN {
  ratio = ten / one
  printf "Import 1 MiB %.2f ms, 10 MiB %.2f ms: ratio %.2fx (bound 12x) %s\n",
    one, ten, ratio, (ratio <= 12 ? "ok" : "TOO SLOW")
  exit (ratio <= 12 ? 0 : 1)
}'
