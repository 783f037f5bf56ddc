// QNV32QuestObjects — the objects' shapes, their creation, the era load's upgrade of the quest markers and the
// glow ring's proximity switch.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <glm/geometric.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/quests/v32_quest_objects.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// The solid part of each kind: one box, relative to the object's origin.
struct Solid {
    // The list does not own its strings' array, so a Solid must stay a constant of static storage
    // like the rows below.
    std::initializer_list<std::string_view> kinds;
    // A box whose centre is half its height stands on the ground, such as the telegraph with 0.53
    // for 1.06. The book's slab is the exception and hangs from 0.76 to 0.88.
    glm::vec3 centre;
    glm::vec3 size;
    // Empty for the "npc" row, whose box is only a collider; make() does not read the colour
    // there.
    std::string_view color;
};
// Each kind stands in one row. The boxes are tied to the decorations below, which use fixed
// heights and depths, so a changed size needs its decoration moved too.
const std::array<Solid, 7> SOLIDS{{
    {{"book", "map", "letter"}, {0.0f, 0.82f, 0.0f}, {1.05f, 0.12f, 0.7f}, "6b4a2b"},
    {{"telegraph"}, {0.0f, 0.53f, 0.0f}, {0.5f, 1.06f, 0.5f}, "b08d3c"},
    {{"valve"}, {0.0f, 0.6f, 0.0f}, {0.7f, 1.2f, 0.6f}, "5c6166"},
    {{"fuel"}, {0.0f, 0.58f, 0.0f}, {0.65f, 1.16f, 0.35f}, "3f7a3a"},
    {{"device", "radio", "winch", "part"}, {0.0f, 0.62f, 0.0f}, {0.85f, 1.24f, 0.65f}, "7d858c"},
    {{"npc"}, {0.0f, 0.8f, 0.0f}, {0.35f, 1.6f, 0.35f}, ""},
    {{"statue", "airplane"}, {0.0f, 0.25f, 0.0f}, {0.9f, 0.5f, 0.9f}, "b08d3c"},
}};
// Any other kind (the Nexus crystal among them): a steel plinth.
const Solid PLINTH{{}, {0.0f, 0.2f, 0.0f}, {0.7f, 0.4f, 0.7f}, "7d858c"};

// The returned reference points at a constant, so callers may keep it. A kind in no row, "cristal"
// included, gets the plinth instead of an error.
const Solid& solid_of(std::string_view kind) {
    for (const Solid& solid : SOLIDS) {
        if (records::listed(solid.kinds, kind)) {
            return solid;
        }
    }
    return PLINTH;
}

// The guide's own collider when its marker brought none.
constexpr glm::vec3 GUIDE_CENTRE{0.0f, 0.8f, 0.0f};
// Centred at 0.8, the box runs from the ground to 1.6 m.
constexpr glm::vec3 GUIDE_SIZE{0.4f, 1.6f, 0.4f};
// Above every solid and above the cabinet's rod, which ends at 1.8, so the title does not sink
// into the shape.
constexpr float TITLE_HEIGHT = 2.2f;
constexpr int TITLE_FONT = 16;
constexpr float TITLE_RANGE_M = 18.0f;
constexpr std::string_view TITLE_COLOR = "ffe6a8";

// The slab's top is at 0.88 and the sheets are 0.03 thick around 0.895, so they lie right on it.
// The lines reach 0.9145, just over the paper's 0.91, which keeps them from vanishing inside it.
void pages(engine::Node* n, bool seal) {
    QNVisual::box(n, {-0.24f, 0.895f, 0.0f}, {0.44f, 0.03f, 0.56f}, Color::hex("f2ead6"));
    QNVisual::box(n, {0.24f, 0.895f, 0.0f}, {0.44f, 0.03f, 0.56f}, Color::hex("f2ead6"));
    for (int line = 0; line < 4; ++line) {
        // Gives the four rows at -0.18, -0.06, 0.06 and 0.18, even about the middle of the page.
        const float z = -0.18f + 0.12f * static_cast<float>(line);
        QNVisual::box(n, {-0.24f, 0.912f, z}, {0.34f, 0.005f, 0.01f}, Color::hex("8a8a8a"));
        QNVisual::box(n, {0.24f, 0.912f, z}, {0.34f, 0.005f, 0.01f}, Color::hex("8a8a8a"));
    }
    if (seal) {
        QNVisual::mesh(n, "cylinder", {0.24f, 0.92f, 0.16f}, {0.1f, 0.02f, 0.1f}, Color::hex("b3262b"));
    }
}

