// QNAvatar and QNHumanoid — the armour looks: garments per body surface by era, and the attachments each armour
// shows.
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/items/v19_materials.h"
#include "game/player/avatar.h"

namespace {

using engine::Color;
using engine::Material;

// Dresses a finished figure by walking its body surfaces and choosing a material for each from the
// name of the surface's own material, then showing, hiding and recolouring the attachments. An
// item id enters through QNAvatar::outfit, becomes a look alias there, picks up the look era from
// the running game and ends in the four-argument outfit. Alias and era are separate inputs: either
// can bring out the plates and the chest light. Parts that a figure lacks are skipped.
constexpr std::string_view DRAGON = "dragon_armor";

std::shared_ptr<Material> glow(std::string_view hex, float energy = 0.0f) {
    return QNVisual::mat(Color::hex(hex), energy);
}

// Wraps the id and slot in a minimal item entry of tier 0, so that the body's own boots and gloves
// go through the same material builder as items.
std::shared_ptr<Material> gear(std::string_view id, std::string_view slot, std::string_view color) {
    const engine::Variant entry{{"id", id}, {"tier", 0}, {"slot", slot}, {"rarity", "Common"}};
    return QNV19Materials::material(entry, Color::hex(color));
}

// The material a body surface wears, chosen by the name of its own material.
std::shared_ptr<Material> garment_for(const std::string& surface, std::string_view alias, int era, bool female) {
    if (surface == "Face") {
        return QNMaterials::face(female);
    }
    if (surface == "Hair") {
        return QNMaterials::get_mat(15, Color::hex("846551"), 3.0f);
    }
    if (surface == "Tunic") {
        if (alias == DRAGON) {
            return glow("a3472b", 0.25f);
        }
        // Eras 0 and 1 wear the era's garment and later ones the tile 12 cloth. look_era has
        // already turned 3 and 4 into 1, so they land on the garment side here.
        return era < 2 ? QNMaterials::garment(1, era) : QNMaterials::get_mat(12, Color::white(), 3.0f, false, 0.5f);
    }
    if (surface == "Trousers") {
        return era < 2 ? QNMaterials::garment(2, era)
                       : QNMaterials::get_mat(12, Color::hex("94a7b3"), 3.0f, false, 0.3f);
    }
    if (surface == "Leather") {
        return QNMaterials::garment(3, era);
    }
    if (surface == "LeatherBoots") {
        return gear("base_boots", "boots", "392e29");
    }
    if (surface == "LeatherGloves") {
        return gear("base_gloves", "gloves", "252b30");
    }
    // Any other surface name ends here, including the empty one that dress_body passes for a
    // surface without a material.
    return glow("ba876a");
}

void dress_body(AvatarModel& m, std::string_view alias, int era) {
    for (const auto& ref : m.body_meshes) {
        engine::MeshInstance3D* body = ref.get();
        if (body == nullptr || !body->mesh) {
            continue;
        }
        for (size_t s = 0; s < body->mesh->surface_count(); ++s) {
            const std::shared_ptr<Material>& own = body->surface_material(s);
            body->set_surface_override_material(s, garment_for(own ? own->resource_name : "", alias, era, m.female));
        }
    }
}

void show(engine::Node3D* node, bool on) {
    if (node != nullptr) {
        node->set_visible(on);
    }
}

bool is_one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    for (const std::string_view one : ids) {
        if (id == one) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace QNHumanoid {

void outfit(AvatarModel& m, std::string_view alias, bool shield_on, int era) {
    dress_body(m, alias, era);
    show(m.scarf.get(), era < 2);
    show(m.shield.get(), shield_on);
    if (engine::MeshInstance3D* helmet = m.helmet.get()) {
        helmet->set_visible(is_one_of(alias, {"knight", "tech", DRAGON}));
        // The override is set even while the helmet is hidden, so the dragon glow cannot carry
        // over to a later knight or tech look.
        helmet->material_override = alias == DRAGON ? glow("e0ac52", 0.4f) : glow("98aab0");
    }
    show(m.tech.get(), era == 2 || alias == "tech");
    const bool plated = era == 2 || is_one_of(alias, {"leather", "knight", "tech", DRAGON});
    // Era 2 wins over the alias: leather in era 2 gets tile 12, leather in era 1 gets 5, and
    // knight in era 1 gets 7.
    const int tile = era == 2 || alias == "tech" ? 12 : (alias == "leather" ? 5 : 7);
    for (const auto& ref : m.plates) {
        engine::MeshInstance3D* plate = ref.get();
        if (plate == nullptr) {
            continue;
        }
        plate->set_visible(plated);
        // Tested before the tile is used, so dragon plates keep their glow in era 2 as well.
        if (alias == DRAGON) {
            plate->material_override = glow("d18e49", 0.35f);
        } else {
            QNMaterials::apply(plate, tile, Color::white(), 1.0f, false);
        }
    }
}

void outfit(AvatarModel& m, std::string_view alias, bool shield_on) {
    outfit(m, alias, shield_on, QNAvatar::look_era());
}

} // namespace QNHumanoid

namespace QNAvatar {

int look_era() {
    const Game* game = engine::find<Game>();
    const int era = game != nullptr ? eras::current(game->state) : 0;
    return era == 3 || era == 4 ? 1 : era;
}

void outfit(AvatarModel& m, std::string_view id, bool shield_on) {
    // The dragon id skips the alias lookup because the later comparisons need exactly this text.
    const std::string alias = id == DRAGON ? std::string(DRAGON) : QNEconomy::visual_armor(id);
    QNHumanoid::outfit(m, alias, shield_on);
}

} // namespace QNAvatar
