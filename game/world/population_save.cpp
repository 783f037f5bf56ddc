// population_save — the safe reads and the removals of the population's save keys.
#include "game/world/population_save.h"

#include <algorithm>

#include "game/core/records.h"

namespace population_save {

namespace {

// Charges read from a save stay within this, whatever it holds.
constexpr int64_t MAX_CHARGES = 1'000'000;

// Takes the id out of the object under the key. A missing key or a value of another type is left
// as it stands, and nothing is created.
void erase_key(engine::Variant& state, const char* key, const std::string& id) {
    if (!state.is_object()) {
        return;
    }
    auto found = state.find(key);
    if (found != state.end() && found->is_object()) {
        found->erase(id);
    }
}

} // namespace

double world_time(const engine::Variant& state) {
    return engine::float_field(state, "world_time");
}

bool dead(const engine::Variant& state, const std::string& id) {
    return records::holds(engine::field(state, "dead"), id);
}

std::optional<double> regen(const engine::Variant& state, const std::string& id) {
    const engine::Variant& time = engine::field(engine::field(state, "regen"), id);
    // A value that is not a number must give none and not 0: as 0 it would look due to regen_due
    // from world time 0 on.
    if (!engine::is_number(time)) {
        return std::nullopt;
    }
    return engine::to_float(time);
}

bool regen_due(const engine::Variant& state, const std::string& id) {
    const std::optional<double> time = regen(state, id);
    // Equality counts as due: a time of 120 is due at world time 120, not at 119.9. An unknown
    // time is never due.
    return time.has_value() && *time <= world_time(state);
}

int64_t depleted(const engine::Variant& state, const std::string& id, int64_t fallback) {
    // The lower bound is negative too, so callers must be ready for a count below zero.
    return engine::clamped_int(engine::field(engine::field(state, "depleted"), id), -MAX_CHARGES, MAX_CHARGES,
                               fallback);
}

void revive(engine::Variant& state, const std::string& id) {
    if (state.is_object()) {
        auto list = state.find("dead");
        if (list != state.end() && list->is_array()) {
            // `dead` is a list, not an object keyed by id, so it is rebuilt without the id.
            // Repeated entries all go, and the rest keep their order.
            engine::Variant kept = engine::Variant::array();
            for (const engine::Variant& entry : *list) {
                // The type is tested first, so a string is read only from a string entry; entries
                // of other types are kept.
                if (!(entry.is_string() && entry.get_ref<const std::string&>() == id)) {
                    kept.push_back(entry);
                }
            }
            *list = std::move(kept);
        }
    }
    // Runs even when `dead` is missing or not a list, so no return time outlives the revival.
    erase_key(state, "regen", id);
}

void grow_back(engine::Variant& state, const std::string& id) {
    // Both keys are cleared together: a time left in `regen` would keep regen_due true for a
    // resource that is already back.
    erase_key(state, "depleted", id);
    erase_key(state, "regen", id);
}

} // namespace population_save
