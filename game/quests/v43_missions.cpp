// V43Missions — the server's side of a private run (its request kinds, placement at login, weapon attacks, spell
// hits, safe recovery, the enemies' 0.2 s turn) and the client's enemy figures.
#include "game/quests/v43_missions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/v22_spells.h"
#include "game/geometry/visual.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/player/avatar.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v18_raid_standin.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

Variant point(const glm::dvec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

// Limits a stored time to half the int64 range, so that subtracting it from the current time
// cannot overflow even when the record holds an extreme value. The fallback is 0, which reads as
// long ago.
int64_t time_ms(const Variant& row, const char* key) {
    return engine::clamped_int(engine::field(row, key), INT64_MIN / 2, INT64_MAX / 2, 0);
}

// Distance in the horizontal plane.
double flat_distance(const glm::dvec3& a, const glm::dvec3& b) {
    return glm::length(glm::dvec2(a.x - b.x, a.z - b.z));
}

} // namespace

// Tells the authoritative process from the others. Every process runs _process, but only one that
// passes this test may move enemies or change accounts.
bool V43Missions::serving() const {
    const auto* net = engine::find<V7Network>(get_tree());
    return net != nullptr && net->active() && net->multiplayer.is_server();
}

// Prefers the scene tree's clock, so cooldowns, slows and strike gaps follow the same time as the
// rest of the tree, and falls back to the system clock when the node is outside a tree.
int64_t V43Missions::now_ms() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().unix_time_ms() : engine::SystemClock().unix_time_ms();
}

Variant* V43Missions::account(int peer) const {
    auto* world = engine::find<V9World>(get_tree());
    return world != nullptr ? world->account(peer) : nullptr;
}

// The pointer leads into the network's own player table, so writes through it change the live row,
// and it must not be kept beyond that entry's life.
Variant* V43Missions::player_row(int peer) const {
    auto* net = engine::find<V7Network>(get_tree());
    if (net == nullptr) {
        return nullptr;
    }
    const auto found = net->players.find(peer);
    return found != net->players.end() ? &found->second : nullptr;
}

bool V43Missions::persist() const {
    auto* world = engine::find<V9World>(get_tree());
    return world != nullptr && world->persist();
}

void V43Missions::send_profile(int peer) const {
    if (auto* world = engine::find<V9World>(get_tree())) {
        world->send_profile(peer);
    }
}

// Broadcasts the move with the peer's id as the first argument. It does not touch the account, so
// callers set the stored position themselves.
void V43Missions::warp(int peer, const glm::dvec3& to) const {
    if (auto* net = engine::find<V7Network>(get_tree())) {
        net->_broadcast("_warp_player", Variant::array({peer, point(to)}));
    }
}

// Entering is refused outright, and leaving is the one kind that changes anything. The account is
// altered in place; this method neither saves it nor sends a profile.
std::string V43Missions::mutate(int peer, Variant& a, const std::string& kind, const Variant& data) {
    if (kind == "v43_enter") {
        return ENTER_REFUSED;
    }
    if (kind != "v43_exit") {
        return UNKNOWN;
    }
    // The room test comes before the run test, so a room member's exit goes to the room service as
    // "v44_return" and the individual run's checks below never apply to it.
    if (QNV43Mission::in_room(a)) {
        return get_tree()->service<V44Rooms>().mutate(peer, a, "v44_return", data);
    }
    if (!QNV43Mission::active(a)) {
        return NO_RUN;
    }
    const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(a, "position"));
    // A missing or non-finite position counts as too far. The limit is inclusive: SPAWN at z 17 is
    // exactly 5 from EXIT at z 22, so a player still standing at the start may leave.
    if (!at || glm::distance(*at, glm::dvec3(QNV43Mission::EXIT)) > EXIT_REACH) {
        return TOO_FAR;
    }
    QNV43Mission::leave(a);
    return "";
}

void V43Missions::reconnect(Variant& a) {
    QNV43Mission::reconnect(a);
}

