#pragma once
// FileUtils: file facts the catalog checks.
#include <string>

namespace kubrin {

class FileUtils {
public:
    // MD5 of the whole file, 32 lower-case hex digits; "" when it cannot be read.
    static std::string GetFileMD5(const std::string& path);
};

}  // namespace kubrin
