// Stand-in: QNV19UI — the equipment screens' split views, as far as the shell asks them to reflow: counted.
#pragma once

class QNUI;

namespace QNV19UI {
inline int reflows = 0;
inline void reflow(QNUI& /*ui*/) {
    ++reflows;
}
} // namespace QNV19UI
