#pragma once
// ResApiService: the resource server's catalog calls, in its envelope (see
// net/ResEnvelope.h), each answered on the main thread.
//
//   service.GetModuleData("103969", [](const RequestResult& r) { ... });
//   service.Collect(item->mapid, true, callback);     // "type" 1 adds, 2 removes
//   service.GetCollectList(callback);
#include <string>

#include "net/RequestResult.h"

namespace kubrin {

class ResApiService {
public:
    static constexpr const char* PATH_MODULE = "/plinthavo/rest/store/module/";
    static constexpr const char* PATH_COLLECTION = "/plinthavo/rest/account/collection";
    static constexpr const char* PATH_COLLECTION_LIST = "/plinthavo/rest/account/collection/list";

    // The host's common header, sent with every call.
    void SetPhead(std::string phead) { mPhead = std::move(phead); }
    const std::string& Phead() const { return mPhead; }

    void GetModuleData(const std::string& moduleId, OnRequestCallBack callback) const;
    void Collect(const std::string& mapid, bool isCollect, OnRequestCallBack callback) const;
    void GetCollectList(OnRequestCallBack callback) const;

private:
    std::string mPhead;
};

}  // namespace kubrin
