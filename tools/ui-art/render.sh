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
  # The tiles' favourite icons and the home rows' markers are looked up where the screens expect them.
  case "$name" in
    default) dest="$OUT/default.png" ;;
    ic_collect_*) mkdir -p "$OUT/../Common/Sprite"; dest="$OUT/../Common/Sprite/$name.png" ;;
    label_*) mkdir -p "$OUT/Recommend"; dest="$OUT/Recommend/$name.png" ;;
    *) dest="$OUT/Common/$name.png" ;;
  esac
  rsvg-convert --format png --output "$dest" "$svg"
done
echo "rendered $(ls "$HERE"/*.svg | wc -l) sprites into data/UIRes"
