// QNV35Population — the residents of each place, the stream passes, threats, walking and fleeing, and the
// service characters' menus.
#include "game/creatures/v35_population.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/creatures/creature.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/online/online.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v48_visual.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v8_ui.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace {

using engine::Variant;
using glm::vec3;

constexpr int FUTURE_ERA = 2;
// The entry field naming the actor an interactable belongs to.
constexpr const char* ACTOR_KEY = "v35_actor";
constexpr int PRESENT_ERA = 4;
// The loop round each home: 4 m along x, 3 m along z.
constexpr float LOOP_X = 4.0f;
constexpr float LOOP_Z = 3.0f;
// Labels of the service characters.
constexpr float LABEL_HEIGHT = 2.4f;
constexpr int LABEL_SIZE = 16;
constexpr float LABEL_RANGE = 20.0f;
// Simulation owed before an actor moves, by distance (near, middle, far), and pose refreshes.
constexpr double NEAR_SIM = 35.0;
constexpr double MIDDLE_SIM = 65.0;
constexpr double NEAR_POSE = 18.0;
constexpr double MIDDLE_POSE = 45.0;
constexpr double TURN_SHARE = 0.2;
constexpr double MIN_DIRECTION = 0.02;
constexpr double MIN_MOTION = 0.001;
// The sweep of clear_motion.
constexpr float SWEEP_RADIUS = 0.27f;
constexpr float SWEEP_HEIGHT = 1.68f;
constexpr float SWEEP_CENTRE = 0.92f;
constexpr float SWEEP_FREE = 0.99f;
// The merchant's menu rows.
constexpr int ITEM_FONT = 18;
constexpr glm::vec2 TRADE_BUTTON{100.0f, 44.0f};

