// Rendering on the headless EGL device: culling, the voxel shaders, render
// textures and read-back. Skips when no EGL device can be made.
#include <gtest/gtest.h>
#include "engine/HeadlessWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/io/ImageCodec.h"
#include "engine/platform/Window.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Log.h"

namespace kubrin {
namespace {

constexpr int kCols = 8, kRows = 4, kCellPx = 16;
constexpr int kSize = 64;   // render target side

// The 2x unit cube: per face k (normal n on axis a), U and V are the unit
// vectors of axes (a + 1) % 3 and (a + 2) % 3, swapped for negative normals;
// corners n-U-V, n+U-V, n-U+V, n+U+V; triangles 1,2,0 and 2,1,3.
struct CubeTemplate {
    std::vector<Vector3> vertices, normals;
    std::vector<uint32_t> triangles;
};
CubeTemplate Cube2x() {
    CubeTemplate t;
    for (int k = 0; k < 6; ++k) {
        const int axis = k / 2;
        const float sign = (k % 2) ? 1.0f : -1.0f;
        Vector3 n, u, v;
        n[axis] = sign;
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = 1;
        if (sign < 0) std::swap(u, v);
        const uint32_t base = uint32_t(t.vertices.size());
        for (Vector3 p : {n - u - v, n + u - v, n - u + v, n + u + v}) {
            t.vertices.push_back(p);
            t.normals.push_back(n);
        }
        for (uint32_t i : {1u, 2u, 0u, 2u, 1u, 3u}) t.triangles.push_back(base + i);
    }
    return t;
}

// Palette texture: texel p is the colour of palette p (1..3).
const Color32 kPalette[] = {{0, 0, 0, 255}, {204, 51, 51, 255}, {51, 153, 76, 255}, {60, 90, 200, 255}};
Vector2 PaletteUV(int p) { return Vector2((p + 0.5f) / 4.0f, 0.5f); }

// Cell rectangle of palette p in the atlas: column p % cols, row rows - 1 - p / cols.
Vector2 CellMin(int p) { return Vector2(float(p % kCols) / kCols, float(kRows - 1 - p / kCols) / kRows); }

enum class FaceState { Filled, Unfilled, Highlighted };

class Rendering : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sWindow = test::CreateHeadlessWindow(kSize, kSize, sError).release();
    }
    static void TearDownTestSuite() {
        RenderTexture::ClearPool();
        Shader::ClearRegistry();
        delete sWindow;
        sWindow = nullptr;
    }
    void SetUp() override {
        if (!sWindow) GTEST_SKIP() << "no headless EGL device could be created: " << sError;
        RenderSettings::Reset();
        target = std::make_shared<RenderTexture>(kSize, kSize, 24);
        palette = std::make_shared<Texture2D>(4, 1, TextureFormat::RGBA32, false);
        palette->SetFilterMode(FilterMode::Point);
        for (int p = 0; p < 4; ++p) palette->SetPixel32(p, 0, kPalette[p]);
        palette->Apply();
        // Test atlas: every cell but 0 carries a solid square in its middle half.
        atlas = std::make_shared<Texture2D>(kCols * kCellPx, kRows * kCellPx, TextureFormat::Alpha8, false);
        for (int p = 1; p < kCols * kRows; ++p) {
            const Vector2 c = CellMin(p);
            const int x0 = int(c.x * atlas->Width()), y0 = int(c.y * atlas->Height());
            for (int y = kCellPx / 4; y < kCellPx * 3 / 4; ++y)
                for (int x = kCellPx / 4; x < kCellPx * 3 / 4; ++x)
                    atlas->SetPixel32(x0 + x, y0 + y, Color32(255, 255, 255, 255));
        }
        atlas->Apply();
        cube = std::make_shared<Mesh>();
        auto t = Cube2x();
        cube->SetVertices(t.vertices);
        cube->SetNormals(t.normals);
        cube->SetTriangles(t.triangles);
        SetCube(1, FaceState::Filled);
        material = std::make_shared<Material>(Shader::Find("Custom/VoxelCompositing"));
        ASSERT_TRUE(material->GetShader());
        material->SetTexture("_MainTex", palette);
        material->SetTexture("_SecondTex", atlas);
        material->SetVector("_NumbersGrid", Vector4(kCols, kRows, 0, 0));
        material->SetFloat("_VoxelSize", 2);   // the test cube is 2 units wide
        std::string error;
        ASSERT_TRUE(material->GetShader()->Compile(*material, &error)) << error;
    }
    void TearDown() override { Renderer::CheckErrors("test"); }

