// QNV32Profile — schema 32: player id, schema keys with their defaults, discovered rifts, legendary weapons and the
// one-time relocation of hub records to the division layout.
#include "game/core/v32_profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/server_ops/v43_identity.h"
#include "game/world/v47_rifts.h"

using engine::Variant;

namespace QNV32Profile {

namespace {

// Era numbers run from 0 to 5. ERAS - 1 is also the highest passport tier used to index
// QNV20Progress::ORDER, so that table needs an entry for each era if this grows.
constexpr int64_t ERAS = 6;
// The stamp relocate_hub writes into a record. Raising it sends each record with a lower stamp
// through the relocation once more.
constexpr int NEXUS_LAYOUT = 1;

bool era(int64_t value) {
    return value >= 0 && value < ERAS;
}

// An era entry as an integer: numbers truncate, texts must hold a number; anything else has none.
std::optional<int64_t> era_number(const Variant& v) {
    if (engine::is_number(v)) {
        const double d = engine::to_float(v);
        // The magnitude test is false for NaN and infinity too, so the cast only sees values an
        // int64_t can hold. 2.9 gives 2 and -0.5 gives 0.
        return std::fabs(d) < 1e15 ? std::optional<int64_t>(static_cast<int64_t>(std::trunc(d))) : std::nullopt;
    }
    if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        double d = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
        // from_chars stops at the first character that is no part of a number, so the end check is
        // what turns "3abc" away, while "3.7" gives 3. It also accepts "inf" and "nan", hence the
        // isfinite test.
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(d) && std::fabs(d) < 1e15) {
            return static_cast<int64_t>(std::trunc(d));
        }
    }
    return std::nullopt;
}

// An id that is already present stays, whatever its value. Otherwise an account's id is derived
// from its identity, and a record without one takes the device's public id.
void give_player_id(Variant& s, std::string_view identity, const Context& ctx) {
    if (s.contains("player_id")) {
        return;
    }
    s["player_id"] = identity.empty() ? ctx.public_id : records::public_id(identity);
}

// Must run before the steps that index discovered_rifts and v32_legendary directly. Era 0 counts
// as discovered from the start.
void add_defaults(Variant& s, const Context& ctx) {
    records::ensure_key(s, "xp", 0);
    records::ensure_key(s, "level", 1);
    records::ensure_key(s, "mana", 100.0);
    records::ensure_key(s, "display_name", ctx.player_name);
    records::ensure_key(s, "auth_links", Variant::object());
    records::ensure_key(s, "quest_items", Variant::object());
    records::ensure_key(s, "discovered_rifts", Variant::array({0}));
    records::ensure_key(s, "v32_map", "world");
    records::ensure_key(s, "v32_schema", SCHEMA);
    records::ensure_key(s, "v32_nexus_quest", 0);
    records::ensure_key(s, "v32_legendary", Variant::array());
    records::ensure_key(s, "personal_storage", Variant::object());
}

// Whole eras, each once, in the order they first appear.
void tidy_rifts(Variant& s) {
    // The list is built anew, so [2, "2", 2.9, 7, null] becomes [2]: the first three all read as
    // 2, 7 is outside the eras and null has no number.
    Variant kept = Variant::array();
    for (const auto& entry : s["discovered_rifts"]) {
        const auto value = era_number(entry);
        if (value && era(*value) && !records::holds_number(kept, *value)) {
            kept.push_back(*value);
        }
    }
    s["discovered_rifts"] = std::move(kept);
}

void discover_visited(Variant& s) {
    // Held by value because discover writes to the same record while the loop runs.
    const Variant visited = engine::field(s, "visited");
    if (!visited.is_array()) {
        return;
    }
    for (const auto& entry : visited) {
        if (const auto value = era_number(entry)) {
            discover(s, *value);
        }
    }
}

