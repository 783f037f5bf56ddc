// QNFurnishing — the builders of homes and furniture, their registration and their use.
#include "game/world/furnishing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/player/player.h"
#include "game/scenery/architecture.h"
#include "game/ui/ui.h"
#include "game/world/v17_access.h"
#include "game/world/v18_catalog.h"
#include "game/world/v24_decor.h"
#include "game/world/world.h"

namespace QNFurnishing {

namespace {

using engine::Color;
using engine::Variant;
using records::listed;

// Tile numbers that box passes on to QNMaterials::apply. make chooses between the two by era and
// hands the choice to the builders as t, while doors, homes and the torch pole name theirs
// directly.
constexpr int WOOD = 4;
constexpr int METAL = 12;

// The game of the node's tree, else the current tree's.
const Game* game_near(const engine::Node* node) {
    const Game* game = node != nullptr ? game_context::game_of(*node) : nullptr;
    return game != nullptr ? game : engine::find<Game>();
}

// Without a game this gives era 0, which make treats like any era other than 2, so the piece is
// built in wood.
int current_era(const engine::Node* node) {
    const Game* game = game_near(node);
    return game != nullptr ? eras::current(game->state) : 0;
}

Color hsv(float h, float s, float v) {
    // Subtracting the floor wraps the hue into one turn, so 1.25 and -0.75 both act as 0.25.
    const float f = (h - std::floor(h)) * 6.0f;
    // A tiny negative hue can round up to a full turn and make f exactly 6; the modulo sends that
    // back to sector 0 instead of the default case.
    const int sector = static_cast<int>(f) % 6;
    const float part = f - std::floor(f);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * part);
    const float t = v * (1.0f - s * (1.0f - part));
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

void table(engine::Node3D* node, bool bench, int t, bool collision) {
    const Color white = Color::white();
    box(node, {0.0f, 0.87f, 0.0f}, {2.0f, 0.14f, 1.05f}, t, white, collision);
    for (const float x : {-0.77f, 0.77f}) {
        for (const float z : {-0.36f, 0.36f}) {
            // The legs reach y = 0.855 while the underside of the top is at 0.80, so they run into
            // it and leave no gap.
            box(node, {x, 0.43f, z}, {0.13f, 0.85f, 0.13f}, t, white, collision);
        }
    }
    if (!bench) {
        return;
    }
    // From here on the parts are dressing for the workbench and get no collider; the table below
    // them keeps the whole collision shape.
    box(node, {0.0f, 1.33f, 0.44f}, {1.95f, 0.85f, 0.1f}, t);
    for (int k = 0; k < 5; ++k) {
        box(node, {-0.7f + 0.3f * static_cast<float>(k), 1.24f, 0.34f}, {0.065f, 0.42f, 0.065f}, 7);
    }
    sphere(node, {0.5f, 1.04f, 0.0f}, {0.32f, 0.22f, 0.33f}, 2);
}

void seat(engine::Node3D* node, bool sofa, int t, bool collision) {
    const float w = sofa ? 1.9f : 0.65f;
    const Color cover = Color::hex("98684c");
    box(node, {0.0f, 0.44f, 0.0f}, {w, 0.20f, 0.67f}, 5, cover, collision);
    box(node, {0.0f, 0.86f, 0.28f}, {w, 0.73f, 0.17f}, 5, cover, collision);
    // Leg positions scale with the width, so one loop serves both forms: about 0.27 either side of
    // the middle for a chair and 0.80 for a sofa.
    for (const float x : {-0.42f * w, 0.42f * w}) {
        for (const float z : {-0.24f, 0.24f}) {
            box(node, {x, 0.20f, z}, {0.1f, 0.4f, 0.1f}, t, Color::white(), collision);
        }
    }
    if (sofa) {
        for (const float x : {-0.78f, 0.0f, 0.78f}) {
            box(node, {x, 0.62f, -0.01f}, {0.62f, 0.2f, 0.6f}, 13, Color::hex("ba7b59"));
        }
    }
}

void cabinet(engine::Node3D* node, const std::string& id, int t, bool collision) {
    // A fridge is metal in every era; the other cabinets follow the material that make chose.
    const int tile = id == "fridge" ? METAL : t;
    const Color white = Color::white();
    for (const float x : {-0.7f, 0.7f}) {
        box(node, {x, 1.05f, 0.0f}, {0.1f, 2.1f, 0.55f}, tile, white, collision);
    }
    box(node, {0.0f, 1.05f, 0.25f}, {1.5f, 2.1f, 0.08f}, tile, white, collision);
    for (const float y : {0.08f, 0.6f, 1.15f, 1.68f, 2.08f}) {
        box(node, {0.0f, y, 0.0f}, {1.5f, 0.08f, 0.55f}, tile, white, collision);
    }
    // A bookshelf gets its books and returns before the front panel and handles are added, which
    // leaves its shelves open. The front of a cabinet faces negative z, since the back panel
    // stands at z = 0.25.
    if (id == "bookshelf") {
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 9; ++k) {
                // The three rows are centred at 0.82, 1.33 and 1.84, above the shelves at 0.6,
                // 1.15 and 1.68. A book is 0.11 wide on a 0.14 step, so 0.03 stays free between
                // neighbours. The hue repeats after five books.
                box(node, {-0.56f + 0.14f * static_cast<float>(k), 0.82f + 0.51f * static_cast<float>(r), -0.03f},
                    {0.11f, 0.33f, 0.32f}, 13, hsv(0.15f * static_cast<float>(k % 5), 0.6f, 0.9f));
            }
        }
        return;
    }
    box(node, {0.0f, 1.05f, -0.28f}, {1.4f, 2.0f, 0.09f}, tile, white, collision);
    for (const float x : {-0.1f, 0.1f}) {
        box(node, {x, 1.1f, -0.35f}, {0.055f, 0.25f, 0.07f}, 7);
    }
}

