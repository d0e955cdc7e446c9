#!/usr/bin/env bash
# Builds the editor and runs every test: the unit, widget, MIDI and end-to-end tests, then the
# fuzzers and the sanitizer builds. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}" "${corvanel_test_packages[@]}" \
  "${corvanel_hardening_packages[@]}"
corvanel_build "$root"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 300
bash "$root/scripts/hardening.sh"
