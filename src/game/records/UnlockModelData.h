#pragma once
// UnlockModelData (file side): the ids of the models the player unlocked, in
// unlock order, and their file.
//
// File PDD/ModelUnlock, little-endian, no checksum:
//
//   offset 0   4   int32 version, written as 1; 0 or below reads as 1
//   then entries back to back:
//              4   int32 n, byte length of the id
//              n   the id string in UTF-8, no terminator (on reading it ends
//                  at the first zero byte within the n bytes)
//
// Damaged files (nothing a player did is dropped by these rules):
//   - missing or empty: the 4-byte version is written at once;
//   - non-empty but shorter than 4 bytes (the first write was cut): warning,
//     the version is written anew over the stray bytes;
//   - a trailing partial entry (part of a length prefix, or a prefix whose
//     string runs past the end, or a negative length): warning
//     "UnlockModelData incorrect! data.Length=... curIndex=..." with the
//     entry's offset, the whole entries are kept and the tail is cut off so
//     the next entry lands on an entry boundary;
//   - an id listed twice: kept once, in the place of its first entry;
//   - an unreadable file: a warning, no unlocks are known and nothing is
//     written over the file; new entries are appended.
//
// An entry is written with one write (prefix and string together), so a
// crash leaves the entry whole or a partial tail, never a prefix waiting for
// a string that a later entry would overwrite. An id whose write failed stays
// unlocked in memory and is written again before the next new entry and at
// Destory().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/records/ByteFileRecorder.h"

namespace kubrin {

class UnlockModelData {
public:
    static constexpr const char* FILE_NAME = "ModelUnlock";
    static constexpr int PREFIX_UNIT_LENGTH = 4;
    static constexpr int32_t VERSION = 1;

    // Reads PDD/ModelUnlock (Paths::PersistentDataPath()).
    static std::unique_ptr<UnlockModelData> GetFromFile();
    // Reads `directory`/ModelUnlock, writing the version when it is empty.
    explicit UnlockModelData(std::filesystem::path directory);
    ~UnlockModelData();
    UnlockModelData(const UnlockModelData&) = delete;
    UnlockModelData& operator=(const UnlockModelData&) = delete;

    bool isUnlock(std::string_view id) const;
    // Lists and records a new id; an id already listed changes nothing.
    // False (logged) when the file could not be written; the id is unlocked
    // for this session and written again later.
    bool UnlockNew(const std::string& id);
    // Writes what is still unwritten, then closes the file.
    void Destory();

    const std::vector<std::string>& UnlockIDs() const { return mUnlockIDs; }
    int32_t Version() const { return mVersion; }
    int64_t WritePosition() const { return mWritePosition; }

private:
    void Load();
    bool WriteVersion();
    bool WritePending();

    std::vector<std::string> mUnlockIDs;         // unlock order, no duplicates
    std::unordered_set<std::string> mUnlockSet;  // the same ids, for look-ups
    std::vector<std::string> mPending;           // listed, but their entry is not in the file yet
    ByteFileRecorder mRecoder;
    int32_t mVersion = VERSION;
    int64_t mWritePosition = -1;                 // next entry's offset; -1: the end of the file
    bool mNeedsVersion = false;                  // the version write failed; retried first
    std::vector<uint8_t> mBuffer;                // scratch for one entry
};

}  // namespace kubrin
