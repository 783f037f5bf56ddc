// V22Magic — the solo cast and the online request, the server's checks, commit and effects, the job loop and
// each pulse's strike on creatures, on the combat maps' handlers or on raid bosses.
#include "game/creatures/v22_magic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "engine/physics/physics_space.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_map_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/courses/v30_gods_standin.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v22_spells.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/items/economy_visuals.h"
#include "game/items/v61_gear.h"
#include "game/items/v61_skills.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/quests/v43_missions.h"
#include "game/raids/v18_boss_standin.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Seconds between a tornado's pulses; run_jobs uses PULSE_PERIOD for the other behaviours.
constexpr double TORNADO_PERIOD = 0.75;
constexpr double PULSE_PERIOD = 1.0;
// A tornado lives 3.0 s, so its pulses fall at about 0, 0.75, 1.5 and 2.25 s. The cap keeps the
// count at four whatever the frame timing does near the end of its life.
constexpr int TORNADO_STRIKES = 4;
// Added to a spell's radius when targets are measured from their centre, so a spell of radius 5
// still reaches a creature at 5.9.
constexpr double REACH_SLACK = 1.0;
constexpr double FREEZE_SECONDS = 2.0;
// Longer than TORNADO_PERIOD (1.0 against 0.75), so a creature that stays in reach has its slow
// renewed before the previous one has run its time.
constexpr double TORNADO_SLOW = 1.0;
constexpr double WAVE_STAGGER = 1.0;
constexpr float WAVE_PUSH = 3.0f;
constexpr int64_t BOSS_SLOW_MS = 2000;
// The line-of-sight ray starts this far above the spell's centre and ends RAY_TO above the
// creature's position.
constexpr float RAY_FROM = 1.2f;
constexpr float RAY_TO = 1.0f;
constexpr uint32_t SOLID_LAYER = 1;

// Creatures the frost only slows.
bool heavy(const QNCreature& c) {
    return dynamic_cast<const QNV18Boss*>(&c) != nullptr || c.kind == "trex" || c.kind == "dragon" ||
           c.kind == "robot" || c.kind == "spider_queen";
}

// Spells that burst around the caster: their centre is the caster's own position and the aimed
// point is ignored, both in the solo cast and on the server.
bool self_centred(const std::string& id) {
    return id == "v22_wave" || id == "v22_frost";
}

Variant vec(const glm::vec3& p) {
    return Variant::array({p.x, p.y, p.z});
}

// Three finite numbers that fit a float, or nothing.
std::optional<glm::vec3> finite_point(const Variant& v) {
    const std::optional<glm::dvec3> p = engine::finite_vec3(v, std::numeric_limits<float>::max());
    return p ? std::optional(glm::vec3(*p)) : std::nullopt;
}

// A missing or malformed position reads as the origin, so range checks against such a row measure
// from (0, 0, 0).
glm::vec3 row_position(const Variant& row) {
    return finite_point(engine::field(row, "position")).value_or(glm::vec3(0.0f));
}

// A job that carries its own v62_config is struck with that row in place of the one in SPELLS.
// Null means the id is known to neither, and apply_job then does nothing.
const Variant* spell_row(const SpellJob& job) {
    if (job.v62_config.is_object() && !job.v62_config.empty()) {
        return &job.v62_config;
    }
    return QNV22Spells::SPELLS.contains(job.id) ? &QNV22Spells::SPELLS[job.id] : nullptr;
}

// Decides whether a due pulse does anything; run_jobs has already counted it, so the first pulse
// has hits == 1. Frost strikes on each pulse and a tornado on its first four. Other spells strike
// once: one with a 1.5 s life pulses again at about 1.0 s, but with hits == 2 it passes without
// effect.
bool strikes(const SpellJob& job) {
    return job.id == "v22_frost" || (QNV22Spells::behavior(job.id) == "v22_tornado" && job.hits <= TORNADO_STRIKES) ||
           job.hits == 1;
}

engine::net::CallConfig call_config(engine::net::Authority authority, int channel, engine::net::Delivery delivery,
                                    size_t max_bytes) {
    engine::net::CallConfig config;
    config.authority = authority;
    config.channel = channel;
    config.delivery = delivery;
    config.max_bytes = max_bytes;
    return config;
}

} // namespace

// ------------------------------------------------------------------------------------------------ the service

void V22Magic::_enter_tree() {
    register_calls();
}

void V22Magic::_ready() {
    // The server's jobs run whatever the tree's pause; solo play stops them through the game's own pause.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
}

void V22Magic::_process(double delta) {
    register_calls();
    run_jobs(delta);
}

