// QNV43Release — the product's version numbers and the release gate: which game versions and protocols may
// play together, the update address the server operator gives, and the update prompt.
#pragma once

#include <string>

namespace QNV43Release {

// The game version, the build numbers and the protocol number change separately.
inline constexpr int GAME_VERSION = 83;
inline constexpr const char* VERSION_NAME = "V83.1";
inline constexpr int BUILD_VERSION = 8301;
inline constexpr int ANDROID_BUILD_VERSION = 8301;
inline constexpr int MIN_CLIENT_BUILD = 8200;
inline constexpr int PROTOCOL_VERSION = 20;
// The lowest minimum game version a server can demand.
inline constexpr int MIN_GAME_VERSION = 81;
// Update addresses this long or longer are refused.
inline constexpr size_t MAX_UPDATE_URL = 2048;

// The client build of this platform.
int client_build();
// VMN_MIN_GAME_VERSION when it is an integer, raised to at least MIN_GAME_VERSION; else MIN_GAME_VERSION.
int minimum();
// A game version of at least minimum() speaking this very protocol.
bool compatible(int game_version, int protocol);
// VMN_UPDATE_URL, trimmed, when it is an https address shorter than MAX_UPDATE_URL characters; else "".
std::string update_url();
// The update prompt in the interface's modal frame; nothing without an interface. The update button is
// offered only for an https address.
void show_update(int minimum_version, const std::string& url = "");

} // namespace QNV43Release
