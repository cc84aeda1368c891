/*
 * Turns a catalog source folder into the folder a content server reads, refusing bad input before
 * anything is written. Parsing works on JSON text alone and resolves every cross-reference;
 * reading adds the checks that need the disk, namely that model sources and banners exist. Packing
 * trusts a source that has been through those checks and doesn't repeat them. It writes bundles
 * and previews first, then catalog.json, and only then deletes leftovers, so a run that stops
 * early deletes nothing. Faults travel as a false result plus an error string that names the
 * entry.
 */
#include "Catalog.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/FileSaver.h"
#include "engine/io/Md5.h"
#include "host/Locale.h"

namespace kubrin::pack {

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kPkgPrefix = "com.tessarine.";

// Empty text is refused, so callers need no separate test for it. Leading zeros pass: "007" counts
// as digits.
bool IsDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// A path inside the source folder: relative, no "..", no empty parts.
bool IsInnerPath(const std::string& p) {
    // Backslashes are refused outright because Windows reads them as separators, which would let a
    // ".." slip past the split on '/' below.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos) return false;
    std::stringstream parts(p);
    std::string part;
    // An empty part comes from a doubled slash: "a//b.svg" splits into "a", "" and "b.svg".
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    // getline gives no empty last part for "a/", so the trailing slash needs its own test.
    return p.back() != '/';
}

// Fails only when the file can't be opened. An empty file succeeds with empty text, which the JSON
// parser then refuses.
bool ReadText(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Strings of a JSON array, or a fault naming where.
bool StringList(const json& j, const std::string& where, std::vector<std::string>& out, std::string& error) {
    if (!j.is_array()) {
        error = where + " is not a list";
        return false;
    }
    for (const auto& v : j) {
        if (!v.is_string()) {
            error = where + " holds something other than text";
            return false;
        }
        out.push_back(v.get<std::string>());
    }
    return true;
}

// "moduleNames": language code to name. The server picks a name by exact
// code, so each code is in its one spelling: "ja", "pt-BR" (not "pt_br").
bool ModuleNames(const json& j, const std::string& where, std::vector<std::pair<std::string, std::string>>& out,
                 std::string& error) {
    if (!j.is_object()) {
        error = where + ": \"moduleNames\" is not an object of language code to name";
        return false;
    }
    for (const auto& [code, name] : j.items()) {
        const Locale locale = Locale::Parse(code);
        // The code is parsed, rebuilt as language or language-country with a hyphen, and must come
        // out identical. Any spelling that Parse normalises is therefore refused rather than
        // quietly corrected.
        if (locale.language.empty() || code != locale.language + (locale.country.empty() ? "" : "-" + locale.country)) {
            error = where + ": \"moduleNames\" key \"" + code + "\" is not a language code like \"ja\" or \"pt-BR\"";
            return false;
        }
        if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
            error = where + ": \"moduleNames\" \"" + code + "\" is not a non-empty text";
            return false;
        }
        out.emplace_back(code, name.get<std::string>());
    }
    return true;
}

// Reads one text field. When an optional key is absent, out keeps the value it had and the call
// succeeds. Empty text also succeeds, so callers that need content test for it. The contains test
// must come first: operator[] on a const object requires the key to exist.
bool Text(const json& obj, const char* key, const std::string& where, std::string& out, std::string& error, bool required = true) {
    if (!obj.contains(key)) {
        if (!required) return true;
        error = where + " has no \"" + key + "\"";
        return false;
    }
    if (!obj[key].is_string()) {
        error = where + ": \"" + key + "\" is not text";
        return false;
    }
    out = obj[key].get<std::string>();
    return true;
}

}  // namespace

