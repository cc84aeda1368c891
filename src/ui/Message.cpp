/*
 * Converts messages between their JSON text and the struct. Reading is lenient, field by field: a
 * bad field is logged and keeps its default while the others are still read. Writing always gives
 * all four keys.
 */
#include "ui/Message.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"

namespace kubrin {

namespace {

constexpr const char* kLabel = "Message";

// An int32 field: integral numbers in range; anything else is refused.
void ReadInt(const nlohmann::json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    // Absent and null both leave the default in place, without a warning.
    if (it == object.end() || it->is_null()) return;
    if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            out = int32_t(v);
            return;
        }
    } else if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v <= uint64_t(std::numeric_limits<int32_t>::max())) {
            out = int32_t(v);
            return;
        }
    }
    // Reached by text, by fractions and by integers out of range, such as 3000000000.
    Log::Warning(kLabel, std::string("ignoring \"") + key + "\": not a 32-bit integer: " + it->dump());
}

}  // namespace

Message Message::Obtain(std::string_view msgString) {
    Message m;
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // check below covers both broken JSON and valid JSON of another kind.
    nlohmann::json object = nlohmann::json::parse(msgString, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        Log::Warning(kLabel, "not a JSON object: " + std::string(msgString.substr(0, 200)));
        return m;
    }
    ReadInt(object, "what", m.what);
    ReadInt(object, "arg1", m.arg1);
    ReadInt(object, "arg2", m.arg2);
    if (auto it = object.find("extra"); it != object.end() && !it->is_null()) {
        if (it->is_string())
            m.extra = it->get<std::string>();
        else if (it->is_number() || it->is_boolean())
            m.extra = it->dump();  // a host that sent a bare number means its text
        else
            Log::Warning(kLabel, "ignoring \"extra\": not text: " + it->dump());
    }
    return m;
}

std::string Message::ToJson() const {
    // Each pair starting with a string makes the library build an object here, not an array. The
    // null for extra is replaced only when there is text.
    nlohmann::json object = {{"what", what}, {"arg1", arg1}, {"arg2", arg2}, {"extra", nullptr}};
    if (!extra.empty()) object["extra"] = extra;
    // Replace bad UTF-8 instead of throwing: the text came from somewhere else.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kubrin
