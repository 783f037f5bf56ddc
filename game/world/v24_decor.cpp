// QNV24Decor — the household items, the interiors by era and floors, and the era's showcase home.
#include "game/world/v24_decor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/player/v48_visual.h"
#include "game/world/furnishing.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

namespace QNV24Decor {

namespace {

using engine::Color;

const Color WOOD = Color::hex("7c5740");
const Color CERAMIC = Color::hex("dedbd2");
const Color STEEL = Color::hex("526773");
const Color STONE = Color::hex("a6a090");

// The suffix alone decides the tech look, so v24_shower_tech and v24_bed_tech both match, and a
// new id ending in "tech" picks up the steel and cyan colours without being listed.
bool tech(std::string_view id) {
    return id.ends_with("tech");
}
Color trim(std::string_view id) {
    return tech(id) ? Color::hex("57cbbf") : WOOD;
}

// One open-topped shape serves two baths, the primitive basin and the bucket. The two bath ids get
// the 2.0 by 1.0 size, any other id the small one, and an id not named in the stone test falls
// back to wood.
void tub(engine::Node3D* node, std::string_view id, bool collision) {
    const bool large = id == "v24_bath_stone" || id == "v24_bath_wood";
    const float x = large ? 2.0f : 0.70f;
    const float z = large ? 1.0f : 0.65f;
    const float h = large ? 0.65f : 0.50f;
    const Color m = id == "v24_bath_stone" || id == "v24_basin_primitive" ? STONE : WOOD;
    box(node, {0.0f, 0.08f, 0.0f}, {x, 0.16f, z}, m, collision);
    for (const float s : {-1.0f, 1.0f}) {
        // Walls are 0.13 thick and pulled in by half of that, which keeps their outer faces flush
        // with the base: for x = 2.0 the centre lies at 0.935 and the outer face at 1.0.
        box(node, {s * (x / 2.0f - 0.065f), h / 2.0f, 0.0f}, {0.13f, h, z}, m, collision);
        box(node, {0.0f, h / 2.0f, s * (z / 2.0f - 0.065f)}, {x, h, 0.13f}, m, collision);
    }
    // The water fills to about two thirds of the wall height, 0.44 for a bath. It is 0.25 smaller
    // than the tub while the walls take up 0.26, so its edges run 0.005 into the wood or stone and
    // leave no gap. It never gets a collider.
    box(node, {0.0f, 0.67f * h, 0.0f}, {x - 0.25f, 0.015f, z - 0.25f}, Color::hex("437d86"), false);
    if (id == "v24_bucket") {
        QNVisual::mesh(node, "torus", {0.0f, 0.53f, 0.0f}, {0.34f, 0.35f, 0.08f}, STEEL);
    }
}

void basin(engine::Node3D* node, std::string_view id, bool collision) {
    const bool latrine = id == "v24_latrine";
    const Color m = latrine ? WOOD : CERAMIC;
    const float k = id == "v24_sink" ? 0.88f : 0.48f;
    box(node, {0.0f, k / 2.0f, 0.0f}, {0.56f, k, 0.54f}, m, collision);
    QNVisual::mesh(node, "torus", {0.0f, k, 0.0f}, {0.40f, 0.08f, 0.34f}, latrine ? Color::hex("49423a") : CERAMIC);
    box(node, {0.0f, k - 0.03f, 0.0f}, {0.36f, 0.025f, 0.29f}, Color::hex("364d58"), false);
    if (id == "v24_wc") {
        box(node, {0.0f, 0.67f, 0.30f}, {0.60f, 0.51f, 0.17f}, CERAMIC, collision);
    } else if (id == "v24_sink") {
        box(node, {0.0f, 1.05f, 0.19f}, {0.05f, 0.24f, 0.05f}, STEEL, collision);
        box(node, {0.0f, 1.15f, 0.08f}, {0.05f, 0.05f, 0.23f}, STEEL, false);
    }
}

// The cabin is closed by panes at +z and +x only; the -z and -x sides stay open as the way in. The
// tech version adds a roof slab and a thin coloured strip on the floor.
void shower(engine::Node3D* node, std::string_view id, bool collision) {
    const bool t = tech(id);
    box(node, {0.0f, 0.06f, 0.0f}, {1.2f, 0.12f, 1.2f}, t ? STEEL : CERAMIC, collision);
    for (const float x : {-0.57f, 0.57f}) {
        box(node, {x, 1.1f, 0.55f}, {0.07f, 2.2f, 0.07f}, trim(id), collision);
    }
    const Color pane = Color::hex("84a9b3");
    for (const auto& [at, size] : {std::pair{glm::vec3(0.0f, 1.12f, 0.58f), glm::vec3(1.15f, 2.1f, 0.04f)},
                                   std::pair{glm::vec3(0.58f, 1.12f, 0.0f), glm::vec3(0.04f, 2.1f, 1.15f)}}) {
        // The box helper can return null, so the glass material is set only on a pane that was
        // really made.
        if (auto* glass = box(node, at, size, pane, collision)) {
            glass->material_override = QNV14Materials::get_mat("glass");
        }
    }
    box(node, {-0.40f, 1.1f, 0.51f}, {0.055f, 1.5f, 0.055f}, STEEL, collision);
    box(node, {-0.40f, 1.91f, 0.39f}, {0.30f, 0.06f, 0.35f}, trim(id), false);
    if (t) {
        box(node, {0.0f, 2.15f, 0.0f}, {1.2f, 0.09f, 1.2f}, STEEL, collision);
        box(node, {-0.50f, 0.12f, 0.0f}, {0.03f, 0.03f, 1.0f}, Color::hex("57e4dc"), false);
    }
}

// The head end is at -z. The pillow ends at z = -0.465 and the blanket starts at -0.275, so the
// two do not overlap. Ids that are neither reed nor tech get the linen colours on a wooden frame.
void bed(engine::Node3D* node, std::string_view id, bool collision) {
    const Color frame = tech(id) ? STEEL : WOOD;
    const bool reed = id == "v24_bed_reed";
    const Color cloth = Color::hex(reed ? "829285" : tech(id) ? "598c94" : "c6b7a1");
    box(node, {0.0f, 0.25f, 0.0f}, {1.05f, 0.24f, 2.1f}, frame, collision);
    for (const float x : {-0.43f, 0.43f}) {
        for (const float z : {-0.87f, 0.87f}) {
            // Legs reach up to 0.24 while the frame starts at 0.13, so they overlap it and no gap
            // shows between them.
            box(node, {x, 0.12f, z}, {0.13f, 0.24f, 0.13f}, frame, collision);
        }
    }
    box(node, {0.0f, 0.43f, 0.0f}, {1.0f, 0.18f, 2.0f}, cloth, collision);
    box(node, {0.0f, 0.58f, -0.68f}, {0.69f, 0.14f, 0.43f}, Color::hex("ded6c6"), false);
    box(node, {0.0f, 0.57f, 0.30f}, {0.98f, 0.03f, 1.15f}, Color::hex(reed ? "614d42" : "797c93"), false);
}

// Only the foot can be solid; the posts, cap and flame are visual even when collision is asked
// for.
void lantern(engine::Node3D* node, bool collision) {
    box(node, {0.0f, 0.15f, 0.0f}, {0.26f, 0.06f, 0.26f}, STEEL, collision);
    for (const float x : {-0.11f, 0.11f}) {
        for (const float z : {-0.11f, 0.11f}) {
            box(node, {x, 0.32f, z}, {0.025f, 0.35f, 0.025f}, STEEL, false);
        }
    }
    box(node, {0.0f, 0.48f, 0.0f}, {0.28f, 0.045f, 0.28f}, STEEL, false);
    QNVisual::ball(node, {0.0f, 0.30f, 0.0f}, {0.10f, 0.20f, 0.10f}, Color::hex("eead58"), 0.65f);
}

// The era's bath, bed, toilet and further item ("" for none).
struct EraSet {
    std::string_view bath, bed, toilet, further;
};
// The row index is the era, 0 to 5. The shower stands in the bath column for eras 2 and 4, which
// puts it at the bath's spot. Era 2 therefore places just a shower and a bed before the table and
// chair.
constexpr std::array<EraSet, 6> SETS = {{{"v24_basin_primitive", "v24_bed_reed", "v24_bucket", ""},
                                         {"v24_bath_wood", "v24_bed_linen", "v24_bucket", "v24_latrine"},
                                         {"v24_shower_tech", "v24_bed_tech", "", ""},
                                         {"v24_bath_stone", "v24_bed_linen", "v24_bucket", "v24_latrine"},
                                         {"v24_shower", "v24_bed_linen", "v24_wc", "v24_sink"},
                                         {"v24_bath_wood", "v24_bed_linen", "", ""}}};

// Goes through the furnishing catalogue rather than make below, so the same call also builds plain
// pieces such as "table" and "chair". The id doubles as the node's name.
void place(engine::Node3D* parent, std::string_view id, const glm::vec3& at, bool collision) {
    if (id.empty()) {
        return;
    }
    auto* node = parent->add_new<engine::Node3D>(std::string(id));
    node->set_position(at);
    QNFurnishing::make(node, std::string(id), collision);
}

// Tags a builder set wrongly still furnish somewhere sensible.
constexpr int64_t MAX_FLOORS = 64;
// An exclusive bound: a height of 20 or more is replaced by FLOOR_HEIGHT, not cut down to 20.
constexpr float MAX_FLOOR_HEIGHT = 20.0f;

// A missing tag reads as 0, the same as a stored zero, and interior takes both as "not given".
int64_t tag(const engine::Node3D& home, const std::string& key) {
    return home.has_meta(key) ? engine::to_int(home.get_meta(key)) : 0;
}

// Sets the range on descendants only, not on the node passed in, and descends through children
// that are not meshes as well. Meshes added after the call keep their own range.
void limit_range(engine::Node* node) {
    for (const auto& child : node->get_children()) {
        if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(child.get())) {
            mesh->visibility_range_end = SHOWCASE_RANGE;
        }
        limit_range(child.get());
    }
}

// Solo, the showcase's door takes the state its uid + "_door" flag keeps (open when absent), as the homes of the
// settlements do; the showcase is built after their setup has run.
void restore_door(engine::Node3D* node, const Game* game, const std::string& uid) {
    auto* entrance = dynamic_cast<engine::Node3D*>(node->find_child("HomeDoor", false));
    auto* leaf = entrance != nullptr ? dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false)) : nullptr;
    // A home without this door, a missing game or a connected session leaves the door as it was
    // built.
    if (leaf == nullptr || game == nullptr || game_context::connected(*game)) {
        return;
    }
    const bool open = engine::bool_field(engine::field(game->state, "flags"), uid + "_door", true);
    leaf->set_rotation({0.0f, open ? QNFurnishing::OPEN_TURN : 0.0f, 0.0f});
    entrance->set_meta("door_open", open);
}

} // namespace

