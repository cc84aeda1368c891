#pragma once
// VersionApiService: asks the version service for the latest release.
//
//   VersionApiService service;
//   service.RequestVersionInfo([](bool ok, const VersionApiService::VersionInfo& info) { ... });
//
// GET <version service>/api/v1/product/versions?channel=200&product_id=1636
//     &version_number=<host version code - 1>&country=<host>&lang=<host>
// (arguments with an empty value are left out). A 200 answer that reads as
// a VersionInfo object is success; anything else is failure.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "net/JsonEntity.h"
#include "net/StringMap.h"

namespace kubrin {

class VersionApiService {
public:
    static constexpr const char* URI = "/api/v1/product/versions";
    static constexpr const char* DEFAULT_BUYCHANNEL = "200";
    static constexpr const char* PRODUCT_ID = "1636";
    static constexpr const char* TAG = "VersionApiService";

    struct VersionInfo : JsonEntity<VersionInfo> {
        std::string version_name;
        int32_t version_number = 0;   // the version code
        std::string detail;           // release notes
        std::string extra;            // JSON text
        bool IsEmpty() const { return version_name.empty() && version_number == 0; }
        JsonFieldList JsonFields() {
            return {{"version_name", &version_name}, {"version_number", &version_number}, {"detail", &detail},
                    {"extra", &extra}};
        }
    };

    using OnVersionInfo = std::function<void(bool success, const VersionInfo& info)>;

    void RequestVersionInfo(OnVersionInfo action);
    // The query, built from the host on first use and kept.
    static const StringMap& Args();
    // A 200 answer's body as a VersionInfo; none when it is not a JSON object.
    static std::optional<VersionInfo> ParseAnswer(std::string_view body);

private:
    static std::optional<StringMap> mArgs;
};

}  // namespace kubrin
