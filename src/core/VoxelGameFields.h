#pragma once
// The scene values of VoxelGame as templates name them, for the component
// registry; a class built on VoxelGame adds them to its own description.
#include "core/CoreComponents.h"
#include "core/HintEffect.h"
#include "core/PalettesView.h"
#include "core/SwipeEffect.h"
#include "core/VoxelGame.h"
#include "core/VoxelPlayback.h"
#include "engine/ui/Text.h"

namespace kubrin {

template <class T>
    requires std::is_base_of_v<VoxelGame, T>
void VoxelGame::DescribeFields(ComponentType<T>& type) {
    DescribeVoxelGameBase(type);
    type.Field("m_PaletteRestCountText", &VoxelGame::m_PaletteRestCountText)
        .Field("m_PalettesView", &VoxelGame::m_PalettesView)
        .Field("m_PaletteSwitcher", &VoxelGame::m_PaletteSwitcher)
        .Field("m_ModelsTransform", &VoxelGame::m_ModelsTransform)
        .Field("m_HintEffect", &VoxelGame::m_HintEffect)
        .Field("m_SwipeEffect", &VoxelGame::m_SwipeEffect)
        .Field("m_HappyTimeFillEffectObj", &VoxelGame::m_HappyTimeFillEffectObj)
        .Field("m_VoxelPlayback", &VoxelGame::m_VoxelPlayback);
}

}  // namespace kubrin
