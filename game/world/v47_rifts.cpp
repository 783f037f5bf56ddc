// V47Rifts — rift travel, scene transfers under loading tickets, rollback, the time-out and the watchdog.
#include "game/world/v47_rifts.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/online/v44_solo.h"
#include "game/online/v64_sessions.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/ui.h"
#include "game/ui/v46_loading.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Where a rift lets the traveller out in each era.
constexpr std::array<glm::vec3, 6> ARRIVALS{{
    {-21.0f, 1.0f, 15.0f},
    {-24.0f, 1.0f, 8.0f},
    {-24.0f, 1.0f, 8.0f},
    {-24.0f, 3.0f, 8.0f},
    {-13.0f, 2.2f, 12.0f},
    {-24.0f, 1.0f, 8.0f},
}};

// Crossing into Medieval or Future moves the story on to at least these stages.
constexpr int64_t MEDIEVAL_STAGE = 4;
constexpr int64_t FUTURE_STAGE = 8;
constexpr double FIRST_VISIT_XP = 60.0;

// The location keys that say which scene a state stands in.
constexpr std::array<std::string_view, 10> LOCATION_KEYS{"era",        "v32_map",       "v52_flood", "v55_escape",
                                                         "v49_battle", "v83_colosseum", "v83_siege", "v43_mission",
                                                         "v24_return", "position"};
// What a finished arena match takes from the live state into the snapshots that still point at the arena.
constexpr std::array<std::string_view, 5> ARENA_KEYS{"era", "v32_map", "v49_battle", "v39_checkpoint", "position"};

// The Game of the node's tree.
using game_context::game_of;

bool empty_record(const Variant& v) {
    return !v.is_object() || v.empty();
}

std::string route_key(const Variant& s) {
    return engine::text_field(V64Sessions::route_for(s), "key");
}

bool on_arena(const Variant& s) {
    return engine::text_field(s, "v32_map") == "battle" || !empty_record(engine::field(s, "v49_battle"));
}

// An online session is open: connected, or the client's session still holds the solo state aside.
bool session_open(const Game& game) {
    const auto* online = dynamic_cast<const QNOnline*>(game.online.get());
    return game_context::connected(game) || (online != nullptr && online->in_session);
}

// The world root the game runs, while it is neither gone nor being deleted.
QNWorld* live_world(const Game* game) {
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    return world != nullptr && !world->is_queued_for_deletion() ? world : nullptr;
}

bool modal_open(const Game& game) {
    const auto* ui = dynamic_cast<const QNUI*>(game.ui.get());
    return ui != nullptr && !ui->current_menu.empty();
}

void set_zone_processing(QNWorld& world, bool on) {
    if (engine::Node3D* zone = world.zone.get()) {
        zone->set_process_mode(on ? engine::ProcessMode::Inherit : engine::ProcessMode::Disabled);
    }
}

bool waiting_run(const engine::SceneTree& tree, const std::string& map) {
    const Variant* run = nullptr;
    if (const auto* obby = tree.find<V23Obby>(); map == "lava" && obby != nullptr) {
        run = &obby->local_run();
    } else if (const auto* sky = tree.find<V25Sky>(); map == "sky" && sky != nullptr) {
        run = &sky->local_run();
    }
    return run != nullptr && engine::text_field(*run, "status") == "waiting";
}

} // namespace

void V47Rifts::_enter_tree() {
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
    if (Game* game = game_of(*this)) {
        game->travel_requested.connect(life(), [this](int era) { from_state(era); });
    }
}

int64_t V47Rifts::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Requests

bool V47Rifts::request(int era) {
    Game* game = game_of(*this);
    if (transition_in_progress || game == nullptr) {
        return false;
    }
    if (era < 0 || era > eras::LAST || !QNV32Profile::allowed(game->state, era, QNV32Profile::context(*game))) {
        game->say(QNV20Progress::locked_message(era));
        return false;
    }
    if (game_context::connected(*game)) {
        auto* ledger = get_tree()->find<V9World>();
        return ledger != nullptr && ledger->request("travel", Variant{{"era", era}});
    }
    if (!game->save_game(false)) {
        game->say(SAVE_CANCELLED);
        return false;
    }
    previous = game->state;
    target = previous;
    target["era"] = era;
    target["v32_map"] = "world";
    target["v43_mission"] = Variant::object();
    target["position"] = engine::from_vec3(ARRIVALS[static_cast<size_t>(era)]);
    const int64_t stage = engine::clamped_int(engine::field(target, "stage"), 0, records::MAX_STAGE, 0);
    if (era == eras::MEDIEVAL) {
        target["stage"] = std::max(MEDIEVAL_STAGE, stage);
    } else if (era == eras::FUTURE) {
        target["stage"] = std::max(FUTURE_STAGE, stage);
    }
    QNV32Profile::discover(target, era);
    if (Variant& visited = records::list_at(target, "visited"); !records::holds_number(visited, era)) {
        visited.push_back(era);
        QNV47Progress::award(target, FIRST_VISIT_XP, "quest");
    }
    target["v47_previous_era"] = eras::current(previous);
    game->state = target;
    start_transfer();
    return true;
}

