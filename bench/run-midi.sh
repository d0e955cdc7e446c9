#!/usr/bin/env bash
# Runs the MIDI input benchmark against a JACK server of its own (dummy driver, no realtime).
# Usage: bench/run-midi.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target midi_input_bench >/dev/null

# The test servers take the same lock: JACK clients of different processes that open at the
# same moment fail now and then, even on different servers.
exec 9>"${TMPDIR:-/tmp}/corvanel-jack-server.lock"
flock 9

server="corvanel-bench-$$"
log=$(mktemp)
JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; rm -f "$log"' EXIT

export JACK_DEFAULT_SERVER="$server" CORVANEL_MIDI_API=jack
for _ in $(seq 500); do
  jack_lsp >/dev/null 2>&1 && break
  kill -0 "$jackd_pid" 2>/dev/null || { cat "$log" >&2; exit 2; }
  sleep 0.02
done
jack_lsp >/dev/null 2>&1 || { echo "jackd does not answer" >&2; cat "$log" >&2; exit 2; }

"$build/bench/midi/midi_input_bench"
