// QNV15Equipment — dressing a figure: the holders, the legacy outfit's parts hidden or shown, and for each worn
// piece its colour and material, the body's surfaces, and either the tier-0 cloth details or the tier pieces,
// insets, plates and accents.
#include "game/items/v15_equipment_look.h"

#include <algorithm>
#include <string>

#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/items/v17_gear.h"
#include "game/items/v19_materials.h"
#include "game/items/v22_gear.h"
#include "game/items/v24_wardrobe.h"
#include "game/player/v61_gear_visuals.h"
#include "game/raids/v52_items_standin.h"

using engine::Material;
using engine::MeshInstance3D;
using engine::Node3D;
using engine::Variant;
using glm::vec3;

namespace QNV15Equipment {

namespace {

using Mat = std::shared_ptr<Material>;
using Bones = std::vector<engine::NodeRef<Node3D>>;

// Which slots are drawn as gear: all seven, or in partial mode only the listed ones.
struct Drawn {
    // Not owned: it points into the game state, so a Drawn must not outlive the call it was made
    // for.
    const Variant* listed = nullptr;
    bool has(std::string_view slot) const { return listed == nullptr || records::holds(*listed, slot); }
};

// What one worn piece is drawn with.
struct Worn {
    std::string_view slot;
    // Refers to the row passed to draw_slot, so a Worn is only good while that piece is being
    // drawn.
    const Variant& row;
    int tier;
    int64_t level;
    bool legendary;
    Mat material;
    Mat trim;
};

// Taken out at once, so that a dressing in the same frame makes a fresh holder.
void remove_holder(Node3D* bone) {
    if (bone == nullptr) {
        return;
    }
    // anchor looks a holder up by this same name. If the old one stayed, the new pieces would pile
    // up on top of the previous ones.
    if (engine::Node* holder = bone->find_child(HOLDER, false)) {
        bone->remove_child(holder);
    }
}

// This list must cover every bone the piece functions anchor to. A bone used there but left out
// here would keep its old pieces through each new dressing.
void remove_holders(const AvatarModel& m) {
    for (const auto* bone : {&m.torso, &m.head, &m.shield}) {
        remove_holder(bone->get());
    }
    for (const Bones* pair : {&m.legs, &m.knees, &m.elbows, &m.hands}) {
        for (const auto& bone : *pair) {
            remove_holder(bone.get());
        }
    }
}

void show(Node3D* node, bool on) {
    if (node != nullptr) {
        node->set_visible(on);
    }
}

// The legacy shield's own meshes (the holder is gone by now).
void show_shield(const AvatarModel& m, bool on) {
    if (Node3D* shield = m.shield.get()) {
        for (const auto& child : shield->get_children()) {
            // Children that are not meshes cast to null, which show ignores.
            show(dynamic_cast<MeshInstance3D*>(child.get()), on);
        }
    }
}

// The body surface a slot recolours, empty for slots that recolour none.
std::string_view surface_of(std::string_view slot) {
    if (slot == "pants") {
        return "Trousers";
    }
    if (slot == "torso") {
        return "Tunic";
    }
    if (slot == "boots") {
        return "LeatherBoots";
    }
    // Helmet, elbows and shield have no body surface of their own, and draw_slot skips the
    // recolouring for them.
    return slot == "gloves" ? "LeatherGloves" : "";
}

void recolour_body(const AvatarModel& m, std::string_view surface, const Mat& material) {
    for (const auto& ref : m.body_meshes) {
        MeshInstance3D* body = ref.get();
        // The null tests sit in the loop condition, so a mesh that is gone or empty simply gets no
        // pass.
        for (size_t s = 0; body != nullptr && body->mesh && s < body->mesh->surface_count(); ++s) {
            const Mat& own = body->surface_material(s);
            // Surfaces are found by their material's name, so each matching one on all the body
            // meshes is recoloured. Renaming a material in the model would silently stop this.
            if (own && own->resource_name == surface) {
                body->set_surface_override_material(s, material);
            }
        }
    }
}

bool cloth_only(const Worn& w) {
    // A tier 0 helmet or shield is not in the list and is still built from pieces like the higher
    // tiers.
    return w.tier == 0 &&
           (w.slot == "torso" || w.slot == "pants" || w.slot == "boots" || w.slot == "gloves" || w.slot == "elbows");
}

// Null passes through, so it can wrap piece directly even when no mesh was made.
MeshInstance3D* named(MeshInstance3D* node, std::string_view name) {
    if (node != nullptr) {
        node->name = std::string(name);
    }
    return node;
}

// Pieces of a pair of bones, mirrored: x is given for the left side (index 0).
template <typename Draw> void each_side(const Bones& bones, Draw draw) {
    for (size_t i = 0; i < bones.size(); ++i) {
        // The sign is there for pieces set off to one side. The present callers centre theirs on
        // the bone and ignore it.
        draw(anchor(bones[i].get()), i == 0 ? 1.0f : -1.0f);
    }
}

void shield_pieces(const AvatarModel& m, const Worn& w) {
    Node3D* h = anchor(m.shield.get());
    named(piece(h, {0, 0, -0.02f}, {0.46f, 0.62f, 0.09f}, w.material), PIECE);
    named(piece(h, {0, 0, -0.07f}, {0.3f, 0.42f, 0.03f}, w.trim), TRIM);
    // A shield always shows one stud more than its level, spread evenly around the middle: level 0
    // has one at x = 0, level 3 has four at -0.105, -0.035, 0.035 and 0.105.
    const auto studs = static_cast<int>(w.level) + 1;
    for (int i = 0; i < studs; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(studs - 1) / 2.0f) * 0.07f;
        named(piece(h, {x, 0.22f, -0.085f}, vec3(0.035f), w.trim), STUD);
    }
}

void helmet_pieces(const AvatarModel& m, const Worn& w) {
    Node3D* h = anchor(m.head.get());
    named(piece(h, {0, 0.14f, 0.015f}, {0.25f, 0.18f, 0.27f}, w.material), PIECE);
    // Tiers 1 and 2 add a piece on each side of the head, tier 4 a visor; tiers 0 and 3 have just
    // the shell.
    if (w.tier == 1 || w.tier == 2) {
        for (const float s : {-1.0f, 1.0f}) {
            named(piece(h, {s * 0.11f, 0.04f, -0.03f}, {0.04f, 0.12f, 0.1f}, w.material), PIECE);
        }
    }
    if (w.tier == 4) {
        named(piece(h, {0, 0.08f, -0.1f}, {0.2f, 0.07f, 0.06f}, QNV14Materials::get_mat("glass")), "V15Visor");
    }
    if (w.legendary) {
        named(piece(h, {0, 0.24f, 0.02f}, {0.035f, 0.07f, 0.24f}, w.trim), TRIM);
    }
    // One stud per level, so none at level 0. Level 3 puts them at z = -0.1, -0.05 and 0.
    for (int64_t i = 0; i < w.level; ++i) {
        named(piece(h, {0, 0.2f, -0.1f + 0.05f * static_cast<float>(i)}, vec3(0.03f), w.trim), STUD);
    }
}

void torso_pieces(const AvatarModel& m, const Worn& w) {
    Node3D* h = anchor(m.torso.get());
    named(piece(h, {0, 0.33f, -0.12f}, {0.35f, 0.4f, 0.08f}, w.material), PIECE);
    // Only tier 3 carries the two extra chest pieces, placed further out along negative z than the
    // main one so that they stand out from it.
    if (w.tier == 3) {
        for (const float s : {-1.0f, 1.0f}) {
            named(piece(h, {s * 0.09f, 0.4f, -0.16f}, {0.13f, 0.13f, 0.04f}, w.material), PIECE);
        }
    }
    named(piece(h, {0, 0.56f, -0.1f}, {0.26f, 0.04f, 0.06f}, w.trim), TRIM);
    // The studs climb from y = 0.25 in steps of 0.07, which puts the third at 0.39.
    for (int64_t i = 0; i < w.level; ++i) {
        named(piece(h, {0, 0.25f + 0.07f * static_cast<float>(i), -0.165f}, vec3(0.03f), w.trim), STUD);
    }
}

void limb_pieces(const AvatarModel& m, const Worn& w) {
    // Among the limb slots only boots show the upgrade level. Pants and elbows get their trim only
    // when Legendary, boots and gloves at any rarity.
    if (w.slot == "pants") {
        each_side(m.legs, [&w](Node3D* h, float) {
            named(piece(h, {0, -0.2f, -0.01f}, {0.15f, 0.26f, 0.15f}, w.material), PIECE);
            if (w.legendary) {
                named(piece(h, {0, -0.36f, -0.01f}, {0.16f, 0.035f, 0.16f}, w.trim), TRIM);
            }
        });
    } else if (w.slot == "boots") {
        each_side(m.knees, [&w](Node3D* h, float) {
            named(piece(h, {0, -0.2f, -0.05f}, {0.12f, 0.26f, 0.08f}, w.material), PIECE);
            named(piece(h, {0, -0.4f, -0.06f}, {0.12f, 0.08f, 0.22f}, w.material), PIECE);
            named(piece(h, {0, -0.44f, -0.05f}, {0.13f, 0.025f, 0.23f}, w.trim), TRIM);
            // Each level adds a thin strip lower down the shin, at y = -0.12, -0.18 and -0.24.
            for (int64_t i = 0; i < w.level; ++i) {
                named(piece(h, {0, -0.12f - 0.06f * static_cast<float>(i), -0.085f}, {0.11f, 0.02f, 0.02f}, w.trim),
                      STUD);
            }
        });
    } else if (w.slot == "elbows") {
        each_side(m.elbows, [&w](Node3D* h, float) {
            named(piece(h, {0, 0, 0.02f}, {0.11f, 0.11f, 0.11f}, w.material), PIECE);
            if (w.legendary) {
                named(piece(h, {0, 0, 0.07f}, {0.07f, 0.07f, 0.025f}, w.trim), TRIM);
            }
        });
    } else if (w.slot == "gloves") {
        each_side(m.hands, [&w](Node3D* h, float) {
            named(piece(h, {0, -0.05f, 0}, {0.1f, 0.12f, 0.07f}, w.material), PIECE);
            named(piece(h, {0, 0.01f, 0}, {0.11f, 0.035f, 0.09f}, w.trim), TRIM);
        });
    }
}

void tier_pieces(const AvatarModel& m, const Worn& w) {
    if (w.slot == "shield") {
        shield_pieces(m, w);
    } else if (w.slot == "helmet") {
        helmet_pieces(m, w);
    } else if (w.slot == "torso") {
        torso_pieces(m, w);
    } else {
        // All remaining slots come here, and limb_pieces draws nothing for a name it does not
        // know.
        limb_pieces(m, w);
    }
}

// Unlike owned_level this has no "not owned" result: a piece missing from the levels is drawn as
// level 0.
int64_t level_of(const Variant& levels, std::string_view id) {
    return engine::clamped_int(engine::field(levels, id), 0, MAX_UPGRADE, 0);
}

void draw_slot(AvatarModel& m, std::string_view slot, const Variant& row, const Variant& levels) {
    // These rows are drawn entirely by their own visuals, so none of the recolouring, pieces or
    // accents below apply to them.
    if (engine::bool_field(row, "v61")) {
        QNV61GearVisuals::apply_slot(m, slot, row);
        return;
    }
    const engine::Color colour = QNV24Wardrobe::color(row);
    const bool legendary = engine::text_field(row, "rarity") == "Legendary";
    // The values follow the order of Worn's fields. All pieces of the slot share the one material
    // and the one trim made here.
    const Worn w{slot,
                 row,
                 static_cast<int>(engine::int_field(row, "tier")),
                 level_of(levels, engine::text_field(row, "id")),
                 legendary,
                 QNV19Materials::material(row, colour),
                 QNV14Materials::get_mat("paint", engine::Color::hex(legendary ? GOLD_TRIM : GREY_TRIM))};
    // Done before the cloth case returns, so that tier 0 clothing is recoloured as well.
    if (const std::string_view surface = surface_of(slot); !surface.empty()) {
        recolour_body(m, surface, w.material);
    }
    if (cloth_only(w)) {
        QNV24Wardrobe::cloth_detail(m, slot, row, w.material);
        return;
    }
    tier_pieces(m, w);
    QNV17Gear::apply_slot(m, slot, row);
    QNV22Gear::apply_slot(m, slot, row);
    QNV52Items::gear_visual(m, slot, row);
}

void draw(AvatarModel& m, const Variant& equipped, const Variant& levels, bool gear_mode, Drawn drawn) {
    show(m.pack.get(), true);
    // Runs before the gear mode test, so leaving gear mode also takes off what an earlier dressing
    // added. It must come before show_shield too, which would otherwise reach the old holder among
    // the shield's children.
    remove_holders(m);
    // The legacy shield stays visible outside gear mode, and also in partial mode as long as the
    // shield slot is not listed.
    show_shield(m, !gear_mode || !drawn.has("shield"));
    if (!gear_mode) {
        return;
    }
    if (drawn.has("helmet")) {
        show(m.helmet.get(), false);
    }
    if (drawn.has("torso")) {
        for (const auto& plate : m.plates) {
            show(plate.get(), false);
        }
    }
    for (const std::string_view slot : SLOTS) {
        if (!drawn.has(slot)) {
            continue;
        }
        // An empty slot or an unknown id has no row, so nothing is drawn for it.
        const Variant& r = row(engine::text_field(equipped, slot));
        if (r.is_object()) {
            draw_slot(m, slot, r, levels);
        }
    }
}

} // namespace

