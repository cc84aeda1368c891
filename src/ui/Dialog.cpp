#include "ui/Dialog.h"

#include "engine/render/Sprite.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Image.h"
#include "ui/LayerFields.h"
#include "ui/LoadingDialog.h"
#include "ui/ResourceManager.h"
#include "ui/SceneUtil.h"

namespace kubrin {

const Color Dialog::DEFAULT_MASK_COLOR{0.0f, 0.0f, 0.0f, float(0x99) / 255.0f};

void Dialog::Awake() {
    LayerMain::Awake();
    canEscape = !m_BanEscape;
}

void Dialog::OnClick(Node* clicked) {
    if (CanClick() && listener) listener(this, clicked);
}

void Dialog::Dismiss() {
    if (!CanClick()) return;
    if (LayerManager* manager = Manager()) manager->PopLayer(true);
}

// [SECTION] General dialog

GeneralDialog* GeneralDialog::ShowGeneralDialog(const std::string& templateName, LayerManager& manager,
                                                OnDialogClickDelegate onClick) {
    const auto layerTemplate = ResourceManager::LoadTemplate(std::string(DIR) + templateName, true);
    if (!layerTemplate) return nullptr;
    auto* dialog = dynamic_cast<GeneralDialog*>(manager.AddLayer(*layerTemplate, true));
    if (dialog == nullptr) return nullptr;
    dialog->m_GameMain = &manager;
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
    SetContentText(m_Content);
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
    const bool negative = apply(mButtonNegative.Get(), m_ButtonNegativeBg);
    const bool positive = apply(mButtonPositive.Get(), m_ButtonPositiveBg);
    if (!negative && !positive && mButtons) mButtons->SetActive(false);
}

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

void GeneralDialog::Describe(ComponentType<GeneralDialog>& type) {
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
    ComponentRegistry::Register<LoadingDialog>("LoadingDialog");
}

}  // namespace kubrin
