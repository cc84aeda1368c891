#!/usr/bin/env bash
# Rasterises the base look's SVG sources into data/UIRes/ (1 px = 1 canvas unit
# of the 1080 x 1920 reference screen). The PNGs are committed; run this after
# editing a source. Needs rsvg-convert (Debian librsvg2-bin, in tools/packages.txt).
# Nine-slice borders and pivots live next to the PNGs in <name>.sprite.json.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="$HERE/../../data/UIRes"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
mkdir -p "$OUT/Common"
for svg in "$HERE"/*.svg; do
  name="$(basename "$svg" .svg)"
  if [ "$name" = default ]; then dest="$OUT/default.png"; else dest="$OUT/Common/$name.png"; fi
  rsvg-convert --format png --output "$dest" "$svg"
done
echo "rendered $(ls "$HERE"/*.svg | wc -l) sprites into data/UIRes"
