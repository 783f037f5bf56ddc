// QNAvatar — the weapon in a figure's hand: the socket's hand and placement per weapon family, the models built
// here from primitives, and the hand-over to the builders of the weapons other parts of the game own.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/light_3d.h"
#include "game/arena/v68_arena_weapons_standin.h"
#include "game/creatures/tnt.h"
#include "game/creatures/v102_combat.h"
#include "game/creatures/v11_magic.h"
#include "game/geometry/visual.h"
#include "game/items/economy_visuals.h"
#include "game/items/v25_weapons.h"
#include "game/items/v38_items.h"
#include "game/items/v61_gear.h"
#include "game/player/avatar.h"
#include "game/player/v16_combat.h"
#include "game/player/v61_gear_visuals.h"
#include "game/raids/v52_items_standin.h"

namespace QNAvatar {

namespace {

using engine::Color;
using engine::MeshInstance3D;
using engine::Node;
using engine::Node3D;
using glm::vec3;

// Swaps the model in a figure's weapon socket. The weapon function empties the socket, resolves
// the id to a look alias, puts the socket in the proper hand with a default placement, and lets
// build pick the first matching rule, which may correct that placement before adding meshes.
// Models are built in the socket's own space: blades and shafts rise along +y, barrels point along
// -z. Everything under the socket is freed at the next change, and the bow handles in the model
// record must be reset along with it.
constexpr float PI = glm::pi<float>();
constexpr std::string_view ASTRAL_PREFIX = "v61_astral_blade_";

Color c(std::string_view hex) {
    return Color::hex(hex);
}

MeshInstance3D* box(Node* n, const vec3& at, const vec3& size, std::string_view hex, float glow = 0.0f) {
    return QNVisual::box(n, at, size, c(hex), glow);
}

MeshInstance3D* rod(Node* n, const vec3& a, const vec3& b, float thickness, std::string_view hex) {
    return QNVisual::segment(n, a, b, thickness, c(hex));
}

MeshInstance3D* shape(Node* n, const char* kind, const vec3& at, const vec3& size, std::string_view hex,
                      float glow = 0.0f) {
    return QNVisual::mesh(n, kind, at, size, c(hex), glow);
}

template <typename List> bool listed(const List& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// These are the aliases that animate treats as melee. It also counts the alias "scythe", whose
// grip build sets by id instead.
bool one_handed(std::string_view alias) {
    return alias == "sword" || alias == "axe" || alias == "mace";
}

void free_children(Node* node) {
    // Works from the back on the live child count, so no index goes stale as children leave.
    while (node->get_child_count() > 0) {
        node->remove_child(node->get_child(node->get_child_count() - 1)); // the returned owner frees it here
    }
}

// The socket moves to the hand with its local transform; the hands start from rest.
void place_in_hand(AvatarModel& m, Node3D& socket, std::string_view alias) {
    // Indexes without a check: the caller must have made sure that both hands exist. Only "bow"
    // uses the left hand; a crossbow stays in the right.
    Node3D* hand = m.hands[alias == "bow" ? 0 : 1].get();
    // A socket already in the right place is left alone, so changing one sword for another moves
    // nothing in the tree.
    if (hand != nullptr && socket.get_parent() != hand) {
        if (Node* parent = socket.get_parent()) {
            // The owner returned by remove_child passes straight into add_child, so the socket
            // node survives the move and m.socket stays valid.
            hand->add_child(parent->remove_child(&socket));
        }
    }
    // Both hands are reset, not only the holding one, so a wrist turn left from the previous
    // weapon does not remain on either side.
    for (const auto& h : m.hands) {
        if (Node3D* n = h.get()) {
            n->set_rotation(vec3(0));
        }
    }
}

vec3 socket_position(std::string_view alias) {
    if (alias == "pistol" || alias == "laser") {
        return {0, 0.025f, -0.015f};
    }
    if (alias == "crossbow") {
        return {0, -0.035f, 0.05f};
    }
    if (alias == "bow") {
        return {0, -0.02f, 0};
    }
    // The default for the remaining aliases. Some rules in build replace it: a staff starts here
    // at y -0.075 and is then moved to -0.03.
    return {0, -0.075f, -0.02f};
}

void lava_blaster(Node* s) {
    box(s, {0, 0.09f, -0.13f}, {0.17f, 0.20f, 0.45f}, "a92824");
    box(s, {0, -0.04f, 0}, {0.09f, 0.20f, 0.12f}, "432a30");
    box(s, {0, 0.08f, 0.24f}, {0.12f, 0.17f, 0.30f}, "6b292b");
    rod(s, {0, 0.1f, -0.32f}, {0, 0.1f, -0.80f}, 0.11f, "dd4426");
    shape(s, "sphere", {0, 0.11f, -0.42f}, {0.19f, 0.18f, 0.23f}, "ffae36", 1.6f);
    for (const float x : {-0.095f, 0.095f}) {
        box(s, {x, 0.10f, -0.12f}, {0.022f, 0.09f, 0.29f}, "ff7628", 1.2f);
    }
}

void titan_hammer(Node* s) {
    rod(s, {0, 0, 0}, {0, 0.88f, 0}, 0.07f, "786855");
    box(s, {0, 0.91f, 0}, {0.66f, 0.30f, 0.28f}, "7fa4b5");
    shape(s, "sphere", {0, 0.95f, -0.17f}, vec3(0.14f), "8ee3ff", 1.5f);
}

void dragon_sword(Node* s) {
    rod(s, {0, 0, 0}, {0, 0.30f, 0}, 0.055f, "d19e50");
    box(s, {0, 0.33f, 0}, {0.38f, 0.065f, 0.08f}, "e3ae59");
    shape(s, "cone", {0, 0.98f, 0}, {0.15f, 1.3f, 0.055f}, "ed8953", 0.65f);
}

void staff(Node* s) {
    rod(s, {0, -0.62f, 0}, {0, 0.79f, 0}, 0.055f, "685342");
    for (const float y : {0.15f, 0.4f, 0.7f}) {
        shape(s, "torus", {0, y, 0}, {0.045f, 0.04f, 0.045f}, "d6b27d");
    }
    shape(s, "sphere", {0, 0.96f, 0}, {0.17f, 0.27f, 0.17f}, "963dd8", 0.45f);
    shape(s, "torus", {0, 0.87f, 0}, {0.12f, 0.07f, 0.12f}, "e0c8ff", 0.7f);
    // The light is a child of the socket like the meshes, so it disappears with the staff at the
    // next weapon change. It sits at the centre of the glowing head, y 0.96.
    auto* light = s->add_new<engine::OmniLight3D>("StaffLight");
    light->set_position({0, 0.96f, 0});
    light->light_color = c("ad62ee");
    light->light_energy = 0.65f;
    light->omni_range = 1.8f;
    light->shadow_enabled = false;
}

void mace(Node* s) {
    rod(s, {0, -0.10f, 0}, {0, 0.65f, 0}, 0.045f, "765237");
    shape(s, "sphere", {0, 0.68f, 0}, vec3(0.32f), "8397a2");
    for (int i = 0; i < 6; ++i) {
        // Six spikes, 60 degrees apart on a circle of radius 0.20. For i = 1 the angle is about
        // 1.047, which gives x 0.173 and z 0.100.
        const float a = static_cast<float>(i) * glm::two_pi<float>() / 6.0f;
        if (MeshInstance3D* spike =
                shape(s, "cone", {0.20f * std::sin(a), 0.68f, 0.20f * std::cos(a)}, {0.12f, 0.28f, 0.12f}, "c7d5d9")) {
            // The quarter turn about x lays the cone on its side and the turn by a about y follows
            // its place on the circle, so each spike points outward.
            spike->set_rotation({PI / 2.0f, a, 0});
        }
    }
}

void chainsaw(Node* s) {
    box(s, {0, -0.10f, -0.22f}, {0.30f, 0.27f, 0.40f}, "be4e2e");
    rod(s, {0, 0, 0.09f}, {0, 0, -0.13f}, 0.037f, "282e33");
    rod(s, {-0.19f, 0.08f, -0.30f}, {0.19f, 0.08f, -0.30f}, 0.034f, "303b43");
    box(s, {0, -0.10f, -0.73f}, {0.065f, 0.16f, 0.73f}, "acb9bd");
    // Two rows of teeth, along the lower and the upper edge of the bar. In each row the twelve
    // teeth run from z -0.42 to -1.025.
    for (const float y : {-0.20f, 0.0f}) {
        for (int i = 0; i < 12; ++i) {
            box(s, {0, y, -0.42f - 0.055f * static_cast<float>(i)}, {0.10f, 0.03f, 0.035f}, "323b40");
        }
    }
}

void rifle(Node* s) {
    box(s, {0, 0.09f, -0.13f}, {0.13f, 0.16f, 0.43f}, "38464e");
    box(s, {0, -0.055f, 0}, {0.085f, 0.17f, 0.105f}, "65513e");
    box(s, {0, -0.08f, -0.21f}, {0.085f, 0.23f, 0.14f}, "303a43");
    box(s, {0, 0.07f, 0.27f}, {0.10f, 0.16f, 0.34f}, "65513e");
    box(s, {0, 0.075f, -0.41f}, {0.12f, 0.13f, 0.25f}, "65513e");
    rod(s, {0, 0.1f, -0.47f}, {0, 0.1f, -0.83f}, 0.027f, "adb9c1");
    box(s, {0, 0.20f, -0.12f}, {0.035f, 0.05f, 0.11f}, "262b32");
}

void grip(Node* s) {
    rod(s, {0, -0.09f, 0}, {0, 0.18f, 0}, 0.068f, "69452a");
}

void sword(Node* s) {
    grip(s);
    box(s, {0, 0.18f, 0}, {0.30f, 0.05f, 0.08f}, "a48b56");
    // The form leaves its ends open, so the last row shrinks to a radius of 0.001 to close the
    // point. The x radius is well above the z radius, which makes the blade flat.
    form(s, {{0.2f, 0.047f, 0.017f}, {0.89f, 0.040f, 0.012f}, {1.06f, 0.001f, 0.001f}}, "b9cbd0");
    box(s, {0, 0.55f, -0.02f}, {0.012f, 0.60f, 0.009f}, "f0e2c0");
}

void axe(Node* s) {
    grip(s);
    rod(s, {0, 0, 0}, {0, 0.83f, 0}, 0.065f, "69452a");
    shape(s, "sphere", {0.12f, 0.70f, 0}, {0.40f, 0.29f, 0.08f}, "92a3a5");
    box(s, {0.28f, 0.70f, 0}, {0.05f, 0.29f, 0.06f}, "b0c2c9");
}

// Half the span of the limb. The curve and the strings both use this and STRING_Z; changing the
// value in only one of them would part the string from the tips.
constexpr float LIMB_TIP = 0.64f;
constexpr float STRING_Z = 0.06f;
constexpr float STRING_THICKNESS = 0.009f;

Node3D* limb(Node* s) {
    Node3D* pivot = named_pivot(s, vec3(0), "Limb");
    constexpr int RODS = 12;
    // Point k of a curve from the lower tip to the upper one. k = 0 gives (0, -0.64, 0.06), k = 6
    // the belly at (0, 0, -0.18), and k = 12 is back at z 0.06 with y 0.64.
    auto point = [](int k) {
        const float a = static_cast<float>(k) / RODS;
        return vec3(0, -LIMB_TIP + 2.0f * LIMB_TIP * a, STRING_Z - 0.24f * std::sin(a * PI));
    };
    // Twelve rods need thirteen points, so k + 1 reaches 12 in the last turn.
    for (int k = 0; k < RODS; ++k) {
        rod(pivot, point(k), point(k + 1), 0.045f, "69452a");
    }
    return pivot;
}

void arrow(AvatarModel& m, Node* s) {
    Node3D* pivot = named_pivot(s, vec3(0), "Arrow");
    rod(pivot, {0, 0, 0.24f}, {0, 0, -0.6f}, 0.015f, "c3b27d");
    if (MeshInstance3D* head = shape(pivot, "cone", {0, 0, -0.64f}, {0.05f, 0.1f, 0.05f}, "b0c2c9")) {
        head->set_rotation({-PI / 2.0f, 0, 0});
    }
    // Kept in the record for both bow and crossbow; weapon clears it before the next model is
    // built.
    m.bow_arrow = pivot;
}

void bow(AvatarModel& m, Node* s) {
    Node3D* pivot = limb(s);
    // The string is two rods that meet at the middle, (0, 0, 0.06), each with its own handle in
    // bow_strings: the lower half first, then the upper.
    for (const float tip : {-LIMB_TIP, LIMB_TIP}) {
        m.bow_strings.emplace_back(rod(pivot, {0, tip, STRING_Z}, {0, 0, STRING_Z}, STRING_THICKNESS, "dbd2b3"));
    }
    arrow(m, s);
}

void crossbow(AvatarModel& m, Node* s) {
    Node3D* pivot = limb(s);
    // A quarter turn about z lays the upright limb crosswise. The string hangs under the same
    // pivot and turns with it, while the stock and arrow hang from the socket and keep pointing
    // along -z.
    pivot->set_rotation({0, 0, PI / 2.0f});
    // One straight rod that is not recorded, so bow_strings stays empty for a crossbow although
    // bow_arrow is set.
    rod(pivot, {0, -LIMB_TIP, STRING_Z}, {0, LIMB_TIP, STRING_Z}, STRING_THICKNESS, "dbd2b3");
    box(s, vec3(0), {0.11f, 0.12f, 0.78f}, "69452a");
    arrow(m, s);
}

void small_gun(Node* s, std::string_view alias) {
    const bool laser = alias == "laser";
    box(s, {0, 0.08f, -0.04f}, {0.16f, 0.17f, laser ? 0.49f : 0.30f}, "374651");
    box(s, {0, -0.07f, 0.05f}, {0.12f, 0.24f, 0.13f}, "4a3730");
    rod(s, {0, 0.1f, -0.10f}, {0, 0.1f, -0.40f}, 0.074f, "b0c2c9");
    if (laser) {
        box(s, {0, 0.17f, -0.06f}, {0.08f, 0.035f, 0.36f}, "50ddf4", 1.7f);
        shape(s, "sphere", {0, 0.1f, -0.4f}, {0.11f, 0.11f, 0.03f}, "55b6cc");
    }
}

// A placement change of a rule, applied only to a socket this call placed.
struct Place {
    Node3D* socket;
    // False for a figure without both hands. Its socket then keeps its own placement, and position
    // and grip do nothing.
    bool placed;
    void position(const vec3& p) const {
        if (placed) {
            socket->set_position(p);
        }
    }
    void grip() const {
        if (placed) {
            socket->set_rotation(QNV102Combat::GRIP);
        }
    }
};

// The first matching rule builds the meshes; true when the built-in model wants the rift tint.
bool build(AvatarModel& m, const Place& place, std::string_view id, std::string_view alias) {
    // Order matters: the rules by id come before those by alias, because an item with a model of
    // its own would otherwise be caught by the alias it resolves to.
    Node3D* s = place.socket;
    if (id == "scythe" || id == "throwing_axe" || id == "throwing_knife") {
        // Sets the grip by id, whatever the alias, since the default placement gives it to sword,
        // axe and mace only.
        place.grip();
        QNV16Combat::weapon(s, id);
    } else if (id.starts_with(ASTRAL_PREFIX)) {
        place.grip();
        QNV61GearVisuals::weapon(s, QNV61Gear::required(id));
    } else if (listed(QNV68ArenaWeapons::IDS, id)) {
        QNV68ArenaWeapons::model(s, std::string(id));
    } else if (listed(QNV52Items::WEAPONS, id)) {
        place.position(vec3(0));
        QNV52Items::model(s, id);
    } else if (listed(QNV25Weapons::IDS, id)) {
        place.position(vec3(0));
        QNV25Weapons::make(s, id);
    } else if (id == "lava_blaster") {
        place.position(vec3(0));
        lava_blaster(s);
    } else if (id == "red_staff") {
        place.position({0, -0.045f, -0.015f});
        QNV11Magic::make_staff(s);
    } else if (id == "titan_hammer") {
        titan_hammer(s);
    } else if (id == "dragon_sword") {
        dragon_sword(s);
    } else if (alias == "tnt") {
        place.position({0, -0.02f, -0.10f});
        QNTNT::make_model(s);
    } else if (alias == "staff") {
        place.position({0, -0.03f, 0});
        staff(s);
    } else if (alias == "mace") {
        mace(s);
    } else if (alias == "chainsaw") {
        place.position(vec3(0));
        chainsaw(s);
    } else if (alias == "rifle") {
        place.position(vec3(0));
        rifle(s);
    } else if (alias == "sword" || alias == "axe") {
        alias == "sword" ? sword(s) : axe(s);
        return true;
    } else if (alias == "bow" || alias == "crossbow") {
        alias == "bow" ? bow(m, s) : crossbow(m, s);
        return true;
    } else {
        // The last resort: an alias that no rule knows gets the pistol shape, and only "laser"
        // gets the longer body with the glowing bar.
        small_gun(s, alias);
        return true;
    }
    return false;
}

} // namespace

void weapon(AvatarModel& m, std::string_view id) {
    Node3D* socket = m.socket.get();
    if (socket == nullptr) {
        return;
    }
    free_children(socket);
    // The handles point at nodes just freed with the socket's children. Clearing the list also
    // matters because bow appends to it.
    m.bow_strings.clear();
    m.bow_arrow = nullptr;
    const std::string alias = QNEconomy::visual_weapon(id);
    // Leaves after the clearing, so an empty alias means an empty hand. The socket stays in the
    // hand it was in.
    if (alias.empty()) {
        return;
    }
    const bool placed = m.hands.size() == 2 && m.hands[0] && m.hands[1];
    if (placed) {
        place_in_hand(m, *socket, alias);
        // Must come before build, whose rules correct this placement. Setting both position and
        // rotation also wipes what the previous weapon left.
        socket->set_position(socket_position(alias));
        socket->set_rotation(one_handed(alias) ? QNV102Combat::GRIP : vec3(0));
    }
    // The call to build has to stand first: with the operands swapped, no model would be built for
    // any id other than the tinted sword.
    if (build(m, Place{socket, placed}, id, alias) && id == QNV38Items::SWORD) {
        QNV38Items::tint_weapon(m);
    }
}

} // namespace QNAvatar
