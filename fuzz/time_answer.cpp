// Fuzzes the reading of the time service's answer: any text reads without a
// crash; a stamp read is a whole non-negative number that the answer spells
// after its first two characters.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "net/TimeUtil.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int64_t> stamp = TimeUtil::ParseServiceTime(text);
    if (!stamp) return 0;
    KUBRIN_FUZZ_REQUIRE(*stamp >= 0, "negative stamp %lld", static_cast<long long>(*stamp));
    const std::string back = std::to_string(*stamp);
    const std::string_view digits = text.substr(2);
    // Leading zeros aside, the digits are the number.
    const auto first = digits.find_first_not_of('0');
    KUBRIN_FUZZ_REQUIRE(first == std::string_view::npos ? *stamp == 0 : digits.substr(first) == back,
                        "stamp %s from answer %.*s", back.c_str(), int(size), reinterpret_cast<const char*>(data));
    return 0;
}