// Height is ignored, so a resident on a hill or below the player is streamed by ground distance
// alone.
double flat_distance(const vec3& a, const vec3& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// An infinite point is how threat reports that there is none, and tick uses this test to tell the
// two apart.
bool finite_point(const vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The borders belong to the nearer band: at 35 m an actor moves every 0.1 s, at 50 m every 0.35 s,
// at 70 m every 0.8 s. Simulate compares these with the time each actor is owed.
double simulation_due(double distance) {
    return distance <= NEAR_SIM ? 0.1 : distance <= MIDDLE_SIM ? 0.35 : 0.8;
}

double pose_due(double distance) {
    return distance <= NEAR_POSE ? 0.04 : distance <= MIDDLE_POSE ? 0.16 : 0.35;
}

std::string role_of(size_t i, size_t n) {
    // Roles follow the position in the list: with six homes, 0 and 3 are civil, 1 and 2
    // pedestrian, 4 quest and 5 merchant. Comparing i + 1 with n instead of i with n - 1 keeps the
    // unsigned arithmetic from wrapping.
    if (i + 1 == n) {
        return "merchant";
    }
    if (i + 2 == n) {
        return "quest";
    }
    return i % 3 == 0 ? "civil" : "pedestrian";
}

// Moves the body as far as it gets along the motion.
void move_with_collision(engine::CharacterBody3D& body, const vec3& motion) {
    engine::KinematicCollision contact;
    const bool hit = body.test_move(body.global_transform(), motion, &contact);
    // On contact just the part of the motion before the obstacle is applied; the rest is dropped,
    // with no slide along the surface.
    body.set_global_position(body.global_position() + (hit ? contact.travel : motion));
}

double wrapped_angle(double a) {
    // The remainder lies between minus and plus pi, which gives the shorter way round: a
    // difference of 6.0 radians becomes about -0.28.
    return std::remainder(a, glm::two_pi<double>());
}

QNUI* interface() {
    Game* game = engine::find<Game>();
    return game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
}

void trade(const std::string& item, bool buy) {
    Game* game = engine::find<Game>();
    // This sends a request to the ledger and changes no goods or money itself. Without a game or a
    // ledger the click does nothing.
    if (auto* ledger = game != nullptr ? engine::find<Ledger>(*game) : nullptr) {
        ledger->request(QNV35Population::MERCHANT_MENU, Variant{{"item", item}, {"buy", buy}});
    }
}

} // namespace

// The order carries meaning: the index becomes the actor's id, and the last two homes belong to
// the quest giver and the merchant. Adding a home at the end therefore moves both roles.
const std::vector<glm::vec2> QNV35Population::NEXUS_HOMES{{-26.0f, 27.0f}, {25.0f, 30.0f}, {-27.0f, -26.0f},
                                                          {29.0f, -27.0f}, {53.0f, 20.0f}, {-48.0f, 22.0f}};
// Here the quest giver lives at (-26, 31) and the merchant at (-32, 27), being the last two
// entries.
const std::vector<glm::vec2> QNV35Population::PRESENT_HOMES{
    {-38.0f, 26.0f},  {38.0f, 24.0f},   {-37.0f, -22.0f}, {38.0f, -25.0f}, {83.0f, 70.0f},   {105.0f, 72.0f},
    {133.0f, 83.0f},  {138.0f, 91.0f},  {-82.0f, 58.0f},  {-69.0f, 60.0f}, {247.0f, 252.0f}, {257.0f, 252.0f},
    {215.0f, 254.0f}, {196.0f, 257.0f}, {-26.0f, 31.0f},  {-32.0f, 27.0f}};

// The nexus has one fixed floor height, elsewhere the terrain is asked and a small lift added.
// Spawning and walking both use this, so an actor's height comes from here and not from gravity.
glm::vec3 QNV35Population::ground(QNWorld& world, float x, float z, bool is_nexus) {
    if (is_nexus) {
        return {x, NEXUS_GROUND, z};
    }
    engine::SceneTree* tree = world.get_tree();
    const double surface = tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
    return {x, static_cast<float>(surface) + TERRAIN_LIFT, z};
}

std::vector<QNV35Population::Descriptor> QNV35Population::residents(QNWorld& world, const std::vector<glm::vec2>& homes,
                                                                    bool is_nexus) {
    std::vector<Descriptor> out;
    for (size_t i = 0; i < homes.size(); ++i) {
        const glm::vec2 h = homes[i];
        Descriptor d;
        d.id = static_cast<int64_t>(i);
        d.home = ground(world, h.x, h.y, is_nexus);
        // A home at (10, 20) gives the corners (10, 20), (14, 20), (14, 23) and (10, 23). Tick
        // steps through the route modulo 4, so it must keep exactly four points.
        d.route = {d.home, ground(world, h.x + LOOP_X, h.y, is_nexus),
                   ground(world, h.x + LOOP_X, h.y + LOOP_Z, is_nexus), ground(world, h.x, h.y + LOOP_Z, is_nexus)};
        d.role = role_of(i, homes.size());
        d.female = i % 2 == 0;
        out.push_back(d);
    }
    return out;
}

// This prepares the list of residents but creates no bodies; these come from the stream passes
// once the game runs. The node is a child of the zone, and without a zone the result is null.
QNV35Population* QNV35Population::build(QNWorld& world, bool is_nexus) {
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return nullptr;
    }
    auto* population = zone->add_new<QNV35Population>();
    population->name = NODE_NAME;
    population->w = &world;
    population->nexus = is_nexus;
    population->descriptors = residents(world, is_nexus ? NEXUS_HOMES : PRESENT_HOMES, is_nexus);
    return population;
}

void QNV35Population::interact(const std::string& role) {
    // Any role other than quest ends up at a merchant's menu, and which one depends on the map:
    // the nexus has its own market.
    if (role == "quest") {
        QNV34Progress::menu();
        return;
    }
    const Game* game = engine::find<Game>();
    const auto* world = game != nullptr ? dynamic_cast<const QNWorld*>(game->world.get()) : nullptr;
    if (world != nullptr && world->map_key == "nexus") {
        QNV32QuestObjects::market_menu();
    } else {
        merchant_menu();
    }
}

