// Game — the solo save file: every write goes through a verified temporary copy and keeps the last good file as a
// backup; loading falls back to that backup, lays the saved record over a fresh state and migrates it.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/threads.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/core/v78_saves.h"
#include "game/creatures/magic.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_spells.h"
#include "game/districts/v25_industrial.h"
#include "game/items/v15_scorecard_standin.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/online/online.h"
#include "game/online/v44_solo_standin.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/server_ops/v67_release_standin.h"
#include "game/world/world.h"

using engine::clamped_int;
using engine::Variant;
using records::list_at;
using records::MAX_ITEM_COUNT;
using records::MAX_SAVE_BYTES;
using records::object_at;
using records::SAVE_LIMITS;
using records::solo_save_path;

namespace {

constexpr const char* SAVED = "Progres salvat.";
constexpr const char* SAVE_FAILED = "Salvarea nu a reușit.";
constexpr const char* SAVE_ONLINE =
    "Salvare cerută serverului; Scorecard-ul este trimis separat cu portretul personajului.";
constexpr const char* LOAD_ONLINE = "Ieși din sesiunea online pentru a încărca aventura solo.";
constexpr const char* UNREADABLE = "Salvarea nu poate fi citită.";

// How the explored cells were numbered before the era maps grew: each schema added rows above and columns
// to the left of the previous map.
struct Renumbering {
    int target;
    int64_t old_width;
    int64_t new_width;
    int64_t rows_added;
    int64_t columns_added;
};
constexpr std::array<Renumbering, 4> RENUMBERINGS{{
    {4, 21, 47, 13, 13},
    {5, 47, 67, 9, 10},
    {6, 67, 77, 5, 5},
    {7, 77, 85, 4, 4},
}};
constexpr double SCHEMA_BEFORE_NUMBERING = 3.0;
// Far above any cell of any map, and far from overflowing through the renumberings.
constexpr double MAX_CELL = 1e9;
constexpr int CURRENT_MAP_SCHEMA = 7;

constexpr int64_t MAX_LEARNED_SPELLS = 7;
constexpr double MAX_MANA = 100.0;
constexpr int64_t LEGACY_TNT_GIFT = 3;

// The schema versions a save may carry: the early ones, the rift update's and the current one.
bool known_version(const Variant& version) {
    if (!engine::is_number(version)) {
        return false; // absent counts as version 0
    }
    const double v = engine::to_float(version);
    return v == std::trunc(v) && ((v >= 1.0 && v <= 15.0) || v == 151.0 || v == Game::STATE_VERSION);
}

bool readable(const Variant& record) {
    const Variant& s = engine::field(record, "state");
    return s.is_object() && known_version(engine::field(s, "version")) && engine::field(s, "inventory").is_object() &&
           engine::field(s, "position").is_array();
}

Variant parse_save(const std::string& text) {
    Variant record;
    return engine::parse_json(text, record, SAVE_LIMITS) ? record : Variant();
}

// The record of a save file, or null when the file is missing or unreadable.
Variant read_save(const std::filesystem::path& path) {
    std::string text;
    if (!engine::read_file(path, text, MAX_SAVE_BYTES)) {
        return Variant();
    }
    Variant record = parse_save(text);
    return readable(record) ? record : Variant();
}

// A list of whole numbers from any list: numbers are truncated, entries that are no number in range dropped.
Variant whole_numbers(const Variant& list, double lo, double hi) {
    Variant kept = Variant::array();
    if (!list.is_array()) {
        return kept;
    }
    for (const auto& entry : list) {
        if (engine::is_number(entry) && engine::to_float(entry) >= lo && engine::to_float(entry) < hi) {
            kept.push_back(engine::to_int(entry));
        }
    }
    return kept;
}

// Every era's explored list as whole cell numbers.
void tidy_explored(Variant& s) {
    for (auto& item : object_at(s, "explored").items()) {
        item.value() = whole_numbers(item.value(), 0.0, MAX_CELL);
    }
}

// Runs the renumberings to the schemas first..last that the file's own schema is below, in ascending order.
void renumber_explored(Variant& s, double file_schema, int first, int last) {
    tidy_explored(s);
    for (const Renumbering& step : RENUMBERINGS) {
        if (step.target < first || step.target > last || file_schema >= step.target) {
            continue;
        }
        for (auto& item : s["explored"].items()) {
            for (auto& cell : item.value()) {
                const int64_t old = engine::to_int(cell);
                cell = (old / step.old_width + step.rows_added) * step.new_width + old % step.old_width +
                       step.columns_added;
            }
        }
    }
}

bool known_spell(const Variant& spell, std::initializer_list<const Variant*> tables) {
    if (!spell.is_string()) {
        return false;
    }
    const std::string& id = spell.get_ref<const std::string&>();
    return std::any_of(tables.begin(), tables.end(), [&](const Variant* table) { return table->contains(id); });
}

bool non_empty(const Variant& v) {
    if (v.is_null()) {
        return false;
    }
    if (v.is_string()) {
        return !v.get_ref<const std::string&>().empty();
    }
    return !(v.is_object() || v.is_array()) || !v.empty();
}

bool three_numbers(const Variant& v) {
    return v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), engine::is_number);
}

} // namespace

