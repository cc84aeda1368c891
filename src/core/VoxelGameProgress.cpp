#include "core/VoxelGame.h"

#include "core/GameSound.h"
#include "core/ModelInfo.h"
#include "engine/scene/Node.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecord.h"

// Progress on disk: the filled-voxel file restored on opening, and the voxels
// painted in one touch appended to it when the finger lifts.

namespace kubrin {

void VoxelGame::RestoreFilledVoxels(const std::string& fileName, Node* voxelObject) {
    MeshTriangles triangles;
    MeshUVs uv2;
    const size_t count = mVoxels.size();
    auto restore = [&](int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= count) return;
        Voxel* voxel = &mVoxels[static_cast<size_t>(index)];
        if (voxel->Filled) return;
        // Into the sequence only when painted, so a refused fill can never
        // put a voxel into the replay twice.
        if (FillVoxel(voxel, false, triangles, uv2)) mVoxelFillSequence.push_back(static_cast<uint16_t>(index));
    };
    mRestoring = true;
    if (mFilledVoxelsRecorder) {
        mFilledVoxelsRecorder->SetFileName(fileName);
        for (int32_t index : mFilledVoxelsRecorder->Read()) restore(index);
    }
    if (voxelObject != nullptr) {
        if (const ModelInfo* info = voxelObject->GetComponent<ModelInfo>())
            for (int32_t index : info->m_PreFilledVoxelIndexes) restore(index);
    }
    GiveBackUV2(uv2);
    CheckVoxelFilledJustNow(true);
    mRestoring = false;
}

void VoxelGame::OnFilledVoxel(Voxel* voxel, bool fromTouch) {
    if (fromTouch) {
        GameSound::Play(GameSound::VoxelFill);
        if (mPaletteRestCount[static_cast<size_t>(voxel->Palette)] == 0) GameSound::Play(GameSound::PaletteComplete);
        mFilledVoxelsOnTouch.push_back(voxel->Index);
        mVoxelFillSequence.push_back(static_cast<uint16_t>(voxel->Index));
        if (Record) {
            Record->voxelFilled = static_cast<int32_t>(mVoxelFillSequence.size());
            Record->dirty = true;
        }
    }
    if (mHintResult.hintingVoxel) StopHintEffect();
}

void VoxelGame::AppendTouchedVoxels() {
    if (mFilledVoxelsOnTouch.empty() || !mFilledVoxelsRecorder) return;
    // A failed append (logged by the recorder, and undone there) keeps the
    // indices, so the next touch end writes them again in the same order.
    if (mFilledVoxelsRecorder->Append(mFilledVoxelsOnTouch)) mFilledVoxelsOnTouch.clear();
}

}  // namespace kubrin