// Works in two stages: every check and the choice of target come first, then cooldown, stamina,
// ammunition and damage are applied together and saved. An attack that finds no target therefore
// costs nothing.
void V43Missions::attack(int peer, const std::string& weapon, const glm::vec3& aim) {
    Variant* a = account(peer);
    Variant* row = player_row(peer);
    if (a == nullptr || row == nullptr) {
        return;
    }
    if (QNV43Mission::in_room(*a)) {
        get_tree()->service<V44Rooms>().attack(peer, weapon, aim);
        return;
    }
    // Missing hp counts as 100. The negated comparison also turns away a NaN hp, which a plain "<=
    // 0" test would let through.
    if (!QNV43Mission::active(*a) || !engine::finite(aim) || !(engine::float_field(*a, "hp", 100.0) > 0.0)) {
        return;
    }
    const auto* game = engine::find<Game>(get_tree());
    const auto* net = engine::find<V7Network>(get_tree());
    const Variant& data = game != nullptr ? engine::field(engine::field(game->data, "weapons"), weapon) : Variant();
    const int64_t carried = engine::int_field(*row, "weapon", -1);
    // The weapon must have a data entry, be owned by the account and be the one the network row
    // says is in hand. The index is range-checked before it is used on WEAPONS, and -1 stands for
    // no weapon.
    if (!data.is_object() || !records::holds(engine::field(*a, "weapons"), weapon) || carried < 0 ||
        static_cast<size_t>(carried) >= net->WEAPONS.size() || net->WEAPONS[static_cast<size_t>(carried)] != weapon) {
        return;
    }
    auto& raid = get_tree()->service<V18Raid>();
    // Hands the row's current action to the raid service before the combat record is read, so the
    // cooldown and stamina checks below see the record as that call leaves it.
    raid.accept_action(peer, static_cast<int>(engine::clamped_int(engine::field(*row, "action"), 0, 255, 0)));
    Variant& combat = raid.combat[peer];
    const int64_t now = now_ms();
    const double cooldown = std::clamp(engine::float_field(data, "cooldown", 0.5), 0.0, 10.0);
    const double stamina_cost = std::clamp(engine::float_field(data, "stamina"), 0.0, 100.0);
    // The cooldown is in seconds and the stored time in milliseconds: 0.5 blocks another attack
    // for 500 ms. A record without stamina counts as 0 and passes only for a weapon that costs
    // none.
    if (now - time_ms(combat, "last_attack") < static_cast<int64_t>(cooldown * 1000.0) ||
        engine::float_field(combat, "stamina") < stamina_cost) {
        return;
    }
    const std::optional<glm::dvec3> at = engine::finite_vec3(engine::field(*row, "position"));
    if (!at) {
        return;
    }
    const bool melee = engine::text_field(data, "type") == "melee";
    // The slack is added before the cap: a range of 2 reaches 2.5, while a range of 40 is held to
    // 35.
    const double reach =
        std::min(MOST_REACH, std::clamp(engine::float_field(data, "range", 2.0), 0.0, 1000.0) + RANGE_SLACK);
    Variant& run = (*a)["v43_mission"];
    Variant& enemies = run["enemies"];
    // Picks the nearest eligible enemy by shrinking best with each match. Since the comparison is
    // inclusive, the later row wins a tie.
    int target = -1;
    double best = reach;
    for (size_t i = 0; enemies.is_array() && i < enemies.size(); ++i) {
        const std::optional<glm::dvec3> p = engine::finite_vec3(engine::field(enemies[i], "pos"));
        if (!p || !QNV43Mission::targetable(run, enemies[i])) {
            continue;
        }
        const double d = glm::distance(*p, *at);
        const glm::dvec3 chest = *p + glm::dvec3(0.0, 1.0, 0.0);
        // Melee ignores the aim point and takes whoever is nearest. Other weapons also need the
        // aim to lie within 2.3 of a point 1 above the enemy's position.
        if (d <= best && (melee || glm::distance(chest, glm::dvec3(aim)) <= AIM_TOLERANCE)) {
            best = d;
            target = static_cast<int>(i);
        }
    }
    const std::string ammo = engine::text_field(data, "ammo");
    if (target < 0 || (!ammo.empty() && records::held(*a, ammo) <= 0)) {
        return;
    }
    // The account and the combat record live in different places, so both are kept. A failed save
    // must undo the cooldown and stamina as well as the damage and ammunition.
    const Variant kept = *a;
    const Variant kept_combat = combat;
    combat["last_attack"] = now;
    combat["stamina"] = engine::float_field(combat, "stamina") - stamina_cost;
    if (!ammo.empty()) {
        engine::add_clamped(records::object_at(*a, "inventory"), ammo, -1, 0, records::MAX_ITEM_COUNT);
    }
    // Looks the row up afresh by index, because the inventory change above has modified the
    // account since the target was chosen.
    Variant& struck = (*a)["v43_mission"]["enemies"][static_cast<size_t>(target)];
    QNV43Mission::strike(*a, struck, std::clamp(engine::float_field(data, "damage"), 0.0, 100000.0));
    if (!persist()) {
        *a = kept;
        combat = kept_combat;
        return;
    }
    send_profile(peer);
}

