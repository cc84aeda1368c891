#pragma once
// CPU-side glyph atlas: Alpha8 pages packed with a skyline packer.
//
//   GlyphAtlas atlas;                              // first page 256 x 256, pages up to 2048 x 2048
//   AtlasRegion r = atlas.Allocate(w, h);          // grows the last page, then adds pages
//   atlas.Write(r, bitmap, pitch);                 // bitmap rows top row first (as FreeType gives them)
//   atlas.UV(r)                                     // normalised (u0, v0, u1, v1), v up
//   if (atlas.Page(i).dirty) { upload; atlas.ClearDirty(i); }
//   atlas.PageTexture(i)                           // or: an Alpha8 Texture2D kept up to date
//   atlas.Generation()                             // changes when a page grows or the atlas is cleared
//
// Pixel rows are stored bottom row first, as textures keep them, so a page's
// pixels load straight into an Alpha8 texture. Every region keeps `padding`
// blank pixels around it, so bilinear filtering (without mipmaps) never picks up
// a neighbour. Growing a page keeps every region's pixel position but changes
// the normalised UVs of earlier regions: layouts made before hold a stale
// Generation() and must be made again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kubrin {

class Texture2D;

struct AtlasRegion {
    int page = -1;      // -1: nothing allocated (blank glyph or too large)
    int x = 0, y = 0;   // bottom-left pixel in the page
    int width = 0, height = 0;
    bool Valid() const { return page >= 0; }
};

struct AtlasUV {
    float u0 = 0, v0 = 0;   // bottom-left
    float u1 = 0, v1 = 0;   // top-right
};

struct AtlasPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // Alpha8, width * height, bottom row first
    bool dirty = false;            // pixels changed since the renderer last uploaded
    uint64_t version = 0;          // bumped by every change
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int initialSize = 256, int maxPageSize = 2048, int padding = 1);

    // Room for a width x height bitmap. Tries every page; then doubles the last
    // page while it is below the maximum; then starts a new page. An empty size
    // gives an invalid region; so does one larger than a whole page.
    AtlasRegion Allocate(int width, int height);
    // Copies a bitmap whose rows run top row first (`pitch` bytes apart) into the
    // region, flipping it into the page's bottom-first order.
    void Write(const AtlasRegion& region, const uint8_t* topRowFirst, int pitch);

    AtlasUV UV(const AtlasRegion& region) const;

    int PageCount() const { return static_cast<int>(mPages.size()); }
    const AtlasPage& Page(int index) const { return mPages[static_cast<size_t>(index)].page; }
    void ClearDirty(int index) { mPages[static_cast<size_t>(index)].page.dirty = false; }
    // The page as an Alpha8 texture (no mipmaps, clamped, bilinear), first
    // brought up to date with the page's pixels when they changed (which clears
    // the dirty flag). The same object for the page's whole life, growth included.
    const std::shared_ptr<Texture2D>& PageTexture(int index);
    uint64_t Generation() const { return mGeneration; }
    int MaxPageSize() const { return mMaxPageSize; }
    int Padding() const { return mPadding; }

    void Clear();   // no pages; the next allocation starts a fresh one

private:
    struct Segment { int x, width, y; };   // skyline: from x, `width` wide, filled up to y
    struct PageState {
        AtlasPage page;
        std::vector<Segment> skyline;
        std::shared_ptr<Texture2D> texture;
    };

    bool TryPlace(PageState& state, int width, int height, int& outX, int& outY);
    void AddPage(int size);
    void GrowPage(PageState& state);

    std::vector<PageState> mPages;
    int mInitialSize;
    int mMaxPageSize;
    int mPadding;
    uint64_t mGeneration = 0;
};

}  // namespace kubrin
