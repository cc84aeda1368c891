#pragma once
// TextureItem: a loaded picture under its cache key, shared by reference
// count (the texture manager counts), and a wait object that keeps waiting
// while its textures are being prepared.
//
//   auto item = std::make_shared<TextureItem>(key, picture, true);
//   co_await *item;                          // until compressed
//   item->UpdateMaterial(image->mMaterial, greyscale);
//
// With compression an RGB24 picture is chroma packed on a worker thread (the
// shader becomes "ChromaPack/Opaque"; the item is ready when the packed
// texture replaces the main one); any other format is replaced at once by an
// unreadable copy of itself. Without compression it is ready at once.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/Routine.h"

namespace kubrin {

class Material;
class Texture2D;

class TextureItem : public WaitObject {
public:
    static constexpr const char* SHADER_DEFAULT = "UI/Default";
    static constexpr const char* SHADER_DEFAULT_GREYSCALE = "UI/GreyScale";
    static constexpr const char* SHADER_CHROMA_PACK24 = "ChromaPack/Opaque";

    // Throws std::invalid_argument: "Invalid key." for an empty key,
    // "Invalid texture" for none.
    TextureItem(std::string key, std::shared_ptr<Texture2D> texture, bool compress);
    ~TextureItem() override;
    TextureItem(const TextureItem&) = delete;
    TextureItem& operator=(const TextureItem&) = delete;

    const std::string& key() const { return mKey; }
    const std::shared_ptr<Texture2D>& mainTexture() const { return mMainTexture; }
    const std::shared_ptr<Texture2D>& secondTexture() const { return mSecondTexture; }
    // Still being packed (a cleared item waits no longer).
    bool compressing() const { return !mCompressed && mRetainCount >= 0; }
    bool keepWaiting() override { return compressing(); }
    // A new material for drawing the main texture replaces `material`;
    // greyscale draws "UI/Default" as "UI/GreyScale" and switches a packed
    // texture's shader to its grey form. Nothing without a main texture.
    void UpdateMaterial(std::shared_ptr<Material>& material, bool greyscale) const;
    // Drops the textures; the count becomes -1 (cleared).
    void Clear();

    std::shared_ptr<Texture2D> mMainTexture;
    std::shared_ptr<Texture2D> mSecondTexture;
    std::string mKey;
    std::string mShaderName = SHADER_DEFAULT;
    int32_t mRetainCount = 0;
    bool mCompressed = false;   // ready: packed or copied (or nothing to do)

private:
    // The packer's callback reaches the item only while it lives.
    std::shared_ptr<TextureItem*> mSelf;
};

}  // namespace kubrin
