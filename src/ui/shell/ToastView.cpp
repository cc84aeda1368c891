/*
 * Shows one text at a time on a pill that hides itself. Show finds the view on its overlay and
 * hands the text to ShowText, which restarts the timer; Update then advances it each frame, fades
 * the pill and deactivates it. The pill's active state is what tells a running toast from an idle
 * one.
 */
#include "ui/shell/ToastView.h"

#include <algorithm>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "ui/SceneUtil.h"

namespace kubrin {

namespace {
constexpr const char* kRootName = "Toast";
}

ToastView* ToastView::Show(Scene& scene, const std::string& text) {
    Node* root = SceneUtil::KeptOverlay(scene, kRootName, TEMPLATE, "Toast");
    ToastView* view = root != nullptr ? root->GetComponent<ToastView>() : nullptr;
    if (view == nullptr) {
        Log::Warning("Toast", "no toast view; toast: " + text);
        return nullptr;
    }
    view->ShowText(text);
    return view;
}

void ToastView::ShowText(const std::string& text) {
    mText = text;
    mShownFor = 0.0f;
    if (Text* label = m_Label.Get()) label->SetText(text);
    if (Node* pill = m_Pill.Get()) {
        pill->SetActive(true);
        // The last toast's fade left alpha at 0, so an active pill would stay invisible without
        // this.
        if (auto* group = pill->GetComponent<CanvasGroup>()) group->alpha = 1.0f;
    }
}

bool ToastView::IsShowing() const {
    const Node* pill = m_Pill.Get();
    return pill != nullptr && pill->ActiveSelf();
}

void ToastView::Update() {
    Node* pill = m_Pill.Get();
    if (pill == nullptr || !pill->ActiveSelf()) return;
    mShownFor += Time().DeltaTime();
    // Negative during the first 2 s, which the clamp turns into full alpha; at 2.15 s it is 0.5
    // and alpha 0.5.
    const float fade = (mShownFor - SHOW_SECONDS) / FADE_SECONDS;
    if (auto* group = pill->GetComponent<CanvasGroup>()) group->alpha = std::clamp(1.0f - fade, 0.0f, 1.0f);
    // Ends the toast: later updates return early until ShowText activates the pill again.
    if (fade >= 1.0f) pill->SetActive(false);
}

void ToastView::Describe(ComponentType<ToastView>& type) {
    type.Field("m_Label", &ToastView::m_Label).Field("m_Pill", &ToastView::m_Pill);
}

void RegisterToastView() { ComponentRegistry::Register<ToastView>("ToastView"); }

}  // namespace kubrin
