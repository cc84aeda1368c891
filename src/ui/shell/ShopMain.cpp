/*
 * Ties the shop's buttons and counter text to a daily count kept in GameData. Showing the layer
 * and clicking the video button both read it through WatchedToday, which may reset the store
 * before it answers. The video's callback adds the coins, stores the new count and then refreshes,
 * so the screen follows the stored count and the layer keeps no copy.
 */
#include "ui/shell/ShopMain.h"

#include <algorithm>
#include <string>

#include "engine/runtime/DateTime.h"
#include "net/TimeUtil.h"
#include "player/DataController.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/LayerDef.h"
#include "ui/LayerFields.h"
#include "ui/SceneUtil.h"
#include "ui/shell/AdManager.h"

namespace kubrin {

int32_t ShopMain::WatchedToday() {
    GameData& data = GameData::GetInstance();
    const DateTime now = DateTime::Now();
    // Calendar days count, not elapsed hours: a video at 23:50 and a look at 00:10 are one day
    // apart and reset the count. Date and count are written together, so the count belongs to the
    // stored day.
    if (TimeUtil::GetCalendarDaysOffset(now, data.GetDateText(KeyDef::GD_SHOP_WATCH_VIDEO_LAST_TIME)) > 0) {
        data.SetDateText(KeyDef::GD_SHOP_WATCH_VIDEO_LAST_TIME, now);
        data.SetInt(KeyDef::GD_SHOP_WATCH_VIDEO_COUNT, 0);
    }
    return data.GetInt(KeyDef::GD_SHOP_WATCH_VIDEO_COUNT);
}

void ShopMain::OnShow() {
    NavigationLayer::OnShow();
    Refresh();
}

void ShopMain::Refresh() {
    const int32_t count = WatchedToday();
    const bool more = count < m_WatchVideoCountTarget;
    if (Node* watch = m_WatchVideoButton.Get()) watch->SetActive(more);
    if (Node* comeBack = m_ComeBackButton.Get()) comeBack->SetActive(!more);
    // Capped for display: a stored 6 with a target of 5 reads "5/5".
    SceneUtil::SetText(m_WatchVideoCount.Get(), std::to_string(std::min(count, m_WatchVideoCountTarget)) + "/" +
                                                    std::to_string(m_WatchVideoCountTarget));
}

void ShopMain::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick()) return;
    const std::string& name = clicked->Name();
    if (name == "button_watchvideo") {
        // Asked again because the day may have turned since the last refresh.
        const int32_t count = WatchedToday();
        if (count >= m_WatchVideoCountTarget) return;
        Ref<ShopMain> self(this);
        AdManager::WatchVideo(REWARD_VIDEO_ENTRANCE::SHOP_GET_COINS, [self, count] {
            DataController::Instance().AddCoins(VIDEO_COINS, true, {});
            GameData::GetInstance().SetInt(KeyDef::GD_SHOP_WATCH_VIDEO_COUNT, count + 1);
            // Coins and count are already stored here; only the redraw needs the layer.
            if (ShopMain* shop = self.Get()) shop->Refresh();
        });
    } else if (name == "setting") {
        PushLayer(LayerDef::DIALOG_SETTING);
    }
}

void ShopMain::Describe(ComponentType<ShopMain>& type) {
    DescribeLayerFields(type);
    type.Field("m_WatchVideoCount", &ShopMain::m_WatchVideoCount)
        .Field("m_WatchVideoCountTarget", &ShopMain::m_WatchVideoCountTarget)
        .Field("m_WatchVideoButton", &ShopMain::m_WatchVideoButton)
        .Field("m_ComeBackButton", &ShopMain::m_ComeBackButton);
}

}  // namespace kubrin
