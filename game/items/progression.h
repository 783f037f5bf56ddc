// Stand-ins for the item, economy and progression services that start-up calls: the extra item tables and
// the ensure hooks. Each hook only adds its top-level keys with neutral defaults; the real ones replace them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

class Game;

namespace QNEconomy {
void ensure(Game& game);
}
namespace QNProgression {
// XP factor of a creature kill by era tier.
inline constexpr std::array<double, 5> XP{1.0, 1.3, 1.65, 2.1, 2.7};
void ensure(Game& game);
// The equipment tier of an era: its place on the ladder Prehistoric, Ancient, Medieval, Present, Future;
// the Industrial era stands with the Medieval one.
int tier(int64_t era);
// The highest tier among a record's current era and its visited eras.
int unlocked_tier(const engine::Variant& s);
// The tier of a weapon, an armour or a listed special item; 0 for anything else.
int item_tier(const Game& game, const std::string& id);
// Whether the era of an item is open to the player now.
bool can_acquire(const Game& game, const std::string& id);
} // namespace QNProgression
namespace QNV15Equipment {
void ensure(Game& game);
}
namespace QNV151Progress {
void ensure(Game& game);
}
namespace QNV16Progress {
void ensure(Game& game);
}
// The era passport of the solo campaign: which eras a save has opened.
namespace QNV20Progress {
// The order in which eras open; tier t opens the eras at positions 0..t.
inline constexpr std::array<int, 6> ORDER{0, 3, 1, 5, 4, 2};
// The campaign passport of a save state or account.
engine::Variant passport(const engine::Variant& source);
bool valid(const engine::Variant& proof);
// 0..5; 0 for an invalid passport.
int tier(const engine::Variant& proof);
// The passport's tier, raised to the stored imported tier for a unified character.
int solo_tier(const engine::Variant& source);
bool solo_allows(const engine::Variant& source, int64_t era);
} // namespace QNV20Progress
// Stand-in scorecard: the achievement list is kept as it is and no scorecard file is written yet.
namespace QNV15Scorecard {
// Scorecards the stand-in was asked to write.
inline int cards_written = 0;
engine::Variant earned(Game& game);
bool save_card(Game& game);
} // namespace QNV15Scorecard
// Item tables installed into the game data at start (none yet).
namespace QNV38Items {
void install(engine::Variant& data);
}
