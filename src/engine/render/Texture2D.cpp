/*
 * Keeps an image as a byte array in CPU memory and copies it to the GPU on demand. Pixel writes,
 * raw loads and read-back change only mPixels; Apply then raises mVersion, and the next
 * NativeTexture call with a context sees that it differs from mUploadedVersion and uploads. Pixel
 * access goes through Offset for the position and ReadPixel or WritePixel for the byte order, so
 * the other methods mostly work in Color32 whatever the format. Dropping the CPU copy takes two
 * steps: Apply closes access at once, and NativeTexture frees the bytes after the upload.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/io/ImageCodec.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

// Clamps first, so values outside 0..1 saturate instead of wrapping in the cast. Rounds to
// nearest: 0.5 becomes 127.5 and, in the default rounding mode, 128.
uint8_t ToByte(float f) {
    return uint8_t(std::nearbyint(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}
Color ToColor(Color32 c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
Color32 ToColor32(Color c) { return Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

// Channels the format does not store get fixed values: white for Alpha8, opaque alpha for RGB24.
Color32 ReadPixel(TextureFormat format, const uint8_t* p) {
    switch (format) {
        case TextureFormat::Alpha8: return Color32(255, 255, 255, p[0]);
        case TextureFormat::RGB24: return Color32(p[0], p[1], p[2], 255);
        case TextureFormat::RGBA32: return Color32(p[0], p[1], p[2], p[3]);
        case TextureFormat::ARGB32: return Color32(p[1], p[2], p[3], p[0]);
    }
    return {};
}

// Channels the format lacks are dropped, so a colour written to RGB24 reads back with alpha 255
// and one written to Alpha8 reads back white.
void WritePixel(TextureFormat format, uint8_t* p, Color32 c) {
    switch (format) {
        case TextureFormat::Alpha8: p[0] = c.a; break;
        case TextureFormat::RGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
        case TextureFormat::RGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
        case TextureFormat::ARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
    }
}

bool ValidSize(int width, int height) {
    // The product is taken in 64 bits because it is evaluated before the side limits, when two
    // large ints could still overflow.
    return width > 0 && height > 0 && int64_t(width) * height <= ImageCodec::kMaxPixels &&
           width <= ImageCodec::kMaxSide && height <= ImageCodec::kMaxSide;
}

// Maps any coordinate into 0..size-1; size must be positive, since it is used as a divisor.
int WrapCoord(int c, int size, TextureWrapMode mode) {
    if (c >= 0 && c < size) return c;
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(c, 0, size - 1);
        case TextureWrapMode::Mirror: {
            // One period is the row followed by its reflection, so edge texels appear twice. With
            // size 4, c = 4 gives 7 - 4 = 3, and c = -1 becomes 7 and then 0.
            const int period = 2 * size;
            int m = c % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::Repeat: break;
    }
    int m = c % size;
    // The remainder keeps the sign of c, so negatives need a shift: with size 4, -1 becomes 3.
    return m < 0 ? m + size : m;
}

}  // namespace

int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return 1;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32: return 4;
    }
    return 4;
}

const char* TextureFormatName(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return "Alpha8";
        case TextureFormat::RGB24: return "RGB24";
        case TextureFormat::RGBA32: return "RGBA32";
        case TextureFormat::ARGB32: return "ARGB32";
    }
    return "?";
}

// [SECTION] Construction

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : mFormat(format), mMipChain(mipChain) {
    if (!ValidSize(width, height)) {
        Log::Warning("Texture2D", "invalid size " + std::to_string(width) + "x" + std::to_string(height) +
                                      ", using 1x1");
        width = height = 1;
    }
    mWidth = width;
    mHeight = height;
    // The zeroed pixels count as version 1 against an uploaded version of 0, so a new texture
    // uploads on first use even without Apply.
    mPixels.assign(size_t(width) * height * BytesPerPixel(format), 0);
}

Texture2D::~Texture2D() { mGpu.Release(GpuObjectKind::Texture); }

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, mFormat, mMipChain); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    if (!ValidSize(width, height)) {
        Log::Warning("Texture2D", "cannot resize to " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mMipChain = mipChain;
    // The buffer is allocated afresh below, so a texture whose pixels were dropped becomes
    // readable again, and a drop still pending must not discard the new contents.
    mReadable = true;
    mDropAfterUpload = false;
    mPixels.assign(size_t(width) * height * BytesPerPixel(format), 0);
    // Makes the next NativeTexture call upload the new size without a separate Apply.
    ++mVersion;
    return true;
}

// [SECTION] Pixels

void Texture2D::RequireReadable(const char* what) const {
    if (!mReadable)
        throw std::logic_error(std::string("Texture2D.") + what + ": texture '" + mName +
                               "' is not readable");
}

int Texture2D::WrapX(int x) const { return WrapCoord(x, mWidth, mWrapMode); }
int Texture2D::WrapY(int y) const { return WrapCoord(y, mHeight, mWrapMode); }

// Expects coordinates already inside the texture. In an RGB24 texture 4 wide, (1, 2) is at (2 * 4
// + 1) * 3 = 27.
size_t Texture2D::Offset(int x, int y) const { return (size_t(y) * mWidth + x) * BytesPerPixel(mFormat); }

Color32 Texture2D::GetPixel32(int x, int y) const {
    RequireReadable("GetPixel");
    return ReadPixel(mFormat, &mPixels[Offset(WrapX(x), WrapY(y))]);
}

Color Texture2D::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
    RequireReadable("GetPixelBilinear");
    // Texel centres sit at (i + 0.5) / size, as the GPU samples.
    const float fx = u * mWidth - 0.5f, fy = v * mHeight - 0.5f;
    // floor rather than a plain cast, which would round -0.5 up to 0. At u = 0 and width 4, fx is
    // -0.5, so x0 is -1 and tx 0.5: half of the wrapped neighbour and half of texel 0.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) { return ToColor(ReadPixel(mFormat, &mPixels[Offset(WrapX(x), WrapY(y))])); };
    auto mix = [](Color a, Color b, float t) {
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    };
    // Blends along x in both rows, then between the rows along y. The wrap mode applies to each of
    // the four texels, so sampling at an edge follows it too.
    return mix(mix(at(x0, y0), at(x0 + 1, y0), tx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    RequireReadable("SetPixel");
    // Writes do not follow the wrap mode as reads do.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    WritePixel(mFormat, &mPixels[Offset(x, y)], color);
}

void Texture2D::SetPixel(int x, int y, Color color) { SetPixel32(x, y, ToColor32(color)); }

std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable("GetPixels32");
    std::vector<Color32> out(size_t(mWidth) * mHeight);
    const int bpp = BytesPerPixel(mFormat);
    for (size_t i = 0; i < out.size(); ++i) out[i] = ReadPixel(mFormat, &mPixels[i * bpp]);
    return out;
}

std::vector<Color> Texture2D::GetPixels() const {
    auto px = GetPixels32();
    std::vector<Color> out(px.size());
    std::transform(px.begin(), px.end(), out.begin(), ToColor);
    return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
    RequireReadable("SetPixels32");
    if (colors.size() != size_t(mWidth) * mHeight) {
        Log::Warning("Texture2D", "SetPixels32: " + std::to_string(colors.size()) + " colours for a " +
                                      std::to_string(mWidth) + "x" + std::to_string(mHeight) + " texture");
        return false;
    }
    const int bpp = BytesPerPixel(mFormat);
    for (size_t i = 0; i < colors.size(); ++i) WritePixel(mFormat, &mPixels[i * bpp], colors[i]);
    return true;
}

// Only converts; the readable and size checks happen in SetPixels32, before anything is written.
bool Texture2D::SetPixels(std::span<const Color> colors) {
    std::vector<Color32> px(colors.size());
    std::transform(colors.begin(), colors.end(), px.begin(), ToColor32);
    return SetPixels32(px);
}

// [SECTION] Raw data and files

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> data) {
    if (data.size() != mPixels.size()) {
        Log::Warning("Texture2D", "LoadRawTextureData: " + std::to_string(data.size()) + " bytes for a " +
                                      std::to_string(mWidth) + "x" + std::to_string(mHeight) + " " +
                                      TextureFormatName(mFormat) + " texture (needs " +
                                      std::to_string(mPixels.size()) + ")");
        return false;
    }
    // Leaves mVersion alone, so Apply is needed before an existing GPU copy is refreshed.
    mPixels.assign(data.begin(), data.end());
    mReadable = true;
    mDropAfterUpload = false;
    return true;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable, std::string* error) {
    DecodedImage image;
    std::string err;
    // Decodes into a local image, so a failure returns before any member has changed.
    if (!ImageCodec::Decode(bytes, image, err)) {
        if (error) *error = err;
        return false;
    }
    mWidth = image.width;
    mHeight = image.height;
    if (image.channels == 4) {
        mFormat = TextureFormat::ARGB32;
        mPixels.resize(image.pixels.size());
        // Moves alpha from the end of each decoded pixel to the front, the ARGB32 order: r, g, b,
        // a becomes a, r, g, b.
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            mPixels[i] = image.pixels[i + 3];
            mPixels[i + 1] = image.pixels[i];
            mPixels[i + 2] = image.pixels[i + 1];
            mPixels[i + 3] = image.pixels[i + 2];
        }
    } else {
        mFormat = TextureFormat::RGB24;
        mPixels = std::move(image.pixels);
    }
    mReadable = true;
    mDropAfterUpload = false;
    // Must come after the flags are reset above, because with markNonReadable it sets both of them
    // again.
    Apply(true, markNonReadable);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    RequireReadable("EncodeToPNG");
    // Declared outside the switch because src may point into it until the encoder has run.
    std::vector<uint8_t> rgba;
    const uint8_t* src = mPixels.data();
    int channels = 4;
    // RGB24 and RGBA32 already have the channel order passed to the encoder and go in directly;
    // the other two are expanded to RGBA first.
    switch (mFormat) {
        case TextureFormat::RGB24: channels = 3; break;
        case TextureFormat::RGBA32: break;
        case TextureFormat::ARGB32:
        case TextureFormat::Alpha8: {
            auto px = GetPixels32();
            rgba.resize(px.size() * 4);
            for (size_t i = 0; i < px.size(); ++i) {
                rgba[i * 4] = px[i].r;
                rgba[i * 4 + 1] = px[i].g;
                rgba[i * 4 + 2] = px[i].b;
                rgba[i * 4 + 3] = px[i].a;
            }
            src = rgba.data();
            break;
        }
    }
    std::vector<uint8_t> png;
    std::string err;
    if (!ImageCodec::EncodePNG(src, mWidth, mHeight, channels, png, err)) {
        Log::Warning("Texture2D", "EncodeToPNG: " + err);
        png.clear();
    }
    return png;
}

// [SECTION] Read-back

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps) {
    (void)recalculateMipMaps;
    RequireReadable("ReadPixels");
    if (!GpuResource::HasContext()) return false;
    // The framebuffer and the size used for clipping must come from the same target, so both
    // follow the active render texture, or the screen without one.
    const auto& active = RenderTexture::Active();
    const uint32_t fbo = active ? active->ReadFramebuffer() : Renderer::ScreenReadFramebuffer();
    int fw = 0, fh = 0;
    Renderer::TargetSize(active.get(), fw, fh);
    // Clip the source to the framebuffer and the destination to this texture.
    int sx = int(std::lround(source.x)), sy = int(std::lround(source.y));
    int w = int(std::lround(source.width)), h = int(std::lround(source.height));
    // Cutting the source's left edge moves the destination by the same amount, so pixels keep
    // their places: sx = -3, w = 10, destX = 0 becomes sx = 0, w = 7, destX = 3.
    if (sx < 0) { destX -= sx; w += sx; sx = 0; }
    if (sy < 0) { destY -= sy; h += sy; sy = 0; }
    // The same cut for the destination. It can only raise sx, so the source stays non-negative.
    if (destX < 0) { sx -= destX; w += destX; destX = 0; }
    if (destY < 0) { sy -= destY; h += destY; destY = 0; }
    w = std::min({w, fw - sx, mWidth - destX});
    h = std::min({h, fh - sy, mHeight - destY});
    // Clipping can leave a negative extent, which must be caught before it is used as a buffer
    // size.
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    GlDevice::ReadPixelsRGBA(fbo, sx, sy, w, h, rgba.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            WritePixel(mFormat, &mPixels[Offset(destX + x, destY + y)], Color32(p[0], p[1], p[2], p[3]));
        }
    return true;
}

// [SECTION] Upload

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    (void)updateMipmaps;   // mipmaps are always regenerated with the upload
    // Only marks the contents as changed; no GL call happens here, so this works without a
    // context.
    ++mVersion;
    if (makeNoLongerReadable) {
        mReadable = false;
        // The bytes have to stay until NativeTexture has uploaded them, so only access ends now.
        mDropAfterUpload = true;
    }
}

// Acts on whatever texture is bound, so NativeTexture binds its own before calling this.
void Texture::ApplySampler() {
    GlDevice::TextureSampler(mFilterMode, mWrapMode, HasMipmaps());
    mSamplerDirty = false;
}

uint32_t Texture2D::NativeTexture() {
    if (!GpuResource::HasContext()) return 0;
    if (!mGpu.Valid()) {
        mGpu = GpuName::Create(GpuObjectKind::Texture);
        // mVersion starts at 1 and only grows, so 0 forces an upload into the new GL texture.
        mUploadedVersion = 0;
        mSamplerDirty = true;
    }
    GlDevice::BindTexture(mGpu.name);
    // Once the CPU bytes have been dropped there is nothing to send, so a later Apply leaves the
    // GPU contents as they are.
    if (mUploadedVersion != mVersion && !mPixels.empty()) {
        GlDevice::TextureImage(mFormat, mWidth, mHeight, mPixels.data());
        if (mMipChain) GlDevice::GenerateMipmaps();
        mUploadedVersion = mVersion;
        mSamplerDirty = true;
        if (mDropAfterUpload) {
            mPixels.clear();
            // clear alone keeps the capacity; this asks for the memory to be given back.
            mPixels.shrink_to_fit();
            mDropAfterUpload = false;
        }
    }
    // Also covers a wrap or filter change made since the last call, which needs no new pixel
    // upload.
    if (mSamplerDirty) ApplySampler();
    return mGpu.name;
}

}  // namespace kubrin
