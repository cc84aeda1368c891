/*
 * Converts between binary glTF bytes and a mesh held in plain arrays. Reading walks the chunks to
 * find the JSON and the binary data, then resolves the vertex attributes and the index list
 * through one routine that checks their extent before an element is touched. Failures in the
 * helpers travel as a thrown GlbError, which Read turns into its error string and a false result.
 * Writing fills the binary data first and records a buffer view and an accessor for each block,
 * because the JSON needs the final offsets and counts; the header and both chunks are put together
 * last.
 */
#include "engine/io/Glb.h"

#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>


namespace kubrin {

namespace {

constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;   // "BIN\0"
constexpr int kFloat = 5126, kUShort = 5123, kUInt = 5125, kUByte = 5121;

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 67 6C 54
// 46 gives 0x46546C67. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Not derived from std::exception, so Read needs a handler of its own for it.
struct GlbError {
    std::string message;
};

using json = nlohmann::json;

// The test must come before obj[key]: on a const json, operator[] with a missing key is undefined
// behaviour, not an error. The result refers into the parsed document and lasts only as long as
// that does.
const json& Member(const json& obj, const char* key, const char* where) {
    if (!obj.is_object() || !obj.contains(key)) throw GlbError{std::string(where) + " has no \"" + key + "\""};
    return obj[key];
}

// Integers only, so 3.0 is refused. An unsigned value of 2^63 or more turns negative in the
// int64_t conversion and fails the same test as -1.
size_t Index(const json& v, const char* what) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0) throw GlbError{std::string(what) + " is not a valid index"};
    return size_t(v.get<int64_t>());
}

// Only an absent key takes the fallback; one that is present with null or a string throws.
size_t OptionalSize(const json& obj, const char* key, size_t fallback, const char* what) {
    if (!obj.contains(key)) return fallback;
    return Index(obj[key], what);
}

// The bytes of one accessor's elements, checked against its buffer view and the BIN chunk.
struct AccessorView {
    // Points into the BIN chunk and owns nothing, so the file's bytes must outlive it.
    const uint8_t* data = nullptr;
    size_t count = 0;
    // Bytes from the start of one element to the start of the next; more than the element's size
    // when attributes are interleaved.
    size_t stride = 0;
    int componentType = 0;
    int components = 0;
};

