// QNV39World — the divisions' build and the local player's frame check.
#include "game/scenery/v39_world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/geometry/visual.h"
#include "game/items/v20_progress.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v43_mission.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v44_house.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// The divisions go up in a coroutine that waits between steps, so that a cancelled load can stop
// it; after that each frame tests where the local player stands. build hangs the node under the
// world's zone and runs create, which raises one hub after another, and each hub leaves node
// references in divisions, boards and locks. _process later walks those lists to hide distant
// details and refresh locks and signs. The frame check rests on last_free, the last accepted
// position: a refused move goes back to it, so whatever places the player legitimately has to
// update it too.
const std::string& LOAD_STEP = QNWorld::ERA_CONTENT_STEP;
constexpr float FLOOR_TOP = 0.19f;
constexpr float FENCE_HEIGHT = 80.0f;
// Number of fence sections raised in one stretch before the coroutine waits and the ticket is
// tested again.
constexpr int FENCE_SLICE = 8;
constexpr uint32_t LOCK_LAYER = 1;

// Turns a division's own axes into an offset from its centre: along runs with d, across with side.
// Pavilion 0 passes 18 and -17, so it stands 18 m along d and 17 m against side.
glm::vec3 local(const glm::vec3& d, const glm::vec3& side, float along, float across) {
    return d * along + side * across;
}

// The position is relative to the parent and the yaw is in radians. Whatever is hung under the
// node turns with it, which lets the builders below lay out their boxes in plain local axes.
engine::Node3D* child(engine::Node* parent, const std::string& name, const glm::vec3& at, float yaw = 0.0f) {
    auto* node = parent->add_new<engine::Node3D>(name);
    node->set_position(at);
    node->set_rotation({0.0f, yaw, 0.0f});
    return node;
}

engine::Label3D* label(engine::Node* parent, const std::string& text, const glm::vec3& at, int size, float range,
                       const Color& colour = Color::white()) {
    engine::Label3D* l = QNVisual::label(parent, text, at, colour, size);
    l->visibility_range_end = range;
    return l;
}

// The yaw that turns a node's local +z onto d. The x component comes first because yaw 0 looks
// along +z: d = (0, 0, 1) gives 0 and d = (1, 0, 0) gives about 1.57.
float yaw_along(const glm::vec3& d) {
    return std::atan2(d.x, d.z);
}

// Drops the leading word for the path sign, so "NEXUS ALPHA" becomes "ALPHA"; a name without the
// prefix comes back whole.
std::string short_name(const std::string& name) {
    constexpr std::string_view PREFIX = "NEXUS ";
    return name.starts_with(PREFIX) ? name.substr(PREFIX.size()) : name;
}

Color floor_colour(int64_t era) {
    switch (era) {
    case 3:
        return Color::hex("ad956a");
    case 1:
        return Color::hex("616078");
    case 4:
        return Color::hex("668a91");
    default:
        return Color::hex("4a537d");
    }
}

glm::dvec3 wide(const glm::vec3& p) {
    return glm::dvec3(p);
}

// Finds the live node for callers that hold no reference. The lookup goes by the name the
// constructor sets, so the two strings have to stay equal. Null on any map but the Nexus, before a
// zone exists, or when the node has not been added.
QNV39World* current() {
    Game* game = engine::find<Game>();
    auto* w = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (w == nullptr || w->map_key != "nexus" || !w->zone) {
        return nullptr;
    }
    return dynamic_cast<QNV39World*>(w->zone->find_child("V39DistributedNexus"));
}

} // namespace

engine::MeshInstance3D* QNV39World::b(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                                      const Color& colour, bool collide) {
    return QNV32Nexus::b(parent, position, size, colour, collide);
}

engine::Task<bool> QNV39World::build(QNWorld& w, int64_t ticket) {
    if (w.map_key != "nexus") {
        co_return true;
    }
    if (!w.zone) {
        co_return false;
    }
    auto* node = w.zone->add_new<QNV39World>();
    // world has to be set before sync_spawn, which reads the player through it. The first position
    // is taken before the wait, so that a frame running during the build does not compare the
    // player with the zero vector.
    node->world.reset(&w);
    node->sync_spawn();
    // The node can be freed while create is suspended. The reference shows that, where the raw
    // pointer would dangle, and the deferred call below holds it for the same reason.
    const engine::NodeRef<QNV39World> alive(node);
    const bool built = co_await node->create(ticket);
    if (!built || !alive) {
        co_return false;
    }
    // The player may still be placed this frame: take its position once more after it.
    node->call_deferred([alive] {
        if (QNV39World* n = alive.get()) {
            n->sync_spawn();
        }
    });
    co_return true;
}