    // Every face palette p; the second UV per the state.
    void SetCube(int p, FaceState state) {
        std::vector<Vector2> uv(24, PaletteUV(p)), uv2(24);
        const Vector2 cell = CellMin(p), size(1.0f / kCols, 1.0f / kRows);
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 24; ++i) {
            Vector2 c = cell + Vector2(corners[i % 4].x * size.x, corners[i % 4].y * size.y);
            if (state == FaceState::Filled) c = Vector2(0.5f / kCols, 1 - 0.5f / kRows);
            if (state == FaceState::Highlighted) c = c + Vector2(0, -1.25f);
            uv2[i] = c;
        }
        cube->SetUVs(0, uv);
        cube->SetUVs(1, uv2);
    }

    // Draws the cube seen from (0, 0, -10) looking along +z, orthographic
    // half-height 2 (so the cube's front face covers the middle half).
    std::vector<Color32> Draw(const Matrix4x4& cubeMatrix = Matrix4x4::Identity(), RenderView* custom = nullptr) {
        RenderView view;
        view.position = Vector3(0, 0, -10);
        view.worldToCamera = Matrix4x4::TRS(view.position, Quaternion::Identity(), Vector3::One()).Inverse();
        view.projection = Matrix4x4::Ortho(-2, 2, -2, 2, 0.3f, 100);
        view.background = Color(0, 0, 0, 1);
        view.target = target;
        if (custom) {
            custom->target = target;
            view = *custom;
        }
        Renderer::BeginView(view);
        Renderer::Draw(*cube, *material, cubeMatrix);
        Renderer::EndView();
        return ReadBack();
    }

    std::vector<Color32> ReadBack() {
        Texture2D out(kSize, kSize, TextureFormat::RGBA32, false);
        auto previous = RenderTexture::Active();
        RenderTexture::SetActive(target);
        EXPECT_TRUE(out.ReadPixels(Rect(0, 0, kSize, kSize), 0, 0));
        RenderTexture::SetActive(previous);
        return out.GetPixels32();
    }

    static Color32 At(const std::vector<Color32>& px, int x, int y) { return px[size_t(y) * kSize + x]; }
    // Pixel at face-local (u, v) in 0..1 of the front face (pixels 16..48).
    static Color32 Face(const std::vector<Color32>& px, float u, float v) {
        return At(px, 16 + int(u * 32), 16 + int(v * 32));
    }
    static int Diff(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
    static float Lum(Color32 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
    static float Sat(Color32 c) {
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        return mx > 0 ? (mx - mn) / mx : 0;
    }

    static Window* sWindow;
    static std::string sError;
    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<Texture2D> palette, atlas;
    std::shared_ptr<Mesh> cube;
    std::shared_ptr<Material> material;
};
Window* Rendering::sWindow = nullptr;
std::string Rendering::sError;

TEST_F(Rendering, CubeIsDrawnFromOutsideAndCulledFromInside) {
    auto outside = Draw();
    EXPECT_NE(Face(outside, 0.5f, 0.5f), Color32(0, 0, 0, 255));
    EXPECT_EQ(At(outside, 2, 2), Color32(0, 0, 0, 255));   // background around it

    // Camera at the centre of a cube 10 units wide: every face shows its back.
    RenderView inside;
    inside.position = Vector3(0, 0, 0);
    inside.worldToCamera = Matrix4x4::Identity();
    inside.projection = Matrix4x4::Perspective(90, 1, 0.1f, 100);
    inside.background = Color(0, 0, 0, 1);
    auto px = Draw(Matrix4x4::Scale(Vector3(5, 5, 5)), &inside);
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](Color32 c) { return c == Color32(0, 0, 0, 255); }));

    // A mirrored cube (negative scale) still shows its outside.
    auto mirrored = Draw(Matrix4x4::Scale(Vector3(-1, 1, 1)));
    EXPECT_NE(Face(mirrored, 0.5f, 0.5f), Color32(0, 0, 0, 255));
}

