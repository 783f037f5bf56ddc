// construction — what the construction controller's two files share: the piece kinds the rules tell apart,
// the recipes of the game data, the save state's rows, and the texts the player is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class Game;
class QNWorld;
namespace engine {
class Node3D;
}

namespace construction {

// Every solo save holds at most this many rows, of all eras together.
inline constexpr size_t MAX_ROWS = 220;
// The map's half-extents less 8 m.
inline constexpr double MAX_X = 322.0;
inline constexpr double MAX_Z = 306.0;
inline constexpr double FULL_HP = 300.0;
// A quarter turn in radians: a piece turns by its rotation times this.
inline constexpr double QUARTER = 1.5707963267948966;

inline constexpr const char* NEXUS_REFUSED = "Construcțiile personale se amplasează în epoci.";
inline constexpr const char* COURSE_REFUSED = "Construcția este disponibilă după ieșirea din OBBY.";
inline constexpr const char* PLACE_REFUSED = "Loc ocupat sau resurse insuficiente. Mută previzualizarea.";
inline constexpr const char* NOTHING_TO_REMOVE = "Apropie-te de o construcție proprie.";
inline constexpr const char* REMOVED = "Construcție demontată. Resurse recuperate.";
inline constexpr const char* DESTROYED = "Construcția a fost distrusă. Materialele depuse în alte lăzi rămân salvate.";
inline constexpr const char* REPAIR_COST = "Repair: %d wood and %d stone.";
inline constexpr const char* REPAIRED = "Construcție reparată.";
inline constexpr const char* NOTHING_TO_REPAIR = "Apropie-te de o construcție deteriorată.";
inline constexpr const char* HOME_HP = "LOCUINȚĂ %d / 300";
inline constexpr const char* OPEN_CHEST = "Deschide lada";
inline constexpr const char* REST = "Odihnește-te";

// Furniture and the low pieces that stand on floors and snap finely.
bool small(std::string_view id);
bool home(std::string_view id);
// The walkable building modules.
bool module(std::string_view id);
// Stairs between storeys and full roofs: their preview is the storey kit's whole row.
bool storey(std::string_view id);

// The recipes of the game data (an empty list when malformed), and the recipe of an id (null when none).
const engine::Variant& recipes(const Game& game);
const engine::Variant& recipe_of(const Game& game, std::string_view id);
// The save state's rows of every era (made a list when it is not one).
engine::Variant& saved_rows(Game& game);
size_t saved_count(const Game& game);

// A row's quarter turns in 0..3 (0 when it is no number).
int64_t rotation_of(const engine::Variant& row);

// A local PvP arena match is running: construction stays still.
bool arena_match(const QNWorld& world);
// Hides and frees the node, and forgets it.
void free_node(engine::NodeRef<engine::Node3D>& ref);
// A solo uid ("build_" or "v21_" prefix) that no row, door flag, store or raid count of the save has used.
std::string new_uid(const QNWorld& world, Game& game, const char* prefix);

} // namespace construction
