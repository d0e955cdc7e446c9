#!/usr/bin/env bash
# Times a bank receive and a bank send at a SysExDelay of 20 ms against a peer that answers at
# once, and fails when either takes more than 1.1 times its waits plus the replies' time.
# Pass a build folder (default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target transfers_bench >/dev/null
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
XDG_CONFIG_HOME="$settings" QT_QPA_PLATFORM=offscreen "$build/bench/transfers/transfers_bench"