TEST_F(Rendering, FilledFaceShowsItsPaletteColour) {
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        SetCube(p, FaceState::Filled);
        const Color32 c = Face(Draw(), 0.5f, 0.5f);
        const Color32 want = kPalette[p];
        // Same hue and proportions; brightness within the soft shading.
        const float k = Lum(c) / Lum(want);
        EXPECT_GT(k, 0.65f);
        EXPECT_LT(k, 1.2f);
        EXPECT_NEAR(c.r / k, want.r, 14);
        EXPECT_NEAR(c.g / k, want.g, 14);
        EXPECT_NEAR(c.b / k, want.b, 14);
        // Uniform inside the face: filled cubes carry no number.
        EXPECT_LE(Diff(c, Face(Draw(), 0.3f, 0.35f)), 3);
    }
}

// A cube keeps its edges in every state, painted ones too: the rim of a face
// is darker than its middle, on all four sides, and only near the rim.
TEST_F(Rendering, EveryFaceKeepsItsCubeEdges) {
    for (FaceState state : {FaceState::Filled, FaceState::Unfilled, FaceState::Highlighted}) {
        SCOPED_TRACE(static_cast<int>(state));
        SetCube(3, state);
        material->SetFloat("_ModelEnlarge", 0);
        auto px = Draw();
        const float middle = Lum(Face(px, 0.4f, 0.3f));
        for (const auto& [u, v] : {std::pair{0.01f, 0.3f}, std::pair{0.99f, 0.3f}, std::pair{0.4f, 0.01f}, std::pair{0.4f, 0.99f}}) {
            EXPECT_LT(Lum(Face(px, u, v)), middle * 0.94f) << u << "," << v;
        }
        EXPECT_GT(Lum(Face(px, 0.3f, 0.35f)), middle * 0.98f) << "a fine line, not a vignette";
    }
}

