/*
 * Checks the bytes UnlockModelData keeps on disk: an int32 version, then entries that are an int32
 * length followed by that many bytes, little-endian. The tests either let the class create the
 * file in an empty folder or write the bytes themselves, then compare the ids it lists, its write
 * position and the raw file. UnlockNew changes both the list in memory and the file, so results
 * are also read back through a second object on the same folder. Damaged tails and failed writes
 * are covered too.
 */
#include <gtest/gtest.h>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/UnlockModelData.h"

using namespace kubrin;
using namespace kubrin::testing;

using Ids = std::vector<std::string>;

class UnlockModelDataTest : public RecordFilesTest {};

TEST_F(UnlockModelDataTest, FirstStartWritesTheVersionThenEntriesBackToBack) {
    auto data = UnlockModelData::GetFromFile();
    EXPECT_EQ(ReadFileBytes(UnlockFile()), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(data->WritePosition(), 4);
    EXPECT_FALSE(data->isUnlock("12.cat"));

    ASSERT_TRUE(data->UnlockNew("12.cat"));
    ASSERT_TRUE(data->UnlockNew("12.cat"));  // listed: writes nothing
    ASSERT_TRUE(data->UnlockNew("\xE3\x81\x82"));
    // The version takes 4 bytes, "12.cat" takes 4 + 6 and the second id 4 + 3, 21 in all. The
    // length counts UTF-8 bytes: that id is one character but is stored with length 3.
    EXPECT_EQ(data->WritePosition(), 4 + 4 + 6 + 4 + 3);
    EXPECT_EQ(ReadFileBytes(UnlockFile()),
              (Bytes{1, 0, 0, 0, 6, 0, 0, 0, '1', '2', '.', 'c', 'a', 't', 3, 0, 0, 0, 0xE3, 0x81, 0x82}));
    EXPECT_TRUE(data->isUnlock("12.cat"));
    EXPECT_EQ(data->UnlockIDs(), (Ids{"12.cat", "\xE3\x81\x82"}));

    data->Destory();
    auto again = UnlockModelData::GetFromFile();
    EXPECT_EQ(again->UnlockIDs(), (Ids{"12.cat", "\xE3\x81\x82"}));
    EXPECT_EQ(again->WritePosition(), -1) << "appends at the end of the file";
    ASSERT_TRUE(again->UnlockNew("7"));
    // From the 21 bytes already there, "7" adds a 4-byte length and 1 byte of text, ending at 26.
    EXPECT_EQ(again->WritePosition(), 21 + 5);
    // Reads the file while the other object still has it in use, so an entry has to be in the file
    // by the time UnlockNew returns.
    EXPECT_EQ(UnlockModelData(mDir).UnlockIDs(), (Ids{"12.cat", "\xE3\x81\x82", "7"}));
}

TEST_F(UnlockModelDataTest, ReadingHonoursVersionZeroPaddingAndRepeats) {
    struct Case {
        const char* name;
        Bytes file;
        int32_t version;
        Ids ids;
    };
    // In the zero-padding case the length 6 covers a, b, 0, x, 0, 0. The id stops at the first
    // zero and becomes "ab", but the reader moves on by all 6 bytes and so still finds "c".
    const Case cases[] = {
        {"version 0", ByteString().I32(0).Entry("a"), 1, {"a"}},
        {"negative version", ByteString().I32(-3), 1, {}},
        {"later version kept", ByteString().I32(2).Entry("b"), 2, {"b"}},
        {"string ends at zero, reader advances by n",
         ByteString().I32(1).I32(6).Raw({'a', 'b', 0, 'x', 0, 0}).Entry("c"), 1, {"ab", "c"}},
        {"repeat listed once", ByteString().I32(1).Entry("a").Entry("b").Entry("a"), 1, {"a", "b"}},
        {"empty entry", ByteString().I32(1).I32(0).Entry("d"), 1, {"", "d"}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(UnlockFile(), c.file);
        UnlockModelData data(mDir);
        EXPECT_EQ(data.Version(), c.version) << c.name;
        EXPECT_EQ(data.UnlockIDs(), c.ids) << c.name;
        // A version of 0 or -3 is taken as 1 in memory only; the file keeps its old number.
        EXPECT_EQ(ReadFileBytes(UnlockFile()), c.file) << c.name << ": reading changes nothing";
    }
}

TEST_F(UnlockModelDataTest, TornLastEntryIsReportedAndCutSoTheNextEntryLinesUp) {
    const Bytes whole = ByteString().I32(1).Entry("10.a").Entry("11.b");
    struct Case {
        const char* name;
        Bytes tail;
    };
    const Case cases[] = {
        {"partial length prefix", Bytes{5, 0}},
        {"prefix without its string", ByteString().I32(4)},
        {"string cut short", ByteString().I32(4).Str("12")},
        {"negative length", ByteString().I32(-1).Str("zz")},
    };
    for (const Case& c : cases) {
        Bytes file = whole;
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        WriteFileBytes(UnlockFile(), file);
        Log::Capture capture;
        UnlockModelData data(mDir);
        // The intact part is 4 + 8 + 8 = 20 bytes. The two stray bytes of the first case give
        // data.Length=22 and curIndex=20, the start of the torn entry.
        EXPECT_TRUE(capture.Contains("UnlockModelData incorrect! data.Length=" + std::to_string(file.size()) +
                                     " curIndex=" + std::to_string(whole.size())))
            << c.name;
        EXPECT_EQ(data.UnlockIDs(), (Ids{"10.a", "11.b"})) << c.name;
        EXPECT_EQ(ReadFileBytes(UnlockFile()), whole) << c.name;
        // With the stray 5, 0 left in place, the new prefix 4, 0, 0, 0 would be read from two
        // bytes too early, as 5, 0, 4, 0: a length of 262149.
        ASSERT_TRUE(data.UnlockNew("12.c"));
        data.Destory();
        EXPECT_EQ(UnlockModelData(mDir).UnlockIDs(), (Ids{"10.a", "11.b", "12.c"})) << c.name;
    }
}

TEST_F(UnlockModelDataTest, ShortVersionIsWrittenAnew) {
    // Two bytes cannot hold the int32 version, so reading stops at index 0 and the file starts
    // over with version 1.
    WriteFileBytes(UnlockFile(), Bytes{1, 0});
    Log::Capture capture;
    UnlockModelData data(mDir);
    EXPECT_TRUE(capture.Contains("UnlockModelData incorrect! data.Length=2 curIndex=0"));
    EXPECT_EQ(ReadFileBytes(UnlockFile()), (Bytes{1, 0, 0, 0}));
    ASSERT_TRUE(data.UnlockNew("x"));
    EXPECT_EQ(ReadFileBytes(UnlockFile()), Bytes(ByteString().I32(1).Entry("x")));
}

TEST_F(UnlockModelDataTest, FailedWriteKeepsTheUnlockAndWritesItLater) {
    UnlockModelData data(mDir);
    data.Destory();  // closes the handle, so the file can be swapped
    std::filesystem::remove(UnlockFile());
    // On Linux /dev/full can be opened but fails writes with "no space left", which gives a write
    // error without filling a disk.
    std::filesystem::create_symlink("/dev/full", UnlockFile());
    {
        Log::Capture capture;
        EXPECT_FALSE(data.UnlockNew("5.a"));
        EXPECT_TRUE(capture.Contains("not written yet"));
    }
    EXPECT_TRUE(data.isUnlock("5.a")) << "the player keeps the unlock for this session";

    std::filesystem::remove(UnlockFile());
    // The new file holds only the version, so "5.a" can reach it only from the entry kept in
    // memory.
    WriteFileBytes(UnlockFile(), Bytes{1, 0, 0, 0});
    ASSERT_TRUE(data.UnlockNew("6.b"));  // writes the waiting entry first
    EXPECT_EQ(ReadFileBytes(UnlockFile()), Bytes(ByteString().I32(1).Entry("5.a").Entry("6.b")));
}