void V47Rifts::from_state(int era) {
    Game* game = game_of(*this);
    QNWorld* world = live_world(game);
    if (world == nullptr) {
        return;
    }
    Variant value = game->state;
    value["era"] = era;
    if (transition_in_progress) {
        if (era != eras::current(target) || route_key(target) != route_key(value)) {
            pending = value;
            reason = SUPERSEDED;
        }
        return; // the same era and route is loading already
    }
    // The rollback point is the scene actually loaded, with the caller's progress (XP, items).
    previous = value;
    if (!empty_record(last_scene) && last_scene_online && !session_open(*game)) {
        // Back from an online session: the loaded scene was the session's and the player stands in it, so the
        // solo state handed back is itself the place to return to, and it is written as it is.
        if (game->started) {
            game->finish_autosave();
            if (!game->write_character(previous)) {
                game->say(SAVE_CANCELLED);
                return;
            }
        }
    } else if (!empty_record(last_scene)) {
        for (const std::string_view key : LOCATION_KEYS) {
            if (const std::string name(key); last_scene.contains(name)) {
                previous[name] = last_scene[name];
            }
        }
        if (const QNPlayer* player = world->player.get()) {
            previous["position"] = engine::from_vec3(player->position());
        }
        if (!session_open(*game)) {
            game->state = previous;
            if (!game->save_game(false)) {
                game->say(SAVE_CANCELLED);
                return;
            }
        }
    }
    game->state = value;
    target = value;
    start_transfer();
}

