#!/usr/bin/env bash
# Checks that an installed tree (a cmake --install prefix or an unpacked package's usr/) holds
# every piece of the editor.
set -euo pipefail
prefix=$1
id=com.quillvane.Corvanel
files=(
  bin/corvanel bin/corvanel-tool bin/corvanel-emu
  share/man/man1/corvanel.1.gz share/man/man1/corvanel-tool.1.gz share/man/man1/corvanel-emu.1.gz
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/corvanel/examples/factory.cvb
  share/doc/corvanel/Corvanel.ini share/doc/corvanel/copyright share/doc/corvanel/changelog.gz
)
for size in 16 32 48 64 128 256; do
  files+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
status=0
for file in "${files[@]}"; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; status=1; }
done
for program in corvanel corvanel-tool corvanel-emu; do
  [ -x "$prefix/bin/$program" ] || { echo "not executable: $program"; status=1; }
done
exit $status
