/*
 * Reads and writes the player's small values through one SettingsStore, adding the kinds it lacks:
 * bools travel as integers, longs and time stamps as decimal text, dates as readable text. Time
 * stamps go through the long functions, and those through the string ones, so a change to
 * ParseLong reaches every stored time. Reads fall back to a default, while writes and deletions
 * pass through Require and throw when refused. The constructor also gives a new player the
 * starting coins.
 */
#include "player/GameData.h"

#include <charconv>
#include <stdexcept>

#include "engine/platform/Paths.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/storage/SettingsStore.h"
#include "player/KeyDef.h"

namespace kubrin {

std::unique_ptr<GameData> GameData::sInstance;

GameData& GameData::GetInstance() { return Singletons::GetOrCreate(sInstance); }

GameData::GameData()
    : mStore(std::make_unique<SettingsStore>(Paths::PersistentDataPath() / SettingsStore::FILE_NAME)) {
    // Erasing comes before the "inited" test, so a wiped store gets its starting coins in this
    // same construction.
    if (ERASE_DATA_ON_START) Require(mStore->DeleteAll());
    if (GetInt(KeyDef::GD_INITED) == 0) {
        // Coins first: a crash between the two writes grants them again
        // rather than never.
        SetInt(KeyDef::GD_COINS, KeyDef::GD_INIT_COINS);
        SetInt(KeyDef::GD_INITED, 1);
    }
}

GameData::~GameData() = default;

// HappyTimeData and VideoToUnlockModel assign each member only after its write has returned, so a
// throw here leaves that member at its former value.
void GameData::Require(bool stored) {
    if (!stored) throw std::runtime_error(STORE_FAILURE);
}

bool GameData::HasKey(std::string_view key) const { return mStore->HasKey(key); }
void GameData::DeleteKey(std::string_view key) { Require(mStore->DeleteKey(key)); }

std::string GameData::GetString(std::string_view key, std::string_view defaultValue) const {
    return mStore->GetString(key, defaultValue);
}
void GameData::SetString(std::string_view key, std::string_view value) { Require(mStore->SetString(key, value)); }

bool GameData::GetBool(std::string_view key, bool defaultValue) const {
    return mStore->GetInt(key, defaultValue ? 1 : 0) != 0;
}
void GameData::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

int32_t GameData::GetInt(std::string_view key, int32_t defaultValue) const { return mStore->GetInt(key, defaultValue); }
void GameData::SetInt(std::string_view key, int32_t value) { Require(mStore->SetInt(key, value)); }

void GameData::MaxInt(std::string_view key, int32_t value) {
    if (value > GetInt(key, 0)) SetInt(key, value);
}

void GameData::AddInt(std::string_view key, int32_t delta) {
    // The sum is taken unsigned because signed overflow is undefined behaviour: 2147483647 plus 1
    // becomes -2147483648.
    SetInt(key, int32_t(uint32_t(GetInt(key, 0)) + uint32_t(delta)));
}

bool GameData::ParseLong(std::string_view text, int64_t& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Both tests are needed: "12abc" parses as 12 without an error but stops before the end, and a
    // number beyond int64 reports an error. `value` stays untouched on failure.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

int64_t GameData::GetLong(std::string_view key, int64_t) const {
    int64_t value = 0;
    // A missing key reads as empty text, which ParseLong refuses, so it ends up as 0 too.
    return ParseLong(GetString(key), value) ? value : 0;
}
void GameData::SetLong(std::string_view key, int64_t value) { SetString(key, std::to_string(value)); }

float GameData::GetFloat(std::string_view key, float defaultValue) const { return mStore->GetFloat(key, defaultValue); }
void GameData::SetFloat(std::string_view key, float value) { Require(mStore->SetFloat(key, value)); }

DateTime GameData::GetTimeStamp(std::string_view key) const {
    const DateTime stored = DateTime::FromBinary(GetLong(key));
    // UTC is shown in the local zone; a time of no kind is taken as the wall clock it names.
    if (stored.Kind() == DateTimeKind::Utc) return stored.ToLocalTime();
    // The ticks stay as they are and only the kind is set, so no hours are shifted.
    return DateTime(stored.Ticks(), DateTimeKind::Local);
}
void GameData::SetTimeStamp(std::string_view key, const DateTime& value) { SetLong(key, value.ToBinary()); }

DateTime GameData::GetDateText(std::string_view key, std::string_view defaultText) const {
    DateTime value;
    if (HasKey(key)) {
        const std::string text = GetString(key);
        if (DateTime::TryParse(text, value)) return value;
        Log::Warning("GameData", "\"" + std::string(key) + "\" holds \"" + text + "\", not a date; reading it as " +
                                     std::string(defaultText));
    }
    DateTime::TryParse(defaultText, value);
    return value;
}
void GameData::SetDateText(std::string_view key, const DateTime& value) {
    // A UTC time is written as the local wall clock it shows; others as they stand.
    SetString(key, (value.Kind() == DateTimeKind::Utc ? value.ToLocalTime() : value).ToString());
}

}  // namespace kubrin
