// QNV18Content's builders: the expedition sites on their levelled courts, the summit armour on the pyramid and the
// present-era contract buildings, with their characters and markers.
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/districts/present_standin.h"
#include "game/districts/v16_modern_standin.h"
#include "game/geometry/v11_buildings.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v15_architecture.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/player/avatar.h"
#include "game/quests/v18_content.h"
#include "game/scenery/detail.h"
#include "game/world/v17_access.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// The court in the root's frame: 34 m across, 40 m deep, its entrance towards +z.
constexpr float COURT_HALF_X = 17.0f;
// The flat ground under a site reaches 20 m by 33 m from its centre (v18_content_rules.cpp), so
// the court leaves 3 m level at the sides and 13 m before its entrance. court_position() samples
// the ground at these same 17 m and 20 m, so a new court size must be carried over there.
constexpr float COURT_HALF_Z = 20.0f;
constexpr float WALL_HEIGHT = 6.0f;
constexpr float WALL_THICKNESS = 0.8f;
constexpr float RAMP_WIDTH = 3.4f;
// Measured from the court's centre, not its entrance: the stairs cover the 10 m from z = 30 to z =
// 20. Beyond 33 m the foot would leave the flat ground.
constexpr float RAMP_RUN = 30.0f;
const std::string SITE_LINE = "Misiune individuală. Boșii marcați RAID sunt întâlniri online separate.";

namespace A = QNV14Architecture;

glm::vec3 present_ground(QNWorld& w, double x, double z) {
    return QNV18Catalog::ground(w.get_tree(), eras::PRESENT, x, z);
}

// The front is two 14 m pieces centred on x = ±10, each covering 3 to 17 m from the middle. That
// leaves a 6 m entrance for the 3.4 m stairs.
void walls(engine::Node3D* root, const std::string& stone, const Color& tint) {
    const float y = WALL_HEIGHT / 2.0f;
    for (float side : {-COURT_HALF_X, COURT_HALF_X}) {
        A::block(root, {side, y, 0.0f}, {WALL_THICKNESS, WALL_HEIGHT, 2.0f * COURT_HALF_Z}, stone, tint);
    }
    A::block(root, {0.0f, y, -COURT_HALF_Z}, {2.0f * COURT_HALF_X, WALL_HEIGHT, WALL_THICKNESS}, stone, tint);
    for (float side : {-10.0f, 10.0f}) {
        A::block(root, {side, y, COURT_HALF_Z}, {14.0f, WALL_HEIGHT, WALL_THICKNESS}, stone, tint);
    }
}

