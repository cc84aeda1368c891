// The models we ship: every source under content/models packs and verifies,
// stays within the shipped set's bounds, and matches the committed bundle in
// data/models; every row of the models_config sheet names a bundle there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "PackTestUtil.h"
#include "Packer.h"
#include "Verify.h"
#include "engine/io/Md5.h"

namespace kubrin::pack {
namespace {

// Holds the model sources, the committed bundles and the config sheet against each other. The
// first test packs each source afresh into a temporary folder and compares its counts with the
// committed bundle of the same id; the second walks the sheet's rows to their bundles, then the
// sources back to the rows. Both take their paths from the two constants here and their source
// list from Sources().
const std::filesystem::path kData = KUBRIN_SOURCE_DATA_DIR;
// This relies on kData being initialised first, as it is by standing above in the same file, and
// on its path having no trailing slash, since parent_path would then remove only the slash.
const std::filesystem::path kContent = kData.parent_path() / "content" / "models";

std::vector<std::filesystem::path> Sources() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(kContent))
        if (e.path().extension() == ".kvox") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ShippedModels, EachPacksVerifiesAndMatchesItsCommittedBundle) {
    const auto sources = Sources();
    // An empty folder would let the loop below pass without checking anything.
    ASSERT_GE(sources.size(), 12u);
    test::TempDir dir;
    int animated = 0;
    for (const auto& source : sources) {
        PackOptions o;
        o.outDir = dir.Path();
        // No id is set, so it comes from the source's file name and also names the committed
        // bundle below.
        const PackSummary s = Packer(o).PackFile(source);
        ASSERT_TRUE(s.ok) << source << ": " << s.error;
        EXPECT_GE(s.voxels, 200) << s.id;
        EXPECT_LE(s.voxels, 3000) << s.id;
        EXPECT_GE(s.colours, 5) << s.id;
        EXPECT_LE(s.colours, 25) << s.id;
        if (s.frames > 1) ++animated;
        const VerifySummary fresh = VerifyBundle(s.bundle);
        ASSERT_TRUE(fresh.ok) << fresh.error;
        EXPECT_EQ(fresh.voxels, s.voxels);
        EXPECT_EQ(fresh.palettes, s.colours + 1);
        // The committed bundle is this source packed (./kubrin pack after an edit).
        const auto shipped = kData / "models" / (s.id + ".bundle");
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " is missing: run ./kubrin pack";
        const VerifySummary committed = VerifyBundle(shipped);
        ASSERT_TRUE(committed.ok) << committed.error;
        // The comparison goes by counts of voxels, palettes and frames, not by bytes.
        EXPECT_EQ(committed.voxels, s.voxels) << s.id << ": data/models is stale, run ./kubrin pack";
        EXPECT_EQ(committed.palettes, s.colours + 1) << s.id << ": data/models is stale, run ./kubrin pack";
        EXPECT_EQ(committed.animationFrames, s.frames) << s.id;
        EXPECT_TRUE(committed.thumbnail) << s.id;
    }
    EXPECT_GE(animated, 2);
}

TEST(ShippedModels, SheetRowsNameBundlesThatExist) {
    std::ifstream in(kData / "Excel2Json" / "models_config.json");
    ASSERT_TRUE(in) << "data/Excel2Json/models_config.json is missing";
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
    // the next check.
    const auto sheet = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(sheet.is_object() && sheet.contains("excel") && sheet["excel"].is_array());
    std::set<std::string> rows;
    for (const auto& row : sheet["excel"]) {
        ASSERT_TRUE(row.contains("pkgname") && row["pkgname"].is_string());
        const std::string id = row["pkgname"].get<std::string>();
        EXPECT_TRUE(IsValidModelId(id)) << id;
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(rows.insert(id).second) << id << " listed twice";
        const auto bundle = kData / "models" / (id + ".bundle");
        ASSERT_TRUE(std::filesystem::exists(bundle)) << id;
        // An MD5, where the sheet gives one, is the bundle's.
        if (!row.value("versionName", "").empty()) {
            // Rows with a missing or empty versionName do not get here.
            EXPECT_EQ(row["versionName"], Md5::OfFile(bundle)) << id;
        }
        for (const char* key : {"preview", "price", "downurl", "mapid", "unLockType", "contentConfigInfo"})
            EXPECT_TRUE(row.contains(key)) << id << " lacks " << key;
    }
    // The reverse direction: each source needs a row. stem() drops only the last extension, so
    // 12.block.kvox gives 12.block.
    for (const auto& source : Sources()) EXPECT_TRUE(rows.count(source.stem().string())) << source << " has no row";
}

}  // namespace
}  // namespace kubrin::pack