// Without a world or a player last_free keeps its old value, so calling this too early changes
// nothing.
void QNV39World::sync_spawn() {
    QNWorld* w = world.get();
    if (w != nullptr && w->player) {
        last_free = w->player->global_position();
    }
}

// Without this a server move across a fence would look like an illegal crossing from the old
// last_free, and the next check would pull the player back. Does nothing when no Nexus node is
// live.
void QNV39World::authority_warp(const glm::vec3& at) {
    if (QNV39World* node = current()) {
        node->last_free = at;
    }
}

engine::Task<bool> QNV39World::create(int64_t ticket) {
    // The slab's top lies at -0.48 + 0.4 = -0.08, below the division floors, whose discs reach
    // 0.02 above their own centre.
    b(this, {0.0f, -0.48f, 0.0f}, {440.0f, 0.8f, 440.0f}, Color::hex("262b48"));
    for (size_t i = 0; i < QNV39Nexus::HUBS.size(); ++i) {
        // The world is read again on each turn, because it may have gone during the previous hub's
        // waits.
        QNWorld* w = world.get();
        if (w == nullptr || !co_await w->_load_step(ticket, LOAD_STEP)) {
            co_return false;
        }
        if (!co_await hub(i, ticket)) {
            co_return false;
        }
    }
    // The signs are created with empty text and the locks closed, so one pass here gives them
    // their real state without waiting for the next period.
    update_locks_and_boards();
    co_return true;
}

// Builds one division under a root placed at its centre and never turned, so child offsets are
// plain differences from that centre. Only the fence suspends. The row is filled by courtyard and
// panel_and_attendants and joins divisions at the very end, so _process never meets a half-filled
// one.
engine::Task<bool> QNV39World::hub(size_t index, int64_t ticket) {
    const QNV39Nexus::Division& row = QNV39Nexus::HUBS[index];
    const int64_t era = row.era;
    const glm::vec3 d = QNV39Nexus::direction(era);
    const Color tint = Color::hex(row.color);
    engine::Node3D* root = child(this, "V39Hub_" + std::to_string(era), row.center);
    root->set_meta("map_id", "temporal_nexus");
    root->set_meta("safe_zone", true);
    root->set_meta("era", era);

    const float radius = static_cast<float>(QNV39Nexus::RADIUS);
    engine::MeshInstance3D* disc = QNVisual::mesh(root, "cylinder", {0.0f, -0.04f, 0.0f},
                                                  {2.0f * radius, 0.12f, 2.0f * radius}, floor_colour(era));
    disc->visibility_range_end = 190.0f;
    auto* ground = root->add_new<engine::StaticBody3D>("FloorBody");
    ground->set_position({0.0f, -0.04f, 0.0f});
    // The shape takes a radius where the mesh above takes full diameters. The body is a node of
    // its own, apart from the disc and its 190 m drawing limit.
    ground->add_new<engine::CollisionShape3D>("Shape", std::make_shared<engine::CylinderShape3D>(radius, 0.12f));

    // The gate lies on the -d side. The strip is centred 48 m out and is 36 m long, so it covers
    // 30 to 66 m from the centre.
    engine::Node3D* path = child(root, "ApproachPath", -d * 48.0f, yaw_along(d));
    b(path, {0.0f, 0.0f, 0.0f}, {10.0f, 0.15f, 36.0f}, Color::hex("3c4470"));
    label(root, "ZONA " + short_name(row.name) + " → CERC → NEXUS → FALIE", -d * 54.0f + glm::vec3(0, 1.6f, 0), 21,
          55.0f);
    label(root, row.name, {0.0f, 15.0f, 0.0f}, 36, 140.0f, tint);
    label(root, "SAFE ZONE • PARTY 1–10", {0.0f, 12.5f, 0.0f}, 20, 75.0f);

    if (!co_await fence(*root, era, ticket)) {
        co_return false;
    }
    pavilions(*root, era);
    Division rowstate{era, {}, {}};
    courtyard(*root, era, rowstate);
    panel_and_attendants(*root, era, rowstate);
    if (QNWorld* w = world.get()) {
        QNV44House::build(*w, root, era);
        QNV43Mission::render_portal(*w, *root, era);
    }
    lock(*root, era);
    divisions.push_back(std::move(rowstate));
    co_return true;
}

