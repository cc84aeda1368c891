#include "core/CoreComponents.h"

namespace kubrin {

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

void RegisterCoreComponents() {
    ComponentRegistry::Register<ModelInfo>("ModelInfo");
    ComponentRegistry::Register<Trackball>("Trackball");
}

}  // namespace kubrin
