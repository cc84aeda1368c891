#pragma once
// Shared by the text tests: the shipped fonts, or a skip when the font
// packages are not installed on this machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/text/Font.h"

namespace kubrin::test {

inline constexpr const char* kFontSkipMessage =
    "the Noto fonts are not installed (Debian packages fonts-noto-core and fonts-noto-cjk; ./kubrin setup installs them)";

// The font, or nullptr when only its faces are missing; any other load error fails the test.
inline std::shared_ptr<Font> LoadFontOrNull(const std::string& path) {
    try {
        return Font::Load(path);
    } catch (const FontError& e) {
        if (std::string(e.what()).find("is not installed") == std::string::npos) {
            ADD_FAILURE() << e.what();
        }
        return nullptr;
    }
}

}  // namespace kubrin::test