void hearth(engine::Node3D* node, bool forge, bool collision) {
    const Color white = Color::white();
    box(node, {0.0f, 0.44f, 0.0f}, {1.6f, 0.88f, 1.2f}, 8, white, collision);
    for (const float x : {-0.66f, 0.66f}) {
        box(node, {x, 1.1f, 0.1f}, {0.3f, 0.8f, 1.1f}, 8, white, collision);
    }
    box(node, {0.0f, 1.6f, 0.12f}, {1.6f, 0.3f, 1.3f}, 8, white, collision);
    box(node, {0.0f, 2.13f, 0.34f}, {0.65f, 0.85f, 0.6f}, 8, white, collision);
    // The flame starts at 0.85, just under the top of the base at 0.88, and stands between the two
    // side blocks, whose inner faces are at x = -0.51 and 0.51.
    fire(node, {0.0f, 0.85f, -0.12f}, false);
    if (forge) {
        box(node, {0.76f, 1.01f, -0.30f}, {0.8f, 0.2f, 0.35f}, 7);
    }
}

void terminal(engine::Node3D* node, bool collision) {
    box(node, {0.0f, 0.55f, 0.0f}, {0.6f, 1.1f, 0.5f}, METAL, Color::white(), collision);
    // box can return null, so the tilt is applied only to a frame that exists. The collider is
    // attached to node and not to the mesh, so turning the frame does not turn its collider.
    if (auto* frame = box(node, {0.0f, 1.35f, 0.0f}, {1.15f, 0.75f, 0.15f}, 7, Color::white(), collision)) {
        frame->set_rotation({0.15f, 0.0f, 0.0f});
    }
    QNVisual::box(node, {0.0f, 1.35f, -0.09f}, {0.95f, 0.58f, 0.025f}, Color::hex("29bcdf"), 0.7f);
    for (int k = 0; k < 4; ++k) {
        const float fk = static_cast<float>(k);
        // The four lines sit at z = -0.107, a little in front of the screen centred at -0.09, so
        // the screen does not hide them. They shorten by 0.06 going down, from 0.42 to 0.24.
        QNVisual::box(node, {-0.19f, 1.55f - 0.1f * fk, -0.107f}, {0.42f - 0.06f * fk, 0.015f, 0.012f},
                      Color::hex("b0f4f7"), 0.5f);
    }
}

