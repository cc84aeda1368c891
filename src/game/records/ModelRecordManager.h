#pragma once
// ModelRecordManager: the table of every model's record and its file.
//
// File PDD/ModelRecord.VoxelGameModelRecord, little-endian, no checksum:
//
//   offset  size  content
//   0       8     ASCII "version:" (not checked on reading)
//   8       4     int32 file version, written as 1; 0 or below reads as 1
//   12+16k  16    record k (layout in ModelRecord.h), in order of first save
//
// A record is rewritten in place at its position; a new record is appended.
//
// Damaged files (nothing a player did is dropped by these rules):
//   - missing or empty: the 12-byte header is written at once;
//   - non-empty but shorter than the header (the first write was cut): the
//     bytes are dropped with a warning and the header is written anew;
//   - a trailing partial record (the process died inside an append): warning
//     "Model records incorrect! data.Length=... curIndex=...", the whole
//     records are kept and the tail is cut off, so the next append lands on a
//     record boundary;
//   - an id stored twice (two writers at once, or a damaged file): the copies
//     merge into the first one (largest counts, all flag bits), and the file
//     is rewritten without the duplicates (temporary file and rename), so a
//     flag cleared later cannot come back from a stale copy;
//   - an unreadable file (I/O error, permissions): a warning, the table starts
//     empty and no header is written over it; new records are appended.
//   - a version above 1 is kept as read; records are read the same way.
//
//   ModelRecordManager::GetInstance()    the process-wide manager (reads the file)
//   GetRecord(id)                        the record of a numeric id, created on demand (unsaved)
//   GetAllRecords()                      every record, in file order then creation order
//   SaveRecord(record)                   writes the table's own record, throws for a stranger
//   ModelRecordManager::Destroy()        closes the file and drops the singleton
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/records/ByteFileRecorder.h"
#include "game/records/ModelRecord.h"

namespace kubrin {

class ModelRecordManager {
public:
    static constexpr const char* FILE_NAME = "ModelRecord.VoxelGameModelRecord";
    static constexpr int32_t VERSION = 1;
    static constexpr const char* VERSION_STRING = "version:";
    static constexpr int VERSION_STRING_LENGTH = 8;
    static constexpr int HEADER_LENGTH = VERSION_STRING_LENGTH + 4;
    static constexpr int INDEX_END = ModelRecord::INDEX_END;

    // The singleton on Paths::PersistentDataPath(), created on first use.
    static ModelRecordManager& GetInstance();
    static ModelRecordManager& Instance() { return GetInstance(); }
    // Closes the file and drops the singleton with its table; the next
    // GetInstance() reads the file again. Called at shutdown; between tests
    // Singletons::ResetAll() does the same.
    static void Destroy();

    // A manager on an explicit folder (tests, tools). ModelRecord::Save()
    // always goes to the singleton; use SaveRecord on such a manager.
    explicit ModelRecordManager(std::filesystem::path directory);
    ModelRecordManager(const ModelRecordManager&) = delete;
    ModelRecordManager& operator=(const ModelRecordManager&) = delete;

    std::shared_ptr<ModelRecord> GetRecord(int32_t id);
    std::vector<std::shared_ptr<ModelRecord>> GetAllRecords() const;
    // Throws std::logic_error "This record is not created by
    // ModelRecordManager. id=..." for a record that is not the table's own.
    // False (logged) when the write failed; the record then stays dirty.
    bool SaveRecord(ModelRecord& record);
    void CloseFileStream() { mRecorder.CloseFileStream(); }

    int32_t Version() const { return mVersion; }
    std::filesystem::path FilePath() const { return mRecorder.FilePath(); }

private:
    void Load();
    bool WriteHeader();
    void Add(std::shared_ptr<ModelRecord> record);
    bool RewriteWithoutDuplicates(std::span<const uint8_t> header);

    int32_t mVersion = VERSION;
    ByteFileRecorder mRecorder;
    std::vector<uint8_t> mBuffer;  // 16-byte scratch, reused for every write
    std::unordered_map<int32_t, std::shared_ptr<ModelRecord>> mRecords;
    std::vector<std::shared_ptr<ModelRecord>> mOrder;  // the table's records in file/creation order
    bool mNeedsHeader = false;     // the header write failed; retried before the next record

    static std::unique_ptr<ModelRecordManager> sManager;
};

}  // namespace kubrin
