#!/usr/bin/env bash
# Renders the hicolor PNGs from the scalable icon (Debian package librsvg2-bin). Run it after
# changing scalable/com.quillvane.Corvanel.svg and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x$size"
  rsvg-convert -w "$size" -h "$size" scalable/com.quillvane.Corvanel.svg \
    -o "${size}x$size/com.quillvane.Corvanel.png"
done
