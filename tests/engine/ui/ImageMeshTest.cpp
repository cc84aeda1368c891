// Image meshes: nine-slice borders keep their size, filled images cover the
// fill amount, native and preferred sizes follow the sprite.
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace kubrin::test {
namespace {

// The border reads left, bottom, right, top, as the mesh checks show. The empty Rect makes the
// sprite cover the whole texture, so a 72 x 48 texture gives a 72 x 48 native size.
std::shared_ptr<Sprite> MakeSprite(int w, int h, Vector4 border = {}) {
    auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false);
    return std::make_shared<Sprite>(t, Rect{}, Vector2{0.5f, 0.5f}, border);
}

// Sums half the absolute cross product of every triangle's edges in x and y. Winding does not
// matter, but overlapping triangles count twice, so a matching total also speaks against overlaps.
// A mesh without parts gives 0.
float Area(const UiMeshBuilder& mesh) {
    float area = 0;
    for (const auto& part : mesh.Parts())
        for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
            const Vector3& a = part.vertices[part.indices[i]].position;
            const Vector3& b = part.vertices[part.indices[i + 1]].position;
            const Vector3& c = part.vertices[part.indices[i + 2]].position;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
    return area;
}

TEST_F(UiTest, SlicedImageKeepsItsBordersAndShrinksThemWhenTooSmall) {
    Image* image = AddImage(mCanvas, "Panel", {}, {400, 200});
    image->SetSprite(MakeSprite(100, 100, {20, 30, 40, 10}));
    image->type = ImageType::Sliced;
    UiMeshBuilder mesh;
    image->PopulateMesh(mesh);
    ASSERT_EQ(mesh.Parts().size(), 1u);
    const auto& v = mesh.Parts()[0].vertices;
    ASSERT_EQ(v.size(), 36u);   // nine quads
    // The bottom-left quad is exactly the left x bottom border, with the sprite's border UVs.
    EXPECT_EQ(v[0].position, Vector3(-200, -100, 0));
    // Vertex 2 is the corner opposite vertex 0: -200 + 20 and -100 + 30. Its UV is the same border
    // over the 100-pixel texture, 20/100 and 30/100.
    EXPECT_EQ(v[2].position, Vector3(-180, -70, 0));
    EXPECT_EQ(v[2].uv, Vector2(0.2f, 0.3f));
    EXPECT_FLOAT_EQ(Area(mesh), 400 * 200);

    // 30 wide for 60 of borders: both shrink by half.
    RectTransform::Of(image->GetNode())->SetSizeDelta({30, 200});
    mesh.Clear();
    image->PopulateMesh(mesh);
    // Left 20 and right 40 scale by 30/60 to 10 and 20, which fill the width and leave nothing for
    // the centre. The left edge is now at -15.
    EXPECT_EQ(mesh.Parts()[0].vertices[2].position.x, -15 + 10);
    EXPECT_FLOAT_EQ(Area(mesh), 30 * 200);
    // 20 + 40 from the sprite, unaffected by the rectangle being only 30 wide.
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 60);   // sliced: the borders
}

TEST_F(UiTest, FilledImageCoversItsFillAmount) {
    Image* image = AddImage(mCanvas, "Bar", {}, {200, 100});
    image->SetSprite(MakeSprite(64, 32));
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float area;
    };
    // Each area is the amount times 200 x 100. The radial amounts are ones where symmetry keeps
    // that true on a rectangle that is not square: a quarter turn covers one 100 x 50 quadrant.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 5000},  {FillMethod::Horizontal, 1, 0.5f, 10000},
        {FillMethod::Vertical, 0, 0.1f, 2000},     {FillMethod::Radial360, 0, 0.25f, 5000},
        {FillMethod::Radial360, 2, 0.5f, 10000},   {FillMethod::Radial360, 0, 1.0f, 20000},
        {FillMethod::Radial180, 0, 0.5f, 10000},   {FillMethod::Radial90, 0, 1.0f, 20000},
        {FillMethod::Horizontal, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        // A new builder per case, so the area holds only this case's triangles.
        UiMeshBuilder mesh;
        image->PopulateMesh(mesh);
        EXPECT_NEAR(Area(mesh), c.area, 1.0f);
    }
    // Horizontal from the right: the filled part hugs the right edge.
    image->fillMethod = FillMethod::Horizontal;
    image->fillOrigin = 1;
    image->SetFillAmount(0.5f);
    UiMeshBuilder mesh;
    image->PopulateMesh(mesh);
    // The rectangle spans -100 to 100, so its right half starts at 0. The UV starts at 0.5 too:
    // the sprite is cropped, not squeezed.
    EXPECT_EQ(mesh.Parts()[0].vertices[0].position.x, 0);
    EXPECT_FLOAT_EQ(mesh.Parts()[0].vertices[0].uv.x, 0.5f);
}

TEST_F(UiTest, NativeSizeAndPreferredSizeFollowTheSprite) {
    Image* image = AddImage(mCanvas, "Icon", {}, {10, 10});
    // Without a sprite the preferred width is 0, whatever the rectangle's own size.
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 0);
    image->SetSprite(MakeSprite(72, 48));
    image->SetNativeSize();
    EXPECT_EQ(RectTransform::Of(image->GetNode())->Size(), Vector2(72, 48));
    EXPECT_FLOAT_EQ(image->PreferredHeight(), 48);
    image->SetOverrideSprite(MakeSprite(20, 30));
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 20);   // the override wins while set
}

}  // namespace
}  // namespace kubrin::test
