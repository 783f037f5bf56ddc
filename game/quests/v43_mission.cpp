// QNV43Mission — the run record's rules (creation, reward, leaving, placement at login) and the client's views of
// a run: the arena, its return rift and menu, the objective line, the aim assist and the solo-rift portals.
#include "game/quests/v43_mission.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/crypto.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/image/color.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/ui/box_container.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/geometry/visual.h"
#include "game/items/v38_economy.h"
#include "game/online/v44_solo_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/rift.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace QNV43Mission {

namespace {

// Health grows linearly with the era: in era 2 a guard has 85 + 2 × 5 = 95 and the boss 400 + 2 ×
// 25 = 450.
constexpr double GUARD_HP = 85.0;
constexpr double GUARD_HP_PER_ERA = 5.0;
constexpr double BOSS_HP = 400.0;
constexpr double BOSS_HP_PER_ERA = 25.0;
constexpr std::array<glm::dvec3, GUARDS> GUARD_POINTS{
    {{-7.0, 0.17, -3.0}, {7.0, 0.17, -3.0}, {-7.0, 0.17, -11.0}, {7.0, 0.17, -11.0}}};
constexpr glm::dvec3 BOSS_POINT{0.0, 0.17, -20.0};
constexpr double LEAVE_LEAST_HP = 30.0;
constexpr double INWARD = 3.0;
constexpr size_t INSTANCE_BYTES = 16;
// The aim assist: a candidate farther than this must also lie within the cone in front.
constexpr double AIM_CLOSE = 3.3;
// A cosine of 0.6 is a half-angle of about 53 degrees to either side of the heading.
constexpr double AIM_COSINE = 0.6;

// Prefers the running tree's clock and falls back to the system clock, so the run rules also work
// without a tree.
double now_seconds() {
    const engine::SceneTree* tree = engine::SceneTree::current();
    return tree != nullptr ? tree->clock().unix_time() : engine::SystemClock().unix_time();
}

// Clamped to the range of TITLES, so a damaged record still yields an era that can be used as an
// index.
int64_t era_of_run(const Variant& run) {
    return engine::clamped_int(engine::field(run, "era"), 0, static_cast<int64_t>(TITLES.size()) - 1, 0);
}

// Positions are stored as a plain [x, y, z] array, the form that the finite_vec3 reads in this
// file take back.
Variant point(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

Variant enemy(const std::string& id, bool boss, double hp, const glm::dvec3& at) {
    return Variant{{"id", id}, {"boss", boss}, {"hp", hp}, {"max_hp", hp}, {"pos", point(at)}, {"next_attack", 0}};
}

// The point p lies within the era's division (its centre within the division's radius).
bool within_division(const glm::dvec3& p, int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    if (row == nullptr) {
        return false;
    }
    // Only x and z are compared, so the height of the point does not matter.
    const glm::dvec2 offset(p.x - row->center.x, p.z - row->center.z);
    return glm::length(offset) <= QNV39Nexus::RADIUS;
}

// Where a leaving player lands: the stored return point, or 3 m from the division's solo rift toward the Nexus
// centre when that point is lost or lies outside the division.
glm::dvec3 return_point(const Variant& run, int64_t era) {
    const std::optional<glm::dvec3> stored = engine::finite_vec3(engine::field(run, "return_position"));
    if (stored && within_division(*stored, era)) {
        return *stored;
    }
    const glm::dvec3 rift(portal(era));
    // Example: a rift at x 30, z 40 is 50 m from the centre, so the inward unit vector is (-0.6,
    // 0, -0.8) and the player lands at x 28.2, z 37.6, at the rift's own height.
    glm::dvec3 inward(-rift.x, 0.0, -rift.z);
    const double length = glm::length(inward);
    // portal gives the origin for an unknown division; the length test avoids dividing by zero
    // there and returns the rift's point itself.
    return length > 1e-9 ? rift + inward / length * INWARD : rift;
}

// Without a world the result refers to a static empty object, so callers can keep the reference
// and read fields from it without a null test.
const Variant& local_profile(const engine::SceneTree* tree = engine::SceneTree::current()) {
    static const Variant none = Variant::object();
    const auto* world = engine::find<V9World>(tree);
    return world != nullptr ? world->profile : none;
}

// The pattern must hold exactly one %lld and no other conversion; text beyond 255 bytes is cut
// off.
std::string with_number(const char* pattern, int64_t n) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<long long>(n));
    return text;
}

} // namespace

// A non-empty instance is the one sign of a running mission; leave ends the run by replacing the
// record with an empty object.
bool active(const Variant& a) {
    return !engine::text_field(engine::field(a, "v43_mission"), "instance").empty();
}

