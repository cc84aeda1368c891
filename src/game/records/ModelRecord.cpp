/*
 * Converts one model's progress between its fields and 16 file bytes. The position ties a record
 * to its place in the file: FromData sets it from the read index, and Write uses it to overwrite
 * in place or append. Save goes through the manager, which checks the record before calling Write.
 */
#include "game/records/ModelRecord.h"

#include <stdexcept>

#include "game/records/ByteFileRecorder.h"
#include "game/records/ModelRecordManager.h"

namespace kubrin {

void ModelRecord::SetFlag(int32_t flag, bool isTrue) {
    // With flags 5, clearing 4 gives 1 and marks the record dirty; clearing 2 leaves 5 and does
    // not.
    int32_t next = isTrue ? (flags | flag) : (flags & ~flag);
    if (next != flags) {
        flags = next;
        dirty = true;
    }
}

std::shared_ptr<ModelRecord> ModelRecord::FromData(std::span<const uint8_t> bytes, int& index) {
    auto record = std::make_shared<ModelRecord>();
    // Must be taken before the reads below advance index. The second record of a file starts at 28
    // and leaves index at 44.
    record->position = index;
    record->id = ByteFileRecorder::GetInt(bytes, index);
    record->voxelTotal = ByteFileRecorder::GetInt(bytes, index);
    record->voxelFilled = ByteFileRecorder::GetInt(bytes, index);
    record->flags = ByteFileRecorder::GetInt(bytes, index);
    index += RESERVED_LENGTH;
    return record;
}

bool ModelRecord::Write(std::span<uint8_t> buffer, ByteFileRecorder& recorder) {
    if (buffer.size() < static_cast<size_t>(INDEX_END))
        throw std::invalid_argument("ModelRecord::Write needs a buffer of " + std::to_string(INDEX_END) + " bytes");
    int index = 0;
    ByteFileRecorder::PutInt(buffer, index, id);
    ByteFileRecorder::PutInt(buffer, index, voxelTotal);
    ByteFileRecorder::PutInt(buffer, index, voxelFilled);
    ByteFileRecorder::PutInt(buffer, index, flags);
    // Works on a copy, so a failed append leaves position at -1 and the next try appends again.
    int64_t at = position;
    if (!recorder.Write(buffer, 0, INDEX_END, at)) return false;
    position = static_cast<int32_t>(at);
    dirty = false;
    return true;
}

bool ModelRecord::Save() { return ModelRecordManager::GetInstance().SaveRecord(*this); }

}  // namespace kubrin
