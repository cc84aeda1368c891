/*
 * Checks on each call whether SDL video is running and picks SDL's clipboard or a process-local
 * string.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

namespace kubrin {

namespace {
std::string sLocalText;
bool SystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

std::string Clipboard::GetText() {
    if (!SystemClipboard()) return sLocalText;
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void Clipboard::SetText(std::string_view text) {
    // Stored in both cases, so GetText still has it after video stops.
    sLocalText = std::string(text);
    if (SystemClipboard()) SDL_SetClipboardText(sLocalText.c_str());
}

}  // namespace kubrin