// A campaign passport of tier t has opened the first t + 1 eras of the unlock order.
void discover_passport(Variant& s) {
    const Variant& progress = engine::field(s, "v20_progress");
    if (!progress.is_object()) {
        return;
    }
    // The clamp to 0..5 keeps the index below within the eras. Tier 2 discovers ORDER[0], ORDER[1]
    // and ORDER[2]; a progress object without a usable tier still discovers ORDER[0].
    const int64_t tier = engine::clamped_int(engine::field(progress, "tier"), 0, ERAS - 1, 0);
    for (int64_t i = 0; i <= tier; ++i) {
        discover(s, QNV20Progress::ORDER[static_cast<size_t>(i)]);
    }
}

// Any weapon id that contains "legendary" is remembered once. Nothing is taken out here, so an id
// stays listed after the weapon has left the weapons list.
void remember_legendary(Variant& s) {
    const Variant& weapons = engine::field(s, "weapons");
    if (!weapons.is_array()) {
        return;
    }
    Variant& legendary = s["v32_legendary"];
    for (const auto& weapon : weapons) {
        if (weapon.is_string() && weapon.get_ref<const std::string&>().find("legendary") != std::string::npos &&
            !records::holds(legendary, weapon.get_ref<const std::string&>())) {
            legendary.push_back(weapon);
        }
    }
}

// Hub records from before the era divisions stand where the division layout has no floor any more.
void relocate_hub(Variant& s) {
    if (engine::float_field(s, "v41_nexus_layout") >= NEXUS_LAYOUT) {
        return;
    }
    // Stamped before the map is checked, so a record outside the hub is marked as done as well and
    // its position is not moved when it enters the hub later.
    s["v41_nexus_layout"] = NEXUS_LAYOUT;
    if (engine::text_field(s, "v32_map", "world") != "nexus") {
        return;
    }
    const int64_t checkpoint = engine::int_field(s, "v39_checkpoint", -1);
    // The checkpoint is used as an era number. The record goes to that division only when the
    // division exists and its era is open to the record; otherwise, as with the default -1, it
    // goes to the general hub spawn.
    const bool division = QNV39Nexus::division(checkpoint) != nullptr && open_era(s, checkpoint);
    s["position"] = engine::from_vec3(division ? QNV39Nexus::spawn(checkpoint, 0) : QNV32Nexus::spawn(0));
}

// Online, a separate map is left through its own mode; true when such a leave was asked for.
bool leave_mode(Game& game, const QNV26Maps::Session& session, const Variant& local) {
    const std::string key = QNV26Maps::local_key(session, game.state);
    if (session.active && key == "colosseum") {
        if (auto* colosseum = engine::find<V83Colosseum>(game)) {
            colosseum->request("leave");
        }
        return true;
    }
    if (session.active && key == "castle_siege") {
        if (auto* siege = engine::find<V83Siege>(game)) {
            siege->request("leave");
        }
        return true;
    }
    if (V55Escape::active(local)) {
        if (auto* escape = engine::find<V55Escape>(game)) {
            escape->request("v55_exit");
        }
        return true;
    }
    // Null and an empty object both mean that the profile is in no battle.
    if (session.active && session.profile != nullptr && !engine::field(*session.profile, "v49_battle").empty() &&
        !engine::field(*session.profile, "v49_battle").is_null()) {
        if (auto* battle = engine::find<V49Battle>(game)) {
            battle->request("leave");
        }
        return true;
    }
    if (V52Flood::active(local)) {
        if (auto* flood = engine::find<V52Flood>(game)) {
            flood->request("v52_exit");
        }
        return true;
    }
    return false;
}

} // namespace

Context context(const Game& game) {
    return Context{.player_name = game.player_name, .public_id = QNV43Identity::public_id()};
}

Context context() {
    const Game* game = engine::find<Game>();
    return game != nullptr ? context(*game) : Context{.player_name = "Explorator", .public_id = ""};
}

// The order matters. Defaults come first because later steps index those keys, the rifts are
// reduced to whole numbers before new eras are compared with them, and the hub relocation comes
// last because open_era reads the discoveries made before it. A record that is no object is left
// as it is.
void ensure(Variant& s, std::string_view identity, const Context& ctx) {
    if (!s.is_object()) {
        return;
    }
    give_player_id(s, identity, ctx);
    add_defaults(s, ctx);
    QNV47Progress::ensure(s);
    tidy_rifts(s);
    discover_visited(s);
    discover_passport(s);
    remember_legendary(s);
    relocate_hub(s);
}

