#!/usr/bin/env python3
"""Builds our shipped voxel models from shapes and writes them as .kvox
files (content/models/<id>.kvox), the source the packer turns into bundles.

    python3 tools/models/make_models.py                 write every model, print the table
    python3 tools/models/make_models.py 1001.cat        only the named ones
    python3 tools/models/make_models.py --check         write nothing; fail when a file is stale

It also writes the shipped-models sheet data/Excel2Json/models_config.json:
one catalog item entry per model, in the order of this file, naming the
bundle models/<id>.bundle that the packer makes under data/.

The table shows per model: visible voxels (voxels with a face not covered
by a neighbour; the only ones the game keeps), colours (distinct RGB among
them), animation frames, one-voxel colour islands and the smallest colour
difference (CIE76 delta E) between two of its colours. Exit status 1 when a
model is outside 200..3,000 visible voxels or 5..25 colours, or (--check) a
file differs from what the generator makes.

Front: y = 0 is the side facing the viewer; x runs to the viewer's right.
"""

import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kvox import (TABLE_HEADER, Grid, Model, box, cross, cylinder, ellipsoid, oriented_ellipsoid, space, table_row,  # noqa: E402
                  sphere, torus, tube, unit)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "content", "models")
SHEET = os.path.join(ROOT, "data", "Excel2Json", "models_config.json")

MIN_VOXELS, MAX_VOXELS = 200, 3000
MIN_COLOURS, MAX_COLOURS = 5, 25

MODELS = []


def model(fn):
    MODELS.append(fn)
    return fn


def eyes_on_front(g, xs, zs, ch, only=None):
    """Two eyes drawn on the front surface: the cells xs x zs of each."""
    g.front_surface(ch, lambda x, z: x in xs and z in zs, only)


# ---------------------------------------------------------------- 1001 cat


@model
def cat():
    m = Model("1001.cat", "Ginger Cat")
    m.colour("o", "F0923A", "fur")
    m.colour("s", "C25A22", "stripes")
    m.colour("c", "FDE3BF", "muzzle, chest and paws")
    m.colour("p", "F58FA8", "nose and inner ears")
    m.colour("k", "33283A", "eyes and mouth")
    m.colour("w", "FFFFFF", "eye shine")
    m.colour("r", "D8343F", "collar")
    m.colour("y", "FFC93C", "bell")
    m.fps = 6
    cx = 9.0

    def base():
        g = Grid()
        # Body: a seated pear, haunches wider at the back.
        g.add(ellipsoid((cx, 9.5, 7.0), (5.2, 5.0, 6.5)), "o")
        g.add(ellipsoid((cx, 10.5, 4.2), (6.0, 5.5, 4.2)), "o")
        # Stripes across the back and haunches.
        g.paint(space(lambda x, y, z: y > 9.5 and int(z) in (3, 6, 9), (0, 0, 0), (20, 20, 14)), "s")
        # Chest.
        g.front_surface("c", lambda x, z: ((x + 0.5 - cx) / 3.3) ** 2 + ((z + 0.5 - 7.5) / 5.0) ** 2 <= 1, "os")
        # Front paws.
        for px in (cx - 2.6, cx + 2.6):
            g.add(ellipsoid((px, 4.6, 1.2), (1.9, 2.3, 1.3)), "c")
        # Head.
        head = ellipsoid((cx, 7.2, 17.5), (6.2, 5.0, 5.0))
        g.add(head, "o")
        # Ears: cones leaning outwards.
        for side in (-1, 1):
            ear = cylinder((0, 0), 2.4, 0, 5.2, r1=0.35)
            ear = ear.rotated("y", 18 * side, (0, 0, 0)).moved((cx + 3.6 * side, 7.4, 20.4))
            g.add(ear, "o")
            inner = cylinder((0, 0), 1.3, 0.8, 4.2, r1=0.2)
            inner = inner.rotated("y", 18 * side, (0, 0, 0)).moved((cx + 3.6 * side, 6.2, 20.4))
            g.paint(inner, "p")
        # Forehead stripes.
        g.paint(space(lambda x, y, z: z > 20.0 and y < 9 and (int(x) in (8, 9) or int(x) in (6, 11)), (0, 0, 18), (20, 10, 26)),
                "s", only="o")
        # Muzzle.
        g.add(ellipsoid((cx, 3.2, 15.6), (3.6, 2.0, 2.1)), "c")
        # Eyes, nose, mouth on the front.
        eyes_on_front(g, (5, 6, 11, 12), (17, 18, 19), "k")
        g.front_surface("w", lambda x, z: (x, z) in ((5, 19), (11, 19)))
        g.front_surface("p", lambda x, z: x in (8, 9) and z == 16)
        g.front_surface("k", lambda x, z: (x in (7, 10) and z == 14) or (x in (8, 9) and z == 15))
        # Collar and bell.
        g.add(torus((cx, 8.6, 12.6), 3.9, 1.0), "r")
        g.add(sphere((cx, 4.0, 11.6), 1.3), "y")
        return g

    def tail(g, swing):
        # From the haunch round the right side and up; swing moves the tip.
        pts = []
        for i in range(9):
            t = i / 8.0
            a = math.radians(-20 + 110 * t)
            x = cx - 5.0 - 3.2 * math.sin(a) - swing * t * t
            y = 14.0 - 4.5 * t
            z = 2.0 + 13.0 * t - 3.0 * t * t
            pts.append((x, y, z))
        radii = [1.7 - 0.5 * i / 8.0 for i in range(9)]
        g.add(tube(pts, radii), "o")
        # Bands along the tail, a cream tip.
        for i in (2, 4, 6):
            g.paint(sphere(pts[i], 1.8), "s", only="o")
        g.paint(sphere(pts[8], 1.6), "c", only="os")

    for swing in (0.0, 2.5, 0.0, -2.5):
        g = base()
        tail(g, swing)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1002 bird


