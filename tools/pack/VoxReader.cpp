/*
 * Decodes the bytes of a MagicaVoxel .vox file into frames of coloured voxels. Reader first goes
 * through all chunks, collecting models, palette, scene nodes and hidden layers, and only then
 * builds frames, so a chunk may refer to something defined later in the file. Without scene nodes
 * every model becomes a frame; otherwise the scene graph is walked from its root once per frame
 * number, and shapes place their models with the accumulated transform. Problems are thrown as
 * VoxError and become an error text in ReadVox.
 */
#include "VoxReader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace kubrin::pack {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::array<uint32_t, 256>& VoxDefaultPalette() {
    static const std::array<uint32_t, 256> kPalette = {
    0x00000000, 0xffffffff, 0xffccffff, 0xff99ffff, 0xff66ffff, 0xff33ffff, 0xff00ffff, 0xffffccff,
    0xffccccff, 0xff99ccff, 0xff66ccff, 0xff33ccff, 0xff00ccff, 0xffff99ff, 0xffcc99ff, 0xff9999ff,
    0xff6699ff, 0xff3399ff, 0xff0099ff, 0xffff66ff, 0xffcc66ff, 0xff9966ff, 0xff6666ff, 0xff3366ff,
    0xff0066ff, 0xffff33ff, 0xffcc33ff, 0xff9933ff, 0xff6633ff, 0xff3333ff, 0xff0033ff, 0xffff00ff,
    0xffcc00ff, 0xff9900ff, 0xff6600ff, 0xff3300ff, 0xff0000ff, 0xffffffcc, 0xffccffcc, 0xff99ffcc,
    0xff66ffcc, 0xff33ffcc, 0xff00ffcc, 0xffffcccc, 0xffcccccc, 0xff99cccc, 0xff66cccc, 0xff33cccc,
    0xff00cccc, 0xffff99cc, 0xffcc99cc, 0xff9999cc, 0xff6699cc, 0xff3399cc, 0xff0099cc, 0xffff66cc,
    0xffcc66cc, 0xff9966cc, 0xff6666cc, 0xff3366cc, 0xff0066cc, 0xffff33cc, 0xffcc33cc, 0xff9933cc,
    0xff6633cc, 0xff3333cc, 0xff0033cc, 0xffff00cc, 0xffcc00cc, 0xff9900cc, 0xff6600cc, 0xff3300cc,
    0xff0000cc, 0xffffff99, 0xffccff99, 0xff99ff99, 0xff66ff99, 0xff33ff99, 0xff00ff99, 0xffffcc99,
    0xffcccc99, 0xff99cc99, 0xff66cc99, 0xff33cc99, 0xff00cc99, 0xffff9999, 0xffcc9999, 0xff999999,
    0xff669999, 0xff339999, 0xff009999, 0xffff6699, 0xffcc6699, 0xff996699, 0xff666699, 0xff336699,
    0xff006699, 0xffff3399, 0xffcc3399, 0xff993399, 0xff663399, 0xff333399, 0xff003399, 0xffff0099,
    0xffcc0099, 0xff990099, 0xff660099, 0xff330099, 0xff000099, 0xffffff66, 0xffccff66, 0xff99ff66,
    0xff66ff66, 0xff33ff66, 0xff00ff66, 0xffffcc66, 0xffcccc66, 0xff99cc66, 0xff66cc66, 0xff33cc66,
    0xff00cc66, 0xffff9966, 0xffcc9966, 0xff999966, 0xff669966, 0xff339966, 0xff009966, 0xffff6666,
    0xffcc6666, 0xff996666, 0xff666666, 0xff336666, 0xff006666, 0xffff3366, 0xffcc3366, 0xff993366,
    0xff663366, 0xff333366, 0xff003366, 0xffff0066, 0xffcc0066, 0xff990066, 0xff660066, 0xff330066,
    0xff000066, 0xffffff33, 0xffccff33, 0xff99ff33, 0xff66ff33, 0xff33ff33, 0xff00ff33, 0xffffcc33,
    0xffcccc33, 0xff99cc33, 0xff66cc33, 0xff33cc33, 0xff00cc33, 0xffff9933, 0xffcc9933, 0xff999933,
    0xff669933, 0xff339933, 0xff009933, 0xffff6633, 0xffcc6633, 0xff996633, 0xff666633, 0xff336633,
    0xff006633, 0xffff3333, 0xffcc3333, 0xff993333, 0xff663333, 0xff333333, 0xff003333, 0xffff0033,
    0xffcc0033, 0xff990033, 0xff660033, 0xff330033, 0xff000033, 0xffffff00, 0xffccff00, 0xff99ff00,
    0xff66ff00, 0xff33ff00, 0xff00ff00, 0xffffcc00, 0xffcccc00, 0xff99cc00, 0xff66cc00, 0xff33cc00,
    0xff00cc00, 0xffff9900, 0xffcc9900, 0xff999900, 0xff669900, 0xff339900, 0xff009900, 0xffff6600,
    0xffcc6600, 0xff996600, 0xff666600, 0xff336600, 0xff006600, 0xffff3300, 0xffcc3300, 0xff993300,
    0xff663300, 0xff333300, 0xff003300, 0xffff0000, 0xffcc0000, 0xff990000, 0xff660000, 0xff330000,
    0xff0000ee, 0xff0000dd, 0xff0000bb, 0xff0000aa, 0xff000088, 0xff000077, 0xff000055, 0xff000044,
    0xff000022, 0xff000011, 0xff00ee00, 0xff00dd00, 0xff00bb00, 0xff00aa00, 0xff008800, 0xff007700,
    0xff005500, 0xff004400, 0xff002200, 0xff001100, 0xffee0000, 0xffdd0000, 0xffbb0000, 0xffaa0000,
    0xff880000, 0xff770000, 0xff550000, 0xff440000, 0xff220000, 0xff110000, 0xffeeeeee, 0xffdddddd,
    0xffbbbbbb, 0xffaaaaaa, 0xff888888, 0xff777777, 0xff555555, 0xff444444, 0xff222222, 0xff111111,    };
    return kPalette;
}

