#pragma once
// Check: the colouring core's programming errors (a model or scene set-up the
// game cannot work with) raise std::runtime_error with a fixed message, built
// only when the check fails.
//
//   Check(camera->Orthographic(), "Only orthographic camera supported.");
//   Check(size < 32, "paletteSize=", size, " is not less than 32.");
#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kubrin {

namespace check_detail {
inline void Append(std::string& out, std::string_view part) { out += part; }
template <std::integral T>
void Append(std::string& out, T part) {
    out += std::to_string(part);
}
template <class... Parts>
[[noreturn]] void Fail(const Parts&... parts) {
    std::string message;
    (Append(message, parts), ...);
    throw std::runtime_error(message);
}
}  // namespace check_detail

template <class... Parts>
void Check(bool ok, const Parts&... parts) {
    if (!ok) [[unlikely]]
        check_detail::Fail(parts...);
}

}  // namespace kubrin
