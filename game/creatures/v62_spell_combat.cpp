// QNV62SpellCombat — the server's cast of a staff spell (its checks, payment, commit with rollback, the
// announcement and the jobs), the jobs' waits, the beam's rays, and the academy request of a client.
#include "game/creatures/v62_spell_combat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_magic.h"
#include "game/items/economy_visuals.h"
#include "game/items/v61_skills.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Casts enter through server_cast or serve_request and take the same path: start finds the
// services and the peer's map, bind its account and player row, refused applies the rules,
// pay_and_commit charges and saves, and announce spreads the result. Nothing is written before the
// rules have passed, and the cooldown is set only after the save. On the combat maps a damaging
// spell then becomes timed jobs in the list V22Magic holds, while the colosseum and the castle
// siege get the cast handed over before bind. Elsewhere no jobs are queued.
constexpr double CLASSIC_RADIUS = 1.6;
constexpr double CLASSIC_RANGE = 38.0;
constexpr double MAX_HP = 100.0;
constexpr double HEALTH_SKILL_HP = 25.0;
constexpr double VITALITY_SKILL_HP = 20.0;
constexpr double JOB_LINGER = 0.15;

// An id without classic damage gives 0, and a row with 0 damage makes queue append no job.
double classic_damage(const std::string& id) {
    if (id == "fire") {
        return 38.0;
    }
    if (id == "ice") {
        return 24.0;
    }
    if (id == "lightning") {
        return 48.0;
    }
    return id == "wave" ? 30.0 : 0.0;
}

// For these spells server_cast replaces the requested point with the caster's own position. The
// requested point must still be finite and in reach, because refused looks at it first.
bool self_centred(const std::string& id) {
    return id == "wave" || id == "shockwave" || id == "temporal_storm" || id == "shield" || id == "heal" ||
           id == "red_shield";
}

// The number of strikes of one cast. server_cast uses it to check for room and queue to build the
// jobs, so both must read it from here.
int job_count(const std::string& id) {
    if (id == "red_beam") {
        return 7;
    }
    return id == "temporal_storm" ? 6 : 1;
}

// Seconds from the cast to strike i. Only red_beam and temporal_storm depend on i; the flying
// spells depend on the distance, so fire at a point 12 units away strikes after 0.5 s. Ids not
// named here strike at once.
double wait_of(const std::string& id, int i, const glm::vec3& origin, const glm::vec3& at) {
    const double distance = glm::distance(origin, at);
    if (id == "red_beam") {
        // Seven pulses, i from 0 to 6, fall at 0.2 to 1.4 s.
        return 0.2 * (i + 1);
    }
    if (id == "temporal_storm") {
        // Six strikes, i from 0 to 5, fall at 0.15, 0.45 and so on up to 1.65 s.
        return 0.15 + 0.3 * i;
    }
    if (id == "meteor_strike") {
        return 1.2;
    }
    if (id == "red_bolt") {
        return distance / 40.0;
    }
    if (id == "fire" || id == "ice" || id == "fire_blast") {
        return distance / 24.0;
    }
    return 0.0;
}

// The largest float goes along as the bound because the doubles are narrowed to floats next, and a
// larger double has no finite float.
std::optional<glm::vec3> finite_point(const Variant& v) {
    const std::optional<glm::dvec3> p = engine::finite_vec3(v, std::numeric_limits<float>::max());
    return p ? std::optional(glm::vec3(*p)) : std::nullopt;
}

// A missing or unusable position counts as the world origin, so the reach check then measures from
// there.
glm::vec3 row_position(const Variant& row) {
    return finite_point(engine::field(row, "position")).value_or(glm::vec3(0.0f));
}

// An id that ORDER does not hold gives ORDER's size, one past the last lesson, not a negative
// number.
int lesson_index(const std::string& id) {
    const auto at = std::find(QNAcademy::ORDER.begin(), QNAcademy::ORDER.end(), id);
    return static_cast<int>(at - QNAcademy::ORDER.begin());
}

// Peer 3 casting fire gives "v62:3:fire". With an empty id it gives the prefix "v62:3:", whose
// closing colon keeps peer 3 apart from peer 30.
std::string cooldown_key(int peer, const std::string& id) {
    return "v62:" + std::to_string(peer) + ":" + id;
}

} // namespace

