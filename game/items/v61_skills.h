// QNV61Skills — skills on any record (the solo state or an account): learning one, and the multipliers the
// combat, healing, spell and upgrade rules of both sides apply.
#pragma once

#include <string>

#include "engine/core/variant.h"

namespace QNV61Skills {

inline constexpr const char* UNAVAILABLE = "Skill unavailable or insufficient points.";

// Whether id is among the record's learned skills.
bool has_skill(const engine::Variant& a, const std::string& id);
// The game data has a row with this id that may be learned (`enabled` true or absent).
bool learnable(const engine::Variant& game_data, const std::string& id);
// Spends one point on a learnable skill the record lacks: "" or the refusal, which changes nothing.
std::string learn(engine::Variant& a, const std::string& id, const engine::Variant& game_data);
// The attack kind's skill adds 8 %; against a boss the raid tactician adds 8 % more.
double damage(const engine::Variant& a, double value, const std::string& kind, bool boss = false);
double mana(const engine::Variant& a, double value);
double healing(const engine::Variant& a, double value);
// Damage the record's holder takes: the party guard's 5 %, and against a boss the veteran's 5 % after it.
double mitigation(const engine::Variant& a, double value, bool boss = false);
// A copy of the cost whose coins the master smith lowers by 5 %, rounded up, never below one.
engine::Variant upgrade_cost(const engine::Variant& a, const engine::Variant& cost);

} // namespace QNV61Skills