void QNV35Population::merchant_menu() {
    Game* game = engine::find<Game>();
    QNUI* ui = interface();
    if (game == nullptr || ui == nullptr) {
        return;
    }
    // In solo play the ordinary market opens. When connected, the rows below are built instead,
    // and their buttons go through the ledger.
    if (!game_context::connected(*game)) {
        QNV8UI::market(*ui, 0);
        return;
    }
    ui->open_modal(MERCHANT_TITLE, MERCHANT_SUBTITLE, MERCHANT_MENU);
    // The body is fetched after the modal is opened, so the rows go into the new window; it may be
    // missing, and then the window stays without rows.
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    for (const char* id : MERCHANT_ITEMS) {
        // The buttons outlive this loop, so each keeps its own copy of the item id.
        const std::string item = id;
        auto* row = rows->add_new<engine::HBoxContainer>("V35Trade_" + item);
        ui->label(row, game->item_name(item), ITEM_FONT)->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
        ui->button(
            row, "BUY", [item] { trade(item, true); }, TRADE_BUTTON);
        ui->button(
            row, "SELL", [item] { trade(item, false); }, TRADE_BUTTON);
    }
}

bool QNV35Population::clear_motion(QNWorld& world, const glm::vec3& at, const glm::vec3& motion) {
    auto* space = engine::service<engine::PhysicsSpace>(world);
    // Without a physics space there is nothing to collide with, and the motion counts as clear.
    if (space == nullptr) {
        return true;
    }
    engine::MotionQuery query;
    query.shape = std::make_shared<engine::CapsuleShape3D>(SWEEP_RADIUS, SWEEP_HEIGHT);
    // The given point is at the feet, so the capsule is raised to its centre before the sweep.
    query.transform = engine::Transform3D::translated(at + vec3(0.0f, SWEEP_CENTRE, 0.0f));
    query.motion = motion;
    query.collision_mask = MASK;
    const engine::MotionHit hit = space->cast_motion(query);
    // A contact in the last hundredth of the motion is still accepted, so barely touching
    // something at the end does not block the way.
    return !hit.hit || hit.safe_fraction > SWEEP_FREE;
}

bool QNV35Population::future_world() const {
    const QNWorld* world = w.get();
    const Game* game = world != nullptr ? game_context::game_of(*world) : nullptr;
    // The map is checked as well as the era, so the nexus does not count as the future world even
    // when the current era is the future one.
    return game != nullptr && world->map_key == "world" && eras::current(game->state) == FUTURE_ERA;
}

bool QNV35Population::present_world() const {
    const QNWorld* world = w.get();
    const Game* game = world != nullptr ? game_context::game_of(*world) : nullptr;
    return game != nullptr && world->map_key == "world" && eras::current(game->state) == PRESENT_ERA;
}

void QNV35Population::spawn_actor(const Descriptor& d) {
    QNWorld* world = w.get();
    if (world == nullptr) {
        return;
    }
    auto* body = add_new<engine::CharacterBody3D>("V35_" + d.role + "_" + std::to_string(d.id));
    // Actors are on no collision layer, so searches by layer do not find them; they still test
    // their own movement against MASK.
    body->set_collision_layer(0);
    body->set_collision_mask(MASK);
    body->add_shape(std::make_shared<engine::CapsuleShape3D>(BODY_RADIUS, BODY_HEIGHT),
                    engine::Transform3D::translated({0.0f, BODY_CENTRE, 0.0f}));
    body->set_global_position(d.home);
    Actor row;
    row.node = body;
    row.role = d.role;
    row.route = d.route;
    // The first wait of 0, 1 or 2 seconds and a phase taken from the id keep residents spawned
    // around the same time from walking in step.
    row.wait = static_cast<double>(d.id % 3);
    row.phase = static_cast<double>(d.id);
    row.service = service_role(d.role);
    row.model = QNAvatar::create(body, true, d.female);
    for (engine::Node3D* part :
         {static_cast<engine::Node3D*>(row.model.pack.get()), static_cast<engine::Node3D*>(row.model.helmet.get()),
          static_cast<engine::Node3D*>(row.model.shield.get()), static_cast<engine::Node3D*>(row.model.tech.get())}) {
        // The model may lack any of these parts, so each is tested before it is hidden.
        if (part != nullptr) {
            part->hide();
        }
    }
    QNAvatar::weapon(row.model, "");
    if (present_world()) {
        QNV48Visual::civilian(row.model, d.id + LOOK_OFFSET);
    }
    // Service characters alone get a label and an entry for interaction; the others just walk
    // about.
    if (row.service) {
        const bool future = future_world();
        // The merchant keeps one label in every era, while the quest giver's text depends on the
        // future world.
        const std::string& text = d.role == "merchant" ? MERCHANT_LABEL : future ? FUTURE_QUEST_LABEL : QUEST_LABEL;
        QNVisual::label(body, text, {0.0f, LABEL_HEIGHT, 0.0f}, engine::Color::hex("f4d992"), LABEL_SIZE)
            ->visibility_range_end = LABEL_RANGE;
        // The entry carries the actor's id next to the reference, so that remove_actor can still
        // find it when the body has gone.
        world->interactables.push_back(
            {engine::NodeRef<engine::Node3D>(body), Variant{{"type", future ? "v37_future_npc" : "v35_npc"},
                                                            {"role", d.role},
                                                            {"text", d.role == "quest" ? QUEST_TEXT : MERCHANT_TEXT},
                                                            {ACTOR_KEY, d.id}}});
    }
    // The row is moved into the map last, because the code above still reads its service flag and
    // model.
    active[d.id] = std::move(row);
}

