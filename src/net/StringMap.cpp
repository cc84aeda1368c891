#include "net/StringMap.h"

namespace kubrin {

void StringMap::Set(std::string key, std::string value) {
    for (auto& item : mItems)
        if (item.first == key) {
            item.second = std::move(value);
            return;
        }
    mItems.emplace_back(std::move(key), std::move(value));
}

const std::string* StringMap::Find(std::string_view key) const {
    for (const auto& item : mItems)
        if (item.first == key) return &item.second;
    return nullptr;
}

std::string CombineUrlArgs(std::string_view uri, const StringMap& args) {
    std::string url(uri);
    if (args.empty()) return url;
    url += '?';
    for (const auto& [key, value] : args) {
        if (key.empty() || value.empty()) continue;
        url += key;
        url += '=';
        url += value;
        url += '&';
    }
    url.pop_back();   // the last "&", or the "?" when every pair was left out
    return url;
}

}  // namespace kubrin