// The scene's default light reads from every side: a face that points down
// keeps most of the brightness of one that points up, and a number on it
// still stands out at 4.5:1 (WCAG relative luminance).
TEST_F(Rendering, FacesPointingDownKeepTheirColourAndNumbers) {
    auto seenFrom = [&](float pitch, Vector3 position) {
        RenderView view;
        view.position = position;
        view.worldToCamera = Matrix4x4::TRS(position, Quaternion::Euler(pitch, 0, 0), Vector3::One()).Inverse();
        view.projection = Matrix4x4::Ortho(-2, 2, -2, 2, 0.3f, 100);
        view.background = Color(0, 0, 0, 1);
        return Draw(Matrix4x4::Identity(), &view);
    };
    auto luminance = [](Color32 c) {
        auto lin = [](float v) { v /= 255.0f; return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    auto contrast = [&](Color32 a, Color32 b) {
        const float la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    };
    material->SetFloat("_ModelEnlarge", 1);
    for (FaceState state : {FaceState::Unfilled, FaceState::Highlighted, FaceState::Filled}) {
        SCOPED_TRACE(static_cast<int>(state));
        SetCube(2, state);
        const auto above = seenFrom(90, Vector3(0, 10, 0));
        const auto below = seenFrom(-90, Vector3(0, -10, 0));
        const Color32 top = Face(above, 0.2f, 0.3f), bottom = Face(below, 0.2f, 0.3f);
        ASSERT_NE(bottom, Color32(0, 0, 0, 255)) << "the camera below sees the bottom face";
        EXPECT_GT(Lum(bottom), 0.5f * Lum(top)) << Lum(bottom) << " below, " << Lum(top) << " above";
        if (state == FaceState::Filled) continue;
        EXPECT_GE(contrast(Face(below, 0.5f, 0.5f), bottom), 4.5f);
        EXPECT_GE(contrast(Face(above, 0.5f, 0.5f), top), 4.5f);
    }
}

TEST_F(Rendering, UnfilledFaceIsLighterAndPalerUntilZoomedIn) {
    SetCube(1, FaceState::Filled);
    const Color32 filled = Face(Draw(), 0.5f, 0.5f);
    SetCube(1, FaceState::Unfilled);
    material->SetFloat("_ModelEnlarge", 0);
    auto far = Draw();
    const Color32 unfilled = Face(far, 0.3f, 0.3f);
    EXPECT_GT(Lum(unfilled), Lum(filled) + 20);
    EXPECT_LT(Sat(unfilled), Sat(filled) * 0.7f);
    EXPECT_GT(unfilled.r, unfilled.b);   // still reads as its colour family
    // At 0 the number does not show; at 1 it stands out from the face.
    EXPECT_LE(Diff(Face(far, 0.5f, 0.5f), Face(far, 0.15f, 0.2f)), 6);
    material->SetFloat("_ModelEnlarge", 1);
    auto near = Draw();
    EXPECT_GT(Diff(Face(near, 0.5f, 0.5f), Face(near, 0.15f, 0.2f)), 150);
}

TEST_F(Rendering, HighlightedFaceDiffersFromUnhighlighted) {
    for (float enlarge : {0.0f, 1.0f}) {
        SCOPED_TRACE(enlarge);
        material->SetFloat("_ModelEnlarge", enlarge);
        SetCube(2, FaceState::Unfilled);
        auto plain = Draw();
        SetCube(2, FaceState::Highlighted);
        auto lit = Draw();
        EXPECT_GT(Diff(Face(plain, 0.15f, 0.2f), Face(lit, 0.15f, 0.2f)), 60);
        EXPECT_GT(Diff(Face(plain, 0.5f, 0.5f), Face(lit, 0.5f, 0.5f)), 40);
    }
}

TEST_F(Rendering, CompactUploadDrawsWhatFloatsDraw) {
    // Turned so that three faces, three normals, show; the UVs are cells of
    // the atlas grid, exact in half floats.
    const Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(30, 40, 0));
    for (FaceState state : {FaceState::Filled, FaceState::Unfilled, FaceState::Highlighted}) {
        SCOPED_TRACE(static_cast<int>(state));
        material->SetFloat("_ModelEnlarge", 1);
        SetCube(3, state);
        cube->SetCompactUpload(false);
        const auto floats = Draw(turned);
        cube->SetCompactUpload(true);
        EXPECT_EQ(Draw(turned), floats);
        // A range write afterwards goes up in the compact layout too.
        SetCube(2, state);
        const auto compactAgain = Draw(turned);
        cube->SetCompactUpload(false);
        EXPECT_EQ(Draw(turned), compactAgain);
    }
    const std::vector<Vector2> corner = {Vector2(0.5f / kCols, 1 - 0.5f / kRows)};
    cube->SetCompactUpload(true);
    Draw(turned);
    ASSERT_TRUE(cube->SetUVs(1, 0, corner));
    const auto ranged = Draw(turned);
    cube->SetCompactUpload(false);
    EXPECT_EQ(Draw(turned), ranged);

    // A position that half floats cannot hold sends them all as floats.
    const std::vector<Vector3> nudged = {cube->Vertices()[0] + Vector3(0.0001f, 0, 0)};
    cube->SetCompactUpload(true);
    Draw(turned);
    ASSERT_TRUE(cube->SetVertices(0, nudged));
    const auto exact = Draw(turned);
    cube->SetCompactUpload(false);
    EXPECT_EQ(Draw(turned), exact);
}

TEST_F(Rendering, ReleasedChannelsDrawFromTheGpuUntilSetAgain) {
    const Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(30, 40, 0));
    material->SetFloat("_ModelEnlarge", 1);
    cube->SetCompactUpload(true);
    SetCube(3, FaceState::Filled);
    const auto filled = Draw(turned);
    const std::vector<Vector2> filledUV2 = cube->GetUVs(1);
    SetCube(3, FaceState::Unfilled);
    const auto unfilled = Draw(turned);
    ASSERT_NE(filled, unfilled);

    const uint32_t both = Mesh::ChannelBit(Mesh::kNormal) | Mesh::ChannelBit(Mesh::kUV0);
    cube->ReleaseAfterUpload(both);
    EXPECT_EQ(cube->Normals().size(), 24u) << "kept until an upload has them";
    EXPECT_EQ(Draw(turned), unfilled);
    EXPECT_TRUE(cube->Normals().empty());
    EXPECT_TRUE(cube->UV(0).empty());
    EXPECT_TRUE(cube->GetNormals().empty());
    EXPECT_TRUE(cube->IsReleased(Mesh::kNormal) && cube->IsReleased(Mesh::kUV0));
    EXPECT_EQ(cube->ReleasedElements(Mesh::kNormal), 24u);
    EXPECT_FALSE(cube->IsReleased(Mesh::kUV1));
    EXPECT_EQ(cube->VertexCount(), 24);
    EXPECT_EQ(cube->PendingUploadElements(Mesh::kNormal), 0u);

    // The second set stays editable (whole and by range) over released ones,
    // and what is drawn keeps the released colours and light.
    ASSERT_TRUE(cube->SetUVs(1, filledUV2));
    EXPECT_EQ(Draw(turned), filled);
    ASSERT_TRUE(cube->SetUVs(1, 0, cube->GetUVs(1)));
    EXPECT_EQ(Draw(turned), filled);
    {
        Log::Capture log;
        EXPECT_FALSE(cube->SetNormals(0, std::vector<Vector3>{{0, 0, -1}})) << "no CPU copy to write into";
        EXPECT_FALSE(cube->SetUVs(0, 0, std::vector<Vector2>{{0, 0}}));
    }
    // Positions of the same count leave the released channels on the GPU.
    cube->SetVertices(cube->GetVertices());
    EXPECT_TRUE(cube->IsReleased(Mesh::kNormal));
    EXPECT_EQ(Draw(turned), filled);

    // Set whole again: CPU-resident, uploaded, drawn from the new values.
    SetCube(2, FaceState::Filled);
    cube->SetNormals(Cube2x().normals);
    EXPECT_FALSE(cube->IsReleased(Mesh::kNormal) || cube->IsReleased(Mesh::kUV0));
    EXPECT_EQ(cube->UV(0).size(), 24u);
    EXPECT_EQ(cube->PendingUploadElements(Mesh::kUV0), 24u);
    const auto palette2 = Draw(turned);
    EXPECT_NE(palette2, filled);
    EXPECT_EQ(cube->Normals().size(), 24u) << "no release was asked for since";
    cube->SetUVs(0, std::vector<Vector2>(24, PaletteUV(3)));
    EXPECT_EQ(Draw(turned), filled);
}

