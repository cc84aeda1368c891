/*
 * Reads the unlock file into memory once, at construction, and from then on adds entries to its
 * end as models are unlocked. Load fills the ordered list and the look-up set. UnlockNew extends
 * both and queues the id in mPending, which WritePending empties into the file in the same order.
 * No entry is written while mNeedsVersion is set, because the version has to occupy the first four
 * bytes. The destructor empties the queue one last time.
 */
#include "game/records/UnlockModelData.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"

namespace kubrin {
namespace {
constexpr const char* LABEL = "UnlockModelData";
}

std::unique_ptr<UnlockModelData> UnlockModelData::GetFromFile() {
    return std::make_unique<UnlockModelData>(Paths::PersistentDataPath());
}

UnlockModelData::UnlockModelData(std::filesystem::path directory) : mRecoder(std::move(directory), FILE_NAME) {
    Load();
}

UnlockModelData::~UnlockModelData() { Destory(); }

void UnlockModelData::Load() {
    bool failed = false;
    std::vector<uint8_t> data = mRecoder.Read(&failed);
    if (failed) {
        Log::Warning(LABEL, "unlock file unreadable, starting with no unlocked models; it is kept as it is");
        return;
    }
    if (data.empty()) {
        WriteVersion();
        return;
    }
    const int length = static_cast<int>(std::min<size_t>(data.size(), INT32_MAX));
    if (length < PREFIX_UNIT_LENGTH) {
        // Only a cut first write leaves this; the version covers the stray bytes.
        Log::Warning(LABEL, "UnlockModelData incorrect! data.Length=" + std::to_string(length) + " curIndex=0");
        WriteVersion();
        return;
    }
    // Example: a version, then length 2 with "ab", then two stray bytes make 12 bytes. The index
    // goes 4, then 10; two bytes cannot hold a length, so the loop ends and the file is cut to 10.
    int index = 0;
    mVersion = ByteFileRecorder::GetInt(data, index);
    if (mVersion <= 0) mVersion = 1;
    while (length - index >= PREFIX_UNIT_LENGTH) {
        int entry = index;
        int n = ByteFileRecorder::GetInt(data, index);
        // Comparing n with the bytes left, instead of adding it to index, keeps a huge damaged
        // length from overflowing int.
        if (n < 0 || n > length - index) {
            index = entry;  // the string is not all there: a torn last entry
            break;
        }
        std::string id = ByteFileRecorder::GetString(data, index, n);
        if (mUnlockSet.insert(id).second) mUnlockIDs.push_back(std::move(id));
    }
    if (index < length) {
        Log::Warning(LABEL, "UnlockModelData incorrect! data.Length=" + std::to_string(length) +
                                " curIndex=" + std::to_string(index));
        mRecoder.Truncate(index);  // so the next entry starts on an entry boundary
    }
    // mWritePosition stays -1: the next entry goes to the end of the file.
}

bool UnlockModelData::WriteVersion() {
    int index = 0;
    mBuffer.assign(PREFIX_UNIT_LENGTH, 0);
    ByteFileRecorder::PutInt(mBuffer, index, VERSION);
    int64_t position = 0;
    mNeedsVersion = !mRecoder.Write(mBuffer, 0, PREFIX_UNIT_LENGTH, position);
    if (mNeedsVersion) return false;
    mVersion = VERSION;
    mWritePosition = PREFIX_UNIT_LENGTH;
    return true;
}

bool UnlockModelData::isUnlock(std::string_view id) const { return mUnlockSet.count(std::string(id)) > 0; }

bool UnlockModelData::UnlockNew(const std::string& id) {
    if (mUnlockSet.insert(id).second) {
        mUnlockIDs.push_back(id);
        mPending.push_back(id);
    }
    // Runs for a known id too, so any call retries earlier failures. False can therefore be about
    // an older id than this one.
    return WritePending();
}

bool UnlockModelData::WritePending() {
    if (mPending.empty()) return true;
    if (mNeedsVersion && !WriteVersion()) return false;
    size_t written = 0;
    bool ok = true;
    // Stops at the first failure, so the file keeps the unlock order.
    for (; written < mPending.size(); ++written) {
        const std::string& id = mPending[written];
        const int n = static_cast<int>(id.size());
        mBuffer.resize(PREFIX_UNIT_LENGTH + id.size());
        int index = 0;
        ByteFileRecorder::PutInt(mBuffer, index, n);
        if (n > 0) std::memcpy(mBuffer.data() + PREFIX_UNIT_LENGTH, id.data(), id.size());
        int64_t position = mWritePosition;
        if (!mRecoder.Write(mBuffer, 0, mBuffer.size(), position)) {
            Log::Warning(LABEL, "unlock of " + id + " not written yet; it is kept for the next write");
            ok = false;
            break;
        }
        // With mWritePosition at -1 this relies on Write having put the entry's real offset into
        // position.
        mWritePosition = position + static_cast<int64_t>(mBuffer.size());
    }
    // Drops only what reached the file: if the second of three ids fails, written is 1 and two ids
    // stay queued.
    mPending.erase(mPending.begin(), mPending.begin() + static_cast<std::ptrdiff_t>(written));
    return ok;
}

void UnlockModelData::Destory() {
    WritePending();
    mRecoder.CloseFileStream();
}

}  // namespace kubrin
