#pragma once
// The resource server's request envelope and how its answers are judged.
//
//   auto request = ResEnvelope::MakeRequest("/plinthavo/rest/store/module/", args,
//                                            AppUtils::GetPhead(), DateTime::Now()).Build();
//   request->AddCallback([](const RequestResult& r) {
//       ResAnswer answer = ResAnswer::Judge(r);      // logs a failure
//       if (answer.accepted) Use(answer.data);        // the JSON text under "data"
//   });
//
// A request is a GET of the resource server's address + path with the call's
// own query arguments followed by "phead": the host's common-header JSON
// object with "requesttime" set to the local time ("yyyy-MM-dd HH:mm:ss"),
// in standard Base64. Headers: "Content-type: application/json" and
// "X-Signature", the MD5 of the lower-cased
// method "\n" path "\n" query "\n" payload (the payload is empty).
#include <string>
#include <string_view>

#include "engine/runtime/DateTime.h"
#include "net/AsyncHttpRequest.h"
#include "net/ResAnswer.h"

namespace kubrin {

class ResEnvelope {
public:
    // The Base64 "phead" for the host's text (empty or not an object: "{}").
    static std::string MakePhead(std::string_view hostPhead, const DateTime& localNow);
    static std::string Signature(std::string_view method, std::string_view path, std::string_view query,
                                 std::string_view payload);
    // Against ServerAddresses::Get().resourceServer.
    static AsyncHttpRequest::Builder MakeRequest(std::string_view path, const StringMap& args,
                                                 std::string_view hostPhead, const DateTime& localNow);
    static AsyncHttpRequest::Builder MakeRequest(const std::string& base, std::string_view path, const StringMap& args,
                                                 std::string_view hostPhead, const DateTime& localNow);
};

}  // namespace kubrin
