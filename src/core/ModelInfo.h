#pragma once
// ModelInfo: the pose and pre-filled voxels authored with a model, carried by
// the root node of every model template. The trackball takes the pose from it;
// the game fills the listed voxels when a model is restored.
#include <cstdint>
#include <vector>

#include "engine/scene/Script.h"

namespace kubrin {

template <class T>
class ComponentType;

class ModelInfo : public Script {
public:
    static void Describe(ComponentType<ModelInfo>& type);   // template fields (CoreComponents.cpp)

    float m_PosX = 0.0f;      // model offset
    float m_PosY = 0.0f;
    float m_Pitch = -15.0f;   // degrees
    float m_Yaw = -45.0f;
    float m_MaxPitch = 85.0f;
    float m_MinPitch = -85.0f;
    float m_Scale = 1.0f;
    std::vector<int32_t> m_PreFilledVoxelIndexes;   // voxels that start filled
};

}  // namespace kubrin
