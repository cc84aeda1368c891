#pragma once
// Dialog: a translucent layer. The screen under it stays visible (and may
// still be clicked); the back key dismisses it unless its template bans
// escape. Dialogs are made from templates for each showing:
//
//   auto t = ResourceManager::LoadTemplate("Dialogs/Quit/QuitDialog", true);
//   auto* d = dynamic_cast<QuitDialog*>(gameMain.AddLayer(*t, true));   // null: refused
//
// GeneralDialog is a dialog with a content text and up to two buttons whose
// sprites its template gives.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "ui/LayerMain.h"

namespace kubrin {

class RectTransform;
class Sprite;
template <class T>
class ComponentType;

// Which side of the reference rectangle a dialog mask covers.
enum class MaskType { Top = 0, Bottom = 1, Left = 2, Right = 3 };

class Dialog : public LayerMain {
public:
    using OnDialogClickDelegate = std::function<void(Dialog* dialog, Node* clicked)>;
    static const Color DEFAULT_MASK_COLOR;   // "#99000000"

    bool m_BanEscape = false;
    OnDialogClickDelegate listener;

    bool IsOpaque() override { return false; }
    bool IsDialog() override { return true; }
    void OnBackPressed() override { Dismiss(); }
    void OnClick(Node* clicked) override;   // to the listener, when clicks are allowed
    virtual void Dismiss();                 // pops the top layer, animated, when clicks are allowed

    // A panel "submask" of `color` (none: DEFAULT_MASK_COLOR) covering the
    // dialog on one side of `reference`, so that the masks of all four sides
    // leave a hole of the given margins around it (guides point at a control
    // this way). Parent: the child "mask", else the dialog itself.
    Node* AddMask(const RectTransform& reference, float marginX, float marginY, MaskType type,
                  std::optional<Color> color = std::nullopt);
    // Top, Left, Right and Bottom masks, in that order.
    void AddMaskAround(const RectTransform& reference, float marginX, float marginY,
                       std::optional<Color> color = std::nullopt);

    // What every dialog's show operation does first: the template at `path`
    // (through the resource manager's cache) added to `manager`, which
    // becomes the dialog's m_GameMain. Null when the manager refused it (a
    // dialog of that name is open) or it is not a T.
    static Dialog* AddDialog(LayerManager& manager, const std::string& path, bool animate);
    template <class T>
    static T* AddDialog(LayerManager& manager, const std::string& path, bool animate) {
        return dynamic_cast<T*>(AddDialog(manager, path, animate));
    }

    static void Describe(ComponentType<Dialog>& type);

protected:
    void Awake() override;
};

class GeneralDialog : public Dialog {
public:
    static constexpr const char* BUTTON_NEGATIVE = "button_negative";
    static constexpr const char* BUTTON_POSITIVE = "button_positive";
    static constexpr const char* DIR = "UIRes/GeneralDialog/";

    std::string m_Content;   // the two characters "\n" break the line
    std::shared_ptr<Sprite> m_ButtonNegativeBg, m_ButtonPositiveBg;

    Ref<Node> mContentText, mButtonNegative, mButtonPositive, mButtons;

    // "UIRes/GeneralDialog/" + name, added to `manager` with animation; null
    // when the manager refused it (it is still open).
    static GeneralDialog* ShowGeneralDialog(const std::string& templateName, LayerManager& manager,
                                            OnDialogClickDelegate onClick = nullptr);
    void SetContentText(const std::string& text);

    static void Describe(ComponentType<GeneralDialog>& type);

protected:
    void Awake() override;
};

// A dialog closed by its node named "close" (a corner button) as well as by
// the back key; other clicks go to the listener. For screens that offer
// nothing to act on yet (the settings until their work lands).
class ClosableDialog : public Dialog {
public:
    static constexpr const char* BUTTON_CLOSE = "close";
    void OnClick(Node* clicked) override;
    static void Describe(ComponentType<ClosableDialog>& type);
};

}  // namespace kubrin
