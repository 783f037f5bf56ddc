// Stand-in: QNV43Identity — device identity: this device holds no credential, so its public id is empty.
#pragma once

#include <string>

namespace QNV43Identity {
inline std::string public_id() {
    return "";
}
} // namespace QNV43Identity
