// QNV33Lift — one lift: cabins, trip and the server's ride rules.
#include "game/vehicles/v33_lift.h"

#include <algorithm>
#include <cmath>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/terrain_state.h"
#include "game/world/v42_surface.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Runs a lift between two fixed cabins: the player waits in one while the doors shut, and is then
// moved to the other. On the client, start opens a Trip, _physics_process drives it by its clock,
// and on_reply or cancel_trip can change or end it. Online, server_request answers a start and
// later a finish request; a ticket per peer links the two and holds the earliest finish time. Both
// sides take their anchors from points, so they agree on where the cabins are.
constexpr double START_REACH = 1.25;
constexpr double START_RISE = 0.6;
// A little wider than the client's limits, so a player accepted locally is not refused because the
// server's pose differs slightly.
constexpr double SERVER_REACH = 1.3;
constexpr double SERVER_RISE = 0.7;
constexpr double DOOR_SECONDS = 0.45;
// Distance of a door's centre from the middle. The panels are 1.40 wide, so at 0.70 they meet, and
// at 1.35 they leave a gap of 1.30.
constexpr double DOORS_OPEN = 1.35;
constexpr double DOORS_SHUT = 0.70;
constexpr double ANCHOR_BACK = 4.6;
constexpr double GROUND_RISE = 0.16;
constexpr double TOP_RISE = 0.36;
constexpr float LABEL_HEIGHT = 2.45f;
constexpr float LABEL_RANGE = 20.0f;
constexpr int PRESENT = 4;
constexpr int FUTURE = 2;

const char* const UNAVAILABLE = "Lift indisponibil.";
const char* const STILL_MOVING = "Liftul încă se deplasează.";
const char* const ENTER_CABIN = "Intră în cabină.";
const char* const PRESENT_ONLY = "Disponibil în Epoca Prezent.";

struct Building {
    std::string_view id;
    glm::dvec3 base;
    int floors;
};
constexpr Building SKYSCRAPER_10{"Skyscraper_10", {-24, 2.13, -24}, 10};
constexpr Building SKYSCRAPER_16{"Skyscraper_16", {24, 2.13, -24}, 16};

// The first point is the ground cabin and the second the top one, both 4.6 toward +z from the
// base. For Skyscraper_10 the lower one is at height 2.13 + 0.16 = 2.29 and z -19.4.
std::array<glm::dvec3, 2> building_points(const glm::dvec3& base, int floors) {
    return {base + glm::dvec3(0, GROUND_RISE, ANCHOR_BACK),
            base + glm::dvec3(0, floors * QNV33Lift::FLOOR_HEIGHT + TOP_RISE, ANCHOR_BACK)};
}

// The summit home of the future era's mountain: raised clear of the ground around it.
glm::dvec3 summit_home(QNTerrainState& terrain) {
    glm::dvec3 home{208, 0, -116};
    home.y = QNV42Surface::terrain(terrain, FUTURE, home) + 0.15;
    for (const double dx : {-4.25, 0.0, 4.25}) {
        for (const double dz : {-4.25, 0.0, 4.25}) {
            // Nine samples over the house's footprint keep the floor above the highest of them.
            // With 30 at the centre and 31 at one corner the result is 31.08; on level ground at
            // 30 it stays 30.15.
            home.y = std::max(home.y, QNV42Surface::terrain(terrain, FUTURE, home + glm::dvec3(dx, 0, dz)) + 0.08);
        }
    }
    return home;
}

bool near_anchor(const glm::dvec3& p, const glm::dvec3& anchor, double reach, double rise) {
    // A square box around the anchor, not a circle. A position that is not finite fails, which is
    // how an unknown pose from live_position is turned away.
    return engine::finite(p) && std::abs(p.x - anchor.x) <= reach && std::abs(p.z - anchor.z) <= reach &&
           std::abs(p.y - anchor.y) <= rise;
}

// Null when the node has no world or the world has no player; callers must check.
QNPlayer* local_player(const engine::Node& node) {
    const QNWorld* world = QNWorld::of(node);
    return world != nullptr ? world->player.get() : nullptr;
}

