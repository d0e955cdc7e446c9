#!/usr/bin/env bash
# Builds the editor and starts it, passing the arguments on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
corvanel_install "${corvanel_packages[@]}"
corvanel_build "$root"
if [ $# -eq 0 ]; then
  set -- "$root/examples/factory.cvb"
fi
exec "$root/build/tools/corvanel-tool" show "$@"
