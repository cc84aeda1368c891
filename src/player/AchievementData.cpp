/*
 * Writes the lifetime counters as JSON and reads them back, with one member table driving both
 * directions. FromJson first tries a strict parse; if that fails, it starts again from zeros and
 * searches the raw text for each counter. Its false tells the caller that the values are a rescue
 * and may be incomplete.
 */
#include "player/AchievementData.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace kubrin {
namespace {

struct Member {
    const char* name;
    int32_t AchievementData::*field;
};

// The order here is the written order, and a counter missing from the table is neither saved nor
// read. The names are the stored keys: after a rename, older text reads 0 for that counter.
constexpr Member kMembers[] = {
    {"gainCoins", &AchievementData::gainCoins},
    {"watchedVideo", &AchievementData::watchedVideo},
    {"voxelCount", &AchievementData::voxelCount},
    {"unlockModelCount", &AchievementData::unlockModelCount},
    {"consumeCoins", &AchievementData::consumeCoins},
    {"finishModelCount", &AchievementData::finishModelCount},
    {"openFreeChestCount", &AchievementData::openFreeChestCount},
    {"openGoldChestCount", &AchievementData::openGoldChestCount},
    {"shareModelCount", &AchievementData::shareModelCount},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first `"name" : integer` in the text, wherever it stands.
bool Salvage(std::string_view text, const char* name, int32_t& value) {
    const std::string quoted = std::string("\"") + name + "\"";
    for (size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
        size_t i = at + quoted.size();
        while (i < text.size() && IsSpace(text[i])) ++i;
        // The name may also occur as a string value; without a colon after it, the search moves on
        // to the next occurrence.
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        int32_t parsed = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), parsed);
        if (error != std::errc()) continue;
        // "12.5" or "12e3" is not an integer count.
        if (end < text.data() + text.size() && (*end == '.' || *end == 'e' || *end == 'E')) continue;
        value = parsed;
        return true;
    }
    return false;
}

}  // namespace

std::string AchievementData::ToJson() const {
    std::string text = "{";
    for (const Member& m : kMembers) {
        if (text.size() > 1) text += ',';
        text += '"';
        text += m.name;
        text += "\":";
        text += std::to_string(this->*m.field);
    }
    text += '}';
    return text;
}

bool AchievementData::FromJson(std::string_view text, AchievementData& out) {
    out = AchievementData();
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    bool readable = json.is_object();
    if (readable) {
        for (const Member& m : kMembers) {
            auto it = json.find(m.name);
            if (it == json.end()) continue;
            if (it->is_number_integer()) {
                // Capped before the cast, since 18446744073709551615 would otherwise turn into -1
                // and pass the range test; 2^40 still fails it.
                const auto v = it->is_number_unsigned() ? int64_t(std::min<uint64_t>(it->get<uint64_t>(), UINT64_C(1) << 40))
                                                        : it->get<int64_t>();
                if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                    out.*m.field = int32_t(v);
                    continue;
                }
            }
            readable = false;
        }
        if (readable) return true;
    }
    out = AchievementData();
    // Salvage writes only on a find, so {"gainCoins":120,"watchedVideo":3 with its end cut off
    // gives 120 and 3, and the other counters stay 0.
    for (const Member& m : kMembers) Salvage(text, m.name, out.*m.field);
    return false;
}

}  // namespace kubrin