void telegraph(engine::Node* n) {
    QNVisual::mesh(n, "cylinder", {0.0f, 1.16f, 0.0f}, {0.42f, 0.16f, 0.42f}, Color::hex("c9a44a"));
    QNVisual::mesh(n, "cylinder", {0.0f, 1.16f, 0.22f}, {0.32f, 0.02f, 0.32f}, Color::hex("f2ead6"));
    QNVisual::box(n, {0.05f, 1.18f, 0.24f}, {0.14f, 0.015f, 0.01f}, Color::hex("222222"));
    QNVisual::segment(n, {0.22f, 1.0f, 0.0f}, {0.3f, 1.35f, 0.0f}, 0.04f, Color::hex("c9a44a"));
    engine::Label3D* sign =
        QNVisual::label(n, "ENGINE ORDER\nFULL • STOP • ASTERN", {0.0f, 2.0f, 0.0f}, Color::hex("f2ead6"), 12);
    // Shorter than the title's 18 m, so the small print appears only once the player is close.
    sign->visibility_range_end = 10.0f;
}

void hand_wheel(engine::Node* n) {
    // The valve's box ends at z = 0.3, so the wheel stands 0.04 in front of it.
    const glm::vec3 hub{0.0f, 0.8f, 0.34f};
    // A quarter turn about x stands the flat torus upright, facing along z like the spokes below.
    QNVisual::mesh(n, "torus", hub, {0.5f, 0.05f, 0.5f}, Color::hex("c0262b"))->set_rotation({1.5708f, 0.0f, 0.0f});
    for (int spoke = 0; spoke < 6; ++spoke) {
        // 1.0472 is 60 degrees in radians, so six spokes fill the circle.
        const float a = static_cast<float>(spoke) * 1.0472f;
        QNVisual::segment(n, hub, hub + glm::vec3(0.24f * std::cos(a), 0.24f * std::sin(a), 0.0f), 0.03f,
                          Color::hex("c0262b"));
    }
}

void can_top(engine::Node* n) {
    // The can's box ends at 1.16 and the cap is 0.08 high around 1.2, so it sits on the top; the
    // handle starts at the same height.
    QNVisual::mesh(n, "cylinder", {0.18f, 1.2f, 0.0f}, {0.1f, 0.08f, 0.1f}, Color::hex("2c2c2c"));
    QNVisual::segment(n, {-0.2f, 1.16f, 0.0f}, {0.0f, 1.26f, 0.0f}, 0.04f, Color::hex("2c2c2c"));
}

void cog(engine::Node* n) {
    // Just in front of the box, whose face is at z = 0.325.
    const glm::vec3 centre{0.0f, 0.8f, 0.34f};
    QNVisual::mesh(n, "torus", centre, {0.46f, 0.06f, 0.46f}, Color::hex("a8adb2"))
        ->set_rotation({1.5708f, 0.0f, 0.0f});
    for (int tooth = 0; tooth < 8; ++tooth) {
        // 0.7854 is 45 degrees in radians, so eight teeth go once round. They are offset but not
        // turned, so each cube stays square to the axes.
        const float a = static_cast<float>(tooth) * 0.7854f;
        QNVisual::box(n, centre + glm::vec3(0.26f * std::cos(a), 0.26f * std::sin(a), 0.0f), glm::vec3(0.07f),
                      Color::hex("a8adb2"));
    }
}