// Called on entering the tree and again on each frame, because the network node may appear later
// or be replaced. The remembered session_network makes the repeat calls return at once, so the
// handlers and signals are connected once per network node. A new node gets its own registration.
void V22Magic::register_calls() {
    V7Network* net = network();
    if (net == nullptr || (calls_registered && net == session_network)) {
        return;
    }
    calls_registered = true;
    session_network = net;
    using engine::net::Authority;
    using engine::net::Delivery;
    net->multiplayer.register_call(SINGLETON, "_cast",
                                   call_config(Authority::any_peer, 0, Delivery::reliable, CAST_MAX_BYTES),
                                   [this](int sender, const Variant& args) { receive_cast(sender, args); });
    net->multiplayer.register_call(SINGLETON, "_bite",
                                   call_config(Authority::any_peer, 0, Delivery::reliable, BITE_MAX_BYTES),
                                   [this](int sender, const Variant& args) { _bite(sender, args); });
    // Only the server may send this call, and a serving peer ignores it because show_to_peers runs
    // _effect there directly. The arguments are the caster's peer, the spell id, the origin and
    // the target point. Each is checked for type and finiteness before use, since _effect expects
    // valid values.
    net->multiplayer.register_call(
        SINGLETON, "_effect", call_config(Authority::server, EFFECT_CHANNEL, Delivery::unreliable, EFFECT_MAX_BYTES),
        [this](int /*sender*/, const Variant& args) {
            if (serving() || !args.is_array() || args.size() != 4 || !args[0].is_number_integer() ||
                !args[1].is_string()) {
                return;
            }
            const auto origin = finite_point(args[2]);
            const auto at = finite_point(args[3]);
            const std::string id = args[1].get<std::string>();
            if (origin && at && QNV22Spells::SPELLS.contains(id)) {
                _effect(static_cast<int>(engine::clamped_int(args[0], 0, INT32_MAX, 0)), id, *origin, *at);
            }
        });
    net->session_ended.connect(life(), [this](const std::string&) { end_session(); });
    net->player_left.connect(life(), [this](int peer) { forget(peer); });
}

// Drops the cooldowns of a peer that left, so a later player given the same number does not
// inherit them. The colon in the prefix matters: "1:" matches "1:v22_wave" but leaves
// "12:v22_wave" alone. The bite clock has its own key and is erased separately.
void V22Magic::forget(int peer) {
    const std::string prefix = std::to_string(peer) + ":";
    std::erase_if(clocks, [&prefix](const auto& clock) { return clock.first.starts_with(prefix); });
    clocks.erase(bite_clock(peer));
    if (auto* combat = engine::find<QNV62SpellCombat>(get_tree())) {
        combat->forget(peer);
    }
}

// Clears the local "hud:", "request:" and "solo:" clocks along with the server's per-peer ones, as
// they share one map.
void V22Magic::end_session() {
    jobs.clear();
    clocks.clear();
    flask_queue = 0;
}

// Time base of the entries in clocks, which hold the moment a cooldown ends. Without a tree it is
// 0.
int64_t V22Magic::now_ms() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().ticks_msec() : 0;
}

// Unix time, used where a moment is stored in the save or an account, such as v62_shield_until,
// and so must keep its meaning after a restart.
double V22Magic::wall_seconds() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().unix_time() : 0.0;
}

Game* V22Magic::game() const {
    return engine::find<Game>(get_tree());
}