@model
def bird():
    m = Model("1002.bird", "Bluebird")
    m.colour("b", "4C8EDA", "feathers")
    m.colour("d", "2A5CA8", "wings and tail")
    m.colour("o", "F59A5B", "breast")
    m.colour("y", "FFC83D", "beak")
    m.colour("k", "262A3B", "eyes")
    m.colour("w", "FFFFFF", "eye shine")
    m.colour("p", "F7A1B5", "cheeks")
    m.colour("t", "8A5A34", "branch")
    m.colour("l", "69BE4F", "leaves")
    m.colour("f", "E57B35", "feet")
    m.fps = 8
    cx = 10.0

    def base():
        g = Grid()
        # Branch across the whole model, with two leaves.
        g.add(tube([(0.5, 8.5, 1.5), (10, 8.2, 1.7), (19.5, 8.8, 1.4)], 1.3), "t")
        g.add(tube([(15, 8.6, 2.2), (17.5, 9, 3.4)], 0.6), "t")
        g.add(oriented_ellipsoid((18.3, 8.6, 4.2), (unit((0.5, 0, 1)), (0, 1, 0), unit((1, 0, -0.5))), (2.2, 1.2, 0.6)), "l")
        g.add(oriented_ellipsoid((2.6, 7.6, 3.1), (unit((-1, -0.3, 0.6)), unit((0.3, -1, 0)), unit((0.6, 0, 1))), (2.3, 1.3, 0.6)), "l")
        # Feet gripping the branch.
        for fx in (cx - 1.6, cx + 1.6):
            g.add(box((int(fx), 6, 3), (int(fx), 7, 3)), "f")
            g.add(box((int(fx), 7, 2), (int(fx), 7, 2)), "f")
        # Round body and head.
        g.add(ellipsoid((cx, 8.5, 8.6), (5.6, 5.8, 5.3)), "b")
        g.add(sphere((cx, 7.0, 14.2), 4.4), "b")
        g.add(oriented_ellipsoid((cx, 7.8, 18.4), (unit((0, 0.5, 1)), (1, 0, 0), unit((0, 1, -0.5))), (1.8, 0.8, 0.9)), "d")
        # Breast.
        g.front_surface("o", lambda x, z: ((x + 0.5 - cx) / 3.6) ** 2 + ((z + 0.5 - 7.6) / 3.9) ** 2 <= 1)
        # Tail: two long feathers up at the back.
        for side in (-1, 1):
            g.add(oriented_ellipsoid((cx + 1.1 * side, 16.0, 9.4), (unit((0.15 * side, 0.9, 0.45)), (1, 0, 0), unit((0, 0.45, -0.9))),
                                     (5.0, 1.7, 0.9)), "d")
        # Face: eyes, rosy cheeks and a beak pointing at the viewer.
        eyes_on_front(g, (6, 7, 12, 13), (14, 15), "k")
        g.front_surface("w", lambda x, z: (x, z) in ((6, 15), (12, 15)))
        g.front_surface("p", lambda x, z: x in (6, 13) and z == 12)
        g.add(box((9, 2, 12), (10, 3, 13)), "y")
        g.add(box((9, 1, 12), (10, 1, 12)), "y")
        return g

    def wings(g, lift):
        # A flat wing hinged at each shoulder; lift turns it about the
        # front-back axis (0 spread flat, -80 folded along the body).
        for side in (-1, 1):
            hinge = (cx + 4.4 * side, 9.2, 10.6)
            w = oriented_ellipsoid((hinge[0] + 3.9 * side, 9.6, 10.6), ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (4.5, 3.4, 0.9))
            g.add(w.rotated("y", -lift * side, hinge), "d")

    for lift in (-78, -35, 25, 55, 25, -35):
        g = base()
        wings(g, lift)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1003 fish


@model
def fish():
    m = Model("1003.fish", "Clownfish")
    m.colour("o", "F7741E", "body")
    m.colour("f", "FFAA4A", "fins")
    m.colour("w", "FFFFFF", "bands")
    m.colour("k", "2A2A33", "band edges, eyes")
    m.colour("m", "C94A1A", "mouth")
    m.fps = 8
    cy = 4.0

    def shape():
        g = Grid()
        body = ellipsoid((11.5, cy, 9.0), (10.0, 3.8, 6.6))
        g.add(body, "o")
        # Tail fin: a fan behind the body.
        fan = space(lambda x, y, z: 19.5 <= x <= 27.0 and abs(y - cy) <= 1.0
                    and abs(z - 9.0) <= 1.4 + (x - 19.5) * 0.85 and not (x > 25.0 and abs(z - 9.0) < (x - 25.0) * 1.4),
                    (19, cy - 1, 0), (28, cy + 1, 18))
        g.add(fan, "f")
        # Dorsal fin: two rounded lobes along the back.
        g.add(oriented_ellipsoid((9.0, cy, 15.0), ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (3.6, 0.9, 2.5)), "f")
        g.add(oriented_ellipsoid((15.5, cy, 14.4), ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (3.8, 0.9, 2.5)), "f")
        # Belly fins and side fins.
        g.add(oriented_ellipsoid((12.0, cy, 2.4), ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (3.0, 0.9, 1.7)), "f")
        for side in (-1, 1):
            g.add(oriented_ellipsoid((8.6, cy + 3.6 * side, 6.8), (unit((1, 0, -0.6)), (0, 1, 0), unit((0.6, 0, 1))),
                                     (2.7, 0.8, 1.5)), "f")
        # Bands: white with a dark edge.
        for x0, x1 in ((6, 7), (13, 14), (19, 19)):
            g.paint(space(lambda x, y, z: x0 <= x - 0.5 <= x1, (0, -5, 0), (30, 15, 20)), "w", only="o")
            g.paint(space(lambda x, y, z: x - 0.5 in (x0 - 1, x1 + 1), (0, -5, 0), (30, 15, 20)), "k", only="o")
        # Fin edges.
        g.paint(space(lambda x, y, z: x > 26.0 or z > 16.8, (0, -5, 0), (30, 15, 20)), "k", only="f")
        # Eyes on both flanks, a mouth at the front.
        for y in range(-2, 11):
            for (x, z) in ((2, 10), (2, 11), (3, 10), (3, 11), (2, 12), (3, 12)):
                if (x, y, z) in g.cells:
                    g.cells[(x, y, z)] = "w" if z == 12 and x == 3 else "k"
        for (x, y, z) in list(g.cells):
            if x <= 2 and 7 <= z <= 8:
                g.cells[(x, y, z)] = "m"
        return g

    def swim(g, phase):
        # Bend towards the tail: cells move in y by an amount growing with x.
        out = Grid()
        for (x, y, z), ch in g.cells.items():
            k = max(0.0, (x - 8.0) / 17.0)
            dy = round(phase * 3.2 * k * k)
            out.cells[(x, y + dy, z)] = ch
        return out

    base = shape()
    for phase in (0.0, 1.0, 0.0, -1.0):
        m.add_frame(swim(base, phase))
    return m


# ---------------------------------------------------------------- 1004 flower


@model
def flower():
    m = Model("1004.flower", "Pink Daisy")
    m.colour("t", "DD7446", "pot")
    m.colour("r", "A8472B", "pot rim")
    m.colour("h", "FFE9D6", "pot dots")
    m.colour("e", "6B4426", "soil")
    m.colour("g", "4E9E3C", "stem")
    m.colour("l", "86CC5A", "leaves")
    m.colour("p", "F0609A", "petals")
    m.colour("q", "FFB4D2", "petal tips")
    m.colour("y", "FFD23F", "centre")
    m.colour("n", "F29A2E", "centre ring")
    m.fps = 5
    cx, cy = 9.0, 9.0

    def base():
        g = Grid()
        g.add(cylinder((cx, cy), 4.2, 0, 7.0, r1=5.2), "t")
        g.add(cylinder((cx, cy), 4.6, 6.0, 7.8), "e")
        g.add(torus((cx, cy, 7.6), 5.0, 1.05), "r")
        # Polka dots round the pot.
        for k in range(10):
            a = 2 * math.pi * (k + 0.25) / 10
            z = 2.4 if k % 2 else 4.9
            rr = 4.2 + (z / 7.0) * 1.0
            g.paint(sphere((cx + rr * math.cos(a), cy + rr * math.sin(a), z), 1.15), "h", only="t")
        # Stem and leaves.
        g.add(tube([(cx, cy, 7.0), (cx, cy - 0.5, 12.0), (cx, cy - 1.5, 17.0), (cx, cy - 2.5, 20.0)], 0.9), "g")
        g.add(oriented_ellipsoid((cx - 2.8, cy - 0.3, 11.2), (unit((-1, 0, 0.55)), (0, 1, 0), unit((0.55, 0, 1))), (3.0, 1.5, 0.7)), "l")
        g.add(oriented_ellipsoid((cx + 2.8, cy - 0.8, 13.4), (unit((1, 0, 0.55)), (0, 1, 0), unit((-0.55, 0, 1))), (3.0, 1.5, 0.7)), "l")
        return g

    def bloom(g, open_angle):
        # The head faces the viewer, tipped up by 35 degrees; the petals leave
        # the centre at open_angle from the face (0 flat open, 70 a bud).
        c = (cx, cy - 3.8, 22.0)
        axis = unit((0, -math.cos(math.radians(35)), math.sin(math.radians(35))))
        u = unit(cross(axis, (0, 0, 1)))
        v = cross(u, axis)
        for k in range(8):
            phi = math.radians(22.5 + 45 * k)
            r = tuple(math.cos(phi) * u[i] + math.sin(phi) * v[i] for i in range(3))
            a = math.radians(open_angle)
            d = unit(tuple(math.cos(a) * r[i] + math.sin(a) * axis[i] for i in range(3)))
            t = cross(axis, r)
            n = cross(d, t)
            centre = tuple(c[i] + 2.0 * r[i] + 3.4 * d[i] for i in range(3))
            g.add(oriented_ellipsoid(centre, (d, t, n), (3.9, 2.0, 0.95)), "p")
            tip = tuple(c[i] + 2.0 * r[i] + 5.6 * d[i] for i in range(3))
            g.paint(sphere(tip, 2.2), "q", only="p")
        g.add(oriented_ellipsoid(c, (u, v, axis), (2.9, 2.9, 1.4)), "y")
        g.paint(oriented_ellipsoid(c, (u, v, axis), (2.9, 2.9, 1.4)) - oriented_ellipsoid(c, (u, v, axis), (2.0, 2.0, 2.0)), "n")

    for angle in (8, 30, 60, 30):
        g = base()
        bloom(g, angle)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1005 house