void cabinet_front(engine::Node* n) {
    // The panel spans z from 0.32 to 0.34 and the box ends at 0.325, so it is set in slightly and
    // still shows.
    QNVisual::box(n, {0.0f, 0.9f, 0.33f}, {0.6f, 0.34f, 0.02f}, Color::hex("48d1a0"), 0.8f);
    for (int knob = 0; knob < 3; ++knob) {
        // Places the knobs at x = -0.2, 0 and 0.2, below the panel.
        QNVisual::mesh(n, "cylinder", {-0.2f + 0.2f * static_cast<float>(knob), 0.55f, 0.34f}, {0.08f, 0.04f, 0.08f},
                       Color::hex("2c2c2c"));
    }
    // The rod starts at 1.24, the top of the cabinet's box.
    QNVisual::segment(n, {0.3f, 1.24f, 0.0f}, {0.3f, 1.8f, 0.0f}, 0.025f, Color::hex("2c2c2c"));
}

void cone_on_top(engine::Node* n, float top, bool glowing) {
    const Color color = glowing ? Color::hex("b36bff") : Color::hex("eee6d2");
    // The cone is 0.7 high, so lifting its centre by 0.35 sets its base on the given top: with a
    // top of 0.4 it reaches 1.1.
    QNVisual::mesh(n, "cone", {0.0f, top + 0.35f, 0.0f}, {0.4f, 0.7f, 0.4f}, color, glowing ? 1.6f : 0.0f);
}

void figure(engine::Node* n) {
    AvatarModel model = QNAvatar::create(n, true);
    QNAvatar::weapon(model, "");
}

int64_t solo_era(const QNWorld& w) {
    const Game* game = game_context::game_of(w);
    // Without a game the era is 0.
    return game != nullptr ? eras::current(game->state) : 0;
}

// The entry's id for a legacy key: its `id`, else its `index`, else 0.
std::string legacy_key(const Variant& data) {
    const std::string type = engine::text_field(data, "type");
    const Variant& id = engine::field(data, "id");
    // A number is handled first, so an id of 0 counts as an id: type "v18_seal" with id 0 gives
    // "legacy:v18_seal:0". With no id and index 4 the key ends in 4.
    if (engine::is_number(id)) {
        return "legacy:" + type + ":" + std::to_string(engine::to_int(id));
    }
    if (!engine::to_text(id).empty()) {
        return "legacy:" + type + ":" + engine::to_text(id);
    }
    return "legacy:" + type + ":" + std::to_string(engine::int_field(data, "index", 0));
}

// The pointer leads into the world's list and holds only until an entry is added or removed. A
// null node would match an entry whose node is gone, so callers must test the node as well.
NodeEntry* entry_of(QNWorld& w, const engine::Node3D* node) {
    for (NodeEntry& entry : w.interactables) {
        if (entry.node.get() == node) {
            return &entry;
        }
    }
    return nullptr;
}

// The guide keeps its node and its place in the list; it only gains the metas, a collider if
// needed and the key. The entry must be the live one, since a change to a copy would be lost.
void upgrade_guide(NodeEntry& entry, engine::Node3D& node, int64_t version, const std::string& object_key) {
    node.set_meta("quest_object_id", object_key);
    node.set_meta("interaction", engine::text_field(entry.data, "type"));
    node.set_meta("quest_npc", true);
    // A second collider is avoided when the marker already has one.
    if (node.find_child_of_type<engine::CollisionShape3D>() == nullptr) {
        QNVisual::collider(&node, GUIDE_CENTRE, GUIDE_SIZE);
    }
    // A version 30 guide got its figure when QNV30Quests::markers built it; a second one would
    // stand inside the first.
    if (version == 29) {
        figure(&node);
    }
    entry.data["quest_object_id"] = object_key;
}

