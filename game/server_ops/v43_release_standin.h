// Stand-in: QNV43Release — the release gate, as far as the client build, the protocol number and the version
// name shown on the title, pause and credits screens go.
#pragma once

namespace QNV43Release {

inline constexpr int PROTOCOL_VERSION = 1;
inline constexpr const char* VERSION_NAME = "V160.0";

inline int client_build() {
    return 160;
}

} // namespace QNV43Release