// Follows the accessor to its buffer view and on to the bytes, so that callers can step through
// `count` elements by `stride` without bounds checks of their own. Component type and components
// are reported as found; the caller decides which combination it accepts.
AccessorView Accessor(const json& doc, size_t index, std::span<const uint8_t> bin, const char* what) {
    const json& accessors = Member(doc, "accessors", "file");
    if (!accessors.is_array() || index >= accessors.size()) throw GlbError{std::string(what) + ": no such accessor"};
    const json& a = accessors[index];
    if (!a.is_object()) throw GlbError{std::string(what) + ": accessor is not an object"};
    if (a.contains("sparse")) throw GlbError{std::string(what) + ": sparse accessors are not supported"};
    AccessorView v;
    v.count = Index(Member(a, "count", what), "accessor count");
    const json& ct = Member(a, "componentType", what);
    if (!ct.is_number_integer()) throw GlbError{std::string(what) + ": bad componentType"};
    v.componentType = ct.get<int>();
    const json& type = Member(a, "type", what);
    if (!type.is_string()) throw GlbError{std::string(what) + ": bad type"};
    const std::string t = type.get<std::string>();
    // Other types, the matrices included, become 0, which the next line refuses.
    v.components = t == "SCALAR" ? 1 : t == "VEC2" ? 2 : t == "VEC3" ? 3 : t == "VEC4" ? 4 : 0;
    if (!v.components) throw GlbError{std::string(what) + ": unsupported type " + t};
    size_t componentSize = 0;
    switch (v.componentType) {
        case kFloat: case kUInt: componentSize = 4; break;
        case kUShort: componentSize = 2; break;
        case kUByte: componentSize = 1; break;
        default: throw GlbError{std::string(what) + ": unsupported componentType " + std::to_string(v.componentType)};
    }
    const size_t elementSize = componentSize * size_t(v.components);
    const size_t viewIndex = Index(Member(a, "bufferView", what), "bufferView");
    const json& views = Member(doc, "bufferViews", "file");
    if (!views.is_array() || viewIndex >= views.size()) throw GlbError{std::string(what) + ": no such buffer view"};
    const json& view = views[viewIndex];
    if (OptionalSize(view, "buffer", 0, "buffer") != 0) throw GlbError{std::string(what) + ": only the BIN chunk is supported"};
    const size_t viewOffset = OptionalSize(view, "byteOffset", 0, "byteOffset");
    const size_t viewLength = Index(Member(view, "byteLength", what), "byteLength");
    // Without byteStride the elements are packed: 12 bytes apart for a float VEC3. The lower bound
    // tested next also keeps the stride above zero, which the division further down relies on.
    v.stride = OptionalSize(view, "byteStride", elementSize, "byteStride");
    if (v.stride < elementSize || v.stride > 252) throw GlbError{std::string(what) + ": bad byteStride"};
    const size_t accOffset = OptionalSize(a, "byteOffset", 0, "byteOffset");
    // Written as a subtraction because viewOffset + viewLength could wrap around; the first test
    // keeps the subtraction from going below zero.
    if (viewOffset > bin.size() || viewLength > bin.size() - viewOffset)
        throw GlbError{std::string(what) + ": buffer view runs past the binary chunk"};
    // With no elements, count - 1 would wrap around to a huge number.
    if (v.count > 0) {
        // The last element must end inside the view.
        if (v.count > (std::numeric_limits<size_t>::max() - elementSize) / v.stride) throw GlbError{std::string(what) + ": count too large"};
        // The last element needs its own bytes but not a full stride: 4 float VEC3 at a stride of
        // 32 take 3 * 32 + 12 = 108 bytes, not 128.
        const size_t span = (v.count - 1) * v.stride + elementSize;
        if (accOffset > viewLength || span > viewLength - accOffset)
            throw GlbError{std::string(what) + ": accessor runs past its buffer view (sizes do not match)"};
    }
    v.data = bin.data() + viewOffset + accOffset;
    return v;
}

