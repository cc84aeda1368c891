// Fuzzes the record file reader: any bytes on disk must open without a crash,
// leave a file of whole records behind, take a new record and an in-place
// rewrite, and read back exactly what was kept plus those two writes.
#include <map>
#include <tuple>

#include "FuzzSupport.h"
#include "engine/runtime/Log.h"
#include "game/records/ModelRecordManager.h"

using namespace kubrin;

namespace {
using Fields = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // total, filled, flags, position

std::map<int32_t, Fields> Snapshot(const ModelRecordManager& manager) {
    std::map<int32_t, Fields> out;
    for (const auto& r : manager.GetAllRecords()) {
        bool fresh = out.emplace(r->id, Fields{r->voxelTotal, r->voxelFilled, r->flags, r->position}).second;
        KUBRIN_FUZZ_REQUIRE(fresh, "id %d listed twice", r->id);
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::Capture quiet;
    const auto dir = fuzz::FreshDir();
    const auto file = dir / ModelRecordManager::FILE_NAME;
    fuzz::WriteFile(file, data, size);

    std::map<int32_t, Fields> kept;
    int32_t added = 0;
    {
        ModelRecordManager manager(dir);
        kept = Snapshot(manager);
        KUBRIN_FUZZ_REQUIRE(manager.Version() >= 1, "version %d", manager.Version());
        KUBRIN_FUZZ_REQUIRE(fuzz::FileSize(file) == 12 + 16 * kept.size(), "file of %ju bytes for %zu records",
                            fuzz::FileSize(file), kept.size());
        while (kept.count(added)) ++added;
        auto record = manager.GetRecord(added);
        record->voxelTotal = 77;
        KUBRIN_FUZZ_REQUIRE(manager.SaveRecord(*record), "append failed");
        KUBRIN_FUZZ_REQUIRE(record->position == static_cast<int32_t>(12 + 16 * kept.size()), "appended at %d",
                            record->position);
        kept[added] = Fields{77, 0, 0, record->position};
        if (kept.size() > 1) {
            auto first = manager.GetAllRecords().front();
            first->flags ^= ModelRecord::FLAG_CHARGED;
            KUBRIN_FUZZ_REQUIRE(manager.SaveRecord(*first), "rewrite failed");
            std::get<2>(kept[first->id]) = first->flags;
        }
    }
    ModelRecordManager again(dir);
    KUBRIN_FUZZ_REQUIRE(Snapshot(again) == kept, "records changed across a reopen");
    return 0;
}
