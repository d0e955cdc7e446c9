#!/usr/bin/env bash
# Runs every benchmark script of the project in turn; each prints its figures beside their
# anchors, measured in the same run. Fails when any of them misses a target, after running all.
# Usage: bench/run.sh [BUILD_DIR]   (default: build)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=()
for script in run-model.sh run-midi.sh run-transfers.sh run-app.sh run-library.sh \
  run-library-index.sh run-starts.sh run-explore.sh run-controllers.sh; do
  echo "== $script"
  "$here/$script" "$@" || failed+=("$script")
  echo
done
if ((${#failed[@]})); then
  echo "Missed a target: ${failed[*]}"
  exit 1
fi
echo "Every figure is within its target."
