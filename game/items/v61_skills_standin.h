// Stand-in: QNV61Skills — skills: whether a record holds a skill, the weapon skills' damage bonus, the
// herbalist's heal bonus and the guard's damage mitigation.
#pragma once

#include <string>

#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

namespace QNV61Skills {

inline bool has_skill(const engine::Variant& a, const std::string& id) {
    const engine::Variant& skills = engine::field(a, "skills");
    if (!skills.is_array()) {
        return false;
    }
    for (const auto& skill : skills) {
        if (engine::to_text(skill) == id) {
            return true;
        }
    }
    return false;
}

// A weapon kind's skill adds 8 % to its damage; against a boss "raid_tactician" adds 8 % more.
inline double damage(const engine::Variant& a, double amount, const std::string& kind, bool boss = false) {
    double factor = 1.0;
    const std::string skill = kind == "magic"        ? "rune_keeper"
                              : kind == "melee"      ? "dual_blade"
                              : kind == "projectile" ? "tracker"
                                                     : "";
    if (!skill.empty() && has_skill(a, skill)) {
        factor += 0.08;
    }
    if (boss && has_skill(a, "raid_tactician")) {
        factor += 0.08;
    }
    return amount * factor;
}

inline double healing(const engine::Variant& a, double value) {
    return has_skill(a, "herbalist") ? value * 1.2 : value;
}

// Damage the record's holder takes, after the guard's skill.
inline double mitigation(const engine::Variant& a, double value) {
    return has_skill(a, "party_guard") ? value * 0.95 : value;
}

// Server: the skills learnt, handed over.
inline StandinHandoffs handoffs;
inline std::string learn(engine::Variant& /*account*/, const std::string& id) {
    return handoffs.take({{"op", "learn"}, {"id", id}});
}
} // namespace QNV61Skills