// The column centres are repeated as COLUMN_X and COLUMN_Z in v18_content_rules.cpp, where
// raid_line_blocked() tests lines against them. Move both together, or lines will be stopped where
// no column stands.
void karnak(QNV18Content& content, engine::Node3D* root) {
    for (float x : {-10.0f, 10.0f}) {
        for (float z : {-12.0f, -4.0f, 4.0f, 12.0f}) {
            engine::MeshInstance3D* column =
                A::block(root, {x, 4.25f, z}, {1.0f, 8.5f, 1.0f}, "sandstone", Color::hex("c9af73"));
            if (column != nullptr) {
                // Widens the 1 m block to 2.2 m and keeps its height, so the column still stands
                // on the floor.
                column->set_scale({2.2f, 1.0f, 2.2f});
            }
        }
    }
    for (float side : {-4.0f, 4.0f}) {
        A::block(root, {side, 7.0f, COURT_HALF_Z}, {2.4f, 4.0f, 1.6f}, "sandstone", Color::hex("c9af73"));
    }
    A::block(root, {0.0f, 8.6f, COURT_HALF_Z}, {10.4f, 1.2f, 1.6f}, "sandstone", Color::hex("c9af73"));
    // Twelve metres deep and centred on z = -12, the sanctuary has its front at z = -6. The gate
    // stands there, and raid_line_blocked() uses the same plane as Karnak's barrier.
    auto* sanctuary = root->add_new<engine::Node3D>("KarnakSanctuary");
    sanctuary->set_position({0.0f, 0.0f, -12.0f});
    A::shell(sanctuary, 12.0f, 12.0f, 7.0f, "white_limestone", Color::hex("c9af73"));
    QNV18Content::themed_walls(sanctuary, Color::hex("c9af73"));
    auto* gate = root->add_new<engine::Node3D>("SanctuarySealGate");
    // A node of its own with the block at its origin, so the gate can be moved or hidden as one
    // piece. At y = 2 the 4 m block reaches down to the floor.
    gate->set_position({0.0f, 2.0f, -6.0f});
    gate->set_meta(QNV31LOD::DYNAMIC, true);
    A::block(gate, {0.0f, 0.0f, 0.0f}, {3.0f, 4.0f, 0.4f}, "gold", Color::hex("d9b45a"));
    for (int i = 0; i < 3; ++i) {
        // For i = 2 this gives the id "seal_2", the title "SIGILIU 3" and x = 6: the entry carries
        // the zero-based index, the player reads a number one higher.
        content.marker(root, "seal_" + std::to_string(i), "SIGILIU " + std::to_string(i + 1),
                       {-6.0f + 6.0f * static_cast<float>(i), 0.1f, 10.0f}, "v18_seal", Variant{{"index", i}});
    }
}

void keep(engine::Node3D* root, const QNV18Content::Site& site, const Color& tint) {
    auto* keep = root->add_new<engine::Node3D>("ExplorableKeep");
    // With its front 7 m ahead of this centre, the keep's front wall lies at z = -2, the barrier
    // plane raid_line_blocked() uses for every site but Karnak.
    keep->set_position({0.0f, 0.05f, -9.0f});
    QNV11Buildings::levels(keep, 2, 7.0f, tint, true, true);
    // Has to run before the windows below are added: it turns all glass under the keep into stone,
    // and they would lose their glass too.
    QNV18Content::themed_walls(keep, tint);
    for (float x : {-4.0f, 0.0f, 4.0f}) {
        A::block(keep, {x, 4.6f, 7.02f}, {1.2f, 1.4f, 0.08f}, "glass", Color::hex("9fc7d8"), false);
    }
    const bool dracula = site.key == "dracula";
    if (dracula) {
        auto* roof = keep->add_new<engine::Node3D>("KeepRoof");
        roof->set_position({0.0f, 7.6f, 0.0f});
        QNVisual::mesh(roof, "roof", {0.0f, 1.4f, 0.0f}, {15.0f, 2.8f, 15.0f}, Color::hex("3b2f36"));
        // Solid only for the lowest 1.2 m of the 2.8 m roof mesh.
        QNVisual::collider(roof, {0.0f, 0.6f, 0.0f}, {15.0f, 1.2f, 15.0f});
    }
    for (float x : {-13.0f, 13.0f}) {
        for (float z : {-16.0f, 16.0f}) {
            // Dracula's rear left tower, at x = -13 and z = -16, is the one tall tower. The
            // collider below keeps its 7.2 m for every tower, while the cone follows the height:
            // here it spans 10.4 to 13.2 m.
            const float height = dracula && x < 0.0f && z < 0.0f ? 10.4f : 7.2f;
            QNVisual::mesh(root, "cylinder", {x, height / 2.0f, z}, {5.2f, height, 5.2f}, tint);
            QNVisual::collider(root, {x, 3.6f, z}, {4.4f, 7.2f, 4.4f});
            QNVisual::mesh(root, "cone", {x, height + 1.4f, z}, {5.8f, 2.8f, 5.8f}, Color::hex("5a3b34"));
        }
    }
    for (float side : {-COURT_HALF_X, COURT_HALF_X}) {
        // Thirteen blocks a side, both ends included, since steps of 3 are exact in a float.
        // Centred 0.35 m above the wall, each 0.7 m block rests on its top.
        for (float z = -18.0f; z <= 18.0f; z += 3.0f) {
            QNVisual::box(root, {side, WALL_HEIGHT + 0.35f, z}, {1.0f, 0.7f, 1.0f}, tint);
        }
    }
    if (dracula) {
        for (float x : {-4.0f, 4.0f}) {
            QNVisual::segment(root, {x, 0.0f, 24.0f}, {x, 3.2f, 24.0f}, 0.12f, Color::hex("3a3030"));
            QNVisual::box(root, {x, 3.6f, 24.0f}, {0.6f, 0.9f, 0.3f}, Color::hex("5b1f25"));
        }
    }
}

} // namespace