engine::MeshInstance3D* box(engine::Node* node, const glm::vec3& position, const glm::vec3& size,
                            const engine::Color& colour, bool collision) {
    // The collider is added only when the mesh exists, so a failed box leaves no invisible
    // obstacle.
    auto* mesh = QNVisual::box(node, position, size, colour);
    if (mesh != nullptr && collision) {
        QNVisual::collider(node, position, size);
    }
    return mesh;
}

// Unknown ids leave the node empty but still return it, so only a null node gives null. The
// primitive basin is built as a tub, not by basin. Beds are matched by prefix, so a new v24_bed_
// id needs no branch here.
engine::Node3D* make(engine::Node3D* node, std::string_view id, bool collision) {
    if (node == nullptr) {
        return nullptr;
    }
    if (id == "v24_bath_stone" || id == "v24_bath_wood" || id == "v24_basin_primitive" || id == "v24_bucket") {
        tub(node, id, collision);
    } else if (id == "v24_sink" || id == "v24_wc" || id == "v24_latrine") {
        basin(node, id, collision);
    } else if (id == "v24_shower" || id == "v24_shower_tech") {
        shower(node, id, collision);
    } else if (id.starts_with("v24_bed_")) {
        bed(node, id, collision);
    } else if (id == "v24_lantern") {
        lantern(node, collision);
    }
    return node;
}

