#!/usr/bin/env bash
# Stops (SIGTERM) and kills (SIGKILL) the JACK server under the running editor, with the
# emulator as its peer, and brings it back after 0, 0.2, 1 or 3 seconds, RESTARTS times in all.
# Fails on a freeze (printing the editor's threads), on a loss told other than once, or on a
# slot click that does not reach the peer within a second of its return.
# Usage: bench/run-restarts.sh [BUILD_DIR] [RESTARTS]   (default: build 500)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
restarts=${2:-500}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target server-restarts >/dev/null
"$build/tests/e2e/server-restarts" "$restarts"