glm::dvec3 live_position(engine::SceneTree& tree, int peer) {
    const auto* network = tree.find<V7Network>();
    const auto row = network != nullptr ? network->players.find(peer) : decltype(network->players.end()){};
    if (network == nullptr || row == network->players.end()) {
        // NaN stands for an unknown place. The account's position is not used instead, so a peer
        // without a pose row cannot start a ride.
        return glm::dvec3(std::nan(""));
    }
    const Variant& p = engine::field(row->second, "position");
    if (!p.is_array() || p.size() != 3) {
        return glm::dvec3(std::nan(""));
    }
    // An axis that cannot be read becomes NaN and makes the whole position fail the finite test.
    return {engine::to_float(p[0], NAN), engine::to_float(p[1], NAN), engine::to_float(p[2], NAN)};
}

std::string start_server(engine::SceneTree& tree, int peer, Variant& account, const std::string& id, bool up) {
    auto& lifts = tree.service<QNV46ServerLifts>();
    const auto points = QNV33Lift::points(tree.service<QNTerrainState>(), id);
    // Besides an unknown lift, this refuses a peer that is in a vehicle, in another era than the
    // lift's, or not in the world map. An account without an era reads as -1 and matches no lift.
    if (!points || !engine::text_field(account, "v33_vehicle_id").empty() ||
        engine::int_field(account, "era", -1) != QNV33Lift::era_for(id) ||
        QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "world") {
        return UNAVAILABLE;
    }
    // One ticket per peer, over all lifts: a second start must wait until the first ticket is
    // gone.
    if (lifts.tickets.contains(peer)) {
        return STILL_MOVING;
    }
    const glm::dvec3 origin = up ? (*points)[0] : (*points)[1];
    if (!near_anchor(live_position(tree, peer), origin, SERVER_REACH, SERVER_RISE)) {
        return ENTER_CABIN;
    }
    // The account is not moved yet. The ticket fixes the target now, so the finish request cannot
    // choose another one.
    lifts.tickets[peer] = {id, origin, up ? (*points)[1] : (*points)[0], tree.clock().unix_time() + QNV33Lift::TIME};
    return "";
}

std::string finish_server(engine::SceneTree& tree, int peer, Variant& account, const std::string& id) {
    auto& lifts = tree.service<QNV46ServerLifts>();
    const auto ticket = lifts.tickets.find(peer);
    // A refusal here leaves the ticket in place, so a finish that comes a moment early can be
    // asked again.
    if (ticket == lifts.tickets.end() || ticket->second.id != id || tree.clock().unix_time() < ticket->second.until) {
        return STILL_MOVING;
    }
    if (!QNV46Elevator::server_safe(tree, peer, live_position(tree, peer))) {
        return UNAVAILABLE;
    }
    // Copied because erase below destroys the ticket, while server_finish still needs the target.
    const glm::dvec3 target = ticket->second.target;
    account["position"] = Variant::array({target.x, target.y, target.z});
    lifts.tickets.erase(peer);
    QNV46Elevator::server_finish(tree, peer, id, target);
    return "";
}

} // namespace

bool QNV33Lift::known(std::string_view lift_id) {
    return std::find(IDS.begin(), IDS.end(), lift_id) != IDS.end();
}

int QNV33Lift::era_for(std::string_view lift_id) {
    // Any other id, even an unknown one, gives the present era, so an id has to be checked
    // elsewhere.
    return lift_id == "FutureMountainLift" ? FUTURE : PRESENT;
}

// Index 0 is the lower stop and index 1 the upper one; start, start_server and the cabins rely on
// this order. An unknown id gives no value.
std::optional<std::array<glm::dvec3, 2>> QNV33Lift::points(QNTerrainState& terrain, std::string_view lift_id) {
    if (lift_id == SKYSCRAPER_10.id) {
        return building_points(SKYSCRAPER_10.base, SKYSCRAPER_10.floors);
    }
    if (lift_id == SKYSCRAPER_16.id) {
        return building_points(SKYSCRAPER_16.base, SKYSCRAPER_16.floors);
    }
    if (lift_id == "MeridianHospital") {
        glm::dvec3 base{24, 0, 81};
        base.y = QNV42Surface::terrain(terrain, PRESENT, base) + 0.05;
        return building_points(base, 5);
    }
    if (lift_id == "FutureMountainLift") {
        glm::dvec3 low{208, 0, -163};
        low.y = QNV42Surface::terrain(terrain, FUTURE, low) + 0.17;
        // The top takes its height from the summit home but keeps the x and z of the lower stop,
        // so the two cabins stand straight above each other.
        return std::array<glm::dvec3, 2>{low, glm::dvec3(208, summit_home(terrain).y + 0.16, -163)};
    }
    return std::nullopt;
}

