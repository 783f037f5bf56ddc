// QNV16UI — the explorer profile and its tabs.
#include "game/ui/v16_profile.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/v28_companion.h"
#include "game/items/v151_progress.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_scorecard_standin.h"
#include "game/items/v16_progress.h"
#include "game/items/v19_trophy_standin.h"
#include "game/player/player.h"
#include "game/quests/expansion.h"
#include "game/server_ops/v67_scorecards_standin.h"
#include "game/ui/ui.h"
#include "game/ui/v15_character.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v19_ui.h"
#include "game/ui/v47_profile_ui.h"
#include "game/world/world.h"

using engine::Variant;

namespace QNV16UI {

namespace {

// Compared with the root's width by "less than": 799 is narrow, 800 is not. Narrow screens get
// three tab columns and two score columns instead of the full row and four.
constexpr float NARROW = 800.0f;
constexpr glm::vec2 TAB_BUTTON{110.0f, 44.0f};
// This total and the next only appear as the second number of "n / total"; they limit nothing.
constexpr int MISSIONS_DONE_OF = 30;
constexpr int COMPANIONS_OF = 5;
// Relics per companion. The number is also the loop bound for reading SECRET_PLACES, so each
// companion there needs at least this many places.
constexpr int RELICS = 3;

// Arguments are passed on to snprintf unchecked, so 64-bit values go through whole first to match
// %d. The result is cut at 319 bytes.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 320> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

// The limits lie just inside the range of a 32-bit int, so the cast can't overflow: 5,000,000,000
// is shown as 2000000000 instead of wrapping to some other number.
int whole(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -2000000000, 2000000000));
}

// Without a root there is no width to measure, and the wide layout is used.
bool narrow(const QNUI& ui) {
    return ui.root && ui.root->get_size().x < NARROW;
}

// The grid fills the width of its parent, so the column count alone decides how wide its cells can
// be.
engine::GridContainer* grid(engine::Node* parent, int columns) {
    auto* cells = parent->add_new<engine::GridContainer>("Grid");
    cells->set_columns(columns);
    cells->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    return cells;
}

// An index outside the era list, or game data without one, gives "", so the profile's subtitle
// simply ends after the separator.
std::string era_name(const Game& game, int index) {
    const Variant& names = engine::field(game.data, "eras");
    return names.is_array() && index >= 0 && static_cast<size_t>(index) < names.size()
               ? engine::to_text(names[static_cast<size_t>(index)])
               : "";
}

bool learned(const Game& game, const std::string& id) {
    return records::holds(engine::field(game.state, "skills"), id);
}

// Re-opens the profile at a tab once an action is done, so the tab shows fresh values.
std::function<void()> then_reopen(QNUI& ui, const std::string& tab, std::function<void(Game&)> action) {
    // The action is moved into the handler and owned by it, while ui is held by reference and must
    // outlive the button. The game is looked up at the time of the press, and the tab is rebuilt
    // only after the action has run.
    return [&ui, tab, action = std::move(action)] {
        if (Game* game = engine::find<Game>(ui)) {
            action(*game);
        }
        profile(ui, tab);
    };
}

void add_tabs(QNUI& ui, const std::string& open) {
    // On a narrow screen the tabs wrap into rows of three; otherwise there are as many columns as
    // tabs, which puts them on one line.
    engine::GridContainer* row = grid(ui.body.get(), narrow(ui) ? 3 : static_cast<int>(TABS.size()));
    row->name = "V16Tabs";
    for (const Tab& tab : TABS) {
        const std::string id(tab.id);
        // A press opens the whole profile again at that tab, so there is no separate switching of
        // contents to keep in step.
        engine::Button* press = ui.button(
            row, std::string(tab.label), [&ui, id] { profile(ui, id); }, TAB_BUTTON, id == open);
        press->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
        press->add_theme_font_size_override("font_size", 14);
        press->set_icon(ui.icon_texture(std::string(tab.icon)));
        // The icon keeps to the caption's height rather than its file's size.
        press->expand_icon = true;
    }
}

} // namespace

