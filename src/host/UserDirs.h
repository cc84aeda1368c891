#pragma once
// The user's pictures folder, as the desktop names it:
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

    // The XDG_PICTURES_DIR value of a user-dirs.dirs text, with $HOME
    // replaced by `home`; nullopt when the text names none (or only $HOME
    // itself, which means "disabled").
    static std::optional<std::filesystem::path> ParsePicturesDir(std::string_view userDirsText,
                                                                 const std::filesystem::path& home);
};

}  // namespace kubrin
