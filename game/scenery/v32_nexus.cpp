// QNV32Nexus — the hub's centre, its frame work and its menus.
#include "game/scenery/v32_nexus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/particles.h"
#include "engine/ui/box_container.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/courses/v51_activities_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/items/v38_hud.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/online/v33_hud_standin.h"
#include "game/online/v37_hud_standin.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/scenery/v32_nexus_hooks_standin.h"
#include "game/scenery/v39_hud.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v52_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

const std::string& LOAD_STEP = QNWorld::ERA_CONTENT_STEP;
// As the end of a visibility range, zero means no far limit.
constexpr float NO_CULL = 0.0f;
constexpr int SPARKS = 48;
constexpr int SPARKS_MOBILE = 24;
// Station decoration shows within this distance plus a step per performance profile.
constexpr float DETAIL_RANGE = 48.0f;
// refresh() limits the profile to 0 to 3, which gives ranges of 48, 63, 78 and 93.
constexpr float DETAIL_RANGE_STEP = 15.0f;
// Radians per second, matched by index to the heart's rings: the first takes about 48 seconds for
// a turn, the last about 20.
constexpr float RING_SPEEDS[] = {0.13f, 0.22f, 0.31f};

// The gate of an era's division: its point on the circle facing the centre, and the way into the division.
struct Gate {
    glm::vec3 at;
    glm::vec3 forward;
    Color tint;
};

// An era without a division, such as the arenas' -1, falls back to the fixed arena point, whose
// forward +x leads away from the centre.
Gate gate_of(const QNV32Nexus::Portal& portal) {
    const QNV39Nexus::Division* division = QNV39Nexus::division(portal.era);
    if (division == nullptr) {
        return {QNV32Nexus::ARENAS_PORTAL_AT, {1.0f, 0.0f, 0.0f}, Color::hex(QNV32Nexus::ARENAS_TINT)};
    }
    return {QNV39Nexus::rift(portal.era), QNV39Nexus::direction(portal.era), Color::hex(division->color)};
}

// The yaw that turns local +z onto forward: (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
// Gates therefore have their far side at +z and the side towards the plaza at -z.
float yaw_of(const glm::vec3& forward) {
    return std::atan2(forward.x, forward.z);
}

engine::Node3D* child(engine::Node* parent, const std::string& name, const glm::vec3& at, float yaw = 0.0f) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    node->set_rotation({0.0f, yaw, 0.0f});
    return node;
}

// The label is returned so that portal() can keep it for later text changes. The range defaults to
// unlimited; attendants' titles pass 32.
engine::Label3D* sign(engine::Node* parent, const std::string& text, const glm::vec3& at, int size,
                      const Color& colour = Color::white(), float range = NO_CULL) {
    engine::Label3D* label = QNVisual::label(parent, text, at, colour, size);
    label->visibility_range_end = range;
    return label;
}

// Adds a mesh with no collider of its own, so anything players must stand on or bump into goes
// through b() instead.
void decoration(engine::Node* parent, const std::string& kind, const glm::vec3& at, const glm::vec3& size,
                const Color& colour, float glow = 0.0f, float alpha = 1.0f) {
    QNVisual::mesh(parent, kind, at, size, colour, glow, alpha)->visibility_range_end = NO_CULL;
}

// The list gets a node reference paired with the data that describes the interaction.
void entry(QNWorld& w, engine::Node3D* node, Variant data) {
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(node), std::move(data)});
}

// The silhouettes that frame a gate, one style per portal row; shapes are decoration, most are solid.
void silhouettes(engine::Node* gate, size_t index, const Color& tint) {
    for (const float x : {-7.0f, 7.0f}) {
        const glm::vec3 foot{x, 0.0f, 2.0f};
        switch (index) {
        case 0:
            decoration(gate, "cylinder", foot + glm::vec3(0.0f, 4.0f, 0.0f), {0.5f, 8.0f, 0.5f}, Color::hex("6f7a52"));
            break;
        case 1:
            QNV32Nexus::b(gate, foot + glm::vec3(0.0f, 4.5f, 0.0f), {1.2f, 9.0f, 1.2f}, Color::hex("e6dcc3"));
            break;
        case 2:
            QNV32Nexus::b(gate, foot + glm::vec3(0.0f, 5.0f, 0.0f), {2.2f, 10.0f, 2.2f}, Color::hex("7b7480"));
            // The cone is 2.4 high and centred at 11.2, so its base rests on the tower's top at
            // 10.
            decoration(gate, "cone", foot + glm::vec3(0.0f, 11.2f, 0.0f), {2.8f, 2.4f, 2.8f}, tint);
            break;
        case 3:
        case 4:
            QNV32Nexus::b(gate, foot + glm::vec3(0.0f, 3.5f, 0.0f), {2.4f, 7.0f, 2.4f}, Color::hex("5d5a58"));
            break;
        // Rows 5 and 6, the last era portal and the arenas, share these posts in the gate's own
        // tint.
        default:
            QNV32Nexus::b(gate, foot + glm::vec3(0.0f, 4.5f, 0.0f), {0.8f, 9.0f, 0.8f}, tint);
            break;
        }
    }
}