@model
def house():
    m = Model("1005.house", "Little House")
    m.colour("g", "7CC35B", "grass")
    m.colour("G", "3F8F45", "bushes")
    m.colour("a", "B9B4AE", "path")
    m.colour("w", "FFEFC4", "walls")
    m.colour("f", "9C8A7A", "foundation")
    m.colour("r", "E0493B", "roof")
    m.colour("R", "A8322D", "roof ridge and edges")
    m.colour("d", "8A5530", "door")
    m.colour("y", "FFC93C", "door knob, flowers")
    m.colour("b", "8FD3F4", "windows")
    m.colour("W", "FFFFFF", "window frames")
    m.colour("c", "C96A4A", "chimney")
    m.colour("k", "54525A", "chimney top")
    m.colour("p", "F27BA6", "flowers")
    g = m.frame()
    # The plot.
    g.add(box((0, 0, 0), (23, 19, 0)), "g")
    g.paint(box((10, 0, 0), (13, 5, 0)), "a")
    # Walls on a low stone foundation.
    x0, x1, y0, y1 = 4, 19, 6, 15
    g.add(box((x0, y0, 1), (x1, y1, 1)), "f")
    g.add(box((x0, y0, 2), (x1, y1, 8)), "w")
    # Gable roof, ridge along x, overhanging by one.
    mid = (y0 + y1 + 1) / 2.0
    for z in range(9, 17):
        half = (y1 - y0 + 1) / 2.0 + 1.0 - (z - 9)
        if half <= 0:
            break
        g.add(box((x0 - 1, int(math.floor(mid - half)), z), (x1 + 1, int(math.ceil(mid + half)) - 1, z)), "r")
        # Gable ends under the roof.
        inner = half - 1.0
        if inner > 0:
            g.add(box((x0, int(math.floor(mid - inner)), z), (x0, int(math.ceil(mid + inner)) - 1, z)), "w")
            g.add(box((x1, int(math.floor(mid - inner)), z), (x1, int(math.ceil(mid + inner)) - 1, z)), "w")
    g.recolour(lambda x, y, z, ch: "R" if ch == "r" and (x in (x0 - 1, x1 + 1) or z >= 15) else None)
    # Shingle rows.
    g.recolour(lambda x, y, z, ch: "R" if ch == "r" and z in (10, 13) and y < mid else None)
    # Door, knob, windows.
    g.add(box((11, y0, 2), (12, y0, 5)), "d")
    g.set(12, y0 - 1, 4, "y")
    for wx in (6, 16):
        g.add(box((wx - 1, y0, 3), (wx + 2, y0, 7)), "W")
        g.add(box((wx, y0, 4), (wx + 1, y0, 6)), "b")
    # Side windows.
    for sx in (x0, x1):
        g.add(box((sx, 9, 3), (sx, 12, 7)), "W")
        g.add(box((sx, 10, 4), (sx, 11, 6)), "b")
    # A round window in the gables.
    for sx in (x0, x1):
        g.add(box((sx, 10, 10), (sx, 11, 11)), "b")
    # Chimney.
    g.add(box((15, 12, 12), (16, 13, 17)), "c")
    g.add(box((15, 12, 18), (16, 13, 18)), "k")
    # Bushes with flowers at the front corners, beside the path: each
    # flower two cells, so it is easy to find and tap.
    for bx in (3.0, 21.0):
        g.add(ellipsoid((bx, 3.0, 2.0), (2.4, 2.2, 2.0)), "G")
    for (x, y, z, dx, dz, ch) in ((2, 1, 2, 0, 1, "p"), (4, 2, 3, 0, 0, "y"), (20, 2, 3, 0, 0, "p"), (22, 1, 2, 0, 1, "y")):
        g.set(x, y, z, ch)
        g.set(x + dx, y + (1 if dx == 0 and dz == 0 else 0), z + dz, ch)
    # Flower beds along the front wall: a low hedge with blooms in pairs.
    for x0b in (5, 15):
        g.add(box((x0b, y0 - 1, 1), (x0b + 3, y0 - 1, 1)), "G")
        g.add(box((x0b, y0 - 1, 2), (x0b + 1, y0 - 1, 2)), "p")
        g.add(box((x0b + 2, y0 - 1, 2), (x0b + 3, y0 - 1, 2)), "y")
    return m


# ---------------------------------------------------------------- 1006 cupcake


@model
def cupcake():
    m = Model("1006.cupcake", "Strawberry Cupcake")
    m.colour("a", "6EC3E8", "wrapper")
    m.colour("A", "3D97CF", "wrapper pleats")
    m.colour("c", "B7743E", "cake")
    m.colour("f", "FF9CC2", "frosting")
    m.colour("F", "FFD3E4", "frosting swirl")
    m.colour("r", "DE2F3F", "cherry")
    m.colour("s", "4F8F3A", "stem")
    m.colour("y", "FFD84A", "sprinkles")
    m.colour("v", "9C6FE0", "sprinkles")
    m.colour("w", "FFFFFF", "sprinkles")
    g = m.frame()
    cx = cy = 8.0
    g.add(cylinder((cx, cy), 5.0, 0, 7.0, r1=6.3), "a")
    g.recolour(lambda x, y, z, ch: "A" if ch == "a" and int((math.atan2(y + 0.5 - cy, x + 0.5 - cx) + math.pi) / (2 * math.pi) * 16) % 2 else None)
    g.add(cylinder((cx, cy), 6.9, 7.0, 8.0), "c")
    # Frosting: three soft tiers and a peak, with a swirl of lighter cream.
    for zc, r, h in ((9.2, 6.6, 1.8), (11.6, 5.2, 1.6), (13.7, 3.8, 1.5), (15.4, 2.2, 1.3)):
        g.add(ellipsoid((cx, cy, zc), (r, r, h)), "f")

    def swirl(x, y, z, ch):
        if ch != "f":
            return None
        a = math.atan2(y + 0.5 - cy, x + 0.5 - cx)
        k = (a / (2 * math.pi) + (z + 0.5) / 2.4) % 1.0
        return "F" if k < 0.28 else None
    g.recolour(swirl)
    # Cherry.
    g.add(sphere((cx, cy - 0.5, 18.0), 1.8), "r")
    g.add(tube([(cx, cy - 0.5, 19.5), (cx + 0.6, cy, 21.0), (cx + 1.6, cy + 0.4, 22.0)], 0.5), "s")
    # Sprinkles: short two-voxel sticks on the frosting's surface.
    rnd = random.Random(1006)
    vis = g.visible()
    tops = [v for v, ch in vis.items() if ch in "fF" and (v[0], v[1], v[2] + 1) not in g.cells and v[2] < 16]
    rnd.shuffle(tops)
    placed = []
    for (x, y, z) in tops:
        if len(placed) >= 14:
            break
        if any(abs(x - px) + abs(y - py) + abs(z - pz) < 4 for px, py, pz in placed):
            continue
        d = rnd.choice(((1, 0), (0, 1)))
        if (x + d[0], y + d[1], z) not in vis or vis[(x + d[0], y + d[1], z)] not in "fF":
            continue
        ch = "yvw"[len(placed) % 3]
        g.set(x, y, z, ch)
        g.set(x + d[0], y + d[1], z, ch)
        placed.append((x, y, z))
    return m