// What one cast works on: the caster's account, its row of the add-on's player table, where it stands.
struct QNV62SpellCombat::Caster {
    int peer = 0;
    engine::SceneTree* tree = nullptr;
    V7Network* net = nullptr;
    Ledger* ledger = nullptr;
    Variant* account = nullptr;
    // Points at the peer's entry in the add-on's player map, so it holds only while that peer
    // stays in the map.
    Variant* row = nullptr;
    std::string map;
    glm::vec3 position{0.0f};
    // Decides where the held weapon is read, which save commits the cast and which profile is sent
    // afterwards.
    bool fighting = false;
};

bool QNV62SpellCombat::handles(const std::string& map_key) {
    return std::find(MAPS.begin(), MAPS.end(), map_key) != MAPS.end();
}

// The classic table is asked first and its rows gain the three combat fields they need here. An
// unknown id gives an empty object, which server_cast refuses and queue treats as no damage.
Variant QNV62SpellCombat::config(const std::string& id) {
    if (QNMagic::SPELLS.contains(id)) {
        Variant row = QNMagic::SPELLS[id];
        row["damage"] = classic_damage(id);
        row["radius"] = id == "wave" ? QNMagic::WAVE_RADIUS : CLASSIC_RADIUS;
        row["range"] = CLASSIC_RANGE;
        return row;
    }
    if (QNV11Magic::SPELLS.contains(id)) {
        return QNV11Magic::SPELLS[id];
    }
    return Variant::object();
}

// The comparison is strict: a shield cast at second 100 ends at 105, so 104.9 still gives 0.25 and
// 105 gives 1.
double QNV62SpellCombat::protection(const Variant& a, double now_seconds) {
    return engine::float_field(a, "v62_shield_until") > now_seconds ? PROTECTED : 1.0;
}

// Wall-clock time, since the shield deadline made from it is stored in the account. Without a tree
// it is 0.
double QNV62SpellCombat::now() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().unix_time() : 0.0;
}

// ------------------------------------------------------------------------------------------------ the server

bool QNV62SpellCombat::refused(const Caster& c, const std::string& id, const glm::vec3& at,
                               std::map<std::string, double>& cooldowns, bool on_combat_map) const {
    engine::SceneTree& tree = *c.tree;
    // A point that is not finite is turned away before any distance is taken from it.
    if (!engine::finite(at) || tree.service<V36Coop>().is_downed(c.peer) || tree.service<V34Trade>().reserved(c.peer)) {
        return true;
    }
    const bool classic = QNMagic::SPELLS.contains(id);
    const std::string needed = classic ? "staff" : "red_staff";
    auto& battle = tree.service<V49Battle>();
    const std::string held = c.fighting ? battle.active_weapon(c.peer) : engine::text_field(*c.account, "weapon");
    // The negated comparison also refuses an hp that is not a number, and a missing hp counts as
    // full. The map is checked only when the caller asks for it, because answer also approves
    // casts off the combat maps.
    if ((on_combat_map && !handles(c.map)) || !(engine::float_field(*c.account, "hp", MAX_HP) > 0.0) ||
        !engine::text_field(*c.account, "v22_form").empty() || QNEconomy::visual_weapon(held) != needed) {
        return true;
    }
    // Having the staff in hand is not enough, the weapons list must hold it too. Classic spells
    // also need their lesson: a spell_count of 2 allows indexes 0 and 1, and an unusable count
    // allows none. Red spells skip the lesson check.
    if (!records::holds(engine::field(*c.account, "weapons"), needed) ||
        (classic && lesson_index(id) >= engine::clamped_int(engine::field(*c.row, "spell_count"), 0, 1000, 0))) {
        return true;
    }
    const auto cooling = cooldowns.find(cooldown_key(c.peer, id));
    // A deadline equal to now is already over, and a point exactly MAX_REACH away is accepted.
    return (cooling != cooldowns.end() && cooling->second > now()) ||
           !(glm::distance(at, c.position) <= static_cast<float>(MAX_REACH));
}