// Copied with memcpy because p may have any alignment, where a cast pointer would not be valid to
// read through.
float F(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

// The mesh is built in a local and moved to `out` as the last step, so after a failure `out` still
// holds what it held before.
bool Glb::Read(std::span<const uint8_t> bytes, GlbMesh& out, std::string& error) {
    try {
        if (bytes.size() > kMaxBytes) throw GlbError{"file is larger than " + std::to_string(kMaxBytes) + " bytes"};
        // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk.
        if (bytes.size() < 20) throw GlbError{"too short for a binary glTF file"};
        if (ReadU32(bytes.data()) != kMagic) throw GlbError{"not a binary glTF file (no \"glTF\" magic)"};
        if (ReadU32(bytes.data() + 4) != 2) throw GlbError{"glTF version " + std::to_string(ReadU32(bytes.data() + 4)) + " is not 2"};
        const size_t length = ReadU32(bytes.data() + 8);
        if (length != bytes.size()) throw GlbError{"header says " + std::to_string(length) + " bytes, the file has " + std::to_string(bytes.size())};
        std::span<const uint8_t> jsonChunk, bin;
        size_t pos = 12;
        bool first = true;
        // Each chunk's length is checked against what remains before it is skipped, so pos never
        // passes length and length - pos cannot wrap around.
        while (pos < length) {
            if (length - pos < 8) throw GlbError{"truncated chunk header"};
            const size_t chunkLength = ReadU32(bytes.data() + pos);
            const uint32_t type = ReadU32(bytes.data() + pos + 4);
            pos += 8;
            if (chunkLength > length - pos) throw GlbError{"chunk runs past the end of the file"};
            std::span<const uint8_t> chunk = bytes.subspan(pos, chunkLength);
            if (first && type != kChunkJson) throw GlbError{"the first chunk is not JSON"};
            // Later JSON chunks, a BIN chunk after a non-empty one and unknown chunk types are
            // stepped over without an error.
            if (type == kChunkJson && first) jsonChunk = chunk;
            else if (type == kChunkBin && bin.empty()) bin = chunk;
            first = false;
            pos += chunkLength;
        }
        if (first) throw GlbError{"no JSON chunk"};
        // The final false turns parse exceptions off; malformed text comes back as a discarded
        // value instead.
        json doc = json::parse(jsonChunk.begin(), jsonChunk.end(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) throw GlbError{"JSON chunk is not a JSON object"};
        const json& meshes = Member(doc, "meshes", "file");
        if (!meshes.is_array() || meshes.empty()) throw GlbError{"file has no mesh"};
        const json& prims = Member(meshes[0], "primitives", "mesh");
        if (!prims.is_array() || prims.size() != 1) throw GlbError{"mesh must have exactly one primitive"};
        const json& prim = prims[0];
        // A missing mode is accepted because glTF's default is 4, the triangle list.
        if (prim.contains("mode") && (!prim["mode"].is_number_integer() || prim["mode"].get<int>() != 4))
            throw GlbError{"primitive is not a triangle list"};
        const json& attrs = Member(prim, "attributes", "primitive");

        GlbMesh m;
        // Resolved before the rest because its count is the measure for normals, UVs and index
        // values.
        const AccessorView pos3 = Accessor(doc, Index(Member(attrs, "POSITION", "attributes"), "POSITION"), bin, "POSITION");
        if (pos3.componentType != kFloat || pos3.components != 3) throw GlbError{"POSITION is not float VEC3"};
        // The accessor has already been matched against the chunk, where a position takes at least
        // 12 bytes, so a false count in the JSON cannot cause an allocation out of proportion to
        // the file.
        m.positions.resize(pos3.count);
        for (size_t i = 0; i < pos3.count; ++i) {
            const uint8_t* p = pos3.data + i * pos3.stride;
            m.positions[i] = Vector3(F(p), F(p + 4), -F(p + 8));
        }
        // Normals and UVs are optional: when absent their arrays stay empty, and when present they
        // must match the positions one for one.
        if (attrs.contains("NORMAL")) {
            const AccessorView n = Accessor(doc, Index(attrs["NORMAL"], "NORMAL"), bin, "NORMAL");
            if (n.componentType != kFloat || n.components != 3 || n.count != pos3.count)
                throw GlbError{"NORMAL is not float VEC3 of one per vertex"};
            m.normals.resize(n.count);
            for (size_t i = 0; i < n.count; ++i) {
                const uint8_t* p = n.data + i * n.stride;
                m.normals[i] = Vector3(F(p), F(p + 4), -F(p + 8));
            }
        }
        if (attrs.contains("TEXCOORD_0")) {
            const AccessorView t = Accessor(doc, Index(attrs["TEXCOORD_0"], "TEXCOORD_0"), bin, "TEXCOORD_0");
            if (t.componentType != kFloat || t.components != 2 || t.count != pos3.count)
                throw GlbError{"TEXCOORD_0 is not float VEC2 of one per vertex"};
            m.uvs.resize(t.count);
            for (size_t i = 0; i < t.count; ++i) {
                const uint8_t* p = t.data + i * t.stride;
                // For example, v = 0.25 measured from the top becomes 0.75 from the bottom.
                m.uvs[i] = Vector2(F(p), 1.0f - F(p + 4));
            }
        }
        if (prim.contains("indices")) {
            const AccessorView ix = Accessor(doc, Index(prim["indices"], "indices"), bin, "indices");
            if (ix.components != 1 || (ix.componentType != kUShort && ix.componentType != kUInt && ix.componentType != kUByte))
                throw GlbError{"indices are not unsigned integer scalars"};
            if (ix.count % 3) throw GlbError{"index count " + std::to_string(ix.count) + " is not a multiple of 3"};
            m.indices.resize(ix.count);
            for (size_t i = 0; i < ix.count; ++i) {
                const uint8_t* p = ix.data + i * ix.stride;
                // Assembled from bytes in the file's low-byte-first order: the 16-bit pair 34 12
                // gives 0x1234.
                const uint32_t v = ix.componentType == kUInt ? ReadU32(p)
                                   : ix.componentType == kUShort ? uint32_t(p[0] | (p[1] << 8))
                                                                 : uint32_t(p[0]);
                // Keeps the rule that each stored index names an existing position, and with it an
                // existing normal and UV where those are present.
                if (v >= pos3.count) throw GlbError{"index " + std::to_string(v) + " is past the " + std::to_string(pos3.count) + " vertices"};
                m.indices[i] = v;
            }
        } else {
            // Without an index list each three consecutive vertices form a triangle, so vertex i
            // simply gets index i.
            if (pos3.count % 3) throw GlbError{"vertex count is not a multiple of 3"};
            m.indices.resize(pos3.count);
            for (size_t i = 0; i < pos3.count; ++i) m.indices[i] = uint32_t(i);
        }
        // Negating z alone would turn the triangles' fronts into backs; swapping two corners, 0 1
        // 2 to 0 2 1, turns them round again. The test adds 2 to i because size() - 2 would wrap
        // around on an empty list.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
        out = std::move(m);
        return true;
    } catch (const GlbError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = std::string("bad glTF: ") + e.what();
    }
    return false;
}

// The blocks follow each other as positions, normals, UVs and indices. Float blocks are whole
// multiples of 4 bytes, so each block starts on a 4-byte boundary without padding; the indices
// come last because 16-bit ones may end off that boundary.
std::vector<uint8_t> Glb::Write(std::span<const Vector3> positions, std::span<const Vector3> normals,
                                 std::span<const Vector2> uvs, std::span<const uint32_t> indices, std::string_view name,
                                 std::string_view imageUri) {
    const size_t n = positions.size();
    uint32_t maxIndex = 0;
    for (uint32_t i : indices) maxIndex = std::max(maxIndex, i);
    // 65535 is the largest 16-bit value, so a highest index of 65536 is the first to need four
    // bytes.
    const bool wide = maxIndex > 65535;
    std::vector<uint8_t> bin;
    const size_t indexSize = wide ? 4 : 2;
    // 32 bytes per vertex are 12 for the position, 12 for the normal and 8 for the UV; the extra 8
    // cover the padding at the end.
    bin.reserve(n * 32 + indices.size() * indexSize + 8);
    auto putFloats = [&](const float* values, size_t count) {
        const size_t at = bin.size();
        bin.resize(at + count * 4);
        std::memcpy(bin.data() + at, values, count * 4);   // glTF is little-endian, as are our targets
    };
    json views = json::array(), accessors = json::array();
    // Takes everything from offset to the current end of `bin` as the view, so it must be called
    // right after a block is appended and before anything follows it.
    auto addView = [&](size_t offset, int target) {
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bin.size() - offset}, {"target", target}});
    };
    // The limits start inverted so that the first position replaces both. glTF requires min and
    // max on POSITION, and they must describe the stored values, hence the use of the mirrored q
    // below.
    Vector3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector3 hi = -lo;
    std::vector<float> scratch;
    scratch.reserve(n * 3);
    size_t start = bin.size();
    for (const Vector3& p : positions) {
        const Vector3 q(p.x, p.y, -p.z);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
        scratch.insert(scratch.end(), {q.x, q.y, q.z});
    }
    putFloats(scratch.data(), scratch.size());
    // With no positions the inverted limits would otherwise end up in the file.
    if (n == 0) lo = hi = Vector3();
    addView(start, 34962);
    json attributes = json::object();
    // The size before the push is the index the new accessor is about to get, so this line has to
    // precede the push_back.
    attributes["POSITION"] = accessors.size();
    accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", kFloat}, {"count", n}, {"type", "VEC3"},
                         {"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
    // An array that does not have one entry per position is left out of the file, not reported.
    if (normals.size() == n && n > 0) {
        start = bin.size();
        scratch.clear();
        for (const Vector3& v : normals) scratch.insert(scratch.end(), {v.x, v.y, -v.z});
        putFloats(scratch.data(), scratch.size());
        addView(start, 34962);
        attributes["NORMAL"] = accessors.size();
        accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", kFloat}, {"count", n}, {"type", "VEC3"}});
    }
    if (uvs.size() == n && n > 0) {
        start = bin.size();
        scratch.clear();
        for (const Vector2& v : uvs) scratch.insert(scratch.end(), {v.x, 1.0f - v.y});
        putFloats(scratch.data(), scratch.size());
        addView(start, 34962);
        attributes["TEXCOORD_0"] = accessors.size();
        accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", kFloat}, {"count", n}, {"type", "VEC2"}});
    }
    start = bin.size();
    // Leaves out an incomplete last triangle: 8 indices give 8 / 3 * 3 = 6.
    const size_t triangleIndices = indices.size() / 3 * 3;
    bin.resize(start + triangleIndices * indexSize);
    // Taken after the resize, which may move the storage.
    uint8_t* w = bin.data() + start;
    for (size_t i = 0; i < triangleIndices; i += 3) {
        const uint32_t tri[3] = {indices[i], indices[i + 2], indices[i + 1]};   // reversed winding
        for (uint32_t v : tri) {
            for (size_t b = 0; b < indexSize; ++b) *w++ = uint8_t(v >> (8 * b));
        }
    }
    // Measured before padding: one triangle of 16-bit indices is 6 bytes, and the two zeros added
    // after it belong to the chunk but not to the view. That is also why addView is not used here.
    const size_t indexBytes = bin.size() - start;
    while (bin.size() % 4) bin.push_back(0);
    views.push_back({{"buffer", 0}, {"byteOffset", start}, {"byteLength", indexBytes}, {"target", 34963}});
    const size_t indexAccessor = accessors.size();
    accessors.push_back({{"bufferView", views.size() - 1}, {"componentType", wide ? kUInt : kUShort},
                         {"count", triangleIndices}, {"type", "SCALAR"}});

    json primitive = {{"attributes", attributes}, {"indices", indexAccessor}, {"mode", 4}};
    // Built once `bin` has its padding, so the buffer's byteLength equals the length of the BIN
    // chunk.
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "kubrin-pack"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", {0}}}}},
                {"nodes", {{{"mesh", 0}, {"name", std::string(name)}}}},
                {"buffers", {{{"byteLength", bin.size()}}}},
                {"bufferViews", views},
                {"accessors", accessors}};
    // Must run before "meshes" is filled below, since that takes a copy of `primitive`.
    if (!imageUri.empty()) {
        primitive["material"] = 0;
        doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}}}}};
        doc["textures"] = {{{"source", 0}, {"sampler", 0}}};
        doc["images"] = {{{"uri", std::string(imageUri)}}};
        doc["samplers"] = {{{"magFilter", 9728}, {"minFilter", 9728}}};   // nearest: one colour per block
    }
    doc["meshes"] = {{{"name", std::string(name)}, {"primitives", {primitive}}}};
    // Chunks must end on a 4-byte boundary; the JSON is padded with spaces, which a parser skips
    // as whitespace.
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');

    std::vector<uint8_t> out;
    out.reserve(12 + 8 + text.size() + 8 + bin.size());
    PutU32(out, kMagic);
    PutU32(out, 2);
    // Counts the file header, both chunk headers and the padding; Read refuses a file whose size
    // differs from this number.
    PutU32(out, uint32_t(12 + 8 + text.size() + 8 + bin.size()));
    PutU32(out, uint32_t(text.size()));
    PutU32(out, kChunkJson);
    out.insert(out.end(), text.begin(), text.end());
    PutU32(out, uint32_t(bin.size()));
    PutU32(out, kChunkBin);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

}  // namespace kubrin
