#!/usr/bin/env bash
# Runs the editor window against a bare Qt window (start-up, peak memory, idle CPU) and the
# incoming control changes against the cable's rate, and fails when a figure misses its target.
# Pass a build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target app_bench >/dev/null
# A JACK server of its own for the start-up and memory with JACK; the test servers take the same
# lock, since JACK clients of different processes that open at the same moment fail now and then.
exec 9>"${TMPDIR:-/tmp}/corvanel-jack-server.lock"
flock 9
server="corvanel-bench-$$"
log=$(mktemp)
JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; rm -f "$log"' EXIT
export JACK_DEFAULT_SERVER="$server"
for _ in $(seq 500); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.02
done
"$build/bench/app/app_bench"
