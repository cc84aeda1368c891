// Fuzzes the reading of the version service's answer: any text reads
// without a crash, and what reads comes back the same after being written.
#include <string_view>

#include "FuzzSupport.h"
#include "net/VersionApiService.h"

using namespace kubrin;
using VersionInfo = VersionApiService::VersionInfo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<VersionInfo> info = VersionInfo::FromJson(text);
    if (!info) return 0;
    const std::string written = info->ToString();
    const std::optional<VersionInfo> again = VersionInfo::FromJson(written);
    KUBRIN_FUZZ_REQUIRE(again.has_value(), "written info unreadable: %s", written.c_str());
    KUBRIN_FUZZ_REQUIRE(again->ToString() == written, "info changed across a write: %s", written.c_str());
    (void)info->IsEmpty();
    return 0;
}