// enter writes no mode, so a run it created does not count as being in a room, even if a room code
// is still on the account.
bool in_room(const Variant& a) {
    return active(a) && !engine::text_field(engine::field(a, "v43_mission"), "mode").empty() &&
           !engine::text_field(a, "v44_room_code").empty();
}

// The point is in world coordinates: 3 m from the division's centre along its direction and 9 m
// along its side. An unknown era gives the origin.
glm::vec3 portal(int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    if (row == nullptr) {
        return glm::vec3(0.0f);
    }
    const glm::vec3 d = QNV39Nexus::direction(era);
    return row->center + d * 3.0f + QNV39Nexus::side(era) * 9.0f;
}

// Summarises the account without changing it. During a run the Nexus division is the one to return
// to, with -1 for an unusable value; on the Nexus map it is derived from the position; elsewhere
// it stays CENTRAL.
Variant context(const Variant& a) {
    const Variant& run = engine::field(a, "v43_mission");
    const bool running = active(a);
    const std::string map = engine::text_field(a, "v32_map", "world");
    int64_t nexus = QNV39Nexus::CENTRAL;
    if (running) {
        nexus = engine::clamped_int(engine::field(run, "return_era"), -1, 5, -1);
    } else if (map == "nexus") {
        if (const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(a, "position"))) {
            nexus = QNV39Nexus::hub_at(*at);
        }
    }
    // allowed is given a copy, so the caller's record stays as it was whatever that check does to
    // its argument.
    Variant copy = a;
    // No rift opens during a run. The nexus >= 0 test comes before allowed, so a negative division
    // never reaches it.
    const bool open = !running && nexus >= 0 && QNV32Profile::allowed(copy, nexus);
    const Variant& rifts = engine::field(a, "discovered_rifts");
    return Variant{{"era", engine::clamped_int(engine::field(a, "era"), 0, 5, 0)},
                   {"nexus", nexus},
                   {"space", running ? "online" : (map == "nexus" ? "nexus" : "online_world")},
                   {"instance", running ? engine::text_field(run, "instance") : ""},
                   {"mission", running ? engine::text_field(run, "id") : ""},
                   {"return_position", running && engine::field(run, "return_position").is_array()
                                           ? engine::field(run, "return_position")
                                           : Variant::array()},
                   {"rift_available", open},
                   {"unlocked_eras", rifts.is_array() ? rifts : Variant::array({0})}};
}

// Guards come first, with their index as id, and the boss last. The era is clamped here as well
// because the function can be called without enter.
Variant enemies(int64_t era) {
    era = std::clamp<int64_t>(era, 0, static_cast<int64_t>(TITLES.size()) - 1);
    Variant rows = Variant::array();
    const double guard = GUARD_HP + GUARD_HP_PER_ERA * static_cast<double>(era);
    for (size_t i = 0; i < GUARD_POINTS.size(); ++i) {
        rows.push_back(enemy(std::to_string(i), false, guard, GUARD_POINTS[i]));
    }
    rows.push_back(enemy("boss", true, BOSS_HP + BOSS_HP_PER_ERA * static_cast<double>(era), BOSS_POINT));
    return rows;
}

// Replaces any earlier run record whole, so kills, flags and enemies start fresh. The origin is
// stored unchecked; leave decides later whether it still lies inside the division.
void enter(Variant& a, int64_t era, const glm::dvec3& origin) {
    era = std::clamp<int64_t>(era, 0, static_cast<int64_t>(TITLES.size()) - 1);
    a["v43_mission"] = Variant{{"id", "rift_" + std::to_string(era)},
                               {"instance", "online_" + engine::to_hex(engine::secure_random_bytes(INSTANCE_BYTES))},
                               {"era", era},
                               {"return_era", era},
                               {"return_position", point(origin)},
                               {"phase", "guards"},
                               {"kills", 0},
                               {"boss", false},
                               {"rewarded", false},
                               {"enemies", enemies(era)},
                               {"started", now_seconds()}};
    // The player moves into the arena in the same step: era and position change together, and the
    // mount and vehicle ids are cleared so that neither is carried into the run.
    a["v39_checkpoint"] = era;
    a["era"] = era;
    a["position"] = point(glm::dvec3(SPAWN));
    a["v26_mount_id"] = "";
    a["v33_vehicle_id"] = "";
}

