#!/usr/bin/env bash
# Runs the learned-controller benchmark, which starts a JACK server of its own (dummy driver, no
# realtime, 256 frames at 48 kHz) and the editor window offscreen.
# Usage: bench/run-controllers.sh [BUILD_DIR] [MESSAGES]   (default: build, 10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target controllers_bench >/dev/null
exec "$build/bench/controllers/controllers_bench" "${2:-10000}"
