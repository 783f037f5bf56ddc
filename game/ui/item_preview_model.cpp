// QNItemPreview — the item model builder: gear on the player's own character, outfits on a fresh one, pets as
// their animal, weapons in a bare socket, structures as their building, resources as small still lifes, else a
// plain cube.
#include <cmath>
#include <functional>
#include <string_view>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_compact.h"
#include "engine/scene3d/visible_bounds.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/hazards.h"
#include "game/creatures/v16_wildlife.h"
#include "game/geometry/avatar_model.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/player/avatar.h"
#include "game/scenery/detail.h"
#include "game/ui/item_preview.h"
#include "game/world/world.h"

using engine::Color;
using engine::MeshInstance3D;
using engine::Node;
using engine::Variant;

namespace {

// Builds the 3D model for one item id below a node the caller supplies. make_object asks the
// builders in a fixed order; one that claims the id answers true and ends the search, and a cube
// stands in when none does. The builders read the save through state() and the tables of the
// running game. Gear and outfits leave their character in model, while other kinds leave it empty.
// A piece shown alone depends on order: dress the character, store model, hide the body, then
// bring back the part of the body that carries the garment.
constexpr std::string_view GEAR_ANCHOR = "V15Gear";

// The body surfaces a gear slot dresses, by their own material's name; helmet, elbows and shield have none.
std::string_view garment_of(std::string_view slot) {
    if (slot == "torso") {
        return "Tunic";
    }
    if (slot == "pants") {
        return "Trousers";
    }
    if (slot == "boots") {
        return "LeatherBoots";
    }
    if (slot == "gloves") {
        return "LeatherGloves";
    }
    // An empty name makes isolate_native_garment return at once, so for these slots the body stays
    // as hide_body left it.
    return "";
}

bool one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    for (const std::string_view one : ids) {
        if (id == one) {
            return true;
        }
    }
    return false;
}

// The atlas tile on a kit mesh: world-space texture coordinates unless the mesh's own are asked for.
MeshInstance3D* atlas(MeshInstance3D* mesh, int tile, bool own_uv = false) {
    // Null passes straight through, so the result of shape or segment can be handed over
    // unchecked.
    if (mesh != nullptr) {
        mesh->material_override = QNMaterials::get_mat(tile, Color::white(), 1.0f, !own_uv);
    }
    return mesh;
}

MeshInstance3D* shape(Node* node, const char* kind, const glm::vec3& at, const glm::vec3& size, std::string_view hex,
                      float glow = 0.0f) {
    return QNVisual::mesh(node, kind, at, size, Color::hex(hex), glow);
}

void wood(Node* node) {
    // Each pair is the y and z of a log's axis: one at the origin, one 0.25 along z from it and
    // one 0.25 above it, all running along x from -0.55 to 0.55.
    for (const glm::vec2 yz : {glm::vec2(0.0f, 0.0f), glm::vec2(0.0f, 0.25f), glm::vec2(0.25f, 0.0f)}) {
        atlas(QNVisual::segment(node, {-0.55f, yz.x, yz.y}, {0.55f, yz.x, yz.y}, 0.29f, Color::white()), 3);
    }
}

void stones(Node* node, int tile) {
    for (int i = 0; i < 3; ++i) {
        // i - 1 centres the row: x is -0.28, 0 and 0.28 while y climbs 0, 0.08, 0.16. The spacing
        // is well below the 0.52 width, so the stones overlap into a heap.
        const glm::vec3 at{static_cast<float>(i - 1) * 0.28f, static_cast<float>(i) * 0.08f, 0.0f};
        atlas(shape(node, "sphere", at, {0.52f, 0.48f, 0.5f}, "ffffff"), tile);
    }
}

void food(Node* node) {
    for (int i = 0; i < 3; ++i) {
        const float x = static_cast<float>(i - 1) * 0.30f;
        // i % 2 gives z 0, 0.25, 0, so the middle fruit, which also has its own colour, stands out
        // of line with the outer two.
        const float z = static_cast<float>(i % 2) * 0.25f;
        shape(node, "sphere", {x, 0.16f, z}, {0.39f, 0.36f, 0.39f}, i == 1 ? "df4930" : "de9529");
        QNVisual::segment(node, {x, 0.29f, z}, {x, 0.45f, z}, 0.04f, Color::hex("594b26"));
    }
}

