/*
 * Puts dialog layers on screen from templates and handles their clicks, masks and contents.
 * AddDialog loads a template, has the layer manager add it and ties the result to that manager;
 * callers such as ShowGeneralDialog attach the click listener only after it returns, so nothing
 * may count on the listener while the layer is being added. Clicks and dismissal both pass through
 * CanClick, so a dialog that does not accept clicks cannot be closed this way either. The
 * registration at the end makes the classes known to the component registry by name.
 */
#include "ui/Dialog.h"

#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/LayerFields.h"
#include "ui/LoadingDialog.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"

namespace kubrin {

// Black at 0x99 / 255 = 0.6 opacity.
const Color Dialog::DEFAULT_MASK_COLOR{0.0f, 0.0f, 0.0f, float(0x99) / 255.0f};

// Sets canEscape after the base Awake, so the value derived from m_BanEscape is the one that
// stays.
void Dialog::Awake() {
    LayerMain::Awake();
    canEscape = !m_BanEscape;
}

// An empty std::function throws when called, hence the test of the listener.
void Dialog::OnClick(Node* clicked) {
    if (CanClick() && listener) listener(this, clicked);
}

// The close button is consumed here even when Dismiss declines to act, so the listener never hears
// of it.
void ClosableDialog::OnClick(Node* clicked) {
    if (clicked != nullptr && clicked->Name() == BUTTON_CLOSE) {
        Dismiss();
        return;
    }
    Dialog::OnClick(clicked);
}

// PopLayer is not told which layer to remove, so call this only while the dialog is the top one.
void Dialog::Dismiss() {
    if (!CanClick()) return;
    if (LayerManager* manager = Manager()) manager->PopLayer(true);
}

Dialog* Dialog::AddDialog(LayerManager& manager, const std::string& path, bool animate) {
    const auto layerTemplate = ResourceManager::LoadTemplate(path, true);
    if (!layerTemplate) return nullptr;
    // The cast yields null both for a layer that was not added and for one that is not a Dialog;
    // callers cannot tell the two apart.
    auto* dialog = dynamic_cast<Dialog*>(manager.AddLayer(*layerTemplate, animate));
    if (dialog) dialog->m_GameMain = &manager;
    return dialog;
}

// [SECTION] Masks

Node* Dialog::AddMask(const RectTransform& reference, float marginX, float marginY, MaskType type,
                      std::optional<Color> color) {
    RectTransform* parent = SceneUtil::FindChildRectTransform(&GetNode(), "mask");
    if (parent == nullptr) parent = &RectTransform::Add(GetNode());
    Node& parentNode = parent->GetNode();
    Vector3 corners[4];   // bottom-left, top-left, top-right, bottom-right
    reference.GetWorldCorners(corners);
    // Two opposite corners describe the whole box only while the reference is not rotated relative
    // to the mask parent. The results are measured from the parent's pivot, which is why the
    // anchors below are placed at the pivot. With a left edge at -50 and a margin of 10, x0 is
    // -60.
    const Vector3 lowerLeft = parentNode.InverseTransformPoint(corners[0]);
    const Vector3 upperRight = parentNode.InverseTransformPoint(corners[2]);
    // Nearest integers, halves to the even neighbour (the default rounding mode).
    const float x0 = std::nearbyint(lowerLeft.x - marginX), y0 = std::nearbyint(lowerLeft.y - marginY);
    const float x1 = std::nearbyint(upperRight.x + marginX), y1 = std::nearbyint(upperRight.y + marginY);

    Node* node = GetScene().CreateNode("submask", &parentNode);
    RectTransform& rect = RectTransform::Add(*node);
    node->SetLocalPosition(Vector3::Zero());
    node->SetLocalScale(Vector3::One());
    const Vector2 pivot = parent->Pivot();
    // Top and Bottom span the parent's full width, above y1 and below y0. Left and Right fill only
    // the strip between y0 and y1, so the translucent panels do not overlap and darken each other.
    switch (type) {
        case MaskType::Top:
            rect.SetAnchorMin({0, pivot.y});
            rect.SetAnchorMax({1, 1});
            rect.SetPivot({0, 1});
            rect.SetOffsetMin({0, y1});
            rect.SetOffsetMax({0, 0});
            break;
        case MaskType::Bottom:
            rect.SetAnchorMin({0, 0});
            rect.SetAnchorMax({1, pivot.y});
            rect.SetPivot({0, 0});
            rect.SetOffsetMin({0, 0});
            rect.SetOffsetMax({0, y0});
            break;
        case MaskType::Left:
        case MaskType::Right: {
            const bool left = type == MaskType::Left;
            rect.SetAnchorMin({left ? 0.0f : pivot.x, pivot.y});
            rect.SetAnchorMax({left ? pivot.x : 1.0f, pivot.y});
            rect.SetPivot({0, 0});
            // Pivot y is 0, so the anchored position is the bottom edge and the size delta the
            // height: y0 = -60 and y1 = 60 give a strip 120 high. This must precede the offsets
            // below, which set the horizontal edges and pass the current y values back unchanged.
            rect.SetAnchoredPosition({0, y0});
            rect.SetSizeDelta({0, y1 - y0});
            rect.SetOffsetMin({left ? 0.0f : x1, rect.OffsetMin().y});
            rect.SetOffsetMax({left ? x0 : 0.0f, rect.OffsetMax().y});
            break;
        }
    }
    node->AddComponent<Image>()->SetColor(color.value_or(DEFAULT_MASK_COLOR));
    return node;
}

void Dialog::AddMaskAround(const RectTransform& reference, float marginX, float marginY, std::optional<Color> color) {
    for (MaskType type : {MaskType::Top, MaskType::Left, MaskType::Right, MaskType::Bottom})
        AddMask(reference, marginX, marginY, type, color);
}

// [SECTION] General dialog

GeneralDialog* GeneralDialog::ShowGeneralDialog(const std::string& templateName, LayerManager& manager,
                                                OnDialogClickDelegate onClick) {
    auto* dialog = AddDialog<GeneralDialog>(manager, std::string(DIR) + templateName, true);
    if (dialog == nullptr) return nullptr;
    // Replaces the listener even when onClick is empty; clicks are then dropped in OnClick.
    dialog->listener = std::move(onClick);
    return dialog;
}

void GeneralDialog::Awake() {
    Dialog::Awake();
    Node* root = &GetNode();
    mContentText = SceneUtil::FindChild(root, "content");
    mButtonNegative = SceneUtil::FindChild(root, BUTTON_NEGATIVE);
    mButtonPositive = SceneUtil::FindChild(root, BUTTON_POSITIVE);
    mButtons = SceneUtil::FindChild(root, "buttons");
    // Needs mContentText from the lookup above. The argument is m_Content itself, so the
    // assignment inside is a harmless self-assignment.
    SetContentText(m_Content);
    // Returns whether the button is shown: a missing node counts as not shown, and a button
    // without a sprite is hidden. The native size is taken after the sprite is set, so it fits the
    // new sprite.
    auto apply = [](Node* button, const std::shared_ptr<Sprite>& sprite) {
        if (button == nullptr) return false;
        if (sprite) {
            Image* image = button->GetComponent<Image>();
            if (image == nullptr) image = button->AddComponent<Image>();
            image->SetSprite(sprite);
            image->SetNativeSize();
        }
        button->SetActive(sprite != nullptr);
        return sprite != nullptr;
    };
    // Both results are stored before being combined, because a short-circuit would leave the
    // second button untouched.
    const bool negative = apply(mButtonNegative.Get(), m_ButtonNegativeBg);
    const bool positive = apply(mButtonPositive.Get(), m_ButtonPositiveBg);
    if (!negative && !positive && mButtons) mButtons->SetActive(false);
}

// m_Content keeps the raw text while the node gets the converted one: the four characters a,
// backslash, n, b are shown as a, line break, b. A backslash before anything else, or at the very
// end, is kept.
void GeneralDialog::SetContentText(const std::string& text) {
    m_Content = text;
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown += '\n';
            ++i;
        } else {
            shown += text[i];
        }
    }
    SceneUtil::SetText(mContentText.Get(), shown);
}

