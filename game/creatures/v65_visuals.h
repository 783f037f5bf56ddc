// QNV65Visuals — the chrono fox form: the kit's fox enlarged, its fox coat dyed violet, clad in one glowing chrono
// armour mesh, with glowing ears, eyes and tail tip.
#pragma once

#include <memory>

#include "engine/scene3d/material.h"
#include "game/creatures/v16_wildlife.h"

namespace QNV65Visuals {
inline constexpr const char* FOX_ARMOR = "ChronoFoxArmor";
inline constexpr float FOX_SCALE = 1.35f;
// The chrono fox under parent.
AnimalModel fox(engine::Node* parent);
// The fox coat in violet, one copy for the process.
std::shared_ptr<engine::Material> violet_coat();
} // namespace QNV65Visuals
