// QNV48Visual — the everyday civilians: a whole outfit derived from one look index (the same index always gives
// the same person on every client), drivers seated in their vehicles, the car cabin and the bodies of buses and
// trucks. Cabin details and drivers hang under distance-hidden detail nodes, so they are drawn only near the
// player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"

namespace QNV48Visual {

// The cloth shader's file under shaders/ (uniforms `tint`, `pattern` 0..3 and `denim`).
inline constexpr const char* CLOTH_SHADER = "v48_cloth.glsl";
inline constexpr int TOPS = 12;
inline constexpr int TROUSERS = 8;
inline constexpr int PATTERNS = 4;
// The vehicle root's mark naming its driver's detail node, and the names of the nodes this class makes.
inline constexpr const char* DRIVER_MARK = "v48_driver_node";
inline constexpr const char* VARIANT_MARK = "v48_variant";
inline constexpr const char* DRIVER = "V48Driver";
inline constexpr const char* CAR_INTERIOR = "V48InteriorDetails";
inline constexpr const char* LARGE_INTERIOR = "V48LargeInterior";
inline constexpr const char* WINDSHIELD = "V48LargeWindshield";
inline constexpr const char* SIDE_GLASS = "V48LargeSideGlass";
// The accent nodes a look may add to the torso.
inline constexpr const char* SHIRT_BUTTON = "V48Button";
inline constexpr const char* ZIP = "V48Zip";
inline constexpr const char* HOOD = "V48Hood";
// The seated pose: the figure's scale, the hip height, and the joints' turns about x.
inline constexpr float SEATED_SCALE = 0.88f;
inline constexpr float SEATED_HIPS = 0.59f;
inline constexpr float SEATED_THIGH = 1.42f;
inline constexpr float SEATED_KNEE = -2.20f;
inline constexpr float SEATED_FOOT = 0.78f;
inline constexpr float SEATED_LEAN = 0.03f;
// How far each hand grips the wheel to the side of the hand point.
inline constexpr float GRIP_SPREAD = 0.16f;
// A driver's look index is its own index plus this.
inline constexpr int64_t DRIVER_LOOK = 12;
inline constexpr glm::vec3 CAR_PELVIS{-0.38f, 0.84f, 0.20f};
inline constexpr glm::vec3 CAR_HANDS{-0.38f, 1.14f, -0.29f};

// The palettes, as hexadecimal colours.
engine::Color top_colour(int64_t index);
engine::Color trouser_colour(int64_t index);
engine::Color boot_colour(int64_t index);
engine::Color hair_colour(int64_t index);
engine::Color hood_colour(int64_t index);

// The shared cloth material of a fabric: palette entry index (tops, or trousers), pattern index mod 4, denim
// for trousers. One material per (fabric, trousers) for the whole process.
std::shared_ptr<engine::ShaderMaterial> fabric(int64_t index, bool trousers = false);
// How many fabric materials exist.
size_t fabric_count();

// Dresses the figure as the civilian of the look index: fabrics on tunic, leather and trousers, boots and hair
// tinted, gear hidden and hands emptied, and the look's accents on the torso.
void civilian(AvatarModel& m, int64_t index);

// A new empty node named title under parent that hides beyond 70 m of the player (shown again within 60 m) and
// while marked occupied. Null without a parent.
engine::Node3D* details(engine::Node* parent, const std::string& title);

// Seats the civilian driver of index + 12 in the vehicle whose model root is root; pelvis and hands are points
// in the root's frame. Marks the root with the driver's node. An empty model without a root.
AvatarModel driver(engine::Node3D* root, int64_t index, const glm::vec3& pelvis = CAR_PELVIS,
                   const glm::vec3& hands = CAR_HANDS);
// Shows or hides the seated driver of root; nothing without one.
void driver_visible(engine::Node3D* root, bool visible);

// The car cabin under a detail node "V48InteriorDetails" of root.
void car_interior(engine::Node3D* root);
// The body of a bus (kind "bus") or a truck (any other kind) under n, with its seated driver of the look
// index in n's mark v48_variant (0 without). The roof height is the kind's, whatever height says.
void large_body(engine::Node3D* n, float width, float length, float height, const engine::Color& color,
                const std::string& kind);

} // namespace QNV48Visual
