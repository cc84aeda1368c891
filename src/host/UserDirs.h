#pragma once
// The user's pictures and videos folders, as the desktop names them (videos
// the same way, with XDG_VIDEOS_DIR and ~/Videos):
//   $XDG_PICTURES_DIR (absolute), else the XDG_PICTURES_DIR line of
//   $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs),
//   else ~/Pictures.
// The file is read as data, never run: a value is "$HOME/..." or an absolute
// path inside double quotes; anything else is ignored.
#include <filesystem>
#include <optional>
#include <string_view>

namespace kubrin {

class UserDirs {
public:
    static std::filesystem::path PicturesDir();
    static std::filesystem::path VideosDir();

    // The XDG_PICTURES_DIR value of a user-dirs.dirs text, with $HOME
    // replaced by `home`; nullopt when the text names none (or only $HOME
    // itself, which means "disabled").
    static std::optional<std::filesystem::path> ParsePicturesDir(std::string_view userDirsText,
                                                                 const std::filesystem::path& home);
    // The same for any of the file's names ("XDG_VIDEOS_DIR").
    static std::optional<std::filesystem::path> ParseUserDir(std::string_view userDirsText,
                                                             const std::filesystem::path& home, std::string_view name);

private:
    static std::filesystem::path UserDir(const char* name, const char* fallback);
};

}  // namespace kubrin
