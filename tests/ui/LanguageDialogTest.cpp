// The language dialog on a layer manager, with its shipped template: the tick
// follows the current language, a row picks its language for every label at
// once, "close" closes it.
#include <gtest/gtest.h>

#include <string>

#include "LayerFixture.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Text.h"
#include "host/HostTestDir.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "player/GameData.h"
#include "player/KeyDef.h"
#include "ui/shell/LanguageDialog.h"
#include "ui/shell/Localization.h"
#include "ui/shell/LocalizationUI.h"

namespace kubrin::test {
namespace {

class LanguageDialogTest : public LayerTest {
protected:
    // The paths, the host and the localization scripts are in place before the base class builds
    // the scene and its layer manager.
    void SetUp() override {
        Paths::Set(dir.Path(), dir.Path() / "cache");
        AppUtils::SetHost(&host);
        RegisterLocalizationScripts();
        LayerTest::SetUp();
    }
    void TearDown() override {
        LayerTest::TearDown();
        // AppUtils holds a pointer to this fixture's host, so it has to let go before the fixture
        // is destroyed.
        AppUtils::SetHost(nullptr);
    }
    // Paths start at the dialog's own node. The test must have set dialog first, as there is no
    // null check.
    Node* Child(const std::string& path) { return dialog->GetNode().Find(path); }
    // Lists the ticked rows, separated by commas. Comparing the result with a single name
    // therefore also proves that the other rows have no tick.
    std::string Ticked() {
        std::string on;
        for (const char* row : {"btn_english", "btn_japanese", "btn_korean", "btn_portuguese"})
            if (Child(std::string("panel/") + row + "/tick")->ActiveSelf()) on += (on.empty() ? "" : ",") + std::string(row);
        return on;
    }

    kubrin::testing::TestDir dir;
    RecordingHost host;
    LanguageDialog* dialog = nullptr;
};

TEST_F(LanguageDialogTest, TheTickFollowsTheLanguageAndARowPicksItsLanguage) {
    GameData::GetInstance().SetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, "ko");
    // A screen lies under the dialog, so that closing the dialog has a layer to return to.
    manager->PushLayer("Recommend");
    Settle();
    dialog = LanguageDialog::Show(*manager);
    ASSERT_NE(dialog, nullptr);
    Settle();
    EXPECT_EQ(Ticked(), "btn_korean");
    Text* title = Child("panel/title")->GetComponent<Text>();
    EXPECT_EQ(title->GetText(), "언어");

    dialog->OnClick(Child("panel/btn_japanese"));
    EXPECT_EQ(Localization::Instance().LocalLanguage(), "ja");
    EXPECT_EQ(Ticked(), "btn_japanese");
    // This is the same Text component as before the click: the label changes in place, without the
    // dialog being opened again.
    EXPECT_EQ(title->GetText(), "言語");
    EXPECT_TRUE(host.Has("SetLocalizationLanguage(ja)"));

    dialog->OnClick(Child("panel/btn_portuguese"));
    EXPECT_EQ(Ticked(), "btn_portuguese");
    // The choice is also stored, as the language code and not as the name of the row.
    EXPECT_EQ(GameData::GetInstance().GetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE), "pt-BR");

    dialog->OnClick(Child("panel/title"));   // not a row: nothing
    EXPECT_EQ(Localization::Instance().LocalLanguage(), "pt-BR");
    EXPECT_EQ(manager->GetCurrentLayer(), dialog);

    dialog->OnClick(Child("panel/close"));
    Settle();
    EXPECT_EQ(manager->GetLayer("LanguageDialog"), nullptr) << "closed and forgotten";
    EXPECT_EQ(manager->GetCurrentLayer(), Layer("Recommend"));
}

TEST_F(LanguageDialogTest, ClicksWaitForTheDialogToFinishEntering) {
    GameData::GetInstance().SetString(KeyDef::GD_LOCALIZATION_LOCAL_LANGUAGE, "en");
    manager->PushLayer("Recommend");
    Settle();
    dialog = LanguageDialog::Show(*manager);
    ASSERT_NE(dialog, nullptr);
    // Without a running transition the click below would be accepted and the test would prove
    // nothing.
    ASSERT_TRUE(manager->mLayerAnimating);
    dialog->OnClick(Child("panel/btn_korean"));   // still entering: dropped
    EXPECT_EQ(Localization::Instance().LocalLanguage(), "en");
    Settle();
    // The dropped click is not kept for later: the tick is still on English once the dialog has
    // entered.
    EXPECT_EQ(Ticked(), "btn_english");
}

}  // namespace
}  // namespace kubrin::test
