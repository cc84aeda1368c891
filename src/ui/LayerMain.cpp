/*
 * Gives a layer its default behaviour: clicks in its tree go to OnClick, and opening or closing
 * layers is passed to the manager. Without a manager the helpers return null or false.
 */
#include "ui/LayerMain.h"

#include "ui/LayerManager.h"
#include "ui/SceneUtil.h"

namespace kubrin {

void LayerMain::Awake() {
    // The click callback holds a Ref, so a click arriving after the layer is destroyed finds null
    // and does nothing.
    Ref<LayerMain> self(this);
    SceneUtil::AttachButtonsInViewTree(&GetNode(), [self](Node* clicked) {
        if (LayerMain* layer = self.Get()) layer->OnClick(clicked);
    });
    canEscape = true;
}

void LayerMain::OnShow() {
    if (sOnLayerShown) sOnLayerShown(GetNode().Name());
}

bool LayerMain::CanClick() {
    LayerManager* manager = Manager();
    return manager != nullptr && manager->CanClick(this);
}

void LayerMain::OnBackPressed() {
    if (LayerManager* manager = Manager()) manager->PopLayer(true);
}

bool LayerMain::OnBannerChange(int32_t bannerHeight) {
    if (m_OffsetYOnBanner == 0) return false;
    Node& node = GetNode();
    Vector3 p = node.LocalPosition();
    // Sets y rather than adding to it, so repeated calls do not drift: with an offset of 40, any
    // positive height gives 40 and height 0 gives 0.
    p.y = bannerHeight > 0 ? float(m_OffsetYOnBanner) : 0.0f;
    node.SetLocalPosition(p);
    return true;
}

LayerMain* LayerMain::PushLayer(const std::string& name) {
    LayerManager* manager = Manager();
    return manager ? manager->PushLayer(name, true) : nullptr;
}

LayerMain* LayerMain::PopLayer() {
    LayerManager* manager = Manager();
    return manager ? manager->PopLayer(true) : nullptr;
}

LayerMain* LayerMain::PopToLayer(const std::string& name) {
    LayerManager* manager = Manager();
    return manager ? manager->PopToLayer(name) : nullptr;
}

bool LayerMain::IsAppPausing() const {
    LayerManager* manager = Manager();
    return manager != nullptr && manager->IsAppPausing();
}

LayerManager* LayerMain::Manager() const {
    // The layer's own manager wins over the global one.
    if (LayerManager* own = m_GameMain.Get()) return own;
    return LayerManager::sInstance;
}

}  // namespace kubrin
