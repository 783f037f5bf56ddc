// What the desktop offers a program beyond its window: the clipboard and the system's web browser.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Puts text on the system clipboard; false when there is none (no window system, as on a server).
bool set_clipboard_text(std::string_view text);
// The clipboard's text, "" when there is none.
std::string clipboard_text();
// Opens the address in the system's web browser; false when the system cannot.
bool open_url(std::string_view url);

// Test hooks: when set, they take the place of the system's clipboard and browser.
struct DesktopHooks {
    std::function<bool(std::string_view)> set_clipboard;
    std::function<bool(std::string_view)> open_url;
};
DesktopHooks& desktop_hooks();

} // namespace engine
