#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that every installed piece is there and
# that the desktop entry, the AppStream metainfo and the MIME types pass their validators.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
bash "$(dirname "$0")/installed-files-check.sh" "$prefix"

id=com.quillvane.Corvanel
[ ! -e "$prefix/bin/Corvanel.ini" ] || { echo "Corvanel.ini is installed into bin/"; exit 1; }
desktop-file-validate "$prefix/share/applications/$id.desktop"
# Pedantic, the validator's one note is the capital in the id, which stays (see the metainfo)
# and which the validator offers no way to silence.
appstreamcli validate --no-net --pedantic --explain "$prefix/share/metainfo/$id.metainfo.xml" \
  >"$prefix/appstream.log" || { cat "$prefix/appstream.log"; exit 1; }
notes=$(grep -E '^[EWIP]: ' "$prefix/appstream.log" | grep -v ' cid-contains-uppercase-letter ' || true)
[ -z "$notes" ] || { echo "appstreamcli notes: $notes"; exit 1; }
grep -q '^StartupWMClass=Corvanel$' "$prefix/share/applications/$id.desktop"
grep -q '^Exec=corvanel %f$' "$prefix/share/applications/$id.desktop"
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop"
grep -q '^MimeType=application/x-corvanel-bank;audio/x-syx;$' \
  "$prefix/share/applications/$id.desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$prefix/share/metainfo/$id.metainfo.xml"

# The MIME database compiled from the package file alone knows both types, by extension and,
# for banks, by the [Engine] section the editor writes first.
update-mime-database "$prefix/share/mime"
grep -qx 'application/x-corvanel-bank:\*\.cvb' "$prefix/share/mime/globs"
grep -qx 'audio/x-syx:\*\.syx' "$prefix/share/mime/globs"
grep -q '^application/x-corvanel-bank$' "$prefix/share/mime/types"
grep -aq '\[Engine\]' "$prefix/share/mime/magic"

for size in 16 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" |
    grep -q "PNG image data, $size x $size," || { echo "icon ${size}x$size is not $size px"; exit 1; }
done
"$prefix/bin/corvanel-tool" show "$prefix/share/corvanel/examples/factory.cvb" >/dev/null