namespace {

// Keeps at most MAX_RECEIPTS, dropping the oldest (first stored) ones.
void store_receipt(Variant& a, const std::string& instance, const Variant& receipt) {
    Variant& receipts = records::object_at(a, "v43_rewards");
    // The new receipt is stored before the trimming, so it counts towards the limit. One receipt
    // too many gives skip = 1, and the first entry in the map's order is left out of the rebuilt
    // map.
    receipts[instance] = receipt;
    if (receipts.size() <= MAX_RECEIPTS) {
        return;
    }
    Variant kept = Variant::object();
    size_t skip = receipts.size() - MAX_RECEIPTS;
    for (const auto& [key, value] : receipts.items()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        kept[key] = value;
    }
    receipts = std::move(kept);
}

void complete(Variant& run) {
    run["rewarded"] = true;
    run["phase"] = "complete";
}

} // namespace

// Pays a run at most once: the boss must be down and the run not yet rewarded, and the instance
// must have no receipt. True is returned only by the call that pays.
bool claim(Variant& a) {
    if (!active(a)) {
        return false;
    }
    Variant& run = a["v43_mission"];
    if (!engine::bool_field(run, "boss") || engine::bool_field(run, "rewarded")) {
        return false;
    }
    const std::string instance = engine::text_field(run, "instance");
    // A receipt for this instance means the reward was already paid even though the run record
    // does not say so; the run is marked complete and nothing is credited again.
    if (engine::field(engine::field(a, "v43_rewards"), instance).is_object()) {
        complete(run);
        return false;
    }
    // The id and instance are held as copies, because the writes below can add keys to the account
    // and move its members, leaving the run reference stale.
    const std::string id = engine::text_field(run, "id");
    store_receipt(a, instance, Variant{{"mission", id}, {"era", era_of_run(run)}, {"time", now_seconds()}});
    V38Economy::credit(a, REWARD_COINS);
    QNV32Profile::award(a, REWARD_XP, "mission");
    V38Economy::add_resource(a, "crystal", REWARD_CRYSTAL);
    engine::add_clamped(records::object_at(a, "v47_stats"), "bosses", 1, 0, records::MAX_COUNTER);
    engine::add_clamped(records::object_at(a, "v43_completed"), id, 1, 0, records::MAX_COUNTER);
    V38Economy::activity(a, "quest", instance);
    // The run is looked up afresh for the same reason, instead of going through the earlier
    // reference.
    complete(a["v43_mission"]);
    return true;
}

void leave(Variant& a) {
    // Taken as a copy: the record is replaced by an empty object below, and the return era and
    // point must be read from the old one.
    const Variant run = engine::field(a, "v43_mission");
    const int64_t era = engine::clamped_int(engine::field(run, "return_era"), 0, 5, 0);
    const glm::dvec3 p = return_point(run, era);
    a["v43_mission"] = Variant::object();
    a["v32_map"] = "nexus";
    // On the Nexus map the era is set to 0; the division the player came from survives in
    // v39_checkpoint.
    a["era"] = 0;
    a["v39_checkpoint"] = era;
    a["position"] = point(p);
    // A player who leaves with 12 HP, or with none, gets 30; one with 80 keeps 80.
    a["hp"] = std::max(LEAVE_LEAST_HP, engine::float_field(a, "hp", 100.0));
    // The Nexus floor is ground everywhere inside a division, so the return point is the last safe one.
    a["v42_safe"] = Variant{{"map", "nexus"}, {"era", 0}, {"position", point(p)}};
}

// Does nothing outside a run. Within one, a stored position inside the arena bounds keeps its x
// and z, and any other becomes the spawn point. The height is reset to the spawn's in both cases,
// so a player who logged out in mid-air starts on the floor.
void reconnect(Variant& a) {
    if (!active(a)) {
        return;
    }
    const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(a, "position"));
    glm::dvec3 p(SPAWN);
    if (at && std::abs(at->x) <= LIMIT && std::abs(at->z) <= LIMIT && at->y >= 0.0 && at->y <= TOP) {
        p = *at;
    }
    a["era"] = era_of_run(engine::field(a, "v43_mission"));
    a["position"] = point({p.x, SPAWN.y, p.z});
}

bool targetable(const Variant& run, const Variant& enemy) {
    // The negated comparison also turns down a NaN health value, which a plain <= 0 test would let
    // through.
    if (!(engine::float_field(enemy, "hp") > 0.0)) {
        return false;
    }
    // The boss cannot be targeted until the kill count has reached GUARDS.
    return !engine::bool_field(enemy, "boss") || engine::int_field(run, "kills") >= GUARDS;
}

