// Stand-in: QNV60ArenaHUD — the arena HUD's full scoreboard, as far as the profile asks: its openings are counted.
#pragma once

namespace QNV60ArenaHUD {
inline int scorecards_opened = 0;
inline void open_scorecard() {
    ++scorecards_opened;
}
} // namespace QNV60ArenaHUD
