/*
 * Packs an opaque texture's pixels into luma and averaged chroma bytes without holding up the main
 * thread. The constructor checks the texture, copies its pixels and starts a worker that runs
 * Pack; the compressed flag signals the end of that work. Compress awaits the flag in a scheduler
 * routine, then Finish loads the bytes into the target texture and frees both buffers. Unpack
 * reverses the arithmetic for one pixel.
 */
#include "net/ChromaPack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "net/AsyncTaskScheduler.h"

namespace kubrin {

namespace {

uint8_t ToByte(float v) { return uint8_t(std::clamp(int(255.0f * v), 0, 255)); }

Color ToColor(const Color32& c) { return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }

Routine Finishing(std::shared_ptr<ChromaPack> pack, ChromaPack::Callback callback) {
    co_await *pack;
    std::shared_ptr<Texture2D> packed = pack->Finish();
    if (callback) callback(std::move(packed));
}

}  // namespace

ChromaPack::ChromaPack(std::shared_ptr<Texture2D> texture, bool inplace) {
    if (!texture) throw std::invalid_argument("ChromaPack: no texture");
    if (texture->Format() == TextureFormat::ARGB32)
        throw std::invalid_argument("ChromaPack does not support transparent texture.");
    if (!texture->IsReadable()) throw std::invalid_argument("ChromaPack: texture " + texture->Name() + " is not readable");
    tw = texture->Width();
    th = texture->Height();
    if (tw < 2 || th < 2) throw std::invalid_argument("ChromaPack: texture " + texture->Name() + " is too small");
    // Copied first, because the in-place branch resizes and reformats this same texture.
    source = texture->GetPixels32();
    const int packedWidth = PackedWidth(tw);
    if (inplace) {
        texture->Reinitialize(packedWidth, th, TextureFormat::Alpha8, false);
        mCompressedTexture = std::move(texture);
    } else {
        mCompressedTexture = std::make_shared<Texture2D>(packedWidth, th, TextureFormat::Alpha8, false);
        mCompressedTexture->SetName(texture->Name());
    }
    // Neighbouring regions must not bleed into each other at the borders.
    mCompressedTexture->SetWrapMode(TextureWrapMode::Clamp);
    mWorker = std::thread([this] {
        pixels = Pack(source, tw, th);
        // The release store pairs with the acquire load in keepWaiting, so a reader that sees true
        // also sees the filled pixels.
        compressed.store(true, std::memory_order_release);
    });
}

ChromaPack::~ChromaPack() {
    // The worker uses this object, and destroying a joinable std::thread ends the program.
    if (mWorker.joinable()) mWorker.join();
}

void ChromaPack::Compress(std::shared_ptr<Texture2D> texture, bool inplace, Callback callback) {
    auto pack = std::make_shared<ChromaPack>(std::move(texture), inplace);
    AsyncTaskScheduler::RunRoutine(Finishing(std::move(pack), std::move(callback)));
}

std::shared_ptr<Texture2D> ChromaPack::Finish() {
    if (mWorker.joinable()) mWorker.join();
    mCompressedTexture->LoadRawTextureData(pixels);
    mCompressedTexture->Apply(false, true);
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(pixels);
    std::vector<Color32>().swap(source);
    return mCompressedTexture;
}

std::vector<uint8_t> ChromaPack::Pack(std::span<const Color32> colors, int width, int height) {
    const int rowBytes = PackedWidth(width);
    std::vector<uint8_t> out(size_t(rowBytes) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * rowBytes + x] = ToByte(RGB_Y(ToColor(colors[size_t(y) * width + x])));
    // Odd sizes round down: a 5 x 5 picture has 7-byte rows and 2 x 2 chroma blocks, and its last
    // row and column add only luma.
    const int half = height / 2;
    for (int by = 0; by < half; ++by) {
        for (int bx = 0; bx < width / 2; ++bx) {
            Color c(0, 0, 0, 0);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) c += ToColor(colors[size_t(2 * by + dy) * width + 2 * bx + dx]);
            c = c * 0.25f;
            // Adding 0.5 moves chroma from -0.5..0.5 to 0..1. Pure red gives Cr 0.5, stored as
            // 255, and Cb -0.168736, stored as 84.
            out[size_t(by) * rowBytes + width + bx] = ToByte(RGB_Cr(c) + 0.5f);
            out[size_t(half + by) * rowBytes + width + bx] = ToByte(RGB_Cb(c) + 0.5f);
        }
    }
    return out;
}

Color32 ChromaPack::Unpack(std::span<const uint8_t> packed, int width, int height, int x, int y) {
    // As the shader decodes: each truncated byte stands for the middle of its step.
    const int rowBytes = PackedWidth(width);
    // The last odd column or row borrows the nearest block: for width 5, x = 4 gives min(2, 1) =
    // 1.
    const int bx = std::min(x / 2, width / 2 - 1), by = std::min(y / 2, height / 2 - 1);
    const float luma = (packed[size_t(y) * rowBytes + x] + 0.5f) / 255.0f;
    // For example, a grey's chroma byte 127 reads back as 127.5 / 255 - 0.5 = 0.
    const float cr = (packed[size_t(by) * rowBytes + width + bx] + 0.5f) / 255.0f - 0.5f;
    const float cb = (packed[size_t(height / 2 + by) * rowBytes + width + bx] + 0.5f) / 255.0f - 0.5f;
    const float r = luma + 1.402f * cr;
    const float g = luma - 0.344136f * cb - 0.714136f * cr;
    const float b = luma + 1.772f * cb;
    auto byte = [](float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); };
    return Color32(byte(r), byte(g), byte(b), 255);
}

void ChromaPack::SetGreyscale(Material& material, bool on) {
    // One keyword goes on and the other off, so the two never stay enabled together.
    material.EnableKeyword(on ? "GREYSCALE_ON" : "GREYSCALE_OFF");
    material.DisableKeyword(on ? "GREYSCALE_OFF" : "GREYSCALE_ON");
}

void ChromaPack::CorrectEdge(Material& material, int textureWidth) {
    material.SetFloat("_TexWidth", float(textureWidth));
}

}  // namespace kubrin
