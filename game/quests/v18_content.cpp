// QNV18Content — the expeditions' and contracts' tables, the repair of their records, and the accept, hand-in,
// seal and summit rules, the HUD line and the contracts board.
#include "game/quests/v18_content.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Runs nine solo quests, five sites and four contracts, each with a saved stage that goes from 0
// (not accepted) over 1 (under way) to 2 (handed in). q repairs the records through ensure before
// it reads, and accept, claim and seal go through q before they write, so the record exists by
// then. Completion is not stored: finished works it out from the dead list, the cargo flag or the
// player's resources. Changes end in refresh, which saves and then signals listeners. When
// connected, the solo rules refuse and summit forwards to the online world instead.
constexpr int64_t NOT_ACCEPTED = 0;
constexpr int64_t UNDER_WAY = 1;
constexpr int64_t HANDED_IN = 2;
constexpr int64_t SITE_COINS = 350;
constexpr double SITE_XP = 260.0;
constexpr double CONTRACT_XP = 160.0;
constexpr int BANK_GUARDS = 3;
constexpr int STADIUM_GUARDS = 5;
const std::string ONLINE_LINE = "ONLINE • campanie individuală. RAID: Karnak / Dracula / Bastion; premii personale.";

// The creature rows the expeditions add: key suffix, name, base kind, weapon, hp.
struct Row {
    std::string_view suffix;
    std::string_view name;
    std::string_view base;
    std::string_view weapon;
    int64_t hp = 0;
};
constexpr std::array<Row, 8> ROWS{{
    {"guardian", "Gardianul solar", "guardian", "mace", 720},
    {"dracula", "Dracula", "guardian", "sword", 850},
    {"ivan", "Ivan cel Groaznic", "guardian", "mace", 780},
    {"crusader", "Comandantul cruciaților", "guardian", "sword", 650},
    {"musketeer", "Căpitanul muschetarilor", "archer", "rifle", 580},
    {"guard", "Paznic al fortăreței", "guardian", "sword", 130},
    {"musketeer_guard", "Muschetar", "archer", "rifle", 100},
    {"hooligan", "Brigada Granit • adversar fictiv", "raider", "mace", 100},
}};

// seals matters only to karnak, and cargo only to bank and medicine; the other quests carry both
// unused so that all records have one shape.
Variant fresh() {
    return Variant{{"stage", NOT_ACCEPTED}, {"seals", Variant::array()}, {"claimed", false}, {"cargo", false}};
}

// The nine keys in list order: the sites, then the contracts.
std::array<std::string_view, 9> keys() {
    // The array must hold exactly the sites plus the contracts, 5 + 4 = 9. A new quest in either
    // table needs the size raised here as well, or the loops write past the end.
    std::array<std::string_view, 9> all{};
    size_t n = 0;
    for (const QNV18Content::Site& s : QNV18Content::sites()) {
        all[n++] = s.key;
    }
    for (const QNV18Content::Contract& c : QNV18Content::contracts()) {
        all[n++] = c.key;
    }
    return all;
}

void add_creature_rows(Game& game) {
    Variant& creatures = records::object_at(game.data, "creatures");
    for (const Row& row : ROWS) {
        const std::string key = "v18_" + std::string(row.suffix);
        // Rows already present stay as they are, so the repeated calls through ensure and q cost
        // little and overwrite nothing.
        if (creatures.contains(key)) {
            continue;
        }
        const std::string base(row.base);
        // Starts from the base kind's row, or from raider when that is missing, or from an empty
        // object when neither is usable. Fields not set below keep the base's values.
        Variant copy = creatures.contains(base) && creatures[base].is_object() ? creatures[base]
                                                                               : engine::field(creatures, "raider");
        if (!copy.is_object()) {
            copy = Variant::object();
        }
        // The 500 mark separates the five bosses (580 to 850 hp) from the three guard rows (100 to
        // 130 hp): Dracula with 850 becomes elite at scale 1.15, a musketeer guard with 100 stays
        // at 1.0.
        const bool elite = row.hp > 500;
        copy["name"] = row.name;
        copy["base_kind"] = base;
        copy["humanoid"] = true;
        copy["weapon"] = row.weapon;
        copy["hp"] = row.hp;
        copy["damage"] = 20;
        copy["xp"] = 90;
        copy["scale"] = elite ? 1.15 : 1.0;
        copy["armor"] = "explorer";
        if (elite) {
            copy["elite"] = true;
        }
        creatures[key] = std::move(copy);
    }
}