engine::Task<bool> QNV39World::fence(engine::Node3D& root, int64_t era, int64_t ticket) {
    engine::Node3D* fence = child(&root, "V40Fence", {0.0f, 0.0f, 0.0f});
    const Color rail = Color::hex("c9d4ff");
    const float radius = static_cast<float>(QNV39Nexus::RADIUS);
    // The chord of one 72nd of the circle, 2r·sin(π/72), plus 0.15 m of overlap to close the
    // joints. A radius of 40 would give 3.49 + 0.15 = 3.64 m. The divisor has to agree with the
    // spacing that fence_section uses, or gaps open between the pieces.
    const float width = 2.0f * radius * std::sin(std::numbers::pi_v<float> / 72.0f) + 0.15f;
    const glm::vec3 centre = QNV39Nexus::division(era)->center;
    for (int k = 0; k < QNV39Nexus::FENCE_SECTIONS; ++k) {
        // Waits before sections 8, 16, 24 and so on. Section 0 is excepted because create has just
        // waited before calling hub.
        if (k > 0 && k % FENCE_SLICE == 0) {
            if (!co_await V47Rifts::slice(get_tree(), ticket, LOAD_STEP)) {
                co_return false;
            }
        }
        const QNV39Nexus::FenceSection section = QNV39Nexus::fence_section(era, k);
        // Left-out sections form the gate opening: they get neither rails nor a collider. The
        // others keep their index in the name, so the numbering has a gap there.
        if (section.left_out) {
            continue;
        }
        // Turned so that local x runs along the circle.
        glm::vec3 out = section.center - centre;
        // Height is dropped before normalizing so that the piece turns about the vertical only and
        // its rails stay level.
        out.y = 0.0f;
        const glm::vec3 normal = glm::normalize(out);
        engine::Node3D* piece =
            child(fence, "Section_" + std::to_string(k), section.center - centre, yaw_along(normal));
        QNVisual::box(piece, {0.0f, 1.0f, 0.0f}, {width, 0.08f, 0.08f}, rail, 0.8f);
        QNVisual::box(piece, {0.0f, 2.5f, 0.0f}, {width, 0.08f, 0.08f}, rail, 0.8f);
        // One post per section, at its +x end; the next piece along the circle brings the post for
        // its own end.
        QNVisual::box(piece, {width / 2.0f, 1.35f, 0.0f}, {0.14f, 2.7f, 0.14f}, Color::hex("59618f"));
        // The collider is 80 m high although the posts end at 2.7 m, so the fence cannot be
        // jumped. Subtracting centre.y cancels the root's height: for a section level with its
        // centre the box starts at FLOOR_TOP in this node's space.
        QNVisual::collider(piece, {0.0f, FENCE_HEIGHT / 2.0f + FLOOR_TOP - centre.y, 0.0f},
                           {width, FENCE_HEIGHT, 0.6f});
    }
    co_return true;
}

void QNV39World::pavilions(engine::Node3D& root, int64_t era) {
    const glm::vec3 d = QNV39Nexus::direction(era);
    const glm::vec3 side = QNV39Nexus::side(era);
    const Color tint = Color::hex(QNV39Nexus::division(era)->color);
    for (int i = 0; i < 3; ++i) {
        engine::Node3D* p = child(&root, "Pavilion_" + std::to_string(i),
                                  local(d, side, 18.0f, static_cast<float>(i - 1) * 17.0f), yaw_along(d));
        // The scale applies to all the parts below: the 8.5 m roof becomes 6.12 m wide, which
        // leaves almost 11 m free between pavilions set 17 m apart.
        p->set_scale(glm::vec3(0.72f));
        for (const float x : {-3.5f, 3.5f}) {
            b(p, {x, 2.5f, 0.0f}, {1.0f, 5.0f, 1.0f}, Color::hex("6a6f8f"));
        }
        b(p, {0.0f, 5.3f, 0.0f}, {8.5f, 0.6f, 3.0f}, tint);
        QNVisual::mesh(p, "cone", {0.0f, 6.6f, 0.0f}, {6.0f, 2.0f, 3.0f}, tint, 0.4f);
    }
}

