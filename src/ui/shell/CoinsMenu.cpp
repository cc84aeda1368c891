/*
 * Shows a coin count and keeps it current through observer calls. Start registers and takes the
 * first value, later notifications lead to Refresh, and OnDestroy ends the registration.
 */
#include "ui/shell/CoinsMenu.h"

#include <string>

#include "core/GameSound.h"
#include "engine/scene/ComponentRegistry.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "player/DataController.h"
#include "ui/LayerDef.h"
#include "ui/LayerMain.h"
#include "ui/LayerManager.h"
#include "ui/SceneUtil.h"

namespace kubrin {

void CoinsMenu::Start() {
    mObserving = DataController::Instance().Register(DataController::OBSERVER_COIN, this);
    // Taken directly, not through Refresh, so the opening balance makes no sound.
    mShown = DataController::Instance().Coins();
    SceneUtil::SetText(m_CoinsText.Get(), std::to_string(mShown));
    if (Node* button = m_Button.Get()) SceneUtil::AttachButton(button, [this](Node*) { OnMoreCoins(); });
}

void CoinsMenu::OnDestroy() {
    // Existing() is used because GameMain's teardown also destroys the controller, which may be
    // gone by now.
    if (DataController* dc = DataController::Existing(); mObserving && dc != nullptr)
        dc->Unregister(DataController::OBSERVER_COIN, this);
    mObserving = false;
}

void CoinsMenu::OnUpdate(Observable&, const std::any&) { Refresh(); }

void CoinsMenu::Refresh() {
    const int32_t coins = DataController::Instance().Coins();
    // Compared before mShown is overwritten: 100 to 150 plays the sound, 150 to 120 does not.
    if (coins > mShown) GameSound::Play(GameSound::CoinGain);
    mShown = coins;
    SceneUtil::SetText(m_CoinsText.Get(), std::to_string(coins));
}

void CoinsMenu::OnMoreCoins() {
    AppUtils::Upload101(StatCode::VOXEL_SHOP_SHOW, "", "1", "0");
    if (LayerManager* manager = LayerManager::sInstance) manager->PushLayer(LayerDef::LAYER_SHOP);
}

void CoinsMenu::Describe(ComponentType<CoinsMenu>& type) {
    type.Field("m_CoinsText", &CoinsMenu::m_CoinsText).Field("m_Button", &CoinsMenu::m_Button);
}

}  // namespace kubrin