QNWorld* V22Magic::world() const {
    const Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

QNPlayer* V22Magic::player() const {
    const QNWorld* w = world();
    return w != nullptr ? w->player.get() : nullptr;
}

V7Network* V22Magic::network() const {
    return engine::find<V7Network>(get_tree());
}

V9World* V22Magic::ledger() const {
    return engine::find<V9World>(get_tree());
}

// True only while a session is active and this side is its server. It implies that network() is
// not null, which callers rely on when they use net after this check.
bool V22Magic::serving() const {
    const V7Network* net = network();
    return net != nullptr && net->active() && net->multiplayer.is_server();
}

// Finds a peer's record in the ledger through peer_accounts; null when the peer has no bound
// account or the record is not an object. The pointer leads into the ledger itself, so writes
// change the live account. Look it up again after a call that may replace the accounts, as
// server_cast does after saving.
Variant* V22Magic::account(int peer) const {
    V9World* w = ledger();
    if (w == nullptr) {
        return nullptr;
    }
    const auto bound = w->peer_accounts.find(peer);
    if (bound == w->peer_accounts.end() || !w->accounts.contains(bound->second) ||
        !w->accounts[bound->second].is_object()) {
        return nullptr;
    }
    return &w->accounts[bound->second];
}

// Seconds left on the local player's cooldown, never below zero: an end at 5000 ms read at 3500 ms
// gives 1.5. The clock is started by _effect, so online it begins when the server's answer arrives
// and not when the key is pressed.
double V22Magic::hud_cooldown(const std::string& id) const {
    const auto found = clocks.find("hud:" + id);
    if (found == clocks.end()) {
        return 0.0;
    }
    return std::max(0.0, static_cast<double>(found->second - now_ms()) / 1000.0);
}

// ------------------------------------------------------------------------------------------------ the local cast

bool V22Magic::cast_local(const std::string& id) {
    Game* g = game();
    QNWorld* w = world();
    QNPlayer* p = player();
    if (!QNV22Spells::SPELLS.contains(id) || g == nullptr || w == nullptr || p == nullptr) {
        return false;
    }
    const auto* arena = engine::find<V10Arena>(*this);
    // These states refuse without a message, a worn animal form among them. A locked spell or
    // missing mana, checked below, tells the player why.
    if (g->paused || p->dead || w->building || (arena != nullptr && arena->local_active) ||
        !engine::text_field(g->state, "v22_form").empty()) {
        return false;
    }
    if (!records::holds(engine::field(g->state, "v22_spells"), id)) {
        g->say(LOCKED_TEXT);
        return false;
    }
    const Variant& row = QNV22Spells::SPELLS[id];
    // The price after the player's skills, not the bare cost of the row. The server works it out
    // again from the account, so this check only spares a request that would fail.
    const double cost = QNV61Skills::mana(g->state, engine::float_field(row, "cost"));
    if (engine::float_field(g->state, "mana") < cost) {
        g->say(MANA_TEXT);
        return false;
    }
    const glm::vec3 origin = p->global_position();
    const double range = engine::float_field(row, "range");
    glm::vec3 at = self_centred(id) ? origin : p->aim_point(static_cast<float>(range));
    const int64_t now = now_ms();
    if (game_context::connected(*g)) {
        engine::Node3D* zone = w->zone.get();
        auto* siege = zone != nullptr ? dynamic_cast<QNV83SiegeMap*>(zone->find_child("CastleSiege", false)) : nullptr;
        // On the siege map the aimed point passes through the map's own assist before it is sent.
        // Self-centred spells skip this, as they have no aimed point.
        if (siege != nullptr && !self_centred(id) && QNV26Maps::local_key(*g) == "castle_siege") {
            at = siege->assist(*p, at, range, false);
        }
        // Until the answer arrives the HUD clock has not started, so the separate "request:" clock
        // holds back repeated presses for REQUEST_GAP_MS. A key not yet in the map reads as 0 and
        // lets the first cast through.
        if (hud_cooldown(id) > 0.0 || clocks["request:" + id] > now) {
            return false;
        }
        clocks["request:" + id] = now + REQUEST_GAP_MS;
        // The host asks itself directly; a client sends the id and the point. Neither path spends
        // mana here, since server_cast does that once its checks pass.
        if (serving()) {
            server_cast(engine::net::SERVER_ID, id, at);
        } else if (V7Network* net = network()) {
            net->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_cast", Variant::array({id, vec(at)}));
        }
        return true;
    }
    // Solo play keeps its own clock, checked before anything is spent. A cooldown of 2.5 s sets it
    // to now + 2500.
    if (clocks["solo:" + id] > now) {
        return false;
    }
    clocks["solo:" + id] = now + static_cast<int64_t>(engine::float_field(row, "cooldown") * 1000.0);
    g->state["mana"] = engine::float_field(g->state, "mana") - cost;
    if (id == "v22_frost") {
        g->state["v62_shield_until"] = wall_seconds() + SHIELD_SECONDS;
    }
    // Peer 0 stands for the solo player in _effect and in the job. add_job records the current
    // map, instance and era, so it must run while the player is still where the cast was made.
    _effect(0, id, origin, at);
    add_job(0, id, at);
    g->changed.emit();
    return true;
}

// Shows the spell to whoever is watching; the HUD clock and the cast pose follow only when the
// caster is the local player, meaning peer 0 or this side's own network id. For another player's
// cast it stops after the visual.
void V22Magic::_effect(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr || !QNV22Spells::SPELLS.contains(id)) {
        return;
    }
    QNV22Spells::visual(*tree, id, origin, at);
    const V7Network* net = network();
    const int own = net != nullptr && net->active() ? net->multiplayer.get_unique_id() : 0;
    if (peer != 0 && peer != own) {
        return;
    }
    clocks["hud:" + id] =
        now_ms() + static_cast<int64_t>(engine::float_field(QNV22Spells::SPELLS[id], "cooldown") * 1000.0);
    QNPlayer* p = player();
    if (p == nullptr) {
        return;
    }
    p->attack_duration = CAST_SECONDS;
    p->attack_timer = CAST_SECONDS;
    p->attack_elapsed = 0.0f;
    // The cast takes over the attack timers, so a hit still pending from an earlier swing is
    // cancelled and does not land during the cast pose.
    p->hit_pending = false;
    if (QNMagic* staff = p->magic.get(); staff != nullptr && id == "v22_frost") {
        staff->shield_time = SHIELD_SECONDS;
    }
}

// ------------------------------------------------------------------------------------------------ the server

void V22Magic::receive_cast(int sender, const Variant& args) {
    if (!serving() || !args.is_array() || args.size() != 2 || !args[0].is_string()) {
        return;
    }
    const std::string id = args[0].get<std::string>();
    const auto at = finite_point(args[1]);
    if (!QNV22Spells::SPELLS.contains(id) || !at) {
        return;
    }
    server_cast(sender, id, *at);
}

// Sends the local player's bite to the server, or runs it at once on the host. The result is not
// returned, so the caller cannot tell here whether it hit.
void V22Magic::request_bite(const std::string& id) {
    V7Network* net = network();
    if (net == nullptr || !net->active()) {
        return;
    }
    if (serving()) {
        server_bite(engine::net::SERVER_ID, id);
    } else {
        net->multiplayer.call(engine::net::SERVER_ID, SINGLETON, "_bite", Variant::array({id}));
    }
}

