// Bundles end to end: pack, open, load the template, mesh, palette and
// thumbnail, step the animation; unload with and without the loaded
// objects; refuse damaged and hostile archives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "PackTestUtil.h"
#include "Packer.h"
#include "Thumbnail.h"
#include "ZipWriter.h"
#include "core/CoreComponents.h"
#include "core/ModelInfo.h"
#include "engine/io/Bundle.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/FrameAnimation.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"

namespace kubrin::pack {
namespace {

// Red, green and blue columns, and a second frame with a yellow top.
const char* kModel = R"(kvox 1
title Traffic Light
size 3 1 3
info pitch -10
fps 4
colour r E03030
colour g 30C040
colour b 3050E0
colour y F0D020
layer 0
rgb
layer 1
rgb
layer 2
rgb
frame from 0
layer 2
yyy
frame from 0
layer 2
...
)";

// Source and packed bundle both go into dir, so dir has to outlive any use of the returned
// summary's bundle path. The file name matters: tests look entries up by the id "21.light", which
// is the name without its extension. A null thumbs packs without a thumbnail renderer.
PackSummary PackModel(const test::TempDir& dir, ThumbnailRenderer* thumbs = nullptr) {
    PackOptions o;
    o.outDir = dir.Path();
    const auto src = dir.Write("21.light.kvox", kModel);
    return Packer(o, thumbs).PackFile(src);
}

TEST(Bundle, RoundTripLoadsTemplateMeshAndPaletteAndUnloads) {
    test::TempDir dir;
    const PackSummary s = PackModel(dir);
    ASSERT_TRUE(s.ok) << s.error;
    // Done before anything is loaded: the instantiated node is expected to carry ModelInfo, a
    // component from core/ and not from engine/.
    RegisterCoreComponents();
    Engine engine;
    std::string error;
    auto bundle = Bundle::Open(s.bundle, &error);
    ASSERT_TRUE(bundle) << error;
    auto t = bundle->LoadTemplate(ModelTemplateEntry("21.light"), &error);
    ASSERT_TRUE(t) << error;
    // The same entry spelled out: the folder has the whole id, 21.light, while the file has just
    // the part after the number. The comparison is of pointers, so an equal but separately loaded
    // template would fail.
    EXPECT_EQ(bundle->LoadTemplate("Assets/Models/21.light/light.prefab"), t);   // cached
    // Capturing starts here so that the emptiness check below covers instantiation and not the
    // packing and loading before it.
    Log::Capture log;
    Node* node = t->Instantiate(static_cast<Node*>(nullptr));
    ASSERT_TRUE(node);
    // The streamed front() is evaluated only when the expectation fails, and then there is at
    // least one line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(node->Name(), "light(Clone)");
    ASSERT_TRUE(node->GetComponent<ModelInfo>());
    // Comes from "info pitch -10" in kModel, so this follows an info line from the source text
    // into a component field.
    EXPECT_EQ(node->GetComponent<ModelInfo>()->m_Pitch, -10.0f);
    auto mesh = node->GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_TRUE(mesh);
    // Pointer equality again: the mesh reached through the template and the one loaded by entry
    // name must be one shared object.
    EXPECT_EQ(mesh, bundle->LoadMesh(ModelMeshEntry("21.light")));
    // The summary's triangle count is that of this one mesh, not a sum over the three frames.
    EXPECT_EQ(mesh->TriangleCount(), s.triangles);
    EXPECT_EQ(node->GetComponent<MeshCollider>()->SharedMesh(), mesh);
    auto material = node->GetComponent<MeshRenderer>()->SharedMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShader()->Name(), "Custom/VoxelCompositing");
    auto palette = std::dynamic_pointer_cast<Texture2D>(material->MainTexture());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette, bundle->LoadTexture(ModelPaletteEntry("21.light")));
    // Three voxels of each colour: equal counts go by RGB value, so blue (3050E0) is palette 1.
    EXPECT_EQ(palette->GetPixel32(1, 1), Color32(0x30, 0x50, 0xE0, 255));
    // Unload keeping objects: they stay whole; the archive is closed.
    bundle->Unload(false);
    EXPECT_FALSE(bundle->IsOpen());
    // The mesh is still held by the local shared pointer, and its data must not depend on the open
    // archive.
    EXPECT_EQ(mesh->TriangleCount(), s.triangles);
    // Reading after an unload is an ordinary failure: an empty result plus a message, even for an
    // entry that was readable before.
    EXPECT_FALSE(bundle->ReadBytes("manifest.json", &error));
    EXPECT_NE(error.find("unloaded"), std::string::npos);
    // Unload with objects: what was loaded is emptied.
    auto again = Bundle::Open(s.bundle, &error);
    // A second, independent bundle on the same file, because the first one stays closed after its
    // unload.
    ASSERT_TRUE(again);
    auto mesh2 = again->LoadMesh(ModelMeshEntry("21.light"));
    auto palette2 = again->LoadTexture(ModelPaletteEntry("21.light"));
    ASSERT_TRUE(mesh2 && palette2);
    // The objects are emptied in place, so pointers held outside stay valid to call: the mesh then
    // reports no vertices, and the texture a width of 1, not 0.
    again->Unload(true);
    EXPECT_EQ(mesh2->VertexCount(), 0);
    EXPECT_EQ(palette2->Width(), 1);
}