namespace {

struct VoxError {
    std::string message;
};

// A bounded little-endian reader over one chunk's content.
class Cursor {
public:
    // Borrows the bytes, which must outlive the cursor; what begins the error messages.
    Cursor(const uint8_t* data, size_t size, std::string what) : mData(data), mSize(size), mWhat(std::move(what)) {}
    // Cannot wrap below zero, because mPos moves forward only after a check that the bytes are
    // there.
    size_t Remaining() const { return mSize - mPos; }
    bool AtEnd() const { return mPos >= mSize; }
    void Need(size_t n) const {
        // Comparing with the remainder avoids computing mPos + n, which could overflow for a huge
        // n.
        if (n > Remaining()) throw VoxError{mWhat + " is truncated"};
    }
    uint8_t U8() {
        Need(1);
        return mData[mPos++];
    }
    int32_t I32() {
        Need(4);
        // Assembled as unsigned, since shifting a high top byte in a signed int could overflow.
        // Bytes 2C 01 00 00 give 0x12C, which is 300.
        uint32_t v = uint32_t(mData[mPos]) | (uint32_t(mData[mPos + 1]) << 8) | (uint32_t(mData[mPos + 2]) << 16) |
                     (uint32_t(mData[mPos + 3]) << 24);
        mPos += 4;
        return int32_t(v);
    }
    // A count that must be non-negative and leave room for `minBytesEach` per item.
    int32_t Count(size_t minBytesEach, const char* what) {
        const int32_t n = I32();
        // Dividing the remainder avoids an overflowing product. With 20 bytes left and 8 per item
        // the most allowed is 2, so a count of 3 is refused before anyone allocates or loops on
        // it.
        if (n < 0 || (minBytesEach > 0 && size_t(n) > Remaining() / minBytesEach))
            throw VoxError{mWhat + ": bad " + what + " " + std::to_string(n)};
        return n;
    }
    std::string String() {
        // Strings are stored as a length and then the bytes, without a terminator; length 0 gives
        // an empty string.
        const int32_t n = Count(1, "string length");
        std::string s(reinterpret_cast<const char*>(mData + mPos), size_t(n));
        mPos += size_t(n);
        return s;
    }
    std::map<std::string, std::string> Dict() {
        // The smallest entry is two empty strings, that is two 4-byte lengths, hence 8.
        const int32_t n = Count(8, "dictionary size");
        std::map<std::string, std::string> d;
        for (int32_t i = 0; i < n; ++i) {
            // The key needs its own statement: in an assignment the right side is evaluated first,
            // so reading both in one would take the value before the key. A repeated key keeps its
            // last value.
            std::string key = String();
            d[std::move(key)] = String();
        }
        return d;
    }
    // Does no check of its own; callers establish the length first with Need, Count or a
    // comparison with Remaining.
    const uint8_t* Here() const { return mData + mPos; }
    void Skip(size_t n) {
        Need(n);
        mPos += n;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    std::string mWhat;
};

// Mirrors the 4-byte voxel record of the XYZI chunk, which is copied in with memcpy, so field
// order and size must not change. i is the palette index.
struct RawVoxel {
    uint8_t x, y, z, i;
};
// The size stays 0 when the file gives none, which puts the pivot used in Place at the model's
// origin corner.
struct Model {
    int32_t sx = 0, sy = 0, sz = 0;
    std::vector<RawVoxel> voxels;
};

// Signed permutation matrix, rows of (column, sign).
struct Rotation {
    // Result component r is sign[r] times input component col[r]; the defaults are the identity.
    int col[3] = {0, 1, 2};
    int sign[3] = {1, 1, 1};
    std::array<int64_t, 3> Apply(const std::array<int64_t, 3>& v) const {
        return {sign[0] * v[size_t(col[0])], sign[1] * v[size_t(col[1])], sign[2] * v[size_t(col[2])]};
    }
    Rotation Then(const Rotation& inner) const {   // this * inner
        Rotation r;
        for (int row = 0; row < 3; ++row) {
            // Row by row, this rotation picks a component of inner's result, so inner's row for
            // that component supplies the column and a second sign. If this swaps x and y and
            // inner negates x, row 1 gets column 0 with sign -1: the new y is -x.
            r.col[row] = inner.col[col[row]];
            r.sign[row] = sign[row] * inner.sign[col[row]];
        }
        return r;
    }
};

// Rotation is applied first, then the translation is added.
struct Transform {
    Rotation rotation;
    std::array<int64_t, 3> translation{0, 0, 0};
};

// A pose that holds from its frame until the next key; poses are not blended.
struct Keyframe {
    int frame = 0;
    Transform local;
};

// kind decides which lists are filled. Child ids are not checked when read, but looked up during
// the walk.
struct SceneNode {
    enum Kind { Trn, Grp, Shp } kind = Trn;
    bool hidden = false;
    int layer = -1;
    std::vector<int32_t> children;                       // nTRN: one; nGRP: several
    std::vector<Keyframe> keyframes;                     // nTRN
    std::vector<std::pair<int, int32_t>> models;         // nSHP: (frame, model id)
};

// A missing "_f" means frame 0, as in scenes without animation. The upper limit also refuses
// numbers too big for strtol and keeps frame + 1 within int.
int ParseFrameKey(const std::map<std::string, std::string>& attrs, const char* where) {
    auto it = attrs.find("_f");
    if (it == attrs.end()) return 0;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str() || v < 0 || v > 1000000) throw VoxError{std::string(where) + ": bad frame index \"" + it->second + "\""};
    return int(v);
}

Rotation ParseRotation(const std::string& text) {
    char* end = nullptr;
    const long bits = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || bits < 0 || bits > 255) throw VoxError{"nTRN: bad rotation \"" + text + "\""};
    Rotation r;
    // Bits 0-1 and 2-3 hold the columns of rows 0 and 1, and bits 4-6 the signs. 17 is binary
    // 0010001: columns 1 and 0, the first row negative, so (x, y, z) becomes (-y, x, z), a quarter
    // turn about z.
    r.col[0] = int(bits & 3);
    r.col[1] = int((bits >> 2) & 3);
    if (r.col[0] > 2 || r.col[1] > 2 || r.col[0] == r.col[1]) throw VoxError{"nTRN: bad rotation \"" + text + "\""};
    // The three columns add up to 3, so the last is what remains. This needs the test above:
    // columns 0 and 0 would give 3, outside the vector.
    r.col[2] = 3 - r.col[0] - r.col[1];
    for (int row = 0; row < 3; ++row) r.sign[row] = (bits >> (4 + row)) & 1 ? -1 : 1;
    return r;
}