void V22Magic::_bite(int sender, const Variant& args) {
    if (!serving() || !args.is_array() || args.size() != 1 || !args[0].is_string()) {
        return;
    }
    server_bite(sender, args[0].get<std::string>());
}

// The server's bite: checks the worn form, its ownership and its cooldown, takes stamina, then
// strikes at most one raid boss in reach and in front. False means either a refusal or a bite that
// met no boss, so it does not tell whether stamina was spent.
bool V22Magic::server_bite(int peer, const std::string& id) {
    engine::SceneTree* tree = get_tree();
    V7Network* net = network();
    V9World* w = ledger();
    const Variant* a = account(peer);
    const auto found = net != nullptr ? net->players.find(peer) : std::map<int, Variant>::iterator{};
    // The order of these tests matters: serving() fails when net is null, so net->players.end() on
    // the last line is evaluated only with a live network, and found is compared only when it came
    // from that map.
    if (tree == nullptr || w == nullptr || !serving() || !QNV22Progress::FORMS.contains(id) || a == nullptr ||
        found == net->players.end()) {
        return false;
    }
    const auto* arena = engine::find<V10Arena>(tree);
    const auto clock = clocks.find(bite_clock(peer));
    // The id sent must match the form the account wears and also be among the forms it owns, so a
    // client cannot choose a stronger bite than its current shape allows.
    if ((arena != nullptr && arena->arena_peer(peer)) || engine::text_field(*a, "v22_form") != id ||
        !records::holds(engine::field(*a, "v22_forms"), id) || (clock != clocks.end() && clock->second > now_ms())) {
        return false;
    }
    const Variant& row = found->second;
    auto& raid = tree->service<V18Raid>();
    raid.accept_action(peer, static_cast<int>(engine::clamped_int(engine::field(row, "action"), 0, 255, 0)));
    Variant& combat = raid.combat[peer];
    const double stamina = engine::float_field(combat, "stamina");
    // Written as a negated comparison so that a value that is not a number is refused as well.
    if (!(stamina >= QNV22Forms::BITE_STAMINA)) {
        return false;
    }
    // Cooldown and stamina are taken before a target is looked for, so a bite into empty air costs
    // the same as a hit.
    clocks[bite_clock(peer)] = now_ms() + static_cast<int64_t>(QNV22Progress::cooldown(id) * 1000.0);
    combat["stamina"] = stamina - QNV22Forms::BITE_STAMINA;
    const glm::vec3 at = row_position(row);
    const double yaw = engine::float_field(row, "yaw");
    // Facing on the ground plane: yaw 0 looks along -z, giving (0, 0, -1), and a quarter turn of
    // yaw gives (-1, 0, 0).
    const glm::vec3 front{static_cast<float>(-std::sin(yaw)), 0.0f, static_cast<float>(-std::cos(yaw))};
    const double reach = QNV22Progress::range(id) + BITE_SLACK;
    for (const std::string_view listed : V18Raid::SELECTED) {
        const std::string raid_id(listed);
        if (!w->raids.contains(raid_id) || !w->raids[raid_id].is_object()) {
            continue;
        }
        const Variant& record = w->raids[raid_id];
        const auto boss = finite_point(engine::field(record, "pos"));
        if (!raid.inside(peer, raid_id) || !(engine::float_field(record, "hp") > 0.0) || !boss ||
            !(glm::distance(*boss, at) <= reach)) {
            continue;
        }
        const glm::vec3 to = *boss - at;
        // A boss standing on the biter's own spot gives no direction to normalise, so the facing
        // is used; the dot product is then 1 and the bite counts as in front.
        const glm::vec3 direction = glm::length(to) > 1e-6f ? glm::normalize(to) : front;
        if (glm::dot(front, direction) < BITE_FRONT || QNV18Content::raid_line_blocked(raid_id, at, *boss)) {
            continue;
        }
        // The first boss that passes in the order of SELECTED takes the bite, and the search ends
        // there even if the damage could not be saved.
        return raid_damage(peer, raid_id, QNV22Progress::damage(id));
    }
    return false;
}

