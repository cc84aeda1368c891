/*
 * Packs small 8-bit bitmaps into square pages held in memory and uploads a page to its texture
 * when that texture is requested. Allocate reserves a region, Write fills it and marks the page
 * dirty, and PageTexture sends dirty pages to the GPU. A page that runs out of room doubles up to
 * a maximum before another is started. Growth keeps pixel positions but changes normalised
 * coordinates, so the generation counter moves whenever a page grows or the atlas is cleared.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace kubrin {

// The maximum is raised to the initial size when it is smaller, so a first page always fits the
// limit: sizes 8 and 4 both become 16.
GlyphAtlas::GlyphAtlas(int initialSize, int maxPageSize, int padding)
    : mInitialSize(std::max(16, initialSize)),
      mMaxPageSize(std::max(std::max(16, initialSize), maxPageSize)),
      mPadding(std::max(0, padding)) {}

AtlasRegion GlyphAtlas::Allocate(int width, int height) {
    AtlasRegion region;
    if (width <= 0 || height <= 0) return region;
    // Padding surrounds the bitmap on all sides: 10 x 12 with padding 1 reserves 12 x 14, and the
    // returned region starts one pixel inside that cell.
    const int cellW = width + 2 * mPadding;
    const int cellH = height + 2 * mPadding;
    // The loop below relies on this check: a cell larger than the biggest page would never be
    // placed, and pages would be added without end.
    if (cellW > mMaxPageSize || cellH > mMaxPageSize) return region;

    int x = 0, y = 0;
    for (size_t i = 0; i < mPages.size(); ++i) {
        if (TryPlace(mPages[i], cellW, cellH, x, y)) {
            region.page = static_cast<int>(i);
            break;
        }
    }
    // Only the last page can still grow: earlier ones reached the maximum before
    // the next page was started.
    while (!region.Valid()) {
        // Each pass enlarges the last page or starts a new one. With sizes 256 and 1024, a page
        // goes 256, 512, 1024, and then the next begins at 256. An empty page at the maximum holds
        // any cell that got this far, so the loop ends.
        if (mPages.empty()) {
            AddPage(mInitialSize);
        } else if (mPages.back().page.width < mMaxPageSize) {
            GrowPage(mPages.back());
        } else {
            AddPage(mInitialSize);
        }
        PageState& last = mPages.back();
        if (TryPlace(last, cellW, cellH, x, y)) region.page = static_cast<int>(mPages.size() - 1);
    }
    region.x = x + mPadding;
    region.y = y + mPadding;
    region.width = width;
    region.height = height;
    return region;
}

// Bottom-left skyline: the lowest top edge wins, then the leftmost position.
bool GlyphAtlas::TryPlace(PageState& state, int width, int height, int& outX, int& outY) {
    // The skyline lists segments from left to right that together span the page width; y is the
    // first free row above each.
    auto& sky = state.skyline;
    const int pageW = state.page.width;
    const int pageH = state.page.height;
    int bestTop = std::numeric_limits<int>::max();
    size_t bestIndex = sky.size();
    int bestY = 0;
    for (size_t i = 0; i < sky.size(); ++i) {
        const int x = sky[i].x;
        if (x + width > pageW) break;
        int y = 0;
        int covered = 0;
        // A cell rests on the highest segment beneath it: over {x 0, width 10, y 5} and {x 10,
        // width 22, y 8}, a cell 12 wide at x 0 starts at row 8.
        for (size_t j = i; j < sky.size() && covered < width; ++j) {
            y = std::max(y, sky[j].y);
            covered = sky[j].x + sky[j].width - x;
        }
        if (y + height > pageH) continue;
        // The strict comparison keeps the leftmost of equally low positions.
        if (y + height < bestTop) {
            bestTop = y + height;
            bestIndex = i;
            bestY = y;
        }
    }
    if (bestIndex == sky.size()) return false;

    const int x = sky[bestIndex].x;
    const int right = x + width;
    // Replace the covered span by one segment at the new top.
    std::vector<Segment> next;
    next.reserve(sky.size() + 2);
    for (size_t i = 0; i < bestIndex; ++i) next.push_back(sky[i]);
    next.push_back({x, width, bestTop});
    for (size_t i = bestIndex; i < sky.size(); ++i) {
        const int segRight = sky[i].x + sky[i].width;
        // Fully covered segments vanish and a partly covered one keeps its right part: {x 10,
        // width 22} with the cell ending at 12 leaves {x 12, width 20}.
        if (segRight <= right) continue;
        if (sky[i].x < right) {
            next.push_back({right, segRight - right, sky[i].y});
        } else {
            next.push_back(sky[i]);
        }
    }
    // Merge neighbours of equal height so the list stays short.
    std::vector<Segment> merged;
    merged.reserve(next.size());
    for (const Segment& s : next) {
        if (!merged.empty() && merged.back().y == s.y) {
            merged.back().width += s.width;
        } else {
            merged.push_back(s);
        }
    }
    sky = std::move(merged);
    outX = x;
    outY = bestY;
    return true;
}

void GlyphAtlas::AddPage(int size) {
    PageState state;
    state.page.width = size;
    state.page.height = size;
    state.page.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    state.page.dirty = true;
    state.page.version = 1;
    state.skyline.push_back({0, size, 0});
    mPages.push_back(std::move(state));
}

void GlyphAtlas::GrowPage(PageState& state) {
    AtlasPage& page = state.page;
    const int oldW = page.width;
    const int oldH = page.height;
    const int newW = std::min(oldW * 2, mMaxPageSize);
    const int newH = std::min(oldH * 2, mMaxPageSize);
    // Rows get longer, so they are copied one by one to their new offsets, and the added area
    // starts at zero.
    std::vector<uint8_t> pixels(static_cast<size_t>(newW) * static_cast<size_t>(newH), 0);
    // Bottom row first in both, so every region keeps its pixel position.
    for (int row = 0; row < oldH; ++row) {
        std::memcpy(&pixels[static_cast<size_t>(row) * static_cast<size_t>(newW)],
                    &page.pixels[static_cast<size_t>(row) * static_cast<size_t>(oldW)],
                    static_cast<size_t>(oldW));
    }
    page.pixels = std::move(pixels);
    page.width = newW;
    page.height = newH;
    page.dirty = true;
    ++page.version;
    if (newW > oldW) {
        // The new columns are free from row 0, so they extend a floor segment or become one. The
        // added height needs no entry, because TryPlace reads the page height directly.
        if (state.skyline.back().y == 0) {
            state.skyline.back().width += newW - oldW;
        } else {
            state.skyline.push_back({oldW, newW - oldW, 0});
        }
    }
    // Coordinates from UV are now out of date: x 64 was 0.25 on a 256-pixel page and is 0.125 at
    // 512.
    ++mGeneration;
}

void GlyphAtlas::Write(const AtlasRegion& region, const uint8_t* topRowFirst, int pitch) {
    if (!region.Valid() || region.page >= PageCount() || topRowFirst == nullptr) return;
    AtlasPage& page = mPages[static_cast<size_t>(region.page)].page;
    for (int row = 0; row < region.height; ++row) {
        const uint8_t* src = topRowFirst + static_cast<ptrdiff_t>(row) * pitch;
        // Flips the source, since pages store the bottom row first: for y 10 and height 3, source
        // row 0 lands on row 12 and row 2 on row 10.
        const int destRow = region.y + region.height - 1 - row;
        std::memcpy(&page.pixels[static_cast<size_t>(destRow) * static_cast<size_t>(page.width) +
                                 static_cast<size_t>(region.x)],
                    src, static_cast<size_t>(region.width));
    }
    page.dirty = true;
    ++page.version;
}

AtlasUV GlyphAtlas::UV(const AtlasRegion& region) const {
    if (!region.Valid() || region.page >= PageCount()) return {};
    const AtlasPage& page = Page(region.page);
    const float w = static_cast<float>(page.width);
    const float h = static_cast<float>(page.height);
    return {static_cast<float>(region.x) / w, static_cast<float>(region.y) / h,
            static_cast<float>(region.x + region.width) / w,
            static_cast<float>(region.y + region.height) / h};
}

// The index must name an existing page. The result refers to the page's own pointer, so copy it to
// keep the texture beyond Clear.
const std::shared_ptr<Texture2D>& GlyphAtlas::PageTexture(int index) {
    PageState& state = mPages[static_cast<size_t>(index)];
    AtlasPage& page = state.page;
    if (!state.texture) {
        state.texture = std::make_shared<Texture2D>(page.width, page.height, TextureFormat::Alpha8, false);
        state.texture->SetWrapMode(TextureWrapMode::Clamp);
        state.texture->SetFilterMode(FilterMode::Bilinear);
        state.texture->SetName("GlyphAtlas page " + std::to_string(index));
        // A new texture has no content yet, so an upload is forced even if the page was clean.
        page.dirty = true;
    }
    if (page.dirty) {
        Texture2D& texture = *state.texture;
        // The page may have grown since the last upload, and the texture must match its size
        // before the pixels are loaded.
        if (texture.Width() != page.width || texture.Height() != page.height) texture.Reinitialize(page.width, page.height);
        texture.LoadRawTextureData(page.pixels);
        texture.Apply(false);
        page.dirty = false;
    }
    return state.texture;
}

void GlyphAtlas::Clear() {
    mPages.clear();
    ++mGeneration;
}

}  // namespace kubrin
