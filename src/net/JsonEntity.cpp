#include "net/JsonEntity.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace kubrin::detail {

namespace {

template <class Int>
void ReadInteger(const nlohmann::json& value, Int* out) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto v = value.get<uint64_t>();
            if (v <= uint64_t(std::numeric_limits<Int>::max())) *out = Int(v);
        } else {
            const auto v = value.get<int64_t>();
            if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max()) *out = Int(v);
        }
    }
}

struct Reader {
    const nlohmann::json& value;
    void operator()(std::string* out) const {
        if (value.is_string()) *out = value.get<std::string>();
    }
    void operator()(int32_t* out) const { ReadInteger(value, out); }
    void operator()(int64_t* out) const { ReadInteger(value, out); }
    void operator()(bool* out) const {
        if (value.is_boolean()) *out = value.get<bool>();
    }
    void operator()(float* out) const {
        if (value.is_number()) *out = value.get<float>();
    }
    void operator()(double* out) const {
        if (value.is_number()) *out = value.get<double>();
    }
};

}  // namespace

bool ReadJsonFields(std::string_view text, const JsonFieldList& fields) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    for (const JsonField& field : fields) {
        auto it = j.find(field.name);
        if (it != j.end()) std::visit(Reader{*it}, field.target);
    }
    return true;
}

std::string WriteJsonFields(const JsonFieldList& fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const JsonField& field : fields)
        std::visit([&](auto* p) { j[field.name] = *p; }, field.target);
    // Invalid UTF-8 in a string field is replaced rather than thrown on.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kubrin::detail