void aquarium(engine::Node3D* node, bool collision) {
    box(node, {0.0f, 0.4f, 0.0f}, {1.5f, 0.8f, 0.7f}, METAL, Color::white(), collision);
    QNVisual::mesh(node, "box", {0.0f, 1.15f, 0.0f}, {1.4f, 0.7f, 0.62f}, Color::hex("368fa6"), 0.0f, 0.38f);
    for (const float x : {-0.66f, 0.66f}) {
        box(node, {x, 1.15f, 0.0f}, {0.06f, 0.75f, 0.67f}, 7);
    }
    box(node, {0.0f, 1.55f, 0.0f}, {1.5f, 0.1f, 0.75f}, METAL);
    for (int k = 0; k < 3; ++k) {
        const float fk = static_cast<float>(k);
        sphere(node, {-0.4f + 0.4f * fk, 1.1f + 0.08f * fk, 0.0f}, {0.2f, 0.09f, 0.075f}, 14, Color::hex("ffd77d"));
    }
}

// Takes no collision flag, so a planter has no collider whatever the caller of make asks for.
void planter(engine::Node3D* node) {
    auto* pot = QNVisual::mesh(node, "cylinder", {0.0f, 0.24f, 0.0f}, {0.6f, 0.48f, 0.6f}, Color::white());
    QNMaterials::apply(pot, 8);
    for (int k = 0; k < 5; ++k) {
        // A step of 2.4 radians, about 137.5 degrees, is close to the golden angle and spreads the
        // stems around the pot without two of them lining up. Stem 0 leans towards positive z,
        // stem 1 ends near x = 0.16, z = -0.17.
        const float a = 2.4f * static_cast<float>(k);
        const glm::vec3 end{0.23f * std::sin(a), 0.65f, 0.23f * std::cos(a)};
        QNVisual::segment(node, {0.0f, 0.36f, 0.0f}, end, 0.035f, Color::hex("427b31"));
        sphere(node, end, {0.23f, 0.15f, 0.23f}, 14, Color::hex("ffe19c"));
    }
}

// The pieces of a furniture id; false for an id that is no piece of the catalogue.
bool piece(engine::Node3D* node, const std::string& id, int t, bool collision) {
    if (id == "table" || id == "workbench") {
        table(node, id == "workbench", t, collision);
    } else if (id == "chair" || id == "sofa") {
        seat(node, id == "sofa", t, collision);
    } else if (id == "wardrobe" || id == "bookshelf" || id == "fridge") {
        cabinet(node, id, t, collision);
    } else if (id == "rug") {
        // The rug ignores the collision flag, so a player does not bump into it. Here and in the
        // torch, t == METAL serves as the test for era 2: it changes the rug's tile and turns the
        // flame blue.
        box(node, {0.0f, 0.018f, 0.0f}, {2.4f, 0.03f, 1.7f}, t == METAL ? 13 : 10, Color::hex("d8be91"));
    } else if (id == "torch") {
        box(node, {0.0f, 0.7f, 0.0f}, {0.13f, 1.4f, 0.13f}, WOOD, Color::white(), collision);
        fire(node, {0.0f, 1.4f, 0.0f}, t == METAL);
    } else if (id == "forge" || id == "furnace") {
        hearth(node, id == "forge", collision);
    } else if (id == "terminal_decor") {
        terminal(node, collision);
    } else if (id == "aquarium") {
        aquarium(node, collision);
    } else if (id == "planter") {
        planter(node);
    } else if (id == "stairs") {
        stairs(node, glm::vec3(0.0f), collision);
    } else if (id == "floor_upper") {
        box(node, {0.0f, 3.0f, 0.0f}, {3.0f, 0.15f, 3.0f}, WOOD, Color::white(), collision);
    } else if (id == "gate" || id == "door") {
        door(node, collision, id == "gate");
    } else {
        return false;
    }
    return true;
}