void sparks(engine::Node* parent, bool mobile) {
    auto* emitter = parent->add_new<engine::Particles3D>("HeartSparks");
    emitter->amount = mobile ? SPARKS_MOBILE : SPARKS;
    emitter->lifetime = 4.0;
    // Preprocessing one whole lifetime makes the cloud look already filled when it first appears.
    emitter->preprocess = 4.0;
    emitter->emission_box_extents = {7.0f, 3.0f, 7.0f};
    emitter->direction = {0.0f, 1.0f, 0.0f};
    emitter->spread_degrees = 20.0f;
    emitter->gravity = {0.0f, 0.4f, 0.0f};
    emitter->initial_velocity_min = 0.6f;
    emitter->initial_velocity_max = 1.4f;
    emitter->cast_shadow = engine::ShadowCasting::Off;
    emitter->set_draw_mesh(engine::Mesh::box(glm::vec3(0.12f)));
    emitter->material_override = QNVisual::mat(Color::hex("b9d4ff"), 2.0f, 0.9f);
    emitter->set_position({0.0f, 16.0f, 0.0f});
    emitter->set_emitting(true);
}

// Connected players in an era's open world, by the network add-on's player table.
int64_t players_in(const engine::SceneTree& tree, int64_t era) {
    const QNV26Maps::Session session = QNV26Maps::session(tree);
    // The arenas have no era of their own: nobody stands in an era -1 world.
    if (session.players == nullptr || era < 0) {
        return 0;
    }
    int64_t n = 0;
    for (const auto& [peer, row] : *session.players) {
        // The comparison adds 1 or 0. A row without an era field counts as era 0, and players on a
        // map other than "world" are left out.
        n += engine::text_field(row, "map") == "world" && engine::int_field(row, "era", 0) == era;
    }
    return n;
}

// Null when there is no game or its ui is not a QNUI, so callers test the result before use.
QNUI* interface() {
    Game* game = engine::find<Game>();
    return game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
}

} // namespace

glm::vec3 QNV32Nexus::spawn(int64_t slot) {
    // The second modulo brings negative slots into range: -1 becomes 99. Slots that differ by a
    // multiple of 100 share a point.
    const int64_t index = ((slot % 100) + 100) % 100;
    const int64_t ring = index / 25;
    // Four rings hold 25 slots each, at radii 22, 25, 28 and 31, and each ring is turned 0.10
    // radians further so that its points don't line up with the ring inside. Slot 30 is place 5 on
    // ring 1: angle 1.357, radius 25, so about x 24.4, z 5.3.
    const double angle = static_cast<double>(index % 25) * 2.0 * std::numbers::pi / 25.0 + 0.10 * ring;
    const double r = 22.0 + 3.0 * static_cast<double>(ring);
    return {static_cast<float>(std::sin(angle) * r), 0.32f, static_cast<float>(std::cos(angle) * r)};
}

engine::MeshInstance3D* QNV32Nexus::b(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                                      const Color& colour, bool collide) {
    return QNV32QuestObjects::block(parent, position, size, colour, collide);
}

engine::Node3D* QNV32Nexus::npc(engine::Node* parent, const std::string& title, const glm::vec3& position) {
    std::string name = title;
    // A slash separates the parts of a node path, so it is kept out of the name: "PARTY / FRIENDS"
    // becomes "PARTY_FRIENDS". The sign still shows the title unchanged.
    for (size_t at = name.find(" / "); at != std::string::npos; at = name.find(" / ", at + 1)) {
        name.replace(at, 3, "_");
    }
    engine::Node3D* node = child(parent, name, position);
    AvatarModel model = QNVisual::explorer(node, true);
    QNAvatar::outfit(model, "explorer", false);
    QNAvatar::weapon(model, "");
    sign(node, title, {0.0f, 2.7f, 0.0f}, 21, Color::hex("f5d797"), 32.0f);
    return node;
}

