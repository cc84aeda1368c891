#pragma once
// ColorUtil: colours as hexadecimal text, the way our templates and dialogs
// write them.
//
//   ColorUtil::ColorToHex(Color32(255, 128, 0, 255))   "FF8000" (alpha dropped)
//   ColorUtil::HexToColor("#99000000")                 black at alpha 0x99 / 255
//   ColorUtil::HexToColor("0xFF8000")                  alpha 1
//
// HexToColor takes "AARRGGBB" or "RRGGBB" after every "#" and "0x" is removed;
// text that has fewer than six characters left, or a pair that is not
// hexadecimal, throws std::invalid_argument naming the text.
#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace kubrin {

class ColorUtil {
public:
    static std::string ColorToHex(const Color32& colour);
    static Color HexToColor(std::string_view text);
};

}  // namespace kubrin