std::array<int64_t, 3> ParseTranslation(const std::string& text) {
    std::array<int64_t, 3> t{0, 0, 0};
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        // Each number is parsed from where the previous one stopped. Fewer than three numbers fail
        // because strtoll then consumes nothing; text after the third is ignored.
        const long long v = std::strtoll(p, &end, 10);
        if (end == p || v < -1000000 || v > 1000000) throw VoxError{"nTRN: bad translation \"" + text + "\""};
        t[size_t(i)] = v;
        p = end;
    }
    return t;
}

class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const VoxLimits& limits) : mBytes(bytes), mLimits(limits) {
        const auto& def = VoxDefaultPalette();
        for (int i = 0; i < 256; ++i) {
            const uint32_t v = def[size_t(i)];
            // Red is in the lowest byte, so a value 0xff332211 would give red 0x11, green 0x22,
            // blue 0x33. Loading the defaults first gives files without an RGBA chunk their
            // colours.
            mPalette[size_t(i)] = MakeRgb(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
        }
    }

    void Read(VoxelSource& out) {
        Cursor file(mBytes.data(), mBytes.size(), "file");
        file.Need(8);
        if (std::memcmp(file.Here(), "VOX ", 4) != 0) throw VoxError{"not a .vox file (no \"VOX \" signature)"};
        file.Skip(4);
        file.I32();   // version: any
        file.Need(12);
        if (std::memcmp(file.Here(), "MAIN", 4) != 0) throw VoxError{"no MAIN chunk"};
        file.Skip(4);
        const int32_t content = file.I32();
        const int32_t children = file.I32();
        // MAIN's own content is skipped, yet its size must be right, because the child chunks
        // start directly after it.
        if (content < 0 || size_t(content) > file.Remaining()) throw VoxError{"MAIN chunk is truncated"};
        file.Skip(size_t(content));
        // Files in the wild sometimes state a children size past the end; read what is there.
        size_t childBytes = children < 0 ? 0 : std::min(size_t(children), file.Remaining());
        // Only the stated size of MAIN is forgiven: a chunk inside it that is cut short still
        // throws in ReadChunk.
        Cursor main(file.Here(), childBytes, "MAIN");
        while (!main.AtEnd()) ReadChunk(main);
        if (mModels.empty()) throw VoxError{"no models (SIZE/XYZI chunks)"};
        if (mNodes.empty()) BuildFromModels(out);
        else BuildFromScene(out);
    }

private:
    void ReadChunk(Cursor& parent) {
        parent.Need(12);
        char id[5] = {};
        std::memcpy(id, parent.Here(), 4);
        parent.Skip(4);
        const int32_t n = parent.I32();
        const int32_t m = parent.I32();
        const std::string name(id);
        if (n < 0 || size_t(n) > parent.Remaining()) throw VoxError{"chunk " + name + " is truncated"};
        // The content gets its own cursor and the parent moves past it at once. A read cannot run
        // into the next chunk, and unknown chunks or unread trailing fields do not disturb the
        // position.
        Cursor c(parent.Here(), size_t(n), "chunk " + name);
        parent.Skip(size_t(n));
        if (m < 0 || size_t(m) > parent.Remaining()) throw VoxError{"children of chunk " + name + " are truncated"};
        parent.Skip(size_t(m));   // no chunk we read has children of its own

        if (name == "SIZE") {
            Model model;
            model.sx = c.I32();
            model.sy = c.I32();
            model.sz = c.I32();
            if (model.sx < 0 || model.sy < 0 || model.sz < 0 || model.sx > 65536 || model.sy > 65536 || model.sz > 65536)
                throw VoxError{"SIZE: bad model size"};
            // Shapes refer to models by their position in this list, so file order must be kept.
            mModels.push_back(std::move(model));
            mSizePending = true;
        } else if (name == "XYZI") {
            // Voxels go to the model begun by the SIZE just before. A second XYZI after one SIZE
            // finds the flag cleared and starts a model of its own instead of overwriting the
            // first.
            if (!mSizePending) mModels.emplace_back();   // tolerate a missing SIZE
            mSizePending = false;
            const int32_t count = c.Count(4, "voxel count");
            Model& model = mModels.back();
            model.voxels.resize(size_t(count));
            if (count > 0) std::memcpy(model.voxels.data(), c.Here(), size_t(count) * 4);
        } else if (name == "RGBA") {
            // Stored colours are shifted by one: the first in the file belongs to index 1, since
            // index 0 means empty. The last of the 256 entries has no index and is not read.
            for (int i = 0; i < 255; ++i) {
                // Separate declarations fix the reading order; as arguments of one call the three
                // reads could happen in any order.
                const uint8_t r = c.U8(), g = c.U8(), b = c.U8();
                c.U8();
                mPalette[size_t(i + 1)] = MakeRgb(r, g, b);
            }
        } else if (name == "nTRN") {
            const int32_t nodeId = c.I32();
            SceneNode node;
            node.kind = SceneNode::Trn;
            const auto attrs = c.Dict();
            if (auto it = attrs.find("_hidden"); it != attrs.end()) node.hidden = it->second == "1";
            node.children.push_back(c.I32());
            c.I32();   // reserved
            node.layer = c.I32();
            // A frame is at least an empty dictionary, whose size field takes 4 bytes. With no
            // frames at all the node passes its parent's transform on unchanged.
            const int32_t frames = c.Count(4, "frame count");
            for (int32_t f = 0; f < frames; ++f) {
                const auto fa = c.Dict();
                Keyframe k;
                k.frame = ParseFrameKey(fa, "nTRN");
                if (auto it = fa.find("_r"); it != fa.end()) k.local.rotation = ParseRotation(it->second);
                if (auto it = fa.find("_t"); it != fa.end()) k.local.translation = ParseTranslation(it->second);
                node.keyframes.push_back(k);
                NoteFrame(k.frame);
            }
            AddNode(nodeId, std::move(node));
        } else if (name == "nGRP") {
            const int32_t nodeId = c.I32();
            SceneNode node;
            node.kind = SceneNode::Grp;
            // The attributes are not used, but have to be read to reach the child count behind
            // them.
            c.Dict();
            const int32_t count = c.Count(4, "child count");
            for (int32_t i = 0; i < count; ++i) node.children.push_back(c.I32());
            AddNode(nodeId, std::move(node));
        } else if (name == "nSHP") {
            const int32_t nodeId = c.I32();
            SceneNode node;
            node.kind = SceneNode::Shp;
            c.Dict();
            // An entry takes at least 8 bytes: the model id and the size of its dictionary.
            const int32_t count = c.Count(8, "model count");
            for (int32_t i = 0; i < count; ++i) {
                const int32_t modelId = c.I32();
                const int frame = ParseFrameKey(c.Dict(), "nSHP");
                node.models.emplace_back(frame, modelId);
                NoteFrame(frame);
            }
            AddNode(nodeId, std::move(node));
        } else if (name == "LAYR") {
            const int32_t layerId = c.I32();
            const auto attrs = c.Dict();
            // Applied during the walk, so it makes no difference whether the layer or the nodes
            // using it come first in the file.
            if (auto it = attrs.find("_hidden"); it != attrs.end() && it->second == "1") mHiddenLayers.insert(layerId);
        }
        // Everything else carries nothing the packer uses.
    }

