#pragma once
// Image (a sprite: simple, nine-sliced, tiled or filled) and RawImage (any
// texture with a UV rectangle).
//
//   image->SetSprite(Resources::LoadSprite("UIRes/Common/button"));
//   image->type = ImageType::Sliced;            // borders keep their size
//   image->type = ImageType::Filled; image->fillMethod = FillMethod::Radial360; image->fillAmount = 0.25f;
//   image->SetOverrideSprite(s);                // shown instead of the sprite while set
//   image->SetNativeSize();                     // the rectangle takes the sprite's pixel size
#include <memory>

#include "engine/ui/Graphic.h"

namespace kubrin {

class Sprite;

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    // corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Radial180:
    // the edge 0 bottom, 1 left, 2 top, 3 right. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;   // 0..1
    bool fillClockwise = true;
    bool fillCenter = true;     // sliced: draw the middle
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1.0f;   // sliced / tiled: border scale = 1 / multiplier

    const std::shared_ptr<Sprite>& GetSprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& OverrideSprite() const { return mOverrideSprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& ActiveSprite() const { return mOverrideSprite ? mOverrideSprite : mSprite; }
    void SetType(ImageType t) { type = t; SetLayoutDirty(); }
    void SetFillAmount(float amount);
    float FillAmount() const { return fillAmount; }
    void SetNativeSize();

    void PopulateMesh(UiMeshBuilder& mesh) override;
    bool MeshInsideRect() const override { return true; }
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    static void Describe(ComponentType<Image>& type);

private:
    std::shared_ptr<Sprite> mSprite;
    std::shared_ptr<Sprite> mOverrideSprite;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& GetTexture() const { return mTexture; }
    void SetTexture(std::shared_ptr<Texture> texture) { mTexture = std::move(texture); SetLayoutDirty(); }
    const Rect& UvRect() const { return mUvRect; }
    void SetUvRect(const Rect& uv) { mUvRect = uv; }
    void SetNativeSize();

    void PopulateMesh(UiMeshBuilder& mesh) override;
    bool MeshInsideRect() const override { return true; }
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    static void Describe(ComponentType<RawImage>& type);

private:
    std::shared_ptr<Texture> mTexture;
    Rect mUvRect{0, 0, 1, 1};
};

}  // namespace kubrin
