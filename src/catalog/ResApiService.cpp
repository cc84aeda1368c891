/*
 * Turns each catalog call into a path and string arguments, which Send wraps with the stored
 * header and the current time and starts at once. The header is taken when the call is made, so
 * SetPhead must come before the request that should carry it.
 */
#include "catalog/ResApiService.h"

#include "engine/runtime/DateTime.h"
#include "net/ResEnvelope.h"

namespace kubrin {

namespace {
void Send(const std::string& path, const StringMap& args, const std::string& phead, OnRequestCallBack callback) {
    ResEnvelope::MakeRequest(path, args, phead, DateTime::Now()).AddCallback(std::move(callback)).Build()->Start();
}
}  // namespace

void ResApiService::GetModuleData(const std::string& moduleId, OnRequestCallBack callback) const {
    Send(PATH_MODULE + moduleId, StringMap{{"pageId", "0"}}, mPhead, std::move(callback));
}

void ResApiService::Collect(const std::string& mapid, bool isCollect, OnRequestCallBack callback) const {
    Send(PATH_COLLECTION, StringMap{{"type", isCollect ? "1" : "2"}, {"mapid", mapid}}, mPhead, std::move(callback));
}

void ResApiService::GetCollectList(OnRequestCallBack callback) const {
    Send(PATH_COLLECTION_LIST, StringMap{}, mPhead, std::move(callback));
}

}  // namespace kubrin
