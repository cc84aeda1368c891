/*
 * Plays a two-phase fade driven by elapsed time. OnEnable resets the state, Update raises the
 * alpha to 1 and fires the fill action, then lowers it to 0 and fires the end action. Both phases
 * measure with mElapsed, which restarts between them, and mFilled tells which one is running.
 */
#include "game/share/ScreenshotSwitch.h"

#include <algorithm>
#include <exception>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Graphic.h"
#include "ui/ResourceManager.h"

namespace kubrin {

void ScreenshotSwitch::Describe(ComponentType<ScreenshotSwitch>& type) {
    type.Field("m_FillSeconds", &ScreenshotSwitch::m_FillSeconds).Field("m_FadeSeconds", &ScreenshotSwitch::m_FadeSeconds)
        .Field("m_DestroyAtEnd", &ScreenshotSwitch::m_DestroyAtEnd);
}

ScreenshotSwitch* ScreenshotSwitch::Show(Node* parent) {
    try {
        std::shared_ptr<const NodeTemplate> t = ResourceManager::LoadTemplate(PATH, true);
        Node* node = t->Instantiate(parent);
        ScreenshotSwitch* s = node->GetComponent<ScreenshotSwitch>();
        if (s == nullptr) s = node->AddComponent<ScreenshotSwitch>();
        node->SetActive(true);
        return s;
    } catch (const std::exception& e) {
        Log::Warning("ScreenshotSwitch", std::string("no flash: ") + e.what());
        return nullptr;
    }
}

void ScreenshotSwitch::OnEnable() {
    mElapsed = 0.0f;
    mFilled = false;
    SetAlpha(0.0f);
}

void ScreenshotSwitch::Update() {
    // Unscaled: the flash runs at its pace while a recording slows the game.
    mElapsed += Time().UnscaledDeltaTime();
    if (!mFilled) {
        // With 0.15 seconds to fill, 0.06 elapsed gives alpha 0.4. A length of zero fills at once
        // and avoids the division.
        SetAlpha(m_FillSeconds > 0 ? std::min(1.0f, mElapsed / m_FillSeconds) : 1.0f);
        if (mElapsed >= m_FillSeconds) {
            mFilled = true;
            // The overshoot is dropped, so the fade out starts from full cover however long the
            // last frame was.
            mElapsed = 0.0f;
            OnAlphaFill();
        }
        return;
    }
    SetAlpha(m_FadeSeconds > 0 ? std::max(0.0f, 1.0f - mElapsed / m_FadeSeconds) : 0.0f);
    if (mElapsed >= m_FadeSeconds) OnAnimationEnd();
}

void ScreenshotSwitch::OnAlphaFill() {
    // Emptied before it runs, so the action can store a new one for the next play and is not
    // repeated itself.
    std::function<void()> action = std::move(onAlphaFill);
    onAlphaFill = nullptr;
    if (action) action();
}

void ScreenshotSwitch::OnAnimationEnd() {
    GetNode().SetActive(false);
    if (m_DestroyAtEnd) Destroy(&GetNode());
    // Unlike the fill action this one is kept, so a switch that only hides reports the end of each
    // play.
    if (onAnimationEnd) onAnimationEnd();
}

void ScreenshotSwitch::SetAlpha(float alpha) {
    for (Graphic* g : GetNode().GetComponentsInChildren<Graphic>(true)) {
        Color c = g->GetColor();
        c.a = alpha;
        g->SetColor(c);
    }
}

}  // namespace kubrin
