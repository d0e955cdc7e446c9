#!/usr/bin/env bash
# Runs the explore benchmarks and checks that breeding a generation of sixteen candidates stays
# under 1 ms; then the editor on a JACK server of its own, which fails when a controller's sweep
# of the morph pad leaves a step's rows unsent for more than a period, sends one row twice in one
# JACK cycle, or ends with the edit buffer not as the window shows it. Pass a build folder
# (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target explore_bench explore_jack_bench >/dev/null
bench="$build/bench/explore/explore_bench"

"$bench" --benchmark_min_time=0.5
# The slowest of nine repetitions, so that the bound holds for a loaded machine too.
csv=$("$bench" --benchmark_filter='BreedGeneration' --benchmark_repetitions=9 \
  --benchmark_min_time=0.1 --benchmark_format=csv 2>/dev/null)
slowest=$(echo "$csv" | awk -F, '$1 == "\"BreedGeneration\"" && $4 > worst { worst = $4 }
  END { print worst }')
status=0
awk -v took="$slowest" 'BEGIN {
  printf "Breeding 16 candidates: %.1f us (bound 1000 us) %s\n", took,
    (took < 1000 ? "ok" : "TOO SLOW")
  exit (took < 1000 ? 0 : 1)
}' || status=1
"$build/bench/explore/explore_jack_bench" || status=1
exit $status
