#pragma once
// The served catalog: a catalog source folder (catalog.json, models/<id>.kvox,
// banners/*.svg) packed into what the content server reads.
//
//   CatalogSource src;
//   ReadCatalogSource("content/catalog", src, error);      // parsed and checked
//   CatalogPacker packer(&thumbnails);                      // null: bundles without thumbnails, no previews
//   CatalogResult r = packer.Pack(src, "content/served");   // bundles/, previews/, catalog.json
//
// The output folder, as the server reads it:
//   catalog.json                   {"version", "models", "modules", "aliases"} (README in content/catalog)
//   bundles/<id>.bundle            one per model
//   previews/<id>.png              the bundle's thumbnail, the picture a tile shows
//   banners/<stem>.png             rendered from banners/<stem>.svg by the pack step (not here)
// Bundles and previews of models no longer in the catalog are removed, so the
// folder holds exactly what catalog.json names.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Packer.h"

namespace kubrin::pack {

struct CatalogModel {
    std::string id;                  // "2001.fox"
    std::string price = "0";         // decimal coins; "0" unless bought with coins
    int unLockType = 2;              // 0 coins, 1 rewarded video, anything else open
    std::vector<std::string> tags;   // "New", ...; "Anim" is added for models with frames
    std::string category;            // the module whose contents list the model as its category
};

struct CatalogModule {
    std::string moduleId;            // decimal digits
    std::string moduleName;          // English, and the name in any language not below
    std::vector<std::pair<std::string, std::string>> moduleNames;   // language code ("ja", "pt-BR") -> name
    std::string banner;              // source SVG, relative to the source folder; empty: none
    std::vector<std::string> childmodules;
    std::vector<std::string> contents;   // model ids
    bool hasChildmodules = false;
    bool hasContents = false;
};

struct CatalogSource {
    std::filesystem::path folder;
    std::vector<CatalogModel> models;
    std::vector<CatalogModule> modules;
    std::vector<std::pair<std::string, std::string>> aliases;   // module id -> module id it stands for

    std::filesystem::path ModelSource(const CatalogModel& m) const { return folder / "models" / (m.id + ".kvox"); }
};

// Parses catalog.json text and checks it whole: every reference resolves,
// prices are plain decimal coin counts, ids are unique. The first fault
// comes back in error, naming the entry.
bool ParseCatalogSource(std::string_view text, CatalogSource& out, std::string& error);
// Reads <folder>/catalog.json and also checks that every model source and
// banner file exists.
bool ReadCatalogSource(const std::filesystem::path& folder, CatalogSource& out, std::string& error);

// "banners/103970.png" for the source banner "banners/103970.svg".
std::string ServedBannerPath(const std::string& sourceBanner);

struct CatalogResult {
    bool ok = false;
    std::string error;                 // a catalog-wide fault (the models' own are in their summaries)
    std::vector<PackSummary> models;   // in catalog order
    int refused = 0;
};

class CatalogPacker {
public:
    explicit CatalogPacker(ThumbnailRenderer* thumbnails = nullptr, int thumbSize = 256)
        : mThumbnails(thumbnails), mThumbSize(thumbSize) {}

    // Called after each model with its place in the catalog (from 0) and the count.
    std::function<void(size_t, size_t, const PackSummary&)> onModel;

    CatalogResult Pack(const CatalogSource& source, const std::filesystem::path& outDir);

private:
    ThumbnailRenderer* mThumbnails;
    int mThumbSize;
};

}  // namespace kubrin::pack