// Returns whether the pulse struck something, not whether it was saved: a failed save restores the
// account and still returns true.
bool V43Missions::spell(int peer, const SpellJob& job, double damage, double radius) {
    Variant* a = account(peer);
    if (a == nullptr) {
        return false;
    }
    if (QNV43Mission::in_room(*a)) {
        return get_tree()->service<V44Rooms>().spell(peer, job.id, damage, radius);
    }
    // The job carries the instance it was cast in, so a spell still pending from an earlier run
    // cannot hurt the enemies of the current one.
    if (!QNV43Mission::active(*a) || job.instance != engine::text_field(engine::field(*a, "v43_mission"), "instance") ||
        !engine::finite(job.at)) {
        return false;
    }
    const Variant kept = *a;
    const std::string behaviour = QNV22Spells::behavior(job.id);
    const bool slows = behaviour == "v22_frost" || behaviour == "v22_tornado";
    const int limit = QNV22Spells::target_limit(job);
    const double until = static_cast<double>(now_ms()) / 1000.0 + SLOW_SECONDS;
    Variant& run = (*a)["v43_mission"];
    int hits = 0;
    // The limit counts enemies struck, not rows visited. When more are in range than it allows,
    // array order decides which are hit, not distance.
    for (size_t i = 0; run["enemies"].is_array() && i < run["enemies"].size() && hits < limit; ++i) {
        Variant& enemy = (*a)["v43_mission"]["enemies"][i];
        const std::optional<glm::dvec3> p = engine::finite_vec3(engine::field(enemy, "pos"));
        // Eligibility is read again for each row, after earlier strikes have taken effect. If the
        // fourth guard falls in this pulse, a boss row further along can be hit by the same pulse.
        if (!p || !QNV43Mission::targetable((*a)["v43_mission"], enemy) ||
            !(glm::distance(*p, glm::dvec3(job.at)) <= radius + 1.0)) {
            continue;
        }
        if (slows) {
            enemy["slow_until"] = until;
        }
        QNV43Mission::strike(*a, enemy, damage);
        ++hits;
    }
    if (hits == 0) {
        return false;
    }
    if (!persist()) {
        *a = kept;
        return true;
    }
    send_profile(peer);
    return true;
}

// True tells the caller that the request belongs to a run, even when the gap has not passed or the
// save failed. The player is warped only after the new position is saved.
bool V43Missions::recover(int peer) {
    Variant* a = account(peer);
    Variant* row = player_row(peer);
    if (a == nullptr || !QNV43Mission::active(*a)) {
        return false;
    }
    const int64_t now = now_ms();
    // With no earlier recovery on record the default lies far in the past, so the first request
    // passes the gap check.
    const int64_t last = row != nullptr ? engine::int_field(*row, "v43_recover_ms", -10000) : -10000;
    if (now - last < RECOVER_GAP_MS) {
        return true;
    }
    // Stamped before the save, so a failed attempt also starts the 5 s gap. The stamp sits on the
    // network row, not in the account, and the rollback below leaves it alone.
    if (row != nullptr) {
        (*row)["v43_recover_ms"] = now;
    }
    const Variant kept = *a;
    (*a)["position"] = point(glm::dvec3(QNV43Mission::SPAWN));
    if (!persist()) {
        *a = kept;
        return true;
    }
    send_profile(peer);
    warp(peer, QNV43Mission::SPAWN);
    return true;
}

