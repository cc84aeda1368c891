#pragma once
// ServerAddresses: where the game's web services are.
//
//   resourceServer   the catalog and favourites (the "phead"-signed calls)
//   versionService   the latest release ("/api/v1/product/versions")
//   timeService      the public time stamp ("/cgi-bin/gts/time5a.pr?a=1")
//
// Each starts as its build setting (CMake cache variables
// KUBRIN_RESOURCE_SERVER_URL, KUBRIN_VERSION_SERVICE_URL,
// KUBRIN_TIME_SERVICE_URL), empty by default. Empty means "the embedded
// content server": the app starts it and Set()s its http://127.0.0.1:PORT
// for all three. `--server URL` sets all three to one base instead, and the
// embedded server is then not started. Addresses are bases without a
// trailing "/"; each call appends its own path.
#include <string>

namespace kubrin {

struct ServerAddresses {
    std::string resourceServer;
    std::string versionService;
    std::string timeService;

    static const ServerAddresses& Get();
    static void Set(ServerAddresses addresses);   // trailing "/" are dropped
    static void SetAll(const std::string& base);   // the same base for all three
    // True when every address is known (from the build, --server or Set);
    // false means the embedded server has to provide them.
    static bool IsConfigured();
    static ServerAddresses BuildDefaults();
};

}  // namespace kubrin
