// QNReleaseHarbor — the two sea harbours on the far +z shore: the expedition port of era 0 (centre x 162) and the
// Medieval sea port of era 1 (centre x -82). Each has a timber quay over the shoreline, a pier, a port house to
// rest and store in, a warehouse, cargo, a watch tower and a moored ship whose deck and cabin are walkable and
// which carries three Legendary chests. Also the bay rule the terrain applies and the reserve placement avoids.
// Stateless: what it builds belongs to the zone, the world's lists and the solo save.
#pragma once

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/image/color.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

namespace QNReleaseHarbor {

// Sea level, where the ship's frame floats; the walking height of the quay and the pier; the z of the ship.
inline constexpr double SEA = -2.0;
inline constexpr double QUAY_Y = 2.12;
inline constexpr double SHIP_Z = 304.0;
// The ship's frame stands this far in +x of the harbour centre; its deck lies DECK above the frame.
inline constexpr double SHIP_DX = 5.0;
inline constexpr double DECK = 4.30;
// The hull runs along the frame's x axis from BOW_U to STERN_U.
inline constexpr double BOW_U = -15.0;
inline constexpr double STERN_U = 13.0;

// The bay: a shelf that drops to a basin, blended in from the shore line over the harbour's width.
inline constexpr double SHELF = 1.85;
inline constexpr double BASIN = -8.0;
// The reserve: no random placement within RESERVE_HALF of the centre line beyond RESERVE_Z.
inline constexpr double RESERVE_HALF = 46.0;
inline constexpr double RESERVE_Z = 242.0;

// The shown texts.
inline constexpr const char* DECK_LABEL = "PUNTE • CABINĂ • COMORI";
inline constexpr const char* DOOR_TEXT = "Ușa casei portului";
inline constexpr const char* BED_TEXT = "Pat • checkpoint";
inline constexpr const char* CHEST_TEXT = "Depozitul portului";

// The per-era look and ids of a harbour (era 0, or the Medieval port for every other era).
struct Look {
    const char* label;
    const char* prefix;
    engine::Color timber;
    engine::Color sail;
};
Look look(int era);

// One of the ship's three Legendary chests: its place, its position in the ship's frame and its name.
struct ShipChest {
    const char* place;
    glm::vec3 at;
    const char* name;
};
inline constexpr std::array<ShipChest, 3> CHESTS = {{{"bow", {-10.0f, 4.35f, 0.6f}, "Arsenalul de la prova"},
                                                     {"stern", {11.6f, 4.35f, 0.2f}, "Artefactul de la pupa"},
                                                     {"hold", {7.0f, 4.35f, -0.6f}, "Echipamentul căpitanului"}}};
// The save's id of a ship chest: "release102_ship_<era>_<place>".
std::string chest_id(int era, const std::string& place);

// The x of the era's harbour centre.
double center_x(int era);
// Whether random placement is barred at the point: the quay, the pier and the bay of eras 0 and 1.
bool reserved(const glm::vec3& p, int era);
// The terrain height after the bay rule, from the height `old` of the rules before it.
double terrain_height(double x, double z, double old, int era);
// The ship's frame origin in the world for the era.
glm::vec3 ship_origin(int era);
// The hull's half-width at frame position u along its length: 0.45 at both ends, 4.3 at its widest.
double width_at(double u);

// Builds the harbour of the era (0 or 1) into the world's zone; nothing without a zone.
void build(QNWorld& w, int era);
// The port house at p, its entries and its home point; returns its node.
engine::Node3D* house(QNWorld& w, engine::Node3D* root, const glm::vec3& p, const std::string& title, int era);
// The ship's parts in its frame: the walkable hull, one sail at `at`, the cabin.
void hull(engine::Node3D* ship, const engine::Color& timber);
void sail(engine::Node3D* ship, const glm::vec3& at, int era);
void cabin(QNWorld& w, engine::Node3D* ship, int era, const engine::Color& timber);

} // namespace QNReleaseHarbor
