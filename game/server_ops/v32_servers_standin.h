// Stand-in: V32Servers — the server directory, as far as this server's id from VMN_SERVER_ID.
#pragma once

#include <cstdlib>
#include <string>

namespace V32Servers {
inline std::string server_id() {
    const char* id = std::getenv("VMN_SERVER_ID");
    return id != nullptr && *id != '\0' ? std::string(id) : std::string("EU-01");
}
} // namespace V32Servers