TEST_F(Rendering, ReleasedChannelsLostWithTheContextDrawAsConstants) {
    const Matrix4x4 turned = Matrix4x4::Rotate(Quaternion::Euler(30, 40, 0));
    SetCube(1, FaceState::Filled);
    const auto kept = Draw(turned);
    cube->ReleaseAfterUpload(Mesh::ChannelBit(Mesh::kUV0));
    EXPECT_EQ(Draw(turned), kept);
    ASSERT_TRUE(cube->UV(0).empty());

    // A new context: every resource comes back from its CPU data, but the
    // released UVs are not there to upload; they read as UV 0 (palette texel 0,
    // black) instead, with one warning however often the mesh is drawn.
    Log::Capture log;
    GpuResource::BeginContext();
    const auto lost = Draw(turned);
    Draw(turned);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find("first UVs") != std::string::npos; }),
              1);
    EXPECT_FALSE(cube->IsReleased(Mesh::kUV0));
    EXPECT_LT(Lum(Face(lost, 0.3f, 0.5f)) + 40, Lum(Face(kept, 0.3f, 0.5f)));
    EXPECT_EQ(cube->Normals().size(), 24u) << "channels never released are untouched";

    // Setting the UVs again brings the colour back.
    SetCube(1, FaceState::Filled);
    EXPECT_EQ(Draw(turned), kept);
}

