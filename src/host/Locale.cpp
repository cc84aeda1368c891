/*
 * Turns POSIX locale names into language and country codes. FromEnvironment passes one variable's
 * value to Parse, which cuts the suffixes, splits the rest at the first separator and normalises
 * both halves; a bad language voids the whole result, while a bad country is just left empty.
 */
#include "host/Locale.h"

#include <cstdlib>

namespace kubrin {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool Locale::NormalizeLanguage(std::string& code) {
    if (code.size() < 2 || code.size() > 3) return false;
    // Letters are changed as they are checked, so a false return can leave the text altered: "PT1"
    // ends as "pt1".
    for (char& c : code) {
        if (!IsAsciiLetter(c)) return false;
        c = Lower(c);
    }
    return true;
}

bool Locale::NormalizeCountry(std::string& code) {
    if (code.size() == 2) {
        for (char& c : code) {
            if (!IsAsciiLetter(c)) return false;
            c = Upper(c);
        }
        return true;
    }
    if (code.size() == 3) {
        for (char c : code)
            if (!IsAsciiDigit(c)) return false;
        return true;
    }
    return false;
}

Locale Locale::Parse(std::string_view name) {
    // Drop "@modifier" and ".codeset".
    name = name.substr(0, name.find('@'));
    name = name.substr(0, name.find('.'));
    const size_t sep = name.find_first_of("_-");
    Locale result;
    result.language = std::string(name.substr(0, sep));
    if (!NormalizeLanguage(result.language)) return {};
    if (sep != std::string_view::npos) {
        // Everything after the first separator counts as the country, so "zh_Hant_TW" yields
        // "Hant_TW", which is rejected, leaving {"zh", ""}.
        result.country = std::string(name.substr(sep + 1));
        if (!NormalizeCountry(result.country)) result.country.clear();
    }
    return result;
}

Locale Locale::FromEnvironment() {
    // The precedence the C library uses for message texts.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first non-empty variable decides even when it names no language: LC_ALL=C hides
        // LANG=pt_BR.
        if (value && *value) return Parse(value);
    }
    return {};
}

}  // namespace kubrin
