#!/usr/bin/env bash
# Draws the program's icon (an open book) once at 128 x 128 and derives every image of
# data/icons from it: the eight images of sablorin.ico and the PNGs of the desktop icon.
# The results are committed; run this again only when the drawing changes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=data/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 128x128 xc:none \
  -fill '#7a3b12' -stroke '#4a2208' -strokewidth 3 \
  -draw 'polygon 8,34 64,46 120,34 120,108 64,120 8,108' \
  -fill '#fbf6e9' -stroke '#8a7a5a' -strokewidth 2 \
  -draw 'polygon 14,26 62,38 62,110 14,98' \
  -draw 'polygon 66,38 114,26 114,98 66,110' \
  -stroke '#6b6b6b' -strokewidth 3 \
  -draw 'line 22,44 54,52' -draw 'line 22,56 54,64' -draw 'line 22,68 54,76' -draw 'line 22,80 54,88' \
  -draw 'line 74,52 106,44' -draw 'line 74,64 106,56' -draw 'line 74,76 106,68' -draw 'line 74,88 106,80' \
  -stroke '#4a2208' -strokewidth 2 -draw 'line 64,38 64,118' \
  "$work/book-128.png"

for size in 16 32 48; do
  convert "$work/book-128.png" -resize ${size}x${size} "$work/book-$size.png"
done
for size in 16 32 48 128; do
  install -D -m 644 "$work/book-$size.png" "$out/hicolor/${size}x${size}/apps/sablorin.png"
done
# Palette images: 48 at 4 bits (16 colours) and 48, 32, 16 at 8 bits (256 colours).
convert "$work/book-48.png" -background '#c0c0c0' -flatten -colors 16 -type Palette "BMP3:$work/p4-48.bmp"
for size in 48 32 16; do
  convert "$work/book-$size.png" -background '#c0c0c0' -flatten -colors 256 -type Palette "BMP3:$work/p8-$size.bmp"
done
convert "$work/p4-48.bmp" "$work/p8-48.bmp" "$work/p8-32.bmp" "$work/p8-16.bmp" \
  "$work/book-128.png" "$work/book-48.png" "$work/book-32.png" "$work/book-16.png" \
  "$out/sablorin.ico"
identify "$out/sablorin.ico"
