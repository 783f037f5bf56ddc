// QNV20Invite — the invitation parser and encoder, the LAN address list and the host's public address.
#include "game/online/v20_invite.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/regex.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/platform/desktop.h"
#include "game/core/game.h"

namespace QNV20Invite {

namespace {

// Turns typed text into a checked host and port, builds invitation text from such a pair, and
// gathers this machine's IPv4 addresses. parse peels off the short code, then the scheme and
// version query, then splits host from port and checks each. Helpers report failure as one of
// these texts and "" means success, so the error must be tested before the other results are used.
// copy_address runs parse and then encode, while save_address stores its text unparsed.
constexpr const char* EMPTY = "Introdu IP-ul, DNS-ul sau invitația serverului.";
constexpr const char* INCOMPATIBLE = "Incompatible invitation. Update both clients to the same network protocol.";
constexpr const char* WEB_LINK = "Folosește invitația vmn:// sau adresa serverului, nu un link web.";
constexpr const char* IPV6_OPEN = "Adresă IPv6 incompletă.";
constexpr const char* BAD_PORT = "Port invalid.";
constexpr const char* PORT_RANGE = "Portul trebuie să fie între 1 și 65535.";
constexpr const char* BAD_ADDRESS = "Adresă invalidă.";
constexpr const char* BAD_IP = "Adresă IP invalidă.";
constexpr const char* BAD_NAME = "Nume de server invalid.";
// Besides the current version, invitations of one earlier release carry this query.
constexpr std::string_view OLD_QUERY = "v=2000";
// The notice colour of a refused entry.
constexpr const char* REFUSED_COLOUR = "ffb4a8";

// An optionally signed run of decimal digits; the value saturates, so a huge number stays out of range.
std::optional<int64_t> integer(std::string_view text) {
    // A lone sign leaves no digits and is refused like empty text. "-5" does parse, to -5, so
    // callers must still check the range.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != digits.npos) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : digits) {
        // Capping at each step, not once at the end, keeps value * 10 far below the int64_t limit
        // however many digits follow.
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
    }
    return negative ? -value : value;
}

bool is_ip(const std::string& host, int family) {
    if (host.find('\0') != host.npos) {
        return false;
    }
    // Sized for IPv6, the larger of the two forms inet_pton writes here; only its verdict is used,
    // not the bytes.
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(family, host.c_str(), address) == 1;
}

bool is_ip(const std::string& host) {
    return is_ip(host, AF_INET) || is_ip(host, AF_INET6);
}

const engine::Regex& label_pattern() {
    // Compiled on the first call and shared afterwards. A single character is a valid label, but a
    // hyphen may not come first or last.
    static const engine::Regex pattern = *engine::Regex::compile("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$");
    return pattern;
}

// The error for a host that is no IP address: numbers only look like a mistyped address, else each label must
// be a plain DNS label. "" when the name is good.
std::string name_error(std::string_view host) {
    std::vector<std::string_view> labels;
    // Empty labels are kept, so "a..b" and a trailing dot each yield one, which then fails the
    // pattern as a bad name.
    for (size_t start = 0;;) {
        const size_t dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == host.npos ? host.npos : dot - start));
        if (dot == host.npos) {
            break;
        }
        start = dot + 1;
    }
    if (std::all_of(labels.begin(), labels.end(), [](std::string_view l) { return integer(l).has_value(); })) {
        return BAD_IP;
    }
    // The pattern is ASCII, so a label is one character per byte and the regex's {0,61} bounds its length.
    const bool good = std::all_of(labels.begin(), labels.end(), [](std::string_view l) {
        return l.find('\0') == l.npos && label_pattern().search(l);
    });
    return good ? "" : BAD_NAME;
}

InviteEndpoint failure(std::string error) {
    InviteEndpoint endpoint;
    endpoint.error = std::move(error);
    return endpoint;
}

// The decoded short code, trimmed; "" for anything that is not base64 of UTF-8 text.
std::string short_code(std::string_view code) {
    std::string decoded;
    if (!engine::base64_decode(code, decoded)) {
        return "";
    }
    for (const engine::utf8::CodePoint& c : engine::utf8::decode(decoded)) {
        // The decoder marks malformed bytes with the replacement character. Text may also hold
        // that character genuinely, so its three source bytes are compared to tell the two apart.
        if (c.value == engine::utf8::REPLACEMENT && decoded.compare(c.byte, c.length, "\xEF\xBF\xBD") != 0) {
            return "";
        }
    }
    return std::string(engine::utf8::trim_ascii_space(decoded));
}

// Host and port of an address part, port DEFAULT_PORT when it names none; the error text, or "".
std::string split_host_port(std::string_view address, std::string& host, int64_t& port) {
    port = DEFAULT_PORT;
    std::string_view port_text;
    bool has_port = false;
    if (address.starts_with("[")) {
        const size_t close = address.find(']');
        // For "[]" the closing bracket is at index 1, so a value below 2 means there is nothing
        // between the brackets.
        if (close == address.npos || close < 2) {
            return IPV6_OPEN;
        }
        // For "[::1]:80" close is 4: the host becomes "::1" and the rest ":80". With nothing after
        // the bracket the default port stays.
        host = std::string(address.substr(1, close - 1));
        const std::string_view rest = address.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return BAD_PORT;
            }
            port_text = rest.substr(1);
            has_port = true;
        }
    } else if (std::count(address.begin(), address.end(), ':') == 1) {
        const size_t colon = address.find(':');
        host = std::string(address.substr(0, colon));
        port_text = address.substr(colon + 1);
        has_port = true;
    } else {
        // No port, or a bare IPv6 address whose colons name none.
        host = std::string(address);
    }
    if (has_port) {
        // A colon with nothing after it, as in "host:", is an error and does not fall back to the
        // default port. The range is left to parse.
        const std::optional<int64_t> value = integer(port_text);
        if (!value) {
            return BAD_PORT;
        }
        port = *value;
    }
    return "";
}

} // namespace