void QNV33Lift::setup(QNWorld& world, const engine::Node3D& building) {
    // A building without a lift gets no cabins, and setup_points is not reached to switch on the
    // physics step.
    if (const auto found = points(get_tree()->service<QNTerrainState>(), building.name)) {
        setup_points(world, building.name, *found);
    }
}

void QNV33Lift::setup_points(QNWorld& world, const std::string& lift_id, const std::array<glm::dvec3, 2>& points) {
    // The id, name and anchors must be set before the cabins are built, because build_cabin copies
    // id and name into the interactable entry.
    id = lift_id;
    name = std::string(NODE_PREFIX) + lift_id;
    anchors = points;
    for (size_t i = 0; i < 2; ++i) {
        cabins[i] = engine::NodeRef<engine::Node3D>(build_cabin(world, anchors[i], i == 0));
    }
    // Needs both cabins in place, as it finds their doors by name.
    place_doors();
    set_physics_process(true);
}

engine::Node3D* QNV33Lift::build_cabin(QNWorld& world, const glm::dvec3& anchor, bool ground) {
    auto* cabin = add_new<engine::Node3D>(ground ? "GroundCabin" : "TopCabin");
    cabin->set_position(glm::vec3(anchor));
    cabin->set_meta("permanent_shell", true);
    const engine::Color wall = engine::Color::hex("c9ced6");
    const engine::Color glass = engine::Color::hex("8fb6c9");
    // The floor slab is centred 0.10 below the anchor and is 0.2 thick, so its top is level with
    // the anchor, where the rider's position is set.
    QNVisual::box(cabin, {0.0f, -0.10f, 0.0f}, {2.9f, 0.2f, 2.9f}, wall);
    QNVisual::collider(cabin, {0.0f, -0.10f, 0.0f}, {2.9f, 0.2f, 2.9f});
    for (const float side : {-1.45f, 1.45f}) {
        QNVisual::box(cabin, {side, 1.45f, 0.0f}, {0.10f, 2.9f, 2.9f}, wall);
        QNVisual::collider(cabin, {side, 1.45f, 0.0f}, {0.10f, 2.9f, 2.9f});
    }
    // Back, sides and floor have colliders. The front toward +z stays open, and the doors are
    // visual and do not hold the player.
    QNVisual::box(cabin, {0.0f, 1.45f, -1.45f}, {2.9f, 2.9f, 0.10f}, wall);
    QNVisual::collider(cabin, {0.0f, 1.45f, -1.45f}, {2.9f, 2.9f, 0.10f});
    QNVisual::box(cabin, {0.0f, 2.92f, 0.0f}, {3.0f, 0.10f, 3.0f}, wall);
    for (const char* door : {"DoorLeft", "DoorRight"}) {
        // Both panels start in the middle; place_doors moves them apart and finds them by these
        // names.
        QNVisual::box(cabin, {0.0f, 1.42f, 1.41f}, {1.40f, 2.8f, 0.06f}, glass)->name = door;
    }
    QNVisual::box(cabin, {1.2f, 1.2f, -1.38f}, {0.25f, 0.4f, 0.04f}, engine::Color::hex("f2c14e"))->name = "CallPanel";
    const std::string text = std::string("USE ELEVATOR • 4 SEC\n") + (ground ? "ROOF ↑" : "GROUND ↓");
    if (engine::Label3D* label =
            QNVisual::label(cabin, text, {0.0f, LABEL_HEIGHT, -1.35f}, engine::Color::hex("f2f5f7"), 18)) {
        label->visibility_range_end = LABEL_RANGE;
    }
    world.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(cabin),
         Variant{{"type", "v33_lift"}, {"id", id}, {"lift", name}, {"up", ground}, {"text", "USE ELEVATOR • Action"}}});
    return cabin;
}

