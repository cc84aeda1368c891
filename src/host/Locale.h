#pragma once
// The user's language and country from POSIX locale names.
//
//   Locale::Parse("pt_BR.UTF-8")   -> {"pt", "BR"}
//   Locale::Parse("de")            -> {"de", ""}
//   Locale::Parse("C")             -> {"", ""}    (no language named)
//   Locale::FromEnvironment()      -> the first of LC_ALL, LC_MESSAGES, LANG that is set
#include <string>
#include <string_view>

namespace kubrin {

struct Locale {
    std::string language;   // lower case ISO 639 ("pt"); empty when unknown
    std::string country;    // upper case ISO 3166 ("BR") or a UN M.49 number ("419"); empty when unknown

    // "ll", "ll_CC", "ll-CC", each optionally followed by ".codeset" and/or
    // "@modifier". Anything else (C, POSIX, garbage) gives an empty locale.
    static Locale Parse(std::string_view name);
    static Locale FromEnvironment();

    // A lone code as given on the command line; normalised in place.
    static bool NormalizeLanguage(std::string& code);   // 2 or 3 letters -> lower case
    static bool NormalizeCountry(std::string& code);    // 2 letters -> upper case, or 3 digits

    friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace kubrin
