/*
 * Ties the names used in templates and scene files to C++ types and members. Each Describe pairs
 * field names with member pointers, and RegisterCoreComponents enters the component types under
 * their names. HintEffect and AutoHide are registered here too but keep their Describe next to
 * their own code, so a new field of theirs is added there.
 */
#include "core/CoreComponents.h"

#include "core/AutoHide.h"
#include "core/HintEffect.h"
#include "core/PaletteItem.h"
#include "core/PalettesView.h"
#include "core/SwipeEffect.h"
#include "core/VoxelGame.h"
#include "core/VoxelGameFields.h"
#include "core/VoxelPlayback.h"
#include "engine/scene/NodeTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace kubrin {

// The string is the key a template writes and the pointer is where the value goes. Renaming a
// member only needs the pointer changed; changing the string cuts off templates that still use the
// old key.
void ModelInfo::Describe(ComponentType<ModelInfo>& type) {
    type.Field("m_PosX", &ModelInfo::m_PosX)
        .Field("m_PosY", &ModelInfo::m_PosY)
        .Field("m_Pitch", &ModelInfo::m_Pitch)
        .Field("m_Yaw", &ModelInfo::m_Yaw)
        .Field("m_MaxPitch", &ModelInfo::m_MaxPitch)
        .Field("m_MinPitch", &ModelInfo::m_MinPitch)
        .Field("m_Scale", &ModelInfo::m_Scale)
        .Field("m_PreFilledVoxelIndexes", &ModelInfo::m_PreFilledVoxelIndexes);
}

void Trackball::Describe(ComponentType<Trackball>& type) {
    type.Field("m_LongClickSeconds", &Trackball::m_LongClickSeconds);
}

void PaletteItem::Describe(ComponentType<PaletteItem>& type) {
    type.Field("m_LightColor", &PaletteItem::m_LightColor)
        .Field("m_DarkColor", &PaletteItem::m_DarkColor)
        .Field("m_Text", &PaletteItem::m_Text)
        .Field("m_Image", &PaletteItem::m_Image)
        .Field("m_Toggle", &PaletteItem::m_Toggle)
        .Field("m_Finished", &PaletteItem::m_Finished)
        .Field("m_Outline", &PaletteItem::m_Outline)
        .Field("m_Body", &PaletteItem::m_Body);
}

void PalettesView::Describe(ComponentType<PalettesView>& type) {
    type.Field("m_ItemTemplate", &PalettesView::m_ItemTemplate)
        .Field("m_ScrollRect", &PalettesView::m_ScrollRect)
        .Field("m_Container", &PalettesView::m_Container)
        .Field("m_RestCountIcon", &PalettesView::m_RestCountIcon);
}

void VoxelPlayback::Describe(ComponentType<VoxelPlayback>& type) {
    type.Field("m_Trackball", &VoxelPlayback::m_Trackball)
        .Field("m_TargetTransform", &VoxelPlayback::m_TargetTransform)
        .Field("m_MeshTransform", &VoxelPlayback::m_MeshTransform);
}

// Run this before loading a template or scene that names one of these components. The strings are
// part of the data format, so a class can be renamed freely as long as its string stays.
void RegisterCoreComponents() {
    ComponentRegistry::Register<ModelInfo>("ModelInfo");
    ComponentRegistry::Register<Trackball>("Trackball");
    ComponentRegistry::Register<PaletteItem>("PaletteItem");
    ComponentRegistry::Register<PalettesView>("PalettesView");
    ComponentRegistry::Register<VoxelPlayback>("VoxelPlayback");
    ComponentRegistry::Register<VoxelGame>("VoxelGame");
    ComponentRegistry::Register<HintEffect>("HintEffect");
    ComponentRegistry::Register<SwipeEffect>("SwipeEffect");
    ComponentRegistry::Register<AutoHide>("AutoHide");
}

}  // namespace kubrin
