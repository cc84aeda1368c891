/*
 * Turns a raw request into either a CheckedRequest or a Refusal with a status, a code and a
 * message. CheckResourceRequest splits the target, compares the signature over the parts as sent,
 * then parses the query and unpacks "phead" from Base64 to JSON to the player's id. The first
 * check that fails decides the answer, so the later steps can rely on the earlier ones. No state
 * is kept between requests.
 */
#include "RequestCheck.h"

#include "engine/io/Base64.h"
#include "engine/io/Md5.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kubrin::server {
namespace {

// Changes ASCII letters only, whatever the locale, so the signed text comes out the same on every
// machine.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

// Leaves result.request empty, which is how a caller tells a refusal from a pass.
CheckResult Refuse(int status, std::string code, std::string message) {
    CheckResult result;
    result.refusal = {status, std::move(code), std::move(message)};
    return result;
}

// Accepts codes 33 to 126: no spaces, control characters or bytes outside ASCII, whether char is
// signed or not.
bool IsPlayerChar(char c) { return c > ' ' && c < 127; }

}  // namespace

// The pointer leads into args and lasts as long as they are unchanged. An absent key gives
// nullptr, while "a=" gives an empty string.
const std::string* CheckedRequest::Arg(std::string_view key) const {
    for (const auto& arg : args)
        if (arg.key == key) return &arg.value;
    return nullptr;
}

// "a=1&&b=x=y&=z&c" gives a with "1", b with "x=y" and c with an empty value; the empty pair and
// "=z" are dropped.
std::vector<QueryArg> ParseQuery(std::string_view query) {
    std::vector<QueryArg> args;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        std::string_view key = pair.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (key.empty()) continue;
        args.push_back({std::string(key), std::string(value)});
    }
    return args;
}

std::string RequestSignature(std::string_view method, std::string_view path, std::string_view query,
                             std::string_view payload) {
    std::string text;
    text.reserve(method.size() + path.size() + query.size() + payload.size() + 3);
    text.append(method).append("\n").append(path).append("\n").append(query).append("\n").append(payload);
    std::transform(text.begin(), text.end(), text.begin(), Lower);
    return Md5::OfText(text);
}

CheckResult CheckResourceRequest(std::string_view method, std::string_view target, std::string_view signature,
                                 std::string_view payload, const RequestLimits& limits) {
    const size_t mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);

    if (signature.empty()) return Refuse(403, "FAIL", "missing X-Signature");
    if (!EqualsIgnoreCase(signature, RequestSignature(method, path, query, payload)))
        return Refuse(403, "FAIL", "X-Signature does not match the request");

    CheckedRequest request;
    request.path = std::string(path);
    request.query = std::string(query);
    request.args = ParseQuery(query);
    // Arg returns the first match, so a repeated key would silently hide its second value.
    for (size_t i = 0; i < request.args.size(); ++i)
        for (size_t k = i + 1; k < request.args.size(); ++k)
            if (request.args[i].key == request.args[k].key)
                return Refuse(400, "INVALID_PARAM", "query argument given twice: " + request.args[i].key.substr(0, 64));

    const std::string* phead = request.Arg("phead");
    if (!phead || phead->empty()) return Refuse(400, "INVALID_PARAM", "missing phead");
    if (phead->size() > limits.maxPheadChars)
        return Refuse(400, "INVALID_PARAM", "phead over " + std::to_string(limits.maxPheadChars) + " characters");
    const auto decoded = Base64::Decode(*phead);
    if (!decoded) return Refuse(400, "INVALID_PARAM", "phead is not standard Base64");
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
    // next test catches both cases.
    const auto json = nlohmann::json::parse(*decoded, nullptr, false);
    if (!json.is_object()) return Refuse(400, "INVALID_PARAM", "phead is not a JSON object");
    const auto id = json.find("deviceid");
    if (id == json.end() || !id->is_string()) return Refuse(400, "INVALID_PARAM", "phead has no deviceid");
    // This refers into json, so the id is copied into the request before json goes away.
    const auto& player = id->get_ref<const std::string&>();
    if (player.empty() || player.size() > limits.maxPlayerChars ||
        !std::all_of(player.begin(), player.end(), IsPlayerChar))
        return Refuse(400, "INVALID_PARAM", "phead deviceid is not an install id");
    request.player = player;
    auto text = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    request.language = text("lang");
    request.country = text("country");
    CheckResult result;
    result.request = std::move(request);
    return result;
}

}  // namespace kubrin::server
