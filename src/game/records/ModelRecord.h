#pragma once
// ModelRecord: the stored progress of one model (16 bytes in the record file,
// see ModelRecordManager.h for the file layout).
//
//   record offset 0   int32 LE  id           numeric model id
//                 4   int32 LE  voxelTotal   0 until the model was first opened
//                 8   int32 LE  voxelFilled
//                12   int32 LE  flags        FLAG_HAS_ANIMATION 1, FLAG_COMPLETED 2,
//                                            FLAG_CHARGED 4, bit 8 reserved (kept as read)
//
// Records come from ModelRecordManager::GetRecord and are shared with the
// screens that show them; Save() hands the record back to the manager.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kubrin {

class ByteFileRecorder;

class ModelRecord {
public:
    static constexpr int32_t FLAG_HAS_ANIMATION = 1;
    static constexpr int32_t FLAG_COMPLETED = 2;
    static constexpr int32_t FLAG_CHARGED = 4;

    static constexpr int INDEX_ID = 0;
    static constexpr int INDEX_VOXEL_TOTAL = 4;
    static constexpr int INDEX_VOXEL_FILLED = 8;
    static constexpr int INDEX_FLAGS = 12;
    static constexpr int INDEX_RESERVED = 16;
    static constexpr int INDEX_END = 16;  // record length in bytes
    static constexpr int RESERVED_LENGTH = 0;

    bool dirty = false;        // changed since the last write
    std::string name;          // the model's scene-node name; never written
    int32_t voxelTotal = 0;
    int32_t voxelFilled = 0;
    int32_t flags = 0;
    int32_t position = -1;     // byte offset in the record file; -1 until first written
    int32_t id = 0;

    ModelRecord() = default;
    explicit ModelRecord(int32_t recordId) : id(recordId) {}

    int32_t Id() const { return id; }
    int32_t Position() const { return position; }
    bool HasAnimation() const { return GetFlag(FLAG_HAS_ANIMATION); }
    bool IsCompleted() const { return GetFlag(FLAG_COMPLETED); }
    bool IsCharged() const { return GetFlag(FLAG_CHARGED); }

    // True when any of the given bits is set.
    bool GetFlag(int32_t flag) const { return (flags & flag) != 0; }
    // Sets or clears the bits; marks the record dirty only when that changes them.
    void SetFlag(int32_t flag, bool isTrue);

    // A record from the 16 bytes at index (its position is index); advances
    // index by 16. The caller checks that 16 bytes are there.
    static std::shared_ptr<ModelRecord> FromData(std::span<const uint8_t> bytes, int& index);
    // Puts the four fields into the 16-byte scratch buffer and writes them at
    // position (-1 appends). On success stores the offset used and clears
    // dirty; on failure (logged) nothing changes, so a later save retries.
    bool Write(std::span<uint8_t> buffer, ByteFileRecorder& recorder);
    // ModelRecordManager::GetInstance().SaveRecord(*this).
    bool Save();
};

}  // namespace kubrin
