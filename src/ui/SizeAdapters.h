#pragma once
// Two small sizers set up in templates.
//
//   TextSizeAdapter   the rectangle takes the text's preferred size, rounded up
//                     to whole grid cells (m_CellWidth x m_CellHeight; a cell
//                     below 1 leaves that side as measured). SceneUtil::SetText
//                     sizes it again after each new text.
//   ImageSizeAdapter  keeps the shown sprite's aspect ratio as the rectangle is
//                     resized: the height follows the width (m_FillWidth) or the
//                     width follows the height.
#include "engine/runtime/Multicast.h"
#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;

class TextSizeAdapter : public Script {
public:
    float m_CellWidth = 0.0f;
    float m_CellHeight = 0.0f;

    void UpdateTextSize();
    // x rounded up to a multiple of cell; x itself when cell < 1.
    static float fitToCell(float x, float cell);

    static void Describe(ComponentType<TextSizeAdapter>& type);

protected:
    void Awake() override { UpdateTextSize(); }
};

class ImageSizeAdapter : public Script {
public:
    bool m_FillWidth = false;

    // Applies the aspect ratio now (what a size change does).
    void Adapt();

    static void Describe(ComponentType<ImageSizeAdapter>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ListenerId mListener;
};

}  // namespace kubrin