# ---------------------------------------------------------------- 1007 watermelon


@model
def watermelon():
    m = Model("1007.watermelon", "Watermelon Slice")
    m.colour("G", "2E7D3A", "rind")
    m.colour("g", "4FA84A", "rind stripes")
    m.colour("l", "C6E89A", "inner rind")
    m.colour("r", "F0404F", "flesh")
    m.colour("p", "FF8A96", "flesh near the rind")
    m.colour("k", "2B1D1A", "seeds")
    g = m.frame()
    cx, R, depth = 12.0, 12.0, 5
    for x in range(0, 24):
        for z in range(0, 13):
            d = math.hypot(x + 0.5 - cx, z + 0.5)
            if d > R:
                continue
            for y in range(depth):
                if d > R - 1.1:
                    a = math.degrees(math.atan2(z + 0.5, x + 0.5 - cx))
                    ch = "g" if int(a / 15) % 2 else "G"
                elif d > R - 2.1:
                    ch = "l"
                elif d > R - 3.3:
                    ch = "p"
                else:
                    ch = "r"
                g.set(x, y, z, ch)
    # A bite out of the top right.
    for a in (38.0, 56.0):
        g.carve(sphere((cx + 11.8 * math.cos(math.radians(a)), 2.5, 11.8 * math.sin(math.radians(a))), 2.7))
    # Seeds: little upright drops on both cut faces, in two staggered arcs.
    seeds = []
    for rr, n in ((5.0, 4), (8.0, 6)):
        for i in range(n):
            a = math.pi * (i + 0.5) / n
            seeds.append((cx + rr * math.cos(a), rr * math.sin(a) - 0.5))
    for sx, sz in seeds:
        x, z = int(math.floor(sx)), int(round(sz))
        for y in (0, depth - 1):
            for pz in (z, z + 1):
                if g.cells.get((x, y, pz)) in ("r", "p"):
                    g.cells[(x, y, pz)] = "k"
    return m


# ---------------------------------------------------------------- 1008 mushroom


@model
def mushroom():
    m = Model("1008.mushroom", "Toadstool Friends")
    m.colour("r", "E5433A", "big cap")
    m.colour("w", "FFFFFF", "spots")
    m.colour("s", "F6E6C6", "stems")
    m.colour("u", "D2B48A", "gills")
    m.colour("k", "3A2B2B", "eyes")
    m.colour("p", "F7A1B0", "cheeks")
    m.colour("g", "76C052", "grass")
    m.colour("G", "3F8A35", "grass tufts")
    m.colour("o", "FFA53A", "small cap")
    g = m.frame()
    g.add(cylinder((12.0, 9.0), 11.5, 0, 1.0, ry=8.5), "g")
    # Big mushroom.
    cx, cy = 10.0, 9.0
    g.add(cylinder((cx, cy), 3.4, 1.0, 10.0, r1=2.9), "s")
    cap = ellipsoid((cx, cy, 10.0), (7.4, 7.4, 6.4)) & box((0, 0, 10), (30, 30, 30))
    g.add(cap, "r")
    g.add(cylinder((cx, cy), 7.2, 9.0, 10.0), "u")
    # White spots on the cap.
    for (sx, sy, sz, r) in ((cx, cy - 4.2, 14.6, 1.6), (cx - 4.6, cy - 3.0, 12.0, 1.5), (cx + 4.6, cy - 3.0, 12.0, 1.5),
                            (cx - 2.8, cy + 1.0, 15.6, 1.3), (cx + 2.8, cy + 1.5, 15.8, 1.3), (cx - 5.4, cy + 3.4, 12.0, 1.5),
                            (cx + 5.4, cy + 3.4, 12.4, 1.5), (cx, cy + 6.0, 12.6, 1.5)):
        g.paint(sphere((sx, sy, sz), r), "w", only="r")
    # A face on the stem.
    eyes_on_front(g, (8, 11), (5, 6), "k", only="s")
    g.front_surface("p", lambda x, z: x in (7, 12) and z == 4, only="s")
    g.front_surface("k", lambda x, z: (x, z) in ((9, 3), (10, 3)), only="s")
    # A small orange mushroom beside it.
    bx, by = 19.0, 6.0
    g.add(cylinder((bx, by), 1.6, 1.0, 5.0), "s")
    g.add(ellipsoid((bx, by, 5.0), (3.4, 3.4, 3.0)) & box((0, 0, 5), (30, 30, 30)), "o")
    g.add(cylinder((bx, by), 3.2, 4.0, 5.0), "u")
    for (sx, sy, sz) in ((bx, by - 2.6, 6.6), (bx - 1.4, by + 0.5, 7.6), (bx + 1.8, by - 0.6, 7.2)):
        g.paint(sphere((sx, sy, sz), 1.0), "w", only="o")
    # Grass tufts.
    for (x, y) in ((3, 3), (4, 14), (21, 12), (15, 2), (2, 9)):
        g.add(box((x, y, 1), (x, y, 2)), "G")
        g.add(box((x + 1, y, 1), (x + 1, y, 1)), "G")
    return m


# ---------------------------------------------------------------- 1009 duck


@model
def duck():
    m = Model("1009.duck", "Rubber Duck")
    m.colour("y", "FFD33D", "body")
    m.colour("Y", "F4AA1F", "wings")
    m.colour("o", "FF7B2E", "beak")
    m.colour("k", "2A2633", "eyes")
    m.colour("p", "FF9BB0", "cheeks")
    m.colour("b", "6CC6EE", "water")
    m.colour("B", "C2ECFB", "ripples")
    g = m.frame()
    cx = 11.0
    g.add(torus((cx, 11.0, 1.0), 8.5, 2.6, squash=0.35), "b")
    g.add(cylinder((cx, 11.0), 8.0, 0.4, 1.6), "b")
    g.recolour(lambda x, y, z, ch: "B" if ch == "b" and abs(math.hypot(x + 0.5 - cx, y + 0.5 - 11.0) - 8.6) < 0.7 else None)
    g.add(ellipsoid((cx, 11.0, 5.0), (6.2, 7.6, 4.4)), "y")
    g.add(ellipsoid((cx, 17.0, 7.6), (3.2, 2.6, 2.6)), "y")
    g.add(sphere((cx, 7.0, 11.6), 4.3), "y")
    # Wings.
    for side in (-1, 1):
        g.add(oriented_ellipsoid((cx + 5.6 * side, 12.0, 6.4), (unit((0, 1, 0.35)), (0, 0, 1), (1, 0, 0)), (4.2, 2.2, 1.1)), "Y")
    # Beak, eyes and cheeks.
    g.add(ellipsoid((cx, 2.4, 10.8), (2.6, 1.9, 1.2)), "o")
    eyes_on_front(g, (8, 13), (12, 13), "k", only="y")
    g.front_surface("p", lambda x, z: x in (7, 14) and z == 10, only="y")
    return m


