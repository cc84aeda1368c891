#pragma once
// Our plain-text voxel format (.kvox), for the models we author: readable,
// editable by hand and reviewable in diffs.
//
//   # a comment (whole lines only)
//   kvox 1                      format and version, the first line that is not a comment
//   title Happy Cat             display name (optional)
//   size 16 12 14               width x (left to right), depth y (front to back), height z
//   info pitch -20              optional pose values of the game's ModelInfo:
//                               posx posy pitch yaw maxpitch minpitch scale, and
//                               "info prefilled 3 4 5" (voxel indices that start filled)
//   fps 6                       frame rate of the animation (optional)
//   colour o F4A03A fur         one character, its RGB in hex, an optional note
//   frame                       starts a frame (optional before the first one);
//   frame from 0                or a frame that starts as a copy of frame 0
//   layer 0                     one horizontal slice, z = 0 is the bottom; then
//   ..oo..                      `depth` rows of `width` characters: the first row
//   .oooo.                      is the back (y = depth - 1), the last the front
//   ..oo..                      (y = 0), as on a map with the viewer at the bottom
//
// "." is an empty cell; a colour character may be any printable ASCII other
// than ".", "#" and space. Layers not given are empty (in a copied frame:
// as in the frame copied). Rows may be indented. Frame 0 is the model to
// colour; all frames together make the finished-model animation.
// The axes are MagicaVoxel's, so the model's front is the last row of each layer.
#include <string>
#include <string_view>

#include "VoxelSource.h"

namespace kubrin::pack {

// Errors name the line: "line 12: row has 15 characters, the width is 16".
bool ReadTextVoxel(std::string_view text, VoxelSource& out, std::string& error);

}  // namespace kubrin::pack
