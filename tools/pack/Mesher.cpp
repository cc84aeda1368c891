#include "Mesher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/io/ImageCodec.h"

namespace kubrin::pack {

std::map<Rgb, int> PreparedFrame::ColourCounts(const std::function<Rgb(Rgb)>& mapping) const {
    std::vector<int> perSource(colours.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i)
        if (openFaces[i]) ++perSource[cells[i] - 1];
    std::map<Rgb, int> counts;
    for (size_t c = 0; c < colours.size(); ++c)
        if (perSource[c] > 0) counts[mapping ? mapping(colours[c]) : colours[c]] += perSource[c];
    return counts;
}

Int3 PreparedFrame::CentringShift() const {
    Int3 shift{};
    for (size_t a = 0; a < 3; ++a) {
        const int64_t sum = int64_t(min[a]) + int64_t(max[a]) + 1;   // corner range lo + hi
        // Cells 0..2 give sum 3 and shift -2, so the corners run from -2 to 1; cells 0..3 give sum
        // 4 and shift -2, so they run from -2 to 2. The right shift rounds down for negative sums
        // too, where a division would round towards zero.
        shift[a] = int32_t(-((sum + 1) >> 1));
    }
    return shift;
}

namespace {

bool ReplayRangeOk(const Int3& min, const Int3& max, const Int3& shift) {
    for (size_t a = 0; a < 3; ++a) {
        const int64_t lo = 2 * (int64_t(min[a]) + shift[a]);
        // The upper corner is max + 1. A centred extent of 255 runs from -256 to 254 and passes;
        // an extent of 256 reaches 256 and fails.
        const int64_t hi = 2 * (int64_t(max[a]) + 1 + shift[a]);
        if (lo < kReplayCoordMin || hi > kReplayCoordMax) return false;
    }
    return true;
}

std::string ExtentText(const Int3& min, const Int3& max) {
    return std::to_string(int64_t(max[0]) - min[0] + 1) + " x " + std::to_string(int64_t(max[1]) - min[1] + 1) + " x " +
           std::to_string(int64_t(max[2]) - min[2] + 1);
}

std::string RangeError(const Int3& min, const Int3& max) {
    return "extent " + ExtentText(min, max) +
           " voxels (width x height x depth) does not fit the replay's coordinate range: doubled coordinates, "
           "corners included, must lie within " +
           std::to_string(kReplayCoordMin) + ".." + std::to_string(kReplayCoordMax) + ", at most 255 voxels per axis";
}

// Rows of the grown box are scanned eight cells at a time: kSealed is 0, so a
// whole word of it reads as zero.
static_assert(PreparedFrame::kSealed == 0);

uint64_t LoadWord(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The byte offset of the lowest / highest marked byte of a word in memory order.
int LowestByte(uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(bytes) / 8;
    else return std::countl_zero(bytes) / 8;
}
int HighestByte(uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::little) return (63 - std::countl_zero(bytes)) / 8;
    else return (63 - std::countr_zero(bytes)) / 8;
}

// The first cell from x (before end) that is not sealed air, or end.
int NextFilled(const uint8_t* row, int x, int end) {
    for (; x + 8 <= end; x += 8)
        if (const uint64_t v = LoadWord(row + x)) return x + LowestByte(v);
    while (x < end && row[x] == PreparedFrame::kSealed) ++x;
    return x;
}

// The first sealed air cell from x (before end), or end.
int NextSealed(const uint8_t* row, int x, int end) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    for (; x + 8 <= end; x += 8) {
        const uint64_t v = LoadWord(row + x);
        // High bit of each zero byte, exactly (no borrow between bytes).
        if (const uint64_t zero = ~(((v & kLow7) + kLow7) | v) & kHigh) return x + LowestByte(zero);
    }
    while (x < end && row[x] != PreparedFrame::kSealed) ++x;
    return x;
}

// The start of the run of sealed air that ends at x (inclusive).
int RunStart(const uint8_t* row, int x) {
    for (; x >= 8; x -= 8)
        if (const uint64_t v = LoadWord(row + x - 8)) return x - 8 + HighestByte(v) + 1;
    while (x > 0 && row[x - 1] == PreparedFrame::kSealed) --x;
    return x;
}

// Marks the air reached from around the model (`space` holds the solid
// cells, the rest still kSealed): a scanline flood fill over the box grown by
// one cell on each side, so the rim is one connected region of air that
// touches every side of the model. Air connects through faces only (two cubes
// meeting along an edge leave no gap). Explicit stack, no recursion: a box may
// hold millions of cells.
void FillOutside(PreparedFrame& f) {
    const int px = f.size[0] + 2, py = f.size[1] + 2, pz = f.size[2] + 2;
    const size_t layer = size_t(px) * size_t(py);
    // A seed is a cell's index in the grown box (at most 258^3, well within 32 bits).
    std::vector<uint32_t> stack{0};
    uint8_t* space = f.space.data();
    while (!stack.empty()) {
        const size_t seed = stack.back();
        stack.pop_back();
        if (space[seed] != PreparedFrame::kSealed) continue;
        const int x = int(seed % size_t(px)), y = int(seed / size_t(px) % size_t(py)), z = int(seed / layer);
        uint8_t* row = space + (seed - size_t(x));
        const int lo = RunStart(row, x), end = NextFilled(row, x, px);
        std::memset(row + lo, PreparedFrame::kOutside, size_t(end - lo));
        // One seed per run of sealed air beside this one in the four neighbouring rows.
        const bool has[4] = {y > 0, y + 1 < py, z > 0, z + 1 < pz};
        const ptrdiff_t offset[4] = {-ptrdiff_t(px), ptrdiff_t(px), -ptrdiff_t(layer), ptrdiff_t(layer)};
        for (int n = 0; n < 4; ++n) {
            if (!has[n]) continue;
            const uint8_t* other = row + offset[n];
            const uint32_t base = uint32_t(other - space);
            for (int i = NextSealed(other, lo, end); i < end; i = NextSealed(other, NextFilled(other, i, end), end))
                stack.push_back(base + uint32_t(i));
        }
    }
}

}  // namespace