// Writes the whole effect on the account first and saves it once, so the cost and the benefit
// stand or fall together. The caller must have checked that the mana covers the cost.
bool QNV62SpellCombat::pay_and_commit(Caster& c, const std::string& id, double cost) {
    Variant& a = *c.account;
    // A full copy, so that a failed save undoes mana, health, shield and practice in one
    // assignment.
    const Variant kept = a;
    // The starting mana is the player row's, the same figure the callers compared with the cost;
    // the account's older value is overwritten.
    a["mana"] = engine::float_field(*c.row, "mana") - cost;
    if (id == "heal") {
        // Both skills together raise the cap from 100 to 145.
        const double cap = MAX_HP + (QNV61Skills::has_skill(a, "health") ? HEALTH_SKILL_HP : 0.0) +
                           (QNV61Skills::has_skill(a, "vitality_2") ? VITALITY_SKILL_HP : 0.0);
        const double hp = engine::float_field(a, "hp", MAX_HP);
        // The outer max keeps a heal from lowering health already above the cap. With a cap of 100
        // and a heal of 40, 80 becomes 100 and 120 stays 120.
        a["hp"] = std::max(hp, std::min(cap, hp + QNV61Skills::healing(a, HEAL_AMOUNT)));
    }
    if (id == "shield" || id == "red_shield") {
        // A new cast restarts the five seconds; time left from an earlier shield is not added.
        a["v62_shield_until"] = now() + SHIELD_SECONDS;
    }
    if (QNMagic::SPELLS.contains(id)) {
        engine::add_clamped(records::object_at(a, "spell_practice"), id, 1, 0, records::MAX_COUNTER);
    }
    auto& battle = c.tree->service<V49Battle>();
    // A peer playing in the battle is saved through the battle, others through the ledger.
    if (!(c.fighting ? battle.combat_save(c.peer) : c.ledger->persist())) {
        // The commit may have moved records, so the account is looked up again before it is put back.
        if (Variant* account = c.ledger->account(c.peer)) {
            *account = kept;
        }
        return false;
    }
    return true;
}

// Must run before bind, which uses the ledger and net found here. The map is settled already at
// this step because server_cast and answer choose their path by it.
bool QNV62SpellCombat::start(int peer, Caster& c) {
    engine::SceneTree* tree = get_tree();
    c.net = tree != nullptr ? engine::find<V7Network>(tree) : nullptr;
    c.ledger = tree != nullptr ? engine::find<Ledger>(tree) : nullptr;
    if (c.net == nullptr || c.ledger == nullptr || !(c.net->active() && c.net->multiplayer.is_server())) {
        return false;
    }
    c.peer = peer;
    c.tree = tree;
    c.map = QNV26Maps::peer_key(QNV26Maps::session(*tree), peer);
    return true;
}

// Both the account and the player row must exist before the caster is filled in, so a false return
// leaves those fields unset.
bool QNV62SpellCombat::bind(Caster& c) {
    Variant* account = c.ledger->account(c.peer);
    const auto found = c.net->players.find(c.peer);
    if (account == nullptr || !account->is_object() || found == c.net->players.end()) {
        return false;
    }
    c.account = account;
    c.row = &found->second;
    c.position = row_position(*c.row);
    c.fighting = c.tree->service<V49Battle>().playing(c.peer);
    return true;
}

// Clears only this node's own clocks; a cooldown map that another caller passes to server_cast is
// not touched.
void QNV62SpellCombat::forget(int peer) {
    const std::string prefix = cooldown_key(peer, "");
    std::erase_if(clocks, [&prefix](const auto& clock) { return clock.first.starts_with(prefix); });
}