// Opens the modal, adds the tab row and lets one function fill the rest. Those functions add to
// the open body and don't open a modal, so this is the entry to use for them.
void profile(QNUI& ui, const std::string& tab) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    // An id that isn't in TABS falls back to the equipment tab, so a wrong argument still opens a
    // usable screen.
    const bool known = std::any_of(TABS.begin(), TABS.end(), [&tab](const Tab& t) { return t.id == tab; });
    const std::string open = known ? tab : "equipment";
    // Both calls come before the modal is opened, so the tabs below read the state after them.
    QNV15Equipment::ensure(*game);
    QNV16Progress::ensure(*game);
    ui.open_modal("DOSARUL EXPLORATORULUI", game->player_name + " • " + era_name(*game, eras::current(game->state)),
                  "v16_profile");
    if (!ui.modal) {
        return;
    }
    // Records the tab really shown, after the fallback, and not the one asked for.
    ui.modal->set_meta("v16_tab", open);
    add_tabs(ui, open);
    if (open == "equipment") {
        equipment(ui);
    } else if (open == "score") {
        score(ui);
    } else if (open == "achievements") {
        achievements(ui);
    } else if (open == "companions") {
        companions(ui);
    } else if (open == "skills") {
        // The last branch takes whatever id in TABS is not named above, so a tab added to TABS
        // without its own branch would show the comparison.
        skills(ui);
    } else {
        compare(ui);
    }
    // Comes last, when the tab's contents are in place.
    ui.layout_hud();
}

// This tab's contents come wholly from QNV19UI, drawn into the modal that profile has opened.
void equipment(QNUI& ui) {
    QNV19UI::overview(ui);
}

// Reads its numbers from three sources: the scorecard for the adventure totals, the saved state
// for possessions, health, mana and combat counts, and the live player for stamina.
void score(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    QNV47ProfileUI::show(ui);
    // Taken once and held by value, so the tiles that use it show figures from the same moment.
    const Variant card = QNV15Scorecard::card(*game);
    const Variant& state = game->state;
    const int64_t earned = static_cast<int64_t>(QNV15Scorecard::earned(*game).size());
    const int64_t all = static_cast<int64_t>(QNV15Scorecard::achievements().size());
    const auto owned_gear = static_cast<int64_t>(engine::field(state, "v15_gear").size());
    const auto owned_pets = static_cast<int64_t>(records::list_at(game->state, "companions").size());
    engine::GridContainer* tiles = grid(body, narrow(ui) ? 2 : 4);
    tiles->name = "V16Scorecard";
    metric(ui, tiles, "score", "SCOR AVENTURĂ", engine::int_field(card, "score"));
    metric(ui, tiles, "level", "NIVEL", engine::int_field(card, "level"));
    metric(ui, tiles, "quest", "MISIUNI",
           fill("%d / %d", whole(engine::int_field(card, "missions")), MISSIONS_DONE_OF));
    metric(ui, tiles, "trophy", "TROFEE", fill("%d / %d", whole(earned), whole(all)));
    metric(ui, tiles, "combat", "ADVERSARI", engine::int_field(card, "kills"));
    // Whole minutes only, as the integer division drops the rest: 119 seconds show as 1.
    metric(ui, tiles, "clock", "MINUTE", engine::int_field(card, "seconds") / 60);
    metric(ui, tiles, "companion", "COMPANIONI", fill("%d / %d", whole(owned_pets), COMPANIONS_OF));
    metric(ui, tiles, "torso", "PIESE DEȚINUTE", owned_gear);

    const Variant& stats = engine::field(state, "v16_stats");
    const QNWorld* world = QNWorld::of(*game);
    // Stamina is read from the player in the world, not from the saved state, so it shows as 0
    // when there is no world or no player in it.
    const double stamina = world != nullptr && world->player ? world->player->stamina : 0.0;
    engine::GridContainer* body_tiles = grid(body, 2);
    body_tiles->name = "V16Body";
    // Health is cut to a whole number, not rounded: 57.9 of 100 shows as "57 / 100". Mana and
    // stamina are treated the same way.
    metric(ui, body_tiles, "health", "VIAȚĂ",
           fill("%d / %d", whole(static_cast<int64_t>(engine::float_field(state, "hp"))),
                whole(static_cast<int64_t>(game->max_hp()))));
    metric(ui, body_tiles, "stamina", "STAMINĂ", static_cast<int64_t>(stamina));
    metric(ui, body_tiles, "magic", "MANA", static_cast<int64_t>(engine::float_field(state, "mana")));
    metric(ui, body_tiles, "parry", "PARĂRI", engine::int_field(stats, "parries"));
    metric(ui, body_tiles, "shield", "BLOCĂRI", engine::int_field(stats, "blocks"));
    metric(ui, body_tiles, "dodge", "ESCHIVE", engine::int_field(stats, "dodges"));
    metric(ui, body_tiles, "loot", "PIESE RECUPERATE", engine::int_field(stats, "gear_drops"));
    metric(ui, body_tiles, "boss", "BOȘI PĂIANJEN", engine::int_field(stats, "bosses"));

    // Leads out of the profile: for "missions" the character function opens the development screen
    // instead of coming back here.
    ui.button(body, "MISIUNI ȘI MENTORI", [&ui] { QNV15UI::character(ui, "missions"); }, {300.0f, 46.0f});
    const bool online = game_context::connected(*game);
    // The connection changes only the caption; both forms call the same save.
    ui.button(
        body, online ? "SAVE SCORECARD + PORTRAIT" : "SALVEAZĂ SCORECARD",
        [&ui] { QNV67Scorecards::save_from_menu(ui); }, {420.0f, 64.0f}, true);
}