TEST_F(Rendering, UVWritesUploadOnlyChangedBlocks) {
    Mesh big;
    std::vector<Vector3> v(3000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = Vector3(float(i % 3), float(i % 7), 0);
    big.SetVertices(v);
    big.SetUVs(1, std::vector<Vector2>(3000));
    std::vector<uint32_t> tri(3000);
    for (size_t i = 0; i < tri.size(); ++i) tri[i] = uint32_t(i);
    big.SetTriangles(tri, IndexFormat::UInt16);
    ASSERT_TRUE(big.BindForDraw());
    EXPECT_EQ(big.PendingUploadElements(Mesh::kUV1), 0u);
    auto copy = big.GetUVs(1);
    copy[2000] = Vector2(1, 1);
    big.SetUVs(1, std::move(copy));
    EXPECT_LT(big.PendingUploadElements(Mesh::kUV1), 1000u);
    EXPECT_GT(big.PendingUploadElements(Mesh::kUV1), 0u);
    EXPECT_EQ(big.PendingUploadElements(Mesh::kPosition), 0u);
    ASSERT_TRUE(big.BindForDraw());
    EXPECT_EQ(big.PendingUploadElements(Mesh::kUV1), 0u);
}

TEST_F(Rendering, RangeWritesDrawWhatTheyWroteAndUploadOnlyTheirBlocks) {
    // The front face (-z, indices 24..29) starts as degenerate triangles.
    auto whole = cube->GetTriangles();
    const std::vector<uint32_t> front(whole.begin() + 24, whole.begin() + 30);
    std::fill(whole.begin() + 24, whole.begin() + 30, 0u);
    ASSERT_TRUE(cube->SetTriangles(whole));
    EXPECT_EQ(Face(Draw(), 0.5f, 0.5f), Color32(0, 0, 0, 255));
    EXPECT_EQ(cube->PendingUploadIndices(), 0u);

    ASSERT_TRUE(cube->SetTriangles(24, front));
    EXPECT_EQ(cube->PendingUploadIndices(), whole.size()) << "one block, the whole of this small mesh";
    EXPECT_NE(Face(Draw(), 0.5f, 0.5f), Color32(0, 0, 0, 255));
    EXPECT_EQ(cube->PendingUploadIndices(), 0u);

    // Sizeable arrays: a range write marks a block, not the array.
    Mesh big;
    big.SetVertices(std::vector<Vector3>(3000, Vector3(0, 0, 0)));
    big.SetNormals(std::vector<Vector3>(3000));
    std::vector<uint32_t> tri(6000);
    for (size_t i = 0; i < tri.size(); ++i) tri[i] = uint32_t(i % 3000);
    big.SetTriangles(tri, IndexFormat::UInt16);
    ASSERT_TRUE(big.BindForDraw());
    const std::vector<Vector3> moved = {{1, 1, 1}, {2, 2, 2}};
    ASSERT_TRUE(big.SetVertices(2000, moved));
    ASSERT_TRUE(big.SetNormals(2000, moved));
    ASSERT_TRUE(big.SetTriangles(4500, std::vector<uint32_t>{1, 2, 3}));
    EXPECT_GT(big.PendingUploadElements(Mesh::kPosition), 0u);
    EXPECT_LT(big.PendingUploadElements(Mesh::kPosition), 1000u);
    EXPECT_LT(big.PendingUploadElements(Mesh::kNormal), 1000u);
    EXPECT_EQ(big.PendingUploadElements(Mesh::kUV0), 0u);
    EXPECT_GT(big.PendingUploadIndices(), 0u);
    EXPECT_LT(big.PendingUploadIndices(), 1000u);
    ASSERT_TRUE(big.BindForDraw());
    EXPECT_EQ(big.PendingUploadElements(Mesh::kPosition), 0u);
    EXPECT_EQ(big.PendingUploadIndices(), 0u);
}

TEST_F(Rendering, RenderTextureReadsBackWhatWasDrawn) {
    RenderView clear;
    clear.target = target;
    clear.background = Color(0.2f, 0.4f, 0.6f, 1.0f);
    Renderer::BeginView(clear);
    Renderer::EndView();
    auto px = ReadBack();
    EXPECT_EQ(px.front(), Color32(51, 102, 153, 255));
    EXPECT_EQ(px.back(), Color32(51, 102, 153, 255));

    // A blit copies a texture exactly, bottom row first both ways.
    Texture2D src(kSize, kSize, TextureFormat::RGBA32, false);
    src.SetFilterMode(FilterMode::Point);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) src.SetPixel32(x, y, Color32(uint8_t(x * 4), uint8_t(y * 4), 7, 255));
    src.Apply();
    Renderer::Blit(&src, target.get());
    px = ReadBack();
    EXPECT_EQ(At(px, 0, 0), Color32(0, 0, 7, 255));
    EXPECT_EQ(At(px, 63, 1), Color32(252, 4, 7, 255));
    EXPECT_EQ(At(px, 5, 60), Color32(20, 240, 7, 255));

    // Reading into an offset of a smaller texture clips to it.
    Texture2D part(8, 8, TextureFormat::RGB24, false);
    RenderTexture::SetActive(target);
    EXPECT_TRUE(part.ReadPixels(Rect(10, 20, 8, 8), 2, 3));
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(part.GetPixel32(2, 3), Color32(40, 80, 7, 255));
    EXPECT_EQ(part.GetPixel32(7, 7), Color32(60, 96, 7, 255));
    EXPECT_EQ(part.GetPixel32(0, 0), Color32(0, 0, 0, 255));
}