// The cooldown map belongs to the caller: academy requests pass clocks, others may pass their own.
bool QNV62SpellCombat::server_cast(int peer, const std::string& id, const glm::vec3& requested,
                                   std::map<std::string, double>& cooldowns) {
    Caster c;
    if (!start(peer, c)) {
        return false;
    }
    // These two maps resolve the cast themselves, so none of the checks, costs or cooldowns below
    // apply to them.
    if (c.map == "colosseum") {
        return c.tree->service<V83Colosseum>().cast_spell(peer, id, requested);
    }
    if (c.map == "castle_siege") {
        return c.tree->service<V83Siege>().cast_spell(peer, id, requested);
    }
    if (!bind(c)) {
        return false;
    }
    const Variant row = config(id);
    if (row.empty() || id == "blink" || refused(c, id, requested, cooldowns, true)) {
        return false;
    }
    if (c.map == "battle" && !c.tree->service<V60Arena>().active(peer)) {
        return false;
    }
    const glm::vec3 at = self_centred(id) ? c.position : requested;
    auto& magic = c.tree->service<V22Magic>();
    // Room for every strike is checked before payment, because queue drops a cast that does not
    // fit and the mana would be spent for nothing. A red_beam needs seven free places.
    if (engine::float_field(row, "damage") > 0.0 && magic.jobs.size() + job_count(id) > V22Magic::MAX_JOBS) {
        return false;
    }
    // The beam's prepaid mana is added after the skills have adjusted the cost, so they do not
    // change it: an adjusted cost of 10 makes 52.
    const double cost =
        QNV61Skills::mana(*c.account, engine::float_field(row, "cost")) + (id == "red_beam" ? BEAM_PREPAID : 0.0);
    if (engine::float_field(*c.row, "mana") < cost || !pay_and_commit(c, id, cost)) {
        return false;
    }
    announce(c, id, at);
    // Set after the commit, so a failed save leaves the spell ready to cast.
    cooldowns[cooldown_key(peer, id)] = now() + engine::float_field(row, "cooldown");
    if (!QNMagic::SPELLS.contains(id)) {
        red_effect(peer, id, c.position + glm::vec3(0.0f, STAFF_TIP, 0.0f), at, "cast");
    } else {
        c.net->_show_cast(peer, lesson_index(id), at, engine::float_field(*c.account, "mana"));
    }
    // The caster's position goes in at ground level; queue lifts it to chest height itself.
    queue(peer, id, c.position, at);
    return true;
}

// The committed cast reaches the peer's row, the clients' mana and the peer's profile.
void QNV62SpellCombat::announce(const Caster& c, const std::string& id, const glm::vec3& /*at*/) {
    if (QNMagic::SPELLS.contains(id)) {
        // The row counts practice by lesson index as text, unlike the account, which counts it by
        // spell id.
        Variant& practice = records::object_at(*c.row, "practice");
        engine::add_clamped(practice, std::to_string(lesson_index(id)), 1, 0, records::MAX_COUNTER);
    }
    (*c.row)["mana"] = engine::float_field(*c.account, "mana");
    (*c.row)["hp"] = engine::float_field(*c.account, "hp", MAX_HP);
    c.net->_broadcast("_mana", Variant::array({c.peer, engine::float_field(*c.account, "mana")}));
    // The profile comes from the same side that saved the cast.
    if (c.fighting) {
        c.tree->service<V49Battle>().combat_profile(c.peer);
    } else {
        c.ledger->send_profile(c.peer);
    }
}

// Sends the effect player by player to those who have an account, share the caster's map session
// and are in the same era.
void QNV62SpellCombat::red_effect(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at,
                                  const std::string& stage) {
    engine::SceneTree* tree = get_tree();
    auto* net = engine::find<V7Network>(tree);
    auto* ledger = engine::find<Ledger>(tree);
    if (net == nullptr || ledger == nullptr) {
        return;
    }
    auto& arena = tree->service<V10Arena>();
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    const auto caster = net->players.find(peer);
    // A caster who has left by the time a later pulse is drawn counts as era 0.
    const int64_t era = caster != net->players.end() ? engine::int_field(caster->second, "era") : 0;
    for (const auto& [other, row] : net->players) {
        if (ledger->account(other) == nullptr || !QNV26Maps::same(session, peer, other) ||
            engine::int_field(row, "era") != era) {
            continue;
        }
        arena._red_fx(other, "world:" + std::to_string(peer), id, origin, at, stage);
    }
}

// ------------------------------------------------------------------------------------------------ the jobs

