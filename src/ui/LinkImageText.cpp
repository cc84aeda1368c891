/*
 * Turns marked-up text into plain shown text plus link ranges and picture records, then ties both
 * to the laid-out characters. SetLinkText parses the source, hands the shown text to the base Text
 * and prepares pooled Image children. Each mesh build then moves the pictures onto their
 * placeholders and rebuilds the link boxes, which OnPointerClick searches. Link and image
 * positions are byte offsets into the shown text, not the source, so parsing, layout and hit
 * testing must keep using that same string.
 */
#include "ui/LinkImageText.h"

#include <algorithm>
#include <regex>

#include "engine/render/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/ResourceManager.h"

namespace kubrin {

namespace {

// Compiled once, on first use. The attributes must stand in this order with single spaces between
// them; a tag written otherwise is not recorded as an image.
const std::regex& ImagePattern() {
    static const std::regex re(R"(<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) />)");
    return re;
}

const std::regex& HrefPattern() {
    // The lazy body ends a link at the nearest closing tag, so two links on one line stay
    // separate. The dot does not match a line break, so a link text containing one is left as raw
    // markup.
    static const std::regex re(R"(<a href=([^>\n\s]+)>(.*?)(</a>))");
    return re;
}

}  // namespace

std::function<std::shared_ptr<Sprite>(const std::string&)> LinkImageText::funLoadSprite;

LinkImageText::Parsed LinkImageText::Parse(std::string_view text) {
    Parsed out;
    // The regex iterators and match results point into this string, so it has to outlive the loop.
    const std::string source(text);
    size_t last = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), HrefPattern()); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        out.shown += source.substr(last, size_t(m.position(0)) - last);
        HrefInfo info;
        // Measured on the output built so far. For "Read <a href=t>terms</a> now" the link gets 5
        // to 10, and last becomes 24, just past the closing tag in the source.
        info.startIndex = int(out.shown.size());
        out.shown += m[2].str();
        info.endIndex = int(out.shown.size());
        info.name = m[1].str();
        out.hrefs.push_back(std::move(info));
        last = size_t(m.position(0) + m.length(0));
    }
    out.shown += source.substr(last);
    // Images are searched after the links are replaced, so an index already allows for the removed
    // link tags, and a placeholder inside a link is found too.
    for (auto it = std::sregex_iterator(out.shown.begin(), out.shown.end(), ImagePattern());
         it != std::sregex_iterator(); ++it) {
        ImageInfo image;
        image.name = (*it)[1].str();
        image.size = std::strtof((*it)[2].str().c_str(), nullptr);
        image.index = int(it->position(0));
        out.images.push_back(std::move(image));
    }
    return out;
}

void LinkImageText::BuildBoxes(std::vector<HrefInfo>& hrefs, const std::vector<Rect>& characterBoxes) {
    const int count = int(characterBoxes.size());
    for (HrefInfo& href : hrefs) {
        href.boxes.clear();
        // A link starting past the supplied boxes keeps none and cannot be hit.
        if (href.startIndex >= count) continue;
        Rect box = characterBoxes[size_t(href.startIndex)];
        for (int i = href.startIndex + 1; i < href.endIndex && i < count; ++i) {
            const Rect& c = characterBoxes[size_t(i)];
            if (c.width <= 0 && c.height <= 0) continue;   // markup or a skipped character
            // With characters at x 50, 60 and then 0, each 10 wide, the first box closes as 50 to
            // 70 and a new one starts at 0.
            if (c.XMin() < box.XMin()) {
                // Left of where the box began: the text wrapped onto a new line.
                href.boxes.push_back(box);
                box = c;
            } else {
                box = Rect::MinMaxRect(std::min(box.XMin(), c.XMin()), std::min(box.YMin(), c.YMin()),
                                       std::max(box.XMax(), c.XMax()), std::max(box.YMax(), c.YMax()));
            }
        }
        // The loop stores a box only on a wrap, so the last line's box is still open here.
        href.boxes.push_back(box);
    }
}

const LinkImageText::HrefInfo* LinkImageText::HrefAt(const std::vector<HrefInfo>& hrefs, Vector2 localPoint) {
    for (const HrefInfo& href : hrefs)
        for (const Rect& box : href.boxes)
            if (box.Contains(localPoint)) return &href;
    return nullptr;
}

void LinkImageText::SetLinkText(std::string text) {
    mSource = std::move(text);
    Parsed parsed = Parse(mSource);
    // Freshly parsed links have no boxes, so a tap finds nothing until the next PopulateMesh fills
    // them.
    mHrefs = std::move(parsed.hrefs);
    mImages = std::move(parsed.images);
    SetText(std::move(parsed.shown));
    PlaceImages();
}

