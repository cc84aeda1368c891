#include "net/ResEnvelope.h"

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/io/Base64.h"
#include "engine/runtime/Log.h"
#include "net/Cipher.h"
#include "net/ServerAddresses.h"

namespace kubrin {

namespace {

std::string FormatRequestTime(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year(), t.Month(), t.Day(), t.Hour(),
                  t.Minute(), t.Second());
    return text;
}

// Path and query of a joined URL: "https://h:1/a/b?x=1" -> "/a/b", "x=1".
void SplitUrl(std::string_view url, std::string_view& path, std::string_view& query) {
    const auto question = url.find('?');
    const std::string_view beforeQuery = url.substr(0, question);
    query = question == std::string_view::npos ? std::string_view() : url.substr(question + 1);
    const auto scheme = beforeQuery.find("://");
    const auto slash = beforeQuery.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : beforeQuery.substr(slash);
}

}  // namespace

std::string ResEnvelope::MakePhead(std::string_view hostPhead, const DateTime& localNow) {
    nlohmann::ordered_json head = nlohmann::ordered_json::parse(hostPhead.empty() ? "{}" : hostPhead, nullptr, false);
    if (!head.is_object()) {
        Log::Warning("ResEnvelope", "the host's phead is not a JSON object; sending only the request time");
        head = nlohmann::ordered_json::object();
    }
    head["requesttime"] = FormatRequestTime(localNow);
    return Base64::Encode(head.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string ResEnvelope::Signature(std::string_view method, std::string_view path, std::string_view query,
                                   std::string_view payload) {
    std::string text;
    text.reserve(method.size() + path.size() + query.size() + payload.size() + 3);
    text.append(method).append("\n").append(path).append("\n").append(query).append("\n").append(payload);
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return Cipher::EncryptMD5(text);
}

AsyncHttpRequest::Builder ResEnvelope::MakeRequest(std::string_view path, const StringMap& args,
                                                   std::string_view hostPhead, const DateTime& localNow) {
    return MakeRequest(ServerAddresses::Get().resourceServer, path, args, hostPhead, localNow);
}

AsyncHttpRequest::Builder ResEnvelope::MakeRequest(const std::string& base, std::string_view path,
                                                   const StringMap& args, std::string_view hostPhead,
                                                   const DateTime& localNow) {
    StringMap query = args;
    query.Set("phead", MakePhead(hostPhead, localNow));
    const std::string url = CombineUrlArgs(base + std::string(path), query);
    std::string_view signedPath, signedQuery;
    SplitUrl(url, signedPath, signedQuery);
    AsyncHttpRequest::Builder builder(url);
    builder.SetMethod(AsyncHttpRequest::GET)
        .SetHeader("Content-type", "application/json")
        .SetHeader("X-Signature", Signature(AsyncHttpRequest::GET, signedPath, signedQuery, ""));
    return builder;
}

}  // namespace kubrin
