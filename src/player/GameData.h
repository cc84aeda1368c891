#pragma once
// GameData: the typed face of the settings store, where the small player
// values live (coins, counters, flags, dates). Keys are KeyDef's.
//
//   GameData& data = GameData::GetInstance();     // opens <data dir>/settings.db
//   data.AddInt(KeyDef::GD_VOXEL_GAME_COUNT, 1);
//   data.SetTimeStamp(KeyDef::GD_HAPPY_HOUR, DateTime::Now());
//   if (data.HasKey(KeyDef::GD_HAPPY_HOUR)) last = data.GetTimeStamp(KeyDef::GD_HAPPY_HOUR);
//
// Encodings:
//   int         store integer; missing: 0 or the default
//   bool        store integer 1/0; any non-zero is true; missing: false or the default
//   long        decimal text of the int64; missing or unparsable: 0, even with a default
//   string      store string; missing: "" or the default
//   float       store float; missing: 0 or the default
//   time stamp  long of DateTime::ToBinary (a local time stored as UTC ticks with
//               kind bits 2); read back as local time. Test HasKey first: a
//               missing one reads as the long 0, i.e. 0001-01-01.
//   date text   DateTime::ToString of a local time; DateTime::TryParse reads it
//               ("1900-1-1" included)
//
// A key stored as one kind and read as another gives the default.
// Every write is committed before it returns; a write the store refuses
// throws std::runtime_error "Could not store preference value" and changes
// nothing. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/DateTime.h"

namespace kubrin {

class SettingsStore;

class GameData {
public:
    // When true, the singleton's creation deletes every key (a debugging aid).
    static inline bool ERASE_DATA_ON_START = false;
    static constexpr const char* STORE_FAILURE = "Could not store preference value";

    // Created on first use on Paths::PersistentDataPath(); the first creation
    // on a store whose "inited" is 0 sets it to 1 and coins to 1500.
    static GameData& GetInstance();
    GameData();
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    void SetBool(std::string_view key, bool value);
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    void SetInt(std::string_view key, int32_t value);
    void MaxInt(std::string_view key, int32_t value);   // stores value only above the stored one (missing: 0)
    void AddInt(std::string_view key, int32_t delta);   // stored (missing: 0) + delta, wrapping as int32
    int64_t GetLong(std::string_view key, int64_t defaultValue = 0) const;   // the default is not used
    void SetLong(std::string_view key, int64_t value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetFloat(std::string_view key, float value);

    // Time stamps and date texts (encodings above).
    DateTime GetTimeStamp(std::string_view key) const;
    void SetTimeStamp(std::string_view key, const DateTime& value);
    // A missing or unreadable text gives `defaultText` parsed (unreadable text
    // is logged and left in the store).
    DateTime GetDateText(std::string_view key, std::string_view defaultText = "1900-1-1") const;
    void SetDateText(std::string_view key, const DateTime& value);

    // Decimal int64 text, surrounding spaces allowed; false for anything else.
    static bool ParseLong(std::string_view text, int64_t& value);

    SettingsStore& Store() { return *mStore; }

private:
    static void Require(bool stored);

    std::unique_ptr<SettingsStore> mStore;

    static std::unique_ptr<GameData> sInstance;
};

}  // namespace kubrin
