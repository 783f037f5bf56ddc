// QNV19Materials — the gear materials: each worn piece's family (leather, cloth, metal, chain, tech, arcane), its
// label on the equipment screens, and one cached material per slot, family, tier, rarity and colour over the one
// gear shader (shaders/v19_gear.glsl), which draws the family's pattern from the texture coordinates.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"

namespace QNV19Materials {

// The families in the shader's index order.
inline constexpr std::array<std::string_view, 6> FAMILIES{"leather", "cloth", "metal", "chain", "tech", "arcane"};
inline constexpr const char* SHADER = "v19_gear.glsl";

// The family of a catalogue row, by the first rule that holds (the rift armour, the lava and neon sets, Mythic,
// then by tier and slot).
std::string family(const engine::Variant& entry);
// The family's index in FAMILIES (0 for an unknown one).
int family_index(std::string_view family);
// The label the equipment screens show for the row's family.
std::string family_label(const engine::Variant& entry);

// The shared gear shader, loaded on first use.
std::shared_ptr<engine::Shader> shader();
// The cached material of the row in a colour: tint, family, metal and rough set.
std::shared_ptr<engine::ShaderMaterial> material(const engine::Variant& entry, const engine::Color& color);
// The colour as six hexadecimal digits ("a3adb4"), as the cache keys write it.
std::string hex(const engine::Color& color);

// Forgets the cached materials (an era load); the shader stays.
void clear_cache();
size_t cache_size();

} // namespace QNV19Materials