    void AddNode(int32_t id, SceneNode node) {
        if (!mNodes.emplace(id, std::move(node)).second) throw VoxError{"scene node " + std::to_string(id) + " defined twice"};
    }
    void NoteFrame(int frame) {
        if (frame >= mLimits.maxFrames)
            throw VoxError{"animation frame " + std::to_string(frame) + " is beyond the limit of " +
                           std::to_string(mLimits.maxFrames) + " frames"};
        // Frames run from 0 to the highest key: keys at 0 and 30 give 31 frames. The count starts
        // at 1, so a scene without keys still yields one frame.
        mFrameCount = std::max(mFrameCount, frame + 1);
    }

    void Place(const Model& model, const Transform& t, VoxelFrame& frame) {
        // The total runs over all frames and counts empty records too. Testing it before the loop
        // stops a model that is shared many times before its voxels are added.
        mPlaced += int64_t(model.voxels.size());
        if (mPlaced > mLimits.maxPlacedVoxels) throw VoxError{"scene places more than " + std::to_string(mLimits.maxPlacedVoxels) + " voxels"};
        // Doubled coordinates keep the half-voxel pivot exact.
        const std::array<int64_t, 3> pivot2{2 * (model.sx / 2), 2 * (model.sy / 2), 2 * (model.sz / 2)};
        for (const RawVoxel& v : model.voxels) {
            if (v.i == 0) continue;   // index 0 is empty
            // Twice the distance from the pivot to the voxel's centre, always an odd number. For
            // width 5 the pivot is 2, so x = 4 gives 9 - 4 = 5; with translation 10 the cell is (5
            // + 20 - 1) / 2 = 12. Mirrored, -5 gives (-5 + 20 - 1) / 2 = 7. Rotating centres
            // rather than corners is what lands a mirrored voxel on the right cell.
            const std::array<int64_t, 3> local2{2 * v.x + 1 - pivot2[0], 2 * v.y + 1 - pivot2[1], 2 * v.z + 1 - pivot2[2]};
            const auto r = t.rotation.Apply(local2);
            SourceVoxel sv;
            sv.x = int32_t((r[0] + 2 * t.translation[0] - 1) / 2);
            sv.y = int32_t((r[1] + 2 * t.translation[1] - 1) / 2);
            sv.z = int32_t((r[2] + 2 * t.translation[2] - 1) / 2);
            // (odd - 1) / 2 is exact for both signs
            sv.color = mPalette[v.i];
            frame.voxels.push_back(sv);
        }
    }