// [SECTION] Registration

void LayerMain::Describe(ComponentType<LayerMain>& type) { DescribeLayerFields(type); }
void NavigationLayer::Describe(ComponentType<NavigationLayer>& type) { DescribeLayerFields(type); }
void Dialog::Describe(ComponentType<Dialog>& type) { DescribeDialogFields(type); }
void ClosableDialog::Describe(ComponentType<ClosableDialog>& type) { DescribeDialogFields(type); }

void GeneralDialog::Describe(ComponentType<GeneralDialog>& type) {
    // Shared dialog fields come first, then those of this class. The field names are plain
    // strings, so renaming a member does not rename its field.
    DescribeDialogFields(type);
    type.Field("m_Content", &GeneralDialog::m_Content)
        .Field("m_ButtonNegativeBg", &GeneralDialog::m_ButtonNegativeBg)
        .Field("m_ButtonPositiveBg", &GeneralDialog::m_ButtonPositiveBg);
}

void RegisterLayerComponents() {
    ComponentRegistry::Register<LayerManager>("LayerManager");
    ComponentRegistry::Register<LayerMain>("LayerMain");
    ComponentRegistry::Register<NavigationLayer>("NavigationLayer");
    ComponentRegistry::Register<Dialog>("Dialog");
    ComponentRegistry::Register<GeneralDialog>("GeneralDialog");
    ComponentRegistry::Register<ClosableDialog>("ClosableDialog");
    ComponentRegistry::Register<LoadingDialog>("LoadingDialog");
}

}  // namespace kubrin
