#!/usr/bin/env bash
# Starts the editor 1,000 times against a synthesizer peer over JACK (the program's own JACK
# service, a server of the test's own) and fails unless every start's program change 0 and A1
# dump arrived exactly once. Usage: bench/run-starts.sh [BUILD_DIR] [STARTS]   (default: build 1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
starts=${2:-1000}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fault_jack_tests >/dev/null
export CORVANEL_STARTS="$starts" QT_QPA_PLATFORM=offscreen
flock "${TMPDIR:-/tmp}/corvanel-jack.lock" \
  "$build/tests/faults/fault_jack_tests" \
  --gtest_filter='JackFaults.EveryStartSendsProgramChangeZeroAndTheA1DumpOnce'
echo "$starts starts: program change 0 and the A1 dump arrived once at every one"