// Expects door to have run on the entrance first, because door creates the leaf and sets door_open
// to false. The rotation and the flag must change together, since use_door reads the flag to
// decide which way to move next.
void open_leaf(engine::Node3D* entrance) {
    if (auto* leaf = dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false))) {
        leaf->set_rotation({0.0f, OPEN_TURN, 0.0f});
    }
    entrance->set_meta("door_open", true);
}

// The recipe name of the id in that game's data; the id without a game or a recipe.
std::string title_in(const Game* game, std::string_view id) {
    if (game == nullptr) {
        return std::string(id);
    }
    return engine::text_field(QNV18Catalog::recipe(game->data, id), "name", std::string(id));
}

// ---- Use ----

QNUI* ui_of(const Game& game) {
    return dynamic_cast<QNUI*>(game.ui.get());
}

// Adds health up to the maximum, then announces it. With a maximum of 100 and an amount of 10, 95
// becomes 100, while 120 stays 120. The message is shown even if the health did not change.
void heal(Game& game, float amount, const char* message) {
    const double limit = game.max_hp();
    const double hp = engine::float_field(game.state, "hp");
    // A player above the maximum (a maximum that fell) keeps what they have.
    game.state["hp"] = std::max(hp, std::min(hp + static_cast<double>(amount), limit));
    game.changed.emit();
    game.say(message);
}

void cook(Game& game) {
    Variant& inventory = records::object_at(game.state, "inventory");
    const int64_t food = records::held(game.state, "food");
    if (food < 1) {
        game.say(NEED_FOOD);
        return;
    }
    // The food is taken before heal emits changed, so listeners see the new food count and the new
    // health together. A meal is spent even at full health.
    inventory["food"] = food - 1;
    heal(game, COOK_HEAL, COOKED);
}

// Toggles a door or gate. Solo play changes the leaf, the flag and the save here; online play just
// sends a request and leaves the local door as it is.
void use_door(QNWorld& world, Game& game, NodeEntry& entry, bool online) {
    engine::Node3D* node = entry.node.get();
    auto* leaf = node != nullptr ? dynamic_cast<engine::Node3D*>(node->find_child("DoorLeaf", false)) : nullptr;
    if (leaf == nullptr) {
        return;
    }
    // This is the state the door should change to, not the one it has now.
    const bool open = !engine::to_bool(node->get_meta("door_open"));
    const QNPlayer* player = world.player.get();
    // Closing is refused while the player is within CLOSE_CLEARANCE of the door's node, so the
    // leaf does not swing shut onto them. Opening has no such check, and the test also applies
    // online before a request is sent.
    if (!open && player != nullptr &&
        glm::length(player->global_position() - node->global_position()) < CLOSE_CLEARANCE) {
        game.say(STEP_BACK);
        return;
    }
    const std::string uid = engine::text_field(entry.data, "uid");
    if (online) {
        // The server keeps the state in the structure row and shows it on every client.
        if (auto* ledger = engine::find<Ledger>(world)) {
            ledger->request("door", Variant{{"uid", uid}, {"open", open}});
        }
        return;
    }
    leaf->set_rotation({0.0f, open ? OPEN_TURN : 0.0f, 0.0f});
    node->set_meta("door_open", open);
    // The state is stored under the uid of the entry, so two doors sharing a uid would overwrite
    // each other's state. It must be written before save_game for the save to contain it.
    records::object_at(game.state, "flags")[uid] = open;
    game.save_game(false);
}

} // namespace

// Draws a textured box and, on request, adds a collider of the same size to the parent node. If no
// mesh is made, no collider is added either, so an invisible obstacle cannot result. Callers that
// use the returned mesh must check for null.
engine::MeshInstance3D* box(engine::Node* node, const glm::vec3& position, const glm::vec3& size, int tile,
                            const engine::Color& colour, bool collision) {
    auto* mesh = QNVisual::box(node, position, size, colour);
    if (mesh == nullptr) {
        return nullptr;
    }
    QNMaterials::apply(mesh, tile, colour, 1.2f, true);
    if (collision) {
        QNVisual::collider(node, position, size);
    }
    return mesh;
}

