// QNOnline — beginning and ending a session, the reconnection schedule, the frame's status work and the reward
// return of a solo run played through a personal host.
#include "game/online/online.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/core/v78_saves.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v44_solo_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/server_ops/v76_privacy_standin.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Reasons that end a session at once: a refused sign-in, the player's own exit and the server's refusals.
constexpr std::string_view FINAL_PREFIXES[] = {
    "Autentificare oprită.",
    "Ai ieșit",
    "Versiune incompatibilă",
    "Actualizare necesară",
    "SERVER MAINTENANCE",
    "ONLINE ACCESS RESTRICTED",
    "This account is already connected",
};
// Also one of the final prefixes above. `end_for_good` tests it separately so that a player who
// chose to leave doesn't get the online menu.
constexpr std::string_view OWN_EXIT = "Ai ieșit";

// Null when the game has no interface or one of another type; callers test for that before they
// use it.
QNUI* interface_of(Game& game) {
    return dynamic_cast<QNUI*>(game.ui.get());
}

void add_item(Variant& solo, const char* item, int64_t amount) {
    engine::add_clamped(records::object_at(solo, "inventory"), item, amount, 0, records::MAX_ITEM_COUNT);
}

void add_coins(Variant& solo, int64_t amount) {
    engine::add_clamped(solo, "coins", amount, 0, records::MAX_COINS);
}

void add_weapon(Variant& solo, const char* weapon) {
    Variant& weapons = records::list_at(solo, "weapons");
    if (!records::holds(weapons, weapon)) {
        weapons.push_back(weapon);
    }
}