// Fills a local source and moves it into out only at the end, so a failed parse leaves out as it
// was. Models are read before modules, and modules before aliases, because each later section is
// checked against the ids gathered earlier.
bool ParseCatalogSource(std::string_view text, CatalogSource& out, std::string& error) {
    // The last argument turns exceptions off: malformed text gives a discarded value, tested on
    // the next line.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "catalog.json is not a JSON object";
        return false;
    }
    // The type is tested before the value is read. A version written as 1.0 is a float to the
    // parser and is refused.
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != 1) {
        error = "catalog.json: \"version\" must be 1";
        return false;
    }
    CatalogSource src;
    // The folder isn't in the JSON; the caller sets it in out beforehand. Without this copy the
    // final move would blank it.
    src.folder = out.folder;

    // [SECTION] Models
    if (!j.contains("models") || !j["models"].is_array() || j["models"].empty()) {
        error = "catalog.json: \"models\" must be a list of at least one model";
        return false;
    }
    std::set<std::string> ids, numbers;
    for (const auto& e : j["models"]) {
        CatalogModel m;
        if (!e.is_object()) {
            error = "a model entry is not an object";
            return false;
        }
        if (!Text(e, "id", "a model entry", m.id, error)) return false;
        const std::string where = "model " + m.id;
        if (!IsValidModelId(m.id)) {
            error = where + ": the id is not <number>.<name>";
            return false;
        }
        // Numbers must be unique as well as whole ids, since Pack publishes the number alone as
        // "mapid": "2001.fox" and "2001.owl" can't coexist. stol makes the comparison numeric,
        // ignoring leading zeros, and it throws on text that isn't a number, so the id check above
        // has to run first.
        if (!ids.insert(m.id).second || !numbers.insert(std::to_string(std::stol(m.id.substr(0, m.id.find('.'))))).second) {
            error = where + ": its id or number is used twice";
            return false;
        }
        if (!Text(e, "price", where, m.price, error) || !Text(e, "category", where, m.category, error)) return false;
        // The game reads a price as a whole number of coins ("Free" would
        // show as "Coming" and open the unlock dialog).
        if (!IsDigits(m.price)) {
            error = where + ": price \"" + m.price + "\" is not a whole number of coins";
            return false;
        }
        if (!e.contains("unLockType") || !e["unLockType"].is_number_integer()) {
            error = where + ": \"unLockType\" must be a whole number (0 coins, 1 video, 2 open)";
            return false;
        }
        m.unLockType = e["unLockType"].get<int>();
        // Eighteen digits always fit in 64 bits, so stoull can't throw on a very long price. "000"
        // is zero here too and is refused.
        if (m.unLockType == 0 && std::stoull(m.price.substr(0, 18)) == 0) {
            error = where + ": bought with coins (unLockType 0) at price 0";
            return false;
        }
        // The price is known to be digits only, so any character other than '0' means an amount
        // above zero. "0" and "00" both pass.
        if (m.unLockType != 0 && m.price.find_first_not_of('0') != std::string::npos) {
            error = where + ": a price (" + m.price + ") on a model not bought with coins";
            return false;
        }
        if (e.contains("tags") && !StringList(e["tags"], where + ": \"tags\"", m.tags, error)) return false;
        // Pack appends this tag itself, so one given in the source would appear twice or sit on a
        // model without frames.
        if (std::find(m.tags.begin(), m.tags.end(), "Anim") != m.tags.end()) {
            error = where + ": \"Anim\" is not given; the packer adds it to models with frames";
            return false;
        }
        src.models.push_back(std::move(m));
    }

    // [SECTION] Modules
    if (!j.contains("modules") || !j["modules"].is_array() || j["modules"].empty()) {
        error = "catalog.json: \"modules\" must be a list of at least one module";
        return false;
    }
    std::set<std::string> moduleIds;
    for (const auto& e : j["modules"]) {
        CatalogModule m;
        if (!e.is_object()) {
            error = "a module entry is not an object";
            return false;
        }
        if (!Text(e, "moduleId", "a module entry", m.moduleId, error)) return false;
        const std::string where = "module " + m.moduleId;
        // Module ids are compared as text, so "7" and "007" are two different modules.
        if (!IsDigits(m.moduleId) || !moduleIds.insert(m.moduleId).second) {
            error = where + ": the id is not decimal digits, or is used twice";
            return false;
        }
        if (!Text(e, "moduleName", where, m.moduleName, error)) return false;
        if (m.moduleName.empty()) {
            error = where + " has an empty name";
            return false;
        }
        if (e.contains("moduleNames") && !ModuleNames(e["moduleNames"], where, m.moduleNames, error)) return false;
        if (!Text(e, "banner", where, m.banner, error, false)) return false;
        // The extension test is case-sensitive: "banners/5.SVG" is refused.
        if (!m.banner.empty() && (!IsInnerPath(m.banner) || std::filesystem::path(m.banner).extension() != ".svg")) {
            error = where + ": banner \"" + m.banner + "\" is not an .svg file inside the catalog folder";
            return false;
        }
        // Presence is kept apart from the lists so that Pack can write back a list that was given
        // but empty, and leave out one that was never given.
        m.hasChildmodules = e.contains("childmodules");
        m.hasContents = e.contains("contents");
        if (m.hasChildmodules && !StringList(e["childmodules"], where + ": \"childmodules\"", m.childmodules, error)) return false;
        if (m.hasContents && !StringList(e["contents"], where + ": \"contents\"", m.contents, error)) return false;
        if (m.childmodules.empty() && m.contents.empty()) {
            error = where + " has neither child modules nor contents";
            return false;
        }
        src.modules.push_back(std::move(m));
    }
    // Runs after all modules are read, so a module may name a child that appears later in the
    // file.
    for (const auto& m : src.modules) {
        for (const auto& c : m.childmodules)
            if (!moduleIds.count(c) || c == m.moduleId) {
                error = "module " + m.moduleId + ": child module " + c + " is not another module of the catalog";
                return false;
            }
        std::set<std::string> seen;
        for (const auto& c : m.contents)
            if (!ids.count(c) || !seen.insert(c).second) {
                error = "module " + m.moduleId + ": content " + c + " is not a model of the catalog, or is listed twice";
                return false;
            }
    }
    // The link must hold both ways: if a model says category "12", module "12" must exist and list
    // that model in its contents. Other modules may list it as well.
    for (const auto& m : src.models) {
        const auto it = std::find_if(src.modules.begin(), src.modules.end(), [&](const CatalogModule& c) { return c.moduleId == m.category; });
        if (it == src.modules.end() || std::find(it->contents.begin(), it->contents.end(), m.id) == it->contents.end()) {
            error = "model " + m.id + ": category " + m.category + " is not a module that lists it";
            return false;
        }
    }

    // [SECTION] Aliases
    if (j.contains("aliases")) {
        if (!j["aliases"].is_object()) {
            error = "catalog.json: \"aliases\" is not an object";
            return false;
        }
        for (const auto& [from, to] : j["aliases"].items()) {
            // Alias names never enter moduleIds, so an alias can't point to another alias and one
            // lookup resolves it. The is_string test guards the get after it, which would throw on
            // another type.
            if (!IsDigits(from) || moduleIds.count(from) || !to.is_string() || !moduleIds.count(to.get<std::string>())) {
                error = "alias " + from + ": must be a new module id standing for a module of the catalog";
                return false;
            }
            src.aliases.emplace_back(from, to.get<std::string>());
        }
    }
    out = std::move(src);
    return true;
}