// Expects ensure or q to have run, because it indexes straight into v18_quests.
Variant& record(Game& game, std::string_view id) {
    return game.state["v18_quests"][std::string(id)];
}

// Keeps the saved number within 0..2 and takes not accepted as the fallback.
int64_t stage(const Variant& rec) {
    return engine::clamped_int(engine::field(rec, "stage"), NOT_ACCEPTED, HANDED_IN, NOT_ACCEPTED);
}

bool defeated(const Game& game, const std::string& id) {
    return records::holds(engine::field(game.state, "dead"), id);
}

// Ids are numbered from 0: three bank guards means v18_bank_guard_0, _1 and _2 must all be in the
// dead list.
bool all_defeated(const Game& game, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        if (!defeated(game, prefix + std::to_string(i))) {
            return false;
        }
    }
    return true;
}

// The player's distance to a point of the current era, measured in 3D.
std::optional<double> player_distance(const Game& game, const glm::vec3& at) {
    const QNWorld* w = QNWorld::of(game);
    // Having no world or no player gives no distance, which claim and summit both treat as too far
    // away.
    if (w == nullptr || w->player.get() == nullptr) {
        return std::nullopt;
    }
    return glm::distance(w->player->global_position(), at);
}

// Any id other than bank or medicine gets the factory's point, so claim asks only for the three
// contracts that have a delivery place.
glm::vec3 hand_in_point(const Game& game, std::string_view id) {
    const glm::dvec2 at = id == "bank"       ? glm::dvec2{-6, 15}
                          : id == "medicine" ? glm::dvec2{-74, 27}
                                             : glm::dvec2{92, 166};
    return QNV18Catalog::ground(game.get_tree(), eras::PRESENT, at.x, at.y);
}

// finished tests this cost and claim pays it, so both use the same amounts. The factory contract's
// text repeats the 16 and 8 and has to be changed along with them.
const Variant& factory_cost() {
    static const Variant cost{{"metal", 16}, {"crystal", 8}};
    return cost;
}

void refresh(Game& game) {
    game.save_game(false);
    game.changed.emit();
}

// Only a loaded world with a content node has anything to restore; otherwise the change stays in
// the save alone.
void restore_world(Game& game) {
    if (QNWorld* w = QNWorld::of(game); w != nullptr) {
        if (auto* content = dynamic_cast<QNV18Content*>(w->v18_content.get())) {
            content->restore();
        }
    }
}

std::string title_of(std::string_view id) {
    if (const QNV18Content::Site* s = QNV18Content::site(id)) {
        return std::string(s->title);
    }
    const QNV18Content::Contract* c = QNV18Content::contract(id);
    return c != nullptr ? std::string(c->name) : "";
}

} // namespace

// The keys also name the save records and, through boss_id, the boss ids, so renaming one cuts
// existing saves off from their progress. The table is static, so pointers returned by site stay
// valid.
const std::array<QNV18Content::Site, 5>& QNV18Content::sites() {
    static const std::array<Site, 5> table{{
        {"karnak",
         3,
         {184, 119},
         "KARNAK • Sigiliile soarelui",
         "Nefru • Custodele sigiliilor",
         "guardian",
         "c9af73",
         7},
        {"dracula", 1, {-224, 67}, "BRAN • Umbra lui Dracula", "Ilinca • Străjerul trecătorii", "dracula", "dad0bd", 8},
        {"ivan", 1, {180, -95}, "FORTĂREAȚA ROȘIE • Ivan", "Mihail • Solul fortăreței", "ivan", "a35e48", 10},
        {"crusader", 1, {-222, 245}, "CASTELUL CRUCIAȚILOR", "Ada • Mesagerul ordinului", "crusader", "babaa3", 6},
        {"musketeer",
         1,
         {185, 160},
         "GARNIZOANA MUSCHETARILOR",
         "Luc • Cercetașul frontierei",
         "musketeer",
         "899ab5",
         7},
    }};
    return table;
}