// Builds a labelled pointer under the parent, lists it in the world's interactables and files it
// in markers. The position is in the parent's frame. Returns null, with nothing added, when there
// is no parent or world.
engine::Node3D* QNV18Content::marker(engine::Node3D* parent, const std::string& id, const std::string& title,
                                     const glm::vec3& at, const std::string& kind, const Variant& extra) {
    if (parent == nullptr || world_ == nullptr) {
        return nullptr;
    }
    auto* node = parent->add_new<engine::Node3D>("Objective_" + id);
    node->set_position(at);
    QNVisual::segment(node, {0.0f, 3.1f, 0.0f}, {0.0f, 2.1f, 0.0f}, 0.7f, Color::hex("70e7c4"), true);
    QNVisual::label(node, title, {0.0f, 3.2f, 0.0f}, Color::hex("b9f4d8"), 22);
    Variant entry{{"type", kind}, {"id", id}, {"text", title}};
    if (extra.is_object()) {
        // Extra keys are written last, so they replace type, id or text if they share the name. A
        // seal's entry thus gains "index", a delivery's "task".
        for (const auto& [key, value] : extra.items()) {
            entry[key] = value;
        }
    }
    world_->interactables.push_back({engine::NodeRef<engine::Node3D>(node), std::move(entry)});
    // One node per id: a second marker with the same id takes over this slot, though both stay in
    // interactables.
    markers[id] = engine::NodeRef<engine::Node3D>(node);
    return node;
}

// Does nothing for an id outside sites() or before the zone exists. Everything hung on the root is
// placed in the court's frame, with y = 0 at the floor.
void QNV18Content::build_site(const std::string& id) {
    const Site* s = site(id);
    if (s == nullptr || world_ == nullptr || world_->zone.get() == nullptr) {
        return;
    }
    const glm::vec3 court = court_position(world_->get_tree(), id);
    engine::Node3D* root = A::root(*world_, "V18_" + id, court);
    roots[id] = engine::NodeRef<engine::Node3D>(root);
    const bool at_karnak = id == "karnak";
    const Color tint = Color::hex(s->colour);
    // The slab spans y = -0.3 to 0. As the root sits 0.22 m above the highest ground sample, its
    // underside lies 0.08 m below that sample.
    A::block(root, {0.0f, -0.15f, 0.0f}, {2.0f * COURT_HALF_X, 0.3f, 2.0f * COURT_HALF_Z},
             at_karnak ? "white_limestone" : "paving", Color::white());
    // Subtracting the court turns the world point into the root's frame, which stairs() is given;
    // the character's place below adds it back.
    const glm::vec3 foot = QNV18Catalog::ground(world_->get_tree(), s->era, s->p.x, s->p.y + RAMP_RUN) - court;
    QNV17Access::stairs(root, foot, {0.0f, 0.08f, COURT_HALF_Z}, RAMP_WIDTH, true);
    walls(root, at_karnak ? "sandstone" : "white_stone", tint);
    if (at_karnak) {
        karnak(*this, root);
    } else {
        keep(root, *s, tint);
    }
    QNVisual::label(root, std::string(s->title), {0.0f, 9.0f, COURT_HALF_Z}, Color::hex("f4dba1"), 30);
    // Three metres aside clears the stairs, whose half width is 1.7 m.
    const glm::vec3 beside = court + foot + glm::vec3(3.0f, 0.0f, 0.0f);
    LocalNpcRecord& row = QNDetail::local_npc(*world_, std::string(s->character), beside, SITE_LINE, id == "dracula");
    if (NodeEntry* entry = QNDetail::talk_entry(*world_, row)) {
        // Replaces the character's whole talk entry, so interacting with them leads to the
        // expedition under the site's id.
        entry->data = Variant{{"type", "v18_quest"}, {"id", id}, {"text", std::string(s->title)}};
    }
    // For an expedition the character is the marker; the seals and the raid use ids of their own
    // and leave this slot alone.
    markers[id] = row.node;
    if (at_karnak || id == "dracula") {
        marker(root, "raid_" + id, "RAID • " + std::string(s->title), {0.0f, 0.1f, 14.0f}, "v18_raid",
               Variant{{"raid", id}});
    }
}