    void BuildFromModels(VoxelSource& out) {
        // Older files: each model is one frame, placed as stored.
        for (const Model& model : mModels) {
            VoxelFrame frame;
            for (const RawVoxel& v : model.voxels)
                if (v.i != 0) frame.voxels.push_back({v.x, v.y, v.z, mPalette[v.i]});
            // A model without visible voxels still adds an empty frame, so frame numbers match
            // model order.
            out.frames.push_back(std::move(frame));
        }
    }

    template <class T>
    static const T* KeyAt(const std::vector<T>& keys, int frame) {
        // The key in force at `frame`: the last one at or before it, else the first.
        const T* best = nullptr;
        // Keys need not be sorted, and of two at the same frame the later one wins. Keys 0, 10 and
        // 20 give 10 at frame 15; keys 5 and 10 give the first listed at frame 3. The result is
        // null only for an empty list.
        for (const T& k : keys) {
            const int kf = KeyFrameOf(k);
            if (kf <= frame && (!best || kf >= KeyFrameOf(*best))) best = &k;
        }
        if (!best && !keys.empty()) best = &keys.front();
        return best;
    }
    // These two overloads let KeyAt serve both node poses and a shape's model list.
    static int KeyFrameOf(const Keyframe& k) { return k.frame; }
    static int KeyFrameOf(const std::pair<int, int32_t>& k) { return k.first; }

