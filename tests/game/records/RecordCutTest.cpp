// Each file is cut at every byte offset, as a crash or a full disk could leave
// it: reading must keep every whole record written before the cut, and the
// next write must land where a reader will find it.
#include <gtest/gtest.h>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/IntegerFileRecorder.h"
#include "game/records/ModelRecordManager.h"
#include "game/records/UnlockModelData.h"

using namespace kubrin;
using namespace kubrin::testing;

namespace {
// What one record should read back as, with the fields in the order they have in the file.
struct Values {
    int32_t id, total, filled, flags;
};
}  // namespace

class RecordCutTest : public RecordFilesTest {};

TEST_F(RecordCutTest, RecordFileCutAnywhereKeepsWholeRecordsAndAppendsAligned) {
    // The ids all differ, since repeated ones would be merged on loading. A negative id and the
    // total 65536 make the upper bytes of the fields matter.
    const std::vector<Values> written = {
        {1, 100, 5, 0}, {2, 2000, 2000, 3}, {-7, 0, 0, 8}, {40000, 65536, 12, 4}, {5, 1, 1, 2}};
    {
        ModelRecordManager& manager = ModelRecordManager::GetInstance();
        for (const Values& v : written) {
            auto r = manager.GetRecord(v.id);
            r->voxelTotal = 1;
            ASSERT_TRUE(r->Save());  // first save appends...
            r->voxelTotal = v.total;
            r->voxelFilled = v.filled;
            r->flags = v.flags;
            ASSERT_TRUE(r->Save());  // ...the second rewrites in place
        }
        ModelRecordManager::Destroy();
    }
    const Bytes full = ReadFileBytes(RecordFile());
    // 12 + 16 * 5 = 92 bytes: the second save of each record must not have added anything.
    ASSERT_EQ(full.size(), 12u + 16u * written.size());

    Log::Capture quiet;
    // The last round cuts nothing, so the intact file goes through the same checks.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        WriteFileBytes(RecordFile(), Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        // The manager of the previous round is still alive with its old table; without this,
        // GetInstance would return it and the cut file would not be read.
        ModelRecordManager::Destroy();
        ModelRecordManager& manager = ModelRecordManager::GetInstance();

        // A cut at 43 leaves (43 - 12) / 16 = 1 whole record and 15 torn bytes; at 44 there are
        // two. Below 12 the unsigned subtraction would wrap around, so that case is split off.
        const size_t whole = cut < 12 ? 0 : (cut - 12) / 16;
        auto records = manager.GetAllRecords();
        ASSERT_EQ(records.size(), whole);
        for (size_t k = 0; k < whole; ++k) {
            EXPECT_EQ(records[k]->id, written[k].id);
            EXPECT_EQ(records[k]->voxelTotal, written[k].total);
            EXPECT_EQ(records[k]->voxelFilled, written[k].filled);
            EXPECT_EQ(records[k]->flags, written[k].flags);
            EXPECT_EQ(records[k]->position, static_cast<int32_t>(12 + 16 * k));
        }
        // A cut inside the header also ends at 12 bytes here, because a fresh header takes its
        // place.
        EXPECT_EQ(ReadFileBytes(RecordFile()).size(), 12 + 16 * whole) << "torn tail or header not mended";

        // No written record has id 999, so this save must append.
        auto added = manager.GetRecord(999);
        added->voxelFilled = 77;
        ASSERT_TRUE(added->Save());
        EXPECT_EQ(added->Position(), static_cast<int32_t>(12 + 16 * whole));
        // Rewriting the first record after the append shows that the positions in the table still
        // match the mended file.
        if (whole > 0) {  // an in-place rewrite after the mend
            records[0]->voxelFilled += 1;
            ASSERT_TRUE(records[0]->Save());
        }

        ModelRecordManager::Destroy();
        auto reread = ModelRecordManager::GetInstance().GetAllRecords();
        ASSERT_EQ(reread.size(), whole + 1);
        for (size_t k = 0; k < whole; ++k)
            EXPECT_EQ(reread[k]->voxelFilled, written[k].filled + (k == 0 ? 1 : 0));
        EXPECT_EQ(reread[whole]->id, 999);
        EXPECT_EQ(reread[whole]->voxelFilled, 77);
    }
}

TEST_F(RecordCutTest, UnlockFileCutAnywhereKeepsWholeEntriesAndAppendsAligned) {
    // The ids differ in length, and the last holds bytes outside ASCII, so entry sizes have to be
    // counted in bytes, not characters.
    const std::vector<std::string> ids = {"1", "22.ab", "", "333.a-much-longer-model-id", "\xE3\x81\x82.4"};
    {
        UnlockModelData data(mDir);
        for (const auto& id : ids) ASSERT_TRUE(data.UnlockNew(id));
    }
    const Bytes full = ReadFileBytes(UnlockFile());
    std::vector<size_t> ends;  // file length after each entry
    // The file starts with 4 bytes, and each entry takes 4 more plus its id: "1" ends at 4 + 4 + 1
    // = 9, "22.ab" at 9 + 4 + 5 = 18.
    size_t end = 4;
    for (const auto& id : ids) ends.push_back(end += 4 + id.size());
    ASSERT_EQ(full.size(), ends.back());

    Log::Capture quiet;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        WriteFileBytes(UnlockFile(), Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        // An entry counts only when its last byte survived: a cut at 17 keeps one entry, a cut at
        // 18 keeps two.
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) ++whole;
        const std::vector<std::string> expected(ids.begin(), ids.begin() + static_cast<long>(whole));
        {
            UnlockModelData data(mDir);
            EXPECT_EQ(data.UnlockIDs(), expected);
            // Loading alone has already trimmed the file to its last whole entry, or to the 4
            // starting bytes when none is left.
            EXPECT_EQ(ReadFileBytes(UnlockFile()).size(), whole ? ends[whole - 1] : 4u);
            ASSERT_TRUE(data.UnlockNew("new.id"));
        }
        std::vector<std::string> after = expected;
        after.push_back("new.id");
        // A new object has to load the list from disk, so this checks the file and not the memory
        // of the one that wrote it.
        EXPECT_EQ(UnlockModelData(mDir).UnlockIDs(), after);
    }
}

TEST_F(RecordCutTest, FilledVoxelFileCutAnywhereKeepsWholeItemsAndAppendsAligned) {
    const std::vector<int32_t> items = {0, 1, 255, 256, 65535, 300, 300, 12};
    IntegerFileRecorder recorder(VoxelDir(), 2);
    recorder.SetFileName("42");
    ASSERT_TRUE(recorder.Append(items, 0, 3));
    // The second range starts where the first ended, so the two appends store all eight items, the
    // repeated 300 included.
    ASSERT_TRUE(recorder.Append(items, 3, items.size()));
    const Bytes full = ReadFileBytes(VoxelDir() / "42");
    ASSERT_EQ(full.size(), 2 * items.size());

    Log::Capture quiet;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Closed first, so that the recorder does not carry a stream from the previous round over
        // to the replaced file.
        recorder.CloseFileStream();
        WriteFileBytes(VoxelDir() / "42", Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        // Halving rounds down: a cut at 5 leaves two whole items and one odd byte.
        std::vector<int32_t> expected(items.begin(), items.begin() + static_cast<long>(cut / 2));
        EXPECT_EQ(recorder.Read(), expected);
        // After an odd cut the stray byte has to go before 7 and 8 are written, or both would be
        // read one byte out of step.
        ASSERT_TRUE(recorder.Append({7, 8}));
        expected.insert(expected.end(), {7, 8});
        EXPECT_EQ(recorder.Read(), expected);
    }
}