// True when the cast must not happen; it changes nothing itself. The caller must have made sure of
// a tree and of an id found in SPELLS, as both are used here without a test. The point checked is
// the one requested, so even a self-centred spell is refused when its sent point is too far from
// the position the server holds.
bool V22Magic::refused(int peer, const std::string& id, const glm::vec3& at, const Variant& a,
                       const Variant& row) const {
    engine::SceneTree& tree = *get_tree();
    const auto* arena = engine::find<V10Arena>(&tree);
    if (!engine::finite(at) || (arena != nullptr && arena->arena_peer(peer))) {
        return true;
    }
    auto& battle = tree.service<V49Battle>();
    const bool fighting = battle.playing(peer);
    // During a battle the weapon in hand is the battle's, which may differ from the account's.
    // Either must look like a staff, or the spell is refused.
    const std::string weapon = fighting ? battle.active_weapon(peer) : engine::text_field(a, "weapon");
    const std::string look = QNEconomy::visual_weapon(weapon);
    if (!records::holds(engine::field(a, "v22_spells"), id) || !engine::text_field(a, "v22_form").empty() ||
        (look != "staff" && look != "red_staff") || engine::float_field(a, "hp", 100.0) <= 0.0) {
        return true;
    }
    // A full job list refuses the cast here, before any mana is taken; add_job would otherwise
    // drop the job silently after the price was paid.
    if (tree.service<V36Coop>().is_downed(peer) || tree.service<V34Trade>().reserved(peer) || jobs.size() >= MAX_JOBS) {
        return true;
    }
    if (QNV26Maps::peer_key(QNV26Maps::session(tree), peer) == "battle" && !tree.service<V60Arena>().active(peer)) {
        return true;
    }
    const Variant& spell = QNV22Spells::SPELLS[id];
    const auto cooldown = clocks.find(std::to_string(peer) + ":" + id);
    const double cost = QNV61Skills::mana(a, engine::float_field(spell, "cost"));
    const double reach = engine::float_field(spell, "range") + RANGE_SLACK;
    // The distance is measured from the position in the server's row, with RANGE_SLACK allowed
    // over the spell's range. The negated comparison also refuses a distance that is not a number.
    return (cooldown != clocks.end() && cooldown->second > now_ms()) || engine::float_field(row, "mana") < cost ||
           !(glm::distance(at, row_position(row)) <= reach);
}

// The server's side of a cast: check, spend, save, then announce and queue the job. Nothing is
// shown and no cooldown starts until the save has succeeded, so a failed save leaves the player as
// before the request. The host's own casts come through here too.
bool V22Magic::server_cast(int peer, const std::string& id, const glm::vec3& requested) {
    engine::SceneTree* tree = get_tree();
    V7Network* net = network();
    V9World* w = ledger();
    if (tree == nullptr || net == nullptr || w == nullptr || !serving()) {
        return false;
    }
    const std::string map = QNV26Maps::peer_key(QNV26Maps::session(*tree), peer);
    // The colosseum and the siege have their own spell handling, so the request goes there before
    // the account and mana checks below, and the result is theirs.
    if (map == "colosseum") {
        return tree->service<V83Colosseum>().cast_spell(peer, id, requested);
    }
    if (map == "castle_siege") {
        return tree->service<V83Siege>().cast_spell(peer, id, requested);
    }
    Variant* a = account(peer);
    const auto found = net->players.find(peer);
    if (!QNV22Spells::SPELLS.contains(id) || a == nullptr || found == net->players.end() ||
        refused(peer, id, requested, *a, found->second)) {
        return false;
    }
    Variant& row = found->second;
    const Variant& spell = QNV22Spells::SPELLS[id];
    const glm::vec3 caster = row_position(row);
    const glm::vec3 at = self_centred(id) ? caster : requested;

    // Copies, not references, since they must hold the values from before the charge for the
    // rollback below.
    const Variant kept = *a;
    const Variant old_mana = engine::field(row, "mana");
    // Mana is kept in two places, the network row and the account, and both get the same figure.
    // The row is the one the price is taken from.
    const double mana = engine::float_field(row, "mana") - QNV61Skills::mana(*a, engine::float_field(spell, "cost"));
    row["mana"] = mana;
    (*a)["mana"] = mana;
    if (id == "v22_frost") {
        (*a)["v62_shield_until"] = wall_seconds() + SHIELD_SECONDS;
    }
    auto& battle = tree->service<V49Battle>();
    const bool fighting = battle.playing(peer);
    if (!(fighting ? battle.combat_save(peer) : w->persist())) {
        // The handler may have moved nothing else, so the account is looked up again before it is put back.
        if (Variant* again = account(peer)) {
            *again = kept;
        }
        if (auto back = net->players.find(peer); back != net->players.end()) {
            back->second["mana"] = old_mana;
        }
        return false;
    }
    // Set after the save, so a failed save does not cost the player the cooldown as well.
    clocks[std::to_string(peer) + ":" + id] =
        now_ms() + static_cast<int64_t>(engine::float_field(spell, "cooldown") * 1000.0);
    net->_broadcast("_mana", Variant::array({peer, mana}));
    if (fighting) {
        battle.combat_profile(peer);
    } else {
        w->_send_profile(peer);
    }
    show_to_peers(peer, id, caster, at);
    add_job(peer, id, at);
    return true;
}