    void Walk(int32_t id, const Transform& parent, int frame, int depth, VoxelFrame& out) {
        // Nodes are not marked as visited, so a cycle ends here, when the depth passes the limit.
        if (depth > mLimits.maxDepth) throw VoxError{"scene graph is nested too deeply (or has a cycle)"};
        // Counts visits across all frames, which bounds the work when groups share children and
        // the paths multiply without being deep.
        if (++mVisits > 1000000) throw VoxError{"scene graph is too large"};
        auto it = mNodes.find(id);
        if (it == mNodes.end()) throw VoxError{"scene node " + std::to_string(id) + " is missing"};
        const SceneNode& node = it->second;
        switch (node.kind) {
            case SceneNode::Trn: {
                // Returning here leaves out everything below the node, not just the node itself.
                if (node.hidden || mHiddenLayers.count(node.layer)) return;
                Transform world = parent;
                if (const Keyframe* k = KeyAt(node.keyframes, frame)) {
                    // The child's offset is given in the parent's axes, so it is turned before it
                    // is added. With a parent at (10, 0, 0) that maps (x, y, z) to (-y, x, z), an
                    // offset of (0, 5, 0) becomes (-5, 0, 0) and the child ends up at (5, 0, 0).
                    const auto t = parent.rotation.Apply(k->local.translation);
                    for (size_t i = 0; i < 3; ++i) world.translation[i] = parent.translation[i] + t[i];
                    world.rotation = parent.rotation.Then(k->local.rotation);
                }
                Walk(node.children.front(), world, frame, depth + 1, out);
                break;
            }
            case SceneNode::Grp:
                for (int32_t child : node.children) Walk(child, parent, frame, depth + 1, out);
                break;
            case SceneNode::Shp:
                if (const auto* m = KeyAt(node.models, frame)) {
                    // The id comes straight from the file and is used as an index, so it is
                    // checked at the point of use.
                    if (m->second < 0 || size_t(m->second) >= mModels.size())
                        throw VoxError{"shape names model " + std::to_string(m->second) + " of " + std::to_string(mModels.size())};
                    Place(mModels[size_t(m->second)], parent, out);
                }
                break;
        }
    }

