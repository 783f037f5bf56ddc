// QNV20Invite — turns what a player types or pastes into a server endpoint and an endpoint into the
// invitation text friends paste; lists the device's LAN addresses and keeps the host's public address. An
// invitation names only an endpoint: it is neither a relay nor an account token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/server_ops/v43_release.h"

namespace QNV20Invite {

inline constexpr int VERSION = QNV43Release::PROTOCOL_VERSION;
inline constexpr int DEFAULT_PORT = 7777;
// Longest text parse reads, and longest host name, in characters.
inline constexpr size_t MAX_TEXT = 512;
inline constexpr size_t MAX_HOST = 253;
inline constexpr const char* ADDRESS_FILE = "v20_invite_address.txt";
inline constexpr const char* ADDRESS_SETTING = "invite_public_address";
inline constexpr const char* SHORT_PREFIX = "VMN-";
inline constexpr const char* SCHEME = "vmn://";
inline constexpr const char* COPIED = "Invitation copied. Paste it in Connect by link in Online House.";

struct InviteEndpoint {
    std::string host;  // without brackets; "" on error
    int port = 0;      // 1..65535; 0 on error
    int version = 0;   // VERSION when the text carried one, else 0
    std::string error; // "" on success, else the message to show
};

// An address, "host:port", "[v6]:port", a "vmn://" invitation or a "VMN-" short code.
InviteEndpoint parse(std::string_view text);
// "vmn://" + host (bracketed when it holds ':') + ":" + port + "?v=" + VERSION.
std::string encode(const std::string& host, int port = DEFAULT_PORT);
// Of the given addresses, the IPv4 ones usable on a LAN (no loopback, link-local or all-zero), sorted.
std::vector<std::string> lan_addresses(std::vector<std::string> addresses);
// lan_addresses of the device's interfaces.
std::vector<std::string> local_addresses();
// Parses raw; says the error, or copies its invitation to the clipboard and says COPIED. True when copied.
bool copy_address(const std::string& raw);
// Stores value in Game's setting and in ADDRESS_FILE (a file that cannot be written is ignored).
void save_address(const std::string& value);

} // namespace QNV20Invite
