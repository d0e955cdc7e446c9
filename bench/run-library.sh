#!/usr/bin/env bash
# Runs the history and library figures. library_bench: 10,000 edits in the history under
# 10 MiB, an undo of a whole bank under 5 ms, 1,000 bank files indexed cold under 2 s and warm
# under 200 ms, their 12,000 patches under 30 MiB, a search keystroke under one frame (16 ms).
# library_window_bench: the library window on 10,000 files and 120,000 patches (made by
# make-library.py and indexed by corvanel-tool) beside the same window on an empty index: open
# to the painted list under 150 ms, every search keystroke and a cleared query under 16 ms at
# the 99th percentile, the window's memory under 150 MB, Find Similar under 50 ms and New Bank
# from Selection under 100 ms. Pass a build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target library_bench library_window_bench corvanel-tool \
  >/dev/null
failed=0
"$build/bench/library/library_bench" || failed=1

# The generated library and its index are kept between runs; the settings and data folders are
# the bench's own, never the user's.
work="$(cd "$build" && pwd)/bench-library"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
if [[ ! -f "$work/done" ]]; then
  rm -rf "$work"
  mkdir -p "$work"
  python3 "$root/bench/make-library.py" "$work/banks" >/dev/null
  "$build/tools/corvanel-tool" library add "$work/banks" >/dev/null
  touch "$work/done"
fi
rm -f "$work/empty.sqlite"
"$build/bench/library/library_window_bench" "$XDG_DATA_HOME/Corvanel/library.sqlite" \
  "$work/empty.sqlite" || failed=1
exit $failed
