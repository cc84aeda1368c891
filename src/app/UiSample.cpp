#include "app/UiSample.h"

#include <exception>
#include <string>

#include "engine/render/Camera.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Selectable.h"
#include "ui/SceneScripts.h"
#include "ui/SceneUtil.h"
#include "ui/shell/Localization.h"

namespace kubrin::demo {

bool CreateUiSample(Engine& engine) {
    Scene& scene = engine.GetScene();
    auto* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color(0.93f, 0.91f, 1.0f, 1.0f));
    Node* sample = nullptr;
    try {
        sample = NodeTemplate::Load("Dev/UiSample")->Instantiate(scene);
        // The row of pressed buttons and the progress bar they move uses the
        // game's scene scripts, so it is a template of its own.
        if (sample) SceneUtil::RemovePostfixCloneOfName(NodeTemplate::Load("Dev/UiSamplePress")->Instantiate(sample));
    } catch (const std::exception& e) {
        Log::Warning("UiSample", e.what());
        return false;
    }
    if (!sample) return false;
    // Buttons are wired as screens wire theirs: by tag, with the press
    // animation and the tap sound, the click reported by node name after it.
    SceneUtil::AttachButtonsByTag(scene, [](Node* node) {
        Log::Info("UiSample", "click " + node->Name());
        Node* row = node->Parent();
        auto* bar = row ? row->GetComponent<MaskProgressBar>() : nullptr;
        if (bar == nullptr) return;
        const int step = 10;
        if (node->Name() == "button_more")
            bar->SetProgress(bar->Progress() >= bar->m_MaxValue ? bar->m_MinValue : bar->Progress() + step);
        else if (node->Name() == "button_less")
            bar->SetProgress(bar->Progress() - step);
    });
    // The tabs pick the interface language, so the sample shows each sheet's texts.
    const char* languages[] = {Localization::LANGUAGE_ENGLISH, Localization::LANGUAGE_JAPANESE,
                               Localization::LANGUAGE_KOREAN, Localization::LANGUAGE_PORTUGUESE};
    for (int i = 0; i < 4; ++i) {
        Node* tab = sample->FindDescendant("tab_" + std::to_string(i));
        Toggle* toggle = tab ? tab->GetComponent<Toggle>() : nullptr;
        if (toggle == nullptr) continue;
        const std::string code = languages[i];
        toggle->SetIsOnWithoutNotify(Localization::Instance().LocalLanguage() == code);
        toggle->onValueChanged.Add([code](bool on) {
            if (on) Localization::Instance().SetLocalLanguage(code);
        });
    }
    return true;
}

}  // namespace kubrin::demo
