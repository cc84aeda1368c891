#pragma once
// TextureItem: a loaded picture under its cache key, shared by reference
// count (the texture manager counts), and a wait object that keeps waiting
// while its textures are being prepared.
//
// This is its plain form: the main texture as loaded, no second texture and
// no compression, so it is ready at once. The thumbnail cache adds the chroma
// packing behind the same face.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/Routine.h"

namespace kubrin {

class Texture2D;

class TextureItem : public WaitObject {
public:
    static constexpr const char* SHADER_DEFAULT = "UI/Default";
    static constexpr const char* SHADER_DEFAULT_GREYSCALE = "UI/GreyScale";
    static constexpr const char* SHADER_CHROMA_PACK24 = "ChromaPack/Opaque";

    TextureItem(std::string key, std::shared_ptr<Texture2D> texture, bool compress);

    const std::string& key() const { return mKey; }
    const std::shared_ptr<Texture2D>& mainTexture() const { return mMainTexture; }
    const std::shared_ptr<Texture2D>& secondTexture() const { return mSecondTexture; }
    bool compressing() const { return false; }
    bool keepWaiting() override { return compressing(); }
    // Drops the textures; the count becomes -1 (cleared).
    void Clear();

    std::shared_ptr<Texture2D> mMainTexture;
    std::shared_ptr<Texture2D> mSecondTexture;
    std::string mKey;
    std::string mShaderName = SHADER_DEFAULT;
    int32_t mRetainCount = 0;
    bool mCompressed = false;
};

}  // namespace kubrin