// A coroutine that keeps w by reference, so the world must outlive the task.
engine::Task<bool> QNV32Nexus::build(QNWorld& w, int64_t ticket) {
    if (!w.zone) {
        co_return false;
    }
    auto* hub = w.zone->add_new<QNV32Nexus>();
    // Set before create(), which reads the world from this field and gives up if it is null.
    hub->world.reset(&w);
    const engine::NodeRef<QNV32Nexus> alive(hub);
    const bool created = co_await hub->create(ticket);
    // Loading is spread over several steps, and the hub or the zone may be gone once it resumes;
    // both are tested again before the zone is touched.
    if (!created || !alive || !w.zone) {
        co_return false;
    }
    // The zone is marked only after a complete build, so a cancelled load never sets these values.
    w.zone->set_meta("safe_zone", true);
    w.zone->set_meta("persistent_map_id", "temporal_nexus");
    if (engine::Environment* env = w.environment ? w.environment->environment.get() : nullptr) {
        env->fog_density = 0.0006f;
        env->sky_top_color = Color::hex("252c60");
        env->sky_horizon_color = Color::hex("8c9dcc");
    }
    co_return true;
}

// Floor and heart are built at once; then one load step is awaited before each portal and each
// station. A step that returns false ends the build, leaving the rest uncreated.
engine::Task<bool> QNV32Nexus::create(int64_t ticket) {
    QNWorld* w = world.get();
    floor();
    heart();
    for (size_t i = 0; i < PORTALS.size(); ++i) {
        if (w == nullptr || !co_await w->_load_step(ticket, LOAD_STEP)) {
            co_return false;
        }
        portal(i);
    }
    for (size_t i = 0; i < STATIONS.size(); ++i) {
        if (w == nullptr || !co_await w->_load_step(ticket, LOAD_STEP)) {
            co_return false;
        }
        station(i);
    }
    if (w == nullptr) {
        co_return false;
    }
    // The other builders run once the portals and stations stand, and receive the hub itself to
    // build on.
    QNV32NexusHooks::build_all(*w, *this);
    QNV52Nexus::build(*w, *this);
    quest_giver();
    // Comes after portal() and station() have filled signs and details; it gives the signs their
    // full text now instead of at the next clock tick.
    refresh();
    co_return true;
}

void QNV32Nexus::floor() {
    // The slab is 0.8 thick and centred at -0.4, which puts its walkable top at y = 0, the level
    // the other parts measure from.
    b(this, {0.0f, -0.4f, 0.0f}, {130.0f, 0.8f, 130.0f}, Color::hex("3a4163"));
    // The disc and the rings lie at 0.01 and 0.03, so they show above the slab instead of sharing
    // its surface.
    decoration(this, "cylinder", {0.0f, 0.01f, 0.0f}, {128.0f, 0.02f, 128.0f}, Color::hex("4c5688"));
    for (const float size : {15.0f, 35.0f, 62.0f}) {
        decoration(this, "torus", {0.0f, 0.03f, 0.0f}, {size, 0.04f, size}, Color::hex("8fb4ff"), 1.2f);
    }
}