bool Game::readable_save(const Variant& record) {
    return readable(record);
}

bool Game::has_save() const {
    return engine::file_exists(solo_save_path());
}

std::string Game::save_text(const Variant& record_state) const {
    Variant record{{"state", record_state}, {"settings", settings}};
    record["state"]["version"] = STATE_VERSION;
    return engine::to_json(record);
}

Game::SaveWrite Game::write_save_text(const std::string& text, const engine::WriteVerifiedFaults& faults,
                                      std::string& warning) {
    // Only what the loader accepts may become the save: a record it would refuse (too large, too deep, a
    // malformed inventory or position) is not written over a good file.
    if (!readable(parse_save(text))) {
        warning = "solo save not written: the state does not make a readable save";
        return SaveWrite::NotWritten;
    }
    bool moving = false;
    engine::WriteVerifiedOptions options;
    // A damaged current file is not copied, so the last good backup survives.
    options.backup_if = [](const std::string& current) { return readable(parse_save(current)); };
    options.faults.at_step = [&faults, &moving](engine::WriteVerifiedStep step) {
        const bool go = !faults.at_step || faults.at_step(step);
        moving = go && step == engine::WriteVerifiedStep::BeforeMove;
        return go;
    };
    const std::string error = engine::write_verified(solo_save_path(), text, options);
    if (error.empty()) {
        return SaveWrite::Written;
    }
    warning = "solo save not written: " + error;
    return moving ? SaveWrite::MoveFailed : SaveWrite::NotWritten;
}

Game::SaveWrite Game::write_save_file(const Variant& record_state) {
    finish_autosave();
    if (!record_state.is_object()) {
        return SaveWrite::NotWritten;
    }
    std::string warning;
    const SaveWrite result = write_save_text(save_text(record_state), save_faults, warning);
    if (!warning.empty()) {
        engine::log_warning(warning);
    }
    return result;
}

bool Game::prepare_save(bool announce) {
    if (transition_in_progress() && !v47_save_transition) {
        return false;
    }
    const auto* online_node = dynamic_cast<QNOnline*>(online.get());
    if (game_context::connected(*this) || (online_node != nullptr && online_node->in_session)) {
        // Online the server keeps the character; nothing is written here.
        if (announce) {
            if (auto* ledger = engine::find<V9World>(*this)) {
                ledger->request_checkpoint();
                if (non_empty(engine::field(ledger->profile, "v67_last_scorecard"))) {
                    if (auto* release = engine::find<V67Release>(*this)) {
                        release->save_scorecard();
                    }
                }
            }
            say(SAVE_ONLINE);
        }
        return false;
    }
    if (!started || !state.is_object()) {
        return false;
    }
    if (const auto* root = QNWorld::of(*this); root != nullptr && root->player) {
        state["position"] = engine::from_vec3(root->player->position());
    }
    QNV44Solo::remember(*this, state);
    QNV15Scorecard::earned(*this);
    auto* saves = engine::find<QNV78Saves>(*this);
    // An index that cannot be read says nothing about the slot: the adventure keeps the one it has, so that
    // the index's rebuild files it where it belongs and not over another slot's adventure.
    if (const int slot = saves != nullptr ? saves->current() : 0; slot > 0) {
        state["v78_slot_id"] = slot;
    }
    state["v78_character_name"] = player_name;
    return true;
}

bool Game::save_game(bool announce) {
    finish_autosave();
    // This save writes the newest state: a quiet save asked for before it has nothing left to write.
    save_requested_ = false;
    if (!prepare_save(announce)) {
        return false;
    }
    const SaveWrite result = write_save_file(state);
    if (result == SaveWrite::Written) {
        QNV15Scorecard::save_card(*this);
        if (auto* saves = engine::find<QNV78Saves>(*this)) {
            saves->capture();
        }
    }
    if (announce && result != SaveWrite::NotWritten) {
        say(result == SaveWrite::Written ? SAVED : SAVE_FAILED);
    }
    return result == SaveWrite::Written;
}