// The player-facing texts repeat numbers held elsewhere: the stadium's five opponents are
// STADIUM_GUARDS, and the factory's materials are factory_cost.
const std::array<QNV18Content::Contract, 4>& QNV18Content::contracts() {
    static const std::array<Contract, 4> table{{
        {"bank", "Jaf fictiv la Banca Timpului",
         "Recuperează valiza fictivă din bancă. Alarma pornește; învinge adversarii și evadează la contact.", 350},
        {"medicine", "Medicamente pentru farmacie",
         "Ridică trusa sigilată de la recepție și livreaz-o farmacistei Irina.", 180},
        {"factory", "Materii prime pentru fabrica auto", "Livrează 16 metal și 8 cristale la fabrica Meridian Motors.",
         280},
        {"stadium", "Ordine la stadion",
         "Învinge cei cinci membri ai grupului fictiv Brigada Granit. Nu reprezintă o echipă reală.", 240},
    }};
    return table;
}

// Null means that the id is not a site, and this is how finished, claim and tracked_text tell
// sites from contracts.
const QNV18Content::Site* QNV18Content::site(std::string_view key) {
    for (const Site& s : sites()) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}

const QNV18Content::Contract* QNV18Content::contract(std::string_view key) {
    for (const Contract& c : contracts()) {
        if (c.key == key) {
            return &c;
        }
    }
    return nullptr;
}

// Returns -1 for an unknown id, including the empty one, so accept and claim refuse it before
// touching a record. All contracts belong to the present.
int QNV18Content::era_of(std::string_view key) {
    if (const Site* s = site(key)) {
        return s->era;
    }
    return contract(key) != nullptr ? eras::PRESENT : -1;
}

// For karnak this gives v18_boss_karnak, the id finished looks for in the dead list; a boss
// spawned under another id would never complete its site.
std::string QNV18Content::boss_id(std::string_view key) {
    return "v18_boss_" + std::string(key);
}

void QNV18Content::ensure(Game& game) {
    Variant& quests = records::object_at(game.state, "v18_quests");
    for (std::string_view key : keys()) {
        Variant& entry = quests[std::string(key)];
        // Only entries that are not objects are replaced, so existing progress survives. Fields
        // missing inside an object are not filled in here.
        if (!entry.is_object()) {
            entry = fresh();
        }
    }
    // Forced to text because accept stores a quest id here and tracked_text reads it as one.
    game.state["v18_tracking"] = engine::to_text(engine::field(game.state, "v18_tracking"));
    add_creature_rows(game);
}

// Takes a mutable game because the repair may write to the save even when the caller only wants to
// read.
const Variant& QNV18Content::q(Game& game, std::string_view id) {
    ensure(game);
    return engine::field(game.state["v18_quests"], id);
}

// A missing arena node counts as no arena running; only a local match in progress or a connection
// switches the solo rules off.
bool QNV18Content::enabled(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return !game_context::connected(game) && (arena == nullptr || !arena->local_active);
}

// Counts which of the indices 0, 1 and 2 are present rather than the list's length, so a saved
// list of 0, 0, 2 counts as 2.
int QNV18Content::seals(const Game& game) {
    const Variant& taken = engine::field(engine::field(engine::field(game.state, "v18_quests"), "karnak"), "seals");
    int count = 0;
    for (int64_t i = 0; i < 3; ++i) {
        count += records::holds_number(taken, i) ? 1 : 0;
    }
    return count;
}

bool QNV18Content::accept(Game& game, const std::string& id) {
    // The quest must be unaccepted and belong to the era the player is in, so a handed-in quest
    // can't be started again.
    if (!enabled(game) || era_of(id) < 0 || stage(q(game, id)) != NOT_ACCEPTED ||
        eras::current(game.state) != era_of(id)) {
        return false;
    }
    Variant& rec = record(game, id);
    rec["stage"] = UNDER_WAY;
    game.state["v18_tracking"] = id;
    // The medicine is handed over on accepting, so finished is true from the start and only the
    // delivery distance remains for claim.
    if (id == "medicine") {
        rec["cargo"] = true;
    }
    refresh(game);
    // Runs after the new stage is written, so the world's content restores itself from the
    // accepted state.
    restore_world(game);
    return true;
}