void QNV39World::courtyard(engine::Node3D& root, int64_t era, Division& row) {
    const glm::vec3 d = QNV39Nexus::direction(era);
    const glm::vec3 side = QNV39Nexus::side(era);
    const Color tint = Color::hex(QNV39Nexus::division(era)->color);
    engine::Node3D* group = child(&root, "CourtyardDetails", {0.0f, 0.0f, 0.0f});
    // Slabs run from the centre towards the gate at 0, 5.5, up to 33 m. Each is 5.1 m long, so 0.4
    // m of floor shows between two of them.
    for (int i = 0; i < 7; ++i) {
        QNVisual::mesh(group, "box", -d * (5.5f * static_cast<float>(i)) + glm::vec3(0, 0.03f, 0),
                       glm::vec3(8.0f, 0.02f, 5.1f), Color::hex("59618f"))
            ->set_rotation({0.0f, yaw_along(d), 0.0f});
    }
    for (const glm::vec3& at : {local(d, side, -5.0f, 22.0f), local(d, side, -18.0f, -25.0f)}) {
        engine::Node3D* bench = child(group, "Bench", at, yaw_along(d));
        b(bench, {0.0f, 0.45f, 0.0f}, {2.4f, 0.12f, 0.6f}, Color::hex("7a5a3a"));
        b(bench, {0.0f, 0.8f, 0.28f}, {2.4f, 0.6f, 0.1f}, Color::hex("7a5a3a"));
    }
    for (const float s : {-1.0f, 1.0f}) {
        b(group, local(d, side, 9.0f, 27.0f * s) + glm::vec3(0, 0.4f, 0), {1.6f, 0.8f, 1.6f}, Color::hex("4b4f66"));
        b(group, local(d, side, -28.0f, 12.0f * s) + glm::vec3(0, 0.6f, 0), {0.6f, 1.2f, 0.6f}, Color::hex("3d3d48"));
        QNVisual::ball(group, local(d, side, -28.0f, 12.0f * s) + glm::vec3(0, 1.45f, 0), glm::vec3(0.5f), tint, 2.0f);
    }
    // The kiosks use the root's x and z rather than d and side, so they stand alike in every
    // division. The attendants at x = ±13, z = 6 rely on this to be on the kiosk floors, which
    // cover z 5 to 11.
    for (const float x : {-13.0f, 13.0f}) {
        engine::Node3D* kiosk = child(group, "Kiosk", {x, 0.0f, 8.0f});
        b(kiosk, {0.0f, 0.05f, 0.0f}, {8.0f, 0.1f, 6.0f}, Color::hex("444a6e"));
        for (const float px : {-3.7f, 3.7f}) {
            for (const float pz : {-2.7f, 2.7f}) {
                b(kiosk, {px, 2.5f, pz}, {0.25f, 5.0f, 0.25f}, Color::hex("59618f"));
            }
        }
        b(kiosk, {0.0f, 5.1f, 0.0f}, {8.0f, 0.2f, 6.5f}, tint);
    }
    // Holding the group rather than its parts lets _process show or hide the whole courtyard with
    // one call.
    row.courtyard.reset(group);
}

void QNV39World::panel_and_attendants(engine::Node3D& root, int64_t era, Division& row) {
    QNWorld* w = world.get();
    const Color tint = Color::hex(QNV39Nexus::division(era)->color);
    engine::Node3D* panel = child(&root, "NexusPanel", {0.0f, 0.1f, -3.0f});
    b(panel, {0.0f, 1.4f, 0.0f}, {5.0f, 2.8f, 0.7f}, Color::hex("20243a"));
    QNVisual::box(panel, {0.0f, 1.4f, -0.37f}, {4.6f, 2.4f, 0.04f}, tint, 1.2f);
    // Registered before the world test, so the sign is refreshed even where no interactables can
    // be added.
    boards.push_back({era, engine::NodeRef<engine::Label3D>(label(panel, "", {0.0f, 4.2f, 0.0f}, 20, 60.0f))});
    if (w == nullptr) {
        return;
    }
    w->interactables.push_back(
        {engine::NodeRef<engine::Node3D>(panel),
         Variant{{"type", "v39_terminal"}, {"era", era}, {"text", "NEXUS • Party / misiuni / matchmaking"}}});
    struct Attendant {
        const char* title;
        glm::vec3 at;
        const char* type;
        const char* text;
    };
    const Attendant attendants[] = {
        {"ARHIVAR • CONTRACT CO-OP", {-13.0f, 0.0f, 6.0f}, "v39_quest", "Contract comun • recompensă individuală"},
        {"INTENDENT • SHOP / DAILY", {13.0f, 0.0f, 6.0f}, "v39_shop", "Shop • Daily • Rewards"},
    };
    for (const Attendant& a : attendants) {
        engine::Node3D* npc = QNV32Nexus::npc(&root, a.title, a.at);
        npc->set_meta("v39_npc", true);
        w->interactables.push_back(
            {engine::NodeRef<engine::Node3D>(npc), Variant{{"type", a.type}, {"era", era}, {"text", a.text}}});
        row.attendants.emplace_back(npc);
    }
}

