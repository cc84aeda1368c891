/*
 * Turns one parsed HTTP query into one answer. Handle sorts by path: calls under the resource
 * prefix pass the request check in Resource and then go to the module, toggle or list call, while
 * version, time and file paths are answered directly. The JSON for modules and items is rendered
 * once, by Prepare in the constructor, with holes for what depends on the player, so a module or
 * list request costs a read of the favourite store and a string join. Nothing prepared changes
 * afterwards; a new catalog therefore needs a new service.
 */
#include "ContentService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_set>

namespace kubrin::server {
namespace {

using json = nlohmann::ordered_json;

// Whatever starts with kResourcePrefix goes through the request check, so the module and account
// paths have to begin with it. The module path is matched as a prefix with the id behind it, the
// two account paths as a whole.
constexpr std::string_view kModulePath = "/plinthavo/rest/store/module/";
constexpr std::string_view kCollectPath = "/plinthavo/rest/account/collection";
constexpr std::string_view kCollectListPath = "/plinthavo/rest/account/collection/list";
constexpr std::string_view kResourcePrefix = "/plinthavo/";
constexpr std::string_view kVersionPath = "/api/v1/product/versions";
constexpr std::string_view kTimePath = "/cgi-bin/gts/time5a.pr";

HttpAnswer Json(int status, const json& body) {
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = body.dump();
    return answer;
}

// The ordered json type keeps errorResult ahead of data. kEnvelopeHead writes the same beginning
// by hand for prepared answers, so a change of shape belongs in both places.
HttpAnswer Envelope(const json& data) {
    return Json(200, json{{"errorResult", {{"errorCode", "SUCCESS"}, {"errorMsg", ""}}}, {"data", data}});
}

// Keeps the envelope of a success, with data null, so a client can parse both the same way.
HttpAnswer Refused(int status, const std::string& code, const std::string& message) {
    HttpAnswer answer =
        Json(status, json{{"errorResult", {{"errorCode", code}, {"errorMsg", message}}}, {"data", nullptr}});
    // The message also travels as the note, which the HTTP front appends to the request's log
    // line.
    answer.note = message;
    return answer;
}

HttpAnswer Plain(int status, std::string text) {
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = std::move(text);
    return answer;
}

// Empty text has to be refused explicitly, since all_of is true for it; a module path that ends
// right after its last slash therefore gets a 400. Signs and spaces fail as well, so "-1" is not a
// number here.
bool IsDigits(std::string_view text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What fills the holes of a prepared answer: everybody's counts by mapid, and the set of mapids
// this one player has chosen.
struct PlayerView {
    std::unordered_map<std::string, int> counts;
    std::unordered_set<std::string> mine;
};

// All counts and the player's favourites (latest first, into `mine`).
std::optional<PlayerView> ReadView(FavouriteStore& store, const std::string& player, std::vector<std::string>& mine) {
    auto counts = store.Counts();
    auto favourites = store.Favourites(player);
    // Either read failing fails the whole view, and `mine` is then left as the caller passed it.
    // Callers turn this into a 500 rather than show zero counts.
    if (!counts || !favourites) return std::nullopt;
    PlayerView view;
    view.counts = std::move(*counts);
    mine = std::move(*favourites);
    // The vector keeps the order for the list call; the set answers "is it mine" for each item
    // without a search through the vector.
    view.mine.insert(mine.begin(), mine.end());
    return view;
}

// A JSON string literal, quotes and escapes included, for text that is joined by hand. The library
// throws on invalid UTF-8, so such text in the catalog makes the service's constructor fail
// instead of a later request.
std::string Quoted(const std::string& text) { return json(text).dump(); }

// The item entry up to its favourite count, and what follows the state.
std::pair<std::string, std::string> ItemEntryParts(const CatalogModel& model, const std::string& baseUrl) {
    json tags = json::array();
    for (const auto& tag : model.tags) tags.push_back({{"name", tag}});
    // Stops right after the colon of collectionCount, so the text is not valid JSON until Render
    // adds the number and the state. The addresses are baked in here, which is why baseUrl must be
    // final by now.
    std::string head = "{\"pkgname\":" + Quoted(model.pkgname) + ",\"preview\":" +
                       Quoted(baseUrl + "/" + model.previewPath) + ",\"price\":" + Quoted(model.price) +
                       ",\"downurl\":" + Quoted(baseUrl + "/" + model.bundlePath) + ",\"mapid\":" +
                       Quoted(model.mapid) + ",\"unLockType\":" + std::to_string(model.unLockType) +
                       ",\"versionName\":" + Quoted(model.md5) + ",\"contentConfigInfo\":{\"collectionCount\":";
    // Begins with the comma that follows the state; the two braces close contentConfigInfo and
    // then the entry.
    return {std::move(head), ",\"tagList\":" + tags.dump() + "}}"};
}

// "bytes=a-b", "bytes=a-" or "bytes=-n"; a list of ranges is answered whole,
// as the standard allows. False when the header is not one range at all.
bool ParseRange(std::string_view header, size_t size, size_t& first, size_t& last, bool& satisfiable) {
    // Returning false means "ignore the header and send the whole file"; returning true with
    // `satisfiable` false means a 416. `first` and `last` are inclusive and are set only when a
    // range can be served.
    if (header.rfind("bytes=", 0) != 0) return false;
    std::string_view spec = header.substr(6);
    if (spec.find(',') != std::string_view::npos) return false;
    const size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
    if ((!a.empty() && !IsDigits(a)) || (!b.empty() && !IsDigits(b)) || (a.empty() && b.empty())) return false;
    satisfiable = true;
    // A suffix range counts from the end: for 1000 bytes, "bytes=-200" gives 800 to 999, and
    // "bytes=-5000" is cut to the whole file, 0 to 999.
    if (a.empty()) {
        const unsigned long long n = std::stoull(std::string(b));
        if (n == 0 || size == 0) return satisfiable = false, true;
        first = n >= size ? 0 : size - size_t(n);
        last = size - 1;
        return true;
    }
    const unsigned long long from = std::stoull(std::string(a));
    // The last valid offset is size - 1, so "bytes=1000-" on 1000 bytes cannot be served. This
    // also catches an empty file, for which the size - 1 below would wrap around.
    if (from >= size) return satisfiable = false, true;
    first = size_t(from);
    last = size - 1;
    if (!b.empty()) {
        const unsigned long long to = std::stoull(std::string(b));
        if (to < from) return false;
        // An end past the file is cut back: "bytes=900-2000" on 1000 bytes gives 900 to 999. An
        // end before the start, as in "bytes=5-2", was turned down above as no range.
        last = std::min<size_t>(size - 1, size_t(to));
    }
    return true;
}

// A module's name in a language, else in the language without its region
// ("pt" for "pt-BR"), else its English one.
const std::string& NameIn(const CatalogModule& module, const std::string& code) {
    // The result refers into the module, so it is valid as long as the catalog is. A code without
    // a region simply looks up the same key twice before falling back to English.
    if (code.empty()) return module.name;
    if (const auto it = module.names.find(code); it != module.names.end()) return it->second;
    if (const auto it = module.names.find(code.substr(0, code.find('-'))); it != module.names.end()) return it->second;
    return module.name;
}

}  // namespace

ContentService::ContentService(std::shared_ptr<const Catalog> catalog, std::shared_ptr<FavouriteStore> store,
                               ContentServiceOptions options)
    : mCatalog(std::move(catalog)), mStore(std::move(store)), mOptions(std::move(options)) {
    while (!mOptions.baseUrl.empty() && mOptions.baseUrl.back() == '/') mOptions.baseUrl.pop_back();
    Prepare();
    if (!mOptions.nowMs)
        mOptions.nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

HttpAnswer ContentService::Handle(const HttpQuery& query) const {
    // Without a query string find gives npos, and substr then takes the whole target.
    const std::string_view path = query.target.substr(0, query.target.find('?'));
    const bool head = query.method == "HEAD";
    // Comes before the general method check because these callers expect the JSON envelope even
    // for a refusal. HEAD is refused here too, although the other paths accept it.
    if (path.rfind(kResourcePrefix, 0) == 0) {
        if (query.method != "GET") return Refused(405, "FAIL", "only GET is answered here");
        return Resource(query, path);
    }
    if (query.method != "GET" && !head) {
        HttpAnswer answer = Plain(405, "method not allowed\n");
        answer.headers.emplace_back("Allow", "GET, HEAD");
        return answer;
    }
    HttpAnswer answer;
    if (path == kVersionPath) {
        answer.contentType = "application/json";
        answer.body = mCatalog->ReleaseJson();
        answer.headers.emplace_back("Cache-Control", "no-cache");
    } else if (path == kTimePath) {
        // The clock is read for each request, and no-store keeps caches from replaying an old
        // time.
        answer = Plain(200, "t=" + std::to_string(mOptions.nowMs()));
        answer.headers.emplace_back("Cache-Control", "no-store");
    } else if (const StaticFile* file = mCatalog->FindFile(std::string(path))) {
        answer = File(query, *file);
    } else {
        answer = Plain(404, "not found\n");
    }
    // The answer is built in full first, so HEAD reports the status, headers and length a GET
    // would have. The length must be taken before the body is cleared.
    if (head) {
        answer.headOnly = true;
        answer.contentLength = answer.body.size();
        answer.body.clear();
    }
    return answer;
}

HttpAnswer ContentService::Resource(const HttpQuery& query, std::string_view path) const {
    // Nothing below sees the raw query again: the calls work on the checked request, and the
    // player's identity comes from there as well.
    auto checked = CheckResourceRequest(query.method, query.target, query.signature, query.body, mOptions.limits);
    if (!checked.request) return Refused(checked.refusal.status, checked.refusal.errorCode, checked.refusal.message);
    const CheckedRequest& request = *checked.request;
    if (path.rfind(kModulePath, 0) == 0) {
        const std::string id(path.substr(kModulePath.size()));
        if (!IsDigits(id)) return Refused(400, "INVALID_PARAM", "module id must be digits");
        return Module(request, id);
    }
    if (path == kCollectPath) return Collect(request);
    if (path == kCollectListPath) return CollectedList(request);
    return Refused(404, "FAIL", "no such call");
}

namespace {

// Fills a prepared answer's holes; the text between them is JSON already.
void Render(const std::vector<std::pair<std::string, std::string>>& pieces, const PlayerView& view, std::string& out) {
    // One piece gives its text, then the count and state of its mapid. With text ending in
    // "collectionCount": and a mapid chosen by 7 players, this one included, the output goes on as
    // 7,"collectionStatus":1 and the next piece supplies the comma after it.
    for (const auto& [text, mapid] : pieces) {
        out += text;
        if (mapid.empty()) continue;
        const auto count = view.counts.find(mapid);
        // The store may leave out mapids nobody has chosen, so a missing count is 0; a negative
        // one is shown as 0 too.
        out += std::to_string(count == view.counts.end() ? 0 : std::max(0, count->second));
        out += ",\"collectionStatus\":";
        out += view.mine.count(mapid) ? '1' : '0';
    }
}

constexpr std::string_view kEnvelopeHead = "{\"errorResult\":{\"errorCode\":\"SUCCESS\",\"errorMsg\":\"\"},\"data\":";

}  // namespace

// Builds the prepared answers. While text is being appended, the last piece has an empty mapid;
// addItem fills that in and opens a new last piece. An answer with n items therefore has n + 1
// pieces, and the last has no hole.
void ContentService::Prepare() {
    const std::string& base = mOptions.baseUrl;
    // Appends an item entry: its head ends a piece, its tail starts the next.
    auto addItem = [&](Template& t, const CatalogModel& model) {
        auto [head, tail] = ItemEntryParts(model, base);
        t.back().first += head;
        t.back().second = model.mapid;
        t.push_back({std::move(tail), ""});
    };
    for (const auto& id : mCatalog->ModelIds()) {
        const CatalogModel& model = *mCatalog->FindModel(id);
        // Starts with one empty piece because addItem writes to back(). The finished entry has two
        // pieces: the head with its mapid, and the tail.
        Template t{{"", ""}};
        addItem(t, model);
        mItemEntries[model.mapid] = std::move(t);
    }
    // The empty code goes in first so that index 0 is English, the fallback LanguageOf returns.
    mLanguages = {""};
    for (auto& code : mCatalog->NameLanguages()) mLanguages.push_back(std::move(code));
    for (size_t i = 0; i < mLanguages.size(); ++i) mLanguageIndex[mLanguages[i]] = i;
    auto moduleObject = [&](Template& t, const CatalogModule& m, const std::string& id, bool withChildren,
                            const std::string& language) {
        t.back().first += "{\"moduleId\":" + Quoted(id) + ",\"moduleName\":" + Quoted(NameIn(m, language)) +
                          ",\"contents\":[";
        bool first = true;
        for (const auto& modelId : m.contentIds) {
            const CatalogModel* model = mCatalog->FindModel(modelId);
            if (!model) continue;
            t.back().first += first ? "{\"contentInfo\":" : ",{\"contentInfo\":";
            // Cleared only once an item is really written, so a content id the catalog does not
            // know leaves no stray comma, even in first place.
            first = false;
            addItem(t, *model);
            t.back().first += "}";
        }
        t.back().first += "]";
        if (withChildren) {
            json children = json::array();
            for (const auto& childId : m.childIds) {
                const CatalogModule* child = mCatalog->FindModule(childId);
                if (!child) continue;
                json info = {{"moduleId", childId}, {"moduleName", NameIn(*child, language)}};
                info["bannerInfo"] = {{"banner", child->bannerPath.empty() ? "" : base + "/" + child->bannerPath}};
                children.push_back(std::move(info));
            }
            // Child summaries carry no counts, so they go in as finished text without a hole.
            t.back().first += ",\"childmodules\":" + children.dump();
        }
        t.back().first += "}";
    };
    // The requested module is keyed by the id asked for (an alias included),
    // since the game looks it up under that id; then every child module.
    for (const auto& id : mCatalog->RequestableModuleIds()) {
        // Every id listed as requestable must be one FindModule knows, since the result is used
        // without a check.
        const CatalogModule& module = *mCatalog->FindModule(id);
        auto& answers = mModuleAnswers[id];
        // One answer per language, in the order of mLanguages: Module uses the index from
        // LanguageOf directly on this vector.
        for (const auto& language : mLanguages) {
            Template t{{std::string(kEnvelopeHead) + "{" + Quoted(id) + ":", ""}};
            moduleObject(t, module, id, true, language);
            for (const auto& childId : module.childIds) {
                const CatalogModule* child = mCatalog->FindModule(childId);
                // A module that lists itself as a child would otherwise put the same key into the
                // data object twice.
                if (!child || childId == id) continue;
                t.back().first += "," + Quoted(childId) + ":";
                moduleObject(t, *child, childId, false, language);
            }
            // Closes the data object and the envelope that kEnvelopeHead opened.
            t.back().first += "}}";
            answers.push_back(std::move(t));
        }
    }
}

size_t ContentService::LanguageOf(const CheckedRequest& request) const {
    // Only English is there, so the request's language need not be looked at.
    if (mLanguages.size() == 1) return 0;
    std::string language, region;
    // A code that cannot be split gets English rather than a refusal.
    if (!SplitLanguageCode(request.language, language, region)) return 0;
    auto find = [&](const std::string& code) {
        const auto it = mLanguageIndex.find(code);
        return it == mLanguageIndex.end() ? std::optional<size_t>() : it->second;
    };
    // A phone sends its language and country apart ("pt" and "BR"); the
    // country then stands for the code's region.
    std::string none, country;
    // A region in the code itself wins over the country sent beside it. For "pt" with "BR" the
    // joined "pt-BR" is split again, so the country passes the same parsing as a full code would.
    if (region.empty() && SplitLanguageCode(language + "-" + request.country, none, country) && country.size() == 2)
        region = country;
    if (!region.empty())
        if (const auto exact = find(language + "-" + region)) return *exact;
    // With no names for "pt-BR", plain "pt" is tried before English.
    if (const auto general = find(language)) return *general;
    return 0;
}

HttpAnswer ContentService::Module(const CheckedRequest& request, const std::string& moduleId) const {
    // The page number is only checked for form; the answer holds the whole module whatever page is
    // asked for.
    if (const std::string* page = request.Arg("pageId"); page && !IsDigits(*page))
        return Refused(400, "INVALID_PARAM", "pageId must be digits");
    const auto answer = mModuleAnswers.find(moduleId);
    if (answer == mModuleAnswers.end()) return Refused(404, "FAIL", "no module " + moduleId);
    const Template& answerInLanguage = answer->second[LanguageOf(request)];
    std::vector<std::string> mine;
    const auto view = ReadView(*mStore, request.player, mine);
    if (!view) return Refused(500, "FAIL", "favourites cannot be read");
    HttpAnswer out;
    out.contentType = "application/json";
    Render(answerInLanguage, *view, out.body);
    return out;
}

HttpAnswer ContentService::Collect(const CheckedRequest& request) const {
    const std::string* type = request.Arg("type");
    if (!type || (*type != "1" && *type != "2")) return Refused(400, "INVALID_PARAM", "type must be 1 or 2");
    const std::string* mapid = request.Arg("mapid");
    if (!mapid || mapid->empty()) return Refused(400, "INVALID_PARAM", "missing mapid");
    // All checks come before the store is touched, so a mapid outside the catalog never gets a
    // row. Type 1 adds and type 2 removes, and both need a mapid the catalog knows.
    if (!IsDigits(*mapid) || !mCatalog->FindByMapid(*mapid))
        return Refused(400, "INVALID_PARAM", "mapid is not a catalog model");
    const bool on = *type == "1";
    const auto count = mStore->SetFavourite(request.player, *mapid, on);
    if (!count) return Refused(500, "FAIL", "the favourite could not be stored");
    // Reports the count the store returned for this very change, so the client needs no second
    // request to update its display.
    return Envelope(json{{"mapid", *mapid}, {"collectionStatus", on ? 1 : 0}, {"collectionCount", *count}});
}

HttpAnswer ContentService::CollectedList(const CheckedRequest& request) const {
    std::vector<std::string> mine;
    const auto view = ReadView(*mStore, request.player, mine);
    if (!view) return Refused(500, "FAIL", "favourites cannot be read");
    HttpAnswer out;
    out.contentType = "application/json";
    out.body = std::string(kEnvelopeHead) + "[";
    bool first = true;
    // Follows the order of `mine`, latest first. Entries are joined from the same prepared items
    // for every player; only counts and states differ.
    for (const auto& mapid : mine) {
        const auto entry = mItemEntries.find(mapid);
        if (entry == mItemEntries.end()) continue;   // no longer in the catalog
        if (!first) out.body += ",";
        first = false;
        Render(entry->second, *view, out.body);
    }
    out.body += "]}";
    return out;
}

HttpAnswer ContentService::File(const HttpQuery& query, const StaticFile& file) const {
    HttpAnswer answer;
    answer.contentType = file.contentType;
    answer.headers.emplace_back("ETag", file.etag);
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    answer.headers.emplace_back("Cache-Control", "public, max-age=3600");
    // Checked before the range, so a client with a current copy gets a 304 even if it asked for a
    // part. Searching inside the header also finds the tag in a list or behind a W/ prefix.
    if (!query.ifNoneMatch.empty() &&
        (query.ifNoneMatch == "*" || query.ifNoneMatch.find(file.etag) != std::string_view::npos)) {
        answer.status = 304;
        return answer;
    }
    size_t first = 0, last = 0;
    bool satisfiable = false;
    if (!query.range.empty() && ParseRange(query.range, file.bytes.size(), first, last, satisfiable)) {
        if (!satisfiable) {
            answer.status = 416;
            // The star form tells the client the real size, so it can ask again with a range that
            // fits.
            answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file.bytes.size()));
            return answer;
        }
        answer.status = 206;
        answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) +
                                                         "/" + std::to_string(file.bytes.size()));
        // Both ends are inclusive, hence the + 1: 0 to 99 is 100 bytes.
        answer.body = file.bytes.substr(first, last - first + 1);
        return answer;
    }
    answer.body = file.bytes;
    return answer;
}

}  // namespace kubrin::server