// Expects an enemy that targetable accepts, as that is not tested here. The enemy may be a row
// inside the account, so it is not touched again once claim has run, which can add keys.
void strike(Variant& a, Variant& enemy, double damage) {
    const double hp = engine::float_field(enemy, "hp");
    // Negative or non-finite damage counts as 0, and health stops at 0: 30 HP hit for 45 leaves 0,
    // not -15.
    enemy["hp"] = std::max(0.0, hp - (std::isfinite(damage) ? std::max(0.0, damage) : 0.0));
    if (engine::float_field(enemy, "hp") > 0.0) {
        return;
    }
    Variant& run = a["v43_mission"];
    if (engine::bool_field(enemy, "boss")) {
        // Must be set before claim, which refuses a run whose boss flag is still false.
        run["boss"] = true;
        claim(a);
        return;
    }
    // The stored count is clamped before and after the increment, so it cannot pass GUARDS. The
    // phase follows from it and turns to "boss" with the last guard.
    const int64_t kills = std::min<int64_t>(GUARDS, engine::clamped_int(engine::field(run, "kills"), 0, GUARDS, 0) + 1);
    run["kills"] = kills;
    run["phase"] = kills >= GUARDS ? "boss" : "guards";
}

// ---- Client views

void build(QNWorld& w) {
    if (w.zone == nullptr) {
        return;
    }
    const Variant& profile = local_profile();
    const QNV39Nexus::Division* row = QNV39Nexus::division(engine::int_field(profile, "era", -1));
    const Color tint = Color::hex(row != nullptr ? row->color : "99aaff");
    auto* root = w.zone->add_new<engine::Node3D>("PrivateMission");
    // The slab is 1 m thick and centred at -0.33, so its top is at 0.17, the height at which the
    // guards and the boss are placed. The pillars, 6 m tall and centred at 3.17, start there too.
    w.solid({0.0f, -0.33f, 0.0f}, {64.0f, 1.0f, 64.0f}, tint, false);
    const Color wall = tint.darkened(0.65f);
    // Each pass adds one wall on the x side and one on the z side; at 1 m thick, their inner faces
    // are 30.5 m from the middle.
    for (const float s : {-31.0f, 31.0f}) {
        w.solid({s, 3.0f, 0.0f}, {1.0f, 6.0f, 64.0f}, wall);
        w.solid({0.0f, 3.0f, s}, {64.0f, 6.0f, 1.0f}, wall);
    }
    const Color pillar = tint.darkened(0.4f);
    for (const float x : {-25.0f, 25.0f}) {
        for (const float z : {-24.0f, -10.0f, 4.0f, 18.0f}) {
            QNVisual::mesh(root, "cylinder", {x, 3.17f, z}, {1.4f, 6.0f, 1.4f}, pillar);
            QNVisual::ball(root, {x, 6.6f, z}, glm::vec3(0.9f), tint, 1.2f);
        }
    }
    auto* rift = root->add_new<QNRift>();
    rift->name = "V43ReturnRift";
    rift->override_color = tint;
    rift->set_position(glm::vec3(EXIT));
    QNVisual::label(rift, RETURN_TEXT, {0.0f, 5.5f, 0.0f}, Color::white(), 23);
    w.interactables.push_back(
        {engine::NodeRef<engine::Node3D>(rift), Variant{{"type", "v43_exit"}, {"text", RETURN_TEXT}}});
}

void render_portal(QNWorld& w, engine::Node3D& root, int64_t era) {
    const QNV39Nexus::Division* row = QNV39Nexus::division(era);
    if (row == nullptr) {
        return;
    }
    const glm::vec3 d = QNV39Nexus::direction(era);
    auto* rift = root.add_new<QNRift>();
    rift->name = "MissionRift_" + std::to_string(era);
    rift->override_color = Color::hex(row->color);
    // portal gives a world position, and subtracting the centre makes it local, so root must stand
    // at the division's centre.
    rift->set_position(portal(era) - row->center);
    // Yaw that turns the rift's local +Z axis to the division's direction.
    rift->set_rotation({0.0f, std::atan2(d.x, d.z), 0.0f});
    engine::Label3D* title =
        QNVisual::label(rift, TITLES[static_cast<size_t>(era)], {0.0f, 6.0f, 0.0f}, Color::hex(row->color), 24);
    title->visibility_range_end = 60.0f;
    engine::Label3D* line =
        QNVisual::label(rift, "SOLO RIFT — RETURN TO THIS ERA", {0.0f, 5.2f, 0.0f}, Color::white(), 17);
    line->visibility_range_end = 35.0f;
    w.interactables.push_back({engine::NodeRef<engine::Node3D>(rift),
                               Variant{{"type", "v43_rift"}, {"era", era}, {"text", "CONTINUE SOLO"}}});
}

