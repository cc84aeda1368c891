#include "host/UserDirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace kubrin {

namespace {

fs::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path();
}

fs::path Home() {
    fs::path home = EnvPath("HOME");
    return home.empty() ? fs::temp_directory_path() : home;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The text between the quotes of `"..."`, with backslash escapes undone.
// nullopt for a value that is not one quoted string, or that still holds a
// '$' after the leading $HOME (a variable we do not expand).
std::optional<std::string> Unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    for (; i < value.size(); ++i) {
        char c = value[i];
        if (c == '"') break;
        if (c == '\\' && i + 1 < value.size()) c = value[++i];
        out += c;
    }
    if (i != value.size() - 1) return std::nullopt;   // no closing quote, or text after it
    return out;
}

}  // namespace

std::optional<fs::path> UserDirs::ParsePicturesDir(std::string_view text, const fs::path& home) {
    return ParseUserDir(text, home, "XDG_PICTURES_DIR");
}

std::optional<fs::path> UserDirs::ParseUserDir(std::string_view text, const fs::path& home, std::string_view name) {
    std::optional<fs::path> found;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (!line.starts_with(name) || line.substr(name.size(), 1) != "=") continue;
        std::optional<std::string> value = Unquote(Trim(line.substr(name.size() + 1)));
        if (!value) continue;
        std::string_view v = *value;
        fs::path path;
        if (v == "$HOME" || v == "$HOME/") {
            found.reset();   // the folder is switched off: the caller's default applies
            continue;
        }
        if (v.starts_with("$HOME/")) {
            v.remove_prefix(6);
            if (v.find('$') != std::string_view::npos) continue;
            path = home / fs::path(v);
        } else if (v.starts_with('/')) {
            if (v.find('$') != std::string_view::npos) continue;
            path = fs::path(v);
        } else {
            continue;   // relative or another variable: not ours to guess
        }
        found = path.lexically_normal();   // the last valid line wins, as a shell would have it
    }
    return found;
}

fs::path UserDirs::PicturesDir() { return UserDir("XDG_PICTURES_DIR", "Pictures"); }
fs::path UserDirs::VideosDir() { return UserDir("XDG_VIDEOS_DIR", "Videos"); }

fs::path UserDirs::UserDir(const char* name, const char* fallback) {
    fs::path fromEnv = EnvPath(name);
    if (!fromEnv.empty() && fromEnv.is_absolute()) return fromEnv;

    const fs::path home = Home();
    fs::path config = EnvPath("XDG_CONFIG_HOME");
    if (config.empty() || config.is_relative()) config = home / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto dir = ParseUserDir(text.str(), home, name)) return *dir;
    }
    return home / fallback;
}

}  // namespace kubrin
