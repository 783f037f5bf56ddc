// QNV16Progress — equipment drops: the chance of a piece in a solo enemy's bag and taking a dropped piece into
// the player's gear. The companions' levels and the feat counters are in v16_pets.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/items/v16_pets.h"

class Game;
class QNCreature;

namespace QNV16Progress {
// Uniform draws in [0, 1).
using Uniform = std::function<double()>;
// The boss whose bag always holds a Mythic piece and her crystals.
inline constexpr std::string_view SPIDER_QUEEN = "v16_spider_queen";
// Solo, a creature that deals damage leaves a piece of the current era's tier in its bag now and then (the
// queen always); the piece's rarity becomes the bag's.
void gear_drop(Game& game, const QNCreature& enemy, engine::Variant& row, const Uniform& uniform);
// Takes a dropped equipment piece into the gear at level 0, or pays 20 + 15 × its tier coins when it is owned,
// and counts it; false for an id that is no equipment piece.
bool receive(Game& game, const std::string& id);
} // namespace QNV16Progress
