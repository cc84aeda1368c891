#pragma once
// LinkImageText: a UI text with tappable links and inline pictures.
//
//   "Read the <a href=terms>terms of use</a> <quad name=UIRes/Common/coin size=40 width=1 />"
//
// A link shows its text alone and raises onHrefClick(name) when tapped; a
// picture takes the space of a <quad> placeholder and is drawn by a pooled
// Image child. A link wrapped over two lines has a box on each line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/runtime/Multicast.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace kubrin {

template <class T>
class ComponentType;
class Image;
class Sprite;

class LinkImageText : public Text, public IPointerDownHandler, public IPointerClickHandler {
public:
    struct HrefInfo {
        int startIndex = 0;   // first character of the link text in the shown text (bytes)
        int endIndex = 0;     // one past its last
        std::string name;
        std::vector<Rect> boxes;
    };
    struct ImageInfo {
        std::string name;
        float size = 0;
        int index = 0;        // where its <quad> starts in the shown text (bytes)
    };
    struct Parsed {
        std::string shown;
        std::vector<HrefInfo> hrefs;
        std::vector<ImageInfo> images;
    };

    // Link elements replaced by their text; images are left as placeholders.
    static Parsed Parse(std::string_view text);
    // One box per line a link covers, from the characters' boxes by shown-text
    // index (empty rectangles for characters not laid out).
    static void BuildBoxes(std::vector<HrefInfo>& hrefs, const std::vector<Rect>& characterBoxes);
    // The first link whose boxes hold the local point; null when none.
    static const HrefInfo* HrefAt(const std::vector<HrefInfo>& hrefs, Vector2 localPoint);

    Multicast<const std::string&> onHrefClick;
    // Optional sprite loader for inline images (default: the resource of that name).
    static std::function<std::shared_ptr<Sprite>(const std::string&)> funLoadSprite;

    // The source text, with its markup.
    void SetLinkText(std::string text);
    const std::vector<HrefInfo>& Hrefs() const { return mHrefs; }

    void PopulateMesh(UiMeshBuilder& mesh) override;
    // The text takes its own press: a press taken by a clickable parent (a
    // layer's root is one) moves the click there, and no link could be tapped.
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerClick(PointerEventData& e) override;

    static void Describe(ComponentType<LinkImageText>& type);

private:
    void PlaceImages();                              // sprites and sizes, when the text changes
    void PositionImages(const TextLayout& layout);   // on their placeholders, at each mesh build

    std::string mSource;
    std::vector<HrefInfo> mHrefs;
    std::vector<ImageInfo> mImages;
    std::vector<Ref<Image>> mImagePool;
};

}  // namespace kubrin
