// Binary glTF: exact round trips of our meshes, the glTF-side convention
// (z negated, winding reversed, v flipped) and refusal of damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/io/Glb.h"
#include "engine/render/Mesh.h"

namespace kubrin {
namespace {

// One unit square facing +z (left-handed), colour UVs at a block centre.
GlbMesh Square(uint32_t extraVertices = 0) {
    GlbMesh m;
    m.positions = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    m.normals.assign(4, Vector3(0, 0, 1));
    // Both values, and 1 - 5/8 = 3/8, are exact in binary floating point, so flipping v on writing
    // and again on reading loses nothing and the tests can compare with equality.
    m.uvs.assign(4, Vector2(3.0f / 16.0f, 5.0f / 8.0f));
    // Both triangles have their cross product along +z, in line with the normals.
    m.indices = {1, 2, 0, 2, 1, 3};
    for (uint32_t i = 0; i < extraVertices; ++i) {
        m.positions.push_back({float(i), 2, 0});
        m.normals.push_back({0, 1, 0});
        m.uvs.push_back({0.5f, 0.5f});
    }
    // One more triangle uses the very last vertex. With 70000 extras that is index 70003, which
    // does not fit in 16 bits.
    if (extraVertices) m.indices.insert(m.indices.end(), {0, 1, 4 + extraVertices - 1});
    return m;
}

// Expects a well-formed file and checks nothing. The length of the JSON chunk sits right after the
// 12-byte file header, and its text begins at byte 20, behind the 4-byte chunk type.
nlohmann::json JsonOf(const std::vector<uint8_t>& glb) {
    uint32_t len;
    std::memcpy(&len, glb.data() + 12, 4);
    return nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + len);
}

TEST(Glb, RoundTripIsExactFor16And32BitIndices) {
    for (uint32_t extra : {0u, 70000u}) {
        const GlbMesh in = Square(extra);
        const auto bytes = Glb::Write(in, "square", "palette.png");
        GlbMesh out;
        std::string error;
        ASSERT_TRUE(Glb::Read(bytes, out, error)) << error;
        EXPECT_EQ(out.positions, in.positions);
        EXPECT_EQ(out.normals, in.normals);
        EXPECT_EQ(out.indices, in.indices);
        ASSERT_EQ(out.uvs.size(), in.uvs.size());
        for (size_t i = 0; i < in.uvs.size(); ++i) {
            EXPECT_EQ(out.uvs[i].x, in.uvs[i].x);
            EXPECT_EQ(out.uvs[i].y, in.uvs[i].y);
        }
        // The index accessor is the last one. 5125 is glTF's unsigned int and 5123 its unsigned
        // short, so the width must follow the vertex count: 4 vertices fit in 16 bits, 70004 do
        // not.
        EXPECT_EQ(JsonOf(bytes)["accessors"].back()["componentType"], extra ? 5125 : 5123);
        const auto mesh = Glb::ToMesh(out, "square");
        EXPECT_EQ(mesh->GetIndexFormat(), extra ? IndexFormat::UInt32 : IndexFormat::UInt16);
        EXPECT_EQ(mesh->VertexCount(), int(in.positions.size()));
    }
}

TEST(Glb, FileIsInGltfsOwnConvention) {
    const auto bytes = Glb::Write(Square(), "square", "palette.png");
    const auto doc = JsonOf(bytes);
    EXPECT_EQ(doc["asset"]["version"], "2.0");
    EXPECT_EQ(doc["images"][0]["uri"], "palette.png");
    // POSITION bounds show z negated; the first stored triangle is (1, 0, 2): reversed.
    EXPECT_EQ(doc["accessors"][0]["min"], nlohmann::json::array({0.0, 0.0, -1.0}));
    uint32_t jsonLen;
    std::memcpy(&jsonLen, bytes.data() + 12, 4);
    // Skips the file header and JSON chunk header (20 bytes), the JSON itself and the binary
    // chunk's own 8-byte header. The byteOffset values of the buffer views count from here.
    const uint8_t* bin = bytes.data() + 20 + jsonLen + 8;
    const size_t indexOffset = doc["bufferViews"][3]["byteOffset"].get<size_t>();
    uint16_t tri[3];
    std::memcpy(tri, bin + indexOffset, 6);
    EXPECT_EQ(tri[0], 1);
    EXPECT_EQ(tri[1], 0);
    EXPECT_EQ(tri[2], 2);
    // glTF's fronts are counter-clockwise in a right-handed frame: the numeric
    // cross product of the stored triangle points along the stored normal.
    float p[4][3], stored[3];
    // Relies on the positions coming first in the binary chunk, packed as three floats per vertex.
    std::memcpy(p, bin, sizeof p);
    std::memcpy(stored, bin + doc["bufferViews"][1]["byteOffset"].get<size_t>(), sizeof stored);
    auto sub = [](const float* a, const float* b) { return Vector3(a[0] - b[0], a[1] - b[1], a[2] - b[2]); };
    // With z negated, the edges from vertex 1 are (-1, 0, 0) to vertex 0 and (-1, 1, 0) to vertex
    // 2. Their cross product is (0, 0, -1), the same as the stored normal, so the dot product is
    // 1.
    const Vector3 n = Vector3::Cross(sub(p[tri[1]], p[tri[0]]), sub(p[tri[2]], p[tri[0]]));
    EXPECT_EQ(Vector3(stored[0], stored[1], stored[2]), Vector3(0, 0, -1));
    EXPECT_GT(Vector3::Dot(n, Vector3(stored[0], stored[1], stored[2])), 0.0f);
}

TEST(Glb, DamagedFilesAreRefused) {
    const auto good = Glb::Write(Square(), "square", "");
    // Builds a copy of the good file around an edited JSON chunk. The chunk length and the total
    // length are both recomputed, so Read gets past the container checks and fails on the edit
    // itself.
    auto patchJson = [&](auto edit) {
        auto doc = JsonOf(good);
        edit(doc);
        // A GLB chunk must end on a 4-byte boundary; JSON is padded with spaces, which a parser
        // skips.
        std::string text = doc.dump();
        while (text.size() % 4) text.push_back(' ');
        uint32_t jsonLen;
        std::memcpy(&jsonLen, good.data() + 12, 4);
        std::vector<uint8_t> out(good.begin(), good.begin() + 12);
        const uint32_t len = uint32_t(text.size());
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&len), reinterpret_cast<const uint8_t*>(&len) + 4);
        out.insert(out.end(), good.begin() + 16, good.begin() + 20);
        out.insert(out.end(), text.begin(), text.end());
        out.insert(out.end(), good.begin() + 20 + jsonLen, good.end());
        const uint32_t total = uint32_t(out.size());
        // The total can be filled in only now that every part is in place; it belongs at byte 8 of
        // the header.
        std::memcpy(out.data() + 8, &total, 4);
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"empty", {}, "too short"},
        {"magic", std::vector<uint8_t>(24, 'x'), "no \"glTF\" magic"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 8), "header says"},
        {"index past vertices", patchJson([](auto& d) {
             // All three vertex accessors shrink together, so they still agree with each other and
             // only the indices, which go up to 3, are wrong.
             for (int i = 0; i < 3; ++i) d["accessors"][i]["count"] = 2;
         }),
         "is past the 2 vertices"},
        {"normals per vertex", patchJson([](auto& d) { d["accessors"][1]["count"] = 2; }), "NORMAL is not float VEC3 of one per vertex"},
        {"accessor past view", patchJson([](auto& d) { d["accessors"][0]["count"] = 400; }), "sizes do not match"},
        {"view past chunk", patchJson([](auto& d) { d["bufferViews"][0]["byteLength"] = 1 << 30; }), "past the binary chunk"},
        {"not triangles", patchJson([](auto& d) { d["meshes"][0]["primitives"][0]["mode"] = 1; }), "not a triangle list"},
        {"no position", patchJson([](auto& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); }),
         "no \"POSITION\""},
        {"bad index count", patchJson([](auto& d) { d["accessors"][3]["count"] = 5; }), "not a multiple of 3"},
        {"json", patchJson([](auto& d) { d = nlohmann::json::array(); }), "not a JSON object"},
    };
    for (const Case& c : cases) {
        GlbMesh out;
        std::string error;
        EXPECT_FALSE(Glb::Read(c.bytes, out, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
    // Every proper prefix must be refused, wherever the cut falls: in a header, in the JSON or in
    // the binary data. The loop stops short of the full size because the whole file is valid.
    for (size_t n = 0; n < good.size(); ++n) {
        GlbMesh out;
        std::string error;
        EXPECT_FALSE(Glb::Read(std::span(good.data(), n), out, error)) << n;
    }
}

}  // namespace
}  // namespace kubrin
