#pragma once
// Scene scripts that keep an element in the current language: they apply
// their sheet key when created (the title text when a title is set) and
// again on every LOCALIZATION event, until destroyed. Each lookup falls back
// to what the element shows, so a key missing from a sheet changes nothing.
//
//   {"component": "LocalizationUIText", "m_LocalizationTextKey": "dev_button_hint"}
//   {"component": "LocalizationUIImage", "m_LocalizationTextKey": "mywork_tab_image_finish"}
//   titleBarText->SetTitleText(TitleBarMain::MYWORK_TITLE);   // the My Work title key
#include <string>

#include "engine/runtime/Multicast.h"
#include "engine/scene/Node.h"
#include "engine/scene/Script.h"

namespace kubrin {

// "LocalizationUIText", "LocalizationUIImage", "LocalizationUITitleBarText" and the
// "LanguageDialog"; once at start-up, with the other scene scripts.
void RegisterLocalizationScripts();

template <class T>
class ComponentType;
class Image;
class Text;

// Text, font and size of the node's Text from the sheet.
class LocalizationUIText : public Script {
public:
    std::string m_LocalizationTextKey;
    Ref<Node> m_RelayoutTransform;   // optional: its layout is rebuilt 0.1 s after each apply

    LocalizationUIText();
    void Apply();

    static void Describe(ComponentType<LocalizationUIText>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Relayout();

    Ref<Text> mText;
    ListenerId mSubscription;
};

// The sprite of the node's Image from the sheet.
class LocalizationUIImage : public Script {
public:
    std::string m_LocalizationTextKey;

    void Apply();

    static void Describe(ComponentType<LocalizationUIImage>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Ref<Image> mImage;
    ListenerId mSubscription;
};

// The title bar's title: a screen title picks the key.
class LocalizationUITitleBarText : public Script {
public:
    static constexpr const char* LOCALIZATION_KEY_LAYER_RECOMMEND = "title_bar_title_text_layer_recommend";
    static constexpr const char* LOCALIZATION_KEY_LAYER_DISCOVER = "title_bar_title_text_layer_discover";
    static constexpr const char* LOCALIZATION_KEY_LAYER_SUBDISCOVER = "title_bar_title_text_layer_subdiscover";
    static constexpr const char* LOCALIZATION_KEY_LAYER_MYWORK = "title_bar_title_text_layer_mywork";
    static constexpr const char* LOCALIZATION_KEY_LAYER_LUCKY = "title_bar_title_text_layer_lucky";
    static constexpr const char* LOCALIZATION_KEY_LAYER_SHOP = "title_bar_title_text_layer_shop";

    std::string m_LocalizationTextKey;

    // "Lucky", "Discover", "My Work", "Kubrin", "Shop", "Subdiscover" pick
    // their key; any other title changes nothing.
    void SetTitleText(const std::string& title);
    void SetLocalizationTextKey(const std::string& key);
    void Apply();

    static void Describe(ComponentType<LocalizationUITitleBarText>& type);

protected:
    void Awake() override;
    void OnDestroy() override;

private:

    Ref<Text> mText;
    ListenerId mSubscription;
};

}  // namespace kubrin