// Lists every achievement in the order of the full table and ticks those whose id is among the
// earned ones, so the unearned stay visible as goals.
void achievements(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    const Variant earned = QNV15Scorecard::earned(*game);
    const Variant& rows = QNV15Scorecard::achievements();
    txt(ui, body, fill("%d / %d realizări", whole(static_cast<int64_t>(earned.size())), whole(rows.size())), 24,
        QNUI::GOLD);
    for (const Variant& row : rows) {
        const std::string id = engine::text_field(row, "id");
        const bool has = records::holds(earned, id);
        // The card's colour repeats the tick: the accent colour when earned, the muted one when
        // not.
        engine::VBoxContainer* box = card(ui, body, has ? QNUI::ACCENT : QNUI::MUTED);
        auto* line = box->add_new<engine::HBoxContainer>("Row");
        icon(ui, line, QNV19Progress::trophy_icon(id), 42);
        txt(ui, line,
            std::string(has ? "✓ " : "○ ") + engine::text_field(row, "title") +
                fill("  +%d", whole(engine::int_field(row, "points"))),
            21, QNUI::GOLD);
        txt(ui, box, engine::text_field(row, "description"), 16);
    }
}

namespace {

// The index ties together PETS, PET_NAMES, SECRET_PLACES and ERA_NAMES, so a companion added to
// one needs its entry at the same position in the others.
void companion_card(QNUI& ui, Game& game, size_t index) {
    const std::string kind = QNV151Progress::PETS[index];
    // Owned and active are kept in different fields: "companions" lists the tamed ones,
    // "companion" names the single one that is out. An owned companion may therefore be inactive.
    const bool owned = records::holds(records::list_at(game.state, "companions"), kind);
    const bool active = engine::text_field(game.state, "companion") == kind;
    const bool online = game_context::connected(game);
    const int level = QNV16Progress::level(game, kind);
    engine::VBoxContainer* box = card(ui, ui.body.get());
    box->name = "V16Companion_" + kind;
    auto* head = box->add_new<engine::HBoxContainer>("Row");
    icon(ui, head, "pet_" + kind, 48);
    txt(ui, head,
        std::string(QNV151Progress::PET_NAMES[index]) + fill(" • NIVEL %d / %d", level, QNV16Progress::MAX_LEVEL), 22,
        QNUI::GOLD);
    txt(ui, box,
        fill("Viață %d • Atac %.1f • %s", static_cast<int>(QNV16Progress::health(game, kind)),
             QNV16Progress::damage(game, kind), active ? "ACTIV" : (owned ? "DEȚINUT" : "NEÎMBLÂNZIT")),
        16);
    // Taming and calling share one action, adopt; only the caption tells them apart. The button
    // isn't greyed out for missing relics, just while online.
    engine::Button* call =
        ui.button(box, owned ? "CHEAMĂ" : "ÎMBLÂNZEȘTE",
                  then_reopen(ui, "companions", [kind](Game& g) { QNV151Progress::adopt(g, kind); }), {150.0f, 44.0f});
    call->set_disabled(online);
    // At the highest level both the cost line and the button are left out. Below it the caption
    // names the level to reach: at level 2 it offers level 3.
    if (owned && level < QNV16Progress::MAX_LEVEL) {
        const Variant cost = QNV16Progress::cost(game, kind);
        txt(ui, box, "Evoluție: " + QNV15UI::cost_text(game, cost), 15, QNUI::MUTED);
        engine::Button* evolve = ui.button(
            box, fill("EVOLUEAZĂ LA %d", level + 1),
            then_reopen(ui, "companions", [kind](Game& g) { QNV16Progress::upgrade(g, kind); }), {200.0f, 44.0f}, true);
        // The cost is checked with the same value that is printed above, so the button's state
        // agrees with the text.
        evolve->set_disabled(online || !game.can_pay(cost));
    }
    // Relics matter only until the companion is tamed, so the list disappears once it is owned.
    if (!owned) {
        for (int j = 0; j < RELICS; ++j) {
            // Items count from 0 and captions from 1: for j = 0 the item id ends in "_0" and the
            // line reads "Relicva 1".
            const bool carried = records::held(game.state, fill("secret_%s_%d", kind.c_str(), j)) > 0;
            const auto& place = QNV151Progress::SECRET_PLACES[index][static_cast<size_t>(j)];
            // The temporary string behind c_str() lives until the end of this whole expression, so
            // the pointer is still valid while fill formats it.
            txt(ui, box,
                std::string(carried ? "✓ " : "○ ") + fill("Relicva %d • (%d, %d) • %s", j + 1, place[0], place[1],
                                                          std::string(QNV15Equipment::ERA_NAMES[index]).c_str()),
                14, QNUI::MUTED);
        }
    }
}

} // namespace

