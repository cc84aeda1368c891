#pragma once
// Loads a bundle back as the game does and reports what the colouring core
// makes of it: "<bundle> voxels=N palettes=P" (P counts palette 0 too).
#include <filesystem>
#include <string>

namespace kubrin::pack {

struct VerifySummary {
    bool ok = false;
    std::string bundle;
    std::string error;
    std::string id;
    int voxels = 0;
    int palettes = 0;
    int animationFrames = 0;
    bool thumbnail = false;
    std::string Line() const;
};

VerifySummary VerifyBundle(const std::filesystem::path& bundle);

}  // namespace kubrin::pack
