#!/usr/bin/env bash
# Runs the MIDI benchmark, which starts a JACK server of its own (dummy driver, no realtime)
# and waits for the machine's other JACK test servers to finish first.
# Usage: bench/run-midi.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target midi_input_bench >/dev/null
exec "$build/bench/midi/midi_input_bench"