# ---------------------------------------------------------------- 1010 cactus


@model
def cactus():
    m = Model("1010.cactus", "Happy Cactus")
    m.colour("g", "5DB85C", "cactus")
    m.colour("G", "3A8A45", "ribs")
    m.colour("t", "F2D16B", "pot")
    m.colour("T", "E0A43A", "pot band")
    m.colour("e", "7A5230", "soil")
    m.colour("p", "FF6FA3", "flower, cheeks")
    m.colour("y", "FFF2A8", "flower centre")
    m.colour("k", "2F2A30", "eyes")
    g = m.frame()
    cx = cy = 8.0
    g.add(cylinder((cx, cy), 4.6, 0, 7.0, r1=5.4), "t")
    g.paint(box((0, 0, 4), (20, 20, 5)), "T")
    g.add(cylinder((cx, cy), 4.8, 6.0, 7.6), "e")
    g.add(torus((cx, cy, 7.4), 5.2, 0.9), "t")

    def ribs(axis_x, axis_y):
        def fn(x, y, z, ch):
            if ch != "g":
                return None
            a = math.atan2(y + 0.5 - axis_y, x + 0.5 - axis_x)
            return "G" if int((a + math.pi) / (2 * math.pi) * 12) % 2 == 0 else None
        return fn
    body = tube([(cx, cy, 7.0), (cx, cy, 19.5)], 3.3)
    g.add(body, "g")
    g.recolour(ribs(cx, cy))
    # Arms (own ribs).
    arm_l = tube([(cx - 2.5, cy, 12.0), (cx - 5.5, cy, 12.0), (cx - 5.5, cy, 17.0)], 1.6)
    arm_r = tube([(cx + 2.5, cy, 10.0), (cx + 5.5, cy, 10.0), (cx + 5.5, cy, 14.0)], 1.6)
    for arm, ax in ((arm_l, cx - 5.5), (arm_r, cx + 5.5)):
        sub = Grid()
        sub.add(arm, "g")
        sub.recolour(ribs(ax, cy))
        for v, ch in sub.cells.items():
            g.cells.setdefault(v, ch)
    # A face.
    eyes_on_front(g, (6, 9), (15, 16), "k")
    g.front_surface("p", lambda x, z: x in (5, 10) and z == 14)
    g.front_surface("k", lambda x, z: (x, z) in ((7, 13), (8, 13)))
    # Flower on top.
    for k in range(5):
        a = 2 * math.pi * k / 5
        g.add(sphere((cx + 1.5 * math.cos(a), cy + 1.5 * math.sin(a), 23.0), 1.3), "p")
    g.add(sphere((cx, cy, 23.4), 0.9), "y")
    return m


# ---------------------------------------------------------------- 1011 ice cream


@model
def icecream():
    m = Model("1011.icecream", "Ice Cream Cone")
    m.colour("c", "E8B774", "cone")
    m.colour("C", "B98446", "cone grid")
    m.colour("m", "9FE3C7", "mint scoop")
    m.colour("h", "5A3722", "chocolate")
    m.colour("s", "FF9FBF", "strawberry scoop")
    m.colour("r", "DA2C3D", "cherry")
    m.colour("l", "5F9C3A", "cherry stem")
    g = m.frame()
    cx = cy = 7.5
    g.add(cylinder((cx, cy), 0.9, 0, 13.5, r1=5.0), "c")

    def grid(x, y, z, ch):
        if ch != "c":
            return None
        a = math.atan2(y + 0.5 - cy, x + 0.5 - cx) * 4.0
        u, v = (a + (z + 0.5) * 0.9) % 3.0, (a - (z + 0.5) * 0.9) % 3.0
        return "C" if u < 0.9 or v < 0.9 else None
    g.recolour(grid)
    g.add(torus((cx, cy, 13.6), 5.0, 0.9), "c")
    # Mint scoop with chocolate chips, a wavy rim.
    g.add(sphere((cx, cy, 16.2), 5.2), "m")
    for k in range(10):
        a = 2 * math.pi * k / 10
        g.add(sphere((cx + 4.7 * math.cos(a), cy + 4.7 * math.sin(a), 14.0 - 0.5 * (k % 2)), 1.35), "m")
    rnd = random.Random(1011)
    vis = g.visible()
    mint = [v for v, ch in vis.items() if ch == "m"]
    rnd.shuffle(mint)
    chips = []
    for v in mint:
        if len(chips) >= 10:
            break
        if all(abs(v[0] - c[0]) + abs(v[1] - c[1]) + abs(v[2] - c[2]) >= 4 for c in chips):
            chips.append(v)
            g.cells[v] = "h"
            below = (v[0], v[1], v[2] - 1)
            if vis.get(below) == "m":
                g.cells[below] = "h"
    # Strawberry scoop with chocolate sauce running down.
    g.add(sphere((cx, cy, 22.0), 4.5), "s")
    for k in range(9):
        a = 2 * math.pi * k / 9
        g.add(sphere((cx + 4.0 * math.cos(a), cy + 4.0 * math.sin(a), 19.7 - 0.5 * (k % 2)), 1.25), "s")

    def sauce(x, y, z, ch):
        if ch != "s":
            return None
        a = math.atan2(y + 0.5 - cy, x + 0.5 - cx)
        drip = 24.8 - 1.3 * (1 + math.cos(a * 5)) ** 2
        return "h" if z + 0.5 > drip else None
    g.recolour(sauce)
    g.add(sphere((cx, cy - 0.3, 27.6), 1.8), "r")
    g.add(tube([(cx, cy - 0.3, 29.0), (cx + 0.7, cy + 0.2, 30.2), (cx + 1.7, cy + 0.6, 31.0)], 0.5), "l")
    return m


# ---------------------------------------------------------------- 1012 rocket