void interior(engine::Node3D* home, int era, bool collision) {
    if (home == nullptr) {
        return;
    }
    // The v48 tag wins, and the v11 tag is read only when the first is absent or not positive. The
    // clamp then guarantees at least one floor, which the level arithmetic below relies on.
    int64_t floors = tag(*home, "v48_home_floors");
    if (floors <= 0) {
        floors = tag(*home, "v11_floors");
    }
    floors = std::clamp<int64_t>(floors, 1, MAX_FLOORS);
    float height = home->has_meta("v48_floor_height")
                       ? static_cast<float>(engine::to_float(home->get_meta("v48_floor_height"), FLOOR_HEIGHT))
                       : FLOOR_HEIGHT;
    // Written as a negated range so that NaN, which fails both comparisons, also falls back to the
    // default height.
    if (!(height > 0.0f && height < MAX_FLOOR_HEIGHT)) {
        height = FLOOR_HEIGHT;
    }
    // Living items go on the second level when there is one, and the bed at most two levels up.
    // With a height of 3.2, one floor puts both at 0.09, two floors both at 3.29, and three or
    // more put living at 3.29 and the bed at 6.49.
    const float living = (floors > 1 ? height : 0.0f) + FLOOR_LIFT;
    const float sleeping = height * static_cast<float>(std::min<int64_t>(2, floors - 1)) + FLOOR_LIFT;
    const EraSet& set = SETS[static_cast<size_t>(std::clamp(era, 0, 5))];
    engine::Node3D* furniture = QNV48Visual::details(home, FURNITURE);
    place(furniture, set.bath, {-2.6f, living, -2.7f}, collision);
    place(furniture, set.bed, {-2.7f, sleeping, 0.8f}, collision);
    place(furniture, set.toilet, {-1.0f, living, -2.9f}, collision);
    place(furniture, set.further,
          {set.further == "v24_sink" ? 0.4f : 0.7f, living, set.further == "v24_sink" ? -2.8f : -2.9f}, collision);
    place(furniture, "table", {-0.2f, living, 0.3f}, collision);
    place(furniture, "chair", {-0.2f, living, 1.6f}, collision);
}