TEST_F(Rendering, EveryTextureFormatSamplesAsItReads) {
    const Color32 c(200, 100, 50, 255);
    for (TextureFormat f : {TextureFormat::RGB24, TextureFormat::RGBA32, TextureFormat::ARGB32, TextureFormat::Alpha8}) {
        SCOPED_TRACE(TextureFormatName(f));
        Texture2D src(4, 4, f, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) src.SetPixel32(x, y, c);
        src.Apply();
        Renderer::Blit(&src, target.get());
        EXPECT_EQ(At(ReadBack(), 30, 30), src.GetPixel32(0, 0));
    }
}

TEST_F(Rendering, ShippedShadersCompileInEveryVariant) {
    for (const char* name : {"Custom/VoxelCompositing", "Custom/VoxelFilled", "UI/Default", "UI/GreyScale",
                             "Hidden/BlitCopy", "Skybox/Gradient"}) {
        SCOPED_TRACE(name);
        auto shader = Shader::Find(name);
        ASSERT_TRUE(shader);
        const auto& keywords = shader->Keywords();
        for (uint32_t mask = 0; mask < (1u << keywords.size()); ++mask) {
            Material m(shader);
            for (size_t k = 0; k < keywords.size(); ++k)
                if (mask & (1u << k)) m.EnableKeyword(keywords[k]);
            std::string error;
            EXPECT_TRUE(shader->Compile(m, &error)) << "keywords " << mask << ": " << error;
        }
    }
}

TEST_F(Rendering, TemporaryTexturesAreReused) {
    RenderTexture::ClearPool();
    auto a = RenderTexture::GetTemporary(32, 32, 24);
    auto b = RenderTexture::GetTemporary(32, 32, 24);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::PooledCount(), 1u);
    EXPECT_EQ(RenderTexture::GetTemporary(32, 32, 24), a);
    EXPECT_NE(RenderTexture::GetTemporary(16, 32, 24), a);
    RenderTexture::ReleaseTemporary(b);
    for (int i = 0; i < 20; ++i) RenderTexture::CollectTemporaries();
    EXPECT_EQ(RenderTexture::PooledCount(), 0u);
}

TEST_F(Rendering, ScreenFrameEncodesToAnUprightPng) {
    // Lower half red, upper half blue, drawn to the screen (multisampled, then resolved).
    Texture2D src(2, 2, TextureFormat::RGBA32, false);
    src.SetFilterMode(FilterMode::Point);
    src.SetPixel32(0, 0, Color32(255, 0, 0, 255));
    src.SetPixel32(1, 0, Color32(255, 0, 0, 255));
    src.SetPixel32(0, 1, Color32(0, 0, 255, 255));
    src.SetPixel32(1, 1, Color32(0, 0, 255, 255));
    src.Apply();
    Renderer::BeginFrame();
    Renderer::Blit(&src, nullptr);
    Renderer::EndFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(sWindow->ReadPixels(rgba, w, h));
    EXPECT_EQ(rgba[0], 255);                       // row 0 (bottom) is red
    EXPECT_EQ(rgba[size_t(h - 1) * w * 4 + 2], 255);   // the top row is blue
    std::vector<uint8_t> png;
    std::string err;
    ASSERT_TRUE(ImageCodec::EncodePNG(rgba.data(), w, h, 4, png, err)) << err;
    DecodedImage img;
    ASSERT_TRUE(ImageCodec::Decode(png, img, err)) << err;
    EXPECT_EQ(img.pixels, rgba);
}

TEST_F(Rendering, BrokenShaderIsReportedNotDrawn) {
    std::string error;
    auto broken = Shader::Register("Test/Broken", "@vertex\nvoid main() { gl_Position = nope; }\n@fragment\nvoid main() {}\n");
    ASSERT_TRUE(broken);
    Material m(broken);
    Log::Capture capture;
    EXPECT_FALSE(broken->Compile(m, &error));
    EXPECT_NE(error.find("vertex"), std::string::npos);
    material = std::make_shared<Material>(broken);
    auto px = Draw();
    EXPECT_EQ(Face(px, 0.5f, 0.5f), Color32(0, 0, 0, 255));
    EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
    EXPECT_EQ(Shader::Find("../etc/passwd"), nullptr);
    EXPECT_TRUE(capture.Contains("No/Such/Shader"));
}

}  // namespace
}  // namespace kubrin