// Moves and strikes for each targetable enemy in turn, changing the account in place. The caller
// keeps the copy needed for a rollback and handles a fallen player. Here now is in seconds, while
// the dodge time is compared in milliseconds.
bool V43Missions::enemy_turn(int peer, Variant& a, const glm::dvec3& player, double dt, double now) {
    auto& raid = get_tree()->service<V18Raid>();
    const auto combat = raid.combat.find(peer);
    const bool dodging = combat != raid.combat.end() &&
                         static_cast<double>(time_ms(combat->second, "dodge_until")) > static_cast<double>(now_ms());
    bool hit = false;
    Variant& run = a["v43_mission"];
    for (size_t i = 0; run["enemies"].is_array() && i < run["enemies"].size(); ++i) {
        Variant& enemy = a["v43_mission"]["enemies"][i];
        const std::optional<glm::dvec3> p = engine::finite_vec3(engine::field(enemy, "pos"));
        if (!p || !QNV43Mission::targetable(a["v43_mission"], enemy)) {
            continue;
        }
        const bool boss = engine::bool_field(enemy, "boss");
        const double d = flat_distance(*p, player);
        // The lower bound also keeps the division by d below away from zero. At 18 or more the
        // enemy stays where it is.
        if (d > NEAREST && d < SIGHT) {
            const double speed =
                engine::float_field(enemy, "slow_until") > now ? SLOWED_SPEED : (boss ? BOSS_SPEED : GUARD_SPEED);
            // Unit direction times the distance covered, capped at d so a long dt cannot carry the
            // enemy past the player. With dt 0.2 a guard moves 0.56, the boss 0.4 and a slowed
            // enemy 0.1.
            const glm::dvec2 step = glm::dvec2(player.x - p->x, player.z - p->z) / d * std::min(d, speed * dt);
            enemy["pos"] = point({p->x + step.x, QNV43Mission::SPAWN.y, p->z + step.y});
        }
        // Uses the distance from before the step: a guard at 2.5 closes to 1.94 this turn but can
        // strike only on the next.
        if (d < REACH && engine::float_field(enemy, "next_attack") <= now) {
            // The gap starts even when the player is dodging, so a dodge uses up the strike
            // instead of delaying it until the dodge ends.
            enemy["next_attack"] = now + (boss ? BOSS_STRIKE_GAP : GUARD_STRIKE_GAP);
            if (!dodging) {
                a["hp"] = std::max(0.0, engine::float_field(a, "hp", 100.0) - (boss ? BOSS_STRIKE : GUARD_STRIKE));
                hit = true;
            }
        }
    }
    return hit;
}

// Saves only on turns in which a player was hit; mere movement stays in memory and goes out with
// the profile. A run whose reward is paid is skipped, so its enemies stop acting.
void V43Missions::tick(double dt) {
    auto* net = engine::find<V7Network>(get_tree());
    if (net == nullptr || !std::isfinite(dt)) {
        return;
    }
    const double now = static_cast<double>(now_ms()) / 1000.0;
    for (auto& [peer, row] : net->players) {
        Variant* a = account(peer);
        if (a == nullptr || !QNV43Mission::active(*a) || QNV43Mission::in_room(*a) ||
            engine::bool_field(engine::field(*a, "v43_mission"), "rewarded")) {
            continue;
        }
        const std::optional<glm::dvec3> player = engine::finite_vec3(engine::field(row, "position"));
        if (!player) {
            continue;
        }
        // Taken before the enemies act, so a failed save also takes back their steps and strike
        // times, and that player gets no profile this turn.
        const Variant kept = *a;
        const double before = engine::float_field(*a, "hp", 100.0);
        if (enemy_turn(peer, *a, *player, dt, now)) {
            // A fallen player restarts at full health in the same run, and the enemies keep their
            // hp. For example, hp 6 struck by a guard drops to 0 and becomes 100 at SPAWN.
            if (engine::float_field(*a, "hp") <= 0.0) {
                (*a)["hp"] = 100.0;
                (*a)["position"] = point(glm::dvec3(QNV43Mission::SPAWN));
            }
            if (!persist()) {
                *a = kept;
                continue;
            }
            // The warp follows the save, so a client is not moved to a position that was then
            // rolled back.
            if (before > 0.0 && engine::float_field(*a, "hp") == 100.0) {
                warp(peer, QNV43Mission::SPAWN);
            }
        }
        send_profile(peer);
    }
}