void QNV35Population::remove_actor(int64_t id) {
    const auto found = active.find(id);
    if (found == active.end()) {
        return;
    }
    // The pointer is taken before the row is erased, since erasing destroys the row that holds the
    // reference. The body itself is queued for deletion after its interaction entry is gone.
    engine::CharacterBody3D* body = found->second.node.get();
    active.erase(found);
    if (QNWorld* world = w.get()) {
        // An entry whose body is already gone is known by the actor id it carries.
        std::erase_if(world->interactables, [body, id](const NodeEntry& entry) {
            return entry.node.get() == body ||
                   (entry.node.get() == nullptr && engine::int_field(entry.data, ACTOR_KEY, -1) == id);
        });
    }
    if (body != nullptr) {
        body->queue_free();
    }
}

void QNV35Population::stream() {
    QNWorld* world = w.get();
    engine::SceneTree* tree = get_tree();
    if (world == nullptr || tree == nullptr || world->player == nullptr) {
        return;
    }
    const PerformanceProfileRecord& budget = QNV151Performance::budget(*tree);
    // The limit is read again on each pass, so a changed performance profile takes effect without
    // rebuilding the population.
    max_active = budget.civilians;
    const vec3 at = world->player->global_position();
    std::vector<size_t> order(descriptors.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Indices are sorted, not the descriptors, whose order fixed the roles. The stable sort keeps
    // list order between equally distant homes, so the choice does not flip from pass to pass.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return flat_distance(descriptors[a].home, at) < flat_distance(descriptors[b].home, at);
    });
    std::vector<int64_t> selected;
    int ambient = 0;
    for (const size_t index : order) {
        const Descriptor& d = descriptors[index];
        const auto found = active.find(d.id);
        const engine::CharacterBody3D* body = found != active.end() ? found->second.node.get() : nullptr;
        const bool live = body != nullptr;
        const bool service = service_role(d.role);
        // Living actors are measured against one range and absent ones against another. Where the
        // keeping range is the larger, someone at the border does not appear and vanish in turn.
        double range = live ? budget.crowd_keep : budget.crowd_load;
        if (service) {
            // Service characters get at least SERVICE_RANGE, however small the profile's crowd
            // ranges are.
            range = std::max(range, SERVICE_RANGE);
        }
        // A living actor is measured from where it has walked to, an absent one from its home,
        // where it would appear.
        if (flat_distance(live ? body->global_position() : d.home, at) > range) {
            continue;
        }
        if (!service) {
            // The limit covers ordinary residents only. The loop goes on instead of stopping,
            // since a service character may still come later in the order.
            if (ambient >= max_active) {
                continue;
            }
            ++ambient;
        }
        selected.push_back(d.id);
    }
    // The ids are collected first because remove_actor erases from the same map, which would break
    // the loop over it.
    std::vector<int64_t> leaving;
    for (const auto& [id, row] : active) {
        // A row whose body has disappeared leaves even when its id was selected. The loop below
        // may then spawn it afresh in the same pass.
        if (row.node == nullptr || std::find(selected.begin(), selected.end(), id) == selected.end()) {
            leaving.push_back(id);
        }
    }
    for (const int64_t id : leaving) {
        remove_actor(id);
    }
    for (const int64_t id : selected) {
        if (!active.contains(id)) {
            const auto d = std::find_if(descriptors.begin(), descriptors.end(),
                                        [id](const Descriptor& one) { return one.id == id; });
            // The search cannot fail: selected ids were all taken from the descriptors above.
            spawn_actor(*d);
            // One spawn per pass spreads the cost of building avatars. With eight residents
            // missing it takes eight passes, beginning with the nearest home.
            return;
        }
    }
}

