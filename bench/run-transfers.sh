#!/usr/bin/env bash
# Times a bank receive and a bank send at SysEx Delay 100 and 20 ms against a peer that answers
# as a synthesizer does, and fails when either takes more than 1.1 times its floor (one SysEx
# delay and one dump's cable time per slot). Then runs RECEIVES bank receives (default 1000)
# against corvanel-emu on a JACK server of its own, three in four of them cancelled by Escape
# at a step of its own and some with a library audition ending or a controller's dump falling due
# meanwhile, and counts how they ended; it fails unless every one ended with one program change
# back to the current slot and its dump, and nothing else reached the emulator during it.
# Usage: bench/run-transfers.sh [BUILD_FOLDER [RECEIVES]]   (default build/ and 1000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
receives=${2:-1000}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target transfers_bench receive_endings_bench >/dev/null
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME="$settings" QT_QPA_PLATFORM=offscreen
status=0
"$build/bench/transfers/transfers_bench" || status=1
"$build/bench/transfers/receive_endings_bench" "$receives" || status=1
exit $status
