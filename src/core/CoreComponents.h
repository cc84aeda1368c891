#pragma once
// The colouring core's components as node templates and scene files name
// them, with the fields a template may set (the scene values, m_...).
//
//   RegisterCoreComponents();                 once at start-up: "ModelInfo", "Trackball",
//                                             "PaletteItem", "PalettesView", "VoxelPlayback",
//                                             "VoxelGame", "HintEffect", "SwipeEffect", "AutoHide"
//   DescribeVoxelGameBase(type);              a game class built on VoxelGameBase adds its
//                                             base's scene values to its own description
#include "core/ModelInfo.h"
#include "core/Trackball.h"
#include "core/VoxelGameBase.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"

namespace kubrin {

void RegisterCoreComponents();

template <class T>
    requires std::is_base_of_v<VoxelGameBase, T>
void DescribeVoxelGameBase(ComponentType<T>& type) {
    type.Field("m_Camera", &VoxelGameBase::m_Camera)
        .Field("m_NumbersAtlas", &VoxelGameBase::m_NumbersAtlas)
        .Field("m_NumbersMapRow", &VoxelGameBase::m_NumbersMapRow)
        .Field("m_NumbersMapCol", &VoxelGameBase::m_NumbersMapCol)
        .Field("m_ScreenDensity", &VoxelGameBase::m_ScreenDensity)
        .Field("m_TouchSlopDP", &VoxelGameBase::m_TouchSlopDP)
        .Field("m_NumberCellMaxScreenDP", &VoxelGameBase::m_NumberCellMaxScreenDP)
        .Field("m_Trackball", &VoxelGameBase::m_Trackball);
}

}  // namespace kubrin