// Needs the pyramid already in the zone, as the marker hangs on it and takes its z from the
// pyramid's "summit_ring_z". Without it nothing is built.
void QNV18Content::build_summit() {
    engine::Node3D* zone = world_ != nullptr ? world_->zone.get() : nullptr;
    auto* pyramid = zone != nullptr ? dynamic_cast<engine::Node3D*>(zone->find_child("EgyptianPyramid")) : nullptr;
    if (pyramid == nullptr) {
        return;
    }
    const auto ring = static_cast<float>(engine::to_float(pyramid->get_meta("summit_ring_z")));
    engine::Node3D* summit = marker(pyramid, "summit", "ARMURĂ LEGENDARY VERDE", {0.0f, 31.4f, ring}, "v18_summit",
                                    Variant{{"v18_display_only", true}});
    if (summit == nullptr) {
        return;
    }
    auto* figure = summit->add_new<engine::Node3D>("SummitArmour");
    figure->set_scale(glm::vec3(0.6f));
    AvatarModel model = QNAvatar::create(figure, true);
    QNAvatar::weapon(model, "");
    const std::string torso = QNV15Equipment::item_id(1, "torso", "Legendary");
    // The first dictionary maps the slot to the item id, the second is keyed by that item id, so
    // both must use the same string.
    QNV15Equipment::look(model, Variant{{"torso", torso}}, Variant{{torso, 0}}, true);
    if (engine::Node3D* pack = model.pack.get()) {
        pack->hide();
    }
}