void V47Rifts::invalidate_finished_arena() {
    const Game* game = game_of(*this);
    if (game == nullptr) {
        return;
    }
    const Variant safe = game->state;
    for (Variant* snapshot : {&previous, &last_scene}) {
        if (!on_arena(*snapshot)) {
            continue;
        }
        for (const std::string_view key : ARENA_KEYS) {
            const std::string name(key);
            if (safe.contains(name)) {
                (*snapshot)[name] = safe[name];
            } else {
                snapshot->erase(name);
            }
        }
    }
    if (engine::text_field(pending, "v32_map") == "battle") {
        pending = Variant::object();
    }
    if (transition_in_progress && engine::text_field(target, "v32_map") == "battle") {
        pending = safe;
        reason = SUPERSEDED;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Tickets, slices and steps

bool V47Rifts::alive(int64_t ticket) {
    const bool current = transition_in_progress && ticket == generation;
    if (current && reason.empty() && get_tree() != nullptr &&
        get_tree()->clock().ticks_msec() - started_ms > timeout_ms) {
        reason = TIMEOUT;
    }
    return current && reason.empty();
}

engine::Task<bool> V47Rifts::slice(int64_t ticket, std::string label) {
    if (ticket <= 0) {
        co_return true;
    }
    if (!alive(ticket)) {
        co_return false;
    }
    if (get_tree()->clock().ticks_usec() - slice_started_us < SLICE_US) {
        co_return true;
    }
    co_return co_await step(ticket, std::move(label));
}

engine::Task<bool> V47Rifts::slice(engine::SceneTree* tree, int64_t ticket, std::string label) {
    if (ticket <= 0) {
        co_return true;
    }
    V47Rifts* rifts = engine::find<V47Rifts>(tree);
    if (rifts == nullptr) {
        co_return false;
    }
    co_return co_await rifts->slice(ticket, std::move(label));
}

engine::Task<bool> V47Rifts::step(int64_t ticket, std::string label) {
    if (!alive(ticket)) {
        co_return false;
    }
    engine::SceneTree& tree = *get_tree();
    phase = label;
    if (auto* loading = tree.find<V46Loading>()) {
        loading->set_progress(label);
    }
    co_await engine::next_frame(tree);
    slice_started_us = tree.clock().ticks_usec();
    co_return alive(ticket);
}

// ---------------------------------------------------------------------------------------------------------
// Transfers

void V47Rifts::start_transfer() {
    Game* game = game_of(*this);
    QNWorld* world = live_world(game);
    if (world == nullptr) {
        return;
    }
    engine::SceneTree& tree = *get_tree();
    // Made now, so that it hears this transfer's end.
    tree.service<V64Sessions>();
    transition_in_progress = true;
    ++generation;
    started_ms = now_ms();
    reason.clear();
    phase = "save";
    game->paused = true;
    slice_started_us = tree.clock().ticks_usec();
    set_zone_processing(*world, false);
    if (auto* loading = tree.find<V46Loading>()) {
        loading->begin("Loading era\u2026", true);
    }
    schedule_run(generation);
}

void V47Rifts::schedule_run(int64_t ticket) {
    // Never inside the caller's call: the run starts at the end of the frame. It belongs to the world root it
    // loads into, so that a world root freed under it drops the run instead of resuming into freed nodes;
    // without one the run finds no world and abandons the transfer.
    call_deferred([this, ticket] {
        QNWorld* world = live_world(game_of(*this));
        run_world_.reset(world);
        engine::Node* owner = world != nullptr ? static_cast<engine::Node*>(world) : this;
        engine::spawn(*get_tree(), owner, _run(ticket));
    });
}

void V47Rifts::world_leaving(const QNWorld& world) {
    if (transition_in_progress && run_world_.get() == &world) {
        run_world_.reset(nullptr);
        _abandon_world(generation);
    }
}

bool V47Rifts::world_lost(const engine::NodeRef<QNWorld>& world, int64_t ticket) {
    const QNWorld* now = live_world(game_of(*this));
    if (now != nullptr && now == world.get()) {
        return false;
    }
    _abandon_world(ticket);
    return true;
}

Variant V47Rifts::at_safe_position(const Variant& s) const {
    Variant moved = s;
    const Game* game = game_of(*this);
    glm::vec3 safe{0.0f, 0.3f, 0.0f};
    if (engine::text_field(s, "v32_map", "world") == "world") {
        if (game != nullptr) {
            safe = QNV44Solo::target(*game, s, eras::current(s));
        }
    } else if (engine::has_field(s, "position")) {
        safe = QNV18Catalog::vector(engine::field(s, "position"));
    }
    moved["position"] = engine::from_vec3(safe);
    return moved;
}

engine::Task<void> V47Rifts::_run(int64_t ticket) {
    Game* game = game_of(*this);
    const engine::NodeRef<QNWorld> world(live_world(game));
    // After every wait: a newer run owns the transfer when the generation moved on; a lost world root ends it.
    const auto stale = [&] { return generation != ticket || world_lost(world, ticket); };

    const bool prepared = co_await step(ticket, PREPARING);
    if (stale()) {
        co_return;
    }
    if (!prepared) {
        // Nothing was unloaded yet: the old scene still stands, so only the state goes back.
        game->state = previous;
        _finish(false, reason);
        co_return;
    }
    bool ok = co_await world->load_era(eras::current(target), ticket);
    if (stale()) {
        co_return;
    }
    if (ok) {
        ok = co_await world->warm_graphics(ticket);
        if (stale()) {
            co_return;
        }
    }
    if (!ok && reason == SUPERSEDED && !empty_record(pending)) {
        // The newer state loads under a new ticket; the rollback point stays the one from before the first.
        target = pending;
        game->state = target;
        pending = Variant::object();
        ++generation;
        started_ms = now_ms();
        reason.clear();
        schedule_run(generation);
        co_return;
    }
    if (ok) {
        QNPlayer* player = world->player.get();
        if (player == nullptr || player->is_queued_for_deletion()) {
            _abandon_world(ticket);
            co_return;
        }
        const glm::vec3 at = player->position();
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
            ok = false;
            reason = INVALID_SPAWN;
        } else {
            player->velocity = glm::vec3(0.0f);
            player->touch_move = glm::vec2(0.0f);
            player->jump_requested = false;
            QNV46Elevator::reset_fall(*player);
            game->state["position"] = engine::from_vec3(at);
            // While a session is open the server keeps the character, and the solo save is not written.
            if (!session_open(*game)) {
                // The commit point: the only save the game takes during a transfer.
                game->v47_save_transition = true;
                const bool saved = game->save_game(false);
                game->v47_save_transition = false;
                if (!saved) {
                    ok = false;
                    reason = DESTINATION_SAVE_FAILED;
                }
            }
        }
    }
    if (!ok) {
        const std::string failure = reason.empty() ? VALIDATION_FAILED : reason;
        if (auto* production = get_tree()->find<V45Production>()) {
            production->log_event("rift_transition_error", Variant{{"scene", phase},
                                                                   {"error", failure},
                                                                   {"from", eras::current(previous)},
                                                                   {"to", eras::current(target)}});
        }
        game->state = at_safe_position(previous);
        reason.clear();
        ++generation;
        started_ms = now_ms();
        ticket = generation;
        bool restored = co_await world->load_era(eras::current(game->state), ticket);
        if (stale()) {
            co_return;
        }
        if (restored) {
            restored = co_await world->warm_graphics(ticket);
            if (stale()) {
                co_return;
            }
        }
        if (!restored) {
            world->emergency_safe_spawn(game->state);
        }
        reason = failure;
        game->say(TRANSFER_FAILED);
    }
    _finish(ok, reason);
}

void V47Rifts::_finish(bool ok, const std::string& error) {
    Game* game = game_of(*this);
    QNWorld* world = live_world(game);
    if (world == nullptr) {
        _abandon_world(generation);
        return;
    }
    engine::SceneTree& tree = *get_tree();
    const std::string failure = error;
    if (ok) {
        last_scene = game->state;
        last_scene_online = session_open(*game);
        tree.service<V64Sessions>().mark_loaded();
        if (QNPlayer* player = world->player.get(); player != nullptr && waiting_run(tree, world->map_key)) {
            // A course run waiting at its start faces the course.
            player->set_rotation({0.0f, static_cast<float>(-std::numbers::pi / 2.0), 0.0f});
        }
    }
    transition_in_progress = false;
    phase = "idle";
    reason.clear();
    if (auto* loading = tree.find<V46Loading>()) {
        loading->finish_era();
    }
    set_zone_processing(*world, true);
    game->paused = modal_open(*game);
    call_deferred([this] {
        Game* g = game_of(*this);
        if (auto* online = g != nullptr ? dynamic_cast<QNOnline*>(g->online.get()) : nullptr) {
            online->restore_remotes();
        }
        if (auto* ledger = get_tree()->find<V9World>()) {
            ledger->refresh_world();
        }
    });
    if (auto* production = tree.find<V45Production>()) {
        production->log_event("rift_transition_complete", Variant{{"accepted", ok},
                                                                  {"era", eras::current(game->state)},
                                                                  {"map", world->map_key},
                                                                  {"elapsed_ms", now_ms() - started_ms}});
    }
    game->changed.emit();
    completed.emit(ok, failure);
    if (!empty_record(pending)) {
        game->state = pending;
        pending = Variant::object();
        call_deferred([this] {
            if (const Game* g = game_of(*this)) {
                from_state(eras::current(g->state));
            }
        });
    }
}

void V47Rifts::_abandon_world(int64_t ticket) {
    if (ticket != generation) {
        return;
    }
    ++generation;
    transition_in_progress = false;
    phase = "idle";
    reason.clear();
    if (auto* loading = get_tree()->find<V46Loading>()) {
        loading->finish_era();
    }
    if (Game* game = game_of(*this)) {
        game->paused = modal_open(*game);
    }
}

void V47Rifts::_process(double /*delta*/) {
    if (!transition_in_progress) {
        return;
    }
    const int64_t elapsed = now_ms() - started_ms;
    if (reason.empty()) {
        if (elapsed > timeout_ms) {
            reason = TIMEOUT; // the loader sees it at its next step and rolls back
        }
        return;
    }
    if (elapsed <= timeout_ms + WATCHDOG_GRACE_MS) {
        return;
    }
    // The run stopped answering: the player goes to the recovery platform at once.
    Game* game = game_of(*this);
    QNWorld* world = live_world(game);
    if (world == nullptr) {
        _abandon_world(generation);
        return;
    }
    ++generation;
    game->state = at_safe_position(previous);
    world->emergency_safe_spawn(game->state);
    game->say(TRANSFER_FAILED);
    _finish(false, WATCHDOG);
}