// Sends the effect to players with an account who share the caster's map session and stand within
// EFFECT_REACH of the target point. The caster is one of the candidates, and receiving its own
// effect is what starts its HUD cooldown.
void V22Magic::show_to_peers(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at) {
    engine::SceneTree* tree = get_tree();
    V7Network* net = network();
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    std::vector<int> targets;
    for (const auto& [other, row] : net->players) {
        if (account(other) != nullptr && QNV26Maps::same(session, peer, other) &&
            glm::distance(row_position(row), at) <= EFFECT_REACH) {
            targets.push_back(other);
        }
    }
    // The targets were gathered first, so the sending and the local _effect do not run inside the
    // walk over net->players.
    for (const int to : targets) {
        effects_sent.push_back({to, peer, id});
        // A bounded record of what was sent: the oldest entry goes once the list passes
        // EFFECTS_KEPT.
        if (effects_sent.size() > EFFECTS_KEPT) {
            effects_sent.erase(effects_sent.begin());
        }
        if (to == engine::net::SERVER_ID) {
            _effect(peer, id, origin, at);
        } else {
            net->multiplayer.call(to, SINGLETON, "_effect", Variant::array({peer, id, vec(origin), vec(at)}));
        }
    }
}

// ------------------------------------------------------------------------------------------------ the jobs

void V22Magic::add_job(int peer, const std::string& id, const glm::vec3& at) {
    engine::SceneTree* tree = get_tree();
    const Game* g = game();
    if (jobs.size() >= MAX_JOBS || tree == nullptr) {
        return;
    }
    SpellJob job;
    job.peer = peer;
    job.id = id;
    job.at = at;
    const std::string b = QNV22Spells::behavior(id);
    if (id == "v22_frost") {
        job.life = 4.0;
    } else if (b == "v22_tornado") {
        job.life = 3.0;
    } else {
        job.life = 1.5;
        // A meteor lands 0.95 s after the cast, leaving 0.55 s of its life; its next pulse would
        // be due after the job has ended. The other spells here strike on the first step.
        job.tick = b == "v22_meteor" ? 0.95 : 0.0;
    }
    const int64_t save_era = g != nullptr ? eras::current(g->state) : 0;
    // Map, instance and era are fixed at the time of the cast, and still_there compares them
    // before each strike. Without them a job could go on hitting targets in a place its caster has
    // left.
    if (peer == 0) {
        if (g != nullptr) {
            job.map = QNV26Maps::local_key(*g);
            job.instance = QNV26Maps::local_instance(*g);
        }
        job.era = save_era;
    } else {
        const QNV26Maps::Session session = QNV26Maps::session(*tree);
        job.map = QNV26Maps::peer_key(session, peer);
        job.instance = QNV26Maps::instance(session, peer);
        const V7Network* net = network();
        const auto row = net != nullptr ? net->players.find(peer) : std::map<int, Variant>::const_iterator{};
        job.era = net != nullptr && row != net->players.end() ? engine::int_field(row->second, "era") : save_era;
    }
    jobs.push_back(std::move(job));
}

// Flasks are served here only when this side is not a server. The queue and the time of the next
// flask stay in this object between calls.
void V22Magic::serve_flasks() {
    if (Game* g = game(); g != nullptr && !serving()) {
        QNV22Progress::serve_flasks(*g, flask_queue, next_flask_ms, now_ms());
    }
}

// Ages the jobs by delta and fires the pulses that are due. Flasks come before the pause test, so
// they are handed on even while the game is paused. Only a side that is not serving stops for the
// pause, as a host must keep the other players' spells running.
void V22Magic::run_jobs(double delta) {
    serve_flasks();
    const Game* g = game();
    if (!serving() && g != nullptr && g->paused) {
        return;
    }
    // The loop walks a copy because a pulse may reach add_job through a handler and grow jobs,
    // which would invalidate iteration over it.
    const std::vector<SpellJob> running = jobs;
    std::vector<SpellJob> kept;
    kept.reserve(running.size());
    for (SpellJob job : running) {
        job.life -= delta;
        job.tick -= delta;
        // A job whose caster no longer has an account has nobody to credit, so it ends here. Peer
        // 0 has no account and is exempt.
        if (job.peer != 0 && account(job.peer) == nullptr) {
            continue;
        }
        // A spent job strikes no more, so a frost job pulses at 0, 1, 2 and 3 s and never a fifth time at 4 s.
        if (job.life <= 0.0) {
            continue;
        }
        if (job.tick <= 0.0) {
            // The delay restarts from the full period and is not made up for a late frame, so a
            // long frame causes one pulse and not several.
            job.tick = QNV22Spells::behavior(job.id) == "v22_tornado" ? TORNADO_PERIOD : PULSE_PERIOD;
            ++job.hits;
            if (strikes(job)) {
                apply_job(job);
            }
        }
        kept.push_back(std::move(job));
    }
    // Jobs added while the pulses ran (a handler's own) go on after the ones kept.
    kept.insert(kept.end(), jobs.begin() + static_cast<std::ptrdiff_t>(std::min(running.size(), jobs.size())),
                jobs.end());
    jobs = std::move(kept);
}

// True while the caster is in the same era, map and instance as when the job was made. A job that
// fails this only misses the pulse: run_jobs keeps it, so it can strike again if the caster
// returns before its life runs out.
bool V22Magic::still_there(const SpellJob& job) const {
    const Game* g = game();
    if (g == nullptr) {
        return false;
    }
    if (job.peer == 0) {
        return world() != nullptr && eras::current(g->state) == job.era && QNV26Maps::local_key(*g) == job.map &&
               QNV26Maps::local_instance(*g) == job.instance;
    }
    const V7Network* net = network();
    if (!serving() || net == nullptr) {
        return false;
    }
    const auto row = net->players.find(job.peer);
    if (row == net->players.end() || engine::int_field(row->second, "era") != job.era) {
        return false;
    }
    const QNV26Maps::Session session = QNV26Maps::session(*get_tree());
    return QNV26Maps::peer_key(session, job.peer) == job.map && QNV26Maps::instance(session, job.peer) == job.instance;
}

