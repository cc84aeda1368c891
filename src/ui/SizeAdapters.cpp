/*
 * Fits UI rectangles to their content by measuring a text or a sprite and setting the sides of the
 * node's RectTransform. Text is measured on request, while the image side listens to the
 * rectangle's size event from enable to disable. Sizing does nothing when the node lacks a
 * component it needs.
 */
#include "ui/SizeAdapters.h"

#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace kubrin {

// [SECTION] TextSizeAdapter

float TextSizeAdapter::fitToCell(float x, float cell) {
    if (cell < 1.0f) return x;
    // With a cell of 8, 41 gives floor(48 / 8) * 8 = 48, while 40 stays 40.
    return std::floor((x + cell - 1.0f) / cell) * cell;
}

void TextSizeAdapter::UpdateTextSize() {
    Text* text = GetNode().GetComponent<Text>();
    RectTransform* rect = RectTransform::Of(GetNode());
    if (text == nullptr || rect == nullptr) return;
    // Width first: the preferred height of wrapped text depends on it.
    rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, fitToCell(text->PreferredWidth(), m_CellWidth));
    rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, fitToCell(text->PreferredHeight(), m_CellHeight));
}

void TextSizeAdapter::Describe(ComponentType<TextSizeAdapter>& type) {
    type.Field("m_CellWidth", &TextSizeAdapter::m_CellWidth).Field("m_CellHeight", &TextSizeAdapter::m_CellHeight);
}

// [SECTION] ImageSizeAdapter

void ImageSizeAdapter::OnEnable() {
    // The callback holds a Ref rather than a bare this, so a call after the adapter is gone finds
    // null and does nothing.
    Ref<ImageSizeAdapter> self(this);
    mListener = RectTransform::Add(GetNode()).OnSizeChanged().Add([self] {
        if (ImageSizeAdapter* adapter = self.Get()) adapter->Adapt();
    });
}

void ImageSizeAdapter::OnDisable() {
    if (RectTransform* rt = RectTransform::Of(GetNode())) rt->OnSizeChanged().Remove(mListener);
    mListener = {};
}

void ImageSizeAdapter::Adapt() {
    if (!GetNode().ActiveInHierarchy()) return;
    Image* image = GetNode().GetComponent<Image>();
    RectTransform* rect = RectTransform::Of(GetNode());
    if (image == nullptr || rect == nullptr || !image->ActiveSprite()) return;
    const Rect sprite = image->ActiveSprite()->GetRect();
    const Vector2 size = rect->Size();
    if (m_FillWidth) {
        if (sprite.width == 0.0f) return;
        const float height = std::nearbyint(size.x * sprite.height / sprite.width);
        // Setting the height can raise the size event that leads back here; the comparison ends
        // that loop once the height fits. A 200 x 100 sprite at width 300 gets height 150.
        if (height != size.y) rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, height);
    } else {
        if (sprite.height == 0.0f) return;
        const float width = std::nearbyint(size.y * sprite.width / sprite.height);
        if (width != size.x) rect->SetSizeWithCurrentAnchors(RectAxis::Horizontal, width);
    }
}

void ImageSizeAdapter::Describe(ComponentType<ImageSizeAdapter>& type) {
    type.Field("m_FillWidth", &ImageSizeAdapter::m_FillWidth);
}

}  // namespace kubrin
