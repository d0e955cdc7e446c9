#!/usr/bin/env bash
# Builds the three programs (not the tests, fuzzers or benchmarks) and starts the editor,
# passing the arguments on (the first names the bank file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}"
corvanel_build "$root" corvanel corvanel-tool corvanel-emu
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display to show the editor on (DISPLAY and WAYLAND_DISPLAY are unset); run it under a virtual display instead: xvfb-run -a bash scripts/run.sh $*" >&2
  exit 1
fi
exec "$root/build/src/app/corvanel" "$@"