    void BuildFromScene(VoxelSource& out) {
        // The root is the node no other node names as a child (node 0 in MagicaVoxel's files).
        std::set<int32_t> named;
        for (const auto& [id, node] : mNodes)
            for (int32_t c : node.children) named.insert(c);
        std::optional<int32_t> root;
        // The map is ordered by id, so with several unnamed nodes the lowest id is taken, and the
        // walk starts from that one alone.
        for (const auto& [id, node] : mNodes)
            if (!named.count(id)) {
                root = id;
                break;
            }
        if (!root) throw VoxError{"scene graph has no root (every node is someone's child)"};
        for (int f = 0; f < mFrameCount; ++f) {
            VoxelFrame frame;
            // Every frame starts again from the identity; the nodes stay unchanged, and the frame
            // number alone selects other keys.
            Walk(*root, Transform{}, f, 0, frame);
            out.frames.push_back(std::move(frame));
        }
    }

    // A view of the caller's bytes, which must stay valid while Read runs.
    std::span<const uint8_t> mBytes;
    VoxLimits mLimits;
    std::array<Rgb, 256> mPalette{};
    std::vector<Model> mModels;
    // True between a SIZE chunk and the XYZI that fills its model.
    bool mSizePending = false;
    std::map<int32_t, SceneNode> mNodes;
    std::set<int32_t> mHiddenLayers;
    int mFrameCount = 1;
    int64_t mPlaced = 0;
    int64_t mVisits = 0;
};

}  // namespace

bool ReadVox(std::span<const uint8_t> bytes, VoxelSource& out, std::string& error, const VoxLimits& limits) {
    // Frames are collected in a local, so out keeps its old contents when reading fails. On
    // success error is left as it was.
    VoxelSource result;
    try {
        Reader reader(bytes, limits);
        reader.Read(result);
    } catch (const VoxError& e) {
        error = e.message;
        return false;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace kubrin::pack
