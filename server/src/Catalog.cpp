/*
 * Reads catalog.json, the files it names and the release information into memory, and answers
 * lookups from there without going back to the disk. Load fills one Catalog in a fixed order:
 * models with their files, then modules, which refer to models, then aliases, which refer to
 * modules. A fault in these is thrown, caught at the end of that stage and turned into a null
 * result with a message. The caller gets the finished object as const, so threads can share it
 * without a lock, and the pointers from the Find methods hold for as long as the catalog lives.
 */
#include "Catalog.h"

#include "engine/io/Md5.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace kubrin::server {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Carries only the entry and its fault; the handler in Load puts the file name in front. It is not
// a std::exception, so it needs its own catch clause.
struct LoadError {
    std::string text;
};

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // An empty file sets the fail bit on `s` and not on `in`, so it still counts as read and gives
    // an empty string.
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

// The result refers to the string inside `object`, so copy it if it must outlive the JSON. `where`
// starts the message, as in: model 2001.fox: "price" must be a string.
const std::string& String(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) throw LoadError{where + ": \"" + key + "\" must be a string"};
    return it->get_ref<const std::string&>();
}

bool IsDigits(const std::string& text) {
    // The largest unsigned 64-bit number has 20 digits, so longer text could never fit one.
    // Leading zeros are accepted.
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A model id is digits, a dot and a name: the game keys records by the number.
bool IsModelId(const std::string& id) {
    const size_t dot = id.find('.');
    if (dot == std::string::npos || dot + 1 == id.size()) return false;
    // IsDigits has to come first, because stoull throws on text without a leading number. Twenty
    // digits can still be too large; stoull then throws out_of_range, which Load reports through
    // its std::exception handler. "2001.fox" passes, "0.fox" and ".fox" do not.
    return IsDigits(id.substr(0, dot)) && std::stoull(id.substr(0, dot)) > 0;
}

// The extension is compared case by case as written, so ".PNG" gets the general type, as does
// ".bundle".
std::string ContentTypeOf(const std::string& path) {
    const auto ext = fs::path(path).extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// Catalog paths are plain relative names under one of the served folders;
// anything else (absolute, "..", odd characters) is a catalog fault.
bool IsServedPath(const std::string& path, const std::string& folder) {
    // rfind with position 0 tests the start of the text only, so this is a prefix check.
    if (path.rfind(folder + "/", 0) != 0) return false;
    const std::string name = path.substr(folder.size() + 1);
    // Refusing a leading dot rules out ".." and hidden files. The character set below has no
    // slash, so a name cannot reach into a subfolder either.
    if (name.empty() || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Names are chosen by exact match on their codes, so the catalog writes
// each code in its one spelling ("pt-BR", never "pt_br").
bool IsLanguageCode(const std::string& code) {
    // Splits the code and joins it again in its one spelling, then compares. "pt_br" becomes
    // "pt-BR", which differs from the input and is refused; "ja" and "zh-Hant" come back
    // unchanged.
    std::string language, region;
    return SplitLanguageCode(code, language, region) && code == (region.empty() ? language : language + "-" + region);
}

}  // namespace

// Everything goes into a local object that is returned only at the end, so a fault at any step
// leaves the caller with null and never with a partly filled catalog.
std::shared_ptr<const Catalog> Catalog::Load(const fs::path& contentDir, std::string& error,
                                             const fs::path& releasesFile) {
    auto catalog = std::make_shared<Catalog>();
    const fs::path file = contentDir / "catalog.json";
    try {
        std::string text;
        if (!ReadFile(file, text)) throw LoadError{"cannot read"};
        // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so
        // the next test catches it too.
        const json root = json::parse(text, nullptr, false);
        if (!root.is_object()) throw LoadError{"not a JSON object"};
        if (root.value("version", 0) != 1) throw LoadError{"\"version\" must be 1"};

        std::error_code ec;
        // Links in the folder's own path are resolved here, because addFile compares it with
        // resolved file paths. Without this, a content folder reached through a link would have
        // its files refused.
        const fs::path base = fs::canonical(contentDir, ec);
        if (ec) throw LoadError{"content folder " + contentDir.string() + ": " + ec.message()};
        auto addFile = [&](const std::string& path, const std::string& folder, const std::string& where) {
            if (!IsServedPath(path, folder))
                throw LoadError{where + ": \"" + path + "\" is not a file name under " + folder + "/"};
            // Two entries may share a file, which is then read once. The key has a leading slash
            // because FindFile is asked with the path of the address.
            if (catalog->mFiles.count("/" + path)) return;
            const fs::path full = fs::weakly_canonical(base / path, ec);
            // A link out of the folder would serve a file the catalog never meant to.
            if (ec || full.parent_path() != base / folder || !fs::is_regular_file(full))
                throw LoadError{where + ": " + path + " is not a file in " + base.string()};
            StaticFile served;
            if (!ReadFile(full, served.bytes)) throw LoadError{where + ": cannot read " + path};
            served.contentType = ContentTypeOf(path);
            // The quotes are part of an HTTP entity tag, so they are stored with it.
            served.etag = "\"" + Md5::OfText(served.bytes) + "\"";
            catalog->mFiles.emplace("/" + path, std::move(served));
        };

        // A missing list counts as an empty one. value() returns a copy, and binding it to a
        // reference keeps that copy alive through the loop.
        const auto& models = root.value("models", json::array());
        if (!models.is_array()) throw LoadError{"\"models\" must be an array"};
        for (const auto& entry : models) {
            if (!entry.is_object()) throw LoadError{"a model entry is not an object"};
            CatalogModel model;
            model.id = String(entry, "id", "model");
            const std::string where = "model " + model.id;
            if (!IsModelId(model.id)) throw LoadError{where + ": the id must be <number>.<name>"};
            model.pkgname = String(entry, "pkgname", where);
            if (model.pkgname != "com.tessarine." + model.id)
                throw LoadError{where + ": \"pkgname\" must be com.tessarine." + model.id};
            model.mapid = String(entry, "mapid", where);
            if (!IsDigits(model.mapid)) throw LoadError{where + ": \"mapid\" must be digits"};
            model.bundlePath = String(entry, "bundle", where);
            model.previewPath = String(entry, "preview", where);
            model.price = String(entry, "price", where);
            // Looked up with find and not with a default, so a model without the field is refused
            // instead of passing as type 0.
            const auto unlock = entry.find("unLockType");
            if (unlock == entry.end() || !unlock->is_number_integer())
                throw LoadError{where + ": \"unLockType\" must be an integer"};
            model.unLockType = unlock->get<int>();
            for (const auto& tag : entry.value("tags", json::array())) {
                if (!tag.is_string()) throw LoadError{where + ": tags must be strings"};
                model.tags.push_back(tag.get<std::string>());
            }
            // The bundle must be loaded before its MD5 is taken below, since that step reads the
            // bytes back from mFiles.
            addFile(model.bundlePath, "bundles", where);
            addFile(model.previewPath, "previews", where);
            // The game checks a download against this, so it comes from the
            // file itself; a stale catalog value would fail every download.
            model.md5 = Md5::OfText(catalog->mFiles.at("/" + model.bundlePath).bytes);
            if (catalog->mMapidToModel.count(model.mapid)) throw LoadError{where + ": mapid used twice"};
            // This uses model.id, so it has to run before the next statement moves the model away.
            catalog->mMapidToModel[model.mapid] = model.id;
            // The key is copied before the model is moved, as a pair builds its first member
            // first. emplace does not replace an existing id, so a false result means a duplicate.
            // `where` has its own copy of the id for the message.
            if (!catalog->mModels.emplace(model.id, std::move(model)).second)
                throw LoadError{where + ": listed twice"};
        }

        const auto& modules = root.value("modules", json::array());
        if (!modules.is_array()) throw LoadError{"\"modules\" must be an array"};
        for (const auto& entry : modules) {
            if (!entry.is_object()) throw LoadError{"a module entry is not an object"};
            CatalogModule module;
            module.id = String(entry, "moduleId", "module");
            const std::string where = "module " + module.id;
            if (!IsDigits(module.id)) throw LoadError{where + ": \"moduleId\" must be digits"};
            module.name = String(entry, "moduleName", where);
            if (const auto names = entry.find("moduleNames"); names != entry.end()) {
                if (!names->is_object())
                    throw LoadError{where + ": \"moduleNames\" must be an object of language code to name"};
                for (const auto& [code, name] : names->items()) {
                    if (!IsLanguageCode(code))
                        throw LoadError{where + ": \"moduleNames\" key \"" + code +
                                        "\" is not a language code like \"ja\" or \"pt-BR\""};
                    if (!name.is_string() || name.get_ref<const std::string&>().empty())
                        throw LoadError{where + ": \"moduleNames\" \"" + code + "\" must be a non-empty string"};
                    module.names[code] = name.get<std::string>();
                }
            }
            if (entry.contains("banner")) {
                module.bannerPath = String(entry, "banner", where);
                addFile(module.bannerPath, "banners", where);
            }
            // Only collected here, because a child may be listed further down than its parent. The
            // check follows once all modules are in.
            for (const auto& child : entry.value("childmodules", json::array())) {
                if (!child.is_string()) throw LoadError{where + ": childmodules must be module ids"};
                module.childIds.push_back(child.get<std::string>());
            }
            // The models are complete by now, so each id can be checked at once.
            for (const auto& content : entry.value("contents", json::array())) {
                if (!content.is_string() || !catalog->mModels.count(content.get<std::string>()))
                    throw LoadError{where + ": contents must be ids of listed models"};
                module.contentIds.push_back(content.get<std::string>());
            }
            if (!catalog->mModules.emplace(module.id, std::move(module)).second)
                throw LoadError{where + ": listed twice"};
        }
        // Runs after the module loop so that the order of modules in the file does not matter.
        for (const auto& [id, module] : catalog->mModules)
            for (const auto& child : module.childIds)
                if (!catalog->mModules.count(child))
                    throw LoadError{"module " + id + ": child module " + child + " is not listed"};

        const auto& aliases = root.value("aliases", json::object());
        if (!aliases.is_object()) throw LoadError{"\"aliases\" must be an object"};
        for (const auto& [alias, target] : aliases.items()) {
            // The target must be a module and not another alias, which is why FindModule needs to
            // follow only one step.
            if (!IsDigits(alias) || !target.is_string() || !catalog->mModules.count(target.get<std::string>()))
                throw LoadError{"alias " + alias + " must name a listed module"};
            // FindModule looks at aliases first, so an alias with a module's id would hide that
            // module. Keeping the two sets apart also keeps RequestableModuleIds free of repeats.
            if (catalog->mModules.count(alias)) throw LoadError{"alias " + alias + " is also a module"};
            catalog->mAliases[alias] = target.get<std::string>();
        }
    } catch (const LoadError& e) {
        error = file.string() + ": " + e.text;
        return nullptr;
    } catch (const std::exception& e) {
        error = file.string() + ": " + e.what();
        return nullptr;
    }

    // The version service's answer is a VersionInfo object read whole by the
    // game, so it is re-written here with exactly its four fields.
    const fs::path releases = releasesFile.empty() ? contentDir / "releases.json" : releasesFile;
    // ordered_json keeps the fields in the order written here, where plain json would sort them.
    // These empty values are what is served when the default releases.json cannot be read.
    nlohmann::ordered_json info = {{"version_name", ""}, {"version_number", 0}, {"detail", ""}, {"extra", ""}};
    std::string text;
    if (ReadFile(releases, text)) {
        const json given = json::parse(text, nullptr, false);
        // is_object comes first because value() throws on anything else. A null default fails the
        // type test, which makes the first two fields required. The default "" passes it, so
        // "detail" and "extra" may be left out, but may not have another type.
        const bool ok = given.is_object() && given.value("version_name", json()).is_string() &&
                        given.value("version_number", json()).is_number_integer() &&
                        given.value("detail", json("")).is_string() && given.value("extra", json("")).is_string();
        if (!ok) {
            error = releases.string() +
                    ": must be an object with \"version_name\" (string), \"version_number\" (integer), "
                    "\"detail\" and \"extra\" (strings)";
            return nullptr;
        }
        info["version_name"] = given["version_name"];
        info["version_number"] = given["version_number"];
        info["detail"] = given.value("detail", "");
        info["extra"] = given.value("extra", "");
    } else if (!releasesFile.empty()) {
        // Only a file named by the caller has to be readable; the default one is optional.
        error = releases.string() + ": cannot read";
        return nullptr;
    }
    catalog->mReleaseJson = info.dump();
    return catalog;
}

// An id that is not an alias is looked up as it stands. With "12" as an alias of "3", asking for
// "12" returns module "3", whose own id is still "3". Null means unknown.
const CatalogModule* Catalog::FindModule(const std::string& id) const {
    const auto alias = mAliases.find(id);
    const auto it = mModules.find(alias == mAliases.end() ? id : alias->second);
    return it == mModules.end() ? nullptr : &it->second;
}

const CatalogModel* Catalog::FindModel(const std::string& id) const {
    const auto it = mModels.find(id);
    return it == mModels.end() ? nullptr : &it->second;
}

const CatalogModel* Catalog::FindByMapid(const std::string& mapid) const {
    const auto it = mMapidToModel.find(mapid);
    return it == mMapidToModel.end() ? nullptr : FindModel(it->second);
}

std::vector<std::string> Catalog::ModelIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, model] : mModels) ids.push_back(id);
    // An unordered_map has no stable order, so sorting makes the answer the same on each run.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> Catalog::RequestableModuleIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, module] : mModules) ids.push_back(id);
    for (const auto& [alias, target] : mAliases) ids.push_back(alias);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Accepts either separator and any case: "pt_br" gives "pt" and "BR", and "PT" gives "pt" and "".
// On false the outputs may already be changed, so do not use them.
bool SplitLanguageCode(std::string_view code, std::string& language, std::string& region) {
    const size_t sep = code.find_first_of("-_");
    const std::string_view first = code.substr(0, sep);
    if (first.size() < 2 || first.size() > 3 || !std::all_of(first.begin(), first.end(), IsAsciiLetter)) return false;
    language.clear();
    for (char c : first) language += Lower(c);
    region.clear();
    if (sep == std::string_view::npos) return true;
    // A script or a numeric region ("zh-Hant", "es-419") stays as written.
    const std::string_view second = code.substr(sep + 1);
    // A second separator is not a letter or digit, so "zh-Hant-TW" is refused, as is a code that
    // ends in its separator.
    if (second.size() < 2 || second.size() > 8 ||
        !std::all_of(second.begin(), second.end(), [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }))
        return false;
    for (char c : second) region += second.size() == 2 ? Upper(c) : c;
    return true;
}

std::vector<std::string> Catalog::NameLanguages() const {
    std::set<std::string> codes;
    for (const auto& [id, module] : mModules)
        for (const auto& [code, name] : module.names) codes.insert(code);
    // The set has already dropped repeats and sorted the codes.
    return {codes.begin(), codes.end()};
}

// An exact lookup among the files loaded at startup. The requested path is never turned into a
// path on disk, so one that contains ".." simply finds nothing.
const StaticFile* Catalog::FindFile(const std::string& urlPath) const {
    const auto it = mFiles.find(urlPath);
    return it == mFiles.end() ? nullptr : &it->second;
}

}  // namespace kubrin::server
