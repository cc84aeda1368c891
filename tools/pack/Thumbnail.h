#pragma once
// Thumbnails rendered headless through the engine's renderer: the model in
// its palette colours, turned as the game turns it, seen three-quarter from
// the front and a little above, in soft light on a light background,
// supersampled and framed to fill the picture.
//
//   HeadlessThumbnails thumbs;                 // makes a headless GL context on first use
//   thumbs.Render(mesh, palette, 256, png, error);
#include <memory>

#include "Packer.h"

namespace kubrin {
class Window;
}

namespace kubrin::pack {

class HeadlessThumbnails : public ThumbnailRenderer {
public:
    HeadlessThumbnails();
    ~HeadlessThumbnails() override;
    bool Render(const FrameMesh& mesh, const PaletteLayout& palette, int size, std::vector<uint8_t>& png,
                std::string& error) override;

private:
    std::unique_ptr<Window> mWindow;
    std::string mWindowError;
    bool mTried = false;
};

}  // namespace kubrin::pack
