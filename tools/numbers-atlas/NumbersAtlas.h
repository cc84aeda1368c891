#pragma once
// The numbers atlas the voxel material shows on unfilled voxels: the numbers
// 1 .. rows * cols - 1 in a grid of equal square cells, white, with each
// number's coverage in alpha (straight alpha) and cell 0 (filled voxels) empty.
//
// Cell order: number p sits in column p % cols and in row p / cols counted from
// the top of the image, so 0 is the top-left cell, 1 the next to its right, and
// each row of numbers starts one row lower. In texture terms (v up) that is
// row rows - 1 - p / cols from the bottom, the cell the voxel UVs point at.
//
// Every cell keeps `padding` clear pixels on each side, so bilinear filtering
// and the first mip levels never bleed one number into the next. All numbers
// use one pixel size (the largest at which the widest fits) and one baseline,
// centred horizontally on their ink.
//
//   NumbersAtlasOptions o;  o.cellSize = 128;
//   NumbersAtlasImage img = GenerateNumbersAtlas(font, o);   // RGBA, bottom row first
#include <cstdint>
#include <vector>

namespace kubrin {

class Font;

struct NumbersAtlasOptions {
    int columns = 8;
    int rows = 4;
    int cellSize = 128;        // pixels, square cells
    float padding = 0.12f;     // clear border per side, fraction of the cell
};

struct NumbersAtlasImage {
    int width = 0;
    int height = 0;
    int pixelSize = 0;               // the font size the numbers were drawn at
    std::vector<uint8_t> rgba;       // width * height * 4, bottom row first
};

// Throws std::invalid_argument for a grid or cell size that cannot hold the numbers.
NumbersAtlasImage GenerateNumbersAtlas(Font& font, const NumbersAtlasOptions& options);

}  // namespace kubrin
