/*
 * Flies a burst of coin images from one node to a shared target node and pulses that target as
 * they land. Play turns the two nodes into a launch on one kept overlay, Launch queues the coins
 * as flights, and Update ages each flight, moves its coin and drops it on arrival. Flights from
 * several launches can share the list, while only one pulse runs at a time.
 */
#include "ui/shell/CoinFlyView.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace {

constexpr const char* kRootName = "CoinFly";
// How far the coins burst out from the claim before they turn to the balance, in canvas units.
constexpr float kSpread = 220.0f;

Ref<Node>& Target() {
    static Ref<Node> target;
    return target;
}

// Quadratic curve from a at t = 0 to c at t = 1. It is only pulled toward b: at t = 0.5 the
// weights are 0.25, 0.5 and 0.25.
Vector2 Bezier(Vector2 a, Vector2 b, Vector2 c, float t) {
    const float u = 1.0f - t;
    return a * (u * u) + b * (2.0f * u * t) + c * (t * t);
}

}  // namespace

void CoinFlyView::SetBalanceTarget(Node* target) { Target() = target; }

Node* CoinFlyView::BalanceTarget() { return Target().Get(); }

CoinFlyView* CoinFlyView::Play(Scene& scene, Node* from) {
    Node* to = BalanceTarget();
    if (from == nullptr || to == nullptr || !from->ActiveInHierarchy() || !to->ActiveInHierarchy()) return nullptr;
    Node* root = SceneUtil::KeptOverlay(scene, kRootName, TEMPLATE, "CoinFly");
    CoinFlyView* view = root != nullptr ? root->GetComponent<CoinFlyView>() : nullptr;
    if (view == nullptr) return nullptr;
    return view->Launch(from, to) ? view : nullptr;
}

// Goes through screen space because the node may sit under another canvas than this view, so their
// local coordinates can't be compared directly.
bool CoinFlyView::CanvasPoint(Node* node, Vector2& out) const {
    const RectTransform* rect = RectTransform::Of(node);
    const RectTransform* root = RectTransform::Of(GetNode());
    if (rect == nullptr || root == nullptr) return false;
    return RectTransform::ScreenPointToLocalPoint(*root, rect->ScreenRect().Center(), out);
}

bool CoinFlyView::Launch(Node* from, Node* to) {
    // A view made this frame is not fitted to the screen yet, and the screen may have changed since the last flight.
    if (auto* canvas = GetNode().GetComponent<Canvas>()) canvas->FitToScreen(Screen::Width(), Screen::Height());
    Vector2 start, end;
    // Both ends are resolved before any coin is made, so a failure leaves no stray nodes. The end
    // point is then fixed: coins in the air don't follow a target that moves.
    if (!CanvasPoint(from, start) || !CanvasPoint(to, end)) return false;
    const std::shared_ptr<Sprite> sprite = ResourceManager::LoadSprite(m_CoinSprite, true);
    for (int i = 0; i < COUNT; ++i) {
        Node* coin = GetNode().CreateChild("Coin");
        RectTransform& rect = RectTransform::Add(*coin);
        rect.SetAnchorMin({0.5f, 0.5f});
        rect.SetAnchorMax({0.5f, 0.5f});
        rect.SetSizeDelta({m_CoinSize, m_CoinSize});
        rect.SetAnchoredPosition(start);
        auto* image = coin->AddComponent<Image>();
        image->SetSprite(sprite);
        image->raycastTarget = false;
        coin->SetActive(false);
        // Out in a ring around the claim, then each on its own curve to the balance.
        const float angle = 2.0f * Mathf::kPI * static_cast<float>(i) / COUNT + 0.4f;
        const Vector2 burst = start + Vector2{std::cos(angle), std::sin(angle)} * kSpread;
        // The negative age is the wait: coin 7 starts at -0.315 s and so lands about 0.865 s after
        // launch.
        mFlights.push_back({coin, -STAGGER_SECONDS * static_cast<float>(i), start, burst, end});
    }
    // For an unchanged target the stored scale is kept, since its current scale may be mid-pulse
    // and would be taken as the resting size.
    if (mPulsed.Get() != to) {
        EndPulse();
        mPulsed = to;
        mPulsedScale = to->LocalScale();
    }
    return true;
}

void CoinFlyView::Update() {
    const float dt = Time().UnscaledDeltaTime();
    int landed = 0;
    for (Flight& flight : mFlights) {
        flight.age += dt;
        Node* coin = flight.coin.Get();
        if (coin == nullptr || flight.age < 0.0f) continue;
        const float t = std::min(flight.age / FLIGHT_SECONDS, 1.0f);
        if (t >= 1.0f) {
            Destroy(coin);
            // Clearing the reference lets the erase below drop this flight in the same frame.
            flight.coin = nullptr;
            ++landed;
            continue;
        }
        coin->SetActive(true);
        if (RectTransform* rect = RectTransform::Of(coin))
            rect->SetAnchoredPosition(Bezier(flight.start, flight.control, flight.end, Mathf::SmoothStep(0.0f, 1.0f, t)));
        const float scale = 1.0f - 0.35f * t;
        coin->SetLocalScale({scale, scale, 1.0f});
    }
    std::erase_if(mFlights, [](const Flight& f) { return f.coin.Get() == nullptr; });
    if (landed > 0) mPulseAge = 0.0f;   // every landing starts the pulse again
    if (mPulseAge >= 0.0f) {
        // A landing frame holds the age at 0, so the pulse begins at the resting size.
        mPulseAge += landed > 0 ? 0.0f : dt;
        Node* pulsed = mPulsed.Get();
        if (pulsed == nullptr || mPulseAge >= PULSE_SECONDS) {
            EndPulse();
        } else {
            // Half a sine wave: the factor goes from 1 to 1.25 at 0.09 s and back to 1 at 0.18 s.
            const float s = 1.0f + (PULSE_SCALE - 1.0f) * std::sin(Mathf::kPI * mPulseAge / PULSE_SECONDS);
            pulsed->SetLocalScale({mPulsedScale.x * s, mPulsedScale.y * s, mPulsedScale.z});
        }
    }
}

void CoinFlyView::EndPulse() {
    if (Node* pulsed = mPulsed.Get()) pulsed->SetLocalScale(mPulsedScale);
    mPulseAge = -1.0f;
}

// The target is not part of this view, so it would stay enlarged if the view went away mid-pulse.
void CoinFlyView::OnDestroy() { EndPulse(); }

void CoinFlyView::Describe(ComponentType<CoinFlyView>& type) {
    type.Field("m_CoinSprite", &CoinFlyView::m_CoinSprite).Field("m_CoinSize", &CoinFlyView::m_CoinSize);
}

void RegisterCoinFlyView() { ComponentRegistry::Register<CoinFlyView>("CoinFlyView"); }

}  // namespace kubrin