glm::vec3 QNV35Population::threat(const glm::vec3& at) const {
    vec3 found{std::numeric_limits<float>::infinity()};
    const QNWorld* world = w.get();
    if (world == nullptr) {
        return found;
    }
    // Squared distances are compared, which spares a square root for each creature, so the alarm
    // range is squared too.
    double nearest = CREATURE_ALARM * CREATURE_ALARM;
    for (const auto& ref : world->enemies) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        if (creature == nullptr || !creature->alive()) {
            continue;
        }
        const vec3 p = creature->global_position();
        const double d2 = glm::dot(p - at, p - at);
        if (d2 < nearest) {
            nearest = d2;
            found = p;
        }
    }
    // A swinging player replaces the creature found above even when the creature is nearer, and a
    // remote player found below replaces both. With several remote attackers in range the last one
    // visited counts.
    if (const QNPlayer* player = world->player.get(); player != nullptr && player->attack_timer > 0.0f &&
                                                      glm::distance(player->global_position(), at) <= SWING_ALARM) {
        found = player->global_position();
    }
    const Game* game = game_context::game_of(*world);
    const auto* online = game != nullptr ? dynamic_cast<const QNOnline*>(game->online.get()) : nullptr;
    if (online != nullptr) {
        for (const auto& [peer, remote] : online->remotes) {
            const engine::Node3D* node = remote.node.get();
            // Remote players who are hidden do not frighten anyone, even if they are marked as
            // attacking.
            if (node != nullptr && remote.attacking && node->is_visible_in_tree() &&
                glm::distance(node->global_position(), at) <= SWING_ALARM) {
                found = node->global_position();
            }
        }
    }
    return found;
}

