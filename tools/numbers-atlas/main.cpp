// numbers-atlas: draws the voxel numbers atlas from our font and writes it as PNG.
//
//   numbers-atlas [--out data/Textures/NumbersAtlas.png] [--cell 128] [--cols 8] [--rows 4]
//                 [--padding 0.12] [--font Font/DefaultBold]
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "NumbersAtlas.h"
#include "engine/io/ImageCodec.h"
#include "engine/text/Font.h"

using namespace kubrin;

namespace {

// Returns 2, which sets bad arguments apart from the 1 for failed work. Asking for help passes an
// empty error and also ends with 2.
int Usage(const std::string& error) {
    if (!error.empty()) std::cerr << "numbers-atlas: " << error << "\n";
    std::cerr << "usage: numbers-atlas [--out FILE.png] [--cell PIXELS] [--cols N] [--rows N] [--padding FRACTION]"
                 " [--font Font/NAME]\n";
    return 2;
}

bool ParseInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The whole text must be a number, so "12px" fails. Empty text needs its own check, as strtol
    // would return 0 with end on the terminator. The range makes the narrowing to int lossless and
    // also catches overflow, which strtol reports as an extreme value. On failure out keeps its
    // old value.
    if (s.empty() || *end != '\0' || v < 0 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Without --out the result replaces the atlas in the data directory fixed at build time.
    std::filesystem::path out = std::filesystem::path(KUBRIN_SOURCE_DATA_DIR) / "Textures" / "NumbersAtlas.png";
    std::string fontPath = "Font/DefaultBold";
    NumbersAtlasOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Usage("");
        // Each remaining option takes a value, so this comes before the name is looked at: an
        // unknown option in last place is reported as missing its value.
        if (i + 1 >= argc) return Usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--font") {
            fontPath = value;
        } else if (arg == "--cell") {
            if (!ParseInt(value, options.cellSize)) return Usage("bad --cell " + value);
        } else if (arg == "--cols") {
            if (!ParseInt(value, options.columns)) return Usage("bad --cols " + value);
        } else if (arg == "--rows") {
            if (!ParseInt(value, options.rows)) return Usage("bad --rows " + value);
        } else if (arg == "--padding") {
            char* end = nullptr;
            options.padding = std::strtof(value.c_str(), &end);
            // Only the syntax is checked here. The range is left to GenerateNumbersAtlas, whose
            // exception is caught below and ends in 1, not 2.
            if (value.empty() || *end != '\0') return Usage("bad --padding " + value);
        } else {
            return Usage("unknown option " + arg);
        }
    }
    try {
        auto font = Font::Load(fontPath);
        const NumbersAtlasImage image = GenerateNumbersAtlas(*font, options);
        std::vector<uint8_t> png;
        std::string error;
        if (!ImageCodec::EncodePNG(image.rgba.data(), image.width, image.height, 4, png, error)) {
            std::cerr << "numbers-atlas: " << error << "\n";
            return 1;
        }
        // A bare file name has no parent, so there is no directory to create.
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        // Opening truncates an existing file, so this waits until the PNG is complete in memory; a
        // failure before this point leaves the old atlas in place.
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Writing to a stream that did not open also sets its failure state, so one test covers
        // both cases.
        if (!file) {
            std::cerr << "numbers-atlas: cannot write " << out << "\n";
            return 1;
        }
        std::cout << "wrote " << out.string() << " (" << image.width << " x " << image.height << ", "
                  << options.columns << " x " << options.rows << " cells, numbers at " << image.pixelSize
                  << " px, " << font->FaceName(0) << ")\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "numbers-atlas: " << e.what() << "\n";
        return 1;
    }
}
