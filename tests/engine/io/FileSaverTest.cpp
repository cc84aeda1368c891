/*
 * Saves bytes to disk in two ways: through a FileSaver object, polled with keepWaiting until done
 * and then asked for its result, and through the static WriteAtomically, which returns its result
 * directly. The saving tests work in a temporary folder and list or read it back, so that a stray
 * or partial file shows up.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/io/Base64.h"
#include "engine/io/FileSaver.h"
#include "host/HostTestDir.h"

namespace kubrin {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no specified order. Folders are listed too, at every
// depth, so comparing the whole list also catches a file that should not be there.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
using TempDir = kubrin::testing::TestDir;

using kubrin::testing::ReadText;

void WaitFor(FileSaver& saver) {
    while (saver.keepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(FileSaver, WritesTheWholeFileIntoANewFolder) {
    TempDir dir;
    const fs::path target = dir.Path() / "a" / "b" / "model.bundle";
    FileSaver saver(target, std::vector<uint8_t>(10000, 7));
    WaitFor(saver);
    EXPECT_TRUE(saver.Succeeded()) << saver.Error();
    EXPECT_EQ(ReadText(target), std::string(10000, '\7'));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "b", "model.bundle"}));   // no temporary left
}

// A write that fails midway (the file size limit stops it after 4 KiB) leaves
// no partial file: a new target stays absent, an older complete one stays as it was.
TEST(FileSaver, AWriteThatFailsMidwayLeavesNothingUnderTheFinalName) {
    TempDir dir;
    const fs::path fresh = dir.Path() / "fresh.bin", old = dir.Path() / "old.bin";
    std::ofstream(old) << "complete";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write call fails with an error instead, which the saver can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the saved value can be put back
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string freshError, oldError;
    // Results are kept and checked only after the limit is restored, because it holds for every
    // file the process writes.
    const bool freshOk = FileSaver::WriteAtomically(fresh, std::vector<uint8_t>(20000, 1), freshError);
    const bool oldOk = FileSaver::WriteAtomically(old, std::vector<uint8_t>(20000, 1), oldError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(freshOk);
    EXPECT_FALSE(oldOk);
    EXPECT_NE(freshError.find("failed after 4096 of 20000 bytes"), std::string::npos) << freshError;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(ReadText(old), "complete");
    // Once there is room again the same write succeeds.
    EXPECT_TRUE(FileSaver::WriteAtomically(fresh, std::vector<uint8_t>(20000, 1), freshError)) << freshError;
    EXPECT_EQ(fs::file_size(fresh), 20000u);
}

TEST(FileSaver, AFolderThatCannotBeMadeIsAnError) {
    TempDir dir;
    // A regular file takes the place where the target's folder would have to be.
    std::ofstream(dir.Path() / "file") << "x";
    FileSaver saver(dir.Path() / "file" / "inside.bin", {1, 2, 3});
    WaitFor(saver);
    EXPECT_FALSE(saver.Succeeded());
    EXPECT_NE(saver.Error().find("cannot make the folder"), std::string::npos) << saver.Error();
}

TEST(Base64, EncodesWithPadding) {
    // The last case reaches both special characters: 0xFB 0xFF splits into the sextets 62, 63 and
    // 60, giving "+/8" and one pad.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"{}", "e30="},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(Base64::Encode(text), encoded) << text;
}

}  // namespace
}  // namespace kubrin
