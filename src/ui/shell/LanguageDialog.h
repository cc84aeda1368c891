#pragma once
// LanguageDialog: the player picks the interface language; a tick marks the
// current one. Opened from the settings dialog (its "Language" entry).
//
//   LanguageDialog::Show(gameMain);   // null when the manager refused it
#include "engine/scene/Node.h"
#include "ui/Dialog.h"

namespace kubrin {

class LayerManager;
template <class T>
class ComponentType;

class LanguageDialog : public Dialog {
public:
    static constexpr const char* TEMPLATE = "Dialogs/Language/LanguageDialog";

    Ref<Node> m_ClickIconEnglish;
    Ref<Node> m_ClickIconJapanese;
    Ref<Node> m_ClickIconKorean;
    Ref<Node> m_ClickIconPortuguese;

    static LanguageDialog* Show(LayerManager& gameMain);

    void OnShow() override;
    // "close" dismisses; "btn_english", "btn_japanese", "btn_korean" and
    // "btn_portuguese" pick their language, which every localised element
    // follows at once.
    void OnClick(Node* clicked) override;

    static void Describe(ComponentType<LanguageDialog>& type);

private:
    void RefreshClickIcons();
};

}  // namespace kubrin
