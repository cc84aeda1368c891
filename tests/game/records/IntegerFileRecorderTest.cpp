/*
 * Pins down how IntegerFileRecorder keeps lists of integers, one file per name, as little-endian
 * items of 1, 2 or 4 bytes. The tests append through the recorder and then look at the outcome as
 * raw bytes on disk, as the list Read decodes, or both. Further cases plant a torn file or make a
 * write fail, and check that the items already there stay whole and aligned. A file name has to be
 * set before an append can succeed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "RecordTestUtil.h"
#include "engine/runtime/Log.h"
#include "game/records/IntegerFileRecorder.h"

using namespace kubrin;
using namespace kubrin::testing;

TEST(IntegerFileRecorderConstruction, AcceptsOnlyOneTwoOrFourBytesPerItem) {
    for (int bytes : {1, 2, 4}) EXPECT_NO_THROW(IntegerFileRecorder("/nonexistent", bytes));
    for (int bytes : {0, 3, 8, -1}) {
        try {
            IntegerFileRecorder recorder("/nonexistent", bytes);
            ADD_FAILURE() << "accepted " << bytes;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "bytesPerItem=" + std::to_string(bytes) + " should be 1 or 2, 4.");
        }
    }
}

class IntegerFileRecorderFile : public RecordFilesTest {};

TEST_F(IntegerFileRecorderFile, FilledVoxelsAreAppendedAsUint16AndReadBackWhole) {
    IntegerFileRecorder recorder(VoxelDir(), 2);
    recorder.SetFileName("1234");
    EXPECT_TRUE(recorder.Read().empty()) << "no file yet";

    ASSERT_TRUE(recorder.Append({5, 5, 300}));  // creates FilledVoxels/ and the file
    EXPECT_EQ(ReadFileBytes(VoxelDir() / "1234"), (Bytes{5, 0, 5, 0, 0x2C, 0x01})) << "flushed at once";
    // The bounds are indexes with the end left out: 1 to 3 takes 65535 and 7, and skips the 9 and
    // the last 1.
    ASSERT_TRUE(recorder.Append({9, 65535, 7, 1}, 1, 3));
    EXPECT_EQ(ReadFileBytes(VoxelDir() / "1234"), (Bytes{5, 0, 5, 0, 0x2C, 0x01, 0xFF, 0xFF, 7, 0}));

    // Repeats and out-of-range indexes are the caller's to skip.
    EXPECT_EQ(recorder.Read(), (std::vector<int32_t>{5, 5, 300, 65535, 7}));
    ASSERT_TRUE(recorder.Append({42}));  // Read closed the handle; this reopens at the end
    EXPECT_EQ(recorder.Read(), (std::vector<int32_t>{5, 5, 300, 65535, 7, 42}));

    // Changing the name only redirects the recorder; the items under the old name stay until
    // ClearRecord runs with that name set.
    recorder.SetFileName("99");
    EXPECT_TRUE(recorder.Read().empty());
    recorder.SetFileName("1234");
    recorder.ClearRecord();
    EXPECT_FALSE(std::filesystem::exists(VoxelDir() / "1234"));
    EXPECT_TRUE(recorder.Read().empty());
    recorder.ClearRecord();  // nothing to delete: no error
}

TEST_F(IntegerFileRecorderFile, ItemsDecodeUnsignedForEveryWidth) {
    struct Case {
        int bytesPerItem;
        std::vector<int32_t> written;
        Bytes file;
        std::vector<int32_t> read;
    };
    // Only the low bytes of an item are stored. In one byte 256 + 7 becomes 7, and in two bytes -1
    // comes back as 65535; four bytes keep the whole int32_t, sign included.
    const Case cases[] = {
        {1, {1, 255, 256 + 7}, Bytes{1, 0xFF, 7}, {1, 255, 7}},
        {2, {-1, 0x12345}, Bytes{0xFF, 0xFF, 0x45, 0x23}, {65535, 0x2345}},
        {4, {-1, 0x01020304}, ByteString().I32(-1).I32(0x01020304), {-1, 0x01020304}},
    };
    for (const Case& c : cases) {
        IntegerFileRecorder recorder(VoxelDir(), c.bytesPerItem);
        std::string name = "w" + std::to_string(c.bytesPerItem);
        recorder.SetFileName(name);
        ASSERT_TRUE(recorder.Append(c.written));
        EXPECT_EQ(ReadFileBytes(VoxelDir() / name), c.file) << c.bytesPerItem;
        EXPECT_EQ(recorder.Read(), c.read) << c.bytesPerItem;
    }
}

TEST_F(IntegerFileRecorderFile, BatchesLargerThanTheBufferArriveWhole) {
    std::vector<int32_t> items(100000);
    // 7919 is odd, so the first 65536 values all differ, and a lost, repeated or swapped stretch
    // would show in the comparison.
    for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int32_t>((i * 7919) % 65536);
    IntegerFileRecorder recorder(VoxelDir(), 2);
    recorder.SetFileName("big");
    // One item goes in first, so the big batch has to start after existing data.
    ASSERT_TRUE(recorder.Append({1}));
    ASSERT_TRUE(recorder.Append(items));
    std::vector<int32_t> read = recorder.Read();
    ASSERT_EQ(read.size(), items.size() + 1);
    EXPECT_EQ(read[0], 1);
    EXPECT_TRUE(std::equal(items.begin(), items.end(), read.begin() + 1));
}

TEST_F(IntegerFileRecorderFile, PartialTrailingItemIsIgnoredThenCutBeforeTheNextAppend) {
    // Two whole items and one stray byte. Were the 9 left in place, the 300 appended below would
    // start at offset 5 and be read back out of step.
    WriteFileBytes(VoxelDir() / "7", Bytes{5, 0, 6, 0, 9});  // died inside an append
    IntegerFileRecorder recorder(VoxelDir(), 2);
    recorder.SetFileName("7");
    Log::Capture capture;
    EXPECT_EQ(recorder.Read(), (std::vector<int32_t>{5, 6}));
    ASSERT_TRUE(recorder.Append({300}));
    EXPECT_TRUE(capture.Contains("dropping a partial item"));
    EXPECT_EQ(ReadFileBytes(VoxelDir() / "7"), (Bytes{5, 0, 6, 0, 0x2C, 0x01}));
    EXPECT_EQ(recorder.Read(), (std::vector<int32_t>{5, 6, 300}));
}

TEST_F(IntegerFileRecorderFile, FailedAppendLeavesTheFileAsItWas) {
    WriteFileBytes(VoxelDir() / "7", Bytes(90, 1));
    // In a child: a file-size limit of 100 bytes lets the batch land in part
    // and then fails it, as a full disk would.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process; once ignored, the write past the limit returns an
        // error that Append can report.
        signal(SIGXFSZ, SIG_IGN);
        // The batch is 40 items of 2 bytes, so 90 + 80 = 170 bytes are wanted and only 10 of the
        // 80 fit.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        Log::Capture quiet;
        IntegerFileRecorder recorder(VoxelDir(), 2);
        recorder.SetFileName("7");
        bool appended = recorder.Append(std::vector<int32_t>(40, 3));
        // Exit code 0 means the append failed, as wanted. _exit also keeps the child from running
        // the exit handlers it inherited from the test process.
        _exit(appended ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the append should have failed";
    EXPECT_EQ(ReadFileBytes(VoxelDir() / "7"), Bytes(90, 1)) << "the landed part was not undone";
}

TEST_F(IntegerFileRecorderFile, AppendWithoutFileNameRecordsNothing) {
    IntegerFileRecorder recorder(VoxelDir(), 2);
    Log::Capture capture;
    EXPECT_FALSE(recorder.Append({1, 2}));
    EXPECT_TRUE(capture.Contains("without a file name"));
    EXPECT_TRUE(recorder.Read().empty());
}
