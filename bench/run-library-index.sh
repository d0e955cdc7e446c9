#!/usr/bin/env bash
# The library index beside its anchor: `corvanel-tool library add` of 10,000 bank files
# (120,000 patches) on an empty index against the library's own reader over the same files in
# one process with no database; fails above 1.2 times the reader. The files come from
# bench/make-library.py, made once into BUILD_DIR/bench-index-files (a folder of its own: the
# window's figures keep their library and its index in BUILD_DIR/bench-library). Pass a build
# folder (default build/) and optionally the number of runs (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target library_index_bench corvanel-tool >/dev/null
banks=$build/bench-index-files
if [ ! -e "$banks/.complete" ]; then
  rm -rf "$banks"
  python3 "$root/bench/make-library.py" "$banks" >/dev/null
  touch "$banks/.complete"
fi
"$build/bench/library/library_index_bench" "$build/tools/corvanel-tool" "$banks" "$runs"
