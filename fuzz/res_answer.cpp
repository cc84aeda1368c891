// Fuzzes the judging of resource-server answers: any body, under any HTTP
// code, must be judged without a crash; an accepted answer was a 200 and
// its payload is JSON text again.
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "engine/runtime/Log.h"
#include "net/ResAnswer.h"

using namespace kubrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Log::Capture quiet(true);   // the judge logs every refusal
    quiet.Clear();
    if (size < 1) return 0;
    const int32_t code = data[0] % 4 == 0 ? 404 : 200;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const ResAnswer answer = ResAnswer::Judge({code, body});
    if (answer.accepted) {
        KUBRIN_FUZZ_REQUIRE(code == 200, "accepted under http code %d", code);
        if (!answer.data.empty())
            KUBRIN_FUZZ_REQUIRE(!nlohmann::json::parse(answer.data, nullptr, false).is_discarded(),
                                "payload is not JSON: %s", answer.data.c_str());
    }
    return 0;
}
