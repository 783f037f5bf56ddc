// QNV24Wardrobe — what the worn pieces do to the body: each piece's colour, the stitched cloth details of a tier-0
// piece, and the split of the body's "Leather" surface into leather, boots and gloves by its bone weights, so
// that the boots and gloves recolour the feet and hands alone.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/avatar_model.h"

namespace QNV24Wardrobe {

// The rig joints whose weight draws a leather triangle to the gloves (the hands) and to the boots (the lower
// legs and feet).
inline constexpr std::array<uint32_t, 2> GLOVE_JOINTS{11, 14};
inline constexpr std::array<uint32_t, 4> BOOT_JOINTS{4, 5, 7, 8};
inline constexpr std::string_view STITCH_TORSO = "b8a188";
inline constexpr std::string_view STITCH_PANTS = "b6a083";

// The colour of a catalogue row: by slot at tier 0, by tier above, the neon and lava sets' own, a Rare 7% lighter.
engine::Color color(const engine::Variant& entry);
// The tier-0 piece's stitches, collar, cuffs or patches on the slot's bones, under their gear holders.
void cloth_detail(AvatarModel& model, std::string_view slot, const engine::Variant& entry,
                  const std::shared_ptr<engine::Material>& material);

// The mesh with every "Leather" surface split by triangle into "Leather", "LeatherBoots" and "LeatherGloves";
// other surfaces, and a leather surface without indices or weights, unchanged. Cached by the source mesh.
std::shared_ptr<engine::Mesh> split(const std::shared_ptr<engine::Mesh>& source);
// The body mesh instance takes the split of its mesh; a mesh not built from arrays stays as it is.
void split_leather(engine::MeshInstance3D* body);
size_t split_cache_size();

} // namespace QNV24Wardrobe
