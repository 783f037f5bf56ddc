// QNV18Catalog — the answers every side gives alike without a loaded scene: an era's ground point, its supply
// nodes, recipes, stored positions, structure extents and the server's placement check.
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class QNTerrainState;
namespace engine {
class SceneTree;
}

namespace QNV18Catalog {

// Supply nodes lie on a grid of GRID_STEP metres, indices -GRID_REACH..GRID_REACH, from GRID_ORIGIN.
inline constexpr int GRID_REACH = 6;
inline constexpr double GRID_STEP = 44.0;
inline constexpr double GRID_ORIGIN_X = 14.0;
inline constexpr double GRID_ORIGIN_Z = 18.0;

// The point (x, surface + 0.08, z) of the era's ground. The loaded era keeps the tree's preserved structures
// (none online); another era is evaluated with none. The loaded era's lattice cache is neither read nor
// changed.
glm::vec3 ground(const QNTerrainState& loaded, int64_t era, double x, double z);
// The same through the tree's terrain state; without a tree, as solo play with no era loaded.
glm::vec3 ground(engine::SceneTree* tree, int64_t era, double x, double z);
// The era's supply nodes by id ({"id", "era", "item", "pos", "amount"}), the same on every side and in every
// tree; an era outside 0..5 has none.
const engine::Variant& resources(int64_t era);
// The first recipe of the game data's "recipes" list with that id; an empty object when there is none.
engine::Variant recipe(const engine::Variant& game_data, std::string_view id);
// The vector of a stored [x, y, z]; the origin for anything else.
glm::vec3 vector(const engine::Variant& stored);
// The box a structure id occupies at a rotation: width along x, height, depth along z.
glm::vec3 extent(std::string_view id, int64_t rotation);
// Whether the new structure row may stand among the placed rows (uid -> row). Ground heights are those of
// the loaded tree's terrain state, so the server and an online client answer alike.
bool place_ok(const QNTerrainState& loaded, const engine::Variant& row, const engine::Variant& rows);

} // namespace QNV18Catalog
