// QNV19Progress — the solo-only side of the skills: whether a skill acts now, whether it may be learned, and
// the arcane focus's spell discount.
#pragma once

#include <string>

class Game;

namespace QNV19Progress {

// Learned, and the player is solo and outside a local arena match.
bool active(const Game& game, const std::string& id);
// The game data's row with this id may be learned; false when no row has it.
bool available(const Game& game, const std::string& id);
// The mana a solo spell costs after the arcane focus skill.
double mana_cost(const Game& game, double value);

} // namespace QNV19Progress
