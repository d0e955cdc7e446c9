#!/usr/bin/env bash
# Runs the history and library figures: 10,000 edits in the history under 10 MiB, an undo of a
# whole bank under 5 ms, 1,000 bank files indexed cold under 2 s and warm under 200 ms, their
# 12,000 patches under 30 MiB, a search keystroke under one frame (16 ms). Pass a build folder
# (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target library_bench >/dev/null
"$build/bench/library/library_bench"