Node3D* anchor(engine::Node* bone) {
    if (bone == nullptr) {
        return nullptr;
    }
    // Reusing the holder keeps everything on a bone under one node, which is what lets
    // remove_holder clear it in a single step.
    if (auto* holder = dynamic_cast<Node3D*>(bone->find_child(HOLDER, false))) {
        return holder;
    }
    return bone->add_new<Node3D>(std::string(HOLDER));
}

MeshInstance3D* piece(engine::Node* holder, const vec3& position, const vec3& size, Mat material) {
    // The white is only a placeholder, as the override below decides how the mesh looks.
    MeshInstance3D* made = QNVisual::ball(holder, position, size, engine::Color::white());
    if (made != nullptr) {
        made->material_override = std::move(material);
    }
    return made;
}

void look(AvatarModel& model, const Game& game) {
    const Variant& state = game.state;
    const Variant& custom = engine::field(state, "v24_custom_slots");
    // The list counts only in solo play. After a first solo equip of boots it is ["boots"], so the
    // boots are drawn as gear while the legacy helmet, plates and shield stay; when connected, all
    // seven slots are drawn.
    const bool partial = custom.is_array() && !game_context::connected(game);
    draw(model, engine::field(state, SOLO.equipped), engine::field(state, SOLO.gear),
         engine::bool_field(state, "v15_gear_mode"), Drawn{partial ? &custom : nullptr});
}

void look(AvatarModel& model, const Variant& equipped, const Variant& levels, bool gear_mode) {
    // With no list given, every slot is drawn as gear, whatever the local player's own list says.
    draw(model, equipped, levels, gear_mode, Drawn{});
}

} // namespace QNV15Equipment