@model
def rocket():
    m = Model("1012.rocket", "Toy Rocket")
    m.colour("w", "F3F4F7", "hull")
    m.colour("r", "E63B3B", "nose, fins, band")
    m.colour("b", "3F8FD8", "window")
    m.colour("B", "BDE6FF", "window shine")
    m.colour("g", "9AA3B2", "window rim")
    m.colour("n", "4A4F5C", "nozzle")
    m.colour("y", "FFE066", "flame")
    m.colour("o", "FF8A2A", "flame edge")
    m.fps = 10
    cx = cy = 7.5

    lift = 3.0   # room for the flame below

    def radius(z):
        # A round-shouldered hull: slim at the tail, full in the middle, an
        # ogive nose.
        z -= lift
        if z < 7.0 or z > 28.0:
            return 0.0
        if z < 10.0:
            return 3.6 + 1.3 * math.sin((z - 7.0) / 3.0 * math.pi / 2)
        if z < 18.0:
            return 4.9
        return 4.9 * math.sqrt(max(0.0, 1.0 - ((z - 18.0) / 10.0) ** 2))

    def hull():
        g = Grid()
        L = int(lift)
        g.add(space(lambda x, y, z: math.hypot(x - cx, y - cy) <= radius(z), (cx - 5, cy - 5, 7 + L), (cx + 5, cy + 5, 28 + L)), "w")
        g.paint(box((0, 0, 22 + L), (20, 20, 40)), "r")
        g.paint(box((0, 0, 10 + L), (20, 20, 11 + L)), "r")
        g.add(cylinder((cx, cy), 2.2, 5.0 + L, 7.0 + L, r1=3.0), "n")
        # A porthole on the front, following the round hull.
        wz = 16.5 + L
        g.front_surface("g", lambda x, z: (x + 0.5 - cx) ** 2 + (z + 0.5 - wz) ** 2 <= 3.2 ** 2, only="w")
        g.front_surface("b", lambda x, z: (x + 0.5 - cx) ** 2 + (z + 0.5 - wz) ** 2 <= 2.2 ** 2)
        g.front_surface("B", lambda x, z: (x, z) in ((6, 20), (6, 21), (7, 21)))
        # Four fins, turned 45 degrees so the front view shows two.
        for k in range(4):
            a = math.radians(45 + 90 * k)
            d = (math.cos(a), math.sin(a))

            def fin(x, y, z, d=d):
                along = (x - cx) * d[0] + (y - cy) * d[1]
                across = (x - cx) * -d[1] + (y - cy) * d[0]
                reach = 7.8 - 0.42 * (z - 4.0 - lift) ** 1.25 if z >= 4.0 + lift else -1
                return abs(across) <= 0.75 and 3.0 <= along <= reach
            g.add(space(fin, (cx - 9, cy - 9, 4 + L), (cx + 9, cy + 9, 15 + L)), "r")
        return g

    def flame(g, length, lean):
        top = 5.0 + lift
        for z in range(0, int(top)):
            t = (top - (z + 0.5)) / length
            if t > 1.0:
                continue
            r = 2.7 * math.sqrt(max(0.0, 1.0 - t)) + 0.2
            ox = lean * t
            for x in range(0, 16):
                for y in range(0, 16):
                    d = math.hypot(x + 0.5 - cx - ox, y + 0.5 - cy)
                    if d <= r:
                        g.set(x, y, z, "y" if t < 0.5 and d <= r - 0.6 or t < 0.25 else "o")

    for length, lean in ((7.0, 0.0), (5.4, 0.6), (8.0, -0.5), (6.2, 0.0)):
        g = hull()
        flame(g, length, lean)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1013 frog


@model
def frog():
    m = Model("1013.frog", "Lily Pad Frog")
    m.colour("g", "6CC04A", "skin")
    m.colour("G", "3E8C34", "spots")
    m.colour("c", "DDF2A0", "belly")
    m.colour("w", "FFFFFF", "eyes")
    m.colour("k", "23262D", "pupils")
    m.colour("m", "D9455F", "mouth")
    m.colour("l", "2E9E8A", "lily pad")
    m.colour("L", "1F7466", "lily pad veins")
    m.colour("p", "FF8FC0", "lily flower")
    g = m.frame()
    cx = 12.0
    # Lily pad with a notch.
    g.add(cylinder((cx, 10.0), 11.5, 0, 1.0), "l")
    g.carve(space(lambda x, y, z: y > 10.0 and abs(x - cx) < (y - 10.0) * 0.45, (0, 10, 0), (24, 22, 1)))
    g.recolour(lambda x, y, z, ch: "L" if ch == "l" and any(
        abs(math.atan2(y + 0.5 - 10.0, x + 0.5 - cx) - math.radians(a)) < 0.07 for a in (-150, -90, -30, 30, 150)) else None)
    # Body, head, legs.
    g.add(ellipsoid((cx, 10.5, 5.2), (6.6, 6.2, 4.4)), "g")
    g.add(ellipsoid((cx, 7.5, 8.2), (6.0, 4.8, 3.6)), "g")
    for side in (-1, 1):
        g.add(ellipsoid((cx + 6.0 * side, 11.0, 3.0), (2.4, 4.2, 2.2)), "g")
        g.add(ellipsoid((cx + 6.4 * side, 6.5, 1.6), (2.0, 2.8, 0.9)), "g")
        g.add(ellipsoid((cx + 3.6 * side, 4.0, 1.8), (1.4, 2.0, 1.1)), "g")
    g.front_surface("c", lambda x, z: ((x + 0.5 - cx) / 3.6) ** 2 + ((z + 0.5 - 3.4) / 2.6) ** 2 <= 1, only="g")
    # Spots on the back.
    for (sx, sy, sz) in ((cx - 3.0, 12.0, 8.6), (cx + 2.6, 13.0, 8.0), (cx, 15.0, 6.4), (cx + 5.2, 12.5, 5.6),
                         (cx - 5.2, 13.0, 5.2)):
        g.paint(sphere((sx, sy, sz), 1.3), "G", only="g")
    # Eyes on top of the head.
    for side in (-1, 1):
        g.add(sphere((cx + 3.2 * side, 6.2, 11.4), 2.2), "w")
        g.front_surface("k", lambda x, z, side=side: int(cx + 3.2 * side - 1) <= x <= int(cx + 3.2 * side) and z in (11, 12), only="w")
    # A wide smile.
    g.front_surface("m", lambda x, z: (z == 7 and cx - 4 <= x < cx + 4) or (z == 8 and x in (int(cx - 5), int(cx + 4))))
    # Flower on the pad.
    for k in range(5):
        a = 2 * math.pi * k / 5
        g.add(sphere((3.0 + 1.2 * math.cos(a), 4.0 + 1.2 * math.sin(a), 1.6), 1.0), "p")
    g.add(box((3, 4, 2), (3, 4, 2)), "c")
    return m


# ---------------------------------------------------------------- 1014 penguin


@model
def penguin():
    m = Model("1014.penguin", "Waving Penguin")
    m.colour("d", "2F3A56", "back and head")
    m.colour("w", "F7F9FC", "front")
    m.colour("o", "FF9A2E", "beak and feet")
    m.colour("k", "151821", "eyes")
    m.colour("p", "FFA3B8", "cheeks")
    m.colour("r", "E23B45", "scarf")
    m.colour("R", "FFD24A", "scarf stripes")
    m.fps = 6
    cx = 9.0

    def base():
        g = Grid()
        g.add(ellipsoid((cx, 8.0, 9.0), (6.0, 5.6, 8.6)), "d")
        g.add(sphere((cx, 7.6, 17.6), 5.0), "d")
        # White front and face.
        g.front_surface("w", lambda x, z: ((x + 0.5 - cx) / 4.4) ** 2 + ((z + 0.5 - 8.0) / 6.8) ** 2 <= 1)
        # The face: a heart-shaped white mask.
        def mask(x, z):
            u = (x + 0.5 - cx) / 3.9
            v = (z + 0.5 - 16.4) / 3.3
            return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
        g.front_surface("w", mask)
        eyes_on_front(g, (7, 10), (17, 18), "k")
        g.front_surface("p", lambda x, z: x in (6, 11) and z == 15, only="w")
        g.add(box((8, 2, 15), (9, 3, 16)), "o")
        g.add(box((8, 1, 15), (9, 1, 15)), "o")
        # Feet.
        for fx in (cx - 2.6, cx + 2.6):
            g.add(ellipsoid((fx, 4.4, 0.6), (1.8, 2.4, 0.9)), "o")
        # Scarf.
        g.add(torus((cx, 8.0, 13.3), 4.6, 1.1), "r")
        g.add(box((11, 3, 9), (12, 3, 12)), "r")
        g.recolour(lambda x, y, z, ch: "R" if ch == "r" and (x + z) % 4 == 0 else None)
        return g

    def flippers(g, wave):
        for side in (-1, 1):
            # Flippers held a little away from the body; the right one waves.
            hinge = (cx + 5.0 * side, 8.0, 13.0)
            f = oriented_ellipsoid((hinge[0] + 0.6 * side, 8.0, 8.8), ((0, 0, 1), (0, 1, 0), (1, 0, 0)), (4.6, 2.2, 1.0))
            ang = -14.0 * side + (wave if side == 1 else 0.0)
            g.add(f.rotated("y", ang, hinge), "d")

    for wave in (0.0, 60.0, 110.0, 60.0):
        g = base()
        flippers(g, -wave)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1015 pig