engine::Node3D* showcase(QNWorld& world) {
    if (!world.zone) {
        return nullptr;
    }
    const Game* game = game_context::game_of(world);
    const int era = game != nullptr ? eras::current(game->state) : 0;
    static constexpr std::array<std::string_view, 6> HOME_OF = {"cavehome", "lodge", "techhome",
                                                                "villa",    "villa", "lodge"};
    const glm::vec3 wanted = era == 4 ? PRESENT_SITE : SITE;
    // The y of the wanted site is ignored; the ground lookup supplies it. A negative height
    // switches to DRY_SITE, whose own height is then used without another test.
    glm::vec3 site = QNV18Catalog::ground(world.get_tree(), era, wanted.x, wanted.z);
    if (site.y < 0.0f) {
        site = QNV18Catalog::ground(world.get_tree(), era, DRY_SITE.x, DRY_SITE.z);
    }
    auto* node = world.zone->add_new<engine::Node3D>(SHOWCASE);
    node->set_position(site);
    node->set_meta("dynamic_geometry", true);
    const std::string id(HOME_OF[static_cast<size_t>(era)]);
    QNFurnishing::make(node, id, true);
    char uid[32];
    // The era is part of the uid, so each era's home keeps its own door flag, for example
    // v24_decor_home_4_door. Changing this format would detach the door states already stored.
    std::snprintf(uid, sizeof uid, "v24_decor_home_%d", era);
    QNFurnishing::register_item(world, node, id, uid);
    // Must follow the furnishing call, which has to have built the door before it can be looked up
    // by name.
    restore_door(node, game, uid);
    QNVisual::label(node, SHOWCASE_LABEL, {0.0f, 3.2f, 5.0f}, Color::hex("e7ddbd"), 20);
    // Runs last so that meshes from all the steps above are covered.
    limit_range(node);
    return node;
}

} // namespace QNV24Decor
