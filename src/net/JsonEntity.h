#pragma once
// JsonEntity: records that map to JSON objects field by field, by name.
//
//   struct VersionInfo : JsonEntity<VersionInfo> {
//       std::string version_name;
//       int32_t version_number = 0;
//       JsonFieldList JsonFields() { return {{"version_name", &version_name}, {"version_number", &version_number}}; }
//   };
//   std::optional<VersionInfo> v = VersionInfo::FromJson(R"({"version_name":"1.2"})");
//   v->ToString();   // {"version_name":"1.2","version_number":0}   (fields in declaration order)
//
// FromJson: keys the record has not got are ignored; a field whose key is
// missing, or whose value is of another type (or out of range), keeps its
// default. Text that is not a JSON object gives no record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kubrin {

struct JsonField {
    const char* name;
    std::variant<std::string*, int32_t*, int64_t*, bool*, float*, double*> target;
};
using JsonFieldList = std::vector<JsonField>;

namespace detail {
bool ReadJsonFields(std::string_view text, const JsonFieldList& fields);
std::string WriteJsonFields(const JsonFieldList& fields);
}  // namespace detail

template <class T>
class JsonEntity {
public:
    static std::optional<T> FromJson(std::string_view text) {
        T record;
        if (!detail::ReadJsonFields(text, record.JsonFields())) return std::nullopt;
        return record;
    }
    std::string ToString() const {
        // JsonFields hands out pointers for reading and writing; here they are only read.
        return detail::WriteJsonFields(const_cast<T&>(static_cast<const T&>(*this)).JsonFields());
    }
};

}  // namespace kubrin