void V43Missions::_process(double delta) {
    const auto* net = engine::find<V7Network>(get_tree());
    if (net == nullptr || !net->active()) {
        return;
    }
    // A negative or non-finite frame time adds nothing; a single NaN would otherwise stay in the
    // sum and spoil every later comparison.
    clock += std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    if (clock < UPDATE_SECONDS) {
        return;
    }
    // The whole gathered time is passed on instead of a fixed 0.2, so a slow frame of 1 s gives
    // one turn with dt 1 and enemies keep their speed.
    const double gathered = clock;
    clock = 0.0;
    if (serving()) {
        tick(gathered);
    }
    render();
}

// Draws from the local profile, not from server accounts, so figures change only as profiles
// arrive. Away from the mission map the actors are dropped, and they are built again on return.
void V43Missions::render() {
    auto* game = engine::find<Game>(get_tree());
    auto* w = game != nullptr ? dynamic_cast<QNWorld*>(game->world.get()) : nullptr;
    auto* ledger = engine::find<V9World>(get_tree());
    if (w == nullptr || w->zone == nullptr || w->map_key != QNV43Mission::MAP || ledger == nullptr) {
        actors.clear();
        return;
    }
    const Variant& run = engine::field(ledger->profile, "v43_mission");
    const Variant& rows = engine::field(run, "enemies");
    // Keeps the index within the six boss names whatever the profile holds.
    const int64_t era = std::clamp<int64_t>(engine::int_field(run, "era"), 0, 5);
    for (size_t i = 0; rows.is_array() && i < rows.size(); ++i) {
        const Variant& enemy = rows[i];
        const std::string id = engine::text_field(enemy, "id");
        const bool boss = engine::bool_field(enemy, "boss");
        const std::optional<glm::dvec3> p = engine::finite_vec3(engine::field(enemy, "pos"));
        if (id.empty() || !p) {
            continue;
        }
        Actor& actor = actors[id];
        // A figure is built once for each enemy id, at the enemy's exact position, so it does not
        // glide in from the origin. Later updates reuse it.
        if (!actor.node) {
            auto* node = w->zone->add_new<engine::Node3D>("V43Enemy_" + id);
            node->set_position(glm::vec3(*p));
            AvatarModel model = QNAvatar::create(node, true);
            QNAvatar::outfit(model, boss ? "knight" : "explorer", false);
            QNAvatar::weapon(model, boss ? "mace" : "sword");
            if (boss && model.rig) {
                model.rig->set_scale(glm::vec3(1.8f));
            }
            actor.node = engine::NodeRef<engine::Node3D>(node);
            actor.model = model;
            actor.label = engine::NodeRef<engine::Node3D>(
                QNVisual::label(node, "", {0.0f, 2.6f, 0.0f}, engine::Color::white(), 20));
        }
        engine::Node3D* node = actor.node.get();
        // Fallen enemies are hidden, not removed, and the boss stays hidden until the guards are
        // down.
        node->set_visible(QNV43Mission::targetable(run, enemy));
        const std::string name = boss ? QNV43Mission::BOSSES[static_cast<size_t>(era)] : QNV43Mission::GUARD_NAME;
        if (auto* label = dynamic_cast<engine::Label3D*>(actor.label.get())) {
            label->text = name + " • " + std::to_string(static_cast<int64_t>(engine::float_field(enemy, "hp"))) +
                          " / " + std::to_string(static_cast<int64_t>(engine::float_field(enemy, "max_hp")));
        }
        const glm::vec3 from = node->position();
        // Covers 35% of the remaining gap at each update, which smooths the jumps between
        // profiles: a gap of 1 becomes 0.65, then about 0.42.
        const glm::vec3 to = from + (glm::vec3(*p) - from) * 0.35f;
        node->set_position(to);
        // Turning and walking need a step above 0.1, meaning a gap of roughly 0.29 or more. Below
        // that the figure keeps its heading, so tiny corrections do not make it spin.
        if (glm::distance(from, to) > 0.1f) {
            if (engine::Node3D* rig = actor.model.rig.get()) {
                rig->set_rotation({0.0f, std::atan2(to.x - from.x, to.z - from.z), 0.0f});
            }
            actor.phase += 0.5;
            QNAvatar::animate(actor.model, static_cast<float>(actor.phase), 1.0f);
        }
    }
}
