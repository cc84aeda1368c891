/*
 * Checks the file in which ModelRecordManager keeps its records: a 12-byte header, then 16 bytes
 * per record. Tests save records or plant a file, often reopen the manager so that its table is
 * built from disk again, and compare the table, the raw bytes or both. A record's position is its
 * byte offset in the file, or -1 until a save succeeds, and it decides whether a save appends or
 * rewrites in place. Torn tails, short headers, repeated ids and refused writes must all leave
 * later saves aligned.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/ModelRecordManager.h"

using namespace kubrin;
using namespace kubrin::testing;

class ModelRecordManagerTest : public RecordFilesTest {
protected:
    // Destroying the singleton first makes GetInstance build a new one from the file. A manager
    // reference taken before this call must not be used after it.
    ModelRecordManager& Reopen() {
        ModelRecordManager::Destroy();
        return ModelRecordManager::GetInstance();
    }
};

TEST_F(ModelRecordManagerTest, FirstStartWritesTheHeaderAndUnsavedRecordsLeaveTheFileAlone) {
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    // Eight characters of text and the version as a little-endian 32-bit number make 12 bytes,
    // which is why the first record starts at offset 12.
    const Bytes header{'v', 'e', 'r', 's', 'i', 'o', 'n', ':', 1, 0, 0, 0};
    EXPECT_EQ(ReadFileBytes(RecordFile()), header);
    EXPECT_EQ(manager.Version(), 1);

    auto record = manager.GetRecord(1234);
    EXPECT_EQ(record->Id(), 1234);
    EXPECT_EQ(record->Position(), -1);
    EXPECT_EQ(record->voxelTotal, 0);
    EXPECT_EQ(record->voxelFilled, 0);
    EXPECT_EQ(record->flags, 0);
    EXPECT_TRUE(record->name.empty());
    EXPECT_EQ(manager.GetRecord(1234), record) << "one record per id";
    // GetRecord made the record in memory only; nothing reaches the file before Save.
    EXPECT_EQ(ReadFileBytes(RecordFile()), header);

    EXPECT_TRUE(Reopen().GetAllRecords().empty()) << "an unsaved record is not in the file";
}

TEST_F(ModelRecordManagerTest, SavesAppendAtTheEndAndRewriteInPlace) {
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    auto a = manager.GetRecord(7);
    a->voxelTotal = 100;
    a->voxelFilled = 3;
    a->SetFlag(ModelRecord::FLAG_COMPLETED, true);
    ASSERT_TRUE(a->Save());
    EXPECT_EQ(a->Position(), 12);
    EXPECT_FALSE(a->dirty);

    auto b = manager.GetRecord(0x01020304);
    b->voxelTotal = -1;
    ASSERT_TRUE(b->Save());
    EXPECT_EQ(b->Position(), 28) << "12 + 16 * records already in the file";

    // The fields are id, voxelTotal, voxelFilled and flags, four bytes each; the 2 is
    // FLAG_COMPLETED.
    Bytes expected = RecordHeader().Record(7, 100, 3, 2).Record(0x01020304, -1, 0, 0);
    EXPECT_EQ(ReadFileBytes(RecordFile()), expected);

    // A number wider than 16 bits shows that the upper bytes of the field are rewritten too.
    a->voxelFilled = 0x00050004;
    ASSERT_TRUE(a->Save());
    // Saving again with nothing changed must not append a second copy.
    ASSERT_TRUE(a->Save());
    EXPECT_EQ(a->Position(), 12);
    expected = RecordHeader().Record(7, 100, 0x00050004, 2).Record(0x01020304, -1, 0, 0);
    EXPECT_EQ(ReadFileBytes(RecordFile()), expected) << "same 16 bytes rewritten, length unchanged";

    ModelRecordManager& again = Reopen();
    auto records = again.GetAllRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->id, 7);
    EXPECT_EQ(records[0]->position, 12);
    EXPECT_EQ(records[0]->voxelFilled, 0x00050004);
    EXPECT_TRUE(records[0]->IsCompleted());
    EXPECT_EQ(records[1]->id, 0x01020304);
    EXPECT_EQ(records[1]->position, 28);
    EXPECT_EQ(records[1]->voxelTotal, -1);
    EXPECT_FALSE(records[1]->dirty);
}

TEST_F(ModelRecordManagerTest, StoredVersionZeroOrBelowReadsAsOneAndIsNotRewritten) {
    for (int32_t stored : {0, -5, 1, 3}) {
        Bytes file = ByteString().Str("version:").I32(stored).Record(9, 10, 2, 0);
        WriteFileBytes(RecordFile(), file);
        ModelRecordManager& manager = Reopen();
        // 0 and -5 are raised to 1 in memory only, while 3 is kept as it is; the byte comparison
        // below shows that the stored number stays.
        EXPECT_EQ(manager.Version(), stored <= 0 ? 1 : stored) << stored;
        ASSERT_EQ(manager.GetAllRecords().size(), 1u);
        EXPECT_EQ(manager.GetRecord(9)->voxelTotal, 10);
        EXPECT_EQ(ReadFileBytes(RecordFile()), file) << "reading changes nothing";
    }
}

TEST_F(ModelRecordManagerTest, HeaderTextIsNotChecked) {
    // The text is eight characters long, like the usual one, so the version and the record still
    // sit at their normal offsets.
    WriteFileBytes(RecordFile(), ByteString().Str("garbage!").I32(1).Record(4, 5, 6, 7));
    EXPECT_EQ(Reopen().GetRecord(4)->flags, 7);
}

TEST_F(ModelRecordManagerTest, FlagsSetAndClearWithDirtyOnlyOnChange) {
    ModelRecord record(1);
    struct Step {
        int32_t flag;
        bool on;
        int32_t flagsAfter;
        bool dirtyAfter;
    };
    // dirty is never cleared by SetFlag, only by a write.
    const Step steps[] = {
        {ModelRecord::FLAG_COMPLETED, false, 0, false},
        {ModelRecord::FLAG_COMPLETED, true, 2, true},
        {ModelRecord::FLAG_CHARGED | ModelRecord::FLAG_HAS_ANIMATION, true, 7, true},
        {ModelRecord::FLAG_COMPLETED | ModelRecord::FLAG_CHARGED, false, 1, true},
    };
    // The steps build on one record: 0 stays 0 when an unset bit is cleared, then 2, then 2 | 4 |
    // 1 = 7, then 7 without 2 and 4 = 1. Only the first step changes no bit, so only there does
    // dirty stay false.
    for (const Step& s : steps) {
        record.SetFlag(s.flag, s.on);
        EXPECT_EQ(record.flags, s.flagsAfter);
        EXPECT_EQ(record.dirty, s.dirtyAfter);
    }
    record.dirty = false;
    record.SetFlag(ModelRecord::FLAG_HAS_ANIMATION, true);
    EXPECT_FALSE(record.dirty) << "bit already set";
    EXPECT_TRUE(record.HasAnimation());
    EXPECT_FALSE(record.IsCompleted());
    EXPECT_FALSE(record.IsCharged());
    EXPECT_TRUE(record.GetFlag(ModelRecord::FLAG_HAS_ANIMATION | ModelRecord::FLAG_CHARGED)) << "any of the bits";
}

TEST_F(ModelRecordManagerTest, ReservedFlagBitSurvivesARewrite) {
    // Bit 8 is not touched by the code below: 8 | 2 is 10, and clearing FLAG_COMPLETED must leave
    // 8. A save that rebuilt the flags from the named bits would lose it.
    WriteFileBytes(RecordFile(), RecordHeader().Record(3, 50, 50, 8 | 2));
    auto record = Reopen().GetRecord(3);
    record->SetFlag(ModelRecord::FLAG_COMPLETED, false);
    ASSERT_TRUE(record->Save());
    EXPECT_EQ(ReadFileBytes(RecordFile()), Bytes(RecordHeader().Record(3, 50, 50, 8)));
}

TEST_F(ModelRecordManagerTest, OnlyTheTablesOwnRecordCanBeSaved) {
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    ModelRecord stranger(5);
    try {
        manager.SaveRecord(stranger);
        ADD_FAILURE() << "saved a stranger";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "This record is not created by ModelRecordManager. id=5");
    }
    // Now the table holds its own record with id 5, so the next check shows that a matching id is
    // not enough: it must be the very same object.
    manager.GetRecord(5);
    EXPECT_THROW(stranger.Save(), std::logic_error) << "same id, different record";
    EXPECT_EQ(ReadFileBytes(RecordFile()).size(), 12u);
}

TEST_F(ModelRecordManagerTest, TrailingPartialRecordIsReportedAndCutSoAppendsStayAligned) {
    Bytes whole = RecordHeader().Record(1, 10, 1, 0).Record(2, 20, 2, 0);
    Bytes file = whole;
    // The whole records end at 12 + 32 = 44, the curIndex in the message, and the five stray bytes
    // bring the length to 49.
    file.insert(file.end(), {2, 0, 0, 0, 9});  // 12 + 16 * 2 + 5 bytes
    WriteFileBytes(RecordFile(), file);
    Log::Capture capture;
    ModelRecordManager& manager = Reopen();
    EXPECT_TRUE(capture.Contains("Model records incorrect! data.Length=49 curIndex=44"));
    EXPECT_EQ(manager.GetAllRecords().size(), 2u);
    // The tail is already gone after loading, before any save. Left there, it would push the next
    // record to offset 49, while a reader steps from 44 in units of 16.
    EXPECT_EQ(ReadFileBytes(RecordFile()), whole);

    auto c = manager.GetRecord(3);
    ASSERT_TRUE(c->Save());
    EXPECT_EQ(c->Position(), 44);
    EXPECT_EQ(Reopen().GetRecord(3)->position, 44);
}

TEST_F(ModelRecordManagerTest, ShortHeaderIsReplacedByAFreshOne) {
    // A lone byte, the text without a version, and one byte short of a full header.
    for (size_t length : {1u, 8u, 11u}) {
        const Bytes header = RecordHeader();
        WriteFileBytes(RecordFile(), Bytes(header.begin(), header.begin() + static_cast<long>(length)));
        Log::Capture capture;
        ModelRecordManager& manager = Reopen();
        EXPECT_TRUE(capture.Contains("Model records incorrect! data.Length=" + std::to_string(length) + " curIndex=0"));
        EXPECT_EQ(ReadFileBytes(RecordFile()), Bytes(RecordHeader())) << length;
        ASSERT_TRUE(manager.GetRecord(1)->Save());
        EXPECT_EQ(manager.GetRecord(1)->position, 12);
    }
}

TEST_F(ModelRecordManagerTest, DuplicatedIdsMergeIntoTheFirstAndTheFileLosesTheCopies) {
    // The records sit at 12, 28, 44 and 60, and the last two repeat ids 1 and 2. For id 1 the
    // larger of 40 and 60 is kept and the flags are joined, 2 | 4 = 6; id 2 keeps its total of 10
    // against 0 and gains bit 8.
    WriteFileBytes(RecordFile(), RecordHeader()
                                     .Record(1, 100, 40, ModelRecord::FLAG_COMPLETED)
                                     .Record(2, 10, 1, 0)
                                     .Record(1, 100, 60, ModelRecord::FLAG_CHARGED)
                                     .Record(2, 0, 0, 8));
    Log::Capture capture;
    ModelRecordManager& manager = Reopen();
    EXPECT_TRUE(capture.Contains("Model records duplicated id=1 at position 44, merged into position 12"));
    auto records = manager.GetAllRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->voxelFilled, 60) << "the larger progress wins";
    EXPECT_EQ(records[0]->flags, ModelRecord::FLAG_COMPLETED | ModelRecord::FLAG_CHARGED);
    EXPECT_EQ(records[1]->voxelTotal, 10);
    EXPECT_EQ(records[1]->flags, 8);
    EXPECT_EQ(ReadFileBytes(RecordFile()),
              Bytes(RecordHeader().Record(1, 100, 60, 6).Record(2, 10, 1, 8)));
    EXPECT_FALSE(std::filesystem::exists(RecordFile().string() + ".tmp"));

    // A flag cleared now stays cleared: no stale copy is left to merge back.
    records[0]->SetFlag(ModelRecord::FLAG_COMPLETED, false);
    ASSERT_TRUE(records[0]->Save());
    EXPECT_EQ(Reopen().GetRecord(1)->flags, ModelRecord::FLAG_CHARGED);
}

TEST_F(ModelRecordManagerTest, FailedSaveKeepsTheRecordDirtyForTheNextSave) {
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    auto record = manager.GetRecord(8);
    record->voxelFilled = 5;
    // Set by hand so that the failed save has a mark it could wrongly clear.
    record->dirty = true;
    // Swap the file for a device that refuses every write, as a full disk would.
    manager.CloseFileStream();
    std::filesystem::remove(RecordFile());
    std::filesystem::create_symlink("/dev/full", RecordFile());
    {
        Log::Capture capture;
        EXPECT_FALSE(record->Save());
    }
    EXPECT_TRUE(record->dirty);
    // The position must stay -1, or the next save would rewrite at an offset where no record was
    // ever stored.
    EXPECT_EQ(record->Position(), -1);

    // This removes the link itself, not the device it points to.
    std::filesystem::remove(RecordFile());
    // The replacement needs its header in place for the record to land at 12.
    WriteFileBytes(RecordFile(), RecordHeader());
    ASSERT_TRUE(record->Save());
    EXPECT_EQ(record->Position(), 12);
    EXPECT_EQ(Reopen().GetRecord(8)->voxelFilled, 5);
}

TEST_F(ModelRecordManagerTest, FailedHeaderIsWrittenBeforeTheFirstRecord) {
    std::filesystem::create_symlink("/dev/full", RecordFile());
    Log::Capture capture;
    ModelRecordManager& manager = ModelRecordManager::GetInstance();  // header write fails
    auto record = manager.GetRecord(4);
    EXPECT_FALSE(record->Save());
    std::filesystem::remove(RecordFile());  // the disk has room again
    // This save has to write the header as well as the record; otherwise the record would start at
    // offset 0 and be read as a header.
    ASSERT_TRUE(record->Save());
    EXPECT_EQ(ReadFileBytes(RecordFile()), Bytes(RecordHeader().Record(4, 0, 0, 0)));
}

TEST_F(ModelRecordManagerTest, UnreadableFileIsNeitherOverwrittenNorGivenAHeader) {
    // A folder cannot be read as a file by any user, whereas taking away read permission would not
    // stop root.
    std::filesystem::create_directories(RecordFile());  // a folder in the file's place
    Log::Capture capture;
    ModelRecordManager& manager = ModelRecordManager::GetInstance();
    EXPECT_TRUE(capture.Contains("record file unreadable"));
    EXPECT_TRUE(manager.GetAllRecords().empty());
    EXPECT_TRUE(std::filesystem::is_directory(RecordFile()));
}

TEST_F(ModelRecordManagerTest, EngineSingletonResetDropsTheManagerAndItsTable) {
    auto record = ModelRecordManager::GetInstance().GetRecord(3);
    record->voxelFilled = 9;
    ASSERT_TRUE(record->Save());
    ModelRecordManager::GetInstance().GetRecord(4);  // never saved
    Singletons::ResetAll();
    auto records = ModelRecordManager::GetInstance().GetAllRecords();
    ASSERT_EQ(records.size(), 1u) << "a fresh manager reads the file again";
    EXPECT_EQ(records[0]->voxelFilled, 9);
    // The reset builds new record objects, so one fetched earlier is no longer the table's own and
    // does not follow later changes.
    EXPECT_NE(records[0], record);
}
