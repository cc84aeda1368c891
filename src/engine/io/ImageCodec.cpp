/*
 * Turns PNG and JPEG files into 8-bit pixels through libpng and TurboJPEG, and turns pixels into
 * PNG files. Decoding picks the library by the first bytes of the data, reads the header, and
 * checks the stated size before it allocates the pixel buffer. The result is filled in as the last
 * step, so a failed decode leaves it as it was. Encoding applies the same size limits, then has
 * libpng work out the space needed before it writes.
 */
#include "engine/io/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace kubrin {

namespace {

// The 64-bit parameters take libpng's unsigned sizes without turning them negative, and the side
// limits come first so the product stays small. Both limits matter: 32768 x 8192 is exactly 2^28
// pixels and passes, while 32768 x 32768 fails on the pixel count.
bool SizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= ImageCodec::kMaxSide && height <= ImageCodec::kMaxSide &&
           width * height <= ImageCodec::kMaxPixels;
}

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

bool DecodePNG(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + image.message;
        return false;
    }
    // After a successful begin_read the image holds libpng's own state, so leaving before
    // finish_read has to free it.
    if (!SizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        error = "PNG: image of " + SizeText(image.width, image.height) + " pixels is too large";
        return false;
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting the format asks libpng to convert, so grey and palette files arrive as RGB too.
    // Alpha is kept when the file has it, which is why finish_read needs no background colour to
    // blend against.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int channels = alpha ? 4 : 3;
    const size_t stride = size_t(image.width) * channels;
    std::vector<uint8_t> pixels(stride * image.height);
    // A negative stride makes libpng store the top row last: bottom row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -png_int_32(stride), nullptr)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.channels = channels;
    out.pixels = std::move(pixels);
    return true;
}

// Ties the decoder to the scope, so each early return in DecodeJPEG releases it.
struct TjHandle {
    tjhandle handle = tjInitDecompress();
    ~TjHandle() {
        if (handle) tjDestroy(handle);
    }
};

bool DecodeJPEG(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    TjHandle tj;
    if (!tj.handle) {
        error = "JPEG: decoder could not be created";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(tj.handle, data, (unsigned long)bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
        return false;
    }
    if (!SizeAllowed(width, height)) {
        error = "JPEG: image of " + SizeText(width, height) + " pixels is too large";
        return false;
    }
    // TurboJPEG does not convert these two colour spaces to RGB, so they are decoded to four
    // channels and reduced below.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    const int decodedChannels = cmyk ? 4 : 3;
    std::vector<uint8_t> pixels(size_t(width) * height * decodedChannels);
    // The 0 after width is the row pitch and means rows without gaps. TJFLAG_STOPONWARNING makes
    // damaged data, such as a file cut short, fail instead of yielding a partly decoded picture.
    if (tjDecompress2(tj.handle, data, (unsigned long)bytes.size(), pixels.data(), width, 0, height,
                      cmyk ? TJPF_CMYK : TJPF_RGB, TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj.handle);
        return false;
    }
    if (cmyk) {
        // CMYK JPEGs (Adobe) store inverted inks: each byte is already 255 - ink.
        std::vector<uint8_t> rgb(size_t(width) * height * 3);
        for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
            // As the bytes are inverted, 255 means no black ink and leaves the colour unchanged,
            // and 0 gives black. In between it scales: a colour byte of 200 with k = 128 gives 200
            // * 128 / 255 = 100.
            const unsigned k = pixels[i * 4 + 3];
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8_t(pixels[i * 4 + c] * k / 255);
        }
        pixels = std::move(rgb);
    }
    out.width = width;
    out.height = height;
    out.channels = 3;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

ImageFileType ImageCodec::Detect(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFileType::PNG;
    // The third byte, FF, begins the marker that follows the JPEG start marker. The size tests
    // come first so that short or empty data is not read past its end.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFileType::JPEG;
    return ImageFileType::Unknown;
}

bool ImageCodec::Decode(std::span<const uint8_t> bytes, DecodedImage& out, std::string& error) {
    switch (Detect(bytes)) {
        case ImageFileType::PNG: return DecodePNG(bytes, out, error);
        case ImageFileType::JPEG: return DecodeJPEG(bytes, out, error);
        case ImageFileType::Unknown: break;
    }
    error = bytes.empty() ? "image data is empty"
                          : "image data is neither PNG nor JPEG (" + std::to_string(bytes.size()) + " bytes)";
    return false;
}

bool ImageCodec::EncodePNG(const uint8_t* pixels, int width, int height, int channels,
                           std::vector<uint8_t>& out, std::string& error) {
    if (!SizeAllowed(width, height)) {
        error = "PNG: cannot encode an image of " + SizeText(width, height) + " pixels";
        return false;
    }
    if (channels < 1 || channels > 4 || !pixels) {
        error = "PNG: cannot encode " + std::to_string(channels) + " channels per pixel";
        return false;
    }
    // Ordered by channel count, so channels - 1 is the position; the range check above keeps it
    // between 0 and 3.
    static constexpr png_uint_32 kFormats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = kFormats[channels - 1];
    // A negative stride tells libpng that the first row in memory is the bottom one; `pixels`
    // still points to the start of the buffer.
    const png_int_32 stride = -png_int_32(width * channels);   // bottom row first in memory
    png_alloc_size_t size = 0;
    // This libpng macro takes `size` by name and stores into it, while the write call below needs
    // its address.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, stride, nullptr)) {
        error = std::string("PNG: ") + image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr)) {
        error = std::string("PNG: ") + image.message;
        out.clear();
        return false;
    }
    // Trims the buffer to the number of bytes the second call reports as written.
    out.resize(size);
    return true;
}

}  // namespace kubrin