// Looks at the goal alone and ignores the stage, so callers such as claim check the stage
// themselves.
bool QNV18Content::finished(const Game& game, const std::string& id) {
    const Variant& rec = engine::field(engine::field(game.state, "v18_quests"), id);
    if (site(id) != nullptr) {
        return defeated(game, boss_id(id));
    }
    if (id == "bank") {
        // The bank needs both the case in hand and all three guards defeated, in either order.
        return engine::bool_field(rec, "cargo") && all_defeated(game, "v18_bank_guard_", BANK_GUARDS);
    }
    if (id == "stadium") {
        return all_defeated(game, "v18_stadium_guard_", STADIUM_GUARDS);
    }
    if (id == "medicine") {
        return engine::bool_field(rec, "cargo");
    }
    // Depends on what the player holds right now, so it can turn false again if the metal or
    // crystal is spent elsewhere. Unknown ids also end here as false.
    return id == "factory" && game.can_pay(factory_cost());
}

// All refusals come before the first change to the record, so a failed claim leaves stage, coins
// and gear untouched.
bool QNV18Content::claim(Game& game, const std::string& id) {
    if (!enabled(game) || era_of(id) < 0) {
        return false;
    }
    const Variant& rec = q(game, id);
    if (stage(rec) != UNDER_WAY || engine::bool_field(rec, "claimed") || !finished(game, id) ||
        eras::current(game.state) != era_of(id)) {
        return false;
    }
    const QNWorld* w = QNWorld::of(game);
    if (w == nullptr || w->player.get() == nullptr) {
        return false;
    }
    const bool at_site = site(id) != nullptr;
    // Only these three are delivered to a place; the stadium and the sites can be handed in
    // without a distance test here.
    if (id == "bank" || id == "medicine" || id == "factory") {
        const std::optional<double> distance = player_distance(game, hand_in_point(game, id));
        if (!distance || *distance > HAND_IN_REACH_M) {
            return false;
        }
    }
    // Payment is the last step that can fail. Done earlier, it could take the materials and then
    // be followed by a refusal.
    if (id == "factory" && !game.pay(factory_cost())) {
        return false;
    }
    Variant& changed = record(game, id);
    // Either the claimed flag or the new stage is enough to stop a second payout.
    changed["claimed"] = true;
    changed["stage"] = HANDED_IN;
    changed["cargo"] = false;
    game.state["v18_tracking"] = "";
    // contract(id) can't be null here: the era test above rejected unknown ids, and sites take the
    // other branch. The total is capped at MAX_COINS.
    engine::add_clamped(game.state, "coins", at_site ? SITE_COINS : contract(id)->coins, 0, records::MAX_COINS);
    game.award_xp(at_site ? SITE_XP : CONTRACT_XP);
    if (at_site) {
        // Karnak pays the torso piece, while the other four sites share one helmet.
        const std::string piece = id == "karnak" ? QNV15Equipment::item_id(1, "torso", "Legendary")
                                                 : QNV15Equipment::item_id(2, "helmet", "Legendary");
        Variant& gear = records::object_at(game.state, QNV15Equipment::SOLO.gear);
        // A piece already in the gear keeps its stored value instead of going back to 0, so a
        // second site with the same helmet adds only coins and experience.
        if (!gear.contains(piece)) {
            gear[piece] = 0;
        }
    }
    refresh(game);
    game.say("Misiune individuală încheiată • recompensă acordată o singură dată.");
    return true;
}