// The node sits at the rift, given relative to the root's centre. Wall and body are separate
// children with the same 15 by 8 by 0.35 m box, so a change of size has to be made in both.
void QNV39World::lock(engine::Node3D& root, int64_t era) {
    const glm::vec3 d = QNV39Nexus::direction(era);
    const glm::vec3 centre = QNV39Nexus::division(era)->center;
    const Color tint = Color::hex(QNV39Nexus::division(era)->color);
    engine::Node3D* node = child(&root, "EraLock_" + std::to_string(era), QNV39Nexus::rift(era) - centre, yaw_along(d));
    engine::MeshInstance3D* wall =
        QNVisual::mesh(node, "box", {0.0f, 4.0f, 0.0f}, {15.0f, 8.0f, 0.35f}, tint, 0.6f, 0.35f);
    engine::StaticBody3D* body = QNVisual::collider(node, {0.0f, 4.0f, 0.0f}, {15.0f, 8.0f, 0.35f});
    engine::Label3D* sign =
        label(node, "EPOCĂ BLOCATĂ\nCompletează progresul campaniei", {0.0f, 10.0f, 0.0f}, 22, 65.0f);
    locks.push_back({era, engine::NodeRef<engine::Node3D>(node), engine::NodeRef<engine::StaticBody3D>(body),
                     engine::NodeRef<engine::MeshInstance3D>(wall), engine::NodeRef<engine::Label3D>(sign)});
}

void QNV39World::update_locks_and_boards() {
    Variant state = QNV29Quests::state();
    engine::SceneTree* tree = get_tree();
    for (const Lock& l : locks) {
        // Drawing and collision are switched separately: hiding the node takes the wall and sign
        // away, and layer 0 takes the body off every layer so that the way is open. Changing only
        // one would leave an invisible barrier or a wall one can walk through.
        const bool locked = !QNV32Profile::allowed(state, l.era);
        if (l.node) {
            l.node->set_visible(locked);
        }
        if (l.body) {
            l.body->set_collision_layer(locked ? LOCK_LAYER : 0);
        }
    }
    if (tree == nullptr) {
        return;
    }
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    int64_t connected = 0;
    int64_t on_hub = 0;
    // Without a player table both totals stay 0. With four rows, three of them on map "nexus", the
    // signs show 4 online and 3 in the instance, while the hub figure is counted for each board's
    // era.
    if (session.players != nullptr) {
        for (const auto& [peer, row] : *session.players) {
            ++connected;
            on_hub += engine::text_field(row, "map") == "nexus";
        }
    }
    auto* localization = tree->find<Localization>();
    for (const Board& board : boards) {
        if (engine::Label3D* sign = board.sign.get()) {
            const std::string text = "Players Online: " + std::to_string(connected) +
                                     "\nÎn hub: " + std::to_string(QNV39Nexus::count(*tree, board.era)) +
                                     " • instanță: " + std::to_string(on_hub) + "\nPARTY / QUICK MATCH / REWARDS";
            if (localization != nullptr) {
                localization->set_text(sign, text);
            } else {
                sign->text = text;
            }
        }
    }
}