void QNV35Population::tick(Actor& row, double dt) {
    QNWorld* world = w.get();
    engine::CharacterBody3D* body = row.node.get();
    if (world == nullptr || body == nullptr || world->player == nullptr) {
        return;
    }
    const vec3 here = body->global_position();
    const double to_player = glm::distance(here, world->player->global_position());
    // Frozen actors keep their wait, threat and phase unchanged. Simulate still clears their owed
    // time, so they do not make up for it in one leap when the player returns.
    if (to_player > FREEZE_RANGE) {
        return;
    }
    row.think -= dt;
    if (row.think <= 0.0) {
        row.think = THINK_PERIOD;
        // The threat is kept until the next check, so an actor goes on fleeing from the remembered
        // position for up to THINK_PERIOD, even after the danger has moved.
        row.threat = threat(here);
    }
    // Service characters neither flee nor walk, so the player finds them at their home.
    const bool fleeing = finite_point(row.threat) && !row.service;
    vec3 direction{0.0f};
    if (fleeing) {
        // The flight leads straight away from the threat, with height removed so that a threat
        // from above does not push anyone into the ground.
        direction = here - row.threat;
        direction.y = 0.0f;
    } else if (!row.service) {
        if (row.wait > 0.0) {
            row.wait -= dt;
        } else {
            const vec3 target = row.route[static_cast<size_t>(row.next)];
            direction = vec3(target.x - here.x, 0.0f, target.z - here.z);
            if (glm::length(direction) <= ARRIVE) {
                row.next = (row.next + 1) % 4;
                // The pause depends on the corner that comes next: 1.5 s before corner 0, then
                // 1.9, 2.3 and 2.7 s before corners 1, 2 and 3.
                row.wait = 1.5 + row.next * 0.4;
                direction = vec3(0.0f);
            }
        }
    }
    vec3 motion{0.0f};
    // The length test comes before normalizing, because a direction of zero, as during a pause or
    // right on top of the threat, cannot be normalized.
    if (glm::length(direction) > MIN_DIRECTION) {
        motion = glm::normalize(direction) * static_cast<float>(dt * (fleeing ? FLEE_SPEED : WALK_SPEED));
        const engine::Transform3D from = body->global_transform();
        if (body->test_move(from, motion)) {
            // This is the motion turned by a right angle at the same length: (0, 0, 1) becomes
            // (-1, 0, 0). The opposite side is tried next.
            const vec3 side{-motion.z, 0.0f, motion.x};
            if (!body->test_move(from, side)) {
                motion = side;
            } else if (!body->test_move(from, -side)) {
                motion = -side;
            } else {
                // With the front and both sides blocked the actor stands still and heads for the
                // next corner after a pause, instead of pushing against the same obstacle. While
                // it flees, the pause has no effect.
                motion = vec3(0.0f);
                row.wait = BLOCKED_WAIT;
                row.next = (row.next + 1) % 4;
            }
        }
    }
    float gait = 0.0f;
    if (glm::length(motion) > MIN_MOTION) {
        move_with_collision(*body, motion);
        const vec3 moved = body->global_position();
        // The collision move sets x and z; the height is then taken from the ground again, so
        // actors follow slopes without any falling.
        body->set_global_position(ground(*world, moved.x, moved.z, nexus));
        if (engine::Node3D* rig = row.model.rig.get()) {
            const double yaw = rig->rotation().y;
            // The signs fit a model that looks along negative z: a motion of (0, 0, -1) gives a
            // yaw of 0.
            const double goal = std::atan2(-motion.x, -motion.z);
            // A fifth of the shortest remaining turn is made per tick, not per second, so distant
            // actors with fewer ticks turn more slowly.
            rig->set_rotation({0.0f, static_cast<float>(yaw + wrapped_angle(goal - yaw) * TURN_SHARE), 0.0f});
        }
        gait = fleeing ? 0.9f : 0.45f;
    }
    row.phase += dt * (fleeing ? 8.0 : 4.0);
    row.anim += dt;
    // Posing has its own limit on top of the simulation's. Up to 18 m each tick also poses, as
    // ticks come at least 0.1 s apart; at 30 m the 0.16 s limit makes it about every second tick.
    if (row.anim >= pose_due(to_player)) {
        row.anim = 0.0;
        QNAvatar::animate(row.model, static_cast<float>(row.phase), gait, -1.0f, 0, false, false, "");
    }
}

void QNV35Population::simulate(double batch) {
    const QNWorld* world = w.get();
    if (world == nullptr || world->player == nullptr) {
        return;
    }
    const vec3 at = world->player->global_position();
    for (auto& [id, row] : active) {
        const engine::CharacterBody3D* body = row.node.get();
        if (body == nullptr) {
            continue;
        }
        row.sim_clock += batch;
        if (row.sim_clock >= simulation_due(glm::distance(body->global_position(), at))) {
            // The actor receives all the time it is owed, so its walking speed stays the same at
            // any distance: at 50 m it moves less often, but with at least 0.35 s in each step.
            tick(row, row.sim_clock);
            row.sim_clock = 0.0;
        }
    }
}

void QNV35Population::step(double delta) {
    const QNWorld* world = w.get();
    const Game* game = game_context::game_of(*this);
    // A delta that is not finite is refused, because adding it once would leave both clocks
    // unusable. While the game is paused neither clock runs.
    if (world == nullptr || game == nullptr || !game->started || game->paused || world->player == nullptr ||
        !std::isfinite(delta) || delta <= 0.0) {
        return;
    }
    stream_clock -= delta;
    if (stream_clock <= 0.0) {
        // The clock is set anew rather than increased, so a long frame leads to one pass and not
        // to several in a row.
        stream_clock = STREAM_PERIOD;
        stream();
    }
    clock += delta;
    if (clock >= BATCH) {
        // The whole accumulated time is handed on, not just BATCH, so nothing is lost when a frame
        // overshoots. The clock is cleared before the batch runs.
        const double batch = clock;
        clock = 0.0;
        simulate(batch);
    }
}

void QNV35Population::_ready() {
    set_physics_process(true);
}

void QNV35Population::_physics_process(double delta) {
    step(delta);
}
