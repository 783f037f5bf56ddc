// Game — the start sequence, reset, new game and the frame tick.
#include "game/core/game.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/threads.h"
#include "game/core/game_context.h"
#include "game/core/v73_platform.h"
#include "game/core/v78_saves.h"
#include "game/server_ops/v45_production.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"

using engine::Variant;

namespace {

// The game data file is ours, but is still parsed with limits like anything read from disk.
constexpr size_t MAX_GAME_DATA_BYTES = 16u << 20;

// Builds a new value on each call, so a reset shares nothing with the state it replaces. This is
// only the base: reset() adds a zero count for the other items in the game data, sets the arrows,
// and lets the ensure hooks add their owners' keys.
Variant fresh_state() {
    return Variant{
        {"version", Game::STATE_VERSION},
        {"era", 0},
        {"position", Variant::array({-21.0, 1.0, 15.0})},
        {"hp", 100.0},
        {"xp", 0},
        {"level", 1},
        {"points", 1},
        {"inventory", Variant{{"wood", 0}, {"stone", 0}, {"metal", 0}, {"fiber", 0}, {"food", 3}}},
        {"coins", 0},
        {"skills", Variant::array()},
        {"owned", Variant::array()},
        {"stage", 0},
        {"flags", Variant{{"v7_tnt_starter", true}}},
        {"event_kills", Variant::array()},
        {"structures", Variant::array()},
        {"dead", Variant::array()},
        {"depleted", Variant::object()},
        {"drops", Variant::array()},
        {"cosmetics", Variant{{"shirt", false}, {"helmet", false}, {"backpack", true}}},
        {"visited", Variant::array({0})},
        {"arena_claims", Variant::array()},
        {"learned_spells", 0},
        {"spell_practice", Variant::object()},
        {"v7_quests", Variant::object()},
        {"mana", 100.0},
        {"spell", "fire"},
        {"weapons", Variant::array({"sword", "axe", "bow", "staff"})},
        {"weapon", "sword"},
        {"armors", Variant::array({"explorer"})},
        {"armor", "explorer"},
        {"shield_owned", true},
        {"shield", true},
        {"gender", "male"},
        {"loot", Variant::array()},
        {"storage", Variant::object()},
        {"explored", Variant::object()},
        {"companions", Variant::array()},
        {"companion", ""},
        {"world_time", 0.0},
        {"regen", Variant::object()},
        {"temporal", Variant::object()},
        {"quests", Variant::object()},
        {"gear_levels", Variant::object()},
        {"raids", Variant::object()},
        {"auto_outfit", true},
        {"adventure", Variant::object()},
        {"checkpoints", Variant::object()},
        {"shelters", Variant::array()},
        {"map_schema", 7},
        {"v11_spell", "red_bolt"},
    };
}

} // namespace

// The platform flag and the default settings are ready from construction on. The data and state
// stay empty objects until _enter_tree() fills them.
Game::Game(GameHooks hooks)
    : Node(std::string(CLASS_NAME)), mobile(V73Platform::is_mobile()), settings(default_settings()),
      hooks_(std::move(hooks)) {}

Game::~Game() = default;

// Code that reads a setting repeats its default as a fallback, such as 30 for "fps" and true for
// "sfx" and "music". A default changed here needs the same change there.
Variant Game::default_settings() {
    return Variant{
        {"server_address", "127.0.0.1:7777"},
        {"central_api_url", "http://127.0.0.1:18800"},
        {"music", true},
        {"sfx", true},
        {"quality", 1},
        {"auto_quality", true},
        {"orientation", 6},
        {"fps", 30},
        {"compact", true},
        {"control_scale", 1.0},
        {"left_handed", false},
        {"look_sensitivity", 1.0},
        {"invite_public_address", ""},
    };
}

// Parses into a local and moves it to out only at the end, so a failed read leaves out as it was.
// An empty return value means success.
std::string Game::read_game_data(const std::filesystem::path& file, Variant& out) {
    std::string text;
    if (!engine::read_file(file, text, MAX_GAME_DATA_BYTES)) {
        return "cannot read the game data file " + file.string();
    }
    Variant parsed;
    std::string error;
    if (!engine::parse_json(text, parsed, {.max_bytes = MAX_GAME_DATA_BYTES, .max_depth = 64}, &error) ||
        !parsed.is_object()) {
        return "the game data file " + file.string() + " is not a valid JSON object" +
               (error.empty() ? "" : ": " + error);
    }
    // JSON brings integers back as floats; the era lists are compared as integers everywhere.
    if (auto recipes = parsed.find("recipes"); recipes != parsed.end() && recipes->is_array()) {
        for (auto& recipe : *recipes) {
            if (auto eras = recipe.find("eras"); recipe.is_object() && eras != recipe.end() && eras->is_array()) {
                for (auto& era : *eras) {
                    // Converts in place, so an era written as 2 and parsed as 2.0 ends as the
                    // integer 2.
                    era = engine::to_int(era);
                }
            }
        }
    }
    out = std::move(parsed);
    return "";
}

