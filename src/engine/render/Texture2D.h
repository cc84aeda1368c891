#pragma once
// Texture2D: a 2D image with readable CPU pixels and a GPU copy made on first
// use (so logic and tests never need a GL context).
//
//   auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false);
//   t->SetPixel(x, y, c); t->Apply();                 // Apply marks the GPU copy stale
//   t->LoadImage(bytes);                              // PNG/JPEG; takes the file's size and format
//   t->GetPixels32(); t->SetPixels32(px);             // bottom row first, row after row
//   t->GetRawTextureData(); t->LoadRawTextureData(b); // bytes in the texture's own format
//   t->EncodeToPNG();  t->Reinitialize(w, h, fmt, mip);
//
// Pixel row 0 is the bottom row; UV (0, 0) is the bottom-left corner.
// Byte layouts: RGB24 r,g,b; RGBA32 r,g,b,a; ARGB32 a,r,g,b; Alpha8 a (reads
// as white with that alpha).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace kubrin {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

int BytesPerPixel(TextureFormat format);
const char* TextureFormatName(TextureFormat format);

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
    ~Texture2D() override;

    // [SECTION] Facts
    TextureFormat Format() const { return mFormat; }
    bool MipChain() const { return mMipChain; }
    bool HasMipmaps() const override { return mMipChain; }
    bool IsReadable() const { return mReadable; }

    // [SECTION] Pixels (readable textures only; throws std::logic_error otherwise)
    // Out-of-range coordinates follow the wrap mode (repeat, clamp or mirror).
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, Color color);          // ignored outside the texture
    void SetPixel32(int x, int y, Color32 color);
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const;
    // Sizes must be Width() * Height(); a wrong size is refused (false, warning).
    bool SetPixels(std::span<const Color> colors);
    bool SetPixels32(std::span<const Color32> colors);

    // [SECTION] Raw data, in the texture's own byte layout
    std::span<const uint8_t> RawData() const { return mPixels; }   // view, no copy
    std::vector<uint8_t> GetRawTextureData() const { return mPixels; }
    bool LoadRawTextureData(std::span<const uint8_t> data);        // exact size only

    // [SECTION] Image files
    // PNG (RGB24, or ARGB32 when the file has alpha) or JPEG (RGB24). On
    // failure the texture is unchanged, `error` says why, and false comes back.
    bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false, std::string* error = nullptr);
    std::vector<uint8_t> EncodeToPNG() const;   // empty on failure

    // [SECTION] Read-back
    // Copies the `source` pixel rectangle of the active render texture (or of
    // the screen when none is active) to (destX, destY) of this texture; the
    // part outside either is skipped. Call Apply to upload. False without a
    // GL context or when nothing overlaps.
    bool ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    // [SECTION] Size and upload
    // Marks the GPU copy stale; `makeNoLongerReadable` drops the CPU pixels
    // once they have been uploaded (they must not be touched afterwards).
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // New size (and format); pixel contents become undefined (zero).
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    bool Resize(int width, int height) { return Reinitialize(width, height); }
    bool Resize(int width, int height, TextureFormat format, bool mipChain) {
        return Reinitialize(width, height, format, mipChain);
    }

    uint32_t NativeTexture() override;
    uint64_t Version() const { return mVersion; }   // bumped by every Apply

private:
    void RequireReadable(const char* what) const;
    size_t Offset(int x, int y) const;
    int WrapX(int x) const;
    int WrapY(int y) const;

    TextureFormat mFormat;
    bool mMipChain;
    bool mReadable = true;
    bool mDropAfterUpload = false;
    std::vector<uint8_t> mPixels;
    uint64_t mVersion = 1;          // CPU contents as of the last Apply
    uint64_t mUploadedVersion = 0;  // contents on the GPU
};

}  // namespace kubrin