TEST(Bundle, AnimationObjectShowsEachFrameInTurn) {
    test::TempDir dir;
    const PackSummary s = PackModel(dir);
    ASSERT_TRUE(s.ok) << s.error;
    // The opening layers count as frame 0 and each "frame from 0" block adds one more, which gives
    // three.
    EXPECT_EQ(s.frames, 3);
    RegisterCoreComponents();
    Engine engine;
    auto bundle = Bundle::Open(s.bundle);
    ASSERT_TRUE(bundle);
    std::string error;
    auto t = bundle->LoadTemplate("animation", &error);   // the bare name finds animation.prefab
    ASSERT_TRUE(t) << error;
    Node* animation = t->Instantiate(static_cast<Node*>(nullptr));
    ASSERT_TRUE(animation);
    Node* target = animation->FindDescendant("target");
    ASSERT_TRUE(target && target->GetComponent<ModelInfo>());
    Node* frames = target->FindChild("frames");
    ASSERT_TRUE(frames);
    // Unit size: the largest extent (3 voxels) scaled to 1, turned like the game's models.
    EXPECT_FLOAT_EQ(frames->LocalScale().x, 1.0f / 3.0f);
    auto* a = frames->GetComponent<FrameAnimation>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FrameCount(), 3);
    EXPECT_EQ(a->m_FrameRate, 4.0f);
    // Starts with the frame shown before any step, so four steps give five entries.
    std::vector<int> seen = {a->CurrentFrame()};
    for (int i = 0; i < 4; ++i) {
        // At 4 frames a second one frame lasts 0.25 s, so each step moves on by exactly one. The
        // value is exact in binary, so no rounding error builds up at the frame boundaries.
        engine.Step(0.25f);
        // Counting as well as remembering the index catches two frames shown at once; if none is
        // active, the index stays at -1.
        int active = -1, count = 0;
        for (int c = 0; c < frames->ChildCount(); ++c)
            if (frames->GetChild(c)->ActiveSelf()) active = c, ++count;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(active, a->CurrentFrame());
        seen.push_back(active);
    }
    // Four steps run past the last of three frames, so the wrap from 2 back to 0 is covered too.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
    // Each frame is a mesh of its own: the third has no top row.
    auto meshOf = [&](int i) { return frames->GetChild(i)->GetComponent<MeshFilter>()->SharedMesh(); };
    ASSERT_TRUE(meshOf(0) && meshOf(1) && meshOf(2));
    // Frame 1 only recolours the top row (rgb to yyy), so the shape and the triangle count stay
    // the same.
    EXPECT_EQ(meshOf(0)->TriangleCount(), meshOf(1)->TriangleCount());
    // With one square per open voxel side, the full 3 x 3 wall has 2 * 9 + 4 * 3 = 30 faces, or 60
    // triangles; without its top row 22 faces, or 44 triangles, are left.
    EXPECT_LT(meshOf(2)->TriangleCount(), meshOf(0)->TriangleCount());
    // Centred on the origin.
    const Bounds b = meshOf(0)->GetBounds();
    EXPECT_NEAR(b.center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.center.z, 0.0f, 1e-5f);
}

TEST(Bundle, ThumbnailShowsTheModelsColoursOnALightBackground) {
    test::TempDir dir;
    HeadlessThumbnails thumbs;
    const PackSummary s = PackModel(dir, &thumbs);
    // Has to come before the assertion on s.ok. A machine without a GL device skips the test,
    // while any other packing error still fails it.
    if (!s.ok && s.error.find("no headless GL device") != std::string::npos) GTEST_SKIP() << s.error;
    ASSERT_TRUE(s.ok) << s.error;
    auto bundle = Bundle::Open(s.bundle);
    ASSERT_TRUE(bundle);
    std::string error;
    auto thumb = bundle->LoadTexture("thumb.png", &error);
    ASSERT_TRUE(thumb) << error;
    EXPECT_EQ(thumb->Width(), 256);
    EXPECT_EQ(thumb->Height(), 256);
    const auto px = thumb->GetPixels32();
    int red = 0, green = 0, blue = 0;
    for (const Color32& c : px) {
        // Lit colours keep their dominant channel clearly ahead.
        if (c.r > c.g + 60 && c.r > c.b + 60) ++red;
        // The margin over blue is 40, not 60, because the model's green 30C040 has more blue (64)
        // than red (48).
        if (c.g > c.r + 60 && c.g > c.b + 40) ++green;
        if (c.b > c.r + 60 && c.b > c.g + 60) ++blue;
    }
    // 500 of the 256 * 256 = 65536 pixels is under one percent: enough to show that the colour is
    // present without fixing the camera's framing.
    EXPECT_GT(red, 500);
    EXPECT_GT(green, 500);
    EXPECT_GT(blue, 500);
    const Color32 corner = px[0];
    // The sum must pass 660, an average above 220 per channel.
    EXPECT_GT(int(corner.r) + corner.g + corner.b, 3 * 220);   // light background
}