@model
def pig():
    m = Model("1015.pig", "Little Pig")
    m.colour("p", "FFB3C7", "skin")
    m.colour("s", "F27BA0", "snout and ears")
    m.colour("n", "8E3B5B", "nostrils")
    m.colour("k", "2A2633", "eyes")
    m.colour("h", "5E3A34", "hooves")
    m.colour("m", "A27A50", "mud")
    m.colour("M", "CDAE84", "dry mud")
    g = m.frame()
    cx = 9.0
    g.add(cylinder((cx, 10.0), 8.5, 0, 1.0, ry=9.5), "m")
    g.recolour(lambda x, y, z, ch: "M" if ((x + 0.5 - cx) / 8.5) ** 2 + ((y + 0.5 - 10.0) / 9.5) ** 2 > 0.62 else None)
    # Legs with hooves.
    for lx in (cx - 3.0, cx + 3.0):
        for ly in (7.0, 14.0):
            g.add(cylinder((lx, ly), 1.6, 1.0, 5.0), "p")
            g.add(cylinder((lx, ly), 1.6, 1.0, 2.0), "h")
    g.add(ellipsoid((cx, 10.5, 7.6), (5.6, 7.2, 4.6)), "p")
    g.add(sphere((cx, 4.8, 10.4), 4.4), "p")
    # Snout standing out of the face, two nostrils.
    g.add(space(lambda x, y, z: ((x - cx) / 2.4) ** 2 + ((z - 9.4) / 1.7) ** 2 <= 1 and 0.0 <= y <= 2.5, (0, 0, 0), (20, 4, 20)), "s")
    g.front_surface("n", lambda x, z: x in (7, 10) and z == 9)
    eyes_on_front(g, (6, 11), (11, 12), "k", only="p")
    # Ears flopping forwards.
    for side in (-1, 1):
        ear = oriented_ellipsoid((cx + 2.8 * side, 3.8, 14.2), (unit((0.4 * side, -0.6, 0.7)), unit((1, 0, -0.5 * side)), unit((0, 0.8, 0.6))),
                                 (2.2, 1.6, 0.7))
        g.add(ear, "s")
    # Curly tail.
    pts = [(cx + 1.2 * math.cos(t * 1.5), 17.6 + 0.5 * t, 9.0 + 1.2 * math.sin(t * 1.5)) for t in [i * 0.5 for i in range(7)]]
    g.add(tube(pts, 0.6), "p")
    return m


# ---------------------------------------------------------------- 1016 bunny


@model
def bunny():
    m = Model("1016.bunny", "Bunny and Carrot")
    m.colour("w", "E6C29C", "fur")
    m.colour("g", "FFF4E4", "muzzle, belly, paws and tail")
    m.colour("p", "F7A6BA", "inner ears, nose")
    m.colour("k", "2E2A33", "eyes")
    m.colour("o", "FF8A2B", "carrot")
    m.colour("O", "C9501A", "carrot lines")
    m.colour("l", "5DB847", "carrot leaves")
    m.colour("G", "9AD46B", "grass")
    m.fps = 6
    cx = 9.0

    def base():
        g = Grid()
        g.add(cylinder((cx, 9.0), 8.0, 0, 1.0, ry=7.0), "G")
        g.add(ellipsoid((cx, 10.0, 6.4), (5.4, 5.6, 5.6)), "w")
        g.add(ellipsoid((cx, 11.5, 3.4), (6.2, 5.4, 2.6)), "w")
        # Feet and the fluffy tail.
        for fx in (cx - 3.2, cx + 3.2):
            g.add(ellipsoid((fx, 6.8, 1.7), (1.7, 3.0, 1.1)), "g")
        g.add(sphere((cx, 16.0, 4.0), 1.9), "g")
        g.front_surface("g", lambda x, z: ((x + 0.5 - cx) / 3.0) ** 2 + ((z + 0.5 - 5.5) / 3.6) ** 2 <= 1, only="w")
        # Head.
        g.add(ellipsoid((cx, 7.8, 13.6), (4.9, 4.4, 4.2)), "w")
        g.add(ellipsoid((cx, 4.6, 12.4), (2.6, 1.6, 1.7)), "g")
        eyes_on_front(g, (6, 11), (14, 15), "k")
        g.front_surface("p", lambda x, z: x in (8, 9) and z == 13)
        g.front_surface("p", lambda x, z: x in (5, 12) and z == 12)
        # The carrot held in front, leaves up to the chin.
        cpts = [(cx + 0.8, 3.3, 3.2), (cx - 0.3, 3.1, 9.6)]
        g.add(tube(cpts, [0.5, 1.8]), "o")
        for z in (5, 7):
            g.paint(box((0, 0, z), (20, 6, z)), "O", only="o")
        for dx in (-1.0, 0.0, 1.0):
            g.add(tube([(cx - 0.3, 3.1, 10.5), (cx - 0.3 + dx * 1.2, 2.6, 12.4)], 0.55), "l")
        # Front paws on the carrot.
        for fx in (cx - 2.6, cx + 2.0):
            g.add(ellipsoid((fx, 4.2, 7.2), (1.4, 1.6, 1.2)), "g")
        return g

    def ears(g, droop):
        for side in (-1, 1):
            tilt = 12 * side + (droop if side == 1 else 0)
            ear = ellipsoid((0, 0, 4.2), (1.6, 1.2, 4.5)).rotated("y", tilt, (0, 0, 0)).moved((cx + 2.2 * side, 8.5, 16.6))
            inner = ellipsoid((0, -1.0, 4.4), (0.9, 0.8, 3.3)).rotated("y", tilt, (0, 0, 0)).moved((cx + 2.2 * side, 8.5, 16.6))
            g.add(ear, "w")
            g.paint(inner, "p")

    for droop in (0, 25, 55, 25):
        g = base()
        ears(g, droop)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- 1017 sailboat


