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
from kvox import (Grid, Model, box, cross, cylinder, ellipsoid, oriented_ellipsoid, single_islands, space,  # noqa: E402,F401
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
        g.recolour(lambda x, y, z, ch: "G" if (x * 7 + y * 3) % 11 == 0 else None)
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
        (GROUP_PICKS, "Picks", [m["id"] for m in metas if m["pick"]]),
        (GROUP_FREE, "Free", [m["id"] for m in metas if m["unlock"] == "free"]),
    ]
    groups = [g for g in groups if g[2]]
    modules = [{"moduleId": RECOMMEND, "moduleName": "Recommend", "childmodules": [g[0] for g in groups]}]
    for gid, name, contents in groups:
        modules.append({"moduleId": gid, "moduleName": name, "contents": contents})
    cats = [c for c in CATEGORIES if any(m["category"] == c[0] for m in metas)]
    modules.append({"moduleId": DISCOVER, "moduleName": "Discover", "childmodules": [c[0] for c in cats]})
    for cid, name, _ in cats:
        modules.append({"moduleId": cid, "moduleName": name, "banner": "banners/%s.svg" % cid,
                        "contents": [m["id"] for m in metas if m["category"] == cid]})
    # The update notice shows the newest models.
    newest = [m["id"] for m in metas if m["new"]][-6:] or ids[-6:]
    modules.append({"moduleId": UPDATE, "moduleName": "Update", "contents": newest})
    doc = {"version": 1, "models": models, "modules": modules, "aliases": ALIASES}
    lines = ['{', '  "version": 1,', '  "models": [']
    lines.append(",\n".join("    " + json.dumps(e) for e in models))
    lines.append('  ],')
    lines.append('  "modules": [')
    lines.append(",\n".join("    " + json.dumps(e) for e in modules))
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
        cards.append('    <image x="%g" y="%g" width="%d" height="%d" xlink:href="previews/%s.png" clip-path="url(#c%d)"/>' %
                     (x + 12, y + 12, size - 24, size - 24, mid, i))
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
    print("%-20s %7s %7s %6s %7s %6s  %s" % ("id", "voxels", "colours", "frames", "islands", "dE", "size"))
    metas = [meta for _, meta in MODELS]
    for fn, meta in MODELS:
        if a.ids and meta["id"] not in a.ids:
            continue
        m = make(fn, meta)
        s = m.stats()
        notes = []
        if not MIN_VOXELS <= s["voxels"] <= MAX_VOXELS:
            notes.append("visible voxels outside %d..%d" % (MIN_VOXELS, MAX_VOXELS))
        if not MIN_COLOURS <= s["colours"] <= MAX_COLOURS:
            notes.append("colours outside %d..%d" % (MIN_COLOURS, MAX_COLOURS))
        text = m.text().replace("make_models.py", "make_catalog.py")
        files[os.path.join(models_dir, m.ident + ".kvox")] = text
        bad += bool(notes)
        print("%-20s %7d %7d %6d %7d %6.1f  %s %s" % (m.ident, s["voxels"], s["colours"], s["frames"], s["islands"],
                                                     s["min_delta"], "x".join(map(str, s["size"])),
                                                     "  <- " + "; ".join(notes) if notes else ""))
        if a.islands:
            detail = {}
            single_islands(m.frames[0].visible(), m.colours, detail)
            print("    islands: " + ", ".join("%s %s %d" % (ch, m.colours[ch][1], n) for ch, n in sorted(detail.items())))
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
