#pragma once
// PNG and JPEG files <-> raw 8-bit pixels.
//
// Raw pixels here always start with the bottom row (row 0 is the bottom, as
// textures have it); image files are stored upright, so decoding and encoding
// flip the rows. Undecodable or oversized input gives a clear error, never a
// crash.
//
//   DecodedImage img; std::string err;
//   if (!ImageCodec::Decode(bytes, img, err)) Log::Warning("Texture", err);
//   std::vector<uint8_t> png; ImageCodec::EncodePNG(pixels, w, h, 4, png, err);
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kubrin {

enum class ImageFileType { Unknown, PNG, JPEG };

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;               // 3 (RGB) or 4 (RGBA, when the file has alpha)
    std::vector<uint8_t> pixels;    // width * height * channels, bottom row first
};

class ImageCodec {
public:
    // Largest image accepted either way (about 16k x 16k); guards against files
    // whose header asks for absurd allocations.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;
    static constexpr int kMaxSide = 32768;

    static ImageFileType Detect(std::span<const uint8_t> bytes);   // by signature

    // PNG or JPEG (any bit depth or colour type) into 8-bit RGB or RGBA.
    static bool Decode(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error);

    // channels: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; pixels bottom row first.
    static bool EncodePNG(const uint8_t* pixels, int width, int height, int channels,
                          std::vector<uint8_t>& out, std::string& error);
};

}  // namespace kubrin
