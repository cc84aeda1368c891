// Fuzzes the content server's reading of a resource call: the query as
// sent, the "phead" Base64 and its JSON, and the signature check. Any
// request must be judged without a crash; half the inputs carry their own
// correct signature, so the checks behind it are reached too.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/io/Base64.h"
#include "RequestCheck.h"

using namespace kubrin;
using namespace kubrin::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool signItself = !input.empty() && (input[0] & 1);
    if (!input.empty()) input.remove_prefix(1);

    // The whole input as a target; a "phead" argument decoded on its own too.
    const std::string target(input);
    const size_t mark = target.find('?');
    const std::string path = target.substr(0, mark);
    const std::string query = mark == std::string::npos ? "" : target.substr(mark + 1);
    const std::string signature = signItself ? RequestSignature("GET", path, query, "") : "0";
    const CheckResult result = CheckResourceRequest("GET", target, signature, "");
    if (result.request) {
        KUBRIN_FUZZ_REQUIRE(signItself, "accepted a request with a wrong signature");
        KUBRIN_FUZZ_REQUIRE(!result.request->player.empty(), "accepted a request without a player");
    } else {
        KUBRIN_FUZZ_REQUIRE(result.refusal.status >= 400 && result.refusal.status < 500, "refusal status %d",
                            result.refusal.status);
    }

    for (const auto& arg : ParseQuery(query)) {
        KUBRIN_FUZZ_REQUIRE(!arg.key.empty(), "empty key");
        if (const auto decoded = Base64::Decode(arg.value))
            KUBRIN_FUZZ_REQUIRE(Base64::Encode(*decoded) == arg.value, "Base64 not canonical: %s", arg.value.c_str());
    }
    return 0;
}