void LinkImageText::PlaceImages() {
    if (GetNode().IsDestroyed()) return;
    for (size_t i = 0; i < mImages.size(); ++i) {
        const ImageInfo& info = mImages[i];
        // Slot i always serves image i. A slot whose Image is gone is refilled in place, which
        // keeps the later slots matched to their images.
        if (i >= mImagePool.size() || mImagePool[i].Get() == nullptr) {
            Node* child = GetNode().CreateChild("image" + std::to_string(i));
            Image* image = child->AddComponent<Image>();
            // The picture must not catch pointer hits meant for the text beneath it.
            image->raycastTarget = false;
            if (i < mImagePool.size())
                mImagePool[i] = Ref<Image>(image);
            else
                mImagePool.emplace_back(image);
        }
        Image* image = mImagePool[i].Get();
        image->GetNode().SetActive(true);
        // A reused child keeps its sprite when the name is unchanged, which avoids loading it
        // again.
        if (image->GetSprite() == nullptr || image->GetSprite()->Name() != info.name) {
            image->SetSprite(funLoadSprite ? funLoadSprite(info.name) : ResourceManager::LoadSprite(info.name, true));
        }
        RectTransform::Add(image->GetNode()).SetSizeDelta({info.size, info.size});
    }
    // Children left over from a longer text are hidden rather than destroyed, ready for reuse.
    for (size_t i = mImages.size(); i < mImagePool.size(); ++i)
        if (Image* image = mImagePool[i].Get()) image->GetNode().SetActive(false);
}

void LinkImageText::PositionImages(const TextLayout& layout) {
    for (size_t i = 0; i < mImages.size() && i < mImagePool.size(); ++i) {
        Image* image = mImagePool[i].Get();
        if (image == nullptr) continue;
        const ImageInfo& info = mImages[i];
        // The placeholder the layout made for this <quad>: its lower-left corner.
        Vector2 corner;
        for (const TextCharacter& ch : layout.characters) {
            // Matches on the byte where the placeholder starts; a character without a quad has no
            // rectangle to read.
            if (int(ch.byteOffset) != info.index || ch.quad < 0) continue;
            const Rect& r = layout.quads[size_t(ch.quad)].rect;
            corner = {r.XMin(), r.YMin()};
            break;
        }
        // Half the size is added to reach the picture's centre: corner (100, -20) with size 40
        // gives (120, 0).
        RectTransform::Add(image->GetNode()).SetAnchoredPosition({corner.x + info.size / 2, corner.y + info.size / 2});
    }
}

void LinkImageText::PopulateMesh(UiMeshBuilder& mesh) {
    // The base call comes first because the positions and boxes below are read from the layout.
    Text::PopulateMesh(mesh);
    const TextLayout& layout = Layout();
    PositionImages(layout);
    // A box per byte of the shown text, from the laid-out characters.
    std::vector<Rect> boxes(GetText().size());
    for (size_t c = 0; c < layout.characters.size(); ++c) {
        const TextCharacter& ch = layout.characters[c];
        // Characters without an advance cover no area, and an offset outside the shown text would
        // write past the vector.
        if (ch.byteOffset >= boxes.size() || ch.advance <= 0) continue;
        float top = ch.cursor.y, height = 0;
        // The box takes the height of the whole line, so a link is as easy to tap on a low letter
        // as on a tall one.
        for (const TextLine& line : layout.lines) {
            if (int(c) >= line.firstCharacter && int(c) < line.firstCharacter + line.characterCount) {
                top = line.top;
                height = line.height;
                break;
            }
        }
        // Only a character's first byte gets a box. The other bytes of a multi-byte character keep
        // empty rectangles, which BuildBoxes skips.
        boxes[ch.byteOffset] = Rect(ch.cursor.x, top - height, ch.advance, height);
    }
    BuildBoxes(mHrefs, boxes);
}

void LinkImageText::OnPointerClick(PointerEventData& e) {
    Vector2 local;
    // The link boxes are in this node's local space, so the screen position is converted before
    // the search.
    if (!RectTransform::ScreenPointToLocalPoint(RectTransform::Add(GetNode()), e.position, local)) return;
    if (const HrefInfo* href = HrefAt(mHrefs, local)) onHrefClick.Invoke(href->name);
}

void LinkImageText::Describe(ComponentType<LinkImageText>& type) {
    // Goes through SetLinkText, so text set in the scene is parsed for markup as well.
    type.Property("text", &LinkImageText::SetLinkText)
        .Property("font", &LinkImageText::SetFont)
        .Field("fontSize", &LinkImageText::fontSize)
        .Property("color", &Graphic::SetColor)
        .Enum("alignment", &Text::alignment,
              {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
               "LowerCenter", "LowerRight"});
}

}  // namespace kubrin
