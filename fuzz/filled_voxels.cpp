// Fuzzes the filled-voxel reader. The first byte picks the item width (1, 2
// or 4 bytes); the rest is the file. Reading must give every whole item,
// decoded unsigned little-endian, and a following append must read back
// behind them.
#include "FuzzSupport.h"
#include "engine/runtime/Log.h"
#include "game/records/IntegerFileRecorder.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Log::Capture quiet;
    const int widths[] = {1, 2, 4};
    const int bpi = widths[data[0] % 3];
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    const auto dir = fuzz::FreshDir() / "FilledVoxels";
    fuzz::WriteFile(dir / "1234", file, length);

    IntegerFileRecorder recorder(dir, bpi);
    recorder.SetFileName("1234");
    std::vector<int32_t> items = recorder.Read();
    KUBRIN_FUZZ_REQUIRE(items.size() == length / static_cast<size_t>(bpi), "%zu items from %zu bytes",
                        items.size(), length);
    for (size_t i = 0; i < items.size(); ++i) {
        uint32_t v = 0;
        for (int b = 0; b < bpi; ++b) v |= uint32_t(file[i * bpi + static_cast<size_t>(b)]) << (8 * b);
        KUBRIN_FUZZ_REQUIRE(static_cast<uint32_t>(items[i]) == v, "item %zu", i);
    }
    const std::vector<int32_t> more = {0, 1, 200};
    KUBRIN_FUZZ_REQUIRE(recorder.Append(more), "append failed");
    items.insert(items.end(), more.begin(), more.end());
    KUBRIN_FUZZ_REQUIRE(recorder.Read() == items, "append did not land behind the whole items");
    return 0;
}