@model
def sailboat():
    m = Model("1017.sailboat", "Sailboat")
    m.colour("h", "E8483E", "hull")
    m.colour("H", "FFFFFF", "hull stripe, sails")
    m.colour("n", "2F4C7A", "deck line, portholes")
    m.colour("t", "9A6B42", "mast and deck")
    m.colour("s", "F6C445", "sail stripe, flag")
    m.colour("b", "3FA7E0", "sea")
    m.colour("B", "9ADCF6", "foam")
    m.fps = 5
    cx = 12.0

    def boat():
        g = Grid()
        # Hull: a rounded tub, pointed at the bow (+x).
        def hull(x, y, z):
            if not (3.0 <= z <= 9.0):
                return False
            t = (z - 3.0) / 6.0
            half = 2.2 + 1.6 * t
            length = 7.0 + 3.0 * t
            u = (x - cx) / length
            if u > 0:
                half *= max(0.0, 1.0 - u ** 2)
            else:
                half *= max(0.0, 1.0 - u ** 6)
            return abs(y - 6.0) <= half and abs(u) <= 1.0
        g.add(space(hull, (0, 0, 3), (26, 12, 9)), "h")
        g.paint(box((0, 0, 7), (30, 12, 7)), "H", only="h")
        g.paint(box((0, 0, 8), (30, 12, 8)), "n", only="h")
        for px in (8, 12, 16):
            g.front_surface("n", lambda x, z, px=px: x == px and z in (4, 5), only="h")
        g.recolour(lambda x, y, z, ch: "t" if z == 8 and ch == "n" and 3 <= y <= 8 and
                   (x, y - 1, z) in g.cells and (x, y + 1, z) in g.cells and (x - 1, y, z) in g.cells and (x + 1, y, z) in g.cells else None)
        # Mast, sails and flag.
        g.add(box((11, 6, 9), (11, 6, 25)), "t")
        g.add(space(lambda x, y, z: 6.0 <= y <= 7.0 and 10.0 <= z <= 24.0 and x < 11.0 and x >= 4.2 + (z - 10.0) * 0.45, (0, 6, 10), (11, 7, 24)), "H")
        g.add(space(lambda x, y, z: 6.0 <= y <= 7.0 and 11.0 <= z <= 22.0 and x >= 12.0 and x <= 19.0 - (z - 11.0) * 0.62, (12, 6, 11), (20, 7, 22)), "H")
        g.paint(box((0, 6, 15), (10, 6, 16)), "s", only="H")
        g.add(box((12, 6, 23), (14, 6, 25)), "s")
        return g

    def sea(phase):
        g = Grid()

        def top(x, y):
            return 2 + (1 if math.sin((x + phase * 2) * 0.8) + math.cos(y * 0.9 + phase) > 0.8 else 0)
        for x in range(0, 25):
            for y in range(0, 13):
                for z in range(0, top(x, y) + 1):
                    g.set(x, y, z, "b")
        # Foam on the crests, two cells at a time.
        for x in range(0, 24):
            for y in range(0, 13):
                if (x + 2 * y + phase) % 5 == 0 and top(x, y) == 3 and top(x + 1, y) == 3:
                    g.set(x, y, 3, "B")
                    g.set(x + 1, y, 3, "B")
        return g

    base = boat()
    for phase, tilt, dz in ((0, 0, 0), (1, 5, 1), (2, 0, 1), (3, -5, 0)):
        b = base.rotated("y", tilt, (cx + 0.5, 6.5, 5.0)).moved(0, 0, dz) if tilt else base.moved(0, 0, dz)
        m.add_frame(sea(phase).merged(b))
    return m


# ---------------------------------------------------------------- 1018 bee


@model
def bee():
    m = Model("1018.bee", "Busy Bee")
    m.colour("y", "FFCF33", "body")
    m.colour("k", "2B2A33", "stripes, eyes, antennae")
    m.colour("w", "DDF3FF", "wings")
    m.colour("W", "86C3EC", "wing edges")
    m.colour("p", "FF9CB6", "cheeks")
    m.colour("o", "F39A1E", "stinger")
    m.fps = 12
    cx = 10.0

    def base():
        g = Grid()
        g.add(ellipsoid((cx, 9.5, 8.0), (6.0, 7.6, 6.0)), "y")
        g.recolour(lambda x, y, z, ch: "k" if ch == "y" and y in (9, 10, 13, 14) else None)
        g.add(cylinder((0, 0), 1.1, 0, 2.4, r1=0.2).rotated("x", -90, (0, 0, 0)).moved((cx, 16.6, 8.0)), "o")
        # Face on the front end.
        eyes_on_front(g, (7, 12), (9, 10), "k", only="y")
        g.front_surface("p", lambda x, z: x in (6, 13) and z == 7, only="y")
        g.front_surface("k", lambda x, z: (z == 6 and x in (8, 11)) or (z == 5 and x in (9, 10)), only="y")
        # Antennae.
        for side in (-1, 1):
            g.add(tube([(cx + 1.5 * side, 4.5, 12.5), (cx + 3.0 * side, 3.0, 16.0)], 0.5), "k")
            tip = (int(cx + 3.2 * side - 0.5), 2, 16)
            g.add(box(tip, (tip[0] + 1, tip[1] + 1, tip[2] + 1)), "k")
        return g

    def wings(g, lift):
        for side in (-1, 1):
            hinge = (cx + 1.5 * side, 10.0, 13.4)
            w = ellipsoid((hinge[0] + 4.2 * side, 11.0, 13.6), (4.4, 3.2, 0.7))
            e = w - ellipsoid((hinge[0] + 4.2 * side, 11.0, 13.6), (3.4, 2.2, 3.0))
            g.add(w.rotated("y", -lift * side, hinge), "w")
            g.paint(e.rotated("y", -lift * side, hinge), "W", only="w")

    for lift in (20, 50, 20, -10):
        g = base()
        wings(g, lift)
        m.add_frame(g)
    return m


# ---------------------------------------------------------------- main


def sheet_row(m):
    """A catalog item entry for a shipped model: open to every player (an
    unlock type other than 0 coins / 1 video), no server key for favourites,
    the thumbnail taken from the bundle, and no MD5 (the app's own files)."""
    return {
        "pkgname": m.ident,
        "preview": "",
        "price": "0",
        "downurl": "models/%s.bundle" % m.ident,
        "mapid": "",
        "unLockType": 2,
        "versionName": "",
        "contentConfigInfo": {
            "collectionCount": 0,
            "collectionStatus": 0,
            "tagList": [{"name": "Anim"}] if len(m.frames) > 1 else [],
        },
    }


def sheet_text(models):
    rows = ",\n".join("    " + json.dumps(sheet_row(m), separators=(", ", ": ")) for m in models)
    return '{"excel": [\n' + rows + "\n]}\n"


def main():
    ap = argparse.ArgumentParser(description="Write our voxel models as .kvox files.")
    ap.add_argument("ids", nargs="*", help="model ids (default: all)")
    ap.add_argument("--out", default=OUT, help="output folder (default: content/models)")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a file is stale")
    ap.add_argument("--sheet", default=SHEET, help="the shipped-models sheet (default: data/Excel2Json/models_config.json)")
    ap.add_argument("--islands", action="store_true", help="list the one-voxel islands per colour")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    bad = 0
    made = []
    print(TABLE_HEADER)
    for fn in MODELS:
        m = fn()
        made.append(m)
        if a.ids and m.ident not in a.ids:
            continue
        line, notes = table_row(m, (MIN_VOXELS, MAX_VOXELS), (MIN_COLOURS, MAX_COLOURS), a.islands)
        shown = len(notes)
        path = os.path.join(a.out, m.ident + ".kvox")
        if a.check:
            try:
                with open(path, encoding="ascii") as f:
                    if f.read() != m.text():
                        notes.append("stale: %s differs from the generator" % os.path.relpath(path))
            except OSError:
                notes.append("missing: " + os.path.relpath(path))
        else:
            m.write(a.out)
        bad += bool(notes)
        if len(notes) > shown:
            head, _, rest = line.partition("\n")
            line = head.rstrip() + ("; " if shown else "  <- ") + "; ".join(notes[shown:]) + ("\n" + rest if rest else "")
        print(line)
    ids = [m.ident for m in made]
    if len(set(ids)) != len(ids) or len({i.split(".")[0] for i in ids}) != len(ids):
        print("model ids or numbers repeat: " + ", ".join(ids))
        bad += 1
    text = sheet_text(made)
    if a.check:
        try:
            with open(a.sheet, encoding="utf-8") as f:
                if f.read() != text:
                    print("stale: %s differs from the generator" % os.path.relpath(a.sheet))
                    bad += 1
        except OSError:
            print("missing: " + os.path.relpath(a.sheet))
            bad += 1
    elif not a.ids:
        os.makedirs(os.path.dirname(a.sheet), exist_ok=True)
        with open(a.sheet, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
