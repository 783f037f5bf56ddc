// Stand-in: QNV55Bots — the battle arena's bots, whose navigator built at server start does nothing yet.
#pragma once

namespace QNV55Bots {
inline void navigator() {}
} // namespace QNV55Bots
