"""Building blocks for our authored voxel models and the .kvox writer.

Coordinates are those of the .kvox format: x to the right as the viewer sees
the model, y from the front (y = 0, facing the viewer) to the back, z up.
A voxel (x, y, z) is the unit cell whose centre is (x + .5, y + .5, z + .5);
shapes are tested at voxel centres.

    m = Model("1001.cat", "Happy Cat")
    m.colour("o", "E8913A", "fur")
    g = m.frame()                       # frame 0, the model to colour
    g.add(ellipsoid((10, 10, 8), (6, 5, 7)), "o")
    g.paint(box((4, 0, 0), (16, 3, 4)), "w")   # recolour what is already there
    m.add_frame(variant)                # more frames make the animation
    m.write("content/models")           # content/models/1001.cat.kvox
"""

import math
import os

# ---------------------------------------------------------------- shapes


class Shape:
    """A solid: a test on points plus a bounding box (lo, hi) that holds it."""

    def __init__(self, test, lo, hi):
        self.test = test
        self.lo = tuple(float(v) for v in lo)
        self.hi = tuple(float(v) for v in hi)

    def __contains__(self, p):
        return self.test(p)

    def __or__(self, other):
        a, b = self, other
        return Shape(lambda p: a.test(p) or b.test(p),
                     [min(a.lo[i], b.lo[i]) for i in range(3)],
                     [max(a.hi[i], b.hi[i]) for i in range(3)])

    def __and__(self, other):
        a, b = self, other
        return Shape(lambda p: a.test(p) and b.test(p),
                     [max(a.lo[i], b.lo[i]) for i in range(3)],
                     [min(a.hi[i], b.hi[i]) for i in range(3)])

    def __sub__(self, other):
        a, b = self, other
        return Shape(lambda p: a.test(p) and not b.test(p), a.lo, a.hi)

    def where(self, cond):
        """This shape limited to the points where cond(x, y, z) holds."""
        a = self
        return Shape(lambda p: a.test(p) and cond(*p), a.lo, a.hi)

    def moved(self, d):
        a = self
        return Shape(lambda p: a.test((p[0] - d[0], p[1] - d[1], p[2] - d[2])),
                     [a.lo[i] + d[i] for i in range(3)], [a.hi[i] + d[i] for i in range(3)])

    def rotated(self, axis, degrees, pivot):
        """Turned about an axis ("x", "y" or "z") through pivot; positive
        angles turn right-handed (from y towards z about x, z towards x about
        y, x towards y about z)."""
        a = self
        fwd = _rotation(axis, degrees)
        inv = _rotation(axis, -degrees)
        corners = [(x, y, z) for x in (a.lo[0], a.hi[0]) for y in (a.lo[1], a.hi[1]) for z in (a.lo[2], a.hi[2])]
        moved = [_add(_apply(fwd, _sub(c, pivot)), pivot) for c in corners]
        lo = [min(c[i] for c in moved) for i in range(3)]
        hi = [max(c[i] for c in moved) for i in range(3)]
        return Shape(lambda p: a.test(_add(_apply(inv, _sub(p, pivot)), pivot)), lo, hi)

    def mirrored_x(self, cx):
        """Mirror image across the plane x = cx."""
        a = self
        return Shape(lambda p: a.test((2 * cx - p[0], p[1], p[2])),
                     [2 * cx - a.hi[0], a.lo[1], a.lo[2]], [2 * cx - a.lo[0], a.hi[1], a.hi[2]])

    def symmetric_x(self, cx):
        """This shape together with its mirror image across x = cx."""
        return self | self.mirrored_x(cx)


def _rotation(axis, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    if axis == "x":
        return ((1, 0, 0), (0, c, -s), (0, s, c))
    if axis == "y":
        return ((c, 0, s), (0, 1, 0), (-s, 0, c))
    if axis == "z":
        return ((c, -s, 0), (s, c, 0), (0, 0, 1))
    raise ValueError("axis must be x, y or z")


def _apply(m, v):
    return tuple(m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] for i in range(3))


def _add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def box(lo, hi):
    """Voxels lo..hi inclusive (integer voxel coordinates)."""
    l = tuple(float(v) for v in lo)
    h = tuple(float(v) + 1 for v in hi)
    return Shape(lambda p: all(l[i] <= p[i] <= h[i] for i in range(3)), l, h)


def ellipsoid(c, r):
    """Centre and radii in space coordinates (a voxel centre is at +.5)."""
    cx, cy, cz = c
    rx, ry, rz = r
    return Shape(lambda p: ((p[0] - cx) / rx) ** 2 + ((p[1] - cy) / ry) ** 2 + ((p[2] - cz) / rz) ** 2 <= 1.0,
                 (cx - rx, cy - ry, cz - rz), (cx + rx, cy + ry, cz + rz))


