// The settings screen until its work lands: a dialog over the screen it was
// opened from, closed by its corner button or the back key.
#include <gtest/gtest.h>

#include "CoinsFixture.h"
#include "ui/Dialog.h"

namespace kubrin::test {
namespace {

using ClosableDialogTest = CoinsTest;

TEST_F(ClosableDialogTest, TheSettingsPlaceholderClosesByItsCornerButtonOrTheBackKey) {
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "corner button" : "back key");
        main->PushLayer("Setting", true);
        Settle();
        ASSERT_EQ(Front(), "Setting");
        auto* dialog = dynamic_cast<ClosableDialog*>(main->GetCurrentLayer());
        ASSERT_NE(dialog, nullptr);
        Node* seen = nullptr;
        dialog->listener = [&seen](Dialog*, Node* clicked) { seen = clicked; };
        Click("title");   // anything else goes to the listener and leaves it open
        Settle();
        EXPECT_EQ(Front(), "Setting");
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->Name(), "title");
        if (byButton)
            Click(ClosableDialog::BUTTON_CLOSE);
        else
            main->OnBackKey();
        Settle();
        EXPECT_EQ(Front(), "Recommend");
    }
}

}  // namespace
}  // namespace kubrin::test
