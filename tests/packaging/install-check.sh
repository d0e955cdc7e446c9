#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that every installed piece is there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/corvanel bin/corvanel-tool bin/corvanel-emu bin/Corvanel.ini \
            share/applications/corvanel.desktop share/icons/hicolor/scalable/apps/corvanel.svg \
            share/corvanel/examples/factory.cvb; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for program in corvanel corvanel-tool corvanel-emu; do
  [ -x "$prefix/bin/$program" ] || { echo "not executable: $program"; exit 1; }
done
"$prefix/bin/corvanel-tool" show "$prefix/share/corvanel/examples/factory.cvb" >/dev/null
grep -q '^Exec=corvanel ' "$prefix/share/applications/corvanel.desktop"
