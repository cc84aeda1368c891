#include <gtest/gtest.h>

#include <stdexcept>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/ByteFileRecorder.h"

using namespace kubrin;
using namespace kubrin::testing;

TEST(ByteFileRecorderCoding, IntsAreLittleEndianTwosComplement) {
    Bytes buffer(8, 0xAA);
    int index = 0;
    ByteFileRecorder::PutInt(buffer, index, 0x01020304);
    ByteFileRecorder::PutInt(buffer, index, -2);
    EXPECT_EQ(index, 8);
    EXPECT_EQ(buffer, (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
    index = 0;
    EXPECT_EQ(ByteFileRecorder::GetInt(buffer, index), 0x01020304);
    EXPECT_EQ(ByteFileRecorder::GetInt(buffer, index), -2);
    EXPECT_EQ(index, 8);
    EXPECT_THROW(ByteFileRecorder::GetInt(buffer, index), std::out_of_range);
}

TEST(ByteFileRecorderCoding, PutStringPadsWithZerosToTheFixedLength) {
    struct Case {
        const char* text;
        int constLength;
        Bytes expected;
    };
    const Case cases[] = {
        {"version:", 8, ByteString().Str("version:")},
        {"version:", 10, ByteString().Str("version:").Raw({0, 0})},
        {"", 3, Bytes{0, 0, 0}},
        {"\xC3\xA9t\xC3\xA9", 6, Bytes{0xC3, 0xA9, 't', 0xC3, 0xA9, 0}},  // "été": 5 bytes
    };
    for (const Case& c : cases) {
        Bytes buffer(c.constLength + 2, 0xEE);
        int index = 1;
        ByteFileRecorder::PutString(buffer, index, c.text, c.constLength);
        EXPECT_EQ(index, 1 + c.constLength) << c.text;
        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.begin() + 1 + c.constLength), c.expected) << c.text;
        EXPECT_EQ(buffer.front(), 0xEE) << "wrote before index";
        EXPECT_EQ(buffer.back(), 0xEE) << "wrote past constLength";
    }
}

TEST(ByteFileRecorderCoding, PutStringRefusesTextLongerThanTheField) {
    struct Case {
        const char* text;
        int constLength;
        const char* message;
    };
    const Case cases[] = {
        {"version:", 4, "string is too long, str=version: str.Length=8 convertBytes.Length=8 constLength=4"},
        // Characters and bytes differ for non-ASCII text.
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4,
         "string is too long, str=\xE6\x97\xA5\xE6\x9C\xAC str.Length=2 convertBytes.Length=6 constLength=4"},
    };
    for (const Case& c : cases) {
        Bytes buffer(16, 0);
        int index = 0;
        try {
            ByteFileRecorder::PutString(buffer, index, c.text, c.constLength);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(index, 0);
        EXPECT_EQ(buffer, Bytes(16, 0)) << "nothing is written on failure";
    }
}

TEST(ByteFileRecorderCoding, GetStringStopsAtZeroAndAdvancesByTheFieldLength) {
    Bytes buffer = ByteString().Str("ab").Raw({0, 'x', 'y'}).Str("cd");
    int index = 0;
    EXPECT_EQ(ByteFileRecorder::GetString(buffer, index, 5), "ab");
    EXPECT_EQ(index, 5);
    EXPECT_EQ(ByteFileRecorder::GetString(buffer, index, 2), "cd");
    EXPECT_EQ(index, 7);
    index = 0;
    EXPECT_THROW(ByteFileRecorder::GetString(buffer, index, 8), std::out_of_range);
}

class ByteFileRecorderFile : public RecordFilesTest {};

TEST_F(ByteFileRecorderFile, AppendsReportTheOffsetAndInPlaceWritesKeepTheLength) {
    ByteFileRecorder recorder(mDir / "sub", "data");
    EXPECT_TRUE(recorder.Read().empty()) << "missing file reads as empty";

    const Bytes abc{'a', 'b', 'c', 'd', 'e'};
    int64_t position = -1;
    ASSERT_TRUE(recorder.Write(abc, 1, 4, position));  // creates the folder and the file
    EXPECT_EQ(position, 0);
    position = -1;
    ASSERT_TRUE(recorder.Write(abc, 0, 2, position));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(ReadFileBytes(mDir / "sub" / "data"), (Bytes{'b', 'c', 'd', 'a', 'b'})) << "flushed without closing";

    position = 1;
    ASSERT_TRUE(recorder.Write(abc, 4, 5, position));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(recorder.Read(), (Bytes{'b', 'e', 'd', 'a', 'b'}));

    ASSERT_TRUE(recorder.Truncate(2));
    position = -1;
    ASSERT_TRUE(recorder.Write(abc, 0, 1, position));
    EXPECT_EQ(position, 2);
    recorder.CloseFileStream();
    EXPECT_EQ(ReadFileBytes(mDir / "sub" / "data"), (Bytes{'b', 'e', 'a'}));
}

TEST_F(ByteFileRecorderFile, UnreadableFileReadsEmptyAndSaysSo) {
    std::filesystem::create_directories(mDir / "data");  // a folder where the file should be
    ByteFileRecorder recorder(mDir, "data");
    Log::Capture capture;
    bool failed = false;
    EXPECT_TRUE(recorder.Read(&failed).empty());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(capture.Contains("cannot read"));

    int64_t position = -1;
    EXPECT_FALSE(recorder.Write(Bytes{1}, 0, 1, position));
    EXPECT_EQ(position, -1) << "a failed write leaves the position alone";
}

TEST_F(ByteFileRecorderFile, FailedWriteIsReportedAndTheNextWriteReopens) {
    std::filesystem::create_symlink("/dev/full", mDir / "data");  // every write fails: no space
    ByteFileRecorder recorder(mDir, "data");
    Log::Capture capture;
    int64_t position = -1;
    EXPECT_FALSE(recorder.Write(Bytes{1, 2}, 0, 2, position));
    EXPECT_TRUE(capture.Contains("cannot write"));

    std::filesystem::remove(mDir / "data");
    position = -1;
    EXPECT_TRUE(recorder.Write(Bytes{1, 2}, 0, 2, position));
    EXPECT_EQ(ReadFileBytes(mDir / "data"), (Bytes{1, 2}));
}
