#include "net/ServerAddresses.h"

#include <optional>

#include "engine/runtime/Singletons.h"

#ifndef KUBRIN_RESOURCE_SERVER_URL
#define KUBRIN_RESOURCE_SERVER_URL ""
#endif
#ifndef KUBRIN_VERSION_SERVICE_URL
#define KUBRIN_VERSION_SERVICE_URL ""
#endif
#ifndef KUBRIN_TIME_SERVICE_URL
#define KUBRIN_TIME_SERVICE_URL ""
#endif

namespace kubrin {

namespace {

std::optional<ServerAddresses> sAddresses;   // the build's until Set

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

ServerAddresses ServerAddresses::BuildDefaults() {
    return {WithoutTrailingSlash(KUBRIN_RESOURCE_SERVER_URL), WithoutTrailingSlash(KUBRIN_VERSION_SERVICE_URL),
            WithoutTrailingSlash(KUBRIN_TIME_SERVICE_URL)};
}

const ServerAddresses& ServerAddresses::Get() {
    if (!sAddresses) sAddresses = BuildDefaults();
    return *sAddresses;
}

void ServerAddresses::Set(ServerAddresses addresses) {
    addresses.resourceServer = WithoutTrailingSlash(std::move(addresses.resourceServer));
    addresses.versionService = WithoutTrailingSlash(std::move(addresses.versionService));
    addresses.timeService = WithoutTrailingSlash(std::move(addresses.timeService));
    sAddresses = std::move(addresses);
    Singletons::Register(&sAddresses, [] { sAddresses.reset(); });
}

void ServerAddresses::SetAll(const std::string& base) {
    Set({base, base, base});
}

bool ServerAddresses::IsConfigured() {
    const ServerAddresses& a = Get();
    return !a.resourceServer.empty() && !a.versionService.empty() && !a.timeService.empty();
}

}  // namespace kubrin