InviteEndpoint parse(std::string_view text) {
    std::string address(engine::utf8::trim_ascii_space(text));
    // The limit counts characters, not bytes, and applies to the text as entered, before any short
    // code is decoded.
    if (address.empty() || engine::utf8::length(address) > MAX_TEXT) {
        return failure(EMPTY);
    }
    if (address.starts_with(SHORT_PREFIX)) {
        // Decoding comes first because the result may itself be a full invitation with scheme and
        // query. A bad code gives "", which ends up refused for its empty host.
        address = short_code(std::string_view(address).substr(std::string_view(SHORT_PREFIX).size()));
    }
    int version = 0;
    if (address.starts_with(SCHEME)) {
        const std::string_view rest = std::string_view(address).substr(std::string_view(SCHEME).size());
        const size_t mark = rest.find('?');
        std::vector<std::string_view> pieces;
        for (const std::string_view piece :
             {rest.substr(0, mark), mark == rest.npos ? std::string_view() : rest.substr(mark + 1)}) {
            // Empty pieces are dropped, so "host?" after the scheme counts as a plain host with
            // version 0. With no host, "?v=2000" leaves the query as the only piece; it is then
            // read as the address and refused as a name.
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
        }
        if (pieces.size() == 2) {
            if (pieces[1] != OLD_QUERY && pieces[1] != "v=" + std::to_string(VERSION)) {
                return failure(INCOMPATIBLE);
            }
            // An accepted older query is also reported as the current version.
            version = VERSION;
        }
        // The pieces are views into address, so the chosen one is copied into a new string before
        // address is overwritten; the views must not be used after this.
        address = pieces.empty() ? "" : std::string(pieces[0]);
    } else if (address.find("://") != address.npos) {
        return failure(WEB_LINK);
    }
    std::string host;
    int64_t port = DEFAULT_PORT;
    if (std::string error = split_host_port(address, host, port); !error.empty()) {
        return failure(std::move(error));
    }
    // Catches negative and saturated values, and makes the later narrowing to int lossless.
    if (port < 1 || port > 65535) {
        return failure(PORT_RANGE);
    }
    if (host.empty() || engine::utf8::length(host) > MAX_HOST) {
        return failure(BAD_ADDRESS);
    }
    // Address literals skip the name rules, which would reject the colons of IPv6.
    if (!is_ip(host)) {
        if (std::string error = name_error(host); !error.empty()) {
            return failure(std::move(error));
        }
    }
    return InviteEndpoint{.host = std::move(host), .port = static_cast<int>(port), .version = version, .error = ""};
}

std::string encode(const std::string& host, int port) {
    // Brackets keep the port apart from an IPv6 host: "::1" with port 80 gives "[::1]:80".
    // Unbracketed, parse would take all the colons as part of the host. The host must arrive
    // without brackets, or they would be doubled.
    const std::string shown = host.find(':') != host.npos ? "[" + host + "]" : host;
    return std::string(SCHEME) + shown + ":" + std::to_string(port) + "?v=" + std::to_string(VERSION);
}

std::vector<std::string> lan_addresses(std::vector<std::string> addresses) {
    // Only a real IPv4 address: an IPv4-mapped IPv6 address holds dots too.
    std::erase_if(addresses, [](const std::string& a) {
        // Drops loopback, link-local and unspecified addresses, which another machine cannot use
        // to reach this one.
        return !is_ip(a, AF_INET) || a.starts_with("127.") || a.starts_with("169.254.") || a == "0.0.0.0";
    });
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

std::vector<std::string> local_addresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return found;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may be listed without an address, and the family is read through this
        // pointer.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        // The address sits at a different place in each family's structure; other families give
        // null and are skipped. IPv6 entries are collected here but filtered out by lan_addresses.
        const void* address =
            family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
            : family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr)
                : nullptr;
        if (address != nullptr && ::inet_ntop(family, address, text, sizeof(text)) != nullptr) {
            found.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    return lan_addresses(std::move(found));
}

bool copy_address(const std::string& raw) {
    Game* game = engine::find<Game>();
    const InviteEndpoint endpoint = parse(raw);
    // A refused entry leaves the clipboard untouched; without a Game the caller learns of it only
    // from the false result.
    if (!endpoint.error.empty()) {
        if (game != nullptr) {
            game->say(endpoint.error, REFUSED_COLOUR);
        }
        return false;
    }
    // The text is rebuilt from the parsed parts, so a bare address gains scheme, port and current
    // version, and an older invitation is rewritten to the current one.
    const std::string invitation = encode(endpoint.host, endpoint.port);
    const bool copied = engine::set_clipboard_text(invitation);
    // Without a clipboard the player still sees the invitation to pass on by hand.
    if (game != nullptr) {
        game->say(copied ? COPIED : invitation);
    }
    return copied;
}

void save_address(const std::string& value) {
    // Settings of another kind are left alone, and the file below is written whether or not a Game
    // exists.
    if (Game* game = engine::find<Game>();
        game != nullptr && (game->settings.is_object() || game->settings.is_null())) {
        game->settings[ADDRESS_SETTING] = value;
    }
    // An empty path means there is nowhere to write, so the file step is skipped.
    if (const std::filesystem::path file = engine::user_path(ADDRESS_FILE); !file.empty()) {
        engine::write_verified(file, value);
    }
}

} // namespace QNV20Invite