bool ReadCatalogSource(const std::filesystem::path& folder, CatalogSource& out, std::string& error) {
    std::string text;
    const auto file = folder / "catalog.json";
    if (!ReadText(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    CatalogSource src;
    // Set before parsing: the parser carries it over, and ModelSource below builds its paths from
    // it.
    src.folder = folder;
    if (!ParseCatalogSource(text, src, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    std::error_code ec;
    for (const auto& m : src.models)
        if (!std::filesystem::is_regular_file(src.ModelSource(m), ec)) {
            error = "model " + m.id + ": its source " + src.ModelSource(m).string() + " is missing";
            return false;
        }
    for (const auto& m : src.modules)
        if (!m.banner.empty() && !std::filesystem::is_regular_file(folder / m.banner, ec)) {
            error = "module " + m.moduleId + ": its banner " + (folder / m.banner).string() + " is missing";
            return false;
        }
    out = std::move(src);
    return true;
}

std::string ServedBannerPath(const std::string& sourceBanner) {
    // Only the stem survives, so directories in the source path are dropped: "art/5.svg" gives
    // "banners/5.png".
    return "banners/" + std::filesystem::path(sourceBanner).stem().string() + ".png";
}

// Packs each model in catalog order and carries on after a refusal, so one run reports every
// faulty model. The catalog is written only when none was refused.
CatalogResult CatalogPacker::Pack(const CatalogSource& source, const std::filesystem::path& outDir) {
    CatalogResult result;
    const auto bundles = outDir / "bundles", previews = outDir / "previews";
    std::error_code ec;
    std::filesystem::create_directories(bundles, ec);
    std::filesystem::create_directories(previews, ec);
    if (ec) {
        result.error = "cannot make " + previews.string() + ": " + ec.message();
        return result;
    }
    PackOptions options;
    options.outDir = bundles;
    options.thumbSize = mThumbSize;
    json models = json::array();
    for (size_t i = 0; i < source.models.size(); ++i) {
        const CatalogModel& m = source.models[i];
        options.id = m.id;
        PackSummary s = Packer(options, mThumbnails).PackFile(source.ModelSource(m));
        // An empty thumbnail writes no preview and isn't a fault. A preview that fails to write
        // turns the model into a refused one, with the reason in its own summary.
        if (s.ok && !s.thumbnail.empty() &&
            !FileSaver::WriteAtomically(previews / (m.id + ".png"), s.thumbnail, s.error))
            s.ok = false;
        // Called for refused models too, and before the summary is moved into the result.
        if (onModel) onModel(i, source.models.size(), s);
        if (!s.ok) {
            ++result.refused;
            result.models.push_back(std::move(s));
            continue;
        }
        std::vector<std::string> tags = m.tags;
        // A single frame is a still model, so the tag starts at two frames.
        if (s.frames > 1) tags.push_back("Anim");
        // The entry reads the summary, so it must be built before s is moved away below. For
        // "2001.fox" the mapid is "2001", and the MD5 is taken from the bundle on disk.
        models.push_back({{"id", m.id},
                          {"pkgname", kPkgPrefix + m.id},
                          {"mapid", m.id.substr(0, m.id.find('.'))},
                          {"bundle", "bundles/" + m.id + ".bundle"},
                          {"md5", Md5::OfFile(s.bundle)},
                          {"bytes", s.bytes},
                          {"preview", "previews/" + m.id + ".png"},
                          {"price", m.price},
                          {"unLockType", m.unLockType},
                          {"tags", tags},
                          {"voxels", s.voxels},
                          {"category", m.category}});
        result.models.push_back(std::move(s));
    }
    // Returning here skips the clean-up as well, so files named by the existing catalog.json
    // aren't deleted.
    if (result.refused) {
        result.error = std::to_string(result.refused) + " of " + std::to_string(source.models.size()) +
                       " models refused; catalog.json left as it was";
        return result;
    }

    json modules = json::array();
    for (const auto& m : source.modules) {
        json e = {{"moduleId", m.moduleId}, {"moduleName", m.moduleName}};
        if (!m.moduleNames.empty()) {
            json names = json::object();
            for (const auto& [code, name] : m.moduleNames) names[code] = name;
            e["moduleNames"] = names;
        }
        if (!m.banner.empty()) e["banner"] = ServedBannerPath(m.banner);
        if (m.hasChildmodules) e["childmodules"] = m.childmodules;
        if (m.hasContents) e["contents"] = m.contents;
        modules.push_back(std::move(e));
    }
    // Starts as an object so that a source without aliases gives {} rather than null.
    json aliases = json::object();
    for (const auto& [from, to] : source.aliases) aliases[from] = to;
    const json catalog = {{"version", 1}, {"models", models}, {"modules", modules}, {"aliases", aliases}};
    const std::string text = catalog.dump(1) + "\n";
    // Written before the clean-up: deleting first would leave the old catalog naming files that
    // are gone if this write failed.
    if (!FileSaver::WriteAtomically(outDir / "catalog.json", text, result.error))
        return result;

    // What the catalog no longer names goes, so the folder is exactly what it serves.
    std::set<std::string> keep;
    for (const auto& m : source.models) {
        keep.insert((bundles / (m.id + ".bundle")).string());
        // Without a renderer no preview is kept, so those from earlier runs are removed below.
        if (mThumbnails) keep.insert((previews / (m.id + ".png")).string());
    }
    // The kept names are built from these same directory paths, so they match the iterator's paths
    // as text. Subdirectories are left alone, and a file that can't be removed doesn't fail the
    // run.
    for (const auto& dir : {bundles, previews})
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.is_regular_file(ec) && !keep.count(e.path().string())) std::filesystem::remove(e.path(), ec);
    result.ok = true;
    return result;
}

}  // namespace kubrin::pack
