#!/usr/bin/env bash
# Builds the editor and runs every test: the unit, widget, MIDI and end-to-end tests, then the
# fuzzers and the sanitizer builds. Safe to run again. Each step's time is printed at its end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}" "${corvanel_test_packages[@]}" \
  "${corvanel_hardening_packages[@]}"
step_time() { echo "== $1: $((SECONDS / 60)) min $((SECONDS % 60)) s in all"; }
corvanel_build "$root"
step_time "build"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 300
step_time "tests"
bash "$root/scripts/hardening.sh"
step_time "hardening"
