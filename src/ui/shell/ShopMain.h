#pragma once
// ShopMain: the "Shop" layer, a navigation screen whose offer is coins for
// rewarded videos, a few a calendar day (m_WatchVideoCountTarget, from the
// scene). The day's count restarts at the first showing on a later day; a
// clock set back keeps the stored day and count.
//
// Stored: "shop_watch_video_last_time" (date text of the day counted),
// "shop_watch_video_count" (videos watched that day).
#include <cstdint>

#include "ui/LayerMain.h"

namespace kubrin {

template <class T>
class ComponentType;

class ShopMain : public NavigationLayer {
public:
    static constexpr int32_t VIDEO_COINS = 200;

    Ref<Node> m_WatchVideoCount;          // a Text: "count/target"
    int32_t m_WatchVideoCountTarget = 5;
    Ref<Node> m_WatchVideoButton, m_ComeBackButton;

    void OnShow() override;
    void OnClick(Node* clicked) override;
    // The day's count, after a new day's reset.
    int32_t WatchedToday();

    static void Describe(ComponentType<ShopMain>& type);

private:
    void Refresh();
};

}  // namespace kubrin
