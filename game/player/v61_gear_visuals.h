// QNV61GearVisuals — the astral and Castle Siege gear drawn as faceted meshes: a kit of flat primitives that
// append triangles to one builder, a palette per tier, the one shared material whose finish (metal, cloth or
// glow) the vertex alpha selects, and the tier designs built once per key and hung on a figure's bones.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/avatar_model.h"

namespace QNV61GearVisuals {

using Builder = engine::SurfaceBuilder;
using engine::Color;
using glm::vec3;

// The tiers that have a palette and designs; any other level is drawn as the nearest of them.
inline constexpr std::array<int64_t, 5> LEVELS{50, 60, 70, 80, 90};
inline constexpr std::array<std::string_view, 8> SLOTS{"torso", "helmet", "shield", "pants",
                                                       "boots", "elbows", "gloves", "weapon"};
// Vertex alphas the shared material reads: below 0.15 glows, 0.3 up to 0.7 is cloth, anything else metal.
inline constexpr float GLOW_ALPHA = 0.05f;
inline constexpr float CLOTH_ALPHA = 0.5f;
// How far a piece is drawn from the camera, and the tallest a blade may stand.
inline constexpr float VISIBLE_TO = 55.0f;
inline constexpr float MAX_BLADE_HEIGHT = 1.85f;
inline constexpr std::string_view SHADER = "astral_gear.glsl";
inline constexpr std::string_view BLADE_NODE = "AstralBlade";
inline constexpr std::string_view NODE_PREFIX = "Astral_";

struct Palette {
    Color metal;
    Color gold;
    Color cloth;
    Color gem;
};

// The nearest of LEVELS (ties go up), at least 50: item ids carry any level from 1 to 1000.
int64_t tier(int64_t level);
// The colours of the level's tier, or of its Castle Siege variant.
Palette palette(int64_t level, bool siege = false);
// The one material of every astral mesh of the process, made on first use.
std::shared_ptr<engine::ShaderMaterial> mat();

// The kit. Positions are in the space of the bone the mesh hangs on (y up, the wearer facing -z); every
// primitive appends whole triangles, normals come once the mesh is finished.
void vertex(Builder& b, const vec3& position, const Color& colour, const glm::vec2& uv);
void tri(Builder& b, const vec3& p, const vec3& q, const vec3& r, const Color& colour);
// A bevelled octagonal slab whose front rises to a shallow point: 32 triangles, the sides 12 % darker.
void plate(Builder& b, const vec3& centre, const vec3& size, const Color& colour);
// A flat ribbon facing along z (along x when the line runs along z or has no length): 2 triangles.
void line(Builder& b, const vec3& from, const vec3& to, float width, const Color& colour);
// A glowing four-pointed star in the x-y plane: 8 triangles.
void star(Builder& b, const vec3& centre, float radius, const Color& colour);
// A four-sided spike leaning outward toward side (-1 the wearer's left, +1 the right): 4 triangles.
void spike(Builder& b, const vec3& base, float height, const Color& colour, float side = 1.0f);
// Upward chevrons stacked in a box, one per complexity, from the bottom to the top of the box.
void filigree(Builder& b, const vec3& centre, const vec3& size, const Color& colour, int complexity = 3);
// A hanging cloth panel swinging back at the hem, with gold trim and four gold diamonds.
void garment(Builder& b, const vec3& top, float width, float length, const Color& cloth, const Color& gold);
// A glowing double pyramid, the lower half 15 % darker: 8 triangles.
void crystal(Builder& b, const vec3& centre, const vec3& size, const Color& colour);
// A glowing arc of twelve ribbons in the x-y plane, angles from +y toward +x; 0 to 2 pi closes a ring.
void arc(Builder& b, const vec3& centre, float radius, float from_angle, float to_angle, float width,
         const Color& colour);
// Four feathers fanning out toward side: 4 triangles.
void wing(Builder& b, const vec3& base, float side, const Color& colour);

// The mesh of a slot (SLOTS) at a level, for a side (-1 for the first bone of a limb pair) and the siege
// colours: built on the first request, then the same mesh for every figure. Null for an unknown slot.
std::shared_ptr<engine::Mesh> make(std::string_view slot, int64_t level, int side = 1, bool siege = false);
// Hangs make's mesh as "Astral_<slot>" under the bone's gear holder; null without a bone or mesh.
engine::MeshInstance3D* attach(engine::Node* bone, std::string_view slot, int64_t level, int side = 1,
                               bool siege = false);
// Dresses one slot of a figure from an astral or siege catalogue row; other slots are left alone.
void apply_slot(AvatarModel& model, std::string_view slot, const engine::Variant& row);
// The "AstralBlade" of a level in a socket already turned to the melee grip.
void weapon(engine::Node* socket, int64_t level);

} // namespace QNV61GearVisuals
