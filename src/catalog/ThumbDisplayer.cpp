/*
 * Shows one bean's thumbnail and gives back the texture count it holds. Start or a later SetData
 * calls Request, the loader answers through OnTexture, and OnUpdate asks again once a download
 * notice names the shown bean. Each delivery brings one retained count: it is either stored under
 * mTextureKey for ReleaseKey to return, or returned at once when no longer wanted.
 */
#include "catalog/ThumbDisplayer.h"

#include "catalog/ThumbLoader.h"
#include "catalog/UnlockDialog.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "net/TextureItem.h"

namespace kubrin {

void ThumbDisplayer::Describe(ComponentType<ThumbDisplayer>& type) { type.Field("m_Preview", &ThumbDisplayer::m_Preview); }

void ThumbDisplayer::Awake() {
    ThumbLoader::Instance().Register(this);
    mRegistered = true;
}

void ThumbDisplayer::Start() {
    if (!m_Preview) m_Preview = GetNode().GetComponent<RawImage>();
    Request();
}

// mSelf is emptied first, so a delivery still on its way hands its count back instead of reaching
// a destroyed displayer.
void ThumbDisplayer::OnDestroy() {
    *mSelf = nullptr;
    if (mRegistered) ThumbLoader::Instance().Unregister(this);
    mRegistered = false;
    ReleaseKey();
}

void ThumbDisplayer::SetData(std::shared_ptr<ThumbBean> data) {
    // Compares the pointers, not the ids. A bean set before Start only waits, as Start makes the
    // first request.
    if (mData == data) return;
    ReleaseKey();
    mData = std::move(data);
    if (HasStarted()) Request();
}

void ThumbDisplayer::OnUpdate(Observable&, const std::any& arg) {
    const auto* bean = std::any_cast<std::shared_ptr<ThumbBean>>(&arg);
    if (!bean || !*bean || !mData || (*bean)->id != mData->id) return;
    Request();
}

void ThumbDisplayer::Request() {
    if (!mData) return;
    ThumbLoader::Instance().GetTexture(mData, [self = mSelf](std::shared_ptr<TextureItem> item) {
        if (!item) return;
        if (ThumbDisplayer* displayer = *self) {
            displayer->OnTexture(std::move(item));
        } else {
            // Nobody shows it any more: the count taken for this delivery goes back.
            ThumbLoader::Instance().ReleaseTexture(item->key());
        }
    });
}

void ThumbDisplayer::OnTexture(std::shared_ptr<TextureItem> item) {
    // A delivery asked for before SetData changed the bean arrives here with the old key.
    if (!mData || item->key() != mData->id) {
        ThumbLoader::Instance().ReleaseTexture(item->key());
        return;
    }
    // One count per displayer: a second delivery (after a download notice) replaces the first.
    ReleaseKey();
    mTextureItem = std::move(item);
    mTextureKey = mTextureItem->key();
    if (m_Preview) m_Preview->SetTexture(mTextureItem->mainTexture());
    RefreshMaterial();
    Node& node = GetNode();
    // Only a name without "#" is extended, so after a change of bean it still carries the first
    // key.
    if (node.Name().find('#') == std::string::npos) node.SetName(node.Name() + "#" + mTextureKey);
}

void ThumbDisplayer::UpdateThumbMask(bool greyscale) {
    // The flag is kept even with no texture yet; OnTexture applies it later.
    mGreyscale = greyscale;
    RefreshMaterial();
}

void ThumbDisplayer::RefreshMaterial() {
    if (!mTextureItem || !m_Preview) return;
    std::shared_ptr<Material> material = m_Preview->GetMaterial();
    mTextureItem->UpdateMaterial(material, mGreyscale);
    m_Preview->SetMaterial(std::move(material));
}

void ThumbDisplayer::ReleaseKey() {
    if (!mTextureKey.empty()) ThumbLoader::Instance().ReleaseTexture(mTextureKey);
    mTextureKey.clear();
    mTextureItem.reset();
}

}  // namespace kubrin

namespace kubrin {
void RegisterCatalogScripts() {
    ComponentRegistry::Register<ThumbDisplayer>("ThumbDisplayer");
    ComponentRegistry::Register<UnlockDialog>("UnlockDialog");
}
}  // namespace kubrin