def sphere(c, r):
    return ellipsoid(c, (r, r, r))


def cylinder(c, r, z0, z1, r1=None, ry=None):
    """Upright (elliptic) cylinder or cone frustum around (c[0], c[1]) from
    height z0 to z1; the radius goes from r at z0 to r1 at z1; ry makes the
    section an ellipse (y radius at z0, scaled like r)."""
    cx, cy = c
    top = r if r1 is None else r1
    ratio = 1.0 if ry is None else ry / r

    def test(p):
        if not (z0 <= p[2] <= z1):
            return False
        t = (p[2] - z0) / (z1 - z0) if z1 > z0 else 0.0
        rad = r + (top - r) * t
        return (p[0] - cx) ** 2 + ((p[1] - cy) / ratio) ** 2 <= rad * rad

    m = max(r, top)
    return Shape(test, (cx - m, cy - m * ratio, z0), (cx + m, cy + m * ratio, z1))


def tube(points, r):
    """Round tube along a polyline of space points (radius r, or a list of
    radii, one per point)."""
    radii = r if isinstance(r, (list, tuple)) else [r] * len(points)
    segs = list(zip(points, points[1:], radii, radii[1:]))

    def test(p):
        for a, b, ra, rb in segs:
            ab = _sub(b, a)
            ap = _sub(p, a)
            l2 = ab[0] ** 2 + ab[1] ** 2 + ab[2] ** 2
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / l2))
            q = (a[0] + ab[0] * t, a[1] + ab[1] * t, a[2] + ab[2] * t)
            rr = ra + (rb - ra) * t
            if (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2 <= rr * rr:
                return True
        return False

    m = max(radii)
    lo = [min(pt[i] for pt in points) - m for i in range(3)]
    hi = [max(pt[i] for pt in points) + m for i in range(3)]
    return Shape(test, lo, hi)


def torus(c, R, r, squash=1.0):
    """Ring lying flat around the vertical axis through c; squash < 1
    flattens its section vertically."""
    cx, cy, cz = c

    def test(p):
        d = math.hypot(p[0] - cx, p[1] - cy) - R
        return d * d + ((p[2] - cz) / squash) ** 2 <= r * r

    return Shape(test, (cx - R - r, cy - R - r, cz - r * squash), (cx + R + r, cy + R + r, cz + r * squash))


def space(cond, lo, hi):
    """Any test cond(x, y, z) within a box of space coordinates."""
    return Shape(lambda p: cond(*p), lo, hi)


# ---------------------------------------------------------------- grids


NEIGHBOURS = ((-1, 0, 0), (1, 0, 0), (0, -1, 0), (0, 1, 0), (0, 0, -1), (0, 0, 1))


class Grid:
    """One frame: voxel (x, y, z) -> colour character."""

    def __init__(self, cells=None):
        self.cells = dict(cells or {})

    def copy(self):
        return Grid(self.cells)

    def _each(self, shape):
        lo = [math.floor(v) - 1 for v in shape.lo]
        hi = [math.ceil(v) + 1 for v in shape.hi]
        for x in range(lo[0], hi[0] + 1):
            for y in range(lo[1], hi[1] + 1):
                for z in range(lo[2], hi[2] + 1):
                    if shape.test((x + 0.5, y + 0.5, z + 0.5)):
                        yield (x, y, z)

    def add(self, shape, ch):
        """Fill the shape with a colour (over whatever is there)."""
        for v in self._each(shape):
            self.cells[v] = ch
        return self

    def under(self, shape, ch):
        """Fill only the empty cells of the shape."""
        for v in self._each(shape):
            self.cells.setdefault(v, ch)
        return self

    def paint(self, shape, ch, only=None):
        """Recolour the filled cells inside the shape (only those of the
        colours in `only`, when given)."""
        for v in self._each(shape):
            if v in self.cells and (only is None or self.cells[v] in only):
                self.cells[v] = ch
        return self

    def carve(self, shape):
        for v in self._each(shape):
            self.cells.pop(v, None)
        return self

    def set(self, x, y, z, ch):
        self.cells[(x, y, z)] = ch
        return self

    def recolour(self, fn):
        """fn(x, y, z, ch) -> new character, None to keep, "." to remove."""
        for v, ch in list(self.cells.items()):
            new = fn(v[0], v[1], v[2], ch)
            if new == ".":
                del self.cells[v]
            elif new is not None:
                self.cells[v] = new
        return self

    def front_surface(self, ch, cond, only=None):
        """Recolour the frontmost filled cell (smallest y) of every column
        (x, z) where cond(x, z) holds: for faces and markings drawn onto
        a rounded front."""
        best = {}
        for (x, y, z) in self.cells:
            if cond(x, z) and ((x, z) not in best or y < best[(x, z)]):
                best[(x, z)] = y
        for (x, z), y in best.items():
            if only is None or self.cells[(x, y, z)] in only:
                self.cells[(x, y, z)] = ch
        return self

    def rotated(self, axis, degrees, pivot):
        """A copy turned about an axis through pivot (space coordinates), each
        new cell taking the colour of the cell its centre came from."""
        shape_cells = self.cells
        inv = _rotation(axis, -degrees)
        fwd = _rotation(axis, degrees)
        pts = [_add(_apply(fwd, _sub((x + 0.5, y + 0.5, z + 0.5), pivot)), pivot) for (x, y, z) in shape_cells]
        out = Grid()
        if not pts:
            return out
        lo = [math.floor(min(p[i] for p in pts)) - 1 for i in range(3)]
        hi = [math.ceil(max(p[i] for p in pts)) + 1 for i in range(3)]
        for x in range(lo[0], hi[0] + 1):
            for y in range(lo[1], hi[1] + 1):
                for z in range(lo[2], hi[2] + 1):
                    s = _add(_apply(inv, _sub((x + 0.5, y + 0.5, z + 0.5), pivot)), pivot)
                    src = (math.floor(s[0]), math.floor(s[1]), math.floor(s[2]))
                    if src in shape_cells:
                        out.cells[(x, y, z)] = shape_cells[src]
        return out

    def moved(self, dx, dy, dz):
        return Grid({(x + dx, y + dy, z + dz): ch for (x, y, z), ch in self.cells.items()})

    def merged(self, other):
        """This grid with another one drawn over it."""
        g = self.copy()
        g.cells.update(other.cells)
        return g

    def visible(self):
        """The cells with at least one face not covered by a neighbour."""
        out = {}
        for (x, y, z), ch in self.cells.items():
            for dx, dy, dz in NEIGHBOURS:
                if (x + dx, y + dy, z + dz) not in self.cells:
                    out[(x, y, z)] = ch
                    break
        return out


# ---------------------------------------------------------------- models


class Model:
    def __init__(self, ident, title):
        self.ident = ident
        self.title = title
        self.colours = {}        # character -> (RRGGBB, note), in definition order
        self.frames = []
        self.fps = None
        self.info = []           # (name, value) pose lines

    def colour(self, ch, rgb, note=""):
        if ch in self.colours or ch in ".# " or len(ch) != 1:
            raise ValueError("bad or repeated colour character %r in %s" % (ch, self.ident))
        self.colours[ch] = (rgb.upper(), note)

    def frame(self):
        g = Grid()
        self.frames.append(g)
        return g

    def add_frame(self, grid):
        self.frames.append(grid)
        return grid

    # ------------------------------------------------------------ checks

    def stats(self):
        g = self.frames[0]
        vis = g.visible()
        rgbs = {self.colours[ch][0] for ch in vis.values()}
        return {
            "voxels": len(vis),
            "colours": len(rgbs),
            "frames": len(self.frames) if len(self.frames) > 1 else 0,
            "islands": single_islands(vis, self.colours),
            "min_delta": min_colour_distance(rgbs),
            "size": self.extent(),
        }

    def extent(self):
        lo, hi = self._bounds()
        return tuple(hi[i] - lo[i] + 1 for i in range(3))

    def _bounds(self):
        pts = [v for g in self.frames for v in g.cells]
        lo = [min(p[i] for p in pts) for i in range(3)]
        hi = [max(p[i] for p in pts) for i in range(3)]
        return lo, hi

    # ------------------------------------------------------------ writing

    def text(self):
        for g in self.frames:
            for ch in g.cells.values():
                if ch not in self.colours:
                    raise ValueError("%s uses undefined colour %r" % (self.ident, ch))
        lo, hi = self._bounds()
        w, d, h = (hi[i] - lo[i] + 1 for i in range(3))
        used = {ch for g in self.frames for ch in g.cells.values()}

        def layer_rows(g, z):
            rows = []
            for y in range(d - 1, -1, -1):
                rows.append("".join(g.cells.get((x + lo[0], y + lo[1], z + lo[2]), ".") for x in range(w)))
            return rows

        out = ["# %s: generated by tools/models/make_models.py (edit the generator, then run it)" % self.ident,
               "kvox 1",
               "title " + self.title,
               "size %d %d %d" % (w, d, h)]
        for name, value in self.info:
            out.append("info %s %s" % (name, _num(value)))
        if self.fps is not None and len(self.frames) > 1:
            out.append("fps " + _num(self.fps))
        for ch, (rgb, note) in self.colours.items():
            if ch in used:
                out.append(("colour %s %s %s" % (ch, rgb, note)).rstrip())
        base = [layer_rows(self.frames[0], z) for z in range(h)]
        empty = ["." * w] * d
        for i, g in enumerate(self.frames):
            out.append("")
            if i == 0:
                out.append("frame")
                for z in range(h):
                    if base[z] != empty:
                        out.append("layer %d" % z)
                        out.extend(base[z])
            else:
                # Later frames start as a copy of frame 0 and give only the
                # layers that differ from it.
                out.append("frame from 0")
                for z in range(h):
                    rows = layer_rows(g, z)
                    if rows != base[z]:
                        out.append("layer %d" % z)
                        out.extend(rows)
        return "\n".join(out) + "\n"

    def write(self, folder):
        path = os.path.join(folder, self.ident + ".kvox")
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(self.text())
        return path


def _num(v):
    return ("%g" % v) if isinstance(v, float) else str(v)


# ---------------------------------------------------------------- the generators' table


TABLE_HEADER = "%-20s %7s %7s %6s %7s %6s  %s" % ("id", "voxels", "colours", "frames", "islands", "dE", "size")


def table_row(m, voxels, colours, islands=False):
    """A model's row of a generator's table and the faults it shows: visible
    voxels or colours outside the (low, high) bounds given. islands adds a
    line of one-voxel islands per colour."""
    s = m.stats()
    notes = []
    if not voxels[0] <= s["voxels"] <= voxels[1]:
        notes.append("visible voxels outside %d..%d" % voxels)
    if not colours[0] <= s["colours"] <= colours[1]:
        notes.append("colours outside %d..%d" % colours)
    line = "%-20s %7d %7d %6d %7d %6.1f  %s %s" % (m.ident, s["voxels"], s["colours"], s["frames"], s["islands"],
                                                  s["min_delta"], "x".join(map(str, s["size"])),
                                                  "  <- " + "; ".join(notes) if notes else "")
    if islands:
        detail = {}
        single_islands(m.frames[0].visible(), m.colours, detail)
        line += "\n    islands: " + ", ".join("%s %s %d" % (ch, m.colours[ch][1], n) for ch, n in sorted(detail.items()))
    return line, notes


# ---------------------------------------------------------------- colour checks


# Cells sharing a face or an edge: on a curved surface the steps of a
# staircase touch along edges and read as one patch.
TOUCHING = tuple((dx, dy, dz) for dx in (-1, 0, 1) for dy in (-1, 0, 1) for dz in (-1, 0, 1)
                 if 0 < abs(dx) + abs(dy) + abs(dz) <= 2)


def single_islands(vis, colours, detail=None):
    """Visible voxels whose colour no touching visible voxel shares: one-voxel
    colour islands, hard to spot and tap. detail (a dict) counts them per
    colour character."""
    n = 0
    for (x, y, z), ch in vis.items():
        rgb = colours[ch][0]
        alone = True
        for dx, dy, dz in TOUCHING:
            other = vis.get((x + dx, y + dy, z + dz))
            if other is not None and colours[other][0] == rgb:
                alone = False
                break
        n += alone
        if alone and detail is not None:
            detail[ch] = detail.get(ch, 0) + 1
    return n


def _lab(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (lin(int(rgb[i:i + 2], 16)) for i in (0, 2, 4))
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116

    fx, fy, fz = f(x), f(y), f(z)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def colour_distance(a, b):
    la, lb = _lab(a), _lab(b)
    return math.sqrt(sum((la[i] - lb[i]) ** 2 for i in range(3)))


def min_colour_distance(rgbs):
    rgbs = sorted(rgbs)
    best = float("inf")
    for i in range(len(rgbs)):
        for j in range(i + 1, len(rgbs)):
            best = min(best, colour_distance(rgbs[i], rgbs[j]))
    return best


def oriented_ellipsoid(c, axes, radii):
    """Ellipsoid with its own unit axes (three perpendicular vectors)."""
    (ax, ay, az) = axes
    ra, rb, rc = radii

    def test(p):
        d = _sub(p, c)
        a = (d[0] * ax[0] + d[1] * ax[1] + d[2] * ax[2]) / ra
        b = (d[0] * ay[0] + d[1] * ay[1] + d[2] * ay[2]) / rb
        e = (d[0] * az[0] + d[1] * az[1] + d[2] * az[2]) / rc
        return a * a + b * b + e * e <= 1.0

    m = max(radii)
    return Shape(test, _sub(c, (m, m, m)), _add(c, (m, m, m)))


def unit(v):
    n = math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)
    return (v[0] / n, v[1] / n, v[2] / n)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
