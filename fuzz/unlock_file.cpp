// Fuzzes the unlocked-models reader: any bytes must open without a crash,
// list each id once, take a new unlock, and read back the same list plus it.
#include <set>

#include "FuzzSupport.h"
#include "engine/runtime/Log.h"
#include "game/records/UnlockModelData.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::Capture quiet;
    const auto dir = fuzz::FreshDir();
    fuzz::WriteFile(dir / UnlockModelData::FILE_NAME, data, size);

    std::vector<std::string> ids;
    {
        UnlockModelData unlocks(dir);
        ids = unlocks.UnlockIDs();
        KUBRIN_FUZZ_REQUIRE(std::set<std::string>(ids.begin(), ids.end()).size() == ids.size(), "repeated id");
        KUBRIN_FUZZ_REQUIRE(unlocks.Version() >= 1, "version %d", unlocks.Version());
        std::string added = "fuzz.new";
        while (unlocks.isUnlock(added)) added += "+";
        KUBRIN_FUZZ_REQUIRE(unlocks.UnlockNew(added), "unlock write failed");
        ids.push_back(added);
        unlocks.Destory();
    }
    UnlockModelData again(dir);
    KUBRIN_FUZZ_REQUIRE(again.UnlockIDs() == ids, "list changed across a reopen (%zu ids, %zu expected)",
                        again.UnlockIDs().size(), ids.size());
    return 0;
}