// The cards go by PETS, not by what the player owns, so untamed companions appear too, with the
// places of their relics.
void companions(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr || !ui.body) {
        return;
    }
    QNV28Companion::menu(ui);
    for (size_t i = 0; i < QNV151Progress::PETS.size(); ++i) {
        companion_card(ui, *game, i);
    }
    // The rest button is offered only when a companion is out, which is when the field isn't
    // empty.
    if (!engine::text_field(game->state, "companion").empty()) {
        ui.button(ui.body.get(), "ODIHNEȘTE COMPANIONUL",
                  then_reopen(ui, "companions",
                              [](Game& g) {
                                  // Emptied before spawn_companion is called, so that call finds
                                  // no active companion in the state. The "companions" list isn't
                                  // touched: the companion stays owned and can be called again.
                                  g.state["companion"] = "";
                                  if (QNWorld* world = QNWorld::of(g)) {
                                      QNExpansion::spawn_companion(*world);
                                  }
                                  g.request_save();
                              }),
                  {300.0f, 46.0f});
    }
}

// A summary that changes nothing itself; spending points and choosing spells happen on the screens
// its two buttons open.
void skills(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    txt(ui, body, fill("%d puncte disponibile", whole(engine::int_field(game->state, "points"))), 24, QNUI::GOLD);
    ui.button(
        body, "DEZVOLTĂ APTITUDINILE", [&ui] { ui.show_skills(); }, {300.0f, 48.0f}, true);
    ui.button(body, "MAGII ȘI PRACTICĂ", [&ui] { ui.show_spells(); }, {300.0f, 48.0f});
    const Variant& rows = engine::field(game->data, "skills");
    // Without a skill table the points line and the two buttons above remain, and only the list is
    // left out.
    if (!rows.is_array()) {
        return;
    }
    for (const Variant& skill : rows) {
        const std::string id = engine::text_field(skill, "id");
        const std::string skill_icon = engine::text_field(skill, "icon");
        engine::VBoxContainer* box = card(ui, body);
        auto* line = box->add_new<engine::HBoxContainer>("Row");
        // A skill without an icon of its own gets the general one.
        icon(ui, line, skill_icon.empty() ? "skills" : skill_icon);
        txt(ui, line, std::string(learned(*game, id) ? "✓ " : "○ ") + engine::text_field(skill, "name"), 20);
        // "enabled" counts as true when absent, so only skills that switch it off carry the extra
        // mark.
        txt(ui, box,
            engine::text_field(skill, "description") + (engine::bool_field(skill, "enabled", true) ? "" : " • V20+"),
            16, QNUI::MUTED);
    }
}