// Works out damage and radius for one pulse and passes them to whatever handles the job's map.
// Damage is reckoned from the caster's skills at each pulse, so a change of skills during a
// tornado shows in its later strikes.
void V22Magic::apply_job(const SpellJob& job) {
    engine::SceneTree* tree = get_tree();
    const Variant* row = spell_row(job);
    const Game* g = game();
    if (tree == nullptr || row == nullptr || g == nullptr || !still_there(job)) {
        return;
    }
    const Variant* skills = job.peer == 0 ? &g->state : account(job.peer);
    if (skills == nullptr) {
        return;
    }
    const double damage = QNV61Skills::damage(*skills, engine::float_field(*row, "damage"), "magic");
    const double radius = engine::float_field(*row, "radius");
    tree->service<QNV62SpellCombat>().tick_visual(job);
    // Flood and prison come before the peer 0 test because they take solo and online casts alike.
    // After them a solo job strikes the world's creatures, while online jobs go to the mission,
    // the battle or, on the remaining maps, the raid bosses.
    if (job.map == "flood") {
        tree->service<V52Flood>().spell(job.peer, job, damage, radius);
        return;
    }
    if (job.map == "prison") {
        tree->service<V55Escape>().spell(job.peer, job, damage, radius);
        return;
    }
    if (job.peer == 0) {
        strike_creatures(job, damage, radius);
        return;
    }
    if (job.map == "mission") {
        tree->service<V43Missions>().spell(job.peer, job, damage, radius);
        return;
    }
    if (job.map == "battle") {
        tree->service<V49Battle>().spell(job.peer, job, damage, radius);
        return;
    }
    strike_raids(job, damage, radius);
}

// Solo strike: gathers living creatures in reach, sorts them nearest first and strikes until the
// spell's target limit. Sorting matters because the limit would otherwise go to whichever
// creatures come first in the list.
void V22Magic::strike_creatures(const SpellJob& job, double damage, double radius) {
    QNWorld* w = world();
    engine::SceneTree* tree = get_tree();
    if (w == nullptr || tree == nullptr) {
        return;
    }
    struct Near {
        QNCreature* creature;
        float distance;
    };
    std::vector<Near> near;
    for (const auto& ref : w->enemies) {
        auto* c = dynamic_cast<QNCreature*>(ref.get());
        if (c == nullptr || !c->alive() || c->is_queued_for_deletion()) {
            continue;
        }
        const float d = glm::distance(c->global_position(), job.at);
        if (d < radius + REACH_SLACK) {
            near.push_back({c, d});
        }
    }
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    const std::string b = QNV22Spells::behavior(job.id);
    const int limit = QNV22Spells::target_limit(job);
    engine::PhysicsSpace& space = tree->service<engine::PhysicsSpace>();
    const glm::vec3 eye = job.at + glm::vec3(0.0f, RAY_FROM, 0.0f);
    int struck = 0;
    for (const Near& n : near) {
        if (struck >= limit) {
            break;
        }
        QNCreature& c = *n.creature;
        // A creature behind something solid is passed over before the count goes up, so it does
        // not use one of the spell's targets. With a limit of 1 and the nearest hidden, the next
        // one in view is struck.
        if (space.intersect_ray(eye, c.global_position() + glm::vec3(0.0f, RAY_TO, 0.0f), SOLID_LAYER)) {
            continue;
        }
        ++struck;
        // Frost does no damage here. Heavy creatures get frozen_time, the same field the tornado's
        // slow uses, and the rest get the v22_frozen mark. Taking the larger value keeps a longer
        // slow already running.
        if (job.id == "v22_frost") {
            if (heavy(c)) {
                c.frozen_time = std::max(c.frozen_time, FREEZE_SECONDS);
            } else {
                c.set_meta("v22_frozen", FREEZE_SECONDS);
            }
            continue;
        }
        // Read before the hit, so the push and the lightning's visual start from where the
        // creature stood when struck.
        const glm::vec3 at = c.global_position();
        c.hit(damage);
        if (b == "v22_tornado") {
            c.frozen_time = std::max(c.frozen_time, TORNADO_SLOW);
        } else if (job.id == "v22_wave") {
            c.stagger = WAVE_STAGGER;
            c.swing_timer = 0.0;
            // The push runs along the ground, away from the centre. A creature right at the centre
            // has no such direction, and the length test avoids dividing by zero.
            glm::vec3 away = at - job.at;
            away.y = 0.0f;
            if (glm::length(away) > 1e-4f) {
                c.hit_push += glm::normalize(away) * WAVE_PUSH;
            }
        } else if (b == "v22_lightning") {
            QNV22Spells::visual(*tree, job.id, job.at, at);
        }
    }
}

