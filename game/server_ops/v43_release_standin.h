// Stand-in: QNV43Release — the release gate, as far as the client build and protocol numbers it owns.
#pragma once

namespace QNV43Release {

inline constexpr int PROTOCOL_VERSION = 1;

inline int client_build() {
    return 160;
}

} // namespace QNV43Release
