// Stand-in: QNV67Scorecards — the scorecard save the profile's score tab offers: the presses are only counted.
#pragma once

class QNUI;

namespace QNV67Scorecards {
inline int menu_saves = 0;
inline void save_from_menu(QNUI& /*ui*/) {
    ++menu_saves;
}
} // namespace QNV67Scorecards