// Takes no collision flag: round parts are visual, and a builder that needs something solid there
// adds a box as well, as the cave roof does.
engine::MeshInstance3D* sphere(engine::Node* node, const glm::vec3& position, const glm::vec3& size, int tile,
                               const engine::Color& colour) {
    auto* ball = QNVisual::ball(node, position, size, Color::white());
    if (ball != nullptr) {
        QNMaterials::apply(ball, tile, colour, 0.9f, true);
    }
    return ball;
}

void fire(engine::Node* node, const glm::vec3& position, bool blue) {
    if (node == nullptr) {
        return;
    }
    const Color main = Color::hex(blue ? "63e3fc" : "ff9b32");
    QNVisual::mesh(node, "cone", position + glm::vec3(0.0f, 0.30f, 0.0f), {0.23f, 0.7f, 0.23f}, main, 1.5f);
    QNVisual::mesh(node, "cone", position + glm::vec3(0.0f, 0.20f, 0.0f), {0.35f, 0.42f, 0.33f},
                   Color::hex(blue ? "c1f7ff" : "ffd96d"), 1.0f);
    // The light is a child of the same node as the cones and goes away with it. It hangs 0.7 above
    // the base of the flame, so a torch with its fire at 1.4 is lit from 2.1.
    auto* light = node->add_new<engine::OmniLight3D>("FlameLight");
    light->set_position(position + glm::vec3(0.0f, 0.7f, 0.0f));
    light->light_color = main;
    light->light_energy = 1.0f;
    light->omni_range = 6.0f;
}

// Builds the frame and a separate leaf node that can turn. The names DoorLeaf and door_open are a
// contract with open_leaf and use_door: without a child of that name, use_door does nothing.
void door(engine::Node3D* node, bool collision, bool large) {
    if (node == nullptr) {
        return;
    }
    const float w = large ? 3.8f : 3.0f;
    const Color white = Color::white();
    for (const float side : {-1.0f, 1.0f}) {
        box(node, {side * (w / 2.0f - 0.12f), 1.25f, 0.0f}, {0.24f, 2.5f, 0.3f}, WOOD, white, collision);
    }
    box(node, {0.0f, 2.4f, 0.0f}, {w, 0.2f, 0.32f}, WOOD, white, collision);
    auto* leaf = node->add_new<engine::Node3D>("DoorLeaf");
    // The origin of the leaf is its hinge, at the inner face of the left post. For w = 3.0 that is
    // x = -1.26, and the panel is 2.52 wide and centred 1.26 from the hinge, so it reaches the
    // other post at 1.26. A panel centred on its own node would spin about its middle.
    leaf->set_position({-w / 2.0f + 0.24f, 0.0f, 0.0f});
    // The panel and its collider are both built under leaf, so they swing together and an open
    // door stops blocking the way.
    box(leaf, {(w - 0.48f) / 2.0f, 1.12f, 0.0f}, {w - 0.48f, 2.24f, 0.12f}, WOOD, Color::hex("bda17e"), collision);
    box(leaf, {w - 0.65f, 1.15f, -0.1f}, {0.10f, 0.2f, 0.08f}, 7);
    node->set_meta("door_open", false);
}

engine::Node3D* stairs(engine::Node* node, const glm::vec3& position, bool collision) {
    return QNV17Access::stairs(node, position + glm::vec3(0.0f, 0.03f, 3.05f),
                               position + glm::vec3(0.0f, 3.03f, -3.05f), 2.2f, collision);
}