bool CheckReplayRange(const PreparedFrame& frame, const Int3& shift, std::string& error) {
    if (ReplayRangeOk(frame.min, frame.max, shift)) return true;
    error = RangeError(frame.min, frame.max);
    return false;
}

bool PrepareFrame(const VoxelFrame& frame, PreparedFrame& out, std::string& error) {
    if (frame.voxels.empty()) {
        error = "no voxels";
        return false;
    }
    // Mesh space: (-x-1, z, -y-1).
    auto toMesh = [](const SourceVoxel& v) {
        return std::array<int64_t, 3>{-int64_t(v.x) - 1, int64_t(v.z), -int64_t(v.y) - 1};
    };
    std::array<int64_t, 3> lo{}, hi{};
    lo.fill(std::numeric_limits<int64_t>::max());
    hi.fill(std::numeric_limits<int64_t>::min());
    for (const SourceVoxel& v : frame.voxels) {
        const auto m = toMesh(v);
        for (size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], m[a]);
            hi[a] = std::max(hi[a], m[a]);
        }
    }
    PreparedFrame f;
    for (size_t a = 0; a < 3; ++a) {
        if (hi[a] - lo[a] + 1 > 256) {
            // Say it in the same words as the range check, without making the grid.
            Int3 mn{}, mx{};
            for (size_t b = 0; b < 3; ++b) {
                mn[b] = 0;
                mx[b] = int32_t(std::min<int64_t>(hi[b] - lo[b], std::numeric_limits<int32_t>::max() - 1));
            }
            error = RangeError(mn, mx);
            return false;
        }
        f.min[a] = int32_t(lo[a]);
        f.max[a] = int32_t(hi[a]);
        f.size[a] = int32_t(hi[a] - lo[a] + 1);
    }
    if (!CheckReplayRange(f, f.CentringShift(), error)) return false;

    f.cells.assign(size_t(f.size[0]) * size_t(f.size[1]) * size_t(f.size[2]), 0);
    f.space.assign(size_t(f.size[0] + 2) * size_t(f.size[1] + 2) * size_t(f.size[2] + 2), PreparedFrame::kSealed);
    std::unordered_map<Rgb, uint16_t> ids;
    for (const SourceVoxel& v : frame.voxels) {
        auto [it, added] = ids.emplace(v.color, uint16_t(f.colours.size() + 1));
        if (added) {
            if (f.colours.size() >= 65535) {
                error = "more than 65535 distinct colours";
                return false;
            }
            f.colours.push_back(v.color);
        }
        const auto m = toMesh(v);
        const int x = int(m[0] - lo[0]), y = int(m[1] - lo[1]), z = int(m[2] - lo[2]);
        f.cells[f.Index(x, y, z)] = it->second;   // a later duplicate wins
        f.space[f.PaddedIndex(x, y, z)] = PreparedFrame::kSolid;
    }
    FillOutside(f);
    f.openFaces.assign(f.cells.size(), 0);
    const ptrdiff_t sy = ptrdiff_t(f.size[0]) + 2, sz = sy * (ptrdiff_t(f.size[1]) + 2);
    for (int z = 0; z < f.size[2]; ++z)
        for (int y = 0; y < f.size[1]; ++y) {
            const size_t row = f.Index(0, y, z);
            const uint8_t* space = &f.space[f.PaddedIndex(0, y, z)];
            for (int x = 0; x < f.size[0]; ++x) {
                if (!f.cells[row + size_t(x)]) continue;
                ++f.allVoxels;
                const uint8_t* s = space + x;
                const auto bit = [](uint8_t cell, int k) { return uint8_t((cell == PreparedFrame::kOutside) << k); };
                const uint8_t faces = bit(s[-1], 0) | bit(s[1], 1) | bit(s[-sy], 2) | bit(s[sy], 3) | bit(s[-sz], 4) | bit(s[sz], 5);
                f.openFaces[row + size_t(x)] = faces;
                if (faces) ++f.visibleVoxels;
            }
        }
    out = std::move(f);
    return true;
}