// 0 is open and 1 is shut. The doors shut over the first 0.45 seconds, stay shut until TIME and
// open over the next 0.45: at 0.225 seconds, and again 0.225 after TIME, the result is 0.5.
// Without a trip they are open.
double QNV33Lift::door_closing() const {
    if (!trip) {
        return 0.0;
    }
    if (trip->t < TIME) {
        return std::clamp(trip->t / DOOR_SECONDS, 0.0, 1.0);
    }
    return 1.0 - std::clamp((trip->t - TIME) / DOOR_SECONDS, 0.0, 1.0);
}

void QNV33Lift::place_doors() {
    const double c = door_closing();
    // Half shut gives 1.35 - 0.65 * 0.5 = 1.025. Both cabins get the same value, so the doors at
    // the far end move in time with those at the near end.
    const float x = static_cast<float>(DOORS_OPEN + (DOORS_SHUT - DOORS_OPEN) * c);
    for (auto& cabin : cabins) {
        engine::Node3D* node = cabin.get();
        if (node == nullptr) {
            continue;
        }
        if (auto* left = dynamic_cast<engine::Node3D*>(node->find_child("DoorLeft"))) {
            left->set_position({-x, 1.42f, 1.41f});
        }
        if (auto* right = dynamic_cast<engine::Node3D*>(node->find_child("DoorRight"))) {
            right->set_position({x, 1.42f, 1.41f});
        }
    }
}

bool QNV33Lift::start(bool up) {
    QNPlayer* player = local_player(*this);
    Game* game = game_context::game_of(*this);
    const glm::dvec3 from = up ? anchors[0] : anchors[1];
    // A trip already running is refused here, so a second press cannot restart the clock.
    if (trip || player == nullptr || game == nullptr ||
        !near_anchor(glm::dvec3(player->global_position()), from, START_REACH, START_RISE)) {
        return false;
    }
    auto* ledger = engine::find<V9World>(get_tree());
    Trip next{0.0, from, up ? anchors[1] : anchors[0], up, false, 0, 0};
    if (game_context::online(*this)) {
        if (ledger == nullptr) {
            return false;
        }
        // Works out the number this request will carry, one above the last in the profile: 41
        // gives 42. The upper bound leaves room for the + 1 without overflow. on_reply compares
        // answers with it.
        next.start_seq = engine::clamped_int(engine::field(ledger->client_profile(), "seq"), 0, INT64_MAX - 1, 0) + 1;
        // Connected once per lift and before the first request, so later trips do not add a second
        // handler.
        if (!connected_) {
            connected_ = true;
            ledger->operation_finished.connect(
                life(), [this](int64_t seq, bool ok, const std::string& message) { on_reply(seq, ok, message); });
        }
        if (!ledger->request("v33_lift_start", Variant{{"id", id}, {"up", up}})) {
            return false;
        }
        // A playing host runs the request at once: its answer is already in the profile.
        const auto* network = engine::find<V7Network>(get_tree());
        if (network != nullptr && network->active() && network->multiplayer.is_server() &&
            !engine::bool_field(ledger->client_profile(), "last_ok", true)) {
            return false;
        }
    }
    // Set after the last refusal, so a failed start leaves no trip behind. A reply that arrives
    // during the request finds no trip and is dropped by on_reply, hence the look at last_ok
    // above.
    trip = next;
    // Marks the player as being carried. The physics step cancels the trip if this mark
    // disappears.
    player->set_meta("v33_lifting", true);
    player->velocity = glm::vec3(0.0f);
    player->aiming = false;
    game->say("Lift • 4 secunde");
    return true;
}

void QNV33Lift::on_reply(int64_t seq, bool ok, const std::string& /*message*/) {
    if (!trip) {
        return;
    }
    // An accepted start needs no action, as the trip is already running on the client; a refused
    // one is undone.
    if (seq == trip->start_seq && !ok) {
        cancel_trip();
    } else if (trip->finish_seq != 0 && seq == trip->finish_seq) {
        trip->committed = ok;
        // Back to 0 whether accepted or not. After a refusal committed stays false, so the next
        // physics step asks again.
        trip->finish_seq = 0;
    }
}

void QNV33Lift::cancel_trip(bool voluntary) {
    // The network is told when the rider chose to stop; other cancellations clear local state
    // alone.
    if (voluntary && game_context::online(*this)) {
        if (auto* network = engine::find<V7Network>(get_tree())) {
            network->cancel_elevator(id);
        }
    }
    // The trip goes before place_doors, which then sees no trip and opens the doors.
    trip.reset();
    if (QNPlayer* player = local_player(*this)) {
        player->remove_meta("v33_lifting");
        QNV46Elevator::clear_local(*player);
    }
    place_doors();
}