void arrows(Node* node) {
    for (int i = 0; i < 3; ++i) {
        // The arrows stand at x -0.15, 0 and 0.15, pointing up y. The head is centred at 0.66,
        // just past the shaft's end at 0.6, and the flight at -0.48, just inside the other end.
        const float x = static_cast<float>(i - 1) * 0.15f;
        QNVisual::segment(node, {x, -0.6f, 0.0f}, {x, 0.6f, 0.0f}, 0.025f, Color::hex("b99657"));
        shape(node, "cone", {x, 0.66f, 0.0f}, {0.1f, 0.17f, 0.07f}, "c6d9d8");
        shape(node, "box", {x, -0.48f, 0.0f}, {0.13f, 0.2f, 0.025f}, "ede5cd");
    }
}

void ammo(Node* node) {
    for (int i = 0; i < 5; ++i) {
        // This row starts at the origin instead of being centred on it: x runs from 0 to 0.48, so
        // its middle lies at 0.24.
        const float x = 0.12f * static_cast<float>(i);
        shape(node, "cylinder", {x, 0.0f, 0.0f}, {0.095f, 0.34f, 0.095f}, "c9a961");
        shape(node, "cone", {x, 0.21f, 0.0f}, {0.095f, 0.10f, 0.095f}, "8e7c5a");
    }
}

void crystals(Node* node) {
    for (int i = 0; i < 3; ++i) {
        const float x = static_cast<float>(i - 1) * 0.22f;
        if (MeshInstance3D* cone = shape(node, "cone", {x, 0.20f, 0.0f}, {0.3f, 0.75f, 0.27f}, "45d4ec", 0.35f)) {
            // The outer cones turn by -0.2 and 0.2 about z and the middle one stays upright, which
            // makes a cluster of three equal shapes.
            cone->set_rotation({0.0f, 0.0f, static_cast<float>(i - 1) * 0.2f});
        }
    }
}

void herbs(Node* node, int leaf_tile) {
    for (int i = 0; i < 6; ++i) {
        // Steps of 2.4 radians, about 137.5 degrees, spread the leaves without a visible pattern:
        // six of them land near 0, 138, 275, 53, 190 and 328 degrees, so no two coincide. Each tip
        // is 0.3 from the vertical axis and 0.3 up.
        const float a = 2.4f * static_cast<float>(i);
        const glm::vec3 tip{std::sin(a) * 0.3f, 0.3f, std::cos(a) * 0.3f};
        QNVisual::segment(node, {0.0f, 0.0f, 0.0f}, tip, 0.04f, Color::hex("718941"));
        atlas(shape(node, "sphere", tip, {0.23f, 0.12f, 0.4f}, "ffffff"), leaf_tile, true);
    }
}

void bottle(Node* node, std::string_view hex) {
    shape(node, "cylinder", {0.0f, 0.0f, 0.0f}, {0.3f, 0.65f, 0.3f}, hex, 0.2f);
    shape(node, "cylinder", {0.0f, 0.37f, 0.0f}, {0.19f, 0.14f, 0.19f}, "a48855");
}

// The still life of a raw resource; false for an id that is none.
bool resource(Node* node, std::string_view id) {
    // Built once, on the first call. The views may be kept because they point at string literals,
    // which last as long as the program. A row can list several ids for one look, and a new
    // resource needs just a row here.
    static const std::vector<std::pair<std::vector<std::string_view>, std::function<void(Node*)>>> LIVES = {
        {{"bullion"},
         [](Node* n) {
             shape(n, "box", {0.0f, 0.0f, 0.0f}, {0.8f, 0.24f, 0.4f}, "e7b94e");
         }},
        {{"wood"}, wood},
        {{"stone"}, [](Node* n) { stones(n, 2); }},
        {{"metal"}, [](Node* n) { stones(n, 7); }},
        {{"food"}, food},
        {{"arrow"}, arrows},
        {{"ammo"}, ammo},
        {{"cell", "crystal"}, crystals},
        {{"petal"}, [](Node* n) { herbs(n, 14); }},
        {{"herb", "fiber"}, [](Node* n) { herbs(n, 0); }},
        {{"hide"},
         [](Node* n) {
             atlas(shape(n, "box", {0.0f, 0.0f, 0.0f}, {0.85f, 0.04f, 1.15f}, "ffffff"), 10, true);
         }},
        {{"venom"}, [](Node* n) { bottle(n, "9153c9"); }},
        {{"antidote"}, [](Node* n) { bottle(n, "91d645"); }},
    };
    for (const auto& [ids, build] : LIVES) {
        for (const std::string_view one : ids) {
            if (one == id) {
                build(node);
                return true;
            }
        }
    }
    return false;
}