std::vector<Rgb> NumberColours(const std::map<Rgb, int>& counts) {
    std::vector<std::pair<Rgb, int>> list(counts.begin(), counts.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    std::vector<Rgb> out;
    for (const auto& [c, n] : list) out.push_back(c);
    return out;
}

// [SECTION] Colour reduction

namespace {

struct Lab {
    double l, a, b;
};

double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Lab ToLab(Rgb c) {
    const double r = SrgbToLinear(RedOf(c) / 255.0), g = SrgbToLinear(GreenOf(c) / 255.0), b = SrgbToLinear(BlueOf(c) / 255.0);
    // sRGB (D65) to XYZ, relative to the white point
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // Y needs no division because the white point's Y is 1. White gives about 1 for x, y and z, so
    // l is about 100 and a and b are about 0.
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

}  // namespace

double DeltaE76(Rgb a, Rgb b) {
    const Lab p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

std::map<Rgb, Rgb> MergeNearColours(const std::map<Rgb, int>& counts, double threshold) {
    // Against the kept colours only, never a merged one: no chain of small
    // steps carries a colour further than the threshold from where it joins.
    std::vector<std::pair<Rgb, Lab>> kept;
    std::map<Rgb, Rgb> mapping;
    for (Rgb c : NumberColours(counts)) {
        const Lab lab = ToLab(c);
        bool merged = false;
        for (const auto& [k, kLab] : kept) {
            const double dl = lab.l - kLab.l, da = lab.a - kLab.a, db = lab.b - kLab.b;
            if (std::sqrt(dl * dl + da * da + db * db) < threshold) {
                mapping[c] = k;
                merged = true;
                break;
            }
        }
        if (!merged) kept.emplace_back(c, lab);
    }
    return mapping;
}

// Starts with one cluster per colour and merges the cheapest pair until few enough are left. Each
// merge rescans all pairs, so the work grows with the cube of the number of colours. If the limit
// is already met, each colour maps to itself.
std::map<Rgb, Rgb> ReduceColours(const std::map<Rgb, int>& counts, int maxColours) {
    struct Cluster {
        Lab lab;          // voxel-weighted mean
        double weight;
        Rgb keep;         // the member with the most voxels
        int keepCount;
        std::vector<Rgb> members;
    };
    std::vector<Cluster> clusters;
    for (const auto& [c, n] : counts) clusters.push_back({ToLab(c), double(n), c, n, {c}});
    maxColours = std::max(1, maxColours);
    // At equal distance small clusters merge first: weights 1 and 100 give a factor of about 0.99,
    // weights 100 and 100 give 50.
    auto cost = [](const Cluster& a, const Cluster& b) {
        const double dl = a.lab.l - b.lab.l, da = a.lab.a - b.lab.a, db = a.lab.b - b.lab.b;
        // Ward's criterion: the growth in squared error when the two merge.
        return a.weight * b.weight / (a.weight + b.weight) * (dl * dl + da * da + db * db);
    };
    while (int(clusters.size()) > maxColours) {
        size_t bi = 0, bj = 1;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < clusters.size(); ++i)
            for (size_t j = i + 1; j < clusters.size(); ++j) {
                const double c = cost(clusters[i], clusters[j]);
                // The strict comparison keeps the first of equally cheap pairs, and the clusters
                // start in the map's colour order, so the result is repeatable.
                if (c < best) {
                    best = c;
                    bi = i;
                    bj = j;
                }
            }
        Cluster& a = clusters[bi];
        Cluster& b = clusters[bj];
        const double w = a.weight + b.weight;
        a.lab = {(a.lab.l * a.weight + b.lab.l * b.weight) / w, (a.lab.a * a.weight + b.lab.a * b.weight) / w,
                 (a.lab.b * a.weight + b.lab.b * b.weight) / w};
        a.weight = w;
        if (b.keepCount > a.keepCount || (b.keepCount == a.keepCount && b.keep < a.keep)) {
            a.keep = b.keep;
            a.keepCount = b.keepCount;
        }
        a.members.insert(a.members.end(), b.members.begin(), b.members.end());
        // bj is always greater than bi, so the merged cluster keeps its place. From here on b no
        // longer refers to the absorbed cluster.
        clusters.erase(clusters.begin() + std::ptrdiff_t(bj));
    }
    std::map<Rgb, Rgb> mapping;
    for (const Cluster& c : clusters)
        for (Rgb m : c.members) mapping[m] = c.keep;
    return mapping;
}

// [SECTION] Palette texture

PaletteLayout::PaletteLayout(std::vector<Rgb> colours) : mColours(std::move(colours)) {
    // If a colour is listed twice, emplace keeps its first index. For the size, 30 colours need 4
    // rows (32 blocks), a texture of 16 x 8 texels; an empty list still gets one row.
    for (size_t i = 0; i < mColours.size(); ++i) mIndex.emplace(mColours[i], int(i));
    int rows = 1;
    while (rows * kColumns < int(mColours.size())) rows *= 2;   // powers of two keep the UVs exact
    mWidth = 2 * kColumns;
    mHeight = 2 * rows;
}

int PaletteLayout::IndexOf(Rgb colour) const {
    auto it = mIndex.find(colour);
    return it == mIndex.end() ? -1 : it->second;
}

Vector2 PaletteLayout::UV(int index) const {
    // Index 9 is column 1, row 1; in a texture of 16 x 8 texels its UV is 3/16, 3/8, the corner
    // between texels 2 and 3 on both axes.
    const int col = index % kColumns, row = index / kColumns;
    return Vector2(float(2 * col + 1) / float(mWidth), float(2 * row + 1) / float(mHeight));
}

std::vector<uint8_t> PaletteLayout::Pixels() const {
    std::vector<uint8_t> px(size_t(mWidth) * size_t(mHeight) * 4, 0);
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            // Two texels per block on both axes: x 3, y 2 is block 8 + 1 = 9. Blocks past the last
            // colour stay transparent black.
            const size_t block = size_t(y / 2) * kColumns + size_t(x / 2);
            if (block >= mColours.size()) continue;
            uint8_t* p = &px[(size_t(y) * size_t(mWidth) + size_t(x)) * 4];
            p[0] = RedOf(mColours[block]);
            p[1] = GreenOf(mColours[block]);
            p[2] = BlueOf(mColours[block]);
            p[3] = 255;
        }
    return px;
}

std::vector<uint8_t> PaletteLayout::EncodePNG() const {
    std::vector<uint8_t> png;
    std::string error;
    const auto px = Pixels();
    ImageCodec::EncodePNG(px.data(), mWidth, mHeight, 4, png, error);
    return png;
}

// [SECTION] Mesh

FrameMesh BuildMesh(const PreparedFrame& frame, const std::function<Rgb(Rgb)>& mapping, const PaletteLayout& palette,
                    const Vector3& offset) {
    // Grid-local coordinates fit 16 bits: PrepareFrame refuses wider frames.
    struct Item {
        int32_t palette;
        uint8_t faces;   // open faces, bit k for face k
        uint16_t x, y, z;
    };
    std::vector<int> paletteOfSource(frame.colours.size(), -1);
    for (size_t c = 0; c < frame.colours.size(); ++c)
        paletteOfSource[c] = palette.IndexOf(mapping ? mapping(frame.colours[c]) : frame.colours[c]);
    // Visible voxels in (y, z, x) order, stably by palette number (a colour
    // missing from the palette, -1, first): a counting sort in two passes.
    const auto eachVisible = [&](auto&& visit) {
        for (int y = 0; y < frame.size[1]; ++y)
            for (int z = 0; z < frame.size[2]; ++z) {
                const size_t row = frame.Index(0, y, z);
                for (int x = 0; x < frame.size[0]; ++x)
                    if (const uint8_t faces = frame.openFaces[row + size_t(x)])
                        visit(paletteOfSource[frame.cells[row + size_t(x)] - 1], faces, x, y, z);
            }
    };
    std::vector<size_t> bucketStart(palette.Colours().size() + 2, 0);
    eachVisible([&](int p, uint8_t, int, int, int) { ++bucketStart[size_t(p + 2)]; });
    for (size_t b = 1; b < bucketStart.size(); ++b) bucketStart[b] += bucketStart[b - 1];
    std::vector<Item> items(bucketStart.back());
    eachVisible([&](int p, uint8_t faces, int x, int y, int z) {
        items[bucketStart[size_t(p + 1)]++] = {p, faces, uint16_t(x), uint16_t(y), uint16_t(z)};
    });

    FrameMesh mesh;
    mesh.visibleVoxels = int(items.size());
    // The template's faces, in doubled units around the cell centre.
    struct FaceTemplate {
        int axis;
        Int3 n;
        Int3 corners[4];
    };
    static const std::array<FaceTemplate, 6> kFaces = [] {
        std::array<FaceTemplate, 6> faces{};
        for (int k = 0; k < 6; ++k) {
            const int axis = k / 2, sign = (k % 2) ? 1 : -1;
            Int3 n{}, u{}, v{};
            n[size_t(axis)] = sign;
            u[size_t((axis + 1) % 3)] = 1;
            v[size_t((axis + 2) % 3)] = 1;
            if (sign < 0) std::swap(u, v);
            const int su[4] = {-1, 1, -1, 1}, sv[4] = {-1, -1, 1, 1};
            faces[size_t(k)].axis = axis;
            faces[size_t(k)].n = n;
            for (int c = 0; c < 4; ++c)
                for (size_t a = 0; a < 3; ++a) faces[size_t(k)].corners[c][a] = n[a] + su[c] * u[a] + sv[c] * v[a];
        }
        return faces;
    }();
    static const uint32_t kTriangle[6] = {1, 2, 0, 2, 1, 3};

    size_t faceCount = 0;
    for (const Item& it : items) faceCount += size_t(std::popcount(it.faces));
    mesh.positions.resize(faceCount * 4);
    mesh.normals.resize(faceCount * 4);
    mesh.uvs.resize(faceCount * 4);
    mesh.indices.resize(faceCount * 6);
    Vector3* position = mesh.positions.data();
    Vector3* normalOut = mesh.normals.data();
    Vector2* uvOut = mesh.uvs.data();
    uint32_t* index = mesh.indices.data();
    Vector3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector3 hi = -lo;
    for (const Item& it : items) {
        const Vector2 uv = palette.UV(it.palette);
        // Doubled cell centre in mesh space.
        const int64_t c2[3] = {2 * (int64_t(frame.min[0]) + it.x) + 1, 2 * (int64_t(frame.min[1]) + it.y) + 1,
                               2 * (int64_t(frame.min[2]) + it.z) + 1};
        for (size_t k = 0; k < 6; ++k) {
            if (!(it.faces & (1u << k))) continue;
            const FaceTemplate& f = kFaces[k];
            const uint32_t base = uint32_t(position - mesh.positions.data());
            const Vector3 normal(float(f.n[0]), float(f.n[1]), float(f.n[2]));
            for (const Int3& corner : f.corners) {
                const Vector3 p(float((c2[0] + corner[0]) / 2) + offset.x, float((c2[1] + corner[1]) / 2) + offset.y,
                                float((c2[2] + corner[2]) / 2) + offset.z);
                *position++ = p;
                *normalOut++ = normal;
                *uvOut++ = uv;
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            for (uint32_t t : kTriangle) *index++ = base + t;
            ++mesh.faces;
        }
    }
    mesh.boundsMin = items.empty() ? Vector3() : lo;
    mesh.boundsMax = items.empty() ? Vector3() : hi;
    return mesh;
}

}  // namespace kubrin::pack