void QNV33Lift::_physics_process(double dt) {
    Game* game = game_context::game_of(*this);
    QNPlayer* player = local_player(*this);
    // A pause stops the trip's own clock, as t is not advanced.
    if (!trip || game == nullptr || game->paused) {
        return;
    }
    if (player == nullptr || !engine::to_bool(player->get_meta("v33_lifting"))) {
        cancel_trip();
        return;
    }
    // Begins the local ride once, on the first step where the player does not carry this state
    // yet.
    if (!player->has_meta(std::string(QNV46Elevator::STATE))) {
        QNV46Elevator::local_begin(*player, *this, trip->from, true);
    }
    trip->t += dt;
    place_doors();
    if (trip->t < TIME) {
        // Holds the player at the starting anchor until TIME, so walking or falling cannot carry
        // them out of the cabin.
        player->set_global_position(glm::vec3(trip->from));
        player->velocity = glm::vec3(0.0f);
        return;
    }
    if (!trip->committed) {
        if (game_context::online(*this)) {
            auto* ledger = engine::find<V9World>(get_tree());
            // Asks when no finish of this trip is open and the ledger has no other request
            // waiting, so requests do not overlap.
            if (ledger != nullptr && trip->finish_seq == 0 && ledger->pending.is_null()) {
                // Stored before the request is sent, because on a playing host the answer can
                // arrive inside the call and on_reply must recognise it.
                trip->finish_seq =
                    engine::clamped_int(engine::field(ledger->client_profile(), "seq"), 0, INT64_MAX - 1, 0) + 1;
                if (!ledger->request("v33_lift_finish", Variant{{"id", id}})) {
                    // The request was not taken, so the mark is removed and a later step tries
                    // again.
                    trip->finish_seq = 0;
                }
            }
        } else {
            // Offline there is no one to ask, so the player is moved at once and the move counts
            // as done.
            player->set_global_position(glm::vec3(trip->to));
            QNV46Elevator::reset_fall(*player);
            trip->committed = true;
        }
    }
    // Ends when the doors have had time to open and the player really is at the far stop. The 1e-9
    // absorbs rounding in the summed steps, which could otherwise cost one more step.
    if (trip->t >= TIME + DOOR_SECONDS + 0.1 - 1e-9 &&
        QNV46Elevator::inside(glm::dvec3(player->global_position()), trip->to)) {
        QNV46Elevator::local_finish(*player, *this, trip->to);
        player->remove_meta("v33_lifting");
        player->velocity = glm::vec3(0.0f);
        trip.reset();
        place_doors();
        game->say("Lift • ușile sunt deschise");
        return;
    }
    // Gives up on a trip that did not end above, for example when the finish request keeps being
    // refused, so the player is not left held by the lift.
    if (trip->t >= QNV46Elevator::MAX_TICKET_SECONDS) {
        cancel_trip();
        game->say("Elevator unavailable. Please try again.");
    }
}

// Returns an empty string when the request is accepted, else the text for the player. The era, map
// and id are checked here for both kinds; the start and finish functions then apply their own
// rules.
std::string QNV33Lift::server_request(engine::SceneTree& tree, int peer, Variant& account, const std::string& kind,
                                      const Variant& data) {
    const int64_t era = engine::int_field(account, "era", -1);
    if ((era != PRESENT && era != FUTURE) || QNV26Maps::peer_key(QNV26Maps::session(tree), peer) != "world") {
        return PRESENT_ONLY;
    }
    const Variant& field = engine::field(data, "id");
    // An id that is not text is treated as empty and goes through the same lookup as any other.
    const std::string id = field.is_string() ? engine::to_text(field) : "";
    if (!known(id)) {
        return UNAVAILABLE;
    }
    if (kind == "v33_lift_start") {
        // A request that does not give a direction is taken as going up.
        return start_server(tree, peer, account, id, engine::bool_field(data, "up", true));
    }
    if (kind == "v33_lift_finish") {
        return finish_server(tree, peer, account, id);
    }
    return UNAVAILABLE;
}