void shield(Node* node) {
    if (MeshInstance3D* face = shape(node, "sphere", {0.0f, 0.0f, 0.0f}, {0.65f, 0.90f, 0.12f}, "ffffff")) {
        face->material_override = QNMaterials::get_mat(7, Color::hex("cfdbdc"));
    }
    shape(node, "sphere", {0.0f, 0.0f, -0.1f}, {0.24f, 0.24f, 0.08f}, "c6a361");
}

bool pet(Node* node, const std::string& id) {
    if (id == "pet_tiger" || id == "pet_dog") {
        // substr(4) drops the "pet_" prefix, so "pet_tiger" asks for "tiger".
        QNV16Wildlife::create(node, id.substr(4));
        return true;
    }
    if (one_of(id, {"pet_raptor", "pet_dragon", "pet_robot"})) {
        const std::string kind = id.substr(4);
        const AnimalModel animal = QNDetail::animal(node, kind);
        // The texture goes on the animal's rig when there is one, otherwise on everything from the
        // given node down.
        QNHazards::texture_animal(animal.rig.get() != nullptr ? static_cast<Node*>(animal.rig.get()) : node, kind);
        return true;
    }
    return false;
}

bool is_recipe(const Variant& data, const std::string& id) {
    const Variant& recipes = engine::field(data, "recipes");
    // Data without a recipe list has no structures, so make_object moves on to the resources.
    if (!recipes.is_array()) {
        return false;
    }
    for (const Variant& row : recipes) {
        if (engine::text_field(row, "id") == id) {
            return true;
        }
    }
    return false;
}

// The worn set a gear preview dresses: the save's (by hand only in the slots the player dresses so, solo),
// or nothing for a piece shown alone; the piece goes into its slot.
Variant equipped_set(const Variant& state, bool isolated, bool online, const std::string& id, const std::string& slot) {
    Variant worn = Variant::object();
    const Variant& saved = engine::field(state, QNV15Equipment::SOLO.equipped);
    if (!isolated && saved.is_object()) {
        worn = saved;
        const Variant& custom = engine::field(state, "v24_custom_slots");
        // Offline, a list of custom slots narrows the saved set to the slots it names: with helmet
        // and boots saved and just "boots" listed, the helmet is dropped. An empty list drops them
        // all. Online, or when the save has no such list, the whole saved set stays.
        if (custom.is_array() && !online) {
            Variant kept = Variant::object();
            for (const Variant& one : custom) {
                const std::string name = engine::to_text(one);
                if (worn.contains(name)) {
                    kept[name] = worn[name];
                }
            }
            worn = std::move(kept);
        }
    }
    // Set last, so the previewed piece replaces whatever the save wears in that slot and cannot be
    // filtered out above.
    worn[slot] = id;
    return worn;
}

} // namespace

Game* QNItemPreview::game() const {
    // A preview inside a tree first looks for the game from its own place; outside one, or when
    // that finds nothing, the general lookup decides. The result can still be null, so callers
    // check it.
    if (is_inside_tree()) {
        if (Game* g = engine::find<Game>(*this)) {
            return g;
        }
    }
    return engine::find<Game>();
}

const Variant& QNItemPreview::state() const {
    // A save set on the preview wins over the running game's state, which lets a character be
    // shown that is not the one being played.
    if (!saved_state.is_null()) {
        return saved_state;
    }
    // Static, because the method returns a reference and the empty object has to outlive the call.
    static const Variant NONE = Variant::object();
    const Game* g = game();
    return g != nullptr ? g->state : NONE;
}

int64_t QNItemPreview::upgrade_override() const {
    // A set value is held between 0 and MAX_UPGRADE, so -1 is left to mean that there is no
    // override.
    return has_meta("v67_upgrade") ? engine::clamped_int(get_meta("v67_upgrade"), 0, QNV15Equipment::MAX_UPGRADE, 0)
                                   : -1;
}

