#pragma once
// System clipboard text: through SDL while a window is open, otherwise an
// in-process clipboard (headless runs and tests).
#include <string>
#include <string_view>

namespace kubrin {

class Clipboard {
public:
    static std::string GetText();
    static void SetText(std::string_view text);
};

}  // namespace kubrin