void exit_menu() {
    auto* game = engine::find<Game>();
    auto* ui = game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
    if (ui == nullptr) {
        return;
    }
    ui->open_modal(RETURN_TEXT, "Confirmed rewards are saved. Leaving before victory abandons your participation.",
                   "v44_exit");
    // The body is tested after opening, since the button needs it as its parent.
    if (!ui->body) {
        return;
    }
    ui->button(
        ui->body.get(), RETURN_TEXT,
        [ui] {
            // The button only sends the request and closes the modal; the local profile is not
            // changed here.
            if (auto* ledger = engine::find<V9World>()) {
                ledger->request("v44_return");
            }
            ui->clear_modal();
        },
        {420.0f, 50.0f}, true);
}

// The order of the tests matters: an arena run shows its score whatever its phase, and a rewarded
// run reads as complete before its phase is looked at.
std::string objective() {
    const Variant& profile = local_profile();
    const Variant& run = engine::field(profile, "v43_mission");
    if (engine::text_field(run, "mode") == "arena") {
        return with_number("MULTIPLAYER ARENA • Score: %lld", engine::int_field(profile, "v44_arena_score"));
    }
    if (engine::bool_field(run, "rewarded")) {
        return "ONLINE MISSION COMPLETE • REWARD SAVED\nReturn to the Online House.";
    }
    if (engine::text_field(run, "phase") == "boss") {
        return std::string("BOSS • ") + BOSSES[static_cast<size_t>(era_of_run(run))];
    }
    return with_number("ONLINE MISSION • Guards: %lld / 4", engine::clamped_int(engine::field(run, "kills"), 0, 4, 0));
}

// Returns the nearest allowed target, or a point with infinite coordinates when there is none, so
// the caller must test for a finite result before using it.
glm::vec3 aim(const QNPlayer& player, double range_limit) {
    const glm::vec3 at = player.global_position();
    const glm::vec3 forward = QNPlayer::heading_forward(player.yaw);
    const glm::vec3 flat_forward = glm::normalize(glm::vec3(forward.x, 0.0f, forward.z));
    double best = range_limit;
    glm::vec3 chosen(std::numeric_limits<float>::infinity());
    auto consider = [&](const glm::vec3& candidate) {
        const glm::vec3 to = candidate - at;
        const double distance = glm::length(to);
        // best starts at the range limit and shrinks with each accepted candidate, so one
        // comparison covers both range and nearness. On a tie the later candidate wins, and a NaN
        // distance is dropped.
        if (!(distance <= best)) {
            return;
        }
        const glm::vec3 flat(to.x, 0.0f, to.z);
        const float flat_length = glm::length(flat);
        // Up to 3.3 m any direction is accepted. Farther away, the flattened angle counts: at 5 m
        // a target 45 degrees off passes (0.71), one 60 degrees off fails (0.5). A distant target
        // straight above or below has no flat direction and is refused before the division.
        if (distance > AIM_CLOSE && (flat_length < 1e-6f || glm::dot(flat / flat_length, flat_forward) < AIM_COSINE)) {
            return;
        }
        best = distance;
        chosen = candidate;
    };
    const Variant& profile = local_profile(player.get_tree());
    const Variant& run = engine::field(profile, "v43_mission");
    if (engine::text_field(run, "mode") == "arena") {
        const auto* network = engine::find<V7Network>(player.get_tree());
        const std::string instance = engine::text_field(run, "instance");
        const int64_t era = engine::int_field(profile, "era");
        for (const auto& [peer, row] : network != nullptr ? network->players : std::map<int, Variant>{}) {
            // Skips the local player, and keeps only rows on the same map, era and instance, so
            // players of other runs are not picked.
            if (peer != network->multiplayer.get_unique_id() && engine::text_field(row, "map") == MAP &&
                engine::int_field(row, "era") == era && engine::text_field(row, "instance") == instance) {
                // Aims 1 m above the stored position, as is done for the run's enemies below.
                consider(engine::to_vec3(engine::field(row, "position")) + glm::vec3(0.0f, 1.0f, 0.0f));
            }
        }
        return chosen;
    }
    const Variant& rows = engine::field(run, "enemies");
    for (size_t i = 0; rows.is_array() && i < rows.size(); ++i) {
        // A row without a finite position is passed over, and so is the boss while guards remain,
        // so the assist does not pull towards something that cannot be targeted yet.
        if (const std::optional<glm::dvec3> p = engine::finite_vec3(engine::field(rows[i], "pos"));
            p && targetable(run, rows[i])) {
            consider(glm::vec3(*p) + glm::vec3(0.0f, 1.0f, 0.0f));
        }
    }
    return chosen;
}

void menu(int64_t era) {
    QNV44Solo::menu(era);
}

} // namespace QNV43Mission
