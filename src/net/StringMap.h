#pragma once
// StringMap: text keys to text values in the order they were first set, for
// query arguments and request headers (whose order is part of what a server
// signs), and CombineUrlArgs, which joins a URI with its query.
//
//   StringMap args;
//   args.Set("channel", "200"); args.Set("lang", "");
//   CombineUrlArgs("/api", args)     -> "/api?channel=200"   (empty keys or values are left out)
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kubrin {

class StringMap {
public:
    StringMap() = default;
    StringMap(std::initializer_list<std::pair<std::string, std::string>> items) {
        for (const auto& [k, v] : items) Set(k, v);
    }
    // A key set again keeps its place and takes the new value.
    void Set(std::string key, std::string value);
    const std::string* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    using Items = std::vector<std::pair<std::string, std::string>>;
    Items::const_iterator begin() const { return mItems.begin(); }
    Items::const_iterator end() const { return mItems.end(); }
    bool empty() const { return mItems.empty(); }
    std::size_t size() const { return mItems.size(); }
    const Items& items() const { return mItems; }

private:
    Items mItems;
};

// The URI, then "?" and "key=value" pairs joined by "&" for every pair whose
// key and value are both non-empty; nothing is percent-encoded. An empty map
// gives the URI unchanged; a map whose pairs are all empty gives the bare URI.
std::string CombineUrlArgs(std::string_view uri, const StringMap& args);

}  // namespace kubrin
