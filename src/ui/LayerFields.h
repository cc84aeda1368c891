#pragma once
// The template fields of layers and their manager, for the Describe of each
// subclass (only the files that register component types include this).
#include "engine/scene/ComponentRegistry.h"
#include "ui/Dialog.h"
#include "ui/LayerMain.h"
#include "ui/LayerManager.h"

namespace kubrin {

template <class T>
void DescribeLayerFields(ComponentType<T>& type) {
    type.Field("m_GameMain", &LayerMain::m_GameMain)
        .Field("m_EnterAnimation", &LayerMain::m_EnterAnimation)
        .Field("m_ExitAnimation", &LayerMain::m_ExitAnimation)
        .Field("m_NormalAnimation", &LayerMain::m_NormalAnimation)
        .Field("m_DestroyOnClose", &LayerMain::m_DestroyOnClose)
        .Field("m_BannerLayoutEnable", &LayerMain::m_BannerLayoutEnable)
        .Field("m_OffsetYOnBanner", &LayerMain::m_OffsetYOnBanner);
}

template <class T>
void DescribeDialogFields(ComponentType<T>& type) {
    DescribeLayerFields(type);
    type.Field("m_BanEscape", &Dialog::m_BanEscape);
}

template <class T>
void DescribeLayerManagerFields(ComponentType<T>& type) {
    type.Field("m_Container", &LayerManager::m_Container)
        .Field("m_LayerDefaultEnterAnimation", &LayerManager::m_LayerDefaultEnterAnimation)
        .Field("m_LayerDefaultExitAnimation", &LayerManager::m_LayerDefaultExitAnimation)
        .Field("m_DialogDefaultEnterAnimation", &LayerManager::m_DialogDefaultEnterAnimation)
        .Field("m_DialogDefaultExitAnimation", &LayerManager::m_DialogDefaultExitAnimation)
        .Field("m_Layers", &LayerManager::m_Layers);
}

// Registers "LayerManager", "LayerMain", "NavigationLayer", "Dialog",
// "GeneralDialog" and "LoadingDialog" for templates and scenes.
void RegisterLayerComponents();

}  // namespace kubrin