// What the worker needs for an autosave, and what it brings back. The main thread reads the results only
// after the job has run (the posted outcome or a wait for the worker).
struct Game::Autosave {
    std::string text;
    engine::WriteVerifiedFaults faults;
    bool slots = false;
    QNV78Saves::Capture capture;
    SaveWrite result = SaveWrite::NotWritten;
    std::string warning;
};

void Game::autosave() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        save_game(false);
        return;
    }
    if (autosave_ != nullptr) {
        return;
    }
    save_requested_ = false;
    if (!prepare_save(false)) {
        return;
    }
    auto job = std::make_shared<Autosave>();
    job->text = save_text(state);
    job->faults = save_faults;
    if (auto* saves = engine::find<QNV78Saves>(*this)) {
        job->slots = true;
        job->capture = saves->capture_request();
    }
    if (!save_worker_) {
        save_worker_ = std::make_unique<engine::Worker>();
    }
    autosave_ = job;
    save_worker_->run([job, weak = std::weak_ptr<Autosave>(job), this, queue = &tree->main_queue()] {
        job->result = write_save_text(job->text, job->faults, job->warning);
        if (job->result == SaveWrite::Written && job->slots) {
            QNV78Saves::capture_files(job->capture);
        }
        // A wait may have applied the outcome already, or the game may be gone: then the posted step does
        // nothing.
        queue->post([this, weak] {
            if (const std::shared_ptr<Autosave> done = weak.lock(); done != nullptr && done == autosave_) {
                autosave_.reset();
                apply_autosave(*done);
            }
        });
    });
}

void Game::request_save() {
    if (get_tree() == nullptr) {
        save_game(false);
        return;
    }
    save_requested_ = save_requested_ || started;
}

void Game::flush_saves() {
    finish_autosave();
    if (save_requested_) {
        save_game(false);
    }
}

void Game::finish_autosave() {
    if (autosave_ == nullptr) {
        return;
    }
    save_worker_->wait_idle();
    const std::shared_ptr<Autosave> done = std::move(autosave_);
    autosave_.reset();
    apply_autosave(*done);
}

void Game::apply_autosave(Autosave& job) {
    if (!job.warning.empty()) {
        engine::log_warning(job.warning);
    }
    if (job.result != SaveWrite::Written) {
        return;
    }
    QNV15Scorecard::save_card(*this);
    if (auto* saves = engine::find<QNV78Saves>(*this); saves != nullptr && job.slots) {
        saves->capture_apply(job.capture);
    }
}

bool Game::write_character(const Variant& character) {
    if (write_save_file(character) != SaveWrite::Written) {
        return false;
    }
    QNV15Scorecard::save_card(*this);
    auto* saves = engine::find<QNV78Saves>(*this);
    return saves != nullptr && saves->capture();
}

bool Game::write_solo_record(const Variant& record_state) {
    return write_save_file(record_state) == SaveWrite::Written;
}

bool Game::load_game() {
    flush_saves();
    if (game_context::connected(*this)) {
        say(LOAD_ONLINE);
        return false;
    }
    // The slot service puts the active slot's adventure into the save file. When it cannot, the file and its
    // backup are still read as they are: an old save that the slot rules do not accept yet (no level, no
    // settings) is still loaded and repaired, and the player still hears when nothing could be read.
    if (auto* saves = engine::find<QNV78Saves>(*this); saves != nullptr && !saves->prepare_active()) {
        engine::log_warning("solo save: the active slot could not be prepared; reading the save file as it is");
    }
    for (const char* suffix : {"", ".bak"}) {
        const Variant record = read_save(solo_save_path(suffix));
        if (!record.is_null() && apply_save(record)) {
            apply_orientation();
            apply_frame_cap();
            started = true;
            paused = false;
            travel_requested.emit(eras::current(state));
            start_music();
            changed.emit();
            return true;
        }
    }
    say(UNREADABLE);
    return false;
}