void Game::_enter_tree() {
    // The platform's back action never ends the program: the window delivers it as an input event, which
    // toggles the pause screen.
    set_process_input(true);
    // Needs nothing from the game data, so the player's name is loaded even when the read below
    // fails.
    load_profile();
    const auto file = engine::asset_path(DATA_FILE);
    data_error = read_game_data(file, data);
    if (!data_error.empty()) {
        std::fprintf(stderr, "quarnel: %s\n", data_error.c_str());
        std::fflush(stderr);
        // Returning here leaves the state an empty object, with no item tables installed and no
        // audio set up; the exit code tells the caller why the process ended.
        get_tree()->quit(EXIT_GAME_DATA);
        return;
    }
    // Must run before reset(), which gives each item in the data an inventory entry. Rows added
    // after it would have none.
    install_item_tables();
    reset();
    if (mobile) {
        // Phones start at quality 1. The frame cap applied next reads "fps" from the settings, so
        // the settings must be in place first.
        settings["quality"] = 1;
        apply_frame_cap();
        apply_orientation();
    }
    set_process(true);
    // Servers and headless runs keep the state and the frame tick but load no sounds and get no
    // music player.
    if (get_tree()->has_user_arg("--server") || get_tree()->headless()) {
        return;
    }
    setup_audio();
}

void Game::_exit_tree() {
    // The worker's posted outcome needs the tree: an autosave still running ends here, and a save asked for
    // and not yet started is written now.
    flush_saves();
    stop_audio();
}

void Game::install_item_tables() {
    for (const auto install : hooks_.item_tables) {
        install(data);
    }
}

// Replaces the whole state, so keys from the previous game do not linger. The ensure hooks run
// last because they expect a state whose inventory and flags are filled in. Nothing here sets the
// started and paused flags or writes a save.
void Game::reset() {
    state = fresh_state();
    Variant& inventory = state["inventory"];
    if (const Variant& items = engine::field(data, "items"); items.is_object()) {
        for (const auto& [id, name] : items.items()) {
            // Counts already in the fresh state win: food stays at 3, while an item known only
            // from the data starts at 0.
            if (!inventory.contains(id)) {
                inventory[id] = 0;
            }
        }
    }
    // A new character gets the starter arrows and no legacy explosive gift.
    inventory["arrow"] = 24;
    state["flags"]["v7_tnt_starter"] = true;
    run_ensure_hooks();
}

void Game::run_ensure_hooks() {
    for (const auto ensure : hooks_.ensure) {
        ensure(*this);
    }
}

// Reserves a place with the saves node before touching anything. If that node is absent or
// refuses, the current state and flags stay as they are and the caller gets false.
bool Game::new_game() {
    auto* saves = engine::find<QNV78Saves>(get_tree());
    if (saves == nullptr || !saves->reserve_new()) {
        return false;
    }
    reset();
    started = true;
    paused = false;
    // Emitted after the state and flags are set, so listeners find the new game already running.
    // Era 0 is the one the fresh state starts in.
    travel_requested.emit(0);
    start_music();
    changed.emit();
    return true;
}

void Game::say(const std::string& message, const std::string& color) {
    notice.emit(message, color);
}

void Game::apply_frame_cap() {
    if (mobile) {
        // Values outside the range are pulled to its ends: 24 becomes 30 and 120 becomes 60, while
        // 45 stays. A missing setting counts as 30.
        get_tree()->set_max_fps(static_cast<int>(std::clamp<int64_t>(engine::int_field(settings, "fps", 30), 30, 60)));
    }
}

void Game::apply_orientation() {
    // Only phones and tablets go full screen and follow the sensor; desktop windows keep their mode, and
    // this build has no phone target.
    if (mobile) {
        settings["orientation"] = 6;
    }
}

// Without a rift node in the tree there is no transition to wait for.
bool Game::transition_in_progress() const {
    auto* rifts = engine::find<V47Rifts>(get_tree());
    return rifts != nullptr && rifts->transition_in_progress;
}

void Game::_process(double delta) {
    // Quiet saves asked for since the last tick, even while paused (a modal's own actions ask for them).
    if (save_requested_ && !autosave_running()) {
        // A request made while a write is running stays pending, and a later tick picks it up once
        // the worker is free.
        autosave();
    }
    // World time and the autosave clock both stand still before the start, in pause and during a
    // transition, so the interval below counts seconds of play, not of real time.
    if (!started || paused || transition_in_progress()) {
        return;
    }
    state["world_time"] = engine::to_float(state["world_time"]) + delta;
    save_clock += delta;
    if (save_clock > AUTOSAVE_SECONDS) {
        // Set to zero rather than reduced by the interval: a tick that ends at 25.3 seconds drops
        // the extra 0.3, and the next autosave is a full interval away.
        save_clock = 0.0;
        autosave();
    }
}

void Game::_input(const engine::InputEvent& event) {
    // Reacts to the press only; acting on the release as well would open the pause screen and
    // close it again.
    if (event.kind == engine::InputKind::Back && event.pressed) {
        on_back();
    } else if (event.kind == engine::InputKind::AppBackground) {
        on_background();
    } else if (event.kind == engine::InputKind::AppForeground) {
        on_foreground();
    }
}

void Game::on_background() {
    // The production service saves: a checkpoint online, the solo file otherwise.
    if (auto* production = engine::find<V45Production>(*this)) {
        production->on_application_paused();
    }
    // Music pauses whether or not a game is running, but the pause screen is shown only once one
    // has started.
    pause_music();
    if (auto* interface = dynamic_cast<QNUI*>(ui.get()); interface != nullptr && started) {
        interface->show_pause();
    }
}

// Brings back the service and the music only. A pause screen opened by on_background() is not
// closed here, so play does not go on by itself.
void Game::on_foreground() {
    if (auto* production = engine::find<V45Production>(*this)) {
        production->on_application_resumed();
    }
    resume_music();
}

// Does nothing when the interface node is missing or is not a QNUI.
void Game::on_back() {
    if (auto* interface = dynamic_cast<QNUI*>(ui.get())) {
        interface->toggle_pause();
    }
}