void ensure(Game& game) {
    ensure(game.state, "", context(game));
}

// Repeats and eras outside 0..5 change nothing. A missing or malformed list starts again as [0].
void discover(Variant& s, int64_t value) {
    if (!s.is_object()) {
        return;
    }
    if (!engine::field(s, "discovered_rifts").is_array()) {
        s["discovered_rifts"] = Variant::array({0});
    }
    Variant& rifts = s["discovered_rifts"];
    if (era(value) && !records::holds_number(rifts, value)) {
        rifts.push_back(value);
    }
}

int64_t award(Variant& s, double xp, const std::string& source) {
    // Clamped before truncation, within the range where a double still holds each whole number
    // exactly. 12.9 awards 12, -3.5 awards -3, and NaN or infinity awards 0.
    const double whole = std::isfinite(xp) ? std::trunc(std::clamp(xp, -1e15, 1e15)) : 0.0;
    return QNV47Progress::award(s, whole, source);
}

void nexus(Variant& s, int64_t slot, const Context& ctx) {
    ensure(s, "", ctx);
    if (!s.is_object()) {
        return;
    }
    // Saved before era and position are overwritten below, and only when coming from outside the
    // hub. A second call in the hub therefore keeps the earlier place, for example era 3 with its
    // position.
    if (engine::text_field(s, "v32_map", "world") != "nexus") {
        s["v32_last_world"] = Variant{{"era", engine::int_field(s, "era")}, {"position", engine::field(s, "position")}};
    }
    s["v32_map"] = "nexus";
    s["era"] = 0;
    s["position"] = engine::from_vec3(QNV39Nexus::restore_spawn(s, slot));
    s["v26_mount_id"] = "";
}

// The checks go from the narrowest case to the widest: leaving a mode, waiting out a rift
// transition, ending a local arena match, then the trip itself. Without a tree the session is
// inactive and the solo path runs.
void return_to_nexus(Game& game) {
    const QNV26Maps::Session session =
        game.get_tree() != nullptr ? QNV26Maps::session(*game.get_tree()) : QNV26Maps::Session{};
    const Variant& local = QNV26Maps::local_record(session, game.state);
    if (leave_mode(game, session, local)) {
        return;
    }
    if (const auto* rifts = engine::find<V47Rifts>(game); rifts != nullptr && rifts->transition_in_progress) {
        return;
    }
    if (auto* arena = engine::find<V10Arena>(game); arena != nullptr && arena->local_active) {
        // The arena stand-in has no loadout to restore yet; leaving it is ending the local match.
        arena->local_active = false;
    }
    // Online the trip is only requested through the ledger; the solo state is neither changed nor
    // saved here.
    if (session.active) {
        if (auto* ledger = engine::find<Ledger>(game)) {
            ledger->request("v32_nexus");
        }
        return;
    }
    // The record is moved before the signals, so listeners read the hub state, and saved after
    // them. The emitted 0 is the era that nexus has just set.
    nexus(game.state, 0, context(game));
    game.travel_requested.emit(0);
    game.changed.emit();
    game.save_game(false);
}

bool open_era(const Variant& s, int64_t value) {
    if (records::holds_number(engine::field(s, "discovered_rifts"), value)) {
        return true;
    }
    // An undiscovered era is judged by the passport rule when the record has v20_progress, and by
    // the solo rule when it has none.
    return engine::has_field(s, "v20_progress") ? QNV20Progress::allows(s, value)
                                                : QNV20Progress::solo_allows(s, value);
}

bool allowed(Variant& s, int64_t value, const Context& ctx) {
    // This may write to the record: the migration first adds eras from visited and the passport,
    // which can turn the answer to yes. Use open_era where the record must stay unchanged.
    ensure(s, "", ctx);
    return open_era(s, value);
}

bool safe(const QNV26Maps::Session& session, int peer) {
    return QNV26Maps::peer_key(session, peer) == "nexus";
}

} // namespace QNV32Profile
