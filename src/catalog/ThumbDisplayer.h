#pragma once
// ThumbDisplayer: a scene script that shows a bean's thumbnail on a raw
// image, in colour or greyscale, holding one count of its shared texture
// while it lives.
//
//   auto* thumb = node->AddComponent<ThumbDisplayer>();
//   thumb->m_Preview = node->GetComponent<RawImage>();   // else the node's own raw image at start
//   thumb->SetData(item);
//   thumb->UpdateThumbMask(true);                         // locked look
//
// It asks for the texture when it starts and again when the loader says the
// bean's picture has been downloaded; its node's name gets "#" + key once.
#include <memory>
#include <string>

#include "catalog/ResItem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Script.h"
#include "ui/Observable.h"

namespace kubrin {

class RawImage;
template <class T>
class ComponentType;
class TextureItem;

class ThumbDisplayer : public Script, public Observer {
public:
    const std::shared_ptr<ThumbBean>& Data() const { return mData; }
    // A new bean: the old one's count is given back and, once started, the new one asked for.
    void SetData(std::shared_ptr<ThumbBean> data);
    void UpdateThumbMask(bool greyscale);

    const std::shared_ptr<TextureItem>& TextureItemShown() const { return mTextureItem; }
    bool Greyscale() const { return mGreyscale; }

    Ref<RawImage> m_Preview;

    void OnUpdate(Observable& source, const std::any& arg) override;
    void Awake() override;
    void OnDestroy() override;
    static void Describe(ComponentType<ThumbDisplayer>& type);

protected:
    void Start() override;

private:
    void Request();
    void OnTexture(std::shared_ptr<TextureItem> item);
    void RefreshMaterial();
    void ReleaseKey();

    std::shared_ptr<ThumbBean> mData;
    std::shared_ptr<TextureItem> mTextureItem;
    std::string mTextureKey;
    bool mGreyscale = false;
    bool mRegistered = false;
    std::shared_ptr<ThumbDisplayer*> mSelf = std::make_shared<ThumbDisplayer*>(this);
};

}  // namespace kubrin

namespace kubrin {
// The catalog's scripts for node templates (ThumbDisplayer).
void RegisterCatalogScripts();
}  // namespace kubrin
