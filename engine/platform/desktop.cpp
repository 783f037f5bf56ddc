// The clipboard and the browser through SDL, which needs its video part open for the clipboard.
#include "engine/platform/desktop.h"

#include <string>

#include <SDL.h>

namespace engine {

DesktopHooks& desktop_hooks() {
    static DesktopHooks hooks;
    return hooks;
}

bool set_clipboard_text(std::string_view text) {
    if (const auto& hook = desktop_hooks().set_clipboard) {
        return hook(text);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::string clipboard_text() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return "";
    }
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
}

bool open_url(std::string_view url) {
    if (const auto& hook = desktop_hooks().open_url) {
        return hook(url);
    }
    return SDL_OpenURL(std::string(url).c_str()) == 0;
}

} // namespace engine