// Clamps to the map first, then tests access and the crossing from last_free, and accepts the
// position only at the end. Without a player in the tree it returns before the clocks move, so the
// periodic refresh pauses too.
void QNV39World::check(double delta) {
    QNWorld* w = world.get();
    QNPlayer* player = w != nullptr ? w->player.get() : nullptr;
    if (player == nullptr || !player->is_inside_tree()) {
        return;
    }
    clocks -= delta;
    deny_clock -= delta;
    Game* game = engine::find<Game>();
    const Variant& state = QNV29Quests::state();
    glm::vec3 p = player->global_position();
    const auto limit = static_cast<float>(QNV39Nexus::MAP_LIMIT);
    // Only x and z are limited; height is left alone. With a limit of 200, x = 203 becomes 200,
    // and the corrected point still has to pass the tests below. Clearing the velocity stops the
    // player from pushing straight out again.
    if (std::abs(p.x) > limit || std::abs(p.z) > limit) {
        p.x = std::clamp(p.x, -limit, limit);
        p.z = std::clamp(p.z, -limit, limit);
        player->set_global_position(p);
        player->velocity = glm::vec3(0.0f);
    }
    // Access judges the point itself, the crossing test the move that led to it. On refusal
    // last_free stays as it was, so repeated attempts are measured from the same accepted spot.
    if (!QNV39Nexus::access(state, wide(p)) || !QNV39Nexus::crossing_valid(wide(last_free), wide(p))) {
        player->set_global_position(last_free);
        player->velocity = glm::vec3(0.0f);
        // A player leaning on a fence is refused frame after frame; the clock holds the message to
        // one in three seconds while the move back happens each time.
        if (deny_clock <= 0.0 && game != nullptr) {
            // p still holds the refused position, which tells which division the player tried to
            // enter. No division there, or an allowed one, means the gate was missed, and the
            // general notice is shown.
            const int64_t era = QNV39Nexus::hub_at(wide(p), QNV39Nexus::ACCESS_RADIUS);
            Variant copy = state;
            const bool locked = era >= 0 && !QNV32Profile::allowed(copy, era);
            game->say(locked ? QNV20Progress::locked_message(era) : GATE_NOTICE);
            deny_clock = DENY_PERIOD;
        }
        return;
    }
    const int64_t now = QNV39Nexus::hub_at(wide(p), QNV39Nexus::RADIUS);
    const int64_t before = QNV39Nexus::hub_at(wide(last_free), QNV39Nexus::RADIUS);
    // Offline only, and only on the frame that enters a division from outside it or from another
    // one.
    if (now >= 0 && now != before && game != nullptr && !game_context::connected(*game)) {
        // A missing checkpoint reads as -1, which differs from any division found here, so the
        // first visit is saved. Leaving division 3 and coming back to it finds 3 already stored
        // and writes nothing.
        if (engine::int_field(game->state, "v39_checkpoint", -1) != now) {
            game->state["v39_checkpoint"] = now;
            game->save_game(false);
        }
    }
    // Reached only after both tests have passed; moving it earlier would make a refused position
    // the one to return to.
    last_free = p;
}

void QNV39World::_enter_tree() {
    Node3D::_enter_tree();
    set_process(true);
}

void QNV39World::_process(double delta) {
    // Runs first so that the distances below use the position after any move back.
    check(delta);
    QNWorld* w = world.get();
    QNPlayer* player = w != nullptr ? w->player.get() : nullptr;
    if (player == nullptr) {
        return;
    }
    const glm::vec3 p = player->global_position();
    const Game* game = engine::find<Game>();
    const float courtyard_range = game != nullptr && game->mobile ? COURTYARD_RANGE_MOBILE : COURTYARD_RANGE;
    for (const Division& row : divisions) {
        const QNV39Nexus::Division* d = QNV39Nexus::division(row.era);
        // Measured on the ground plane, so jumping or falling does not switch details. At 150 m
        // the courtyard shows at the desktop range of 165 but not at the mobile one of 130, and
        // the attendants, limited to 100, are hidden on both.
        const float distance = glm::distance(glm::vec2(p.x, p.z), glm::vec2(d->center.x, d->center.z));
        if (row.courtyard) {
            row.courtyard->set_visible(distance <= courtyard_range);
        }
        for (const auto& a : row.attendants) {
            if (a) {
                a->set_visible(distance <= ATTENDANT_RANGE);
            }
        }
    }
    // check counts this clock down and only this block sets it again, which spaces the walk over
    // locks and player table 0.8 s apart.
    if (clocks <= 0.0) {
        clocks = UPDATE_PERIOD;
        update_locks_and_boards();
    }
}
