// QNV16ArenaCombat — the server's melee rules of an online arena match over one participant's roster row: stamina,
// dodge, block, parry, guard break, stagger, combo and counter. Stateless: the arena owns the rows and hands in the
// monotonic millisecond clock; every key is read with the safe readers, so a row of any shape is safe to pass.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNV16ArenaCombat {

inline constexpr double MAX_STAMINA = 100.0;
// Stamina regained per second, guarding or not; at most REGEN_GAP_MS of a gap counts.
inline constexpr double REGEN = 22.0;
inline constexpr double GUARD_REGEN = 7.0;
inline constexpr int64_t REGEN_GAP_MS = 2000;
// A dodge: its price, how long it makes the participant untouchable and how soon the next may start.
inline constexpr double DODGE_COST = 20.0;
inline constexpr int64_t DODGE_MS = 320;
inline constexpr int64_t DODGE_GAP_MS = 1000;
// Raising the guard opens a parry window once; holding it needs a little stamina.
inline constexpr double PARRY_STAMINA = 10.0;
inline constexpr int64_t PARRY_MS = 220;
inline constexpr double BLOCK_STAMINA = 6.0;
// A hit comes from the front within about 72.5 degrees of the facing.
inline constexpr double FRONT_DOT = 0.30;
inline constexpr double FRONT_NEAREST = 0.01;
// A guarded hit costs a share of it (at least BLOCK_LEAST); without the stamina the guard breaks.
inline constexpr double BLOCK_SHARE = 0.65;
inline constexpr double BLOCK_LEAST = 9.0;
inline constexpr double BLOCK_THROUGH = 0.18;
inline constexpr double GUARD_BREAK_THROUGH = 0.85;
inline constexpr int64_t GUARD_BREAK_MS = 950;
// A parry staggers the attacker and opens a counter.
inline constexpr int64_t PARRY_STAGGER_MS = 420;
inline constexpr int64_t COUNTER_MS = 850;
// Heavy attacks cost more and wait longer; attacks within the combo window continue the three-step combo.
inline constexpr double HEAVY_COST = 1.9;
inline constexpr double HEAVY_COOLDOWN = 1.25;
inline constexpr int64_t COMBO_WINDOW_MS = 1300;
inline constexpr int64_t COMBO_STEPS = 3;
// The pose action bits read here.
inline constexpr int BLOCK_BIT = 2;
inline constexpr int DODGE_BIT = 4;

// What a hit does to its target: the damage that goes through, "dodge", "guard_break", "parry", "block" or "hit",
// and the stagger (ms) the attacker takes.
struct Defence {
    double damage = 0.0;
    std::string event;
    int64_t stagger = 0;
};

// Adds every missing combat key (combat_ms = now); present values stay, whatever they hold.
void ensure(engine::Variant& row, int64_t now);
// Regenerates stamina up to now.
void regen(engine::Variant& row, int64_t now);
// The participant's latest action bits and facing; a yaw that is not finite keeps the previous one. weapons: the
// game data's weapon table, which says whether the row's weapon is melee.
void action(engine::Variant& row, int bits, double yaw, int64_t now, const engine::Variant& weapons);
// Whether an attack with the weapon's data row (its stamina cost and cooldown in seconds) is allowed now; when it
// is, it is paid for and the combo moves on.
bool attack(engine::Variant& row, const engine::Variant& weapon, bool heavy, int64_t now);
// A hit of amount from the source position on the target.
Defence defend(engine::Variant& target, double amount, const glm::dvec3& source_position, int64_t now);

} // namespace QNV16ArenaCombat
