/*
 * Checks that a data folder has one lock holder at a time: a second Acquire returns null and
 * explains why, and destroying the first handle frees the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "host/HostTestDir.h"
#include "engine/storage/DataDirectoryLock.h"

using namespace kubrin;

TEST(DataDirectoryLockTest, ASecondHolderIsRefusedWithTheFolderNamedUntilTheFirstLetsGo) {
    kubrin::testing::TestDir dir;
    const auto folder = dir / "data";   // made by the lock
    std::string error;
    auto first = DataDirectoryLock::Acquire(folder, error);
    ASSERT_NE(first, nullptr) << error;

    std::string refused;
    EXPECT_EQ(DataDirectoryLock::Acquire(folder, refused), nullptr);
    EXPECT_NE(refused.find(folder.string()), std::string::npos) << refused;
    // Both attempts come from this process, so the holder named is its own pid.
    EXPECT_NE(refused.find("process " + std::to_string(getpid())), std::string::npos) << refused;

    // Another folder is free meanwhile.
    EXPECT_NE(DataDirectoryLock::Acquire(dir / "other", error), nullptr);

    first.reset();
    EXPECT_NE(DataDirectoryLock::Acquire(folder, error), nullptr) << error;
}
