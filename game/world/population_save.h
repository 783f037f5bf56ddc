// population_save — what the sector population reads and writes in the save: the killed creatures (`dead`), the
// times at which things may return (`regen`) and the charges left on gathered resources (`depleted`). Any value of
// any type may stand there; a malformed one counts as absent and nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/variant.h"

namespace population_save {

double world_time(const engine::Variant& state);
bool dead(const engine::Variant& state, const std::string& id);
// The world time at which the id may return; none when absent or not a number.
std::optional<double> regen(const engine::Variant& state, const std::string& id);
// Whether that time is known and not later than the world time.
bool regen_due(const engine::Variant& state, const std::string& id);
// The charges the save remembers for the id, or the fallback.
int64_t depleted(const engine::Variant& state, const std::string& id, int64_t fallback);
// A killed creature back: its id leaves `dead` and `regen`.
void revive(engine::Variant& state, const std::string& id);
// A gathered resource grown back: its id leaves `depleted` and `regen`.
void grow_back(engine::Variant& state, const std::string& id);

} // namespace population_save