void QNV32Nexus::heart() {
    b(this, {0.0f, 1.0f, 0.0f}, {16.0f, 2.0f, 16.0f}, Color::hex("2d3358"));
    for (const glm::vec3 axis : {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(-1, 0, 0)}) {
        // The pillars are 1.6 wide and centred 9 out, so they start at 8.2, just clear of the
        // plinth's edge at 8.
        const glm::vec3 foot = axis * 9.0f;
        b(this, foot + glm::vec3(0.0f, 10.0f, 0.0f), {1.6f, 20.0f, 1.6f}, Color::hex("48507e"));
        decoration(this, "sphere", foot + glm::vec3(0.0f, 20.8f, 0.0f), glm::vec3(1.6f), Color::hex("9fc4ff"), 2.0f);
    }
    const float tilts[] = {0.35f, -0.5f, 0.9f};
    const float sizes[] = {10.0f, 12.0f, 14.0f};
    for (size_t i = 0; i < 3; ++i) {
        // Two nested nodes: _process turns the outer one about the vertical while the inner one
        // keeps its tilt, so the ring sweeps round at a constant slant. With both angles on one
        // node, the tilt and the spin would share one rotation.
        engine::Node3D* spin = child(this, "HeartRing" + std::to_string(i), {0.0f, 16.0f, 0.0f});
        engine::Node3D* tilt = child(spin, "Tilt", {0.0f, 0.0f, 0.0f});
        tilt->set_rotation({tilts[i], 0.0f, tilts[i] * 0.5f});
        decoration(tilt, "torus", {0.0f, 0.0f, 0.0f}, {sizes[i], 0.3f, sizes[i]}, Color::hex("b28dff"), 2.0f);
        // The order of insertion decides which entry of RING_SPEEDS the ring gets.
        rings.emplace_back(spin);
    }
    decoration(this, "sphere", {0.0f, 16.0f, 0.0f}, glm::vec3(7.0f), Color::hex("7fb2ff"), 1.8f, 0.45f);
    auto* light = add_new<engine::OmniLight3D>("HeartLight");
    light->set_position({0.0f, 15.0f, 0.0f});
    light->light_color = Color::hex("8fb0ff");
    light->shadow_enabled = false;
    const Game* game = engine::find<Game>();
    // Without a game the desktop number of sparks is used.
    sparks(this, game != nullptr && game->mobile);
    sign(this, "TEMPORAL NEXUS", {0.0f, 31.0f, 0.0f}, 48);
}

// Works in the gate's own frame, with -z towards the plaza. The two pillars leave an opening 8
// wide, and the lintel at 12 bridges them.
void QNV32Nexus::portal(size_t index) {
    const Portal& row = PORTALS[index];
    const Gate gate = gate_of(row);
    engine::Node3D* root = child(this, "Portal_" + std::to_string(row.era), gate.at, yaw_of(gate.forward));
    const Color stone = Color::hex("3b405e");
    for (const float x : {-5.0f, 5.0f}) {
        b(root, {x, 6.0f, 0.0f}, {2.0f, 12.0f, 3.0f}, stone);
        decoration(root, "box", {x, 12.2f, 0.0f}, {2.3f, 0.5f, 3.3f}, gate.tint, 1.0f);
    }
    b(root, {0.0f, 12.0f, 0.0f}, {12.0f, 1.3f, 3.0f}, stone);
    const float middle = row.era < 0 ? 5.0f : 2.8f;
    engine::Node3D* ring = child(root, "PortalRing", {0.0f, middle, 0.0f});
    // The torus and the disc lie flat by default; the quarter turn about x stands them upright
    // across the opening.
    ring->set_rotation({static_cast<float>(std::numbers::pi / 2.0), 0.0f, 0.0f});
    decoration(ring, "torus", {0.0f, 0.0f, 0.0f}, {4.4f, 0.35f, 4.4f}, gate.tint, 2.0f);
    decoration(ring, "cylinder", {0.0f, 0.0f, 0.0f}, {8.1f, 0.05f, 8.1f}, gate.tint, 1.5f, 0.22f);
    // The sign starts with the name alone; refresh() later rewrites it, using the stored row to
    // find the level band and the era to find the player count.
    signs.push_back(
        {engine::NodeRef<engine::Label3D>(sign(root, std::string(row.name), {0.0f, 14.0f, 0.0f}, 26)), row.era, index});
    silhouettes(root, index, gate.tint);
    // The use point lies 3 in front of the gate on the plaza side, clear of the pillars, whose
    // front is at -1.5.
    engine::Node3D* point = child(root, "PortalUse", {0.0f, 0.2f, -3.0f});
    if (QNWorld* w = world.get()) {
        entry(*w, point,
              Variant{{"type", "v32_portal"}, {"era", row.era}, {"text", "PORTAL • " + std::string(row.name)}});
    }
}

