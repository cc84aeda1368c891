#pragma once
// The content server's answers: the catalog's modules and the players'
// favourites (inside the resource server's envelope), the version service,
// the time service, and the catalog's bundles and pictures as files.
//
//   GET /plinthavo/rest/store/module/<id>?pageId=0&phead=...
//   GET /plinthavo/rest/account/collection?type=1|2&mapid=<mapid>&phead=...
//   GET /plinthavo/rest/account/collection/list?phead=...
//   GET /api/v1/product/versions?...          a bare VersionInfo object
//   GET /cgi-bin/gts/time5a.pr?a=1            "t=" then ms since 1970 UTC
//   GET|HEAD /bundles/<file>, /previews/<file>, /banners/<file>
#include "Catalog.h"
#include "FavouriteStore.h"
#include "HttpTypes.h"
#include "RequestCheck.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kubrin::server {

struct ContentServiceOptions {
    // Where players reach this server ("http://127.0.0.1:8631"); the files'
    // addresses in answers start with it. Never taken from the Host header,
    // which the caller controls.
    std::string baseUrl;
    std::function<int64_t()> nowMs;   // default: the system clock
    RequestLimits limits;
};

class ContentService {
public:
    ContentService(std::shared_ptr<const Catalog> catalog, std::shared_ptr<FavouriteStore> store,
                   ContentServiceOptions options);

    HttpAnswer Handle(const HttpQuery& query) const;

private:
    HttpAnswer Resource(const HttpQuery& query, std::string_view path) const;
    HttpAnswer Module(const CheckedRequest& request, const std::string& moduleId) const;
    HttpAnswer Collect(const CheckedRequest& request) const;
    HttpAnswer CollectedList(const CheckedRequest& request) const;
    HttpAnswer File(const HttpQuery& query, const StaticFile& file) const;

    // An answer made once, with holes for what differs per player: each
    // piece is JSON text followed by the favourite count and state of its
    // mapid (none for the last piece).
    using Template = std::vector<std::pair<std::string, std::string>>;
    void Prepare();
    // The answers' language for a request: an index into mLanguages.
    size_t LanguageOf(const CheckedRequest& request) const;

    // Module answers come in every language the catalog names its modules
    // in; the first, "", is English (each module's "moduleName").
    std::vector<std::string> mLanguages;
    std::unordered_map<std::string, size_t> mLanguageIndex;
    // By the id asked for (aliases included), then by language.
    std::unordered_map<std::string, std::vector<Template>> mModuleAnswers;
    std::unordered_map<std::string, Template> mItemEntries;     // by mapid
    std::shared_ptr<const Catalog> mCatalog;
    std::shared_ptr<FavouriteStore> mStore;
    ContentServiceOptions mOptions;
};

}  // namespace kubrin::server