// Requires a world with its zone loaded, since world_ is dereferenced at once.
void QNV18Content::build_modern() {
    QNWorld& w = *world_;
    // This point and the stadium's are the centres of FACTORY and STADIUM in
    // v18_content_rules.cpp, which level the ground and keep it free; they have to move together.
    engine::Node3D* factory = A::root(w, "V18AutoFactory", present_ground(w, 92, 160));
    roots["factory"] = engine::NodeRef<engine::Node3D>(factory);
    QNV16Modern::pavilion(factory, 28.0f, 18.0f);
    A::sign_at(factory, "MERIDIAN MOTORS • FABRICĂ AUTO", {0.0f, 7.5f, 9.5f});
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        A::block(factory, {x, 1.1f, -2.0f}, {4.0f, 2.2f, 3.0f}, "metal", Color::hex("6f7a84"));
    }
    marker(factory, "factory_drop", "PREDARE • MATERII PRIME", {0.0f, 0.2f, 6.0f}, "v18_delivery",
           Variant{{"task", "factory"}});

    engine::Node3D* stadium = A::root(w, "V18Stadium", present_ground(w, -103, -157));
    roots["stadium"] = engine::NodeRef<engine::Node3D>(stadium);
    QNVisual::box(stadium, {0.0f, 0.03f, 0.0f}, {44.0f, 0.06f, 54.0f}, Color::hex("3f8a45"));
    // Spans 0.06 to 0.08 m, just above the pitch's top at 0.06, so the two surfaces do not
    // coincide.
    QNVisual::box(stadium, {0.0f, 0.07f, 0.0f}, {44.0f, 0.02f, 0.2f}, Color::white());
    for (float side : {-1.0f, 1.0f}) {
        for (int tier = 0; tier < 4; ++tier) {
            const auto t = static_cast<float>(tier);
            // Each tier is solid from the ground up, its centre at half its height: tier 0 is 0.8
            // m high, tier 3 is 5.6 m. They touch, each 1.6 m further out.
            A::block(stadium, {side * (24.0f + 1.6f * t), 0.4f + 0.8f * t, 0.0f}, {1.6f, 0.8f + 1.6f * t, 54.0f},
                     "concrete", Color::hex("b7b9bd"));
        }
        A::block(stadium, {0.0f, 1.2f, side * 26.5f}, {7.3f, 0.12f, 0.12f}, "metal", Color::white(), false);
        QNVisual::box(stadium, {0.0f, 1.2f, side * 27.2f}, {7.3f, 2.4f, 0.05f}, Color::hex("e8ece9"));
    }
    A::sign_at(stadium, "STADIONUL MERIDIAN • BRIGADA GRANIT (FICTIV)", {0.0f, 9.0f, 0.0f});
    for (float x : {-8.0f, 8.0f}) {
        QNV15Architecture::statue(stadium, {x, 0.16f, 24.0f});
    }
    for (double x : {-111.0, -95.0}) {
        engine::Node3D* booth = A::root(w, "FastFood", present_ground(w, x, -122));
        A::shell(booth, 4.0f, 3.0f, 2.6f, "paint", Color::hex("d9553b"));
        A::sign_at(booth, "GUST EXPRESS", {0.0f, 3.2f, 0.0f});
    }
    static const std::array<const char*, 5> PASSERS{"Curier", "Mecanic", "Arhitectă", "Vizitator", "Student"};
    for (size_t i = 0; i < PASSERS.size(); ++i) {
        QNPresent::npc(w, PASSERS[i], {-88.0f + 7.0f * static_cast<float>(i), 0.0f, -117.0f}, "local", "", i % 2 == 0);
    }
    struct Character {
        const char* title;
        const char* key;
        // Ground coordinates: the vector's y is the world's z.
        glm::vec2 at;
        bool female;
    };
    static const std::array<Character, 4> CHARACTERS{{{"Nico • Contact", "bank", {-6, 15}, false},
                                                      {"Ana • Curier", "medicine", {-3, 15}, true},
                                                      {"Nicu • Aprovizionare", "factory", {0, 15}, false},
                                                      {"Ema • Stadion", "stadium", {-103, -119}, true}}};
    engine::Node3D* zone = w.zone.get();
    for (const Character& c : CHARACTERS) {
        // Each key above must exist in contracts(), because the result is dereferenced unchecked.
        const std::string name(contract(c.key)->name);
        NodeEntry& entry = QNPresent::npc(w, c.title, {c.at.x, 0.0f, c.at.y}, "v18_quest", c.key, c.female);
        // Written before marker() appends to interactables, so the reference is no longer needed
        // if that list moves its elements.
        entry.data["text"] = name;
        marker(zone, c.key, "CONTRACT • " + name, present_ground(w, c.at.x, c.at.y), "v18_quest");
    }
    // The marker's id differs from the contract's key, so the contact keeps the slot "bank" in
    // markers; the "task" value ties the two together. The stadium contract gets no such delivery
    // marker here.
    marker(zone, "bank_case", "VALIZA FICTIVĂ • PORNEȘTE ALARMA", present_ground(w, 27, 22), "v18_delivery",
           Variant{{"task", "bank"}});
    marker(zone, "medicine_drop", "PREDARE • MEDICAMENTE", present_ground(w, -74, 27), "v18_delivery",
           Variant{{"task", "medicine"}});
}
