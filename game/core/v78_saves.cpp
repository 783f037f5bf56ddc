// QNV78Saves — the slot files, the index and how the solo save moves in and out of its slot.
#include "game/core/v78_saves.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>

#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/ui/v78_slot_screen.h"

using engine::Variant;

namespace {

constexpr const char* LEAVE_BEFORE_NEW = "Leave ONLINE before creating another adventure.";
constexpr const char* NOT_VERIFIED = "Save could not be verified.";
constexpr const char* SAVE_FAILED = "Save failed. Existing adventure kept.";
constexpr const char* ALL_OCCUPIED = "All 3 save slots are occupied.";
constexpr const char* LEAVE_BEFORE_SWITCH = "Leave ONLINE before changing adventures.";

std::string slot_key(int id) {
    return std::to_string(id);
}

bool slot_id_ok(int64_t id) {
    return id >= 1 && id <= QNV78Saves::MAX_SLOTS;
}

bool readable_index(const Variant& index) {
    return engine::field(index, "slots").is_object() && slot_id_ok(engine::int_field(index, "active"));
}

void remove_file(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

// Modification time of a file in Unix seconds, or nothing when it cannot be read.
std::optional<double> modified_at(const std::filesystem::path& p) {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(p, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto since_epoch = std::chrono::file_clock::to_sys(stamp).time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

// The saved slot of a save's state: its v78_slot_id, or `fallback` when it has none.
int64_t slot_of(const Variant& value, int64_t fallback) {
    return engine::int_field(engine::field(value, "state"), "v78_slot_id", fallback);
}

// The main save as its slot keeps it. A save the loader reads gets what the slots ask for where it has none,
// as the loader reads it anyway: empty settings and the fresh state's level 1 (saves from before levels).
Variant main_for_slot() {
    Variant solo = QNV78Saves::read(records::solo_save_path());
    if (Game::readable_save(solo)) {
        if (!engine::field(solo, "settings").is_object()) {
            solo["settings"] = Variant::object();
        }
        if (!solo["state"].contains("level")) {
            solo["state"]["level"] = 1;
        }
    }
    return solo;
}

// The main save, one the loader reads, holds the index's active adventure, and the slot's own file is
// behind it or has none.
bool unfiled_main(const Variant& index) {
    const Variant solo = main_for_slot();
    const int64_t active = engine::int_field(index, "active", 1);
    return Game::readable_save(solo) && slot_of(solo, active) == active &&
           QNV78Saves::read(QNV78Saves::path(static_cast<int>(active))) != solo;
}

} // namespace

std::filesystem::path QNV78Saves::path(int id) {
    char name[32];
    std::snprintf(name, sizeof(name), "v78_slot_%d.json", id);
    return engine::user_path(name);
}

std::filesystem::path QNV78Saves::photo_path(int id) {
    char name[32];
    std::snprintf(name, sizeof(name), "v80_slot_%d.png", id);
    return engine::user_path(name);
}

Variant QNV78Saves::read(const std::filesystem::path& file) {
    std::string text;
    Variant parsed;
    if (!engine::read_file(file, text, records::MAX_SAVE_BYTES) ||
        !engine::parse_json(text, parsed, records::SAVE_LIMITS) || !parsed.is_object()) {
        return Variant::object();
    }
    return parsed;
}

bool QNV78Saves::valid(const Variant& value) {
    const Variant& s = engine::field(value, "state");
    return s.is_object() && engine::field(value, "settings").is_object() && engine::int_field(s, "level", 0) >= 1;
}

bool QNV78Saves::atomic(const std::filesystem::path& file, const Variant& value) {
    if (file.empty()) {
        return false;
    }
    // Temporary copy, read back and compared, then renamed over the file; slot files keep no backup.
    engine::WriteVerifiedOptions options;
    options.backup_if = [](const std::string&) { return false; };
    return engine::write_verified(file, engine::to_json(value), options).empty();
}

std::string QNV78Saves::photo_signature(const Variant& s) {
    auto or_default = [&](const char* key, Variant fallback) {
        const Variant& v = engine::field(s, key);
        return v.is_null() ? fallback : v;
    };
    const Variant look = Variant::array({
        or_default("gender", "male"),
        or_default("weapon", "sword"),
        or_default("armor", "explorer"),
        or_default("v15_equipped", Variant::object()),
        or_default("v15_gear", Variant::object()),
        or_default("v46_cosmetic", ""),
        or_default("v22_form", ""),
    });
    // The canonical text reads integers and their float copies alike, so a reloaded slot file signs the same.
    return engine::sha256_hex(engine::canonical_json(look));
}

Game* QNV78Saves::game() const {
    return engine::find<Game>(get_tree());
}

bool QNV78Saves::connected() const {
    const Game* g = game();
    return g != nullptr && game_context::connected(*g);
}

void QNV78Saves::say(const std::string& message) const {
    if (Game* g = game()) {
        g->say(message);
    }
}

void QNV78Saves::settle() const {
    if (Game* g = game()) {
        g->finish_autosave();
    }
}

double QNV78Saves::now() const {
    return get_tree() != nullptr ? get_tree()->clock().unix_time() : 0.0;
}

Variant QNV78Saves::metadata(int id, const Variant& value, double saved_at) const {
    if (saved_at <= 0.0) {
        saved_at = modified_at(path(id)).value_or(now());
    }
    return slot_row(id, value, saved_at, game() != nullptr ? game()->player_name : std::string());
}

Variant QNV78Saves::slot_row(int id, const Variant& value, double saved_at, const std::string& player_name) {
    const Variant& s = engine::field(value, "state");
    std::string name = engine::text_field(s, "v78_character_name");
    if (name.empty()) {
        name = player_name;
    }
    if (name.empty()) {
        name = "Character " + std::to_string(id);
    }
    Variant row{{"id", id},
                {"name", name},
                {"level", engine::int_field(s, "level", 1)},
                {"era", engine::int_field(s, "era", 0)},
                {"saved_at", saved_at}};
    const Variant index = read(engine::user_path(INDEX));
    const Variant& previous = engine::field(engine::field(index, "slots"), slot_key(id));
    const std::string kept = engine::text_field(previous, "photo_signature");
    if (!kept.empty() && kept == photo_signature(s) && engine::file_exists(photo_path(id))) {
        row["photo_signature"] = kept;
    }
    return row;
}

Variant QNV78Saves::ensure() {
    settle();
    Variant index = read(engine::user_path(INDEX));
    if (readable_index(index)) {
        return index;
    }
    index = Variant{{"schema", 1}, {"active", 1}, {"slots", Variant::object()}};
    for (int id = 1; id <= MAX_SLOTS; ++id) {
        if (const Variant slot = read(path(id)); valid(slot)) {
            index["slots"][slot_key(id)] = metadata(id, slot);
        }
    }
    // The solo save holds the newest adventure and stands whenever the loader reads it, even when it is too
    // old for a slot (no level or settings yet: its next save fills the slot). Only a save the loader cannot
    // read gives way to its backup, and the backup only fills a slot that has nothing better, so an older
    // backup never replaces a newer valid slot file. Either way its slot is the one being played.
    Variant solo = read(records::solo_save_path());
    const bool main_stands = Game::readable_save(solo);
    if (!main_stands) {
        solo = read(records::solo_save_path(".bak"));
    }
    if (main_stands || valid(solo)) {
        const int id = static_cast<int>(std::clamp<int64_t>(slot_of(solo, 1), 1, MAX_SLOTS));
        if (valid(solo) && (main_stands || !valid(read(path(id))))) {
            if (!atomic(path(id), solo)) {
                return Variant::object();
            }
            index["slots"][slot_key(id)] = metadata(id, solo);
        }
        index["active"] = id;
    }
    if (!atomic(engine::user_path(INDEX), index)) {
        return Variant::object();
    }
    return index;
}

int QNV78Saves::current() {
    if (pending > 0) {
        return pending;
    }
    const Variant index = ensure();
    return index.empty() ? 0 : static_cast<int>(engine::int_field(index, "active", 1));
}

bool QNV78Saves::reserve_new() {
    if (connected()) {
        say(LEAVE_BEFORE_NEW);
        return false;
    }
    const Variant before = ensure();
    if (before.empty()) {
        say(NOT_VERIFIED);
        return false;
    }
    Game* g = game();
    // The adventure being left is filed first: the running one by its save, and on the title screen one only
    // the main save holds (a save from before slots, or one an award wrote alone), before the new game's first
    // save pushes it out through the backup.
    const bool running = g != nullptr && g->started;
    if (running ? !g->save_game(false) : unfiled_main(before) && !capture()) {
        say(SAVE_FAILED);
        return false;
    }
    // An index that cannot be read or rebuilt now says nothing about which slots are free.
    const Variant index = ensure();
    if (index.empty()) {
        say(NOT_VERIFIED);
        return false;
    }
    const Variant& slots = engine::field(index, "slots");
    for (int id = 1; id <= MAX_SLOTS; ++id) {
        if (!slots.contains(slot_key(id))) {
            pending = id;
            return true;
        }
    }
    say(ALL_OCCUPIED);
    if (game() != nullptr && game()->ui) {
        menu();
    }
    return false;
}

bool QNV78Saves::capture() {
    Capture c = capture_request();
    capture_files(c);
    if (c.needs_index) {
        if (ensure().empty()) {
            return false;
        }
        c.needs_index = false;
        capture_files(c);
    }
    return !c.needs_index && capture_apply(c);
}

QNV78Saves::Capture QNV78Saves::capture_request() const {
    Capture c;
    c.pending = pending;
    c.player_name = game() != nullptr ? game()->player_name : std::string();
    c.now = now();
    return c;
}

void QNV78Saves::capture_files(Capture& c) {
    const Variant solo = main_for_slot();
    if (!valid(solo)) {
        return;
    }
    Variant index = read(engine::user_path(INDEX));
    if (!readable_index(index)) {
        // Rebuilding the index needs the slot service itself: left to the main thread.
        c.needs_index = true;
        return;
    }
    const int64_t slot = c.pending > 0 ? c.pending : slot_of(solo, engine::int_field(index, "active", 1));
    if (!slot_id_ok(slot)) {
        return;
    }
    const int id = static_cast<int>(slot);
    if (!atomic(path(id), solo)) {
        return;
    }
    const Variant row = slot_row(id, solo, modified_at(records::solo_save_path()).value_or(c.now), c.player_name);
    index["active"] = id;
    index["slots"][slot_key(id)] = row;
    if (!atomic(engine::user_path(INDEX), index)) {
        return;
    }
    c.slot = id;
    c.filed = true;
    if (engine::text_field(row, "photo_signature") != photo_signature(solo["state"])) {
        c.photo_state = solo["state"];
    }
}

bool QNV78Saves::capture_apply(const Capture& c) {
    if (c.needs_index) {
        return capture();
    }
    if (!c.filed) {
        return false;
    }
    pending = 0;
    if (!c.photo_state.is_null()) {
        photos_pending[slot_key(c.slot)] = c.photo_state;
    }
    ++captures;
    return true;
}

bool QNV78Saves::prepare_active() {
    Variant index = ensure();
    if (index.empty()) {
        return false;
    }
    pending = 0;
    const int active = static_cast<int>(engine::int_field(index, "active", 1));
    // A save the loader reads is never replaced by its own slot's copy, which can only be older.
    if (const Variant solo = read(records::solo_save_path()); Game::readable_save(solo) && slot_of(solo, 1) == active) {
        return true;
    }
    if (const Variant slot = read(path(active)); valid(slot)) {
        return atomic(records::solo_save_path(), slot);
    }
    // The active slot is damaged: fall back to the newest slot that still reads. A row belongs to the slot
    // it is filed under, whatever its own `id` says.
    std::vector<std::pair<double, int>> rows;
    for (int id = 1; id <= MAX_SLOTS; ++id) {
        if (const Variant& row = engine::field(engine::field(index, "slots"), slot_key(id));
            !row.is_null() && id != active) {
            rows.emplace_back(engine::float_field(row, "saved_at"), id);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [saved_at, id] : rows) {
        if (const Variant slot = read(path(id)); valid(slot) && atomic(records::solo_save_path(), slot)) {
            index["active"] = id;
            return atomic(engine::user_path(INDEX), index);
        }
    }
    return false;
}

bool QNV78Saves::select(int id) {
    if (connected()) {
        say(LEAVE_BEFORE_SWITCH);
        return false;
    }
    Game* g = game();
    if (g != nullptr && g->started && !g->save_game(false)) {
        return false;
    }
    Variant index = ensure();
    const Variant slot = read(path(id));
    if (index.empty() || !engine::field(index, "slots").contains(slot_key(id)) || !valid(slot)) {
        return false;
    }
    if (!atomic(records::solo_save_path(), slot)) {
        return false;
    }
    index["active"] = id;
    if (!atomic(engine::user_path(INDEX), index)) {
        return false;
    }
    pending = 0;
    return g != nullptr && g->load_game();
}

bool QNV78Saves::online_allowed() {
    return current() == 1;
}

void QNV78Saves::menu() {
    Variant index = ensure();
    if (pending == 0 && !index.empty() && unfiled_main(index)) {
        capture();
        index = ensure();
    }
    QNV78SlotScreen::open(*this, index);
}

void QNV78Saves::clear_all() {
    settle();
    pending = 0;
    photos_pending = Variant::object();
    for (int id = 1; id <= MAX_SLOTS; ++id) {
        remove_file(photo_path(id));
        std::filesystem::path tmp = photo_path(id);
        tmp += ".tmp";
        remove_file(tmp);
    }
    std::vector<std::filesystem::path> family{engine::user_path(INDEX), records::solo_save_path()};
    for (int id = 1; id <= MAX_SLOTS; ++id) {
        family.push_back(path(id));
    }
    for (const std::filesystem::path& base : family) {
        remove_file(base);
        for (const char* suffix : {".bak", ".tmp", ".bak.tmp", ".before_v65", ".v65-conflict"}) {
            std::filesystem::path p = base;
            p += suffix;
            remove_file(p);
        }
    }
    const std::string_view save_name = Game::SAVE;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(engine::user_data_dir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(save_name) && name.substr(save_name.size()).starts_with(".v82-before-online-")) {
            remove_file(entry.path());
        }
    }
}