void QNV32Nexus::station(size_t index) {
    // An eighth of a turn per station, plus the fixed offset. Index 2 gives 1.82 radians, so about
    // x 47.5, z -12.1. The divisor 8 must match the size of STATIONS, or the stations would no
    // longer be evenly spaced.
    const float a = static_cast<float>(index) * 2.0f * std::numbers::pi_v<float> / 8.0f + STATION_ANGLE;
    const std::string name(STATIONS[index]);
    engine::Node3D* root = child(this, "Station_" + std::to_string(index),
                                 {std::sin(a) * STATION_RADIUS, 0.0f, std::cos(a) * STATION_RADIUS}, a);
    root->set_meta("v32_permanent_shell", true);
    const Color shell = Color::hex("39406a");
    b(root, {0.0f, 0.1f, 0.0f}, {14.0f, 0.2f, 12.0f}, Color::hex("2f3556"));
    // The back wall stands at +z, away from the centre, because the root is turned by the same
    // angle that places it. The front at -z stays open between two posts.
    b(root, {0.0f, 4.0f, 5.8f}, {14.0f, 8.0f, 0.4f}, shell);
    for (const float x : {-6.8f, 6.8f}) {
        b(root, {x, 4.0f, 0.0f}, {0.4f, 8.0f, 12.0f}, shell);
    }
    b(root, {0.0f, 8.1f, 0.0f}, {14.6f, 0.5f, 12.6f}, Color::hex("2a3050"));
    for (const float x : {-6.0f, 6.0f}) {
        b(root, {x, 3.9f, -5.8f}, {1.0f, 7.8f, 1.0f}, shell);
    }
    sign(root, name, {0.0f, 9.1f, -5.9f}, 22);
    // Only this group is shown or hidden by distance; the walls, floor and attendant hang on the
    // root and stay.
    engine::Node3D* group = child(root, "AdaptiveDetails", {0.0f, 0.0f, 0.0f});
    for (const float x : {-6.5f, 6.5f}) {
        for (const float z : {-3.5f, 0.0f, 3.5f}) {
            // The strips sit just inside the side walls, whose inner faces are at 6.6.
            decoration(group, "box", {x, 4.0f, z}, {0.06f, 5.0f, 2.4f}, Color::hex("9fd1ff"), 1.5f);
        }
    }
    details.push_back({engine::NodeRef<engine::Node3D>(group), engine::NodeRef<engine::Node3D>(root)});
    // Index 6 is the training station; its two posts with crossbars stand inside the hall.
    if (index == 6) {
        for (const float x : {-3.0f, 3.0f}) {
            b(root, {x, 1.0f, 1.0f}, {0.8f, 2.0f, 0.8f}, Color::hex("8a6a45"));
            b(root, {x, 1.6f, 1.0f}, {1.6f, 0.2f, 0.2f}, Color::hex("8a6a45"));
        }
    }
    // Stands just above the top of the floor slab at 0.2, near the open front.
    engine::Node3D* attendant = npc(root, name, {0.0f, 0.22f, -2.5f});
    if (QNWorld* w = world.get()) {
        // The index stored here follows the order of STATIONS, the same numbering service()
        // switches on.
        entry(*w, attendant,
              Variant{{"type", "v32_service"}, {"service", static_cast<int64_t>(index)}, {"text", name}});
    }
}

void QNV32Nexus::quest_giver() {
    QNWorld* w = world.get();
    if (w == nullptr) {
        return;
    }
    engine::Node3D* lyra = npc(this, std::string(LYRA), LYRA_AT);
    entry(*w, lyra, Variant{{"type", "v32_nexus_quest"}, {"text", "Misiune • Cristalul Nexus"}});
    QNV32QuestObjects::create_object(*w, "v32:nexus:1", CRYSTAL_AT, "cristal", "Recuperează cristalul de rezonanță",
                                     "v32_nexus_object", 0, "nexus_resonance");
    // The hand-in target shares Lyra's place, and her figure already stands there, so its own node
    // is hidden. A null result is accepted and leaves nothing to hide.
    if (QNV32QuestObjects* hand_in = QNV32QuestObjects::create_object(
            *w, "v32:nexus:2", LYRA_AT, "npc", "Predă cristalul Arhivarei Lyra", "v32_nexus_quest", 0)) {
        hand_in->hide();
    }
}

// Three lines: the name, then level band and player count, then the state. Jurassic with 3 players
// reads "NIVEL 1–4 • 3 JUCĂTORI" on its second line.
std::string QNV32Nexus::sign_text(const Portal& portal, bool open, int64_t players) {
    return std::string(portal.name) + "\nNIVEL " + std::string(portal.level) + " • " + std::to_string(players) +
           " JUCĂTORI\n" + (open ? "DESCHIS" : "NEDESCOPERIT");
}

