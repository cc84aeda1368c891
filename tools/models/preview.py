#!/usr/bin/env python3
"""Quick look at .kvox models without building the packer: an isometric
sheet of four views (front left, front right, back left, back right) of
every frame, written as a PNG.

    python3 tools/models/preview.py content/models/1001.cat.kvox -o /tmp/cat.png [--scale 6]

Only a sketch for authoring (flat shading, no perspective); kubrin-pack's
thumbnails are what players see.
"""

import argparse
import struct
import sys
import zlib


def read_kvox(path):
    """A small reader for what make_models.py writes: colours and frames."""
    colours, frames, size = {}, [], None
    layer, rows = None, []
    with open(path, encoding="ascii") as f:
        lines = [l.strip() for l in f]
    for line in lines + [""]:
        if layer is not None and line and not line.startswith("#"):
            rows.append(line)
            if len(rows) == size[1]:
                for r, text in enumerate(rows):
                    y = size[1] - 1 - r
                    for x, ch in enumerate(text):
                        if ch == ".":
                            frames[-1].pop((x, y, layer), None)
                        else:
                            frames[-1][(x, y, layer)] = colours[ch]
                layer, rows = None, []
            continue
        if not line or line.startswith("#"):
            continue
        w = line.split()
        if w[0] == "size":
            size = tuple(int(v) for v in w[1:4])
        elif w[0] in ("colour", "color"):
            colours[w[1]] = tuple(int(w[2][i:i + 2], 16) for i in (0, 2, 4))
        elif w[0] == "frame":
            frames.append(dict(frames[int(w[2])]) if len(w) == 3 else {})
        elif w[0] == "layer":
            if not frames:
                frames.append({})
            layer = int(w[1])
            for x in range(size[0]):
                for y in range(size[1]):
                    frames[-1].pop((x, y, layer), None)
            rows = []
    return size, frames


VIEWS = (lambda x, y: (-x, -y), lambda x, y: (-y, x), lambda x, y: (y, -x), lambda x, y: (x, y))


def sprite(s):
    """Pixel labels of one cube seen from +x +y +z: 1 top, 2 the +x face, 3 the
    +y face; 4 marks face edges. Origin: the projection of the cube's corner
    (0, 0, 0)."""

    def proj(x, y, z):
        return ((y - x) * s, (x + y) * s / 2 - z * s)

    faces = {
        1: [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)],
        2: [(1, 0, 0), (1, 1, 0), (1, 1, 1), (1, 0, 1)],
        3: [(0, 1, 0), (0, 1, 1), (1, 1, 1), (1, 1, 0)],
    }
    out = {}
    for label, quad in faces.items():
        poly = [proj(*c) for c in quad]
        area = sum(poly[i][0] * poly[(i + 1) % 4][1] - poly[(i + 1) % 4][0] * poly[i][1] for i in range(4))
        sign = 1 if area > 0 else -1
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        for py in range(int(min(ys)) - 1, int(max(ys)) + 2):
            for px in range(int(min(xs)) - 1, int(max(xs)) + 2):
                cx, cy = px + 0.5, py + 0.5
                dists = []
                for i in range(4):
                    ax, ay = poly[i]
                    bx, by = poly[(i + 1) % 4]
                    cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
                    dists.append(sign * cross / ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5)
                if min(dists) >= 0 and (px, py) not in out:
                    out[(px, py)] = (label, min(dists) < 0.9)
    return out


def render(frame, scale):
    spr = sprite(scale)
    shade = {1: 1.0, 2: 0.72, 3: 0.86}
    images = []
    for view in VIEWS:
        vox = {}
        for (x, y, z), rgb in frame.items():
            vx, vy = view(x, y)
            vox[(vx, vy, z)] = rgb
        order = sorted(vox, key=lambda v: (v[0] + v[1] + v[2], v[2]))
        pix = {}
        for (x, y, z) in order:
            ox = (y - x) * scale
            oy = (x + y) * scale / 2 - z * scale
            rgb = vox[(x, y, z)]
            for (px, py), (label, edge) in spr.items():
                k = shade[label] * (0.8 if edge else 1.0)
                pix[(int(ox) + px, int(oy) + py)] = tuple(min(255, int(c * k)) for c in rgb)
        images.append(pix)
    return images


def write_png(path, width, height, pixels, background=(236, 240, 245)):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels.get((x, y), background))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("source")
    ap.add_argument("-o", "--out", required=True)
    ap.add_argument("--scale", type=int, default=6)
    ap.add_argument("--frames", action="store_true", help="every frame (default: frame 0 only)")
    a = ap.parse_args()
    size, frames = read_kvox(a.source)
    if not a.frames:
        frames = frames[:1]
    tiles = []
    for f in frames:
        tiles.append(render(f, a.scale))
    # Place the views side by side, frames one below the other.
    pad = a.scale * 2
    boxes = []
    for row in tiles:
        for img in row:
            xs = [p[0] for p in img] or [0]
            ys = [p[1] for p in img] or [0]
            boxes.append((min(xs), min(ys), max(xs), max(ys)))
    cw = max(b[2] - b[0] for b in boxes) + pad
    ch = max(b[3] - b[1] for b in boxes) + pad
    sheet = {}
    for r, row in enumerate(tiles):
        for c, img in enumerate(row):
            b = boxes[r * 4 + c]
            for (x, y), rgb in img.items():
                sheet[(x - b[0] + c * cw + pad // 2, y - b[1] + r * ch + pad // 2)] = rgb
    write_png(a.out, cw * 4, ch * len(tiles), sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
