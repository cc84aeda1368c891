// Every label of the app's screens fits its rectangle in each
// language, and in the stretched pseudo texts, portrait and landscape: no
// line cut off, none wider than its box, no ink above or below it, no word
// broken inside, no missing-glyph box. A failure lists every label that does not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/VoxelGameMain.h"
#include "app/AppScene.h"
#include "app/EditScene.h"
#include "app/UiSample.h"
#include "core/CoreComponents.h"
#include "core/TrackballHarness.h"
#include "engine/TextTestUtil.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/text/Font.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"
#include "ui/SceneScripts.h"
#include "ui/LayerFields.h"
#include "ui/SceneUtil.h"
#include "ui/shell/GameMain.h"

using namespace kubrin;

namespace {

bool IsLatinLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F);
}

// What is wrong with the label as laid out, or "" when it fits.
std::string Misfit(Text& text) {
    const TextLayout& layout = text.Layout();
    const Vector2 box = RectTransform::Of(text.GetNode())->Size();
    if (layout.truncated) return "lines cut off";
    for (const TextLine& line : layout.lines)
        if (line.width > box.x + 0.5f) return "a line " + std::to_string(int(line.width)) + " wide";
    // Up and down the ink counts (a lone "+" may sit in a box lower than its
    // line); a little of it may reach past the box, as accents do.
    const Rect bounds = RectTransform::Of(text.GetNode())->GetRect();
    const float slack = 0.15f * float(layout.fontSize);
    for (const TextQuad& q : layout.quads) {
        if (q.rect.y < bounds.y - slack || q.rect.y + q.rect.height > bounds.y + bounds.height + slack)
            return "ink " + std::to_string(int(q.rect.y)) + ".." + std::to_string(int(q.rect.y + q.rect.height)) +
                   " outside the box's " + std::to_string(int(bounds.y)) + ".." + std::to_string(int(bounds.y + bounds.height));
    }
    for (size_t i = 0; i < layout.characters.size(); ++i) {
        const TextCharacter& c = layout.characters[i];
        if (c.markup || c.codepoint <= U' ' || c.codepoint == 0xA0) continue;
        if (!layout.font->HasCharacter(c.codepoint)) return "no glyph for U+" + std::to_string(uint32_t(c.codepoint));
        // A wrap between two letters of a word (Latin scripts break at spaces).
        if (i + 1 < layout.characters.size()) {
            const TextCharacter& next = layout.characters[i + 1];
            if (c.line >= 0 && next.line > c.line && IsLatinLetter(c.codepoint) && IsLatinLetter(next.codepoint))
                return "a word broken over two lines";
        }
    }
    return {};
}

struct Language {
    const char* name;
    const char* code;
    bool pseudo;
};

class LabelFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::LoadFontOrNull("Font/DefaultBold") || !test::LoadFontOrNull("Font/KoreanBold"))
            GTEST_SKIP() << test::kFontSkipMessage;
    }
    void TearDown() override {
        Localization::SetPseudoTexts(false);
        AppUtils::SetHost(nullptr);
        Screen::Reset();
        Singletons::ResetAll();
    }

    // Opens a screen in every language and window shape and collects the labels that do not fit.
    void Check(const std::string& screen, const std::function<void(Engine&)>& open) {
        const Language languages[] = {{"English", "en", false},
                                      {"Japanese", "ja", false},
                                      {"Korean", "ko", false},
                                      {"Portuguese", "pt-BR", false},
                                      {"pseudo texts", "en", true}};
        const std::pair<int, int> sizes[] = {{540, 960}, {1280, 720}};
        std::vector<std::string> misfits;
        int checked = 0;
        for (const Language& language : languages) {
            for (const auto& [w, h] : sizes) {
                Log::Capture quiet;
                kubrin::testing::TestDir dir;
                Paths::Set(dir.Path(), dir.Path() / "cache");
                Singletons::ResetAll();
                RecordingHost host;
                AppUtils::SetHost(&host);
                Localization::SetPseudoTexts(language.pseudo);
                Localization::Instance().SetLocalLanguage(language.code);
                Screen::Reset();
                Screen::SetSize(w, h);
                RegisterUiComponents();
                RegisterSceneScripts();
                RegisterLocalizationScripts();
                RegisterCoreComponents();
                RegisterLayerComponents();
                RegisterGameMain();
                RegisterGameScreen();
                test::FrameHarness frames;
                UiSystem::Instance().Connect(frames.GetEngine());
                open(frames.GetEngine());
                frames.Steps(2);
                for (int r = 0; r < frames.GetScene().RootCount(); ++r) {
                    Node* root = frames.GetScene().GetRoot(r);
                    // Texts the code sets from the sheets too, not only those with a key of their own.
                    for (Text* text : root->GetComponentsInChildren<Text>(true)) {
                        // Hidden ones too: the screens under the first one, dialogs' pages.
                        ++checked;
                        const std::string why = Misfit(*text);
                        if (!why.empty())
                            misfits.push_back(std::string(language.name) + " " + std::to_string(w) + "x" +
                                              std::to_string(h) + " " + SceneUtil::GetPathInScene(&text->GetNode()) +
                                              " \"" + text->GetText() + "\": " + why);
                    }
                }
                AppUtils::SetHost(nullptr);
            }
        }
        EXPECT_GT(checked, 10) << screen << ": no localised labels found";
        std::string report;
        for (const std::string& m : misfits) report += "\n  " + m;
        EXPECT_TRUE(misfits.empty()) << screen << ": " << misfits.size() << " labels do not fit:" << report;
    }
};

TEST_F(LabelFitTest, TheUiSamplesLabelsFitInEveryLanguage) {
    Check("the UI sample", [](Engine& engine) { ASSERT_TRUE(demo::CreateUiSample(engine)); });
}

TEST_F(LabelFitTest, TheDeveloperScenesLabelsFitInEveryLanguage) {
    Check("the developer scene", [](Engine& engine) {
        std::string error;
        ASSERT_TRUE(EditScene::Open(engine, std::nullopt, error)) << error;   // the shipped models
    });
}

TEST_F(LabelFitTest, TheMainScenesLabelsFitInEveryLanguage) {
    Check("the main scene", [](Engine& engine) {
        std::string error;
        ASSERT_TRUE(AppScene::Open(engine, nullptr, error)) << error;
    });
}

// Each dialog template as shown on a phone-shaped canvas, all at once (labels
// are checked one by one, so they may overlap here).
TEST_F(LabelFitTest, TheDialogsLabelsFitInEveryLanguage) {
    const std::filesystem::path root = Paths::ResourcePath();
    std::vector<std::string> dialogs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Dialogs", ec)) {
        const std::filesystem::path rel = std::filesystem::relative(entry.path(), root);
        // Parts ("Prefabs/") are placed by their dialogs.
        if (entry.path().extension() != ".prefab" || rel.string().find("/Prefabs/") != std::string::npos) continue;
        dialogs.push_back((rel.parent_path() / rel.stem()).generic_string());
    }
    if (dialogs.empty()) GTEST_SKIP() << "no dialog templates under data/Dialogs yet";
    Check("the dialogs", [&dialogs](Engine& engine) {
        Node* canvas = engine.GetScene().CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->screenMatchMode = CanvasScaling::Mode::Expand;
        for (const std::string& dialog : dialogs) {
            auto layerTemplate = NodeTemplate::Load(dialog);
            ASSERT_NE(layerTemplate->Instantiate(canvas), nullptr) << dialog;
        }
    });
}

}  // namespace
