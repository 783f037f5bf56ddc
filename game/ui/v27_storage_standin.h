// Stand-in: QNV27Storage — the storage transfer dialog, as far as the HUD asks it to refresh its counts; only
// counted.
#pragma once

class QNUI;

namespace QNV27Storage {
inline int refreshes = 0;
inline void refresh(QNUI& /*ui*/) {
    ++refreshes;
}
} // namespace QNV27Storage
