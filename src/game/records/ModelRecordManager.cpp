/*
 * Reads the whole record file into memory at construction and afterwards writes single records
 * through one recorder and one scratch buffer. The map finds a record by id and the vector keeps
 * the order; both share the same objects, and Add is the one place that fills them. A save accepts
 * only the table's own object, because its position decides which bytes of the file are
 * overwritten. There is no locking, and every write shares the scratch buffer, so calls must not
 * overlap.
 */
#include "game/records/ModelRecordManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "game/records/RecordFileIo.h"

namespace kubrin {
namespace {
constexpr const char* LABEL = "ModelRecordManager";
}

std::unique_ptr<ModelRecordManager> ModelRecordManager::sManager;

ModelRecordManager& ModelRecordManager::GetInstance() {
    // Registered with the engine's singletons, so Singletons::ResetAll() drops
    // it (closing the file) like Destroy() does.
    if (!sManager) return Singletons::GetOrCreate(sManager, Paths::PersistentDataPath());
    return *sManager;
}

// Records still held by callers outlive the table, but a later manager builds its own objects and
// SaveRecord there throws for the old ones.
void ModelRecordManager::Destroy() {
    if (!sManager) return;
    sManager->mRecorder.CloseFileStream();
    sManager->mRecords.clear();
    sManager->mOrder.clear();
    sManager.reset();
    Singletons::Unregister(&sManager);
}

// Load may write the header at once, so the recorder and the scratch buffer have to be ready
// before it runs.
ModelRecordManager::ModelRecordManager(std::filesystem::path directory)
    : mRecorder(std::move(directory), FILE_NAME), mBuffer(INDEX_END, 0) {
    Load();
}

void ModelRecordManager::Load() {
    bool failed = false;
    std::vector<uint8_t> data = mRecorder.Read(&failed);
    // mNeedsHeader stays false on this path, so later saves do not write to offset 0 either.
    if (failed) {
        Log::Warning(LABEL, "record file unreadable, starting with no records; it is kept as it is");
        return;
    }
    if (data.empty()) {
        WriteHeader();
        return;
    }
    const int length = static_cast<int>(std::min<size_t>(data.size(), INT32_MAX));
    if (length < HEADER_LENGTH) {
        // Only a cut first write leaves this: there is no record to keep, and
        // the 12-byte header written at offset 0 covers every stray byte.
        Log::Warning(LABEL, "Model records incorrect! data.Length=" + std::to_string(length) + " curIndex=0");
        WriteHeader();
        return;
    }

    int index = VERSION_STRING_LENGTH;
    mVersion = ByteFileRecorder::GetInt(data, index);
    if (mVersion <= 0) mVersion = 1;

    bool duplicates = false;
    // Stops when fewer than 16 bytes remain. A 50-byte file gives records at 12 and 28, leaves
    // index at 44, and the 6 bytes after that are cut off below.
    while (length - index >= INDEX_END) {
        auto record = ModelRecord::FromData(data, index);
        auto found = mRecords.find(record->id);
        if (found == mRecords.end()) {
            Add(std::move(record));
            continue;
        }
        // The first copy keeps its position and takes the larger counts: filled 40 with flags 1
        // and filled 55 with flags 2 merge into filled 55 with flags 3.
        ModelRecord& first = *found->second;
        Log::Warning(LABEL, "Model records duplicated id=" + std::to_string(record->id) + " at position " +
                                std::to_string(record->position) + ", merged into position " +
                                std::to_string(first.position));
        first.voxelTotal = std::max(first.voxelTotal, record->voxelTotal);
        first.voxelFilled = std::max(first.voxelFilled, record->voxelFilled);
        first.flags |= record->flags;
        duplicates = true;
    }
    if (index < length) {
        Log::Warning(LABEL, "Model records incorrect! data.Length=" + std::to_string(length) +
                                " curIndex=" + std::to_string(index));
        // Cut the torn tail so the next append starts on a record boundary.
        mRecorder.Truncate(index);
    }
    // The header bytes come from the file itself, so a version above 1 survives the rewrite.
    if (duplicates && !RewriteWithoutDuplicates(std::span<const uint8_t>(data).first(HEADER_LENGTH))) {
        // The merged values are written over the first copies at the next save.
        for (auto& r : mOrder) r->dirty = true;
    }
}

bool ModelRecordManager::RewriteWithoutDuplicates(std::span<const uint8_t> header) {
    std::vector<uint8_t> bytes(header.begin(), header.end());
    // Sized exactly, because PutInt throws past the end: three records need 12 + 3 * 16 = 60
    // bytes.
    bytes.resize(header.size() + mOrder.size() * INDEX_END);
    int index = static_cast<int>(header.size());
    for (auto& r : mOrder) {
        ByteFileRecorder::PutInt(bytes, index, r->id);
        ByteFileRecorder::PutInt(bytes, index, r->voxelTotal);
        ByteFileRecorder::PutInt(bytes, index, r->voxelFilled);
        ByteFileRecorder::PutInt(bytes, index, r->flags);
    }
    mRecorder.CloseFileStream();  // the handle would keep writing to the replaced file
    int error = 0;
    if (!recordio::ReplaceFile(mRecorder.FilePath(), bytes.data(), bytes.size(), error)) {
        Log::Warning(LABEL, "cannot rewrite " + mRecorder.FilePath().string() + " without duplicates: " +
                                recordio::ErrorText(error));
        return false;
    }
    // Positions change only after the new file is in place; until then the old offsets still match
    // the old file. If the record at 28 was a duplicate, the one at 44 moves to 28.
    int position = static_cast<int>(header.size());
    for (auto& r : mOrder) {
        r->position = position;
        position += INDEX_END;
    }
    return true;
}

bool ModelRecordManager::WriteHeader() {
    mVersion = VERSION;
    int index = 0;
    ByteFileRecorder::PutString(mBuffer, index, VERSION_STRING, VERSION_STRING_LENGTH);
    ByteFileRecorder::PutInt(mBuffer, index, VERSION);
    int64_t position = 0;  // the file is empty here: same as appending
    // A failed write is remembered here and SaveRecord tries again. The retry also starts at
    // offset 0, so it overwrites anything the first attempt left.
    mNeedsHeader = !mRecorder.Write(mBuffer, 0, HEADER_LENGTH, position);
    return !mNeedsHeader;
}

void ModelRecordManager::Add(std::shared_ptr<ModelRecord> record) {
    // The map has to copy the pointer before the next line moves it away. emplace ignores an id
    // already present while push_back does not, so callers look the id up first.
    mRecords.emplace(record->id, record);
    mOrder.push_back(std::move(record));
}

std::shared_ptr<ModelRecord> ModelRecordManager::GetRecord(int32_t id) {
    auto found = mRecords.find(id);
    if (found != mRecords.end()) return found->second;
    // The new record has position -1 and is not dirty; the file is untouched until it is saved.
    auto record = std::make_shared<ModelRecord>(id);
    Add(record);
    return record;
}

std::vector<std::shared_ptr<ModelRecord>> ModelRecordManager::GetAllRecords() const { return mOrder; }

bool ModelRecordManager::SaveRecord(ModelRecord& record) {
    auto found = mRecords.find(record.id);
    // Comparing addresses, not just ids, matters: another object with the same id carries its own
    // position and could append a second copy or overwrite other bytes.
    if (found == mRecords.end() || found->second.get() != &record)
        throw std::logic_error("This record is not created by ModelRecordManager. id=" + std::to_string(record.id));
    // Never let a record take the header's place at offset 0.
    if (mNeedsHeader && !WriteHeader()) return false;
    return record.Write(mBuffer, mRecorder);
}

}  // namespace kubrin