// Gives an empty vector when the file can't be opened, since the stream iterator is then at its
// end from the start.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Bundle, HostileOrDamagedArchivesAreRefused) {
    test::TempDir dir;
    // Covers parent steps, absolute and drive paths, backslashes, empty and "." segments, and a
    // control character. The rest of each archive is ordinary, so the name has to be what gets it
    // refused.
    for (const char* name : {"../evil.txt", "/etc/passwd", "a/../../b", "a\\b", "C:/x", "a//b", "./a", "a/./b", "x\ny"}) {
        ZipWriter zip;
        zip.Add("manifest.json", std::string("{}"));
        zip.Add(name, std::string("boo"));
        const auto path = dir.Path() / "hostile.bundle";
        std::string error;
        ASSERT_TRUE(zip.Write(path, error)) << error;
        // The refusal comes at Open, before any entry is asked for.
        EXPECT_FALSE(Bundle::Open(path, &error)) << name;
        EXPECT_NE(error.find("escapes the archive root"), std::string::npos) << name << ": " << error;
    }
    // Dots inside a segment, as in "1.a", are allowed, and so is the trailing slash of a folder
    // entry, although "a//b" is refused above.
    EXPECT_TRUE(Bundle::IsSafeEntryName("Assets/Models/1.a/a.glb"));
    EXPECT_TRUE(Bundle::IsSafeEntryName("Assets/"));

    // A mesh cut short, an image that is not one: refused when loaded.
    const PackSummary s = PackModel(dir);
    ASSERT_TRUE(s.ok) << s.error;
    auto good = Bundle::Open(s.bundle);
    ASSERT_TRUE(good);
    auto glb = good->ReadBytes(ModelMeshEntry("21.light"));
    ASSERT_TRUE(glb);
    ZipWriter zip;
    zip.Add("manifest.json", std::string("{}"));
    // Half of a real mesh: it begins like a proper one, so the decoder has to notice the missing
    // rest.
    zip.Add("cut.glb", std::vector<uint8_t>(glb->begin(), glb->begin() + std::ptrdiff_t(glb->size() / 2)), true);
    // Passing false stores the text uncompressed. The search for "not a picture" in the raw file
    // further down depends on that.
    zip.Add("thumb.png", std::string("not a picture"), false);
    zip.Add("bad.prefab", std::string("{ nope"), true);
    const auto damaged = dir.Path() / "damaged.bundle";
    std::string error;
    ASSERT_TRUE(zip.Write(damaged, error)) << error;
    auto bundle = Bundle::Open(damaged, &error);
    // Opening succeeds despite three bad entries, because contents are judged when each one is
    // loaded.
    ASSERT_TRUE(bundle) << error;
    EXPECT_FALSE(bundle->LoadMesh("cut.glb", &error));
    EXPECT_NE(error.find("mesh \"cut.glb\" does not decode"), std::string::npos) << error;
    EXPECT_FALSE(bundle->LoadTexture("thumb.png", &error));
    EXPECT_NE(error.find("image \"thumb.png\" does not decode"), std::string::npos) << error;
    EXPECT_FALSE(bundle->LoadTemplate("bad", &error));
    EXPECT_NE(error.find("template \"bad.prefab\" does not load"), std::string::npos) << error;
    EXPECT_FALSE(bundle->LoadMesh("missing.glb", &error));
    EXPECT_NE(error.find("has no entry \"missing.glb\""), std::string::npos) << error;

    // Stored bytes changed after writing: the checksum no longer matches.
    auto bytes = ReadAll(damaged);
    const std::string needle = "not a picture";
    auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    // Also guards the write below, which must not go through the end iterator.
    ASSERT_NE(it, bytes.end());
    *it = 'N';
    // One byte changed in place keeps all lengths and offsets right, so the archive still opens
    // and the mismatch shows when the entry is read.
    auto crc = Bundle::OpenBytes(bytes, "crc.bundle", &error);
    ASSERT_TRUE(crc) << error;
    EXPECT_FALSE(crc->ReadBytes("thumb.png", &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    // Not an archive at all, or cut short: refused at open.
    EXPECT_FALSE(Bundle::OpenBytes({'P', 'K', 3, 4, 0, 0}, "short.bundle", &error));
    EXPECT_NE(error.find("not a readable zip archive"), std::string::npos) << error;
    const auto whole = ReadAll(s.bundle);
    // Tries prefixes from the empty one upwards, 97 bytes apart, so the cuts fall at varied places
    // in the archive's structure.
    for (size_t n = 0; n < whole.size(); n += 97) {
        auto b = Bundle::OpenBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)), "cut", &error);
        // A refused prefix is as acceptable as an opened one; results are ignored here, and the
        // loop just has to finish.
        if (!b) continue;
        for (const std::string& e : b->EntryNames()) b->ReadBytes(e, &error);   // no crash either way
    }
    EXPECT_FALSE(Bundle::Open(dir.Path() / "absent.bundle", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace kubrin::pack
