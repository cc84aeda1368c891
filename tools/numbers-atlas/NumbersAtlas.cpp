/*
 * Draws the numbers into a grid of square cells, white with the glyphs' coverage in alpha. A
 * binary search finds the largest pixel size that Fits accepts, measuring each number with Layout
 * and the common digit height with DigitExtent. The drawing pass calls the same two at the chosen
 * size, so it works with the extents that were tested. Glyph pixels are then copied from the
 * font's atlas pages.
 */
#include "NumbersAtlas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/text/Font.h"

namespace kubrin {

namespace {

struct Placed {
    // Owned by the font. Layout keeps these pointers across further GetGlyph calls, so glyphs must
    // stay at their addresses.
    const Glyph* glyph;
    int x;   // bitmap left, relative to the number's pen start
};

// The digits of a number at one size, laid out on the baseline.
std::vector<Placed> Layout(Font& font, int number, int pixelSize, int& inkLeft, int& inkRight) {
    std::vector<Placed> placed;
    float pen = 0;
    // The limits start the wrong way round so that the first digit sets both; a number has at
    // least one digit, so these values never get out.
    inkLeft = 1 << 30;
    inkRight = -(1 << 30);
    for (char digit : std::to_string(number)) {
        const Glyph& g = font.GetGlyph(static_cast<char32_t>(digit), pixelSize);
        // The pen stays fractional and only the placement is rounded, so errors don't add up: with
        // an advance of 10.4 the third digit starts at 21, not 20.
        const int x = static_cast<int>(std::floor(pen + 0.5f)) + g.bearingX;
        placed.push_back({&g, x});
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x + g.width);
        pen += g.advance;
    }
    return placed;
}

// Top and bottom of the digits' ink, relative to the baseline (y up), shared
// by every number so they all sit on one baseline.
void DigitExtent(Font& font, int pixelSize, int& top, int& bottom) {
    // Starting from 0 keeps the baseline inside the extent, so top is never negative and bottom
    // never positive.
    top = 0;
    bottom = 0;
    for (char32_t d = U'0'; d <= U'9'; ++d) {
        const Glyph& g = font.GetGlyph(d, pixelSize);
        top = std::max(top, g.bearingY);
        bottom = std::min(bottom, g.bearingY - g.height);
    }
}

bool Fits(Font& font, int pixelSize, int count, int box) {
    int top = 0, bottom = 0;
    DigitExtent(font, pixelSize, top, bottom);
    if (top - bottom > box) return false;
    // Every number is measured because the digit count alone doesn't give the ink width; a narrow
    // digit can make one two-digit number slimmer than another.
    for (int p = 1; p < count; ++p) {
        int left = 0, right = 0;
        Layout(font, p, pixelSize, left, right);
        if (right - left > box) return false;
    }
    return true;
}

}  // namespace

NumbersAtlasImage GenerateNumbersAtlas(Font& font, const NumbersAtlasOptions& o) {
    // Cell 0 stays empty, so a single cell would hold no number. The separate checks stop two
    // negative counts from passing through their positive product.
    if (o.columns < 1 || o.rows < 1 || o.columns * o.rows < 2) {
        throw std::invalid_argument("numbers atlas: the grid needs at least two cells");
    }
    if (o.cellSize < 16 || o.cellSize > 1024) {
        throw std::invalid_argument("numbers atlas: cell size must be 16 to 1024 pixels");
    }
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(o.padding >= 0.0f && o.padding < 0.4f)) {
        throw std::invalid_argument("numbers atlas: padding must be at least 0 and below 0.4 of the cell");
    }
    const int count = o.columns * o.rows;
    const int cell = o.cellSize;
    // A cell of 128 with padding 0.12 gives 15.36, so 15 pixels a side and a box of 98. Even
    // padding 0 keeps one clear pixel.
    const int pad = std::max(1, static_cast<int>(std::lround(static_cast<float>(cell) * o.padding)));
    const int box = cell - 2 * pad;

    // Largest size at which the widest number and the digits' height fit the box.
    int lo = 4, hi = 2 * box, best = 0;
    // Relies on smaller sizes fitting whenever a larger one does. A fit is remembered and the
    // search moves up, so best ends as the largest size found, or 0 if none fits.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (Fits(font, mid, count, box)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (best == 0) throw std::invalid_argument("numbers atlas: cells too small for the numbers");

    NumbersAtlasImage image;
    image.width = o.columns * cell;
    image.height = o.rows * cell;
    image.pixelSize = best;
    image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
    // White everywhere, so filtering towards transparent pixels never darkens an edge.
    for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 255;

    int top = 0, bottom = 0;
    DigitExtent(font, best, top, bottom);
    // Centres the digit height in the box. With pad 15, box 98, top 70 and bottom -1 this is 15 +
    // 13 + 1 = 29, so the ink starts 28 pixels above the cell's bottom.
    const int baseline = pad + (box - (top - bottom)) / 2 - bottom;   // from the cell's bottom
    for (int p = 1; p < count; ++p) {
        int left = 0, right = 0;
        const std::vector<Placed> digits = Layout(font, p, best, left, right);
        const int cellX = (p % o.columns) * cell;
        // In an 8 x 4 grid number 10 falls in column 2 and, from the bottom, row 4 - 1 - 1 = 2.
        const int cellY = (o.rows - 1 - p / o.columns) * cell;   // rows counted from the bottom
        // Subtracting left cancels the first digit's bearing, so the ink is centred and not the
        // pen positions.
        const int originX = cellX + pad + (box - (right - left)) / 2 - left;
        const int originY = cellY + baseline;
        for (const Placed& d : digits) {
            const Glyph& g = *d.glyph;
            // Nothing to copy for such a glyph; its advance has already been counted in Layout.
            if (!g.region.Valid()) continue;
            const AtlasPage& page = font.Atlas().Page(g.region.page);
            const int bottomY = originY + g.bearingY - g.height;
            for (int r = 0; r < g.height; ++r) {
                for (int c = 0; c < g.width; ++c) {
                    const uint8_t a = page.pixels[static_cast<size_t>(g.region.y + r) * static_cast<size_t>(page.width) +
                                                  static_cast<size_t>(g.region.x + c)];
                    const int x = originX + d.x + c;
                    const int y = bottomY + r;
                    uint8_t& dest = image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                                static_cast<size_t>(x)) * 4 + 3];
                    // Neighbouring glyph boxes may overlap, and taking the maximum keeps an empty
                    // pixel of one digit from erasing the ink of another.
                    dest = std::max(dest, a);
                }
            }
        }
    }
    return image;
}

}  // namespace kubrin
