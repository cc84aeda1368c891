#pragma once
// CoinFlyView: a handful of coins that fly, over every layer, from where a
// gain was claimed to the coin balance of the title bar; each landing gives
// the balance's icon a small pulse. Only a picture: the balance has changed
// already, and taps pass through the coins.
//
//   CoinFlyView::SetBalanceTarget(icon);          // the title bar's coin icon, while it exists
//   CoinFlyView::Play(scene, claimedCoinIcon);    // made on first use, kept across scenes
//
// Nothing flies when either end is missing or hidden (the game screen has no
// title bar). Times are real time, so a slowed game does not slow the coins.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

class Scene;
template <class T>
class ComponentType;

class CoinFlyView : public Script {
public:
    static constexpr const char* TEMPLATE = "UIRes/CoinFly/CoinFly";
    static constexpr int COUNT = 8;
    static constexpr float FLIGHT_SECONDS = 0.55f;    // each coin's way
    static constexpr float STAGGER_SECONDS = 0.045f;  // between two coins' starts
    static constexpr float PULSE_SECONDS = 0.18f;     // the target's pulse after a landing
    static constexpr float PULSE_SCALE = 1.25f;

    std::string m_CoinSprite = "UIRes/Common/ic_coin";
    float m_CoinSize = 96.0f;   // canvas units

    static void SetBalanceTarget(Node* target);
    static Node* BalanceTarget();
    // Coins from `from`'s centre to the balance target's; the view, or null when nothing flies.
    static CoinFlyView* Play(Scene& scene, Node* from);

    int Flying() const { return static_cast<int>(mFlights.size()); }
    static void Describe(ComponentType<CoinFlyView>& type);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Flight {
        Ref<Node> coin;
        float age = 0.0f;      // below 0 while waiting for its start
        Vector2 start, control, end;   // in the view's canvas
    };
    bool Launch(Node* from, Node* to);
    bool CanvasPoint(Node* node, Vector2& out) const;
    void EndPulse();

    std::vector<Flight> mFlights;
    Ref<Node> mPulsed;
    Vector3 mPulsedScale{1, 1, 1};
    float mPulseAge = -1.0f;   // below 0: no pulse running
};

void RegisterCoinFlyView();

}  // namespace kubrin