// Owned gear is a level in the solo state's gear table; an owned piece keeps its level.
void own_gear(Variant& solo, const std::string& id, int64_t level = 0) {
    Variant& gear = records::object_at(solo, "v15_gear");
    // A missing entry, or one that reads below zero, counts as not owned and takes the new level.
    // A piece stored at level 3 stays at 3 even when it is credited again at 0.
    if (!gear.contains(id) || engine::clamped_int(gear[id], -1, records::MAX_COUNTER, -1) < 0) {
        gear[id] = level;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------ tree

void QNOnline::_enter_tree() {
    if (Game* game = engine::find<Game>(get_tree())) {
        game->online.reset(this);
    }
}

void QNOnline::_ready() {
    set_process(true);
    engine::SceneTree* tree = get_tree();
    if (auto* network = engine::find<V7Network>(tree)) {
        connect_network(*network);
        return;
    }
    // The network node may enter the tree after this one, so its arrival is watched for when it
    // isn't found at once.
    tree->node_added.connect(life(), [this](engine::Node* node) {
        if (auto* network = dynamic_cast<V7Network*>(node)) {
            connect_network(*network);
        }
    });
}

void QNOnline::connect_network(V7Network& network) {
    // The signals are connected once; a second connection would run every session start and end
    // twice.
    if (network_connected_) {
        return;
    }
    network_connected_ = true;
    network.session_started.connect(life(), [this](bool host) { _session_started(host); });
    network.session_ended.connect(life(), [this](const std::string& reason) { _session_ended(reason); });
    connect_remote_signals(network);
}

// ------------------------------------------------------------------------------------------------ begin

void QNOnline::begin(const std::string& address, bool host, const Variant& login) {
    // Checks whether going online is allowed, closes a session that a new login replaces, sets the
    // solo state aside and then hosts or joins. The order matters: the solo state must be loaded,
    // saved and copied before the game is changed for online play, and `end_for_good` relies on
    // that copy to undo it.
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    auto* network = engine::find<V7Network>(tree);
    if (game == nullptr || network == nullptr) {
        return;
    }
    if (auto* saves = engine::find<QNV78Saves>(tree); saves != nullptr && !saves->online_allowed()) {
        game->say(SOLO_ONLY);
        return;
    }
    // A host and a headless run skip the terms. For others the attempt stops here when the
    // accepted version differs, and begin has to be called again afterwards.
    if (!tree->headless() && !host) {
        V76Privacy& privacy = tree->service<V76Privacy>();
        if (engine::text_field(privacy.preferences, "terms_version") != V76Privacy::VERSION) {
            privacy.open();
            return;
        }
    }
    const bool with_login = login.is_object() && !login.empty();
    // A second begin without a login is ignored while a session runs; with a login it replaces the
    // session.
    if (in_session) {
        if (!with_login) {
            return;
        }
        // With the address empty, `_session_ended` can't schedule a retry and ends the old session
        // for good. That brings the solo state back before it is copied again below.
        reconnect_address.clear();
        network->leave_game(false);
        _session_ended(V7Network::LEFT_REASON);
    }
    V56Central& central = tree->service<V56Central>();
    // Set after the old session was closed, because `_session_ended` clears the pending login.
    central.pending_login = with_login ? login : Variant::object();
    if (!game->started && game->has_save()) {
        game->load_game();
    }

    // A retry still waiting from an earlier session wakes up with an older number and gives up.
    ++reconnect_generation;
    reconnect_address = address;
    hosted = host;
    reconnect_attempts = 0;
    auto* ledger = engine::find<V9World>(tree);
    if (ledger != nullptr) {
        // Requests and resume secrets of the previous session must not carry over into this one.
        ledger->pending = Variant();
        ledger->resume_secrets.clear();
    }
    // Read before `started` is forced to true below; `end_for_good` uses it to choose between
    // going on with the solo game and showing the title.
    was_started = game->started;
    if (was_started) {
        game->save_game(false);
    }
    QNV44Solo::remember(*game, game->state);
    saved_state = game->state;
    in_session = true;
    // game->state goes on as the online working copy; saved_state is its own copy.
    last_appearance.clear();
    appearance_clock = 1.0;
    // Changes the state for the online nexus, so it has to come after `saved_state` was copied.
    QNV32Profile::nexus(game->state, 0, QNV32Profile::context(*game));

    game->started = true;
    game->paused = false;
    game->travel_requested.emit(0);
    if (QNUI* ui = interface_of(*game)) {
        ui->clear_modal();
        ui->start_play();
    }
    last_weapon.clear();

    const int error = host ? network->host_game() : network->join_game(address);
    if (error != V7Network::OK) {
        central.pending_login = Variant::object();
        // A failed start takes the same way as a lost connection. A host is not retried, so its
        // solo state comes back at once; a joining client may enter the retry schedule first.
        _session_ended(START_FAILED + std::to_string(error));
        return;
    }
    game->say(host ? HOSTING : CONNECTING);
}

// ------------------------------------------------------------------------------------------- start, end

void QNOnline::_session_started(bool /*host*/) {
    if (Game* game = engine::find<Game>(get_tree())) {
        game->say(RESTORING);
    }
}

void QNOnline::first_profile() {
    // Once a profile has arrived the connection counts as good, and a later outage starts again
    // with the full number of attempts and the shortest delay.
    reconnect_attempts = 0;
    last_weapon.clear();
    last_appearance.clear();
}

double QNOnline::reconnect_delay(int attempt) {
    // The delay grows by powers of the base up to the cap: attempt 1 gives the base to the power
    // 0, which is 1, and attempt 3 gives the base squared. An attempt below 1 is treated as the
    // first.
    return std::min(RECONNECT_CAP_SECONDS, std::pow(RECONNECT_BASE, std::max(0, attempt - 1)));
}

bool QNOnline::final_refusal(const std::string& reason) {
    // Compares beginnings, so a reason may carry further detail after the fixed words and still
    // end the session.
    return std::any_of(std::begin(FINAL_PREFIXES), std::end(FINAL_PREFIXES),
                       [&reason](std::string_view prefix) { return reason.starts_with(prefix); });
}

bool QNOnline::retries_after(const std::string& reason) const {
    if (!final_refusal(reason)) {
        return true;
    }
    // The server holds a connection this client lost until its transport times it out; the secret that takes
    // it over is accepted once that connection is gone or silent, so the schedule goes on.
    const auto* ledger = engine::find<V9World>(get_tree());
    return reason == V9World::CLOSE_OTHER_SESSION && ledger != nullptr && ledger->resume_offered;
}

// The meeting point for each end: the network's signal, a start that failed and a retry that
// couldn't begin. It clears the login and the remote players in any case, then chooses between
// another attempt and the final end.
void QNOnline::_session_ended(const std::string& reason) {
    if (engine::SceneTree* tree = get_tree()) {
        tree->service<V56Central>().pending_login = Variant::object();
    }
    remove_remotes();
    // An end reported twice stops here, since the first final end has already cleared
    // `in_session`.
    if (!in_session) {
        return;
    }
    // Retrying needs a joining client, an address, a reason that allows it and attempts left; if
    // one of them fails, the session ends for good.
    if (!hosted && !reconnect_address.empty() && retries_after(reason) && reconnect_attempts < MAX_RECONNECT_ATTEMPTS) {
        schedule_retry(reason);
        return;
    }
    end_for_good(reason);
}

void QNOnline::schedule_retry(const std::string& reason) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    // Counted before the delay is worked out, so the first outage waits as attempt 1.
    ++reconnect_attempts;
    if (Game* game = engine::find<Game>(tree)) {
        game->paused = true;
    }
    if (auto* ledger = engine::find<V9World>(tree)) {
        // While this is false, `frame_work` keeps the game paused and sends nothing of the local
        // player, until the ledger marks a profile as ready again.
        ledger->profile_ready = false;
    }
    // Raising the number makes this the valid retry and disables any other that is still waiting.
    const int64_t generation = ++reconnect_generation;
    const std::string detail =
        reason + " • încercarea " + std::to_string(reconnect_attempts) + " / " + std::to_string(MAX_RECONNECT_ATTEMPTS);
    if (auto* network = engine::find<V7Network>(tree)) {
        network->set_status(RECONNECTING, detail);
    }
    if (Game* game = engine::find<Game>(tree)) {
        game->say(detail);
    }
    engine::spawn(*tree, this, retry_after(*tree, reconnect_delay(reconnect_attempts), generation));
}

engine::Task<void> QNOnline::retry_after(engine::SceneTree& tree, double seconds, int64_t generation) {
    co_await engine::seconds(tree, seconds);
    // Looked up after the wait, because the node may have gone or changed in the meantime.
    auto* network = engine::find<V7Network>(&tree);
    // A retry of an earlier outage, or one that another service cancelled, does nothing.
    if (generation != reconnect_generation || !in_session || network == nullptr || network->active() ||
        network->connecting) {
        co_return;
    }
    // A join that can't even start goes back through `_session_ended`, which uses up another
    // attempt. Repeated failures therefore reach the limit and end the session instead of looping
    // on.
    if (network->join_game(reconnect_address) != V7Network::OK) {
        _session_ended(RETRY_UNAVAILABLE);
    }
}

// Undoes what `begin` changed: the solo state, the started flag and the place in the world.
// `saved_state` has to be up to date before this runs, since it replaces everything done to the
// online working copy.
void QNOnline::end_for_good(const std::string& reason) {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    // Cancels a retry that is still waiting; without this it could rejoin after a new session has
    // begun.
    ++reconnect_generation;
    if (auto* network = engine::find<V7Network>(tree)) {
        network->set_status(DISCONNECTED, reason);
    }
    in_session = false;
    if (game == nullptr) {
        return;
    }
    game->set_meta("v24_solo", false);
    // A session that never set a solo state aside leaves the state as it is.
    if (saved_state.is_object()) {
        game->state = saved_state;
    }
    game->started = was_started;
    game->paused = false;
    // Reads the era from the state just restored, so the player returns to the solo era and not to
    // the online one.
    game->travel_requested.emit(eras::current(game->state));
    QNUI* ui = interface_of(*game);
    if (ui != nullptr) {
        ui->clear_modal();
        if (was_started) {
            ui->start_play();
        } else {
            ui->show_title();
        }
    }
    game->say(reason);
    if (ui != nullptr && !reason.starts_with(OWN_EXIT)) {
        QNV44OnlineUI::menu(*ui);
    }
}

// ------------------------------------------------------------------------------------------------ frame

bool QNOnline::visual_scene_ready() const {
    engine::SceneTree* tree = get_tree();
    const auto* rifts = engine::find<V47Rifts>(tree);
    const Game* game = engine::find<Game>(tree);
    if (game == nullptr || (rifts != nullptr && rifts->transition_in_progress)) {
        return false;
    }
    const auto* world = QNWorld::of(*game);
    if (world == nullptr || world->is_queued_for_deletion()) {
        return false;
    }
    const engine::Node3D* zone = world->zone.get();
    return zone != nullptr && !zone->is_queued_for_deletion() && zone->is_inside_tree();
}

void QNOnline::_process(double delta) {
    if (Game* game = engine::find<Game>(get_tree())) {
        frame_work(*game, delta);
    }
}

void QNOnline::frame_work(Game& game, double delta) {
    if (!visual_scene_ready()) {
        return;
    }
    const auto* world = QNWorld::of(game);
    const QNPlayer* player = world->player.get();
    // The player can exist before its model's rig does, so both are checked before their use
    // below.
    if (player == nullptr || player->is_queued_for_deletion() || player->model.rig.get() == nullptr) {
        return;
    }
    engine::SceneTree* tree = get_tree();
    status_clock += delta;
    // The time adds up over frames and drops back to 0 after a refresh, so the HUD and the online
    // status are updated at most once per `STATUS_SECONDS`.
    if (status_clock >= STATUS_SECONDS) {
        status_clock = 0.0;
        if (QNUI* ui = interface_of(game)) {
            ui->update_hud();
            QNV44OnlineUI::refresh(*ui);
        }
    }
    const auto* network = engine::find<V7Network>(tree);
    // The waterfall visit is noted while no connection is active. The distance uses x and z alone,
    // so the player's height doesn't matter.
    if ((network == nullptr || !network->active()) && game.started) {
        const glm::vec3 at = player->global_position();
        if (std::hypot(at.x - WATERFALL_X, at.z - WATERFALL_Z) <= WATERFALL_RADIUS) {
            records::object_at(game.state, "flags")["v7_waterfall"] = true;
        }
    }
    const auto* ledger = engine::find<V9World>(tree);
    // Repeated each frame, so anything that resumes the game before the profile is ready is
    // overruled on the next one.
    if (in_session && (ledger == nullptr || !ledger->profile_ready)) {
        game.paused = true;
    }
    if (network == nullptr || !network->active()) {
        return;
    }
    // The local player is sent once the profile is ready, while the remote players below are
    // updated as soon as the connection is active.
    if (in_session && ledger != nullptr && ledger->profile_ready) {
        send_local(game, *player, delta);
    }
    update_remotes(game, delta);
}

// ------------------------------------------------------------------------------------------ reward return

void QNOnline::credit_claim(Variant& solo, const std::string& claim, const Variant& profile_gear) {
    // Order decides when a key fits several branches. A claim beginning with "obby:" and ending
    // with ":finish" takes the second branch: it gives the mythic torso and none of the obby
    // coins, weapon or ammunition. One beginning with "school:" stays in this first branch
    // whatever its ending.
    if (claim.starts_with("school:") || claim.starts_with("escape:")) {
        add_coins(solo, 240);
        add_weapon(solo, claim.starts_with("school:") ? "v31_school_legendary" : "v30_carnival_legendary");
        add_item(solo, "ammo", 120);
    } else if (claim.ends_with(":finish")) {
        own_gear(solo, "gear_v23_torso_mythic");
    } else if (claim.starts_with("obby:")) {
        add_coins(solo, 250);
        own_gear(solo, "gear_v23_torso_legendary");
        add_weapon(solo, "lava_blaster");
        add_item(solo, "ammo", 80);
    } else {
        add_coins(solo, 250);
        add_item(solo, "crystal", 12);
        if (profile_gear.is_object()) {
            for (const auto& [id, level] : profile_gear.items()) {
                // Levels are brought to 0 or more first. Pieces the solo state already owns keep
                // their own level, even when the profile's is higher.
                own_gear(solo, id, engine::clamped_int(level, 0, records::MAX_COUNTER, 0));
            }
        }
        // A storm claim gets its bullion on top of the coins, crystals and gear above.
        if (claim.starts_with("storm:")) {
            engine::add_clamped(records::object_at(solo, "v8"), "bullion", 1, 0, records::MAX_COUNTER);
        }
    }
}

// Carries the rewards of the hosted run into the solo state: it gathers the claims not yet
// credited, adds their rewards to `saved_state`, leaves the session and saves. The rewards go to
// `saved_state` because `game->state` is the online copy that the end of the session throws away.
void QNOnline::v24_return_campaign() {
    engine::SceneTree* tree = get_tree();
    Game* game = engine::find<Game>(tree);
    auto* network = engine::find<V7Network>(tree);
    const auto* ledger = engine::find<V9World>(tree);
    // Only the host alone on its own personal server: anyone else's run is not this solo adventure's.
    if (game == nullptr || network == nullptr || ledger == nullptr || !in_session || !hosted ||
        network->players.size() > 1 || !saved_state.is_object()) {
        return;
    }
    const Variant& known = game->get_meta("v24_solo_claims");
    const Variant& claims = engine::field(ledger->profile, "raid_claims");
    std::vector<std::string> fresh;
    if (claims.is_object()) {
        Variant& credited = records::object_at(records::object_at(saved_state, "flags"), "v24_solo_claims");
        for (const auto& [claim, value] : claims.items()) {
            // Skips a claim listed in the game's `v24_solo_claims` meta value as well as one
            // marked in the saved flags.
            if ((known.is_object() && known.contains(claim)) || credited.contains(claim)) {
                continue;
            }
            // The mark is stored with the solo state itself, so a later return doesn't pay for the
            // same claim again.
            credited[claim] = true;
            fresh.push_back(claim);
        }
    }
    // Credited after marking: crediting adds keys to the state, which moves its flags.
    for (const std::string& claim : fresh) {
        credit_claim(saved_state, claim, engine::field(ledger->profile, "gear"));
    }
    game->set_meta("v24_solo", false);
    // The session end runs inside the leave and restores saved_state, rewards included.
    network->leave_game(true);
    // Comes after the leave, when `game->state` is the solo state again; an earlier save would
    // write the online copy over the solo game.
    game->save_game(false);
}