bool Game::apply_save(const Variant& record) {
    Variant previous_state = state;
    Variant previous_settings = settings;
    const std::string previous_name = player_name;
    try {
        migrate_loaded(engine::field(record, "state"));
        if (!settings.is_object()) {
            settings = default_settings();
        }
        if (const Variant& saved = engine::field(record, "settings"); saved.is_object()) {
            for (const auto& [key, value] : saved.items()) {
                settings[key] = value;
            }
        }
        settings["orientation"] = 6;
        settings["v6_display"] = true;
        if (engine::has_field(state, "v78_character_name")) {
            // A name that cleans to nothing keeps the current one.
            const std::string name = clean_player_name(engine::text_field(state, "v78_character_name"));
            if (!name.empty()) {
                player_name = name;
            }
        }
        return true;
    } catch (const std::exception& e) {
        engine::log_warning(std::string("solo save not loaded: ") + e.what());
    } catch (...) {
        engine::log_warning("solo save not loaded");
    }
    state = std::move(previous_state);
    settings = std::move(previous_settings);
    player_name = previous_name;
    return false;
}

void Game::migrate_loaded(const Variant& loaded) {
    const double file_schema = engine::float_field(loaded, "map_schema", SCHEMA_BEFORE_NUMBERING);
    reset();
    for (const auto& [key, value] : loaded.items()) {
        state[key] = value;
    }
    // Without the curve's schema the hooks below convert the old level and XP.
    if (!loaded.contains("v47_progress_schema")) {
        state.erase("v47_progress_schema");
    }
    renumber_explored(state, file_schema, 4, 5);
    state["version"] = STATE_VERSION;
    run_ensure_hooks();

    state["learned_spells"] = clamped_int(engine::field(state, "learned_spells"), 0, MAX_LEARNED_SPELLS, 0);
    state["mana"] = std::clamp(engine::float_field(state, "mana", MAX_MANA), 0.0, MAX_MANA);
    if (!known_spell(engine::field(state, "v11_spell"), {&QNV11Magic::SPELLS})) {
        state["v11_spell"] = "red_bolt";
    }
    if (!known_spell(engine::field(state, "spell"), {&QNMagic::SPELLS, &QNTempleMagic::SPELLS, &QNV22Spells::SPELLS})) {
        state["spell"] = "fire";
    }
    if (Variant& weapons = records::ensure_key(state, "weapons", Variant::array({"sword", "axe", "bow", "staff"}));
        !records::holds(weapons, "staff")) {
        weapons.push_back("staff");
    }

    // Characters from before the explosives shop got a few charges once.
    if (!object_at(state, "flags").contains("v7_tnt_starter")) {
        Variant& inventory = object_at(state, "inventory");
        const int64_t held = records::held(state, "tnt_charge");
        inventory["tnt_charge"] = std::min(MAX_ITEM_COUNT, held + LEGACY_TNT_GIFT);
        state["flags"]["v7_tnt_starter"] = true;
    }

    renumber_explored(state, file_schema, 6, 7);
    QNV32Profile::ensure(state);
    QNV47Progress::ensure(state);
    state["map_schema"] = CURRENT_MAP_SCHEMA;
    tidy_explored(state);
    state["event_kills"] = whole_numbers(engine::field(state, "event_kills"), -MAX_CELL, MAX_CELL);

    // The breach's two event creatures were fought before the stage moved on.
    if (engine::int_field(state, "stage") == 5 && state["event_kills"].size() >= 2) {
        state["stage"] = 6;
    }

    if (const Variant& items = engine::field(data, "items"); items.is_object()) {
        Variant& inventory = object_at(state, "inventory");
        for (const auto& [id, name] : items.items()) {
            if (!inventory.contains(id)) {
                inventory[id] = 0;
            }
        }
    }
    Variant& cosmetics = object_at(state, "cosmetics");
    for (const auto& [piece, shown] :
         {std::pair{"shirt", false}, std::pair{"helmet", false}, std::pair{"backpack", true}}) {
        if (!cosmetics.contains(piece)) {
            cosmetics[piece] = shown;
        }
    }

    QNV25Industrial::migrate(state);
    state["era"] = eras::current(state);
    state["stage"] = clamped_int(engine::field(state, "stage"), 0, records::MAX_STAGE, 0);
    state["coins"] = clamped_int(engine::field(state, "coins"), 0, records::MAX_COINS, 0);

    // An era the campaign does not open (any more) is left for the furthest one it does open.
    if (const int64_t era = eras::current(state); !QNV20Progress::solo_allows(state, era)) {
        QNV20Progress::move_to_open(state, QNV20Progress::solo_tier(state), get_tree());
    }

    QNV47Progress::ensure(state);
    const double top = max_hp();
    state["hp"] = std::clamp(engine::float_field(state, "hp", top), 1.0, top);
    if (!three_numbers(engine::field(state, "position"))) {
        state["position"] = Variant::array({-21.0, 1.0, 15.0});
    }
}