namespace {

// One leaderboard row, read safely: it comes from the server.
struct Standing {
    std::string id;
    std::string name;
    int64_t rank = 0;
    // The one number here that may be negative; the other counts are held at 0 or above.
    int64_t score = 0;
    int64_t wins = 0;
    int64_t matches = 0;
    int64_t kills = 0;
};

// Chosen together with whole: two scores within ±1,000,000,000 differ by at most 2,000,000,000,
// which is exactly the largest value whole passes on unchanged.
constexpr int64_t MAX_COUNT = 1000000000;

// Fills Standing by position, so the order here must follow the order of its fields. Out-of-range
// numbers are pulled to the nearest limit: a rank of -5 becomes 0, while a score of -5 stays.
Standing standing(const Variant& row) {
    auto bounded = [&row](const char* key) { return std::clamp<int64_t>(engine::int_field(row, key), 0, MAX_COUNT); };
    return {engine::text_field(row, "id"),
            engine::text_field(row, "name"),
            bounded("rank"),
            std::clamp<int64_t>(engine::int_field(row, "score"), -MAX_COUNT, MAX_COUNT),
            bounded("wins"),
            bounded("matches"),
            bounded("kills")};
}

void standing_card(QNUI& ui, const Standing& row, bool own, const Standing* mine) {
    engine::VBoxContainer* box = card(ui, ui.body.get(), own ? QNUI::GOLD : QNUI::MUTED);
    auto* line = box->add_new<engine::HBoxContainer>("Row");
    icon(ui, line, "ranking");
    // Created empty because the heading is put together from parts below.
    engine::Label* title = txt(ui, line, "", 21, QNUI::GOLD);
    // The player's name travels as a "user" part, apart from the interface's own "text" parts, so
    // the two can be told apart when the heading is written. For rank 2 and 150 points the parts
    // are "#2  ", the name and " • 150 puncte", with " (TU)" after the name on the player's own
    // row.
    Variant parts = Variant::array({Variant{{"text", fill("#%d  ", whole(row.rank))}}, Variant{{"user", row.name}}});
    if (own) {
        parts.push_back(Variant{{"text", " (TU)"}});
    }
    parts.push_back(Variant{{"text", fill(" • %d puncte", whole(row.score))}});
    if (auto* localization = engine::find<Localization>(ui)) {
        localization->user_text(title, parts);
    }
    // The divisor is at least 1, so a player without matches gets 0% instead of a division by
    // zero. Three wins in four matches give 75%.
    const double share = 100.0 * static_cast<double>(row.wins) / static_cast<double>(std::max<int64_t>(1, row.matches));
    txt(ui, box,
        fill("%d victorii / %d meciuri • %.0f%% • %d eliminări", whole(row.wins), whole(row.matches), share,
             whole(row.kills)),
        16);
    // Shown only when the player's own row is known, and not on that row. The sign is printed
    // either way: 120 points against the player's 150 read "-30", 180 read "+30".
    if (mine != nullptr && !own) {
        txt(ui, box, fill("Diferență față de tine: %+d puncte", whole(row.score - mine->score)), 14, QNUI::MUTED);
    }
}

} // namespace

// Draws the rows the leaderboard node holds at this moment. They are first copied into checked
// Standing records, then the player's own row is found, and only then are the cards built, since
// each needs it for the difference.
void compare(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    auto* board = engine::find<V15Leaderboard>(ui);
    txt(ui, body, board != nullptr ? board->status_text() : "", 20, QNUI::GOLD);
    txt(ui, body,
        "Rezultate competitive validate de server. Compară scorul, victoriile și eliminările jucătorilor de pe "
        "același server.",
        16, QNUI::MUTED);
    ui.button(body, "ACTUALIZEAZĂ CLASAMENTUL",
              [&ui] {
                  // The press only sends the request; the cards below were built from the rows
                  // received before it.
                  if (auto* lb = engine::find<V15Leaderboard>(ui)) {
                      lb->request();
                  }
              },
              {320.0f, 46.0f});
    if (!game_context::connected(*game)) {
        ui.button(
            body, "CONECTARE MULTIPLAYER", [&ui] { ui.show_online(); }, {320.0f, 48.0f}, true);
    }
    std::vector<Standing> rows;
    // A named empty list, so that the reference below stays valid for the whole loop when there is
    // no board or its rows aren't a list.
    const Variant empty = Variant::array();
    const Variant& received = board != nullptr && board->rows.is_array() ? board->rows : empty;
    for (const Variant& row : received) {
        // The limit counts accepted rows: entries that aren't objects are passed over without
        // using up a place.
        if (rows.size() >= MAX_LEADERBOARD_ROWS) {
            break;
        }
        if (row.is_object()) {
            rows.push_back(standing(row));
        }
    }
    const auto* arena = engine::find<V10Arena>(ui);
    const std::string my_id = arena != nullptr ? arena->_my_id() : "";
    // An empty own id matches nothing; without that test a row that came without an id would be
    // taken for the player's.
    const auto own =
        std::find_if(rows.begin(), rows.end(), [&my_id](const Standing& s) { return !my_id.empty() && s.id == my_id; });
    // Points into rows, so nothing may be added to the vector from here on: a reallocation would
    // leave the pointer dangling.
    const Standing* mine = own != rows.end() ? &*own : nullptr;
    if (rows.empty()) {
        txt(ui, body, "Nu există încă rezultate disponibile. Joacă un meci cu minimum doi jucători.", 18);
    }
    for (const Standing& row : rows) {
        // Compares addresses, not ids, so only the first match counts as the player's row even if
        // an id occurs twice. The loop must go by reference for this, as a copy would have another
        // address.
        standing_card(ui, row, &row == mine, mine);
    }
}

} // namespace QNV16UI
