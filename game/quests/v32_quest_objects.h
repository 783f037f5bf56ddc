// QNV32QuestObjects — the keys of the step quests' objects, the record of a finished step and the check that a
// step's object exists: in the loaded world for the local player, else in the validated quest manifest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/core/variant.h"

class QNWorld;

namespace QNV32QuestObjects {

// XP of a recorded step, and of a quest's closing step.
inline constexpr double STEP_XP = 20.0;
inline constexpr double CLOSING_XP = 80.0;

// "v<version>:<id>:<step>".
std::string key(int64_t version, std::string_view id, int64_t step);
// The object kind a step text asks for ("valve", "book", ...); "cristal" when nothing matches.
std::string kind(std::string_view text);

// Records a done step in the record's quest items when its text fetches something, and awards its XP; the
// closing step clears the quest's items.
void record(engine::Variant& s, int64_t version, const std::string& id, int64_t step, std::string_view title,
            bool complete = false);

// Adds a reward to the number under key within cap; a number already above the cap stays as it is.
void add_capped(engine::Variant& record, std::string_view key, int64_t amount, int64_t cap);
// The same for an inventory stack and the one-stack cap.
void add_stack(engine::Variant& s, std::string_view item, int64_t amount);

// The manifest of validated object keys, and how it is read: it is outside input.
std::filesystem::path manifest_path();
inline constexpr engine::ParseLimits MANIFEST_LIMITS{.max_bytes = 64u << 10, .max_depth = 4};
// The manifest's `validated` holds true for key.
bool validated(const engine::Variant& manifest, std::string_view key);

// Where a step's object is looked for. The local player's steps (solo, or a personal host's own player) are
// checked in its loaded world; every other player's against the manifest, since the host's era need not hold
// the object of a remote player's step.
struct Check {
    const QNWorld* world = nullptr;
    std::filesystem::path manifest = manifest_path();
};
// "" when the step's object exists and can be used, else the refusal.
std::string validate_step(int64_t version, std::string_view id, int64_t step, const Check& check);

} // namespace QNV32QuestObjects
