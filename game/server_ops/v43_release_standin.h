// Stand-in until the release gate is built: the client build and protocol numbers the release gate owns.
#pragma once

namespace QNV43Release {

inline constexpr int PROTOCOL_VERSION = 1;

inline int client_build() {
    return 160;
}

} // namespace QNV43Release