// Swaps a plain marker for a full quest object at the same place. The node must have an entry in
// the list, which upgrade() checks before the call.
void replace_marker(QNWorld& w, engine::Node3D& node, const std::string& object_key) {
    // Copied, because the entry is erased two steps below and its data is still needed for the new
    // object.
    const Variant data = entry_of(w, &node)->data;
    const glm::vec3 at = node.global_position();
    // The entry goes before the new object is added, so the list does not hold the old marker
    // beside its replacement.
    std::erase_if(w.interactables, [&node](const NodeEntry& entry) { return entry.node.get() == &node; });
    node.queue_free();
    const std::string text = engine::text_field(data, "text");
    // The shape comes from the step's own text, so rewording a step can change the object that
    // stands for it.
    QNV32QuestObjects::create_object(w, object_key, at, QNV32QuestObjects::kind(text), text,
                                     engine::text_field(data, "type"), solo_era(w), engine::text_field(data, "id"),
                                     engine::int_field(data, "step", -1));
}

} // namespace

engine::MeshInstance3D* QNV32QuestObjects::block(engine::Node* n, const glm::vec3& p, const glm::vec3& s,
                                                 const Color& c, bool col) {
    engine::MeshInstance3D* box = QNVisual::box(n, p, s, c);
    // With no box there is no collider either, so an invisible obstacle cannot arise.
    if (box == nullptr) {
        return nullptr;
    }
    // Replaces whatever view range the box came with; 0 means no limit.
    box->visibility_range_end = 0.0f;
    if (col) {
        QNVisual::collider(n, p, s);
    }
    return box;
}

// Adds shapes without clearing earlier ones, so it runs once per object. The solid part comes
// first, then the decoration for the kind, then the ring.
void QNV32QuestObjects::make(const std::string& object_kind) {
    const Solid& solid = solid_of(object_kind);
    if (object_kind == "npc") {
        // The figure is the visible part here, so the box serves only as a collider.
        QNVisual::collider(this, solid.centre, solid.size);
        figure(this);
    } else {
        block(this, solid.centre, solid.size, Color::hex(solid.color), true);
    }
    if (object_kind == "book" || object_kind == "map" || object_kind == "letter") {
        pages(this, object_kind == "letter");
    } else if (object_kind == "telegraph") {
        telegraph(this);
    } else if (object_kind == "valve") {
        hand_wheel(this);
    } else if (object_kind == "fuel") {
        can_top(this);
    } else if (object_kind == "part") {
        // A "part" shares the cabinet's box with "device", "radio" and "winch" but wears a cog
        // instead of the panel and knobs.
        cog(this);
    } else if (object_kind == "device" || object_kind == "radio" || object_kind == "winch") {
        cabinet_front(this);
    } else if (object_kind != "npc") {
        // Reached by "statue", "airplane" and every kind without a row: the first two get a pale
        // cone, the rest a glowing one.
        const bool pale = object_kind == "statue" || object_kind == "airplane";
        // Centre plus half the height is the top of the box: 0.5 for a statue, 0.4 for the plinth.
        cone_on_top(this, solid.centre.y + solid.size.y / 2.0f, !pale);
    }
    engine::MeshInstance3D* ring =
        QNVisual::mesh(this, "torus", {0.0f, 0.03f, 0.0f}, {1.5f, 0.06f, 1.5f}, Color::hex("ffc94a"), 1.4f);
    // Starts hidden; _process shows it once the player is found to be near.
    ring->set_visible(false);
    glow.reset(ring);
}