void QNV62SpellCombat::queue(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at) {
    engine::SceneTree* tree = get_tree();
    const Variant row = config(id);
    // Spells without damage, such as heal and shield, end here.
    if (tree == nullptr || !(engine::float_field(row, "damage") > 0.0)) {
        return;
    }
    auto& magic = tree->service<V22Magic>();
    const int count = job_count(id);
    // The cast is queued whole or not at all.
    if (magic.jobs.size() + static_cast<size_t>(count) > V22Magic::MAX_JOBS) {
        return;
    }
    const Game* g = engine::find<Game>(tree);
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    const auto* net = engine::find<V7Network>(tree);
    for (int i = 0; i < count; ++i) {
        SpellJob job;
        job.peer = peer;
        job.id = id;
        job.at = at;
        job.origin = origin + glm::vec3(0.0f, static_cast<float>(CHEST), 0.0f);
        // The flight time is measured from the unlifted origin, not from the chest height stored
        // in the job.
        const double wait = wait_of(id, i, origin, at);
        // The job outlives its strike time by JOB_LINGER, so it does not run out at the very
        // moment it is due.
        job.life = wait + JOB_LINGER;
        job.tick = wait;
        // Each job carries its own copy of the row, by which tick_visual tells these jobs from
        // others in the shared list.
        job.v62_config = row;
        // Peer 0 is the local game, whose place comes from the game itself; other peers are looked
        // up in the session and the player table. Map, instance and era are fixed now, at the
        // cast, not at the strike.
        if (peer == 0) {
            if (g != nullptr) {
                job.map = QNV26Maps::local_key(*g);
                job.instance = QNV26Maps::local_instance(*g);
                job.era = eras::current(g->state);
            }
        } else {
            job.map = QNV26Maps::peer_key(session, peer);
            job.instance = QNV26Maps::instance(session, peer);
            const auto found = net != nullptr ? net->players.find(peer) : std::map<int, Variant>::const_iterator{};
            job.era = net != nullptr && found != net->players.end() ? engine::int_field(found->second, "era") : 0;
        }
        magic.jobs.push_back(std::move(job));
    }
}

// Other spells and jobs without a combat row pass through without effect. A local beam is drawn
// directly, a peer's is sent to the players who share its place.
void QNV62SpellCombat::tick_visual(const SpellJob& job) {
    if (!job.v62_config.is_object() || job.v62_config.empty() || job.id != "red_beam") {
        return;
    }
    if (job.peer == 0) {
        Game* g = engine::find<Game>(get_tree());
        QNV11Magic::fx(g != nullptr ? QNWorld::of(*g) : nullptr, job.id, job.origin, job.at, "tick");
        return;
    }
    red_effect(job.peer, job.id, job.origin, job.at, "tick");
}

// ------------------------------------------------------------------------------------------------ the request

bool QNV62SpellCombat::serve_request(int peer, int64_t index, const glm::dvec3& target) {
    const bool accepted = answer(peer, index, target);
    requests.push_back({peer, index, accepted});
    if (requests.size() > REQUESTS_KEPT) {
        requests.erase(requests.begin());
    }
    return accepted;
}

bool QNV62SpellCombat::answer(int peer, int64_t index, const glm::dvec3& target) {
    const std::optional<glm::vec3> at = finite_point(Variant::array({target.x, target.y, target.z}));
    // The index comes from the client, so its range is checked before it is used on ORDER below.
    if (index < 0 || index >= static_cast<int64_t>(QNAcademy::ORDER.size()) || !at) {
        return false;
    }
    const std::string id(QNAcademy::ORDER[static_cast<size_t>(index)]);
    Caster c;
    if (!start(peer, c)) {
        return false;
    }
    if (handles(c.map)) {
        // Both branches use clocks, so changing maps does not reset a spell's cooldown.
        return server_cast(peer, id, *at, clocks);
    }
    // Off the combat maps the caster's client applies the spell once approved; here it is only checked and paid.
    if (!bind(c)) {
        return false;
    }
    // The last argument drops only the combat map check; weapon, lesson, health, cooldown and
    // reach still count.
    if (refused(c, id, *at, clocks, false)) {
        return false;
    }
    const Variant row = config(id);
    const double cost = QNV61Skills::mana(*c.account, engine::float_field(row, "cost"));
    if (engine::float_field(*c.row, "mana") < cost || !pay_and_commit(c, id, cost)) {
        return false;
    }
    announce(c, id, *at);
    clocks[cooldown_key(peer, id)] = now() + engine::float_field(row, "cooldown");
    c.net->_show_cast(peer, static_cast<int>(index), *at, engine::float_field(*c.account, "mana"));
    return true;
}
