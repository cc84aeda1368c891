/*
 * Connects scene elements to the language sheets: a script finds its Text or Image in Awake,
 * subscribes to the language event and hands its key to Localization in Apply. An event travels
 * from the Publisher through the callback made by Subscribe to the script's Apply. What the
 * element shows at that moment is the fallback, so after a switch a key missing from the new sheet
 * keeps the text of the previous language. OnDestroy ends the subscription that Awake began.
 */
#include "ui/shell/LocalizationUI.h"

#include <any>

#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/shell/LanguageDialog.h"
#include "ui/shell/Localization.h"
#include "ui/Publisher.h"

namespace kubrin {

namespace {

using Notification::EventKeyDef;
using Notification::Publisher;

void ApplyText(Text& text, const std::string& key) {
    Localization& l10n = Localization::Instance();
    text.SetText(l10n.GetText(key, text.GetText()));
    text.SetFont(l10n.GetTextFont(key, text.GetFont()));
    text.SetFontSize(l10n.GetTextSize(key, text.fontSize));
}

// Works for any script with a reachable Apply(). The callback holds a Ref instead of a raw pointer
// and tests it on each event, so a script that is gone is skipped.
template <class T>
ListenerId Subscribe(T* script) {
    Ref<T> self(script);
    return Publisher::Instance().Register(EventKeyDef::LOCALIZATION, [self](const std::string&, const std::any&) {
        if (T* s = self.Get()) s->Apply();
    });
}

void Unsubscribe(ListenerId& id) {
    Publisher::Instance().Unregister(EventKeyDef::LOCALIZATION, id);
    id = {};
}

}  // namespace

// [SECTION] LocalizationUIText

LocalizationUIText::LocalizationUIText() { RegisterMessage("Relayout", [this] { Relayout(); }); }

// The Text must be found before Apply, which returns at once without it.
void LocalizationUIText::Awake() {
    mText = Ref<Text>(GetNode().GetComponent<Text>());
    mSubscription = Subscribe(this);
    Apply();
}

void LocalizationUIText::OnDestroy() { Unsubscribe(mSubscription); }

void LocalizationUIText::Apply() {
    Text* text = mText.Get();
    if (text == nullptr) return;
    ApplyText(*text, m_LocalizationTextKey);
    // The name must match the one registered in the constructor, as the call is made by that
    // string.
    if (m_RelayoutTransform) Invoke("Relayout", 0.1f);
}

// Runs 0.1 s after Apply, so the node is looked up again here rather than carried over.
void LocalizationUIText::Relayout() {
    Node* node = m_RelayoutTransform.Get();
    RectTransform* rect = RectTransform::Of(node);
    if (rect == nullptr) return;
    Log::Info("LocalizationUIText", "relayout ： m_RelayoutTransform = " + node->Name());
    LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void LocalizationUIText::Describe(ComponentType<LocalizationUIText>& type) {
    type.Field("m_LocalizationTextKey", &LocalizationUIText::m_LocalizationTextKey)
        .Field("m_RelayoutTransform", &LocalizationUIText::m_RelayoutTransform);
}

// [SECTION] LocalizationUIImage

void LocalizationUIImage::Awake() {
    mImage = Ref<Image>(GetNode().GetComponent<Image>());
    mSubscription = Subscribe(this);
    Apply();
}

void LocalizationUIImage::OnDestroy() { Unsubscribe(mSubscription); }

// Without a sprite for the key, GetSprite hands back the image's current one, which is simply set
// again.
void LocalizationUIImage::Apply() {
    Image* image = mImage.Get();
    if (image == nullptr) return;
    image->SetSprite(Localization::Instance().GetSprite(m_LocalizationTextKey, image->GetSprite()));
}

void LocalizationUIImage::Describe(ComponentType<LocalizationUIImage>& type) {
    type.Field("m_LocalizationTextKey", &LocalizationUIImage::m_LocalizationTextKey);
}

// [SECTION] LocalizationUITitleBarText

void LocalizationUITitleBarText::Awake() {
    mText = Ref<Text>(GetNode().GetComponent<Text>());
    mSubscription = Subscribe(this);
}

void LocalizationUITitleBarText::OnDestroy() { Unsubscribe(mSubscription); }

// The titles are compared exactly, including case, and serve as fixed names rather than translated
// text: "My Work" picks its key in whatever language is active, while "My work" picks none.
void LocalizationUITitleBarText::SetTitleText(const std::string& title) {
    const char* key = title == "Lucky"         ? LOCALIZATION_KEY_LAYER_LUCKY
                      : title == "Discover"    ? LOCALIZATION_KEY_LAYER_DISCOVER
                      : title == "My Work"     ? LOCALIZATION_KEY_LAYER_MYWORK
                      : title == "Kubrin"      ? LOCALIZATION_KEY_LAYER_RECOMMEND
                      : title == "Shop"        ? LOCALIZATION_KEY_LAYER_SHOP
                      : title == "Subdiscover" ? LOCALIZATION_KEY_LAYER_SUBDISCOVER
                                               : nullptr;
    if (key != nullptr) SetLocalizationTextKey(key);
}

// Keeps the key, so that the next language event translates the same title without the caller
// setting it again.
void LocalizationUITitleBarText::SetLocalizationTextKey(const std::string& key) {
    m_LocalizationTextKey = key;
    Apply();
}

void LocalizationUITitleBarText::Apply() {
    if (Text* text = mText.Get()) ApplyText(*text, m_LocalizationTextKey);
}

void LocalizationUITitleBarText::Describe(ComponentType<LocalizationUITitleBarText>& type) {
    type.Field("m_LocalizationTextKey", &LocalizationUITitleBarText::m_LocalizationTextKey);
}

// The strings are the names that scene data gives in its "component" entries, so they must stay in
// step with that data.
void RegisterLocalizationScripts() {
    ComponentRegistry::Register<LocalizationUIText>("LocalizationUIText");
    ComponentRegistry::Register<LocalizationUIImage>("LocalizationUIImage");
    ComponentRegistry::Register<LocalizationUITitleBarText>("LocalizationUITitleBarText");
    ComponentRegistry::Register<LanguageDialog>("LanguageDialog");
}

}  // namespace kubrin