// Builds the shell of a cavehome, lodge or techhome, with the entrance towards positive z. An id
// other than cavehome, lodge or techhome would get the single-storey form with wall tile 9.
void home(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return;
    }
    const bool cave = id == "cavehome";
    const bool lodge = id == "lodge";
    const int wall = cave ? 2 : id == "techhome" ? METAL : 9;
    const float h = lodge ? 6.3f : 3.5f;
    const Color white = Color::white();
    box(node, {0.0f, 0.02f, 0.0f}, {8.5f, 0.08f, 8.5f}, cave ? 2 : WOOD, white, collision);
    for (const float s : {-1.0f, 1.0f}) {
        box(node, {s * 4.0f, h / 2.0f, 0.0f}, {0.35f, h, 8.2f}, wall, white, collision);
        // The front wall is two pieces from 1.425 to 3.975 on either side, which leaves an opening
        // 2.85 wide. The door frame is 3.0 wide and overlaps the edges of that opening.
        box(node, {s * 2.7f, h / 2.0f, 4.0f}, {2.55f, h, 0.35f}, wall, white, collision);
    }
    box(node, {0.0f, h / 2.0f, -4.0f}, {8.3f, h, 0.35f}, wall, white, collision);
    // Closes the wall above the opening, from y = 2.8 up to h. For h = 3.5 the piece is 0.7 high
    // and centred at 3.15; for the lodge's 6.3 it is 3.5 high and centred at 4.55.
    box(node, {0.0f, (h + 2.8f) / 2.0f, 4.0f}, {2.85f, h - 2.8f, 0.35f}, wall, white, collision);
    if (cave) {
        for (int k = 0; k < 5; ++k) {
            sphere(node, {-3.7f + 1.85f * static_cast<float>(k), 3.65f, 0.0f}, {2.9f, 1.7f, 9.0f}, 2,
                   Color::hex("a4b2a4"));
        }
        // The rock spheres have no colliders, so this flat slab is what makes the cave roof solid.
        box(node, {0.0f, 3.72f, 0.0f}, {8.5f, 0.4f, 8.5f}, 2, white, collision);
        for (const float x : {-4.0f, 4.0f}) {
            sphere(node, {x, 1.5f, 4.2f}, {1.3f, 3.8f, 1.3f}, 2);
        }
        // A cave ends here without a HomeDoor node, so register_item finds no entrance and adds no
        // door to use.
        return;
    }
    box(node, {0.0f, h + 0.08f, 0.0f}, {8.8f, 0.28f, 8.8f}, lodge ? WOOD : METAL, white, collision);
    for (const float x : {-4.15f, 4.15f}) {
        for (const float z : {-4.0f, 0.0f, 4.0f}) {
            box(node, {x, h / 2.0f, z}, {0.22f, h, 0.22f}, lodge ? WOOD : 7);
        }
    }
    auto* entrance = node->add_new<engine::Node3D>("HomeDoor");
    entrance->set_position({0.0f, 0.0f, 4.08f});
    door(entrance, collision);
    // Must follow door, which marks the entrance closed. Homes therefore start with an open door,
    // and the first use asks to close it.
    open_leaf(entrance);
    for (const float x : {-2.65f, 2.65f}) {
        box(node, {x, 1.8f, 4.20f}, {1.05f, 1.25f, 0.1f}, WOOD);
        QNVisual::box(node, {x, 1.8f, 4.26f}, {0.84f, 1.03f, 0.025f}, Color::hex(lodge ? "f7b656" : "63d5ef"), 0.4f);
    }
    if (!lodge) {
        return;
    }
    node->set_meta("v48_home_floors", 2);
    node->set_meta("v48_floor_height", 3.06);
    // The upper floor is two slabs that leave a stairwell. The large one ends at x = 1.02, and the
    // small one covers the rest only from z = -3.9 to -2.5. The stairs at x = 2.5 rise through the
    // gap and end at z = -2.40, beside the small slab. Moving one of the three means moving the
    // others.
    box(node, {-1.48f, 3.06f, 0.0f}, {5.0f, 0.16f, 7.8f}, WOOD, white, collision);
    box(node, {2.47f, 3.06f, -3.2f}, {2.9f, 0.16f, 1.4f}, WOOD, white, collision);
    QNV17Access::stairs(node, {2.5f, 0.10f, 3.05f}, {2.5f, 3.10f, -2.40f}, 2.2f, collision);
}