// Returns true only when a new seal was added; an index outside 0..2, a repeated seal or a quest
// not under way changes nothing and saves nothing.
bool QNV18Content::seal(Game& game, int64_t index) {
    if (!enabled(game) || eras::current(game.state) != eras::ANCIENT || stage(q(game, "karnak")) != UNDER_WAY ||
        index < 0 || index > 2) {
        return false;
    }
    Variant& taken = records::list_at(record(game, "karnak"), "seals");
    if (records::holds_number(taken, index)) {
        return false;
    }
    taken.push_back(index);
    refresh(game);
    return true;
}

bool QNV18Content::summit(Game& game) {
    // Online, the result says only whether the request went through; no local flag or gear is
    // written on this path.
    if (game_context::connected(game)) {
        auto* online = engine::find<V9World>(game);
        return online != nullptr && online->request("summit", Variant::object());
    }
    // The saved v18_summit flag makes this a single reward per save.
    if (!enabled(game) || eras::current(game.state) != eras::ANCIENT ||
        engine::bool_field(engine::field(game.state, "flags"), "v18_summit")) {
        return false;
    }
    // Measured in 3D, so height counts: standing directly below the summit can still be too far.
    const std::optional<double> distance = player_distance(game, glm::vec3(SUMMIT));
    if (!distance || *distance > SUMMIT_REACH_M) {
        return false;
    }
    records::object_at(game.state, "flags")["v18_summit"] = true;
    const std::string piece = QNV15Equipment::item_id(1, "torso", "Legendary");
    Variant& gear = records::object_at(game.state, QNV15Equipment::SOLO.gear);
    // This is the same torso piece that Karnak pays, so whichever comes first adds it and the
    // other leaves it as it is.
    if (!gear.contains(piece)) {
        gear[piece] = 0;
    }
    refresh(game);
    game.say("Armura vârfului auriu • Legendary verde adăugată în echipament.");
    return true;
}

std::string QNV18Content::tracked_text(Game& game) {
    if (game_context::connected(game)) {
        return ONLINE_LINE;
    }
    const std::string id = engine::text_field(game.state, "v18_tracking");
    // An empty or unknown id yields -1 and gives no line, and a quest from another era stays
    // hidden until the player returns there.
    if (era_of(id) < 0 || era_of(id) != eras::current(game.state)) {
        return "";
    }
    const Variant& rec = q(game, id);
    const std::string title = title_of(id);
    if (stage(rec) == NOT_ACCEPTED) {
        return title + " • vorbește cu personajul marcat.";
    }
    // Tested before the hints below, so a reached goal always shows the return message instead of
    // progress.
    if (finished(game, id)) {
        return title + " • revino pentru recompensă.";
    }
    if (id == "karnak") {
        // With two seals taken this reads "sigilii 2 / 3".
        return title + " • sigilii " + std::to_string(seals(game)) + " / 3 • învinge gardianul.";
    }
    if (id == "bank") {
        return title +
               (engine::bool_field(rec, "cargo") ? " • învinge paznicii și evadează." : " • recuperează valiza.");
    }
    if (site(id) != nullptr) {
        return title + " • învinge boss-ul.";
    }
    // Only contracts are left at this point, since unknown ids returned early and sites were
    // handled above, so the lookup finds a row.
    return title + " • " + std::string(contract(id)->text);
}

void QNV18Content::modern_board(Game& game) {
    auto* ui = dynamic_cast<QNUI*>(game.ui.get());
    if (ui == nullptr) {
        return;
    }
    ui->open_modal("CONTRACTELE PREZENTULUI", "Misiuni individuale", "v18_contracts");
    for (const Contract& c : contracts()) {
        engine::HBoxContainer* row = ui->item_row("quest", std::string(c.name), std::string(c.text));
        // The callback runs after this loop has ended, so it captures its own string with the id.
        const std::string key(c.key);
        ui->button(row, "DETALII • " + std::string(c.name),
                   [&game, key] {
                       // The world is looked up on the click rather than when the board opens, so
                       // the button does nothing if no world with a content node is loaded by
                       // then.
                       if (QNWorld* w = QNWorld::of(game); w != nullptr) {
                           if (auto* content = dynamic_cast<QNV18Content*>(w->v18_content.get())) {
                               content->dialogue(key);
                           }
                       }
                   },
                   {410.0f, 48.0f});
    }
}
