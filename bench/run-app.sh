#!/usr/bin/env bash
# Runs the editor window against a bare Qt window (start-up, peak memory, idle CPU) and the
# incoming control changes against the cable's rate, and fails when a figure misses its target.
# Pass a build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target app_bench >/dev/null
"$build/bench/app/app_bench"