// Fills node with the parts of the given id and returns it. Decor ids go to QNV24Decor and return
// at once; an id that no builder knows leaves the node without new parts, because the result of
// piece is ignored.
engine::Node3D* make(engine::Node3D* node, const std::string& id, bool collision) {
    if (node == nullptr) {
        return nullptr;
    }
    if (listed(QNV24Decor::IDS, id)) {
        return QNV24Decor::make(node, id, collision);
    }
    const int era = current_era(node);
    const int t = era == 2 ? METAL : WOOD;
    if (id == "villa" || id == "castle" || id == "bunkerhome") {
        QNArchitecture::make(node, id, collision);
    } else if (id == "cavehome" || id == "lodge" || id == "techhome") {
        home(node, id, collision);
    } else {
        piece(node, id, t, collision);
    }
    // The interior is added after the shell for ids listed in HOMES, including those built by
    // QNArchitecture, and receives the era itself rather than the tile.
    if (listed(HOMES, id)) {
        QNV24Decor::interior(node, era, collision);
    }
    return node;
}

// Makes a built piece known to the world. Call it after make, since it looks for the HomeDoor node
// that home creates. An id that is neither a home, a door nor listed in SMALL is not registered.
void register_item(QNWorld& world, engine::Node3D* node, const std::string& id, const std::string& uid) {
    if (node == nullptr) {
        return;
    }
    if (listed(HOMES, id)) {
        world.home_points.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"id", id}, {"uid", uid}}});
        if (auto* entrance = dynamic_cast<engine::Node3D*>(node->find_child("HomeDoor", false))) {
            // The entrance gets its own entry with the id door, so interact sends it to use_door.
            // The suffix keeps its state apart from the home's uid: a home "a1" stores its door
            // under "a1_door".
            world.interactables.push_back(
                {engine::NodeRef<engine::Node3D>(entrance),
                 Variant{{"type", "furniture"}, {"id", "door"}, {"uid", uid + "_door"}, {"text", DOOR_TEXT}}});
        }
        return;
    }
    if (is_door(id) || listed(SMALL, id)) {
        world.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(node),
             Variant{
                 {"type", "furniture"}, {"id", id}, {"uid", uid}, {"text", USE + title_in(game_near(&world), id)}}});
    }
}

std::string title(std::string_view id) {
    return title_in(engine::find<Game>(), id);
}

// Runs the action of the piece the player used, chosen by the id that register_item stored. Ids
// without an action of their own end in a message with their title.
void interact(QNWorld& world, NodeEntry& entry) {
    Game* game = game_context::game_of(world);
    if (game == nullptr) {
        return;
    }
    const std::string id = engine::text_field(entry.data, "id");
    const std::string uid = engine::text_field(entry.data, "uid");
    const bool online = game_context::connected(*game);
    // Doors, wardrobes and fridges pass online. The rest stop here, so cooking and resting change
    // the local health and food in solo play alone.
    if (online && !is_door(id) && id != "wardrobe" && id != "fridge") {
        game->say(SOLO_ONLY);
        return;
    }
    QNUI* ui = ui_of(*game);
    if (is_door(id)) {
        use_door(world, *game, entry, online);
    } else if (id == "workbench" || id == "forge") {
        if (ui != nullptr) {
            ui->show_equipment_crafting();
        }
    } else if (id == "wardrobe") {
        if (ui != nullptr) {
            ui->show_arsenal();
        }
    } else if (id == "bookshelf" || id == "terminal_decor") {
        if (ui != nullptr) {
            ui->show_journal();
        }
    } else if (id == "furnace") {
        cook(*game);
    } else if (id == "fridge") {
        // The same uid selects the storage in both modes, but the online screen does not depend on
        // the game's ui being present.
        if (online) {
            QNV18OnlineUI::storage(uid);
        } else if (ui != nullptr) {
            ui->show_storage(uid);
        }
    } else if (id == "chair" || id == "sofa" || id == "rug") {
        heal(*game, REST_HEAL, RESTED);
    } else {
        game->say(DECOR + title_in(game, id));
    }
}

} // namespace QNFurnishing
