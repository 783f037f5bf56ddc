// Stand-ins for the battle arena's prepared layout and bot navigation, built once at server start.
#pragma once

namespace QNV54BattleLayout {
inline void prepare_rays() {}
} // namespace QNV54BattleLayout
namespace QNV55Bots {
inline void navigator() {}
} // namespace QNV55Bots