void QNV32Nexus::refresh() {
    QNWorld* w = world.get();
    engine::SceneTree* tree = get_tree();
    QNPlayer* player = w != nullptr ? w->player.get() : nullptr;
    // The player's global position is needed below, so without a player in the tree the signs and
    // details stay as they were.
    if (tree == nullptr || player == nullptr || !player->is_inside_tree()) {
        return;
    }
    Variant state = QNV29Quests::state();
    // The profile is ensured first, because allowed() reads it from this same state.
    QNV32Profile::ensure(state);
    auto* localization = tree->find<Localization>();
    for (const Sign& s : signs) {
        engine::Label3D* label = s.label.get();
        if (label == nullptr) {
            continue;
        }
        // The arenas, with era -1, count as open without asking the profile.
        const bool open = s.era < 0 || QNV32Profile::allowed(state, s.era);
        const std::string text = sign_text(PORTALS[s.row], open, players_in(*tree, s.era));
        // With a localization node the text goes through it; otherwise it is written straight to
        // the label.
        if (localization != nullptr) {
            localization->set_text(label, text);
        } else {
            label->text = text;
        }
    }
    const float range =
        DETAIL_RANGE + DETAIL_RANGE_STEP * static_cast<float>(std::clamp(QNV151Performance::current(*tree), 0, 3));
    const glm::vec3 at = player->global_position();
    for (const Detail& d : details) {
        if (d.group && d.root) {
            // Measured from the station's root, in all three axes; exactly at the range the
            // details are hidden.
            d.group->set_visible(glm::distance(d.root->global_position(), at) < range);
        }
    }
}

void QNV32Nexus::_enter_tree() {
    Node3D::_enter_tree();
    // Processing starts as soon as the hub enters the tree, which can be before create() has
    // finished. _process and refresh() therefore work with however many rings, signs and details
    // exist so far.
    set_process(true);
}

void QNV32Nexus::_process(double delta) {
    // Bounded by both lists, so an extra ring would stand still rather than read past the speeds.
    for (size_t i = 0; i < rings.size() && i < std::size(RING_SPEEDS); ++i) {
        if (engine::Node3D* ring = rings[i].get()) {
            ring->set_rotation(ring->rotation() + glm::vec3(0.0f, RING_SPEEDS[i] * static_cast<float>(delta), 0.0f));
        }
    }
    refresh_clock -= delta;
    if (refresh_clock <= 0.0) {
        // The clock restarts at the full period instead of carrying the overrun, so one long frame
        // causes a single refresh, not several.
        refresh_clock = REFRESH_PERIOD;
        refresh();
    }
}

void QNV32Nexus::portal_menu(int64_t era) {
    if (era < 0) {
        QNV18OnlineUI::arenas();
    } else if (QNV39Nexus::division(era) != nullptr) {
        QNV39HUD::menu(era);
    }
}

void QNV32Nexus::menu() {
    QNUI* ui = interface();
    if (ui == nullptr) {
        return;
    }
    ui->open_modal("TEMPORAL NEXUS", "Zonă sigură • centru persistent al lumilor", "v32_nexus");
    // The body is read only after the modal is opened, since the buttons are added to it.
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    ui->button(
        rows, "RETURN TO NEXUS",
        [] {
            // The interface is looked up again when the button is pressed, so the callback holds
            // no pointer that could have gone stale. The modal is closed before the return begins.
            if (QNUI* open = interface()) {
                open->clear_modal();
            }
            if (Game* game = engine::find<Game>()) {
                QNV32Profile::return_to_nexus(*game);
            }
        },
        {460.0f, 56.0f}, true);
    for (const Portal& row : PORTALS) {
        const int64_t era = row.era;
        // The callback captures the era number by value, so it doesn't depend on the loop's
        // variables.
        ui->button(rows, std::string(row.name), [era] { portal_menu(era); }, {440.0f, 47.0f});
    }
}

// The cases follow the order of STATIONS, so reordering that table would send attendants to the
// wrong menu. Numbers outside 0 to 7 do nothing.
void QNV32Nexus::service(int64_t index) {
    switch (index) {
    case 0:
        QNV32QuestObjects::nexus_menu();
        break;
    case 1:
        QNV38HUD::market_menu();
        break;
    case 2:
        if (QNUI* ui = interface()) {
            ui->show_arsenal();
        }
        break;
    case 3:
        QNV32QuestObjects::storage_menu();
        break;
    case 4:
        QNV33HUD::menu();
        break;
    case 5:
        QNV37HUD::guild();
        break;
    case 6:
        QNV51Activities::menu("training");
        break;
    // The arena station opens the same menu as the arena portal.
    case 7:
        QNV18OnlineUI::arenas();
        break;
    default:
        break;
    }
}
