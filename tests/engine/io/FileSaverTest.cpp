#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/io/Base64.h"
#include "engine/io/FileSaver.h"

namespace kubrin {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("kubrin-saver-" + std::to_string(::getpid()));
    TempDir() { fs::remove_all(path); }
    ~TempDir() { fs::remove_all(path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WaitFor(FileSaver& saver) {
    while (saver.keepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(FileSaver, WritesTheWholeFileIntoANewFolder) {
    TempDir dir;
    const fs::path target = dir.path / "a" / "b" / "model.bundle";
    FileSaver saver(target, std::vector<uint8_t>(10000, 7));
    WaitFor(saver);
    EXPECT_TRUE(saver.Succeeded()) << saver.Error();
    EXPECT_EQ(Read(target), std::string(10000, '\7'));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b", "model.bundle"}));   // no temporary left
}

// A write that fails midway (the file size limit stops it after 4 KiB) leaves
// no partial file: a new target stays absent, an older complete one stays as it was.
TEST(FileSaver, AWriteThatFailsMidwayLeavesNothingUnderTheFinalName) {
    TempDir dir;
    fs::create_directories(dir.path);
    const fs::path fresh = dir.path / "fresh.bin", old = dir.path / "old.bin";
    std::ofstream(old) << "complete";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string freshError, oldError;
    const bool freshOk = FileSaver::WriteAtomically(fresh, std::vector<uint8_t>(20000, 1), freshError);
    const bool oldOk = FileSaver::WriteAtomically(old, std::vector<uint8_t>(20000, 1), oldError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(freshOk);
    EXPECT_FALSE(oldOk);
    EXPECT_NE(freshError.find("failed after 4096 of 20000 bytes"), std::string::npos) << freshError;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(Read(old), "complete");
    // Once there is room again the same write succeeds.
    EXPECT_TRUE(FileSaver::WriteAtomically(fresh, std::vector<uint8_t>(20000, 1), freshError)) << freshError;
    EXPECT_EQ(fs::file_size(fresh), 20000u);
}

TEST(FileSaver, AFolderThatCannotBeMadeIsAnError) {
    TempDir dir;
    fs::create_directories(dir.path);
    std::ofstream(dir.path / "file") << "x";
    FileSaver saver(dir.path / "file" / "inside.bin", {1, 2, 3});
    WaitFor(saver);
    EXPECT_FALSE(saver.Succeeded());
    EXPECT_NE(saver.Error().find("cannot make the folder"), std::string::npos) << saver.Error();
}

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"{}", "e30="},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(Base64::Encode(text), encoded) << text;
}

}  // namespace
}  // namespace kubrin
