/*
 * Lets the player pick one of four languages and marks the current one. A click is matched by node
 * name, the choice is stored in Localization, and the marks are then read back from there, so they
 * follow the stored language and not the click itself.
 */
#include "ui/shell/LanguageDialog.h"

#include <string>
#include <utility>

#include "ui/LayerFields.h"
#include "ui/shell/Localization.h"

namespace kubrin {

LanguageDialog* LanguageDialog::Show(LayerManager& gameMain) {
    return AddDialog<LanguageDialog>(gameMain, TEMPLATE, true);
}

void LanguageDialog::OnShow() {
    Dialog::OnShow();
    RefreshClickIcons();
}

void LanguageDialog::OnClick(Node* clicked) {
    if (clicked == nullptr || !CanClick()) return;
    const std::string& name = clicked->Name();
    // These names must match the nodes in the dialog's template. Any other name gives null, and
    // unless it is "close" the click does nothing.
    const char* code = name == "btn_english"      ? Localization::LANGUAGE_ENGLISH
                       : name == "btn_japanese"   ? Localization::LANGUAGE_JAPANESE
                       : name == "btn_korean"     ? Localization::LANGUAGE_KOREAN
                       : name == "btn_portuguese" ? Localization::LANGUAGE_PORTUGUESE
                                                  : nullptr;
    if (name == "close") {
        Dismiss();
    } else if (code != nullptr) {
        Localization::Instance().SetLocalLanguage(code);
        // The dialog stays open after a choice, so the marks have to be updated here.
        RefreshClickIcons();
    }
}

void LanguageDialog::RefreshClickIcons() {
    const std::string& current = Localization::Instance().LocalLanguage();
    const std::pair<Node*, const char*> icons[] = {{m_ClickIconEnglish.Get(), Localization::LANGUAGE_ENGLISH},
                                                   {m_ClickIconJapanese.Get(), Localization::LANGUAGE_JAPANESE},
                                                   {m_ClickIconKorean.Get(), Localization::LANGUAGE_KOREAN},
                                                   {m_ClickIconPortuguese.Get(), Localization::LANGUAGE_PORTUGUESE}};
    // Each icon is switched on or off, which also clears the previous mark. If the current
    // language is none of the four, no icon is shown.
    for (const auto& [icon, code] : icons)
        if (icon != nullptr) icon->SetActive(current == code);
}

void LanguageDialog::Describe(ComponentType<LanguageDialog>& type) {
    DescribeDialogFields(type);
    type.Field("m_ClickIconEnglish", &LanguageDialog::m_ClickIconEnglish)
        .Field("m_ClickIconJapanese", &LanguageDialog::m_ClickIconJapanese)
        .Field("m_ClickIconKorean", &LanguageDialog::m_ClickIconKorean)
        .Field("m_ClickIconPortuguese", &LanguageDialog::m_ClickIconPortuguese);
}

}  // namespace kubrin