QNV32QuestObjects* QNV32QuestObjects::create_object(QNWorld& w, const std::string& object_key, const glm::vec3& p,
                                                    const std::string& object_kind, const std::string& title,
                                                    const std::string& interaction, int64_t era,
                                                    const std::string& quest_id, int64_t step) {
    std::string name = "QuestObject_" + object_key;
    // The key "v30:titanic:2" names the node "QuestObject_v30_titanic_2". Lookups go by the meta,
    // which keeps the colons.
    std::replace(name.begin(), name.end(), ':', '_');
    // Under the zone when there is one, else under the world itself.
    engine::Node* parent = w.zone.get() != nullptr ? static_cast<engine::Node*>(w.zone.get()) : &w;
    auto* added = parent->add_new<QNV32QuestObjects>();
    added->name = name;
    // Set once the node has its parent, so the world point is resolved against the parent's place.
    added->set_global_position(p);
    added->set_meta("quest_object_id", object_key);
    added->set_meta("quest_id", quest_id);
    added->set_meta("objective_step", step);
    added->set_meta("objective_era", era);
    added->set_meta("interaction", interaction);
    added->set_meta("dynamic_geometry", true);
    added->make(object_kind);
    engine::Label3D* label =
        QNVisual::label(added, title, {0.0f, TITLE_HEIGHT, 0.0f}, Color::hex(TITLE_COLOR), TITLE_FONT);
    label->visibility_range_end = TITLE_RANGE_M;
    // The entry repeats the metas because both are read: check_world goes by the node's metas,
    // while the audit and upgrade() also read the entry's type.
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(added), Variant{{"type", interaction},
                                                                               {"id", quest_id},
                                                                               {"step", step},
                                                                               {"text", title},
                                                                               {"quest_object_id", object_key}}});
    return added;
}

void QNV32QuestObjects::upgrade(QNWorld& w) {
    // Over a copy: markers leave the list and their objects join it, and those are not visited again.
    const std::vector<NodeEntry> entries = w.interactables;
    for (const NodeEntry& entry : entries) {
        engine::Node3D* node = entry.node.get();
        // Looked up in the current list, since the copy may name a marker that has left it; such
        // an entry is skipped below.
        NodeEntry* live = entry_of(w, node);
        const std::string type = engine::text_field(entry.data, "type");
        if (node == nullptr || live == nullptr) {
            continue;
        }
        if (type == "v29_quest" || type == "v30_quest") {
            const int64_t version = type == "v29_quest" ? 29 : 30;
            // A missing step reads as -1, which marks the guide; the key then carries 0.
            const int64_t step = engine::int_field(entry.data, "step", -1);
            const std::string object_key =
                key(version, engine::text_field(entry.data, "id"), std::max<int64_t>(0, step));
            if (step < 0) {
                // Gets the live entry, not the copy's, so the key written into its data stays in
                // the world's list.
                upgrade_guide(*live, *node, version, object_key);
            } else {
                replace_marker(w, *node, object_key);
            }
        } else if (records::listed(QUEST_TYPES, type)) {
            // The other families keep their nodes and shapes and gain only a key and an
            // interaction, enough for the audit to include them.
            node->set_meta("quest_object_id", legacy_key(entry.data));
            node->set_meta("interaction", type);
        }
    }
}

void QNV32QuestObjects::_enter_tree() {
    Node3D::_enter_tree();
    // Switches on the per-frame call that drives the ring.
    set_process(true);
}

void QNV32QuestObjects::_process(double delta) {
    // The clock starts at 0, so the first frame already checks the distance; after that about one
    // frame in nine does at 60 frames a second.
    clock -= delta;
    if (clock > 0.0) {
        return;
    }
    const QNWorld* world = QNWorld::of(*this);
    const engine::Node3D* player = world != nullptr ? world->player.get() : nullptr;
    // The clock is not reset here, so with no world or player yet the search repeats each frame
    // until one is there.
    if (player == nullptr) {
        return;
    }
    clock = GLOW_PERIOD;
    if (engine::MeshInstance3D* ring = glow.get()) {
        // Measured in three dimensions and inclusive: at exactly 15 m the ring is shown, and a
        // player high above the object may be out of range.
        ring->set_visible(glm::distance(player->global_position(), global_position()) <= GLOW_RADIUS_M);
    }
}
