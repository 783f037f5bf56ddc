// Stand-in: QNV54BattleLayout — the battle arena layout, whose rays prepared at server start are none yet.
#pragma once

namespace QNV54BattleLayout {
inline void prepare_rays() {}
} // namespace QNV54BattleLayout