void QNItemPreview::make_object(Node* node, const std::string& requested) {
    if (node == nullptr) {
        return;
    }
    // Cleared before the builders run, so a pet or weapon does not keep the character of an
    // earlier request. The null check comes first, so a null node leaves the old model in place.
    model.reset();
    // The || stops at the first builder that claims the id, so later ones add nothing to the node.
    // An id known as both equipment and weapon is therefore shown as equipment.
    if (gear_object(node, requested) || outfit_object(node, requested) || pet(node, requested)) {
        return;
    }
    // The alias is applied after the first three builders, which see the id exactly as requested.
    const std::string id = requested == "blade" ? "sword" : requested;
    if (weapon_object(node, id)) {
        return;
    }
    if (id == "shield") {
        shield(node);
        return;
    }
    if (structure_object(node, id) || resource(node, id)) {
        return;
    }
    atlas(shape(node, "box", {0.0f, 0.0f, 0.0f}, glm::vec3(0.6f), "ffffff"), 4);
}

bool QNItemPreview::gear_object(Node* node, const std::string& id) {
    // The slot decides two things: an empty one means the id is no equipment, and otherwise it
    // names where equipped_set puts the piece.
    const std::string slot = engine::text_field(QNV15Equipment::row(id), "slot");
    if (slot.empty()) {
        return false;
    }
    const Variant& saved = state();
    const Game* g = game();
    AvatarModel m = QNAvatar::create(node, false, engine::text_field(saved, "gender") == "female");
    QNAvatar::outfit(m, engine::text_field(saved, "armor", "explorer"), true);
    QNAvatar::weapon(m, "");
    Variant levels = engine::field(saved, QNV15Equipment::SOLO.gear);
    // levels has to be an object before the override below can be stored under the item's id.
    if (!levels.is_object()) {
        levels = Variant::object();
    }
    if (const int64_t upgrade = upgrade_override(); upgrade >= 0) {
        // The override changes the level of the previewed piece alone; other worn pieces keep
        // their saved levels.
        levels[id] = upgrade;
    }
    const bool online = g != nullptr && game_context::connected(*g);
    // The last argument is a fixed true where outfit_object passes the save's v15_gear_mode, so a
    // gear preview does not depend on that flag.
    QNV15Equipment::look(m, equipped_set(saved, isolated, online, id, slot), levels, true);
    model = std::make_shared<AvatarModel>(m);
    if (isolated) {
        // model is already set because isolate_native_garment reads its body meshes. Hiding has to
        // come first, since the garment step shows some of those meshes again.
        hide_body(m.rig.get());
        isolate_native_garment(slot);
    }
    return true;
}

bool QNItemPreview::outfit_object(Node* node, const std::string& id) {
    const Game* g = game();
    // rfind with start 0 can match at the very beginning only, so this is a prefix test.
    const bool hero = id.rfind("hero_", 0) == 0;
    // Without a running game no id counts as armour, and just the hero ids and the fixed list
    // below are accepted.
    const bool armour = g != nullptr && engine::field(engine::field(g->data, "armors"), id).is_object();
    if (!hero && !armour && !one_of(id, {"explorer", "leather", "knight", "tech", "helmet", "shirt", "backpack"})) {
        return false;
    }
    const Variant& saved = state();
    AvatarModel m = QNAvatar::create(node, false, id == "hero_female");
    // A hero wears the saved armour and an armour id shows itself. Any other accepted id, such as
    // "backpack" when the armour table has no such entry, falls back to "explorer".
    const std::string look = hero ? engine::text_field(saved, "armor", "explorer") : armour ? id : "explorer";
    // A saved character's portrait wears what was saved, as a live one does.
    const bool dressed = live || !saved_state.is_null();
    QNAvatar::outfit(m, look, dressed && engine::bool_field(saved, "shield"));
    if (dressed) {
        QNAvatar::weapon(m, show_weapon ? engine::text_field(saved, "weapon") : "");
        // The live character takes its equipment from the game itself. A set save, or a preview
        // with no game, goes through the fields of state(), which are empty in the latter case.
        if (saved_state.is_null() && g != nullptr) {
            QNV15Equipment::look(m, *g);
        } else {
            QNV15Equipment::look(m, engine::field(saved, QNV15Equipment::SOLO.equipped),
                                 engine::field(saved, QNV15Equipment::SOLO.gear),
                                 engine::bool_field(saved, "v15_gear_mode"));
        }
    } else {
        QNAvatar::weapon(m, "");
    }
    model = std::make_shared<AvatarModel>(m);
    return true;
}

