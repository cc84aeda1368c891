/*
 * Checks a grid texture of the numbers 0 to 31, first freshly generated and then as the PNG stored
 * in the data folder. Both are wrapped in a Grid view and pass through the same pixel contract.
 * The stored one is also cut into cells, and each numbered cell is compared with the numbers drawn
 * straight from the font, so a swapped cell shows up as a closer match to another number. Every
 * test fetches the font first and is skipped without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "NumbersAtlas.h"
#include "engine/io/ImageCodec.h"
#include "engine/text/Font.h"

using namespace kubrin;

namespace {

constexpr const char* kSkip =
    "the Noto fonts are not installed (Debian packages fonts-noto-core and fonts-noto-cjk; ./kubrin setup installs them)";

// Only a message saying the font is not installed leads to a plain skip. Another font error is
// recorded as a failure first, and that failure stands although the caller then skips on the null.
std::shared_ptr<Font> BoldOrNull() {
    try {
        return Font::Load("Font/DefaultBold");
    } catch (const FontError& e) {
        if (std::string(e.what()).find("is not installed") == std::string::npos) ADD_FAILURE() << e.what();
        return nullptr;
    }
}

// RGBA pixels, bottom row first, with a cell grid.
struct Grid {
    int width, height, columns, rows;
    // Held by reference, so the pixel vector has to outlive the grid.
    const std::vector<uint8_t>& rgba;
    int Cell() const { return width / columns; }
    uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 3]; }
    // Cell of number p: column p % cols, row p / cols from the top.
    int CellX(int p) const { return (p % columns) * Cell(); }
    // Numbers count rows from the top but pixels start at the bottom, hence the flip. With 8
    // columns, 4 rows and 64 pixel cells, number 10 is in row 1, so its y is (4 - 1 - 1) * 64 =
    // 128.
    int CellY(int p) const { return (rows - 1 - p / columns) * Cell(); }
};

// The shader contract: white everywhere, cell 0 clear, every number inked and
// kept inside its padding, ink centred in its cell.
void CheckContract(const Grid& g, int padding) {
    const int cell = g.Cell();
    // Transparent pixels must be white too. A failed ASSERT leaves only this function, so one
    // wrong pixel is reported instead of thousands.
    for (size_t i = 0; i < g.rgba.size(); i += 4) {
        ASSERT_EQ(g.rgba[i], 255);
        ASSERT_EQ(g.rgba[i + 1], 255);
        ASSERT_EQ(g.rgba[i + 2], 255);
    }
    for (int p = 0; p < g.columns * g.rows; ++p) {
        int ink = 0, outside = 0;
        double sumX = 0, sumY = 0;
        // The start values lie outside the cell on opposite sides, so the first inked pixel
        // replaces both.
        int minX = cell, maxX = -1;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const uint8_t a = g.Alpha(g.CellX(p) + x, g.CellY(p) + y);
                if (a == 0) continue;
                ++ink;
                sumX += x;
                sumY += y;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                if (x < padding || y < padding || x >= cell - padding || y >= cell - padding) ++outside;
            }
        }
        if (p == 0) {
            EXPECT_EQ(ink, 0) << "cell 0 (filled voxels) is fully transparent";
            continue;
        }
        // Any alpha above 0 counts as ink. A 64 pixel cell gives 4096 / 40 = 102, so it needs at
        // least 103 inked pixels.
        EXPECT_GT(ink, cell * cell / 40) << "number " << p;
        EXPECT_EQ(outside, 0) << "number " << p << " reaches into its cell's padding";
        // Across, the middle of the ink's box counts, so a lopsided digit is not judged off
        // centre. Upwards it is the mean of the ink, within a tenth of the cell.
        EXPECT_NEAR((minX + maxX) / 2.0, cell / 2.0, 2.0) << "number " << p << " is centred";
        EXPECT_NEAR(sumY / ink, cell / 2.0, cell * 0.1) << "number " << p;
    }
}

// An alpha image cut to its ink's bounding box, bottom row first.
struct Crop {
    int width = 0, height = 0;
    std::vector<int> alpha;
    // Reads past the right or top edge give 0, which lets crops of different sizes be compared.
    // Negative coordinates are not checked, so callers start at 0.
    int At(int x, int y) const {
        return x < width && y < height ? alpha[static_cast<size_t>(y * width + x)] : 0;
    }
};

Crop CropOf(const std::vector<int>& alpha, int width, int height) {
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (alpha[static_cast<size_t>(y * width + x)] == 0) continue;
            minX = std::min(minX, x); maxX = std::max(maxX, x);
            minY = std::min(minY, y); maxY = std::max(maxY, y);
        }
    }
    Crop crop;
    // No ink was found, so the crop stays 0 x 0. The clear cell 0 ends here.
    if (maxX < 0) return crop;
    crop.width = maxX - minX + 1;
    crop.height = maxY - minY + 1;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) crop.alpha.push_back(alpha[static_cast<size_t>(y * width + x)]);
    }
    return crop;
}

Crop CropCell(const Grid& g, int p) {
    const int cell = g.Cell();
    std::vector<int> alpha(static_cast<size_t>(cell * cell));
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) alpha[static_cast<size_t>(y * cell + x)] = g.Alpha(g.CellX(p) + x, g.CellY(p) + y);
    }
    return CropOf(alpha, cell, cell);
}

// The number's digits straight from the font's glyphs, pens snapped to pixels.
Crop DrawNumber(Font& font, int number, int pixelSize) {
    // The canvas is four times the pixel size each way, with margins left of the pen and below the
    // baseline. Where the number lands does not matter, as the crop removes the margins.
    const int size = pixelSize * 4;
    std::vector<int> alpha(static_cast<size_t>(size * size));
    const int baseline = pixelSize;
    float pen = 0;
    for (char digit : std::to_string(number)) {
        const Glyph& g = font.GetGlyph(static_cast<char32_t>(digit), pixelSize);
        const AtlasPage& page = font.Atlas().Page(g.region.page);
        // The pen is rounded for drawing only and keeps its fraction, so rounding errors do not
        // add up from digit to digit. A pen at 17.6 draws at 18.
        const int left = static_cast<int>(std::floor(pen + 0.5f)) + g.bearingX + pixelSize / 2;
        for (int r = 0; r < g.height; ++r) {
            for (int c = 0; c < g.width; ++c) {
                int& dest = alpha[static_cast<size_t>((baseline + g.bearingY - g.height + r) * size + left + c)];
                // Where the boxes of neighbouring digits overlap, the stronger alpha wins, so an
                // empty corner cannot erase ink.
                dest = std::max(dest, static_cast<int>(page.pixels[static_cast<size_t>(g.region.y + r) * static_cast<size_t>(page.width) + static_cast<size_t>(g.region.x + c)]));
            }
        }
        pen += g.advance;
    }
    return CropOf(alpha, size, size);
}

// Both crops are laid on their bottom left corners. Ink that only one of them has counts in full,
// so a difference in size adds to the distance.
double Distance(const Crop& a, const Crop& b) {
    double d = 0;
    for (int y = 0; y < std::max(a.height, b.height); ++y) {
        for (int x = 0; x < std::max(a.width, b.width); ++x) d += std::abs(a.At(x, y) - b.At(x, y));
    }
    return d;
}

}  // namespace

TEST(NumbersAtlasTest, GeneratedAtlasKeepsTheShaderContract) {
    auto font = BoldOrNull();
    if (!font) GTEST_SKIP() << kSkip;
    NumbersAtlasOptions options;
    options.cellSize = 64;
    const NumbersAtlasImage image = GenerateNumbersAtlas(*font, options);
    ASSERT_EQ(image.width, 8 * 64);
    ASSERT_EQ(image.height, 4 * 64);
    CheckContract({image.width, image.height, 8, 4, image.rgba}, static_cast<int>(std::lround(64 * options.padding)));
}

TEST(NumbersAtlasTest, CommittedAtlasHasTheNumbersInGridOrder) {
    auto font = BoldOrNull();
    if (!font) GTEST_SKIP() << kSkip;
    std::ifstream file(std::string(KUBRIN_SOURCE_DATA_DIR) + "/Textures/NumbersAtlas.png", std::ios::binary);
    ASSERT_TRUE(file) << "data/Textures/NumbersAtlas.png is committed (tools: numbers-atlas)";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(ImageCodec::Decode(bytes, decoded, error)) << error;
    ASSERT_EQ(decoded.channels, 4);
    ASSERT_EQ(decoded.width, 2 * decoded.height) << "8 x 4 square cells";
    const Grid committed{decoded.width, decoded.height, 8, 4, decoded.pixels};
    CheckContract(committed, static_cast<int>(std::lround(committed.Cell() * NumbersAtlasOptions().padding)));

    // Each committed cell looks most like the number it should hold, drawn on
    // its own from the font (no grid involved), so the order is 0 top-left,
    // then rows of 8 going down.
    NumbersAtlasOptions options;
    options.cellSize = committed.Cell();
    // The atlas is generated again only to learn the glyph size chosen for this cell size, so that
    // the comparison drawings have the same scale.
    const int pixelSize = GenerateNumbersAtlas(*font, options).pixelSize;
    std::vector<Crop> cells, numbers;
    for (int p = 0; p < 32; ++p) {
        cells.push_back(CropCell(committed, p));
        numbers.push_back(DrawNumber(*font, p, pixelSize));
    }
    // Number 0 is left out because its cell is empty while its drawing shows a digit.
    for (int p = 1; p < 32; ++p) {
        const double same = Distance(cells[static_cast<size_t>(p)], numbers[static_cast<size_t>(p)]);
        for (int q = 1; q < 32; ++q) {
            if (q == p) continue;
            EXPECT_LT(same, Distance(cells[static_cast<size_t>(p)], numbers[static_cast<size_t>(q)]))
                << "the cell of " << p << " looks like " << q;
        }
    }
}

TEST(NumbersAtlasTest, RefusesGridsThatCannotHoldTheNumbers) {
    auto font = BoldOrNull();
    if (!font) GTEST_SKIP() << kSkip;
    // In turn: a single cell for all the numbers, cells of 8 pixels, padding of half a cell on
    // each side, which leaves 64 - 2 * 32 = 0 pixels for ink, and no columns.
    const std::vector<NumbersAtlasOptions> bad = {{1, 1, 64, 0.1f}, {8, 4, 8, 0.1f}, {8, 4, 64, 0.5f}, {0, 4, 64, 0.1f}};
    for (const NumbersAtlasOptions& o : bad) {
        EXPECT_THROW(GenerateNumbersAtlas(*font, o), std::invalid_argument) << o.columns << "x" << o.rows << " " << o.cellSize;
    }
}
