// Stand-in: QNV61Skills — skills: whether a record holds a skill, and the herbalist's heal bonus.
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

inline double healing(const engine::Variant& a, double value) {
    return has_skill(a, "herbalist") ? value * 1.2 : value;
}

// Server: the skills learnt, handed over.
inline StandinHandoffs handoffs;
inline std::string learn(engine::Variant& /*account*/, const std::string& id) {
    return handoffs.take({{"op", "learn"}, {"id", id}});
}
} // namespace QNV61Skills
