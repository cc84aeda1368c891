#pragma once
// The served catalog: models, modules and the files behind them, read once
// from a content folder (catalog.json, bundles/, previews/, banners/ and
// releases.json) and checked as a whole, so a request never meets a
// half-valid catalog.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kubrin::server {

struct CatalogModel {
    std::string id;            // "2001.fox"
    std::string pkgname;       // "com.tessarine.2001.fox"
    std::string mapid;         // the favourites key
    std::string bundlePath;    // relative to the content folder: "bundles/2001.fox.bundle"
    std::string previewPath;   // "previews/2001.fox.png"
    std::string price;
    int unLockType = 0;
    std::vector<std::string> tags;
    std::string md5;           // of the bundle file as it is on disk
};

struct CatalogModule {
    std::string id;
    std::string name;          // English, and for any language without its own
    std::map<std::string, std::string> names;   // by language code: "ja", "pt-BR"
    std::string bannerPath;    // empty when the module has no banner
    std::vector<std::string> childIds;
    std::vector<std::string> contentIds;
};

struct StaticFile {
    std::string bytes;
    std::string contentType;
    std::string etag;          // quoted, from the MD5 of the bytes
};

// "pt-BR", "pt_br" or "PT" into "pt" and "BR" ("" without a region); false
// for text that is no language code.
bool SplitLanguageCode(std::string_view code, std::string& language, std::string& region);

class Catalog {
public:
    // Nothing on any fault, with `error` naming the file and the entry.
    static std::shared_ptr<const Catalog> Load(const std::filesystem::path& contentDir, std::string& error,
                                               const std::filesystem::path& releasesFile = {});

    // Follows the aliases (a promotion id that shares another's contents).
    const CatalogModule* FindModule(const std::string& id) const;
    const CatalogModel* FindModel(const std::string& id) const;
    const CatalogModel* FindByMapid(const std::string& mapid) const;
    // By the path of its address ("/bundles/2001.fox.bundle"); only files
    // the catalog names are served.
    const StaticFile* FindFile(const std::string& urlPath) const;
    // The version service's answer, a VersionInfo object's JSON text.
    const std::string& ReleaseJson() const { return mReleaseJson; }
    size_t ModelCount() const { return mModels.size(); }
    std::vector<std::string> ModelIds() const;
    // Every module id a request may name: the modules and the aliases.
    std::vector<std::string> RequestableModuleIds() const;
    size_t ModuleCount() const { return mModules.size(); }
    // Every language code some module has a name in, sorted.
    std::vector<std::string> NameLanguages() const;

private:
    std::unordered_map<std::string, CatalogModel> mModels;
    std::unordered_map<std::string, std::string> mMapidToModel;
    std::unordered_map<std::string, CatalogModule> mModules;
    std::unordered_map<std::string, std::string> mAliases;
    std::unordered_map<std::string, StaticFile> mFiles;
    std::string mReleaseJson;
};

}  // namespace kubrin::server