// Online strike on raid bosses. Reach is measured from the spell's centre, but the line of sight
// from the caster's current position, so a boss hidden from the caster is spared even when the
// spell lands beside it.
void V22Magic::strike_raids(const SpellJob& job, double damage, double radius) {
    engine::SceneTree* tree = get_tree();
    V9World* w = ledger();
    const V7Network* net = network();
    if (tree == nullptr || w == nullptr || net == nullptr) {
        return;
    }
    auto& raid = tree->service<V18Raid>();
    raid.ensure();
    const auto row = net->players.find(job.peer);
    const glm::vec3 caster = row != net->players.end() ? row_position(row->second) : job.at;
    const std::string b = QNV22Spells::behavior(job.id);
    const int limit = QNV22Spells::target_limit(job);
    int damaged = 0;
    for (const std::string_view listed : V18Raid::SELECTED) {
        if (damaged >= limit) {
            break;
        }
        const std::string id(listed);
        if (!w->raids.contains(id) || !w->raids[id].is_object()) {
            continue;
        }
        Variant& record = w->raids[id];
        const auto boss = finite_point(engine::field(record, "pos"));
        if (!raid.inside(job.peer, id) || !(engine::float_field(record, "hp") > 0.0) || !boss ||
            !(glm::distance(*boss, job.at) <= radius + REACH_SLACK) ||
            QNV18Content::raid_line_blocked(id, caster, *boss)) {
            continue;
        }
        if (job.id == "v22_frost" || b == "v22_tornado") {
            // The slow is written before the damage, so it also holds when the spell has no damage
            // or the damage fails to save: the copy raid_damage restores was taken after this
            // line.
            record["v22_slow_until"] = now_ms() + BOSS_SLOW_MS;
        }
        if (damage > 0.0 && raid_damage(job.peer, id, damage)) {
            // Only damage that was committed counts towards the limit, so a failed save leaves
            // room for the next boss.
            ++damaged;
        }
    }
}

// Takes damage from a raid boss and credits the account, for spells and bites alike. The change is
// kept only if it is committed; otherwise the whole record is put back and false returned.
bool V22Magic::raid_damage(int peer, const std::string& id, double amount) {
    engine::SceneTree* tree = get_tree();
    V9World* w = ledger();
    const Variant* a = account(peer);
    if (tree == nullptr || w == nullptr || a == nullptr || !w->raids.contains(id) || !w->raids[id].is_object()) {
        return false;
    }
    // Indexing is enough here: account(peer) was not null, so the peer has an entry and none is
    // created.
    const std::string owner = w->peer_accounts[peer];
    Variant& record = w->raids[id];
    const Variant kept = record;
    const double hp = std::max(0.0, engine::float_field(record, "hp"));
    // Damage is cut to the health left, so a killing blow earns no extra credit: 50 damage on a
    // boss with 30 left deals 30, adds 30 to the contribution and brings the health to 0.
    const double dealt = std::clamp(QNV30Gods::damage(id, record, amount), 0.0, hp);
    record["hp"] = hp - dealt;
    Variant& contribution = records::object_at(record, "contribution");
    contribution[owner] = engine::float_field(contribution, owner) + dealt;
    QNV61Gear::record_hit(record, owner, static_cast<int64_t>(wall_seconds()));
    auto& raid = tree->service<V18Raid>();
    // A blow that empties the health goes to finish, another hit to persist; either must succeed
    // for the hit to stand.
    const bool committed = hp - dealt <= 0.0 ? raid.finish(id) : w->persist();
    if (!committed) {
        w->raids[id] = kept;
        return false;
    }
    for (const auto& [other, bound] : w->peer_accounts) {
        if (account(other) != nullptr) {
            raid.send_state(other);
        }
    }
    return true;
}

// True for a player whose own protection lowers damage, meaning a factor below 1.0, or who stands
// inside a running frost spell, whoever cast it. Map, instance and era must all match, since
// positions in different places can coincide.
bool V22Magic::is_protected(int peer) const {
    engine::SceneTree* tree = get_tree();
    const V7Network* net = network();
    if (tree == nullptr || net == nullptr) {
        return false;
    }
    const auto row = net->players.find(peer);
    if (row == net->players.end()) {
        return false;
    }
    if (const Variant* a = account(peer); a != nullptr && QNV62SpellCombat::protection(*a, wall_seconds()) < 1.0) {
        return true;
    }
    const QNV26Maps::Session session = QNV26Maps::session(*tree);
    const std::string map = QNV26Maps::peer_key(session, peer);
    const std::string instance = QNV26Maps::instance(session, peer);
    const int64_t era = engine::int_field(row->second, "era");
    const glm::vec3 at = row_position(row->second);
    return std::any_of(jobs.begin(), jobs.end(), [&](const SpellJob& job) {
        return job.id == "v22_frost" && job.life > 0.0 && job.map == map && job.instance == instance &&
               job.era == era && glm::distance(job.at, at) < SANCTUARY_REACH;
    });
}
