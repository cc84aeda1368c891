#pragma once
// ChromaPack: an RGB picture packed into one byte per pixel plus a quarter-
// resolution chroma, drawn in colour by the shader "ChromaPack/Opaque".
//
//   ChromaPack::Compress(texture, false, [](std::shared_ptr<Texture2D> packed) { ... });
//   ChromaPack::SetGreyscale(material, false);
//   ChromaPack::CorrectEdge(material, packed->Width());
//
// The packed texture (Alpha8, 3w/2 x h, no mipmaps, unreadable) holds the
// luma in its left w columns and, in the right w/2 columns, Cr of each 2 x 2
// block in the lower h/2 rows and Cb in the upper h/2 rows. The packing runs
// on a worker thread of its own; the main thread touches the buffer only
// after `compressed` (the pack is also the wait object a routine awaits).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "engine/math/Color.h"
#include "engine/runtime/Routine.h"

namespace kubrin {

class Material;
class Texture2D;

class ChromaPack : public WaitObject {
public:
    using Callback = std::function<void(std::shared_ptr<Texture2D> packed)>;

    // Throws std::invalid_argument for an ARGB32 source ("ChromaPack does not
    // support transparent texture."), an unreadable one or one without pixels.
    // Starts the worker.
    ChromaPack(std::shared_ptr<Texture2D> texture, bool inplace);
    ~ChromaPack() override;   // waits for the worker
    ChromaPack(const ChromaPack&) = delete;
    ChromaPack& operator=(const ChromaPack&) = delete;

    // Packs on the worker and, from a routine of the task scheduler, loads the
    // result into the packed texture and hands it to `callback`. Errors as
    // the constructor's, thrown at once.
    static void Compress(std::shared_ptr<Texture2D> texture, bool inplace, Callback callback);

    static void SetGreyscale(Material& material, bool on);
    static void CorrectEdge(Material& material, int textureWidth);

    static float RGB_Y(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
    static float RGB_Cb(const Color& c) { return -0.168736f * c.r - 0.331264f * c.g + 0.5f * c.b; }
    static float RGB_Cr(const Color& c) { return 0.5f * c.r - 0.418688f * c.g - 0.081312f * c.b; }

    // The packing itself (what the worker runs): colours bottom row first.
    static std::vector<uint8_t> Pack(std::span<const Color32> colors, int width, int height);
    // What the shader draws at pixel (x, y) of a packed buffer, sampled at
    // texel centres; for measuring the colour error.
    static Color32 Unpack(std::span<const uint8_t> packed, int width, int height, int x, int y);
    static int PackedWidth(int width) { return width * 3 / 2; }

    bool keepWaiting() override { return !compressed.load(std::memory_order_acquire); }
    // Main thread, once `compressed`: the buffer into the packed texture.
    std::shared_ptr<Texture2D> Finish();

    bool hasAlpha = false;
    int32_t tw = 0, th = 0;
    std::vector<uint8_t> pixels;
    std::vector<Color32> source;
    std::shared_ptr<Texture2D> mCompressedTexture;
    std::atomic<bool> compressed{false};

private:
    std::thread mWorker;
};

}  // namespace kubrin
