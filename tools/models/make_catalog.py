#!/usr/bin/env python3
"""Builds the server catalog's models from shapes and writes the catalog
source folder content/catalog/: the models as .kvox files
(models/<id>.kvox), catalog.json (modules, categories, prices, unlocks,
tags) and one banner SVG per category (banners/<moduleId>.svg).

    python3 tools/models/make_catalog.py              write everything, print the table
    python3 tools/models/make_catalog.py 2001.fox     rewrite only the named models
    python3 tools/models/make_catalog.py --check      write nothing; exit 1 when a file is stale or a model out of bounds

`./kubrin pack` then packs the folder into content/served/ (bundles,
previews, banners and the catalog the server reads). The table's columns
are those of make_models.py; catalog models keep 300..6,000 visible voxels
and 5..25 colours.

Front: y = 0 is the side facing the viewer; x runs to the viewer's right.
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kvox import (TABLE_HEADER, Grid, Model, box, cross, cylinder, ellipsoid, oriented_ellipsoid, space, table_row,  # noqa: E402,F401
                  sphere, torus, tube, unit)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "content", "catalog")

MIN_VOXELS, MAX_VOXELS = 300, 6000
MIN_COLOURS, MAX_COLOURS = 5, 25

# ---------------------------------------------------------------- modules

# The default configuration's module ids; the promotion and test
# configurations stand for them through aliases.
RECOMMEND, DISCOVER, UPDATE = "103969", "103967", "104385"
ALIASES = {"104057": RECOMMEND, "104059": DISCOVER, "104393": UPDATE,
           "100866": RECOMMEND, "100869": DISCOVER, "100972": UPDATE}

# Discover's categories: module id, name, banner gradient (top left, bottom right).
CATEGORIES = [
    ("103970", "Animals", ("FFD59E", "F08A5D")),
    ("103971", "Ocean", ("9EE6F5", "3F8FD8")),
    ("103972", "Sweets & Food", ("FFD1E3", "F0709C")),
    ("103973", "Vehicles", ("D6E9FF", "6E8FE8")),
    ("103974", "Places", ("E9DDFF", "9C7BE0")),
    ("103975", "Nature", ("D9F5C4", "62B85A")),
    ("103976", "Fantasy & Space", ("D8D3FF", "5B4FBF")),
]
ANIMALS, OCEAN, FOOD, VEHICLES, PLACES, NATURE, FANTASY = (c[0] for c in CATEGORIES)

# Recommend's groups, shown in this order: the first as the "Hot" row,
# the second as the "New" row, the rest as ordinary rows.
GROUP_HOT, GROUP_NEW, GROUP_PICKS, GROUP_FREE = "103980", "103981", "103982", "103983"

# The names the game shows (groups and categories) in its other languages,
# beside the English "moduleName": short enough for a recommend row's
# heading and a Discover card's title.
MODULE_NAMES = {
    GROUP_HOT: {"ja": "人気", "ko": "인기", "pt-BR": "Em alta"},
    GROUP_NEW: {"ja": "新着", "ko": "신규", "pt-BR": "Novidades"},
    # Not the words of the screen's heading above ("Today's picks").
    GROUP_PICKS: {"ja": "ピックアップ", "ko": "에디터 픽", "pt-BR": "Nossa seleção"},
    GROUP_FREE: {"ja": "無料", "ko": "무료", "pt-BR": "Grátis"},
    ANIMALS: {"ja": "動物", "ko": "동물", "pt-BR": "Animais"},
    OCEAN: {"ja": "海の生き物", "ko": "바다", "pt-BR": "Oceano"},
    FOOD: {"ja": "スイーツ＆フード", "ko": "디저트 & 음식", "pt-BR": "Doces e comidas"},
    VEHICLES: {"ja": "乗り物", "ko": "탈것", "pt-BR": "Veículos"},
    PLACES: {"ja": "建物", "ko": "건물", "pt-BR": "Lugares"},
    NATURE: {"ja": "自然", "ko": "자연", "pt-BR": "Natureza"},
    FANTASY: {"ja": "ファンタジー＆宇宙", "ko": "판타지 & 우주", "pt-BR": "Fantasia e espaço"},
}

MODELS = []   # (builder, meta) in catalog order


def model(ident, title, category, unlock, new=False, hot=False, pick=False):
    """unlock: "coins:N", "video" or "free"."""
    def wrap(fn):
        MODELS.append((fn, {"id": ident, "title": title, "category": category, "unlock": unlock,
                            "new": new, "hot": hot, "pick": pick}))
        return fn
    return wrap


def make(fn, meta):
    m = Model(meta["id"], meta["title"])
    fn(m)
    return m


def eyes(g, xs, zs, ch="k", only=None):
    g.front_surface(ch, lambda x, z: x in xs and z in zs, only)


def ground(g, c, r, ch, ry=None, z1=1.0):
    g.add(cylinder(c, r, 0, z1, ry=ry), ch)


# ================================================================ Animals


@model("2001.fox", "Red Fox", ANIMALS, "coins:300", hot=True)
def fox(m):
    m.colour("o", "E8742A", "fur")
    m.colour("w", "FFF1DE", "chest, muzzle, tail tip")
    m.colour("d", "4A2C22", "paws and ear tips")
    m.colour("k", "2B2326", "eyes and nose")
    m.colour("p", "F4A0A8", "inner ears")
    m.colour("g", "8CCB5E", "grass")
    m.colour("G", "5FA845", "grass tufts")
    m.fps = 6
    cx = 11.0

    def base():
        g = Grid()
        ground(g, (cx, 11.0), 10.0, "g", ry=9.0)
        g.recolour(lambda x, y, z, ch: "G" if ((x // 2) * 7 + (y // 2) * 3) % 11 == 0 else None)
        g.add(ellipsoid((cx, 11.5, 7.5), (4.6, 5.0, 5.6)), "o")
        g.add(ellipsoid((cx, 13.0, 4.6), (5.6, 5.0, 3.8)), "o")
        g.front_surface("w", lambda x, z: ((x + 0.5 - cx) / 2.8) ** 2 + ((z + 0.5 - 8.0) / 4.4) ** 2 <= 1, only="o")
        for px in (cx - 2.2, cx + 2.2):
            g.add(cylinder((px, 8.0), 1.3, 1.0, 7.0), "o")
            g.add(ellipsoid((px, 7.4, 1.6), (1.5, 2.0, 0.9)), "d")
        g.add(ellipsoid((cx, 9.0, 15.0), (4.6, 4.0, 3.8)), "o")
        # The pointed muzzle, cream below and a black nose at its tip.
        g.add(tube([(cx, 6.5, 14.0), (cx, 3.0, 13.2)], [2.4, 1.1]), "o")
        g.paint(space(lambda x, y, z: z < 13.6 and y < 8.0, (0, 0, 0), (30, 30, 30)), "w", only="o")
        g.paint(space(lambda x, y, z: y < 3.0 + 1 and abs(x - cx) < 1.0 and z > 13.0, (0, 0, 12), (30, 5, 16)), "k")
        for side in (-1, 1):
            g.paint(ellipsoid((cx + 3.4 * side, 7.2, 13.6), (1.6, 2.2, 1.4)), "w", only="o")
            ear = cylinder((0, 0), 2.2, 0, 5.0, r1=0.3).rotated("y", 16 * side, (0, 0, 0)).moved((cx + 2.8 * side, 9.5, 17.4))
            g.add(ear, "o")
            g.paint(ear & space(lambda x, y, z: z > 20.8, (0, 0, 0), (30, 30, 30)), "d")
            inner = cylinder((0, 0), 1.2, 0.6, 3.6, r1=0.2).rotated("y", 16 * side, (0, 0, 0)).moved((cx + 2.8 * side, 8.4, 17.4))
            g.paint(inner, "p", only="o")
        eyes(g, (int(cx) - 3, int(cx) + 2), (15, 16), only="o")
        return g

    def tail(g, swing):
        pts = []
        for i in range(8):
            t = i / 7.0
            pts.append((cx + 4.5 + 4.0 * t + swing * t * t, 15.5 - 6.0 * t, 2.5 + 7.0 * t * t))
        g.add(tube(pts, [1.6, 2.2, 2.7, 2.9, 2.9, 2.6, 2.0, 1.2]), "o")
        g.paint(sphere(pts[7], 2.6), "w", only="o")

    for swing in (0.0, 1.5, 0.0, -1.5):
        g = base()
        tail(g, swing)
        m.add_frame(g)



@model("2002.owl", "Snowy Owl", ANIMALS, "video", new=True)
def owl(m):
    m.colour("b", "A8794F", "feathers")
    m.colour("B", "5E3B28", "wing stripes")
    m.colour("c", "F6E3C6", "belly")
    m.colour("C", "D9B88E", "belly marks")
    m.colour("w", "FFFFFF", "eyes")
    m.colour("o", "F5A623", "eye rings, beak, feet")
    m.colour("k", "2A2230", "pupils")
    m.colour("t", "6E6A66", "branch")
    m.colour("l", "79C257", "leaves")
    m.fps = 5
    cx = 11.0

    def base(blink):
        g = Grid()
        g.add(tube([(0.5, 9.0, 1.5), (11.0, 8.6, 1.8), (21.5, 9.2, 1.4)], 1.4), "t")
        for lx, ly in ((2.5, 7.4), (19.5, 7.6)):
            g.add(oriented_ellipsoid((lx, ly, 3.0), (unit((1, 0, 0.6)), (0, 1, 0), unit((-0.6, 0, 1))), (2.3, 1.3, 0.6)), "l")
        g.add(ellipsoid((cx, 9.0, 11.0), (6.6, 5.8, 8.4)), "b")
        for side in (-1, 1):
            wing = oriented_ellipsoid((cx + 6.0 * side, 9.5, 10.0), ((0, 0, 1), (0, 1, 0), (1, 0, 0)), (6.0, 4.4, 1.6))
            g.add(wing, "b")
            g.paint(wing & space(lambda x, y, z: int(z) % 3 == 0, (0, 0, 0), (30, 30, 30)), "B")
            g.add(tube([(cx + 3.2 * side, 12.5, 19.2), (cx + 4.6 * side, 12.8, 21.6)], [1.3, 0.5]), "b")
        g.front_surface("c", lambda x, z: ((x + 0.5 - cx) / 4.6) ** 2 + ((z + 0.5 - 7.0) / 5.2) ** 2 <= 1)
        g.front_surface("C", lambda x, z: ((x + 0.5 - cx) / 4.6) ** 2 + ((z + 0.5 - 7.0) / 5.2) ** 2 <= 1
                        and z in (4, 7, 10) and (x + z) % 2 == 0)
        for ex in (cx - 3.0, cx + 3.0):
            ring = lambda x, z, ex=ex: (x + 0.5 - ex) ** 2 + (z + 0.5 - 14.0) ** 2 <= 3.1 ** 2
            eye = lambda x, z, ex=ex: (x + 0.5 - ex) ** 2 + (z + 0.5 - 14.0) ** 2 <= 2.2 ** 2
            pupil = lambda x, z, ex=ex: (x + 0.5 - ex) ** 2 + (z + 0.5 - 14.0) ** 2 <= 1.1 ** 2
            g.front_surface("o", ring)
            g.front_surface("b" if blink else "w", eye)
            if not blink:
                g.front_surface("k", pupil)
        g.add(box((10, 2, 10), (11, 3, 11)), "o")
        g.add(box((10, 2, 9), (11, 2, 9)), "o")
        for fx in (cx - 2.5, cx + 1.5):
            g.add(box((int(fx), 5, 3), (int(fx) + 1, 7, 3)), "o")
        return g

    for blink in (False, False, True, False):
        m.add_frame(base(blink))


@model("2003.elephant", "Circus Elephant", ANIMALS, "coins:500", pick=True)
def elephant(m):
    m.colour("g", "9AA5B8", "skin")
    m.colour("G", "5D6680", "toenails and wrinkles")
    m.colour("p", "F2A7B8", "inner ears")
    m.colour("w", "FFFBF0", "tusks")
    m.colour("k", "2B2A33", "eyes")
    m.colour("r", "E0413B", "blanket")
    m.colour("y", "FFCB3D", "blanket trim")
    m.colour("s", "6B4BC8", "drum")
    m.colour("S", "9FE0F0", "drum stripes")
    cx = 11.0
    g = m.frame()
    # A drum to stand on.
    g.add(cylinder((cx, 12.0), 8.0, 0, 5.0), "s")
    g.recolour(lambda x, y, z, ch: "S" if ch == "s" and (z in (0, 4) or (int(math.degrees(math.atan2(y + 0.5 - 12, x + 0.5 - cx))) // 30) % 2 == 0 and z == 2) else None)
    for lx in (cx - 3.0, cx + 3.0):
        for ly in (8.5, 15.5):
            g.add(cylinder((lx, ly), 1.9, 5.0, 10.0), "g")
            g.add(cylinder((lx, ly), 1.9, 5.0, 6.0), "G")
    g.add(ellipsoid((cx, 12.0, 13.0), (6.0, 7.6, 5.2)), "g")
    g.paint(space(lambda x, y, z: z > 15.0 and 8.0 < y < 16.0, (0, 0, 0), (30, 30, 30)), "r")
    g.paint(space(lambda x, y, z: z > 15.0 and (int(y) in (8, 15)), (0, 0, 0), (30, 30, 30)), "y", only="r")
    g.add(sphere((cx, 5.5, 16.0), 4.6), "g")
    trunk = [(cx, 2.0, 15.0), (cx, 0.6, 12.0), (cx, 0.8, 9.0), (cx, -0.6, 7.4)]
    g.add(tube(trunk, [1.6, 1.3, 1.0, 0.9]), "g")
    g.paint(space(lambda x, y, z: y < 2.0 and int(z) % 2 == 0 and 9 <= z <= 14, (0, -3, 0), (30, 4, 30)), "G", only="g")
    for side in (-1, 1):
        ear = oriented_ellipsoid((cx + 5.6 * side, 6.8, 16.5), (unit((side, 0.5, 0)), (0, 0, 1), unit((-0.5, side, 0))), (3.6, 4.2, 0.8))
        g.add(ear, "g")
        g.paint(ear & space(lambda x, y, z: y < 6.6, (-10, -10, 0), (40, 40, 30)), "p")
        g.add(tube([(cx + 2.0 * side, 2.6, 13.2), (cx + 2.6 * side, 0.6, 12.4), (cx + 2.6 * side, -0.4, 13.6)], 0.6), "w")
    eyes(g, (int(cx) - 3, int(cx) + 2), (17,), only="g")
    g.add(tube([(cx, 19.4, 13.0), (cx, 20.6, 10.0)], 0.5), "g")


@model("2004.lion", "Little Lion", ANIMALS, "coins:400", hot=True)
def lion(m):
    m.colour("t", "F2B65A", "fur")
    m.colour("m", "C4642A", "mane")
    m.colour("M", "9C4A1F", "mane curls, tail tuft")
    m.colour("c", "FCE3B8", "muzzle and paws")
    m.colour("k", "2E2430", "eyes and nose")
    m.colour("p", "F58E8E", "cheeks")
    m.colour("g", "A6D66B", "grass")
    cx = 11.0
    g = m.frame()
    ground(g, (cx, 11.0), 10.0, "g", ry=9.0)
    g.add(ellipsoid((cx, 12.0, 6.8), (5.0, 5.6, 5.4)), "t")
    g.add(ellipsoid((cx, 13.5, 4.2), (6.0, 5.0, 3.4)), "t")
    for px in (cx - 2.4, cx + 2.4):
        g.add(cylinder((px, 8.4), 1.4, 1.0, 7.0), "t")
        g.add(ellipsoid((px, 7.8, 1.7), (1.6, 2.0, 0.9)), "c")
    # Mane: a round ruff behind the face, darker curls scattered on it.
    g.add(ellipsoid((cx, 9.5, 15.5), (7.6, 4.4, 7.0)), "m")
    g.recolour(lambda x, y, z, ch: "M" if ch == "m" and ((x // 2) * 5 + (z // 2) * 3 + y // 2) % 7 == 0 else None)
    g.add(ellipsoid((cx, 7.0, 15.0), (4.8, 3.6, 4.6)), "t")
    g.add(ellipsoid((cx, 3.8, 13.6), (2.6, 1.6, 1.8)), "c")
    g.front_surface("k", lambda x, z: x in (10, 11) and z == 14)
    g.front_surface("k", lambda x, z: x == 10 and z == 12 or x == 11 and z == 12)
    eyes(g, (8, 13), (16, 17), only="t")
    g.front_surface("p", lambda x, z: x in (7, 14) and z == 14, only="t")
    for side in (-1, 1):
        g.add(sphere((cx + 3.6 * side, 8.0, 19.6), 1.5), "t")
    tail = [(cx + 4.0, 17.0, 2.5), (cx + 7.5, 15.0, 4.0), (cx + 8.5, 12.0, 7.5)]
    g.add(tube(tail, 0.8), "t")
    g.add(sphere((cx + 8.5, 11.5, 8.5), 1.6), "M")


@model("2005.panda", "Bamboo Panda", ANIMALS, "coins:600", hot=True)
def panda(m):
    m.colour("w", "F7F7F2", "white fur")
    m.colour("k", "2C2A33", "black fur")
    m.colour("p", "F5A2B3", "cheeks")
    m.colour("b", "7CC454", "bamboo")
    m.colour("B", "4E8F36", "bamboo joints")
    m.colour("l", "A8E07A", "leaves")
    m.colour("g", "C8E6A0", "moss")
    m.fps = 5
    cx = 11.0

    def base():
        g = Grid()
        ground(g, (cx, 11.0), 9.5, "g", ry=8.5)
        g.add(ellipsoid((cx, 11.0, 8.0), (6.4, 6.0, 6.8)), "w")
        for lx in (cx - 3.6, cx + 3.6):
            g.add(ellipsoid((lx, 6.5, 3.0), (2.4, 3.4, 2.2)), "k")
            g.add(ellipsoid((lx, 3.6, 3.2), (1.4, 0.8, 1.4)), "p")
        g.add(sphere((cx, 9.0, 17.5), 5.6), "w")
        for side in (-1, 1):
            g.add(sphere((cx + 4.2 * side, 9.6, 22.0), 1.9), "k")
            g.front_surface("k", lambda x, z, side=side: ((x + 0.5 - (cx + 2.4 * side)) / 1.5) ** 2 + ((z + 0.5 - 17.8) / 2.0) ** 2 <= 1)
        g.front_surface("w", lambda x, z: (x, z) in ((8, 18), (13, 18)))
        g.front_surface("p", lambda x, z: x in (6, 15) and z == 15)
        g.front_surface("k", lambda x, z: x in (10, 11) and z == 16)
        g.front_surface("k", lambda x, z: x in (10, 11) and z == 14)
        g.add(box((3, 5, 11), (18, 16, 12)) & ellipsoid((cx, 11.0, 11.6), (7.2, 6.6, 2.0)), "k")
        return g

    def arm(g, lift):
        # The left arm rests; the right one raises the bamboo to the mouth.
        g.add(tube([(cx - 5.2, 9.0, 11.5), (cx - 4.0, 5.5, 7.5)], 1.7), "k")
        hand = (cx + 4.0, 4.5 - lift * 0.5, 8.0 + lift * 3.0)
        g.add(tube([(cx + 5.2, 9.0, 11.5), hand], 1.7), "k")
        top = (hand[0] - 3.0, hand[1] - 0.5, hand[2] + 7.0)
        bottom = (hand[0] + 1.2, hand[1] + 0.3, hand[2] - 4.5)
        g.add(tube([bottom, top], 0.9), "b")
        for t in (0.3, 0.65):
            j = tuple(bottom[i] + (top[i] - bottom[i]) * t for i in range(3))
            g.paint(sphere(j, 1.0), "B", only="b")
        g.add(oriented_ellipsoid(top, (unit((-1, 0, 0.4)), (0, 1, 0), unit((0.4, 0, 1))), (2.4, 1.0, 0.6)), "l")
        g.add(sphere(hand, 1.8), "k")

    for lift in (0.0, 0.6, 1.0, 0.6):
        g = base()
        arm(g, lift)
        m.add_frame(g)


@model("2006.giraffe", "Tall Giraffe", ANIMALS, "coins:450")
def giraffe(m):
    m.colour("y", "F5C04A", "coat")
    m.colour("s", "B8692E", "patches")
    m.colour("c", "FFE7B0", "muzzle")
    m.colour("h", "5A3A2A", "hooves, horn tips, tail")
    m.colour("k", "2A2330", "eyes")
    m.colour("g", "9FD36A", "grass")
    m.colour("G", "6DB04A", "bush")
    cx = 9.0
    g = m.frame()
    ground(g, (cx, 10.0), 9.0, "g", ry=9.0)
    g.add(ellipsoid((cx + 10.0, 15.0, 2.5), (3.0, 2.6, 2.4)), "G")
    for lx in (cx - 2.2, cx + 2.2):
        for ly in (6.5, 14.0):
            g.add(cylinder((lx, ly), 1.0, 1.0, 11.0), "y")
            g.add(cylinder((lx, ly), 1.1, 1.0, 2.0), "h")
    g.add(ellipsoid((cx, 10.5, 12.5), (3.8, 6.5, 3.4)), "y")
    g.add(tube([(cx, 7.0, 13.5), (cx, 5.0, 20.0), (cx, 4.0, 25.5)], [2.2, 1.8, 1.6]), "y")
    g.add(ellipsoid((cx, 2.5, 27.0), (2.2, 3.6, 2.0)), "y")
    g.add(ellipsoid((cx, 0.4, 26.4), (1.8, 1.6, 1.5)), "c")
    for side in (-1, 1):
        g.add(tube([(cx + 0.9 * side, 3.6, 28.5), (cx + 1.1 * side, 3.8, 30.5)], 0.5), "y")
        g.set(int(cx + 1.1 * side - 0.5) if side < 0 else int(cx + 1.1 * side), 3, 31, "h")
        g.add(oriented_ellipsoid((cx + 2.4 * side, 4.0, 27.6), (unit((side, 0.3, 0.2)), (0, 1, 0), (0, 0, 1)), (1.4, 0.5, 0.6)), "y")
    # Patches: a coarse grid of rounded cells.
    def patch(x, y, z, ch):
        if ch != "y" or z < 3:
            return None
        u, v = (x + (y if abs(y - 10) > 3 else 0)) / 3.0, z / 3.0
        fu, fv = u - math.floor(u), v - math.floor(v)
        return "s" if 0.2 < fu < 0.85 and 0.2 < fv < 0.85 and (math.floor(u) + math.floor(v)) % 2 == 0 else None
    g.recolour(patch)
    eyes(g, (int(cx) - 2, int(cx) + 1), (27,))
    g.add(tube([(cx, 16.8, 13.0), (cx, 18.0, 8.5)], 0.5), "y")
    g.add(sphere((cx, 18.2, 8.0), 0.9), "h")


@model("2007.puppy", "Happy Puppy", ANIMALS, "free", pick=True)
def puppy(m):
    m.colour("w", "FFF6E8", "white fur")
    m.colour("b", "C98A4B", "brown fur")
    m.colour("d", "6B4128", "ears")
    m.colour("k", "2B2328", "eyes and nose")
    m.colour("t", "F27D8E", "tongue")
    m.colour("r", "3E8EDE", "collar")
    m.colour("y", "FFD04A", "tag")
    m.colour("g", "B9E08E", "rug")
    m.colour("G", "8CC466", "rug border")
    m.fps = 8
    cx = 10.0

    def base():
        g = Grid()
        g.add(cylinder((cx, 11.0), 9.0, 0, 1.0, ry=8.0), "g")
        g.recolour(lambda x, y, z, ch: "G" if ((x + 0.5 - cx) / 9.0) ** 2 + ((y + 0.5 - 11.0) / 8.0) ** 2 > 0.7 else None)
        g.add(ellipsoid((cx, 11.5, 6.5), (4.8, 5.6, 5.2)), "b")
        g.add(ellipsoid((cx, 13.0, 4.0), (5.6, 4.8, 3.2)), "b")
        g.front_surface("w", lambda x, z: ((x + 0.5 - cx) / 3.0) ** 2 + ((z + 0.5 - 6.5) / 4.6) ** 2 <= 1)
        for px in (cx - 2.3, cx + 2.3):
            g.add(cylinder((px, 8.0), 1.3, 1.0, 6.0), "b")
            g.add(ellipsoid((px, 7.4, 1.6), (1.6, 2.0, 0.9)), "w")
        g.add(torus((cx, 10.5, 10.8), 3.6, 0.9), "r")
        g.add(box((9, 6, 9), (10, 6, 10)), "y")
        g.add(ellipsoid((cx, 9.5, 15.0), (5.0, 4.6, 4.4)), "b")
        g.front_surface("w", lambda x, z: abs(x + 0.5 - cx) < 1.6 and z >= 15, only="b")
        g.add(ellipsoid((cx, 5.4, 13.2), (2.8, 1.8, 2.0)), "w")
        g.front_surface("k", lambda x, z: x in (9, 10) and z == 14)
        g.front_surface("t", lambda x, z: x in (9, 10) and z == 12)
        eyes(g, (7, 12), (16, 17), only="b")
        for side in (-1, 1):
            ear = oriented_ellipsoid((cx + 5.0 * side, 9.5, 14.0), ((0, 0, 1), (0, 1, 0), (1, 0, 0)), (4.0, 2.0, 1.0))
            g.add(ear.rotated("y", 12 * side, (cx + 4.6 * side, 9.5, 17.0)), "d")
        return g

    for swing in (0, 1, 2, 1):
        g = base()
        a = math.radians(-40 + 40 * swing)
        tip = (cx + 4.0 * math.sin(a), 19.0, 8.0 + 3.0 * math.cos(a))
        g.add(tube([(cx, 16.5, 5.0), tip], [1.0, 0.7]), "b")
        g.paint(sphere(tip, 1.0), "w", only="b")
        m.add_frame(g)


# ================================================================ Ocean


@model("2008.whale", "Blue Whale", OCEAN, "coins:400", hot=True)
def whale(m):
    m.colour("b", "3E7CC9", "back")
    m.colour("l", "BFE3F7", "belly")
    m.colour("k", "1F2633", "eye")
    m.colour("p", "F7A4BD", "cheeks")
    m.colour("s", "8FD6FF", "spout")
    m.colour("S", "E3F6FF", "spout foam")
    m.colour("w", "2D9CDB", "sea")
    m.colour("W", "7FC8F2", "wave crests")
    m.fps = 6
    cy = 8.0

    def base(t):
        g = Grid()
        for x in range(0, 30):
            for y in range(0, 16):
                top = 2 if math.sin(x * 0.7 + t * 1.6) + math.cos(y * 0.8) > 0.9 else 1
                for z in range(0, top + 1):
                    g.set(x, y, z, "W" if z == 2 else "w")
        g.add(ellipsoid((13.0, cy, 7.0), (10.0, 5.8, 5.4)), "b")
        g.paint(space(lambda x, y, z: z < 5.6 and x < 19.0, (0, 0, 0), (40, 20, 20)), "l")
        g.add(tube([(22.0, cy, 7.0), (26.0, cy, 8.5)], [3.0, 1.6]), "b")
        g.add(oriented_ellipsoid((27.5, cy, 9.6), ((0, 1, 0), (1, 0, 0), (0, 0, 1)), (4.6, 1.4, 0.8)).rotated("y", -25, (27.5, cy, 9.6)), "b")
        for side in (-1, 1):
            g.add(oriented_ellipsoid((11.0, cy + 5.2 * side, 4.5), (unit((1, 0, -0.5)), (0, 1, 0), unit((0.5, 0, 1))), (2.6, 1.0, 0.8)), "b")
        g.front_surface("k", lambda x, z: x in (6, 7) and z in (8, 9))
        g.front_surface("p", lambda x, z: x in (5, 6) and z == 6)
        g.recolour(lambda x, y, z, ch: "k" if ch in "b" and x in (6, 7) and z in (8, 9) and y > cy + 4 else None)
        return g

    for t in range(4):
        g = base(t)
        h = (0, 2, 4, 2)[t]
        if h:
            g.add(cylinder((9.0, cy), 0.8, 12.0, 12.0 + h), "s")
            g.add(ellipsoid((9.0, cy, 12.5 + h), (1.0 + h * 0.5, 1.0 + h * 0.5, 1.2)), "S")
        m.add_frame(g)


@model("2009.octopus", "Dancing Octopus", OCEAN, "video", new=True)
def octopus(m):
    m.colour("p", "D96BC2", "skin")
    m.colour("P", "F2A8DF", "spots and suckers")
    m.colour("k", "2B2233", "eyes")
    m.colour("w", "FFFFFF", "eye shine")
    m.colour("r", "FF7FA0", "cheeks")
    m.colour("s", "F2D8A7", "sand")
    m.colour("S", "D7B57E", "pebbles")
    m.fps = 6
    cx, cy = 11.0, 11.0

    def base():
        g = Grid()
        g.add(cylinder((cx, cy), 10.5, 0, 1.0), "s")
        g.recolour(lambda x, y, z, ch: "S" if ((x // 2) * 3 + (y // 2) * 7) % 11 == 0 else None)
        g.add(ellipsoid((cx, cy, 14.0), (6.2, 6.0, 7.0)), "p")
        g.add(ellipsoid((cx, cy, 9.0), (5.0, 5.0, 3.0)), "p")
        g.recolour(lambda x, y, z, ch: "P" if ch == "p" and z > 15 and ((x // 2) * 2 + (y // 2) * 3 + (z // 2) * 5) % 7 == 0 else None)
        eyes(g, (8, 9, 13, 14), (12, 13))
        g.front_surface("w", lambda x, z: (x, z) in ((8, 13), (13, 13)))
        g.front_surface("r", lambda x, z: x in (6, 16) and z == 11)
        g.front_surface("k", lambda x, z: x in (10, 11, 12) and z == 10 and x != 11 or (x == 11 and z == 9))
        return g

    def arms(g, phase):
        for k in range(8):
            a = 2 * math.pi * (k + 0.5) / 8
            pts = []
            for i in range(7):
                t = i / 6.0
                r = 3.5 + 6.0 * t
                wob = 0.5 * math.sin(phase * math.pi / 2 + k + t * 3)
                aa = a + wob * t
                pts.append((cx + r * math.cos(aa), cy + r * math.sin(aa), 8.0 - 6.0 * t + 3.0 * t * t * (1 + math.sin(phase + k))))
            g.add(tube(pts, [1.6, 1.5, 1.3, 1.1, 0.9, 0.8, 0.7]), "p")
            for i in (2, 4):
                g.paint(sphere(pts[i], 0.9), "P", only="p")

    for phase in range(4):
        g = base()
        arms(g, phase)
        m.add_frame(g)


@model("2010.turtle", "Sea Turtle", OCEAN, "coins:300", pick=True)
def turtle(m):
    m.colour("g", "4FA36A", "shell")
    m.colour("G", "2F7550", "shell plates")
    m.colour("y", "D9C27A", "shell rim")
    m.colour("s", "9ED48C", "skin")
    m.colour("S", "6BB45E", "skin spots")
    m.colour("k", "243033", "eyes")
    m.colour("b", "F2D8A7", "sand")
    m.colour("c", "F08A7A", "coral")
    cx, cy = 12.0, 11.0
    g = m.frame()
    g.add(cylinder((cx, cy), 11.0, 0, 1.0, ry=10.0), "b")
    g.add(tube([(3.0, 17.0, 1.0), (3.0, 17.5, 4.0), (1.5, 17.0, 6.0)], 0.8), "c")
    g.add(tube([(3.0, 17.5, 3.5), (5.0, 18.0, 5.5)], 0.7), "c")
    g.add(ellipsoid((cx, cy, 4.0), (8.0, 7.0, 5.0)) & space(lambda x, y, z: z >= 3.0, (0, 0, 0), (40, 40, 20)), "g")
    g.add(cylinder((cx, cy), 8.4, 2.0, 3.6, ry=7.4), "y")
    # Plates: a hexagonal lattice of darker seams over the dome.
    def plates(x, y, z, ch):
        if ch != "g":
            return None
        u = (x + 0.5 - cx) / 3.2
        v = (y + 0.5 - cy) / 2.8 - 0.5 * (math.floor(u + 0.5) % 2)
        du, dv = u - math.floor(u + 0.5), v - math.floor(v + 0.5)
        return "G" if abs(du) > 0.36 or abs(dv) > 0.38 else None
    g.recolour(plates)
    g.add(ellipsoid((cx, 2.6, 4.6), (2.6, 2.8, 2.2)), "s")
    eyes(g, (10, 13), (5,), only="s")
    for side in (-1, 1):
        g.add(oriented_ellipsoid((cx + 8.0 * side, cy - 4.0, 2.6), (unit((side, -0.5, 0)), unit((0.5, side, 0)), (0, 0, 1)), (4.0, 1.8, 0.8)), "s")
        g.add(oriented_ellipsoid((cx + 6.5 * side, cy + 6.0, 2.2), (unit((side, 1, 0)), unit((-1, side, 0)), (0, 0, 1)), (2.2, 1.3, 0.7)), "s")
    g.recolour(lambda x, y, z, ch: "S" if ch == "s" and ((x // 2) * 3 + (y // 2) * 5 + z // 2) % 5 == 0 else None)


@model("2011.crab", "Red Crab", OCEAN, "free", new=True)
def crab(m):
    m.colour("r", "E8483E", "shell")
    m.colour("R", "B52F2B", "shell marks, claw tips")
    m.colour("o", "F7A07A", "underside")
    m.colour("w", "FFFFFF", "eyes")
    m.colour("k", "232128", "pupils")
    m.colour("s", "F4DDA8", "sand")
    m.colour("S", "FFFFFF", "shells on the sand")
    m.fps = 6
    cx, cy = 12.0, 10.0

    def base():
        g = Grid()
        g.add(cylinder((cx, cy), 11.0, 0, 1.0, ry=9.0), "s")
        for (sx, sy) in ((3, 14), (20, 4)):
            g.add(box((sx, sy, 1), (sx + 1, sy, 1)), "S")
        g.add(ellipsoid((cx, cy, 5.5), (6.5, 5.0, 3.2)), "r")
        g.paint(space(lambda x, y, z: z < 4.5, (0, 0, 0), (40, 40, 20)), "o", only="r")
        g.recolour(lambda x, y, z, ch: "R" if ch == "r" and z >= 8 and (x + y) % 4 == 0 else None)
        for side in (-1, 1):
            for k in range(3):
                ly = cy - 1.5 + 2.2 * k
                g.add(tube([(cx + 5.5 * side, ly, 4.5), (cx + 8.5 * side, ly + 0.4, 4.0), (cx + 10.0 * side, ly + 0.8, 1.2)], 0.6), "r")
            g.add(tube([(cx + 1.8 * side, cy - 3.0, 7.5), (cx + 2.2 * side, cy - 4.0, 10.0)], 0.5), "r")
            g.add(sphere((cx + 2.2 * side, cy - 4.0, 10.8), 1.2), "w")
            g.set(int(cx + 2.2 * side - (1 if side < 0 else 0)), int(cy - 5.2), 10, "k")
        return g

    def claws(g, open_):
        for side in (-1, 1):
            elbow = (cx + 7.0 * side, cy - 4.0, 6.5)
            hand = (cx + 7.5 * side, cy - 7.5, 8.0 + open_ * 1.5)
            g.add(tube([(cx + 5.0 * side, cy - 2.0, 5.5), elbow, hand], 0.8), "r")
            g.add(ellipsoid(hand, (1.8, 1.6, 1.6)), "r")
            upper = (hand[0], hand[1] - 2.2, hand[2] + 1.0 + open_)
            lower = (hand[0], hand[1] - 2.2, hand[2] - 0.8)
            g.add(tube([hand, upper], [1.0, 0.6]), "R")
            g.add(tube([hand, lower], [0.9, 0.5]), "R")

    for open_ in (0.0, 1.0, 2.0, 1.0):
        g = base()
        claws(g, open_)
        m.add_frame(g)


@model("2012.jellyfish", "Glowing Jellyfish", OCEAN, "coins:350")
def jellyfish(m):
    m.colour("p", "F59ED3", "bell")
    m.colour("P", "FFD1EC", "bell rim and spots")
    m.colour("v", "B78CF0", "tentacles")
    m.colour("V", "8E62D9", "tentacle ends")
    m.colour("k", "3A2544", "eyes")
    m.colour("r", "FF7D9A", "cheeks")
    m.colour("b", "6CC7E8", "bubbles")
    m.fps = 6
    cx, cy = 10.0, 10.0

    def frame(t):
        g = Grid()
        squash = (1.0, 0.92, 0.85, 0.92)[t]
        lift = (0, 1, 2, 1)[t]
        z0 = 12.0 + lift
        g.add(ellipsoid((cx, cy, z0), (7.0 / math.sqrt(squash), 7.0 / math.sqrt(squash), 7.0 * squash))
              & space(lambda x, y, z: z >= z0, (0, 0, 0), (30, 30, 40)), "p")
        g.add(torus((cx, cy, z0), 6.4 / math.sqrt(squash), 1.0), "P")
        g.recolour(lambda x, y, z, ch: "P" if ch == "p" and z > z0 + 3 and ((x // 2) * 3 + (y // 2) * 5 + z // 2) % 6 == 0 else None)
        eyes(g, (7, 12), (int(z0) + 2,), only="p")
        g.front_surface("r", lambda x, z: x in (5, 14) and z == int(z0) + 1, only="p")
        for k in range(6):
            a = 2 * math.pi * k / 6 + 0.3
            pts = []
            for i in range(6):
                s = i / 5.0
                r = 3.6 + 0.8 * math.sin(t * math.pi / 2 + k + s * 4)
                pts.append((cx + r * math.cos(a) + 0.8 * math.sin(s * 5 + t + k), cy + r * math.sin(a), z0 - 1 - 10.0 * s))
            g.add(tube(pts, 0.6), "v")
            g.paint(sphere(pts[5], 1.6), "V", only="v")
        for (bx, by, bz) in ((3, 5, 18), (17, 6, 5), (16, 12, 20)):
            g.add(box((bx, by, bz + t % 2), (bx + 1, by, bz + t % 2 + 1)), "b")
        return g

    for t in range(4):
        m.add_frame(frame(t))


@model("2013.dolphin", "Jumping Dolphin", OCEAN, "coins:500", pick=True)
def dolphin(m):
    m.colour("b", "5A8FD6", "back")
    m.colour("l", "DDEBFA", "belly")
    m.colour("k", "1E2633", "eye")
    m.colour("w", "2D9CDB", "sea")
    m.colour("W", "FFFFFF", "splash")
    m.colour("y", "FFD34D", "ball")
    m.colour("r", "F0504A", "ball stripes")
    cy = 7.0
    g = m.frame()
    for x in range(0, 28):
        for y in range(0, 14):
            g.set(x, y, 0, "w")
            if (x + y) % 5 == 0:
                g.set(x, y, 1, "w")
    # The body along an arc leaping out of the water.
    pts = []
    for i in range(11):
        t = i / 10.0
        a = math.radians(200 - 160 * t)
        pts.append((14.0 + 10.0 * math.cos(a), cy, 3.0 + 11.0 * math.sin(a) + 1.5))
    radii = [0.9, 1.5, 2.2, 2.8, 3.1, 3.2, 3.0, 2.6, 2.1, 1.6, 1.1]
    g.add(tube(pts, radii), "b")
    g.paint(space(lambda x, y, z: z < 3.0 + 11.0 * math.sin(math.acos(max(-1, min(1, (x - 14.0) / 10.0)))) + 0.2, (0, 0, 0), (40, 20, 30)), "l", only="b")
    nose = pts[10]
    g.add(tube([nose, (nose[0] + 1.8, cy, nose[2] - 1.5)], [1.1, 0.7]), "b")
    head = pts[8]
    g.front_surface("k", lambda x, z: x == int(head[0]) + 1 and z == int(head[2]) + 1)
    g.add(oriented_ellipsoid(pts[5], ((1, 0, 0), (0, 1, 0), (0, 0, 1)), (1.8, 0.7, 3.0)).moved((0, 0, 2.8)), "b")
    for side in (-1, 1):
        g.add(oriented_ellipsoid((pts[7][0] - 0.5, cy + 2.6 * side, pts[7][2] - 2.0), (unit((1, 0, -1)), (0, 1, 0), unit((1, 0, 1))), (2.0, 1.8, 0.6)), "b")
    tail = pts[0]
    g.add(oriented_ellipsoid((tail[0], cy, tail[2] - 0.5), ((0, 1, 0), (1, 0, 0), (0, 0, 1)), (3.2, 0.9, 0.7)), "b")
    for (sx, sz) in ((3, 2), (5, 2), (4, 3), (24, 2), (25, 3)):
        g.set(sx, int(cy), sz, "W")
        g.set(sx, int(cy) + 1, sz, "W")
    g.add(sphere((nose[0] + 2.2, cy, nose[2] + 1.8), 2.0), "y")
    g.paint(space(lambda x, y, z: int(x) == int(nose[0] + 2.2), (0, 0, 0), (40, 20, 40)), "r", only="y")




# ================================================================ Sweets & Food


@model("2014.burger", "Big Burger", FOOD, "coins:300", hot=True)
def burger(m):
    m.colour("b", "E39A45", "bun")
    m.colour("B", "C27430", "bun base")
    m.colour("s", "FFF3D6", "sesame")
    m.colour("m", "7A4427", "patty")
    m.colour("c", "FFC93A", "cheese")
    m.colour("l", "78C850", "lettuce")
    m.colour("t", "E8453C", "tomato")
    m.colour("p", "D9D2C5", "plate")
    m.colour("f", "6D9EEB", "flag")
    cx = cy = 10.0
    g = m.frame()
    g.add(cylinder((cx, cy), 10.0, 0, 1.0), "p")
    g.add(cylinder((cx, cy), 7.6, 1.0, 3.0, r1=8.0), "B")
    g.add(cylinder((cx, cy), 8.2, 3.0, 5.0), "m")
    # Cheese: a square slice whose corners hang over the patty.
    g.add(box((2, 2, 5), (17, 17, 5)) & space(lambda x, y, z: abs(x - cx) + abs(y - cy) < 11.5, (0, 0, 0), (30, 30, 30)), "c")
    g.add(cylinder((cx, cy), 8.0, 6.0, 7.0), "t")
    g.add(space(lambda x, y, z: 7.0 <= z < 8.0 and math.hypot(x - cx, y - cy) < 8.4 + 0.8 * math.sin(math.atan2(y - cy, x - cx) * 7), (0, 0, 7), (21, 21, 8)), "l")
    g.add(ellipsoid((cx, cy, 8.0), (8.0, 8.0, 6.0)) & space(lambda x, y, z: z >= 8.0, (0, 0, 0), (30, 30, 30)), "b")
    for k in range(14):
        a = k * 2.4
        r = 1.5 + (k % 5) * 1.2
        g.paint(sphere((cx + r * math.cos(a), cy + r * math.sin(a), 14.0 - r * r / 16.0), 0.75), "s", only="b")
    g.add(box((10, 10, 13), (10, 10, 18)), "s")
    g.add(box((11, 10, 16), (13, 10, 18)), "f")


@model("2015.pizza", "Pepperoni Pizza", FOOD, "video", pick=True)
def pizza(m):
    m.colour("w", "B07A4A", "board")
    m.colour("W", "8A5A33", "board edge")
    m.colour("c", "E8B05C", "crust")
    m.colour("s", "E2492F", "sauce")
    m.colour("y", "FFE08A", "cheese")
    m.colour("r", "B8322A", "pepperoni")
    m.colour("k", "3A3A3A", "olives")
    m.colour("g", "4FA63C", "basil")
    cx = cy = 11.0
    g = m.frame()
    g.add(cylinder((cx, cy), 11.0, 0, 1.0), "w")
    g.add(box((9, 21, 0), (12, 25, 0)), "w")
    g.add(torus((cx, cy, 1.5), 11.0, 0.8), "W")
    g.carve(space(lambda x, y, z: z < 1.0 and math.hypot(x - cx, y - cy) > 11.0 and y < 21, (-5, -5, 0), (30, 30, 1)))
    g.add(cylinder((cx, cy), 9.6, 1.0, 2.0), "s")
    g.add(torus((cx, cy, 2.0), 9.0, 1.3), "c")
    g.paint(space(lambda x, y, z: z >= 1.0 and math.hypot(x - cx, y - cy) < 7.6 and (x * 5 + y * 3) % 17 > 3, (0, 0, 0), (30, 30, 4)), "y", only="s")
    for (px, py) in ((7, 7), (15, 8), (11, 12), (6, 14), (15, 15), (11, 5)):
        g.add(cylinder((px, py), 1.6, 2.0, 2.8), "r")
    for (ox, oy) in ((9, 9), (14, 12), (8, 12)):
        g.set(ox, oy, 2, "k")
        g.set(ox + 1, oy, 2, "k")
    for (bx, by) in ((12, 9), (9, 15), (13, 6)):
        g.add(box((bx, by, 2), (bx + 1, by + 1, 2)), "g")


@model("2016.donut", "Sprinkle Donut", FOOD, "free", new=True)
def donut(m):
    m.colour("d", "E0A35E", "dough")
    m.colour("i", "FF8CC6", "icing")
    m.colour("w", "FFFFFF", "sprinkles")
    m.colour("y", "FFD23F", "sprinkles")
    m.colour("b", "5BC0EB", "sprinkles")
    m.colour("p", "D8ECFA", "plate")
    m.colour("P", "B9A8E8", "plate rim")
    cx = cy = 10.0
    g = m.frame()
    g.add(cylinder((cx, cy), 10.0, 0, 1.0), "p")
    g.add(torus((cx, cy, 1.0), 9.6, 0.7), "P")
    g.add(torus((cx, cy, 5.0), 5.4, 3.6, squash=0.95), "d")
    g.paint(space(lambda x, y, z: z >= 5.5 + 0.6 * math.sin(math.atan2(y - cy, x - cx) * 6), (0, 0, 0), (30, 30, 30)), "i")
    for k in range(30):
        a = k * 2.39996
        r = 5.4 + 2.4 * math.sin(k * 1.7)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        ch = "wyb"[k % 3]
        g.front_surface  # (sprinkles sit on top)
        top = max((z for (vx, vy, z) in g.cells if vx == int(x) and vy == int(y)), default=None)
        if top is not None and g.cells[(int(x), int(y), top)] == "i":
            g.set(int(x), int(y), top, ch)
            nx = int(x) + (1 if k % 2 else 0)
            ny = int(y) + (0 if k % 2 else 1)
            if (nx, ny, top) in g.cells:
                g.set(nx, ny, top, ch)


@model("2017.cake", "Birthday Cake", FOOD, "coins:500", hot=True)
def cake(m):
    m.colour("c", "FFF0F5", "frosting")
    m.colour("p", "FF9EC4", "frosting drips and roses")
    m.colour("s", "C98B5A", "sponge")
    m.colour("j", "E0414F", "jam and cherries")
    m.colour("b", "8ED1F5", "candles")
    m.colour("B", "6C5CE7", "candle stripes")
    m.colour("f", "FFC83D", "flames")
    m.colour("F", "FF7A2E", "flame cores")
    m.colour("t", "CFC6F2", "cake stand")
    m.fps = 8
    cx = cy = 10.0

    def base():
        g = Grid()
        g.add(cylinder((cx, cy), 10.0, 0, 1.0), "t")
        g.add(cylinder((cx, cy), 2.0, 0, 2.0), "t")
        g.add(cylinder((cx, cy), 8.2, 2.0, 8.0), "c")
        g.paint(space(lambda x, y, z: z in (4.5,) or int(z) == 4, (0, 0, 0), (30, 30, 30)), "j")
        g.add(cylinder((cx, cy), 5.6, 8.0, 13.0), "p")
        g.paint(space(lambda x, y, z: int(z) == 10, (0, 0, 0), (30, 30, 30)), "s")
        # Drips down the lower tier from its top edge.
        for k in range(16):
            a = 2 * math.pi * k / 16
            length = 2 + (k * 7) % 3
            for dz in range(length):
                x, y = int(cx + 7.9 * math.cos(a)), int(cy + 7.9 * math.sin(a))
                if (x, y, 7 - dz) in g.cells:
                    g.set(x, y, 7 - dz, "p")
        for k in range(8):
            a = 2 * math.pi * k / 8 + 0.2
            g.add(sphere((cx + 7.0 * math.cos(a), cy + 7.0 * math.sin(a), 8.5), 1.1), "j")
        return g

    def candles(g, t):
        for k in range(5):
            a = 2 * math.pi * k / 5 + 0.6
            x, y = int(cx + 3.2 * math.cos(a)), int(cy + 3.2 * math.sin(a))
            g.add(box((x, y, 13), (x, y, 16)), "b")
            g.set(x, y, 14, "B")
            h = 1 + (t + k) % 2
            g.add(box((x, y, 17), (x, y, 17 + h)), "f")
            g.set(x, y, 17, "F")

    for t in range(4):
        g = base()
        candles(g, t)
        m.add_frame(g)


@model("2018.sushi", "Sushi Plate", FOOD, "coins:350")
def sushi(m):
    m.colour("p", "2F3542", "plate")
    m.colour("r", "FAFAF5", "rice")
    m.colour("o", "FF8A5C", "salmon")
    m.colour("O", "FFC4A8", "salmon stripes")
    m.colour("n", "27412F", "seaweed")
    m.colour("e", "FFD66B", "egg")
    m.colour("g", "8DCB5A", "wasabi and cucumber")
    m.colour("s", "E86A8E", "ginger")
    cx, cy = 12.0, 7.0
    g = m.frame()
    g.add(box((0, 0, 0), (24, 13, 0)), "p")
    g.add(box((1, 1, 1), (23, 12, 1)), "p")
    g.carve(box((2, 2, 1), (22, 11, 1)))
    for nx in (3, 9):
        g.add(ellipsoid((nx + 2.5, cy, 3.0), (2.8, 4.0, 1.8)), "r")
        topping = ellipsoid((nx + 2.5, cy, 4.4), (3.2, 4.8, 1.2))
        ch = "o" if nx == 3 else "e"
        g.add(topping, ch)
        if ch == "o":
            g.paint(space(lambda x, y, z: (y + 0.5) % 3 < 1.0, (0, 0, 0), (30, 20, 20)), "O", only="o")
        else:
            g.paint(box((nx, int(cy), 2), (nx + 5, int(cy), 6)), "n")
    g.add(cylinder((18.5, 5.0), 3.0, 1.0, 5.5), "n")
    g.add(cylinder((18.5, 5.0), 2.3, 1.0, 5.5), "r")
    g.add(cylinder((18.5, 5.0), 1.0, 2.0, 5.5), "g")
    g.add(ellipsoid((19.0, 10.5, 2.0), (1.5, 1.2, 1.2)), "g")
    g.add(ellipsoid((16.0, 10.5, 2.0), (1.6, 1.2, 0.9)), "s")


@model("2019.strawberry", "Sweet Strawberry", FOOD, "free", pick=True)
def strawberry(m):
    m.colour("r", "E5373F", "berry")
    m.colour("y", "FFE27A", "seeds")
    m.colour("l", "4FAE3F", "leaves")
    m.colour("L", "89D65E", "leaf tips")
    m.colour("s", "6B8E3A", "stem")
    m.colour("k", "2E2430", "eyes")
    m.colour("p", "FF9BB0", "cheeks")
    cx = cy = 9.0
    g = m.frame()

    def berry(x, y, z):
        if not (0.0 <= z <= 15.0):
            return False
        t = z / 15.0
        r = 8.2 * math.sin(min(1.0, t * 1.15) * math.pi * 0.62) + 0.3
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and t < 0.93

    g.add(space(berry, (0, 0, 0), (19, 19, 16)), "r")
    def seed(x, y, z, ch):
        return "y" if ch == "r" and (x + 2 * (z // 2)) % 4 == 0 and (y + z // 2) % 3 == 0 and z > 1 else None
    g.recolour(seed)
    for k in range(6):
        a = 2 * math.pi * k / 6
        leaf = oriented_ellipsoid((cx + 4.0 * math.cos(a), cy + 4.0 * math.sin(a), 14.6), (unit((math.cos(a), math.sin(a), -0.25)), unit((-math.sin(a), math.cos(a), 0)), (0, 0, 1)), (3.8, 1.8, 0.7))
        g.add(leaf, "l")
        g.paint(sphere((cx + 7.0 * math.cos(a), cy + 7.0 * math.sin(a), 14.0), 1.3), "L", only="l")
    g.add(tube([(cx, cy, 14.5), (cx + 0.5, cy, 18.0)], 0.8), "s")
    g.front_surface("k", lambda x, z: x in (6, 11) and z in (8, 9), only="ry")
    g.front_surface("p", lambda x, z: x in (4, 13) and z == 7, only="ry")
    g.front_surface("k", lambda x, z: (x in (8, 9) and z == 6) or (x in (7, 10) and z == 7), only="ry")


@model("2020.coffee", "Latte Mug", FOOD, "coins:250", new=True)
def coffee(m):
    m.colour("m", "6FB7E8", "mug")
    m.colour("M", "FFFFFF", "mug dots")
    m.colour("c", "C08552", "coffee")
    m.colour("f", "F5E1C4", "latte heart")
    m.colour("s", "E4E7F2", "steam")
    m.colour("p", "F2C6A0", "saucer")
    m.colour("P", "D79E6E", "saucer rim")
    m.colour("b", "7A4B2A", "cookie")
    m.colour("B", "3E2416", "chocolate chips")
    m.fps = 5
    cx = cy = 9.0

    def base():
        g = Grid()
        g.add(cylinder((cx, cy), 9.0, 0, 1.0), "p")
        g.add(torus((cx, cy, 1.0), 8.6, 0.7), "P")
        g.add(cylinder((cx, cy), 5.6, 1.0, 11.0), "m")
        g.carve(cylinder((cx, cy), 4.6, 9.0, 11.0))
        g.add(cylinder((cx, cy), 4.6, 9.0, 10.0), "c")
        g.paint(space(lambda x, y, z: z >= 9 and (lambda u, v: (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0)((x - cx) / 2.6, (y - cy + 0.6) / -2.4), (0, 0, 0), (20, 20, 12)), "f", only="c")
        g.recolour(lambda x, y, z, ch: "M" if ch == "m" and (x // 2 + y // 2 + z // 2) % 3 == 0 and 3 <= z <= 8 else None)
        g.add(torus((0, 0, 0), 2.4, 0.9).rotated("x", 90, (0, 0, 0)).moved((cx + 6.6, cy, 6.0)), "m")
        g.add(cylinder((cx - 4.0, cy - 6.5), 2.4, 1.0, 2.0), "b")
        g.set(int(cx - 4.0), int(cy - 6.5), 1, "B")
        g.set(int(cx - 5.0), int(cy - 6.0), 1, "B")
        return g

    for t in range(4):
        g = base()
        for k, (sx, sy) in enumerate(((cx - 1.5, cy), (cx + 1.5, cy + 0.5))):
            pts = [(sx + 1.2 * math.sin(t * math.pi / 2 + i + k * 2), sy, 11.5 + i * 1.4) for i in range(6)]
            g.add(tube(pts, 0.6), "s")
        m.add_frame(g)


@model("2021.pineapple", "Pineapple", FOOD, "coins:300")
def pineapple(m):
    m.colour("y", "F7C23A", "skin")
    m.colour("o", "D68A1E", "skin diamonds")
    m.colour("g", "4FA845", "leaves")
    m.colour("G", "2E7D3A", "leaf centres")
    m.colour("k", "2E2430", "sunglasses")
    m.colour("w", "8FD3F4", "lens shine")
    m.colour("p", "F26B8A", "smile")
    cx = cy = 8.0
    g = m.frame()
    g.add(ellipsoid((cx, cy, 8.0), (6.2, 6.2, 8.0)), "y")
    def diamonds(x, y, z, ch):
        u = round(math.atan2(y + 0.5 - cy, x + 0.5 - cx) * 6.0)
        return "o" if ch == "y" and ((u + z) % 4 == 0 or (u - z) % 4 == 0) else None
    g.recolour(diamonds)
    # The crown: an outer ring of leaves spreading out, a taller inner tuft.
    for k in range(9):
        a = 2 * math.pi * k / 9
        g.add(tube([(cx + 0.5 * math.cos(a), cy + 0.5 * math.sin(a), 15.0), (cx + 3.0 * math.cos(a), cy + 3.0 * math.sin(a), 18.0),
                    (cx + 5.0 * math.cos(a), cy + 5.0 * math.sin(a), 19.5)], [1.1, 0.8, 0.45]), "g")
    for k in range(5):
        a = 2 * math.pi * k / 5 + 0.4
        g.add(tube([(cx, cy, 15.5), (cx + 1.2 * math.cos(a), cy + 1.2 * math.sin(a), 20.0), (cx + 2.2 * math.cos(a), cy + 2.2 * math.sin(a), 23.5)],
                   [1.0, 0.8, 0.45]), "G")
    g.front_surface("k", lambda x, z: 3 <= x <= 12 and z in (10, 11) and x not in (7, 8) or (x in (7, 8) and z == 11))
    g.front_surface("w", lambda x, z: (x, z) in ((4, 11), (10, 11)))
    g.front_surface("p", lambda x, z: (z == 6 and 6 <= x <= 9) or (z == 7 and x in (5, 10)))


# ================================================================ Vehicles


def wheels(g, cx_list, ys, z, r, tyre, hub, w=1.0):
    for wx in cx_list:
        for wy in ys:
            wheel = cylinder((0, 0), r, -w, w).rotated("x", 90, (0, 0, 0)).moved((wx, wy, z))
            g.add(wheel, tyre)
            g.paint(cylinder((0, 0), r * 0.45, -w - 1, w + 1).rotated("x", 90, (0, 0, 0)).moved((wx, wy, z)), hub)


@model("2022.car", "Red Roadster", VEHICLES, "coins:400", hot=True)
def car(m):
    m.colour("r", "E53935", "body")
    m.colour("R", "B71C1C", "stripes and bumpers")
    m.colour("b", "9ED8F5", "windows")
    m.colour("k", "2B2B33", "tyres")
    m.colour("s", "CFD4DC", "hubs and trim")
    m.colour("y", "FFD54A", "headlights")
    m.colour("o", "FF8A3D", "tail lights")
    m.colour("a", "7A7F8C", "road")
    m.colour("w", "FFFFFF", "road lines")
    g = m.frame()
    g.add(box((0, 0, 0), (27, 13, 0)), "a")
    g.paint(box((0, 0, 0), (27, 0, 0)), "w")
    g.paint(box((0, 13, 0), (27, 13, 0)), "w")
    body = space(lambda x, y, z: 2 <= x <= 26 and 2.5 <= y <= 11.5 and 2 <= z <= 6.5 - 1.5 * max(0, (x - 22) / 4.0) ** 2, (2, 2, 2), (26, 12, 7))
    g.add(body, "r")
    cabin = space(lambda x, y, z: 9 + (z - 6) * 0.9 <= x <= 19 - (z - 6) * 0.7 and 3.5 <= y <= 10.5 and 6 <= z <= 10, (8, 3, 6), (20, 11, 10))
    g.add(cabin, "b")
    g.paint(space(lambda x, y, z: z >= 9.5, (0, 0, 0), (30, 20, 20)), "r", only="b")
    g.paint(space(lambda x, y, z: abs(x - 14.5) < 1.0 or abs(y - 7.0) < 4.0 and x < 9.5 + (z - 6) * 0.9, (0, 0, 6), (30, 20, 11)), "r", only="b")
    g.paint(space(lambda x, y, z: 6.5 <= y <= 7.5 and z >= 6, (0, 0, 0), (30, 20, 20)), "R", only="r")
    g.paint(space(lambda x, y, z: z < 3.0, (0, 0, 0), (30, 20, 20)), "R", only="r")
    for y in (3, 10):
        g.set(26, y, 4, "y")
        g.set(26, y + (1 if y == 3 else -1), 4, "y")
        g.set(2, y, 5, "o")
        g.set(2, y + (1 if y == 3 else -1), 5, "o")
    wheels(g, (7.0, 21.0), (2.5, 11.5), 3.5, 3.0, "k", "s")


@model("2023.bus", "City Bus", VEHICLES, "free", pick=True)
def bus(m):
    m.colour("y", "FFC52E", "body")
    m.colour("o", "F28A1E", "stripe")
    m.colour("b", "8FD0F2", "windows")
    m.colour("k", "2B2B33", "tyres and bumpers")
    m.colour("s", "D0D4DC", "hubs")
    m.colour("w", "FFFFFF", "headlights, sign")
    m.colour("r", "E5473C", "stop sign")
    m.colour("a", "8A8F99", "road")
    g = m.frame()
    g.add(box((0, 0, 0), (31, 11, 0)), "a")
    g.add(box((2, 2, 2), (29, 9, 12)), "y")
    g.paint(box((0, 0, 5), (40, 20, 5)), "o")
    for wx in range(4, 28, 4):
        g.paint(box((wx, 0, 7), (wx + 2, 20, 10)), "b")
    g.paint(box((27, 0, 7), (40, 20, 10)), "b", only="y")
    g.paint(box((2, 3, 2), (2, 8, 3)), "k")
    g.paint(box((29, 3, 2), (29, 8, 3)), "k")
    g.paint(box((29, 2, 4), (29, 3, 4)), "w")
    g.paint(box((29, 8, 4), (29, 9, 4)), "w")
    g.paint(box((26, 2, 2), (27, 2, 6)), "k")
    g.add(box((4, 4, 13), (12, 7, 13)), "y")
    g.add(box((13, 1, 7), (13, 1, 8)), "r")
    wheels(g, (7.0, 24.0), (2.0, 9.0), 2.5, 2.5, "k", "s")


@model("2024.train", "Steam Train", VEHICLES, "coins:600", new=True)
def train(m):
    m.colour("g", "2E8B57", "boiler")
    m.colour("G", "1F5E3B", "boiler bands")
    m.colour("r", "D84333", "cab and buffer")
    m.colour("k", "2A2A30", "chassis, funnel")
    m.colour("y", "FFC83D", "trim and lamp")
    m.colour("b", "9AD3F0", "cab window")
    m.colour("w", "ECEFF4", "smoke")
    m.colour("t", "8A5A3A", "sleepers")
    m.colour("s", "A9B0BA", "rails")
    m.fps = 6
    cy = 6.0

    def base():
        g = Grid()
        for x in range(0, 30, 3):
            g.add(box((x, 0, 0), (x + 1, 12, 0)), "t")
        g.add(box((0, 2, 1), (29, 2, 1)), "s")
        g.add(box((0, 10, 1), (29, 10, 1)), "s")
        g.add(box((3, 3, 3), (26, 9, 4)), "k")
        boiler = cylinder((0, 0), 3.6, 0, 14.0).rotated("y", 90, (0, 0, 0)).moved((10.0, cy + 0.5, 8.5))
        g.add(boiler, "g")
        for bx in (13, 17, 21):
            g.paint(box((bx, 0, 0), (bx, 20, 20)), "G", only="g")
        g.add(box((3, 2, 5), (9, 10, 14)), "r")
        g.carve(box((4, 2, 10), (8, 2, 12)))
        g.add(box((4, 3, 10), (8, 3, 12)), "b")
        g.add(box((2, 1, 15), (10, 11, 15)), "k")
        g.add(cylinder((21.0, cy + 0.5), 1.5, 12.0, 16.0, r1=2.2), "k")
        g.add(box((24, 5, 7), (25, 7, 8)), "y")
        g.add(box((25, 2, 4), (26, 10, 5)), "r")
        g.paint(box((3, 2, 5), (9, 10, 5)), "y", only="r")
        wheels(g, (6.0, 13.0, 19.0), (2.5, 9.5), 3.0, 2.4, "r", "k", w=0.6)
        return g

    for t in range(4):
        g = base()
        for k in range(3):
            s = (t + k * 1.3) % 4
            g.add(sphere((21.0 - s * 2.2, cy + 0.5, 17.5 + s * 1.6), 1.4 + s * 0.5), "w")
        m.add_frame(g)


@model("2025.plane", "Propeller Plane", VEHICLES, "video", hot=True)
def plane(m):
    m.colour("b", "3D7FE0", "body")
    m.colour("w", "F5F7FA", "wings")
    m.colour("W", "D9E4F2", "wing stripes")
    m.colour("r", "E8453C", "nose and tail")
    m.colour("c", "A8E0FF", "cockpit")
    m.colour("k", "2E2E36", "propeller and wheels")
    m.colour("y", "FFD34A", "star")
    m.fps = 12
    cy = 11.0

    def base():
        g = Grid()
        g.add(tube([(3.0, cy, 9.0), (10.0, cy, 8.0), (20.0, cy, 8.0), (24.0, cy, 8.5)], [1.3, 2.8, 3.2, 2.4]), "b")
        g.add(sphere((25.0, cy, 8.5), 2.3), "r")
        g.add(box((10, 0, 7), (16, 22, 8)), "w")
        g.paint(box((12, 0, 0), (13, 30, 30)), "W", only="w")
        g.paint(box((11, 2, 8), (14, 4, 8)), "y", only="w")
        g.paint(box((11, 18, 8), (14, 20, 8)), "y", only="w")
        g.add(box((1, 6, 9), (5, 16, 9)), "w")
        g.add(space(lambda x, y, z: abs(y - cy - 0.5) < 1.0 and 9 <= z <= 15 and 1 <= x <= 6 - (z - 9) * 0.5, (0, 0, 9), (8, 20, 16)), "r")
        g.add(ellipsoid((15.0, cy, 11.0), (3.0, 2.0, 1.8)), "c")
        for wy in (cy - 3.0, cy + 3.0):
            g.add(box((18, int(wy), 3), (18, int(wy), 6)), "k")
            g.add(cylinder((0, 0), 1.5, -0.5, 0.5).rotated("x", 90, (0, 0, 0)).moved((18.5, wy + 0.5, 3.0)), "k")
        return g

    for t in range(4):
        g = base()
        a = math.radians(45 * t)
        for sgn in (-1, 1):
            tip = (27.6, cy + 0.5 + sgn * 5.0 * math.cos(a), 9.0 + sgn * 5.0 * math.sin(a))
            g.add(tube([(27.6, cy + 0.5, 9.0), tip], 0.6), "k")
        m.add_frame(g)


@model("2026.helicopter", "Rescue Helicopter", VEHICLES, "coins:500")
def helicopter(m):
    m.colour("o", "FF8A2B", "body")
    m.colour("w", "FFFFFF", "stripe and cross")
    m.colour("b", "9FDCF7", "windows")
    m.colour("k", "33333D", "rotor and skids")
    m.colour("r", "E0413B", "cross")
    m.colour("g", "A6D56E", "landing pad")
    m.fps = 12
    cy = 10.0

    def base():
        g = Grid()
        g.add(cylinder((13.0, cy), 10.0, 0, 1.0), "g")
        g.paint(space(lambda x, y, z: (abs(x - 13) < 1.2 and abs(y - cy) < 4) or (abs(y - cy) < 1.2 and abs(x - 13) < 4 and x < 13), (0, 0, 0), (30, 30, 2)), "w")
        for sy in (cy - 3.5, cy + 3.5):
            g.add(tube([(7.0, sy, 2.0), (18.0, sy, 2.0), (19.5, sy, 3.0)], 0.6), "k")
            g.add(box((10, int(sy), 2), (10, int(sy), 5)), "k")
            g.add(box((15, int(sy), 2), (15, int(sy), 5)), "k")
        g.add(ellipsoid((13.0, cy, 8.5), (6.5, 4.2, 4.2)), "o")
        g.paint(ellipsoid((16.5, cy, 9.5), (3.5, 4.5, 2.6)) & space(lambda x, y, z: x > 15.0, (0, 0, 0), (30, 30, 30)), "b")
        g.paint(space(lambda x, y, z: int(z) == 7, (0, 0, 0), (12.5, 30, 30)), "w", only="o")
        g.add(tube([(7.0, cy, 9.0), (0.5, cy, 11.0)], [2.0, 0.8]), "o")
        g.add(box((0, int(cy), 11), (1, int(cy), 14)), "o")
        g.add(box((11, int(cy), 13), (13, int(cy), 14)), "k")
        g.front_surface("w", lambda x, z: 10 <= x <= 12 and 7 <= z <= 9, only="o")
        g.front_surface("r", lambda x, z: (x == 11 and 7 <= z <= 9) or (z == 8 and 10 <= x <= 12), only="w")
        return g

    for t in range(4):
        g = base()
        a = math.radians(22.5 * t)
        for k in range(2):
            b = a + k * math.pi / 2
            d = (math.cos(b), math.sin(b), 0)
            g.add(tube([(12.5 - 11 * d[0], cy + 0.5 - 11 * d[1], 15.5), (12.5 + 11 * d[0], cy + 0.5 + 11 * d[1], 15.5)], 0.55), "k")
        g.add(box((0, int(cy) - 2, 12), (0, int(cy) + 2, 12)) if t % 2 else box((0, int(cy), 10), (0, int(cy), 14)), "k")
        m.add_frame(g)


@model("2027.tractor", "Farm Tractor", VEHICLES, "coins:350", pick=True)
def tractor(m):
    m.colour("g", "3FA34D", "body")
    m.colour("G", "2A7A37", "grille and trim")
    m.colour("y", "FFD23A", "wheel hubs")
    m.colour("k", "2E2C30", "tyres and exhaust")
    m.colour("b", "A8DCF5", "cab windows")
    m.colour("w", "F4F1E8", "roof")
    m.colour("d", "8C6239", "soil")
    m.colour("D", "6B4A2A", "furrows")
    m.colour("h", "E8C76A", "hay")
    g = m.frame()
    g.add(box((0, 0, 0), (27, 15, 0)), "d")
    g.paint(space(lambda x, y, z: y % 3 == 0, (0, 0, 0), (30, 20, 2)), "D")
    g.add(box((12, 4, 4), (25, 11, 9)), "g")
    g.paint(box((25, 5, 5), (25, 10, 8)), "G")
    g.add(box((3, 3, 5), (12, 12, 6)), "g")
    g.add(box((4, 4, 7), (11, 11, 14)), "b")
    g.carve(box((5, 5, 7), (10, 10, 13)))
    g.paint(box((4, 0, 7), (11, 20, 7)), "g", only="b")
    for (x, y) in ((4, 4), (11, 4), (4, 11), (11, 11)):
        g.paint(box((x, y, 8), (x, y, 14)), "g", only="b")
    g.add(box((3, 3, 15), (12, 12, 15)), "w")
    g.add(cylinder((20.0, 6.0), 0.8, 9.0, 15.0), "k")
    wheels(g, (7.5,), (2.0, 13.0), 5.0, 5.0, "k", "y", w=1.2)
    wheels(g, (22.0,), (3.0, 12.0), 3.0, 3.0, "k", "y", w=0.9)
    g.add(cylinder((0, 0), 2.8, -3.5, 3.5).rotated("x", 90, (0, 0, 0)).moved((0.0, 7.5, 3.5)) & space(lambda x, y, z: x >= 0, (-5, 0, 0), (30, 20, 20)), "h")


@model("2028.balloon", "Hot Air Balloon", VEHICLES, "free", new=True)
def balloon(m):
    m.colour("r", "E94B3C", "red panels")
    m.colour("y", "FFD23F", "yellow panels")
    m.colour("b", "4A90E2", "blue panels")
    m.colour("w", "FFFFFF", "clouds")
    m.colour("t", "A86B3C", "basket")
    m.colour("T", "7A4A26", "basket weave")
    m.colour("k", "5A5A66", "ropes")
    m.fps = 4
    cx = cy = 10.0

    def frame(dz):
        g = Grid()
        for (ccx, ccy, ccz, r) in ((3.0, 14.0, 3.0, 2.4), (5.5, 14.0, 3.4, 2.8), (8.0, 14.5, 2.8, 2.0), (16.0, 4.0, 9.0, 2.0), (18.0, 4.0, 9.4, 2.2)):
            g.add(sphere((ccx, ccy, ccz), r) & space(lambda x, y, z: z >= ccz - 0.8, (-5, -5, 0), (30, 30, 30)), "w")
        z0 = 6.0 + dz
        g.add(box((8, 8, int(z0)), (11, 11, int(z0) + 2)), "t")
        g.paint(box((0, 0, int(z0) + 1), (30, 30, int(z0) + 1)), "T", only="t")
        for (x, y) in ((8, 8), (11, 8), (8, 11), (11, 11)):
            g.add(box((x, y, int(z0) + 3), (x, y, int(z0) + 5)), "k")
        env = space(lambda x, y, z: (x - cx) ** 2 + (y - cy) ** 2 <= (7.2 * math.sin(min(math.pi, (z - z0 - 4.0) / 14.0 * math.pi * 1.1)) + 1.0) ** 2
                    and z0 + 5.5 <= z <= z0 + 18.0, (0, 0, z0 + 5), (20, 20, z0 + 19))
        g.add(env, "r")
        g.recolour(lambda x, y, z, ch: "ryb"[int((math.atan2(y + 0.5 - cy, x + 0.5 - cx) + math.pi) / (2 * math.pi) * 12) % 3] if ch == "r" else None)
        return g

    for dz in (0, 1, 2, 1):
        m.add_frame(frame(dz))




# ================================================================ Places


@model("2029.castle", "Fairy Castle", PLACES, "coins:800", hot=True)
def castle(m):
    m.colour("s", "E6E1F2", "walls")
    m.colour("S", "B9B0D6", "stones")
    m.colour("r", "8E5BD8", "roofs")
    m.colour("R", "6A3FB5", "roof tips")
    m.colour("d", "8A5530", "gate")
    m.colour("b", "8FD3F4", "windows")
    m.colour("f", "FF6FA3", "flags")
    m.colour("g", "8CCB5E", "grass")
    m.colour("w", "5CB6E8", "moat")
    m.fps = 6

    def base():
        g = Grid()
        g.add(box((0, 0, 0), (27, 23, 0)), "g")
        g.add(box((1, 1, 0), (26, 3, 0)), "w")
        g.add(box((6, 8, 1), (21, 19, 9)), "s")
        for x in range(6, 22, 2):
            g.add(box((x, 8, 10), (x, 8, 10)), "s")
        g.add(box((10, 12, 10), (17, 19, 16)), "s")
        for (tx, ty) in ((6, 8), (21, 8), (6, 19), (21, 19)):
            g.add(cylinder((tx + 0.5, ty + 0.5), 2.8, 1.0, 14.0), "s")
            g.add(cylinder((tx + 0.5, ty + 0.5), 3.4, 14.0, 20.0, r1=0.3), "r")
            g.paint(box((tx - 4, ty - 4, 18), (tx + 4, ty + 4, 20)), "R", only="r")
            g.front_surface("b", lambda x, z, tx=tx: x == tx and z in (10, 11)) if ty == 8 else None
        g.add(cylinder((14.0, 16.0), 3.0, 16.0, 24.0, r1=0.3), "r")
        g.paint(box((0, 0, 22), (30, 30, 24)), "R", only="r")
        g.recolour(lambda x, y, z, ch: "S" if ch == "s" and (x // 2 + y // 2 + z) % 5 == 0 and z % 2 == 0 else None)
        g.carve(box((12, 8, 1), (15, 8, 5)))
        g.add(box((12, 9, 1), (15, 9, 5)), "d")
        g.add(box((12, 4, 1), (15, 7, 1)), "d")
        for wx in (9, 18):
            g.paint(box((wx, 8, 5), (wx, 8, 6)), "b")
        g.paint(box((13, 12, 13), (14, 12, 14)), "b")
        return g

    for t in range(4):
        g = base()
        for (fx, fy, fz) in ((14, 16, 25), (6, 8, 21), (21, 19, 21)):
            g.add(box((fx, fy, fz), (fx, fy, fz + 3)), "R")
            wave = (0, 1, 0, -1)[t]
            g.add(box((fx + 1, fy, fz + 2), (fx + 2, fy, fz + 3)), "f")
            g.set(fx + 3, fy + wave if wave else fy, fz + 2 + (1 if wave > 0 else 0), "f")
        m.add_frame(g)


@model("2030.lighthouse", "Lighthouse", PLACES, "coins:400", new=True)
def lighthouse(m):
    m.colour("w", "F7F7F2", "tower")
    m.colour("r", "E3413B", "stripes and roof")
    m.colour("y", "FFE066", "lamp")
    m.colour("Y", "FFB83D", "light beam")
    m.colour("k", "3A3A44", "railing")
    m.colour("b", "8FD3F4", "windows")
    m.colour("g", "9E9A93", "rocks")
    m.colour("G", "6F6A64", "dark rocks")
    m.colour("s", "2F8FD6", "sea")
    m.fps = 4
    cx = cy = 10.0

    def base():
        g = Grid()
        g.add(box((0, 0, 0), (20, 20, 0)), "s")
        g.recolour(lambda x, y, z, ch: "w" if (x // 2 + y // 2 * 3) % 7 == 0 else None)
        g.add(ellipsoid((cx, cy, 0.5), (7.5, 7.0, 3.0)), "g")
        g.recolour(lambda x, y, z, ch: "G" if ch == "g" and (x // 2 * 3 + y // 2 + z) % 4 == 0 else None)
        g.add(cylinder((cx, cy), 4.0, 3.0, 20.0, r1=2.8), "w")
        g.paint(space(lambda x, y, z: int(z) % 6 in (0, 1) and z > 4, (0, 0, 0), (30, 30, 30)), "r", only="w")
        g.front_surface("b", lambda x, z: x in (9, 10) and z in (8, 14), only="w")
        g.add(cylinder((cx, cy), 4.0, 20.0, 21.0), "k")
        g.add(cylinder((cx, cy), 2.2, 21.0, 24.0), "y")
        g.add(cylinder((cx, cy), 3.0, 24.0, 27.0, r1=0.5), "r")
        return g

    for t in range(4):
        g = base()
        a = math.radians(90 * t + 30)
        d = (math.cos(a), math.sin(a), 0)
        g.add(tube([(cx + 2.5 * d[0], cy + 2.5 * d[1], 22.5), (cx + 8.5 * d[0], cy + 8.5 * d[1], 22.5)], [0.6, 1.4]), "Y")
        m.add_frame(g)


@model("2031.windmill", "Windmill", PLACES, "video", pick=True)
def windmill(m):
    m.colour("w", "D8C3A0", "tower")
    m.colour("W", "A88E6A", "tower bands")
    m.colour("r", "C9553A", "cap")
    m.colour("t", "8A5A3A", "sails frame and door")
    m.colour("s", "FFFFFF", "sails")
    m.colour("b", "8FD3F4", "windows")
    m.colour("g", "8CCB5E", "field")
    m.colour("p", "F06A9A", "tulips")
    m.colour("y", "FFD23F", "tulips")
    m.fps = 6
    cx, cy = 11.0, 11.0

    def base():
        g = Grid()
        g.add(box((0, 0, 0), (22, 22, 0)), "g")
        for x in range(1, 22, 2):
            for y in (1, 2, 19, 20):
                g.set(x, y, 1, "p" if (x // 2) % 2 else "y")
        g.add(cylinder((cx, cy), 6.0, 1.0, 17.0, r1=3.8), "w")
        g.paint(space(lambda x, y, z: int(z) in (6, 12), (0, 0, 0), (30, 30, 30)), "W", only="w")
        g.add(ellipsoid((cx, cy, 17.5), (4.4, 4.4, 3.6)) & space(lambda x, y, z: z >= 17, (0, 0, 0), (30, 30, 30)), "r")
        g.carve(box((10, 4, 1), (11, 6, 4)))
        g.front_surface("t", lambda x, z: x in (10, 11) and 1 <= z <= 4)
        g.front_surface("b", lambda x, z: x in (10, 11) and z in (9, 10, 14))
        g.add(box((10, 5, 17), (11, 7, 18)), "t")
        return g

    for t in range(4):
        g = base()
        hub = (cx, 4.5, 18.0)
        for k in range(4):
            a = math.radians(22.5 * t + 90 * k + 45)
            d = (math.cos(a), 0, math.sin(a))
            tip = (hub[0] + 11.0 * d[0], hub[1], hub[2] + 11.0 * d[2])
            g.add(tube([hub, tip], 0.5), "t")
            perp = (-d[2], 0, d[0])
            sail = space(lambda x, y, z, d=d, perp=perp: abs(y - hub[1]) < 1.0 and 2.0 <= (x - hub[0]) * d[0] + (z - hub[2]) * d[2] <= 10.5
                         and 0.3 <= (x - hub[0]) * perp[0] + (z - hub[2]) * perp[2] <= 4.0, (hub[0] - 12, hub[1] - 1, hub[2] - 12), (hub[0] + 12, hub[1] + 1, hub[2] + 12))
            g.add(sail, "s")
        m.add_frame(g)


@model("2032.igloo", "Cosy Igloo", PLACES, "free")
def igloo(m):
    m.colour("w", "F4FAFF", "snow blocks")
    m.colour("W", "C9DDF0", "block seams")
    m.colour("d", "3C4A66", "doorway")
    m.colour("i", "9FD4F0", "ice")
    m.colour("k", "2B2A33", "penguin")
    m.colour("o", "FF9A2E", "beak and feet")
    m.colour("r", "E5473C", "scarf")
    cx, cy = 11.0, 12.0
    g = m.frame()
    g.add(cylinder((cx, cy), 11.0, 0, 1.0, ry=10.5), "i")
    g.add(ellipsoid((cx, cy, 1.0), (8.0, 8.0, 9.0)) & space(lambda x, y, z: z >= 1.0, (0, 0, 0), (30, 30, 30)), "w")
    g.recolour(lambda x, y, z, ch: "W" if ch == "w" and (z % 3 == 0 or int(math.atan2(y + 0.5 - cy, x + 0.5 - cx) * 5.0 + (z // 3) * 2.5) % 5 == 0) else None)
    g.add(tube([(cx, 0.5, 2.5), (cx, 6.0, 2.5)], 3.4) & space(lambda x, y, z: z >= 1.0, (0, 0, 0), (30, 30, 30)), "w")
    g.paint(space(lambda x, y, z: y < 5.0 and z >= 1.0 and abs(x - cx) > 2.2, (0, 0, 0), (30, 30, 30)), "W", only="w")
    g.carve(tube([(cx, -1.0, 2.5), (cx, 5.0, 2.5)], 2.2) & space(lambda x, y, z: z >= 1.0, (0, 0, 0), (30, 30, 30)))
    g.add(box((9, 5, 1), (12, 6, 4)), "d")
    px = 19
    g.add(ellipsoid((px, 4.0, 4.0), (2.0, 1.8, 3.0)), "k")
    g.front_surface("w", lambda x, z: x in (px - 1, px) and 2 <= z <= 5, only="k")
    g.add(sphere((px, 4.0, 8.0), 1.8), "k")
    g.set(px, 1, 8, "o")
    g.set(px - 1, 1, 8, "o")
    g.add(box((px - 2, 3, 6), (px + 1, 5, 6)), "r")
    g.add(box((px - 2, 3, 1), (px - 1, 3, 1)), "o")
    g.add(box((px, 3, 1), (px + 1, 3, 1)), "o")


@model("2033.pagoda", "Red Pagoda", PLACES, "coins:600")
def pagoda(m):
    m.colour("r", "D93A36", "walls and pillars")
    m.colour("k", "3B3440", "roofs")
    m.colour("K", "6A6272", "roof edges")
    m.colour("y", "FFC83D", "ornaments")
    m.colour("w", "F7EEDC", "paper windows")
    m.colour("s", "B8B2A8", "stone base")
    m.colour("g", "88C75A", "garden")
    m.colour("p", "FFB3CF", "blossom")
    m.colour("t", "7A4E33", "tree trunk")
    cx = cy = 11.0
    g = m.frame()
    g.add(box((0, 0, 0), (22, 22, 0)), "g")
    g.add(box((4, 4, 1), (18, 18, 2)), "s")
    z = 3
    for level, (half, h) in enumerate(((5, 4), (4, 3), (3, 3))):
        g.add(box((int(cx) - half, int(cy) - half, z), (int(cx) + half - 1, int(cy) + half - 1, z + h - 1)), "r")
        g.front_surface("w", lambda x, zz, z=z, h=h: abs(x + 0.5 - cx) < 2 and z + 1 <= zz <= z + h - 2 or (abs(x + 0.5 - cx) < 2 and h == 3 and zz == z + 1))
        z += h
        rh = half + 2.5
        for k in range(2):
            r = rh - k * 1.5
            g.add(box((int(cx - r), int(cy - r), z + k), (int(cx + r) - 1, int(cy + r) - 1, z + k)), "k")
        g.paint(box((0, 0, z), (30, 30, z)), "K", only="k")
        for (ex, ey) in ((cx - rh, cy - rh), (cx + rh - 1, cy - rh), (cx - rh, cy + rh - 1), (cx + rh - 1, cy + rh - 1)):
            g.set(int(ex), int(ey), z + 1, "K")
        z += 2
    g.add(box((10, 10, z), (11, 11, z + 3)), "y")
    g.set(10, 10, z + 4, "y")
    g.add(tube([(3.0, 18.0, 1.0), (3.0, 18.0, 6.0)], 0.8), "t")
    g.add(sphere((3.0, 18.0, 8.0), 2.8), "p")


# ================================================================ Nature


@model("2034.appletree", "Apple Tree", NATURE, "free", hot=True)
def apple_tree(m):
    m.colour("t", "8B5A35", "trunk")
    m.colour("T", "6A4226", "bark")
    m.colour("l", "5DB347", "leaves")
    m.colour("L", "3F8F3A", "leaf shade")
    m.colour("r", "E5373F", "apples")
    m.colour("g", "A6D66B", "grass")
    m.colour("y", "FFD84A", "flowers")
    m.colour("b", "B88A5A", "basket")
    m.fps = 4
    cx = cy = 11.0

    def base():
        g = Grid()
        ground(g, (cx, cy), 11.0, "g")
        for (fx, fy) in ((3, 6), (18, 15), (5, 17), (17, 4)):
            g.set(fx, fy, 1, "y")
            g.set(fx + 1, fy, 1, "y")
        g.add(cylinder((cx, cy), 2.0, 1.0, 12.0, r1=1.5), "t")
        g.recolour(lambda x, y, z, ch: "T" if ch == "t" and (x + z) % 3 == 0 else None)
        g.add(tube([(cx, cy, 9.0), (cx + 4.0, cy, 13.0)], 0.9), "t")
        g.add(tube([(cx, cy, 10.0), (cx - 4.0, cy + 1.0, 14.0)], 0.9), "t")
        for (bx, by, bz, r) in ((cx, cy, 17.0, 6.0), (cx + 4.5, cy, 14.5, 4.2), (cx - 4.5, cy + 1.0, 15.0, 4.4), (cx, cy - 2.0, 21.0, 4.0)):
            g.add(sphere((bx, by, bz), r), "l")
        g.recolour(lambda x, y, z, ch: "L" if ch == "l" and ((x // 2) + (y // 2) + (z // 2)) % 4 == 0 else None)
        g.add(cylinder((cx + 6.0, 3.5), 2.2, 1.0, 3.5), "b")
        g.add(sphere((cx + 6.0, 3.5, 3.8), 1.3), "r")
        return g

    apples = ((cx - 3.5, cy - 5.0, 15.0), (cx + 3.0, cy - 5.2, 17.0), (cx + 6.5, cy - 2.0, 13.0), (cx - 1.0, cy - 5.8, 19.5), (cx - 6.5, cy - 2.0, 14.0))
    for t in range(4):
        g = base()
        for i, (ax, ay, az) in enumerate(apples):
            drop = 0
            if i == 2:
                drop = (0, 3, 7, 11)[t]
            g.add(box((int(ax), int(ay), int(az) - drop), (int(ax) + 1, int(ay) + 1, int(az) - drop + 1)), "r")
        m.add_frame(g)


@model("2035.palm", "Palm Island", NATURE, "coins:400", pick=True)
def palm(m):
    m.colour("s", "F2D59A", "sand")
    m.colour("b", "3FA7E0", "sea")
    m.colour("B", "9ADCF6", "foam")
    m.colour("t", "A8743F", "trunk")
    m.colour("T", "7E5228", "trunk rings")
    m.colour("l", "4DB44A", "fronds")
    m.colour("L", "2F8A3A", "frond ribs")
    m.colour("c", "6B4426", "coconuts")
    m.colour("r", "E8603C", "crab")
    m.fps = 5
    cx = cy = 12.0

    def base(t):
        g = Grid()
        for x in range(0, 25):
            for y in range(0, 25):
                g.set(x, y, 0, "B" if (x + y + t) % 6 == 0 and math.hypot(x - cx, y - cy) > 9 else "b")
        g.add(ellipsoid((cx, cy, 0.5), (8.0, 7.0, 2.5)) & space(lambda x, y, z: z >= 1.0, (0, 0, 0), (30, 30, 30)), "s")
        pts = [(cx + 0.2 * i * i / 4.0, cy, 2.0 + i * 2.0) for i in range(9)]
        g.add(tube(pts, [1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 1.0, 0.9, 0.9]), "t")
        g.recolour(lambda x, y, z, ch: "T" if ch == "t" and z % 3 == 0 else None)
        top = pts[-1]
        for k in range(6):
            a = 2 * math.pi * k / 6 + 0.3
            sway = 0.6 * math.sin(t * math.pi / 2 + k)
            fr = [(top[0] + r * math.cos(a), top[1] + r * math.sin(a), top[2] + 1.5 * r * 0.5 - 0.12 * r * r + sway * r / 7.0) for r in (0, 2.5, 5.0, 7.5)]
            g.add(tube(fr, [1.2, 1.4, 1.0, 0.5]), "l")
            g.paint(tube(fr[:3], 0.5), "L", only="l")
        for (dx, dy) in ((0.8, -1.2), (-1.2, 0.4), (0.5, 1.2)):
            g.add(sphere((top[0] + dx, top[1] + dy, top[2] - 0.8), 0.95), "c")
        g.add(ellipsoid((5.5, 8.0, 2.3), (1.5, 1.1, 0.8)), "r")
        return g

    for t in range(4):
        m.add_frame(base(t))


@model("2036.sunflower", "Sunflower", NATURE, "video", new=True)
def sunflower(m):
    m.colour("y", "FFC928", "petals")
    m.colour("Y", "FF9F1C", "petal bases")
    m.colour("b", "6B3E1F", "seeds")
    m.colour("B", "A8743A", "seed rings")
    m.colour("g", "4E9E3C", "stem")
    m.colour("l", "7CC957", "leaves")
    m.colour("p", "4C83D6", "pot")
    m.colour("P", "FFFFFF", "pot stripes")
    m.colour("e", "5E3B24", "soil")
    m.fps = 4
    cx, cy = 9.0, 9.0

    def frame(sway):
        g = Grid()
        g.add(cylinder((cx, cy), 4.0, 0, 6.0, r1=5.0), "p")
        g.paint(space(lambda x, y, z: int(z) in (2, 4), (0, 0, 0), (30, 30, 30)), "P", only="p")
        g.add(cylinder((cx, cy), 4.4, 5.0, 6.5), "e")
        head = (cx + sway, cy - 2.5, 22.0)
        g.add(tube([(cx, cy, 6.0), (cx + sway * 0.3, cy - 0.5, 14.0), (head[0], head[1] + 1.5, head[2] - 1.0)], 0.9), "g")
        for side, hz in ((-1, 10.0), (1, 14.0)):
            g.add(oriented_ellipsoid((cx + 3.0 * side, cy - 0.3, hz), (unit((side, 0, 0.5)), (0, 1, 0), unit((-0.5 * side, 0, 1))), (3.2, 1.6, 0.7)), "l")
        axis = unit((0, -1.0, 0.35))
        u = unit(cross(axis, (0, 0, 1)))
        v = cross(u, axis)
        g.add(oriented_ellipsoid(head, (u, v, axis), (3.4, 3.4, 1.3)), "b")
        g.paint(oriented_ellipsoid(head, (u, v, axis), (3.4, 3.4, 1.4)) - oriented_ellipsoid(head, (u, v, axis), (2.4, 2.4, 2.0)), "B")
        for k in range(12):
            phi = 2 * math.pi * k / 12
            r = tuple(math.cos(phi) * u[i] + math.sin(phi) * v[i] for i in range(3))
            t = cross(axis, r)
            centre = tuple(head[i] + 5.2 * r[i] for i in range(3))
            g.add(oriented_ellipsoid(centre, (r, t, axis), (2.4, 1.2, 0.7)), "y")
            g.paint(sphere(tuple(head[i] + 3.6 * r[i] for i in range(3)), 1.0), "Y", only="y")
        return g

    for sway in (0.0, 1.0, 0.0, -1.0):
        m.add_frame(frame(sway))


@model("2037.pinetree", "Snowy Pine", NATURE, "coins:300")
def pine(m):
    m.colour("g", "2F8F5B", "needles")
    m.colour("G", "1F6B43", "needle shade")
    m.colour("w", "F7FBFF", "snow")
    m.colour("t", "7A4B2C", "trunk")
    m.colour("r", "E5473C", "berries")
    m.colour("f", "D95F3B", "fox")
    m.colour("F", "FFF1DE", "fox chest")
    m.colour("k", "2B2328", "fox eyes")
    cx = cy = 10.0
    g = m.frame()
    g.add(cylinder((cx, cy), 10.0, 0, 1.5), "w")
    g.add(cylinder((cx, cy), 1.6, 1.0, 5.0), "t")
    for k, (z0, r) in enumerate(((4.0, 7.5), (9.0, 6.0), (13.5, 4.6), (17.5, 3.2))):
        g.add(cylinder((cx, cy), r, z0, z0 + 6.0, r1=0.6), "g")
    g.recolour(lambda x, y, z, ch: "G" if ch == "g" and ((x // 2) * 3 + (y // 2) * 5 + z) % 4 == 0 else None)
    for (z0, r) in ((4.0, 7.5), (9.0, 6.0), (13.5, 4.6), (17.5, 3.2)):
        g.paint(space(lambda x, y, z, z0=z0, r=r: z0 + 1.5 <= z <= z0 + 3.0 and math.hypot(x - cx, y - cy) > r * 0.75 - 1.3, (0, 0, 0), (30, 30, 30)), "w", only="gG")
    g.add(box((10, 10, 23), (10, 10, 24)), "w")
    for (bx, by) in ((4, 6), (15, 5), (13, 15)):
        g.add(box((bx, by, 1), (bx + 1, by, 1)), "r")
    fx, fy = 16.0, 4.0
    g.add(ellipsoid((fx, fy, 3.0), (1.6, 2.4, 1.6)), "f")
    g.add(sphere((fx, fy - 2.2, 4.8), 1.4), "f")
    g.front_surface("F", lambda x, z: x == 16 and z in (2, 3))
    g.front_surface("k", lambda x, z: x in (15, 16) and z == 5, only="f")
    g.add(tube([(fx, fy + 2.0, 3.0), (fx + 1.5, fy + 3.5, 4.5)], 0.8), "f")


@model("2038.tulips", "Tulip Pot", NATURE, "free", pick=True)
def tulips(m):
    m.colour("r", "E8404F", "red tulip")
    m.colour("y", "FFCE3A", "yellow tulip")
    m.colour("v", "A46AE0", "purple tulip")
    m.colour("g", "4E9E3C", "stems")
    m.colour("l", "86CC5A", "leaves")
    m.colour("t", "E0E7F0", "pot")
    m.colour("T", "5B9BD5", "pot pattern")
    m.colour("e", "6B4426", "soil")
    cx, cy = 10.0, 8.0
    g = m.frame()
    g.add(box((2, 3, 0), (17, 12, 6)), "t")
    g.recolour(lambda x, y, z, ch: "T" if ch == "t" and z in (2, 4) and (x + y) % 3 != 0 else None)
    g.add(box((3, 4, 6), (16, 11, 6)), "e")
    for i, (fx, ch, h, lean) in enumerate(((5.0, "r", 16.0, -1.5), (10.0, "y", 19.0, 0.0), (15.0, "v", 15.0, 1.5), (7.5, "v", 13.0, -0.5), (12.5, "r", 14.0, 0.8))):
        fy = cy + (i % 2) * 1.5
        top = (fx + lean, fy, h)
        g.add(tube([(fx, fy, 6.0), top], 0.55), "g")
        g.add(ellipsoid((top[0], top[1], top[2] + 1.6), (1.8, 1.8, 2.4)) & space(lambda x, y, z, tz=top[2]: z <= tz + 3.2, (0, 0, 0), (30, 30, 30)), ch)
        for side in (-1, 1):
            g.add(tube([(top[0] + 1.1 * side, top[1], top[2] + 2.8), (top[0] + 1.5 * side, top[1], top[2] + 4.0)], 0.5), ch)
        g.add(oriented_ellipsoid((fx + 1.2, fy, 8.5), (unit((0.4, 0, 1)), (0, 1, 0), unit((1, 0, -0.4))), (3.0, 0.9, 0.6)), "l")


# ================================================================ Fantasy & Space


@model("2039.dragon", "Baby Dragon", FANTASY, "coins:900", hot=True)
def dragon(m):
    m.colour("g", "5CC26A", "scales")
    m.colour("y", "F9E27D", "belly")
    m.colour("o", "FF9A3C", "spikes")
    m.colour("w", "7FD6E8", "wings")
    m.colour("W", "3FA3C4", "wing bones")
    m.colour("k", "2B2433", "eyes")
    m.colour("e", "FFFFFF", "eye shine, teeth")
    m.colour("p", "FF8FA8", "cheeks")
    m.colour("r", "B0A8A0", "rock")
    m.colour("f", "FF5A36", "fire")
    m.fps = 6
    cx = 11.0

    def base():
        g = Grid()
        g.add(ellipsoid((cx, 11.0, 1.5), (10.0, 8.5, 2.5)) & space(lambda x, y, z: z >= 0, (-5, -5, 0), (30, 30, 10)), "r")
        g.add(ellipsoid((cx, 11.0, 8.5), (5.0, 5.0, 5.6)), "g")
        g.front_surface("y", lambda x, z: ((x + 0.5 - cx) / 3.0) ** 2 + ((z + 0.5 - 8.0) / 4.2) ** 2 <= 1, only="g")
        g.recolour(lambda x, y, z, ch: "o" if ch == "y" and z % 2 == 0 and False else None)
        for px in (cx - 3.0, cx + 3.0):
            g.add(ellipsoid((px, 7.5, 4.0), (1.8, 2.6, 1.6)), "g")
        g.add(ellipsoid((cx, 8.5, 16.5), (4.8, 4.6, 4.2)), "g")
        g.add(ellipsoid((cx, 4.0, 15.0), (3.0, 2.6, 2.2)), "g")
        eyes(g, (8, 9, 13, 14), (17, 18), only="g")
        g.front_surface("e", lambda x, z: (x, z) in ((8, 18), (13, 18)))
        g.front_surface("p", lambda x, z: x in (7, 15) and z == 15, only="g")
        g.front_surface("k", lambda x, z: x in (10, 12) and z == 15, only="g")
        for side in (-1, 1):
            g.add(tube([(cx + 2.2 * side, 9.5, 19.5), (cx + 3.2 * side, 10.5, 22.5)], [0.9, 0.4]), "o")
        for k in range(5):
            g.add(box((int(cx), 14 + k // 3, 14 - k * 2), (int(cx), 14 + k // 3, 15 - k * 2)), "o")
        tail = [(cx, 15.0, 5.0), (cx + 4.0, 17.5, 3.5), (cx + 8.0, 17.0, 3.0), (cx + 10.0, 14.0, 4.5)]
        g.add(tube(tail, [2.0, 1.5, 1.0, 0.6]), "g")
        g.add(box((int(cx + 10), 13, 5), (int(cx + 11), 13, 6)), "o")
        return g

    def wings(g, flap):
        for side in (-1, 1):
            hinge = (cx + 3.5 * side, 12.5, 11.5)
            wing = space(lambda x, y, z, side=side: abs(y - 12.8) < 0.6 and 0 <= (x - hinge[0]) * side <= 7.0 and hinge[2] - 1 <= z <= hinge[2] + 5.0 - 0.9 * abs(((x - hinge[0]) * side) - 3.5) ** 1.3,
                         (hinge[0] - 8, 11, hinge[2] - 2), (hinge[0] + 8, 14, hinge[2] + 7))
            rot = wing.rotated("y", -flap * side, hinge)
            g.add(rot, "w")
            g.paint(rot & space(lambda x, y, z: round(x - hinge[0]) % 3 == 0, (-5, -5, -5), (40, 40, 40)), "W", only="w")

    for flap in (-20, 10, 35, 10):
        g = base()
        wings(g, flap)
        if flap == 35:
            g.add(tube([(cx, 1.8, 14.6), (cx, -1.5, 15.5)], [0.7, 1.3]), "f")
        m.add_frame(g)


@model("2040.unicorn", "Rainbow Unicorn", FANTASY, "coins:800", new=True)
def unicorn(m):
    m.colour("w", "FFFFFF", "coat")
    m.colour("p", "FF8FC8", "mane")
    m.colour("v", "A77CF0", "mane")
    m.colour("b", "6CC7F0", "mane")
    m.colour("y", "FFD84A", "horn and hooves")
    m.colour("k", "2E2433", "eyes")
    m.colour("r", "FFB3C7", "cheeks and nose")
    m.colour("c", "B8E986", "meadow")
    m.colour("f", "FF6B6B", "flowers")
    cx = 10.0
    g = m.frame()
    ground(g, (cx, 13.0), 10.0, "c", ry=11.0)
    for (fx, fy) in ((3, 5), (17, 20), (16, 6), (4, 19)):
        g.add(box((fx, fy, 1), (fx + 1, fy, 1)), "f")
    for lx in (cx - 2.6, cx + 2.6):
        for ly in (8.5, 18.5):
            g.add(cylinder((lx, ly), 1.5, 1.0, 10.0), "w")
            g.add(cylinder((lx, ly), 1.6, 1.0, 2.5), "y")
    g.add(ellipsoid((cx, 13.5, 12.0), (4.6, 8.0, 4.2)), "w")
    g.add(tube([(cx, 7.5, 13.5), (cx, 5.0, 19.0)], [3.0, 2.4]), "w")
    g.add(ellipsoid((cx, 3.0, 21.0), (2.8, 4.4, 2.8)), "w")
    g.add(ellipsoid((cx, 0.2, 20.0), (2.4, 1.8, 2.0)), "r")
    eyes(g, (7, 12), (21, 22), only="w")
    for side in (-1, 1):
        g.add(tube([(cx + 1.6 * side, 5.0, 23.0), (cx + 1.9 * side, 5.4, 25.5)], [0.8, 0.4]), "w")
    # The horn leans forward over the brow, with a twist of light.
    horn = cylinder((0, 0), 1.2, 0, 6.0, r1=0.25).rotated("x", 25, (0, 0, 0)).moved((cx, 2.4, 23.0))
    g.add(horn, "y")
    colours = "pvb"
    for i in range(9):
        t = i / 8.0
        g.add(sphere((cx + (0.8 if i % 2 else -0.8), 5.8 + 3.0 * t, 24.0 - 11.0 * t), 1.7), colours[i % 3])
    tail = [(cx, 21.5, 13.0), (cx, 24.0, 11.0), (cx + 0.5, 24.5, 7.5), (cx, 23.5, 4.5)]
    for i in range(len(tail) - 1):
        g.add(tube([tail[i], tail[i + 1]], [1.9 - 0.3 * i, 1.6 - 0.3 * i]), colours[i % 3])
    g.front_surface("r", lambda x, z: x in (6, 13) and z == 19, only="w")


@model("2041.robot", "Friendly Robot", FANTASY, "video", hot=True)
def robot(m):
    m.colour("s", "B8C4D6", "body")
    m.colour("S", "8594AD", "joints and plates")
    m.colour("b", "4FC3F7", "screen")
    m.colour("k", "263040", "eyes")
    m.colour("r", "FF5A5F", "buttons and antenna")
    m.colour("y", "FFD54A", "lights")
    m.colour("g", "A5E887", "floor")
    m.colour("G", "7CC96A", "floor tiles")
    m.fps = 6
    cx = 10.0

    def base():
        g = Grid()
        g.add(box((0, 0, 0), (19, 15, 0)), "g")
        g.recolour(lambda x, y, z, ch: "G" if ((x // 3) + (y // 3)) % 2 else None)
        for lx in (cx - 2.5, cx + 1.5):
            g.add(box((int(lx), 6, 1), (int(lx) + 1, 8, 5)), "S")
            g.add(box((int(lx) - 1, 5, 1), (int(lx) + 2, 9, 2)), "s")
        g.add(box((5, 4, 6), (14, 11, 14)), "s")
        g.add(box((7, 3, 8), (12, 3, 12)), "b")
        g.set(8, 3, 10, "y")
        g.set(11, 3, 10, "y")
        for bx in (8, 10):
            g.add(box((bx, 3, 7), (bx + 1, 3, 7)), "r")
        g.add(box((9, 6, 15), (10, 9, 15)), "S")
        g.add(box((5, 4, 16), (14, 11, 22)), "s")
        g.add(box((6, 3, 17), (13, 3, 21)), "b")
        g.add(box((7, 2, 19), (8, 2, 20)), "k")
        g.add(box((11, 2, 19), (12, 2, 20)), "k")
        g.add(box((8, 2, 17), (11, 2, 17)), "k")
        for side in (4, 15):
            g.add(box((side, 6, 18), (side, 9, 20)), "S")
        g.add(box((9, 7, 23), (10, 8, 25)), "S")
        g.add(box((9, 7, 26), (10, 8, 27)), "r")
        return g

    for t in range(4):
        g = base()
        g.add(box((2, 6, 7), (3, 8, 13)), "S")
        g.add(box((2, 6, 6), (3, 8, 6)), "s")
        lift = (0, 40, 80, 40)[t]
        arm = box((16, 6, 7), (17, 8, 13)).rotated("y", -lift, (16.5, 7.0, 13.0))
        g.add(arm, "S")
        g.set(8, 3, 10, "y" if t % 2 == 0 else "b")
        m.add_frame(g)


@model("2042.ufo", "Flying Saucer", FANTASY, "coins:500")
def ufo(m):
    m.colour("s", "B9C6D9", "saucer")
    m.colour("S", "7C8AA3", "saucer rim")
    m.colour("d", "9FE6FF", "dome")
    m.colour("a", "7ED957", "alien")
    m.colour("k", "222831", "alien eyes")
    m.colour("y", "FFE066", "lights")
    m.colour("p", "FF6FB5", "lights")
    m.colour("b", "CDEBFF", "beam")
    m.colour("c", "F5A35C", "cow patches")
    m.colour("w", "FFFFFF", "cow")
    m.fps = 6
    cx = cy = 11.0

    def frame(t):
        g = Grid()
        z0 = 12.0
        g.add(ellipsoid((cx, cy, z0), (10.0, 10.0, 2.4)), "s")
        g.paint(torus((cx, cy, z0), 9.0, 1.6), "S")
        for k in range(12):
            a = 2 * math.pi * k / 12
            g.add(sphere((cx + 9.6 * math.cos(a), cy + 9.6 * math.sin(a), z0), 0.9), "yp"[(k + t) % 2])
        g.add(ellipsoid((cx, cy, z0 + 1.5), (5.0, 5.0, 5.0)) & space(lambda x, y, z: z >= z0 + 1.5, (0, 0, 0), (30, 30, 30)), "d")
        g.add(sphere((cx, cy - 1.0, z0 + 3.5), 2.2), "a")
        g.add(tube([(cx, cy - 1.0, z0 + 5.0), (cx + 1.0, cy - 1.0, z0 + 7.0)], 0.4), "a")
        g.front_surface("k", lambda x, z: x in (9, 12) and z == int(z0) + 4, only="a")
        g.add(cylinder((cx, cy), 2.5, 1.0, z0 - 2.0, r1=1.5), "b")
        cz = 2.0 + t * 0.8
        g.add(ellipsoid((cx, cy, cz + 1.5), (2.4, 1.6, 1.3)), "w")
        g.add(sphere((cx + 2.4, cy, cz + 2.2), 1.0), "w")
        g.paint(sphere((cx - 0.6, cy - 1.5, cz + 2.0), 1.0), "c", only="w")
        g.add(cylinder((cx, cy), 8.0, 0, 1.0), "a")
        return g

    for t in range(4):
        m.add_frame(frame(t))


@model("2043.astronaut", "Little Astronaut", FANTASY, "coins:600", pick=True)
def astronaut(m):
    m.colour("w", "F4F6FA", "suit")
    m.colour("W", "C3CAD6", "suit seams")
    m.colour("v", "3A4A8C", "visor")
    m.colour("V", "8FB8FF", "visor shine")
    m.colour("o", "FF8A3D", "suit trim")
    m.colour("r", "E5473C", "flag")
    m.colour("g", "9A9DA8", "moon")
    m.colour("G", "6F7280", "craters")
    cx = 11.0
    g = m.frame()
    g.add(ellipsoid((cx, 10.0, 0.0), (11.0, 10.0, 2.5)) & space(lambda x, y, z: z >= 0, (-5, -5, 0), (30, 30, 10)), "g")
    for (kx, ky) in ((4, 6), (17, 14), (15, 4)):
        g.paint(sphere((kx, ky, 2.0), 1.6), "G", only="g")
    for lx in (cx - 2.0, cx + 2.0):
        g.add(cylinder((lx, 10.0), 1.5, 2.0, 7.0), "w")
        g.add(cylinder((lx, 9.5), 1.8, 2.0, 3.0), "W")
    g.add(ellipsoid((cx, 10.0, 10.0), (4.2, 3.4, 4.0)), "w")
    g.add(box((int(cx) - 3, 12, 7), (int(cx) + 2, 14, 13)), "W")
    g.paint(space(lambda x, y, z: int(z) == 7, (0, 0, 0), (30, 30, 30)), "o", only="w")
    g.front_surface("o", lambda x, z: x in (10, 11) and z in (10, 11), only="w")
    g.add(sphere((cx, 9.5, 16.5), 4.2), "w")
    g.front_surface("v", lambda x, z: ((x + 0.5 - cx) / 3.0) ** 2 + ((z + 0.5 - 16.8) / 2.3) ** 2 <= 1)
    g.front_surface("V", lambda x, z: (x, z) in ((9, 18), (10, 18)))
    for side in (-1, 1):
        g.add(tube([(cx + 4.0 * side, 10.0, 12.0), (cx + 5.5 * side, 9.0, 8.5)], 1.2), "w")
    g.add(box((17, 8, 2), (17, 8, 16)), "W")
    g.add(box((18, 8, 12), (21, 8, 15)), "r")


@model("2044.planet", "Ringed Planet", FANTASY, "free", new=True)
def planet(m):
    m.colour("o", "F2A65A", "planet")
    m.colour("O", "D9733A", "planet bands")
    m.colour("y", "FFE1A8", "light bands")
    m.colour("r", "B9A6F2", "ring")
    m.colour("R", "8E79E0", "ring stripes")
    m.colour("s", "FFF07A", "stars")
    m.colour("m", "C9CED8", "moon")
    m.fps = 4
    c = (12.0, 12.0, 10.0)

    def frame(t):
        g = Grid()
        g.add(sphere(c, 6.5), "o")
        g.recolour(lambda x, y, z, ch: {0: "O", 2: "y"}.get(int(z + 0.5 * math.sin((x + y) * 0.5 + t)) % 4) if ch == "o" else None)
        ring = (torus((0, 0, 0), 9.0, 2.2, squash=0.25)).rotated("y", 18, (0, 0, 0)).moved(c)
        g.add(ring - sphere(c, 6.6), "r")
        g.paint(((torus((0, 0, 0), 8.6, 0.6, squash=1.0)).rotated("y", 18, (0, 0, 0)).moved(c)), "R", only="r")
        a = math.radians(90 * t + 20)
        g.add(sphere((c[0] + 10.5 * math.cos(a), c[1] + 10.5 * math.sin(a), c[2] + 5.0), 1.5), "m")
        for (sx, sy, sz) in ((1, 3, 18), (21, 20, 19), (3, 20, 2), (22, 2, 4)):
            g.add(box((sx, sy, sz), (sx + 1, sy, sz)), "s")
            g.add(box((sx, sy, sz - 1 + t % 2 * 2), (sx, sy, sz - 1 + t % 2 * 2)), "s")
        return g

    for t in range(4):
        m.add_frame(frame(t))




# ================================================================ More of each


@model("2045.teddy", "Teddy Bear", ANIMALS, "coins:350", new=True)
def teddy(m):
    m.colour("b", "B9814F", "fur")
    m.colour("c", "F1D3A8", "muzzle, tummy and paws")
    m.colour("k", "2B2328", "eyes and nose")
    m.colour("r", "E5473C", "bow")
    m.colour("R", "FFD3D8", "bow dots")
    m.colour("h", "9C6FE0", "heart")
    m.colour("q", "F7EDE0", "blanket")
    m.colour("Q", "8FC9E8", "blanket checks")
    cx = 11.0
    g = m.frame()
    g.add(box((1, 1, 0), (21, 21, 0)), "q")
    g.recolour(lambda x, y, z, ch: "Q" if ch == "q" and ((x // 3) + (y // 3)) % 2 else None)
    g.add(ellipsoid((cx, 12.0, 7.5), (5.6, 5.2, 6.2)), "b")
    g.front_surface("c", lambda x, z: ((x + 0.5 - cx) / 3.2) ** 2 + ((z + 0.5 - 7.0) / 3.8) ** 2 <= 1, only="b")
    for side in (-1, 1):
        g.add(ellipsoid((cx + 3.4 * side, 7.0, 2.4), (2.2, 3.4, 2.0)), "b")
        g.front_surface("c", lambda x, z, side=side: ((x + 0.5 - (cx + 3.4 * side)) / 1.5) ** 2 + ((z + 0.5 - 2.4) / 1.5) ** 2 <= 1, only="b")
        g.add(tube([(cx + 4.8 * side, 11.0, 11.0), (cx + 6.6 * side, 8.5, 7.0)], [1.9, 1.7]), "b")
        g.add(sphere((cx + 4.6 * side, 11.0, 22.0), 2.2), "b")
        g.paint(sphere((cx + 4.6 * side, 9.6, 22.0), 1.4), "c", only="b")
    g.add(sphere((cx, 11.0, 17.0), 5.6), "b")
    g.add(ellipsoid((cx, 6.0, 15.6), (2.8, 1.8, 2.2)), "c")
    g.front_surface("k", lambda x, z: x in (10, 11) and z in (16, 17))
    g.front_surface("k", lambda x, z: x in (8, 13) and z in (18, 19), only="b")
    # A bow under the chin and a heart held in the paws.
    g.add(sphere((cx, 6.5, 12.2), 1.2), "r")
    for side in (-1, 1):
        g.add(ellipsoid((cx + 2.2 * side, 6.8, 12.2), (1.6, 1.0, 1.4)), "r")
    g.set(int(cx) - 3, 5, 12, "R")
    g.set(int(cx) + 2, 5, 12, "R")
    heart = space(lambda x, y, z: 3.5 <= y <= 5.5 and (lambda u, v: (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0)((x - cx) / 2.6, (z - 7.6) / 2.4), (5, 3, 4), (17, 6, 11))
    g.add(heart, "h")


@model("2046.seahorse", "Seahorse", OCEAN, "coins:400")
def seahorse(m):
    m.colour("o", "FFA93A", "body")
    m.colour("O", "E0712A", "ridges")
    m.colour("y", "FFE08A", "belly")
    m.colour("f", "7FD3E8", "fin")
    m.colour("k", "2B2430", "eye")
    m.colour("g", "4FAE6A", "seaweed")
    m.colour("G", "2F8A55", "seaweed shade")
    m.colour("s", "F2D8A7", "sand")
    m.colour("p", "FF8FB0", "shell")
    m.fps = 5
    cx, cy = 10.0, 9.0

    def frame(t):
        g = Grid()
        g.add(cylinder((cx, cy), 9.0, 0, 1.0, ry=8.0), "s")
        g.add(ellipsoid((4.0, 4.0, 1.2), (1.6, 1.2, 0.9)), "p")
        for k, (wx, wy, h) in enumerate(((3.5, 12.0, 16), (16.5, 13.0, 12), (15.5, 5.0, 9))):
            pts = [(wx + 1.2 * math.sin(i * 0.9 + t * math.pi / 2 + k), wy, 1.0 + i * h / 6.0) for i in range(7)]
            g.add(tube(pts, 0.8), "g" if k % 2 == 0 else "G")
        bob = (0, 1, 2, 1)[t]
        body = []
        for i in range(10):
            u = i / 9.0
            body.append((cx + 2.2 * math.sin(u * math.pi * 1.1), cy, 19.0 + bob - 15.0 * u + 5.0 * u * u))
        g.add(tube(body[:7], [2.4, 3.0, 3.2, 3.0, 2.6, 2.0, 1.5]), "o")
        # The tail curls forward under the belly.
        curl = [(cx + 2.4 + 2.4 * math.cos(a), cy, 6.0 + bob + 2.4 * math.sin(a)) for a in [math.radians(d) for d in (180, 230, 290, 350, 40, 90)]]
        g.add(tube([body[6]] + curl, [1.4, 1.2, 1.0, 0.9, 0.8, 0.7, 0.6]), "o")
        g.paint(space(lambda x, y, z: x < cx - 0.6 and z < 16 + bob, (0, 0, 0), (30, 30, 30)), "y", only="o")
        g.recolour(lambda x, y, z, ch: "O" if ch == "o" and z % 3 == 0 and x > cx else None)
        head = (cx - 0.5, cy, 21.0 + bob)
        g.add(sphere(head, 2.6), "o")
        g.add(tube([(head[0] - 1.5, cy, head[2] - 0.5), (head[0] - 5.0, cy, head[2] - 1.2)], [1.3, 0.9]), "o")
        g.add(tube([(head[0] + 1.0, cy, head[2] + 2.0), (head[0] + 2.5, cy, head[2] + 3.5)], 0.7), "O")
        g.add(oriented_ellipsoid((cx + 3.6, cy, 14.0 + bob), ((0, 0, 1), (0, 1, 0), (1, 0, 0)), (2.4, 0.6, 1.6)), "f")
        for yy in (int(cy) - 3, int(cy) + 2):
            for zz in (int(head[2]), int(head[2]) + 1):
                if (int(head[0]), yy, zz) in g.cells:
                    g.cells[(int(head[0]), yy, zz)] = "k"
        return g

    for t in range(4):
        m.add_frame(frame(t))


@model("2047.treehouse", "Treehouse", PLACES, "coins:900", pick=True)
def treehouse(m):
    m.colour("t", "8B5A35", "trunk")
    m.colour("T", "6A4226", "bark")
    m.colour("l", "5DB347", "leaves")
    m.colour("L", "3F8F3A", "leaf shade")
    m.colour("w", "D9A066", "planks")
    m.colour("W", "B07A45", "plank seams")
    m.colour("r", "3D7FC9", "roof")
    m.colour("R", "2A5C99", "roof edge")
    m.colour("b", "A8DDF5", "window")
    m.colour("y", "FFD54A", "lantern and flag")
    m.colour("g", "9FD36A", "grass")
    cx = cy = 13.0
    g = m.frame()
    ground(g, (cx, cy), 13.0, "g")
    g.add(cylinder((cx, cy), 3.0, 1.0, 24.0, r1=2.2), "t")
    for k in range(4):
        a = 2 * math.pi * k / 4 + 0.4
        g.add(tube([(cx, cy, 2.0), (cx + 5.0 * math.cos(a), cy + 5.0 * math.sin(a), 1.0)], [1.6, 0.9]), "t")
    g.recolour(lambda x, y, z, ch: "T" if ch == "t" and (x + y + z) % 3 == 0 else None)
    for (bx, by, bz, r) in ((cx, cy, 27.0, 8.0), (cx + 6.0, cy + 2.0, 24.0, 5.5), (cx - 6.0, cy + 1.0, 25.0, 5.5), (cx, cy + 4.0, 31.0, 5.0)):
        g.add(sphere((bx, by, bz), r), "l")
    g.recolour(lambda x, y, z, ch: "L" if ch == "l" and ((x // 2) + (y // 2) + (z // 2)) % 4 == 0 else None)
    # The platform and hut, in front of the crown.
    g.add(box((5, 4, 12), (21, 17, 12)), "w")
    g.recolour(lambda x, y, z, ch: "W" if ch == "w" and z == 12 and x % 3 == 0 else None)
    for (px, py) in ((5, 4), (21, 4), (5, 17), (21, 17)):
        g.add(box((px, py, 13), (px, py, 15)), "W")
    g.add(box((5, 4, 15), (21, 4, 15)), "W")
    g.add(box((7, 6, 13), (18, 14, 19)), "w")
    g.recolour(lambda x, y, z, ch: "W" if ch == "w" and z > 12 and z % 2 == 0 else None)
    for z in range(20, 25):
        d = z - 20
        g.add(box((6, 5 + d, z), (19, 15 - d, z)), "r")
    g.paint(box((0, 0, 20), (30, 30, 20)), "R", only="r")
    g.carve(box((11, 6, 13), (13, 6, 17)))
    g.add(box((11, 7, 13), (13, 7, 17)), "W")
    g.add(box((8, 6, 16), (9, 6, 17)), "b")
    g.add(box((16, 6, 16), (17, 6, 17)), "b")
    for z in range(1, 12):
        g.set(4, 3, z, "W")
        g.set(7, 3, z, "W")
        if z % 2 == 0:
            g.set(5, 3, z, "W")
            g.set(6, 3, z, "W")
    g.add(box((20, 4, 16), (20, 4, 18)), "y")
    g.add(box((19, 6, 25), (19, 6, 28)), "W")
    g.add(box((20, 6, 27), (21, 6, 28)), "y")


@model("2048.icecreamvan", "Ice Cream Van", VEHICLES, "video", new=True)
def icecream_van(m):
    m.colour("w", "FFF8F0", "body")
    m.colour("p", "FF8FC0", "stripes and awning")
    m.colour("b", "9FDCF7", "windows")
    m.colour("k", "2E2C33", "tyres")
    m.colour("s", "C9CED8", "hubs")
    m.colour("c", "E0A35E", "cone")
    m.colour("y", "FFE38A", "vanilla")
    m.colour("m", "8FE3B0", "mint")
    m.colour("a", "8A8F99", "road")
    m.colour("r", "E5473C", "cherry")
    g = m.frame()
    g.add(box((0, 0, 0), (29, 13, 0)), "a")
    g.add(box((2, 2, 2), (22, 11, 12)), "w")
    g.add(box((23, 2, 2), (27, 11, 8)), "w")
    g.add(box((23, 3, 6), (24, 10, 10)) & space(lambda x, y, z: x <= 23.0 + (10.5 - z) * 0.6, (22, 0, 0), (30, 20, 20)), "w")
    g.paint(box((27, 3, 5), (27, 10, 7)), "b")
    g.paint(box((23, 2, 6), (25, 2, 8)), "b")
    g.paint(box((23, 11, 6), (25, 11, 8)), "b")
    g.paint(box((0, 0, 4), (30, 20, 4)), "p")
    g.paint(box((6, 2, 6), (17, 2, 10)), "b")
    for x in range(5, 19, 2):
        g.add(box((x, 0, 11), (x, 1, 11)), "p")
        g.add(box((x + 1, 0, 11), (x + 1, 1, 11)), "w")
    g.add(box((5, 2, 13), (19, 11, 13)), "p")
    cone = (12.0, 6.5)
    g.add(cylinder(cone, 0.6, 14.0, 19.0, r1=2.4), "c")
    g.add(sphere((cone[0], cone[1], 20.0), 2.6), "m")
    g.add(sphere((cone[0], cone[1], 22.5), 2.2), "y")
    g.add(sphere((cone[0], cone[1], 24.6), 0.9), "r")
    wheels(g, (7.0, 23.0), (2.0, 11.0), 2.8, 2.8, "k", "s")


@model("2049.snowman", "Snowman", NATURE, "free", hot=True)
def snowman(m):
    m.colour("w", "F7FBFF", "snow")
    m.colour("W", "CFE3F5", "snow shade")
    m.colour("k", "2B2A33", "hat, eyes and buttons")
    m.colour("o", "FF8A2B", "carrot nose")
    m.colour("r", "E5473C", "scarf")
    m.colour("R", "3FA34D", "scarf stripes")
    m.colour("t", "7A4B2C", "arms")
    m.colour("h", "A07ADF", "hat band")
    m.fps = 4
    cx = cy = 10.0

    def frame(t):
        g = Grid()
        g.add(cylinder((cx, cy), 10.0, 0, 1.0), "W")
        g.add(sphere((cx, cy, 6.0), 5.5), "w")
        g.add(sphere((cx, cy, 13.5), 4.2), "w")
        g.add(sphere((cx, cy, 19.5), 3.3), "w")
        g.recolour(lambda x, y, z, ch: "W" if ch == "w" and y > cy + 2.5 and (x + z) % 2 == 0 else None)
        for z in (6, 9, 13):
            g.front_surface("k", lambda x, zz, z=z: x in (9, 10) and zz == z, only="w")
        eyes(g, (8, 11), (20,), only="w")
        g.add(cylinder((0, 0), 0.9, 0, 3.5, r1=0.3).rotated("x", 90, (0, 0, 0)).moved((cx, cy - 3.0, 19.0)), "o")
        g.add(torus((cx, cy, 16.6), 3.4, 0.9), "r")
        g.recolour(lambda x, y, z, ch: "R" if ch == "r" and (x + y) % 4 == 0 else None)
        g.add(box((11, 6, 12), (12, 6, 16)), "r")
        tilt = (0, 8, 16, 8)[t]
        hat = cylinder((cx, cy), 3.6, 22.0, 23.0) | cylinder((cx, cy), 2.4, 23.0, 27.0)
        band = cylinder((cx, cy), 2.5, 23.0, 24.0)
        g.add(hat.rotated("x", -tilt, (cx, cy, 22.0)), "k")
        g.paint(band.rotated("x", -tilt, (cx, cy, 22.0)), "h", only="k")
        for side in (-1, 1):
            g.add(tube([(cx + 3.6 * side, cy, 14.0), (cx + 8.0 * side, cy, 17.0 + (t % 2) * side)], 0.6), "t")
        return g

    for t in range(4):
        m.add_frame(frame(t))



# ================================================================ main


def unlock_fields(unlock):
    if unlock.startswith("coins:"):
        return unlock.split(":", 1)[1], 0
    if unlock == "video":
        return "0", 1
    if unlock == "free":
        return "0", 2
    raise ValueError("unlock must be coins:N, video or free, not %r" % unlock)


def catalog_json(metas):
    models = []
    for meta in metas:
        price, kind = unlock_fields(meta["unlock"])
        entry = {"id": meta["id"], "price": price, "unLockType": kind, "tags": ["New"] if meta["new"] else [],
                 "category": meta["category"]}
        models.append(entry)
    ids = [meta["id"] for meta in metas]
    groups = [
        (GROUP_HOT, "Hot", [m["id"] for m in metas if m["hot"]]),
        (GROUP_NEW, "New", [m["id"] for m in metas if m["new"]]),
        (GROUP_PICKS, "Editor's choice", [m["id"] for m in metas if m["pick"]]),
        (GROUP_FREE, "Free", [m["id"] for m in metas if m["unlock"] == "free"]),
    ]
    groups = [g for g in groups if g[2]]
    modules = [{"moduleId": RECOMMEND, "moduleName": "Recommend", "childmodules": [g[0] for g in groups]}]
    for gid, name, contents in groups:
        modules.append({"moduleId": gid, "moduleName": name, "moduleNames": MODULE_NAMES[gid], "contents": contents})
    cats = [c for c in CATEGORIES if any(m["category"] == c[0] for m in metas)]
    modules.append({"moduleId": DISCOVER, "moduleName": "Discover", "childmodules": [c[0] for c in cats]})
    for cid, name, _ in cats:
        modules.append({"moduleId": cid, "moduleName": name, "moduleNames": MODULE_NAMES[cid],
                        "banner": "banners/%s.svg" % cid,
                        "contents": [m["id"] for m in metas if m["category"] == cid]})
    # The update notice shows the newest models.
    newest = [m["id"] for m in metas if m["new"]][-6:] or ids[-6:]
    modules.append({"moduleId": UPDATE, "moduleName": "Update", "contents": newest})
    doc = {"version": 1, "models": models, "modules": modules, "aliases": ALIASES}
    lines = ['{', '  "version": 1,', '  "models": [']
    lines.append(",\n".join("    " + json.dumps(e) for e in models))
    lines.append('  ],')
    lines.append('  "modules": [')
    lines.append(",\n".join("    " + json.dumps(e, ensure_ascii=False) for e in modules))
    lines.append('  ],')
    lines.append('  "aliases": ' + json.dumps(ALIASES))
    lines.append('}')
    text = "\n".join(lines) + "\n"
    assert json.loads(text) == doc
    return text


def banner_svg(cid, colours, model_ids):
    """A category banner: the category's gradient, soft bubbles and up to
    three of its models on white cards (the previews the pack step makes,
    found beside the banner while it is rendered)."""
    w, h = 960, 400
    top, bottom = colours
    out = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" viewBox="0 0 %d %d">' % (w, h, w, h),
           '  <!-- generated by tools/models/make_catalog.py; pictures are the served previews -->',
           '  <defs>',
           '    <linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">',
           '      <stop offset="0" stop-color="#%s"/>' % top,
           '      <stop offset="1" stop-color="#%s"/>' % bottom,
           '    </linearGradient>',
           '    <filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">',
           '      <feDropShadow dx="0" dy="8" stdDeviation="10" flood-color="#000000" flood-opacity="0.18"/>',
           '    </filter>']
    cards = []
    n = len(model_ids[:3])
    size = 250
    gap = (w - n * size) / (n + 1)
    for i, mid in enumerate(model_ids[:3]):
        x = gap + i * (size + gap)
        y = (h - size) / 2 + (-14 if i % 2 else 14)
        rot = (-5, 4, -3)[i]
        out.append('    <clipPath id="c%d"><rect x="%g" y="%g" width="%d" height="%d" rx="28"/></clipPath>' % (i, x + 12, y + 12, size - 24, size - 24))
        cards.append('  <g transform="rotate(%d %g %g)">' % (rot, x + size / 2, y + size / 2))
        cards.append('    <rect x="%g" y="%g" width="%d" height="%d" rx="36" fill="#FFFFFF" filter="url(#shadow)"/>' % (x, y, size, size))
        # The previews leave a margin round the model; drawn a little
        # larger, the card's clip trims it.
        pic = (size - 24) * 1.2
        cards.append('    <image x="%g" y="%g" width="%g" height="%g" xlink:href="previews/%s.png" clip-path="url(#c%d)"/>' %
                     (x + size / 2 - pic / 2, y + size / 2 - pic / 2, pic, pic, mid, i))
        cards.append('  </g>')
    out.append('  </defs>')
    out.append('  <rect width="%d" height="%d" rx="48" fill="url(#bg)"/>' % (w, h))
    seed = int(cid)
    for k in range(9):
        seed = (seed * 1103515245 + 12345) % 2147483648
        bx = seed % w
        seed = (seed * 1103515245 + 12345) % 2147483648
        by = seed % h
        r = 18 + (seed >> 8) % 60
        out.append('  <circle cx="%d" cy="%d" r="%d" fill="#FFFFFF" fill-opacity="0.%d"/>' % (bx, by, r, 12 + k % 3 * 6))
    out.extend(cards)
    out.append('</svg>')
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description="Write the catalog's models, catalog.json and banners.")
    ap.add_argument("ids", nargs="*", help="model ids (default: all)")
    ap.add_argument("--out", default=OUT, help="catalog source folder (default: content/catalog)")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a file is stale")
    ap.add_argument("--islands", action="store_true", help="list the one-voxel islands per colour")
    a = ap.parse_args()
    models_dir = os.path.join(a.out, "models")
    banners_dir = os.path.join(a.out, "banners")
    if not a.check:
        os.makedirs(models_dir, exist_ok=True)
        os.makedirs(banners_dir, exist_ok=True)
    bad = 0
    files = {}   # path -> text the generator makes
    print(TABLE_HEADER)
    metas = [meta for _, meta in MODELS]
    for fn, meta in MODELS:
        if a.ids and meta["id"] not in a.ids:
            continue
        m = make(fn, meta)
        line, notes = table_row(m, (MIN_VOXELS, MAX_VOXELS), (MIN_COLOURS, MAX_COLOURS), a.islands)
        text = m.text().replace("make_models.py", "make_catalog.py")
        files[os.path.join(models_dir, m.ident + ".kvox")] = text
        bad += bool(notes)
        print(line)
    ids = [meta["id"] for meta in metas]
    if len(set(ids)) != len(ids) or len({i.split(".")[0] for i in ids}) != len(ids):
        print("model ids or numbers repeat")
        bad += 1
    if not a.ids:
        files[os.path.join(a.out, "catalog.json")] = catalog_json(metas)
        for cid, _, colours in CATEGORIES:
            members = [meta["id"] for meta in metas if meta["category"] == cid]
            if members:
                files[os.path.join(banners_dir, cid + ".svg")] = banner_svg(cid, colours, members)
        # A model or banner the generator no longer makes is stale too.
        for folder, ext in ((models_dir, ".kvox"), (banners_dir, ".svg")):
            if os.path.isdir(folder):
                for name in sorted(os.listdir(folder)):
                    path = os.path.join(folder, name)
                    if name.endswith(ext) and path not in files:
                        if a.check:
                            print("stale: %s is not made by the generator" % os.path.relpath(path))
                            bad += 1
                        else:
                            os.remove(path)
    for path, text in files.items():
        if a.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        print("stale: %s differs from the generator" % os.path.relpath(path))
                        bad += 1
            except OSError:
                print("missing: " + os.path.relpath(path))
                bad += 1
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