bool QNItemPreview::weapon_object(Node* node, const std::string& id) {
    const Game* g = game();
    if (g == nullptr || !engine::field(engine::field(g->data, "weapons"), id).is_object()) {
        return false;
    }
    auto* socket = node->add_new<engine::Node3D>("WeaponSocket");
    // A model with nothing but a socket is enough to have the weapon built without a character
    // around it.
    AvatarModel bare;
    bare.socket = socket;
    // Has to run before the two resets below, because they undo the placement the socket gets for
    // a hand.
    QNAvatar::weapon(bare, id);
    // The weapon in its own model space, not turned and offset for a hand's grip.
    socket->set_position({0.0f, 0.0f, 0.0f});
    socket->set_rotation({0.0f, 0.0f, 0.0f});
    return true;
}

bool QNItemPreview::structure_object(Node* node, const std::string& id) {
    Game* g = game();
    if (g == nullptr || !is_recipe(g->data, id)) {
        return false;
    }
    auto* world = dynamic_cast<QNWorld*>(g->world.get());
    engine::Node3D* built = world != nullptr ? world->structure_mesh(id, glm::vec3(0.0f), 0, false) : nullptr;
    // Returning false here lets make_object go on to the resources and finally the cube.
    if (built == nullptr || built->get_parent() == nullptr) {
        return false;
    }
    // The world builds the structure under a parent of its own, so it is detached there first and
    // the result of remove_child is handed to the preview node.
    node->add_child(built->get_parent()->remove_child(built));
    return true;
}

void QNItemPreview::hide_body(Node* node, bool in_gear) {
    if (node == nullptr) {
        return;
    }
    for (size_t i = 0; i < node->get_child_count(); ++i) {
        Node* child = node->get_child(i);
        // Once the gear anchor is met, the flag travels down with the recursion and everything
        // below it keeps its visibility.
        const bool inside = in_gear || child->name == GEAR_ANCHOR;
        if (auto* mesh = dynamic_cast<MeshInstance3D*>(child); mesh != nullptr && !inside) {
            mesh->hide();
            // A hidden mesh is not descended into, so a gear anchor below one would not be looked
            // for. Nodes that are not meshes are just walked through.
            continue;
        }
        hide_body(child, inside);
    }
}

void QNItemPreview::isolate_native_garment(const std::string& slot) {
    const std::string_view garment = garment_of(slot);
    if (garment.empty() || !model) {
        return;
    }
    for (const auto& ref : model->body_meshes) {
        MeshInstance3D* body = ref.get();
        if (body == nullptr || !body->mesh) {
            continue;
        }
        // The kept surfaces go into a new mesh, so the mesh the body used until now is replaced on
        // this body and not edited.
        auto cut = std::make_shared<engine::Mesh>();
        std::vector<std::shared_ptr<engine::Material>> dressed;
        for (size_t s = 0; s < body->mesh->surface_count(); ++s) {
            const std::shared_ptr<engine::Material>& own = body->surface_material(s);
            // The test uses the surface's own material name, since an override put on by dressing
            // can carry another name.
            if (!own || own->resource_name != garment) {
                continue;
            }
            // A material is recorded only when its surface was added, which keeps dressed[i]
            // matched to surface i of the new mesh.
            if (cut->add_surface(compact_surface(body->mesh->surface(s).arrays), own)) {
                const std::shared_ptr<engine::Material>& over = body->get_surface_override_material(s);
                dressed.push_back(over ? over : own);
            }
        }
        // A body mesh without this garment is left untouched and so stays hidden.
        if (dressed.empty()) {
            continue;
        }
        const size_t before = body->mesh->surface_count();
        body->mesh = cut;
        // Overrides go by surface index and the indices have moved. If surface 2 of 4 is the
        // garment, it becomes surface 0 with its old override, and slots 1 to 3 are cleared of
        // overrides meant for surfaces that are gone.
        for (size_t s = 0; s < before; ++s) {
            body->set_surface_override_material(s, s < dressed.size() ? dressed[s] : nullptr);
        }
        body->show();
    }
}

engine::MeshArrays QNItemPreview::compact_surface(const engine::MeshArrays& arrays) {
    // The engine:: prefix is needed: inside the class the plain name means this method, which
    // would call itself without end.
    return engine::compact_surface(arrays);
}

engine::AABB QNItemPreview::get_bounds(const Node& node, const engine::Transform3D& transform) {
    return engine::visible_bounds(node, transform);
}
