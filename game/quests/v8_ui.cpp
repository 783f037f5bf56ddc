// QNV8UI — the fair shop, the legendary abilities and the seal journal.
#include "game/quests/v8_ui.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_container.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/items/economy.h"
#include "game/items/economy_colors.h"
#include "game/items/progression.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace QNV8UI {

namespace {

// Builds three dialogs that lead into one another: the market links to the abilities, and these to
// the journal. Each opens its modal and fills the body with rows read from the economy data and
// the game state, and keeps nothing of its own between calls. A button's callback carries out its
// action and then calls the screen's function again, so texts, prices and disabled buttons are
// rebuilt from the new state instead of being updated in place.
constexpr std::array<const char*, 3> HEADINGS{"TÂRG • ECONOMIE", "ARMURIER • LEGENDAR", "MAGAZIN MAGIC"};
constexpr const char* MARKET_SUBTITLE = "%d monede • %d lingouri. Economia V8 se păstrează în aventura solo.";
constexpr const char* TRADE_TITLE = "Cumpărare / vânzare";
constexpr const char* TRADE_TEXT = "Cumpărarea costă mai mult decât suma recuperată prin vânzare. Lingourile se "
                                   "câștigă din misiuni sau se cumpără cu monede din joc.";
constexpr const char* OWNED = "DEȚINUT ✓";
constexpr const char* BUY = "CUMPĂRĂ • %d monede + %d lingouri";
constexpr const char* SELL_HEADING = "VINDE RESURSE";
constexpr const char* SELL_TEXT = "În rucsac: %d • vinzi %d pentru %d monede";
constexpr const char* SELL = "VINDE %d • +%d monede";
constexpr const char* MY_ABILITIES = "ABILITĂȚILE MELE";
constexpr const char* LEGACY = "MOȘTENIRE LEGENDARĂ";
constexpr const char* LEGACY_SUBTITLE = "Selectează o putere sau vrajă pentru butonul ★ din HUD. Aptitudinile sunt "
                                        "pasive; fiecare are nivelul 1 în V8.";
constexpr const char* LEVEL_ONE = " • NIVEL 1";
constexpr const char* LOCKED = " • ÎNCUIAT";
constexpr const char* SELECTED = "SELECTAT ✓";
constexpr const char* CHOOSE = "ALEGE";
constexpr const char* SEALS = "CELE 5 SIGILII";
constexpr const char* JOURNAL = "PORTAL MEDIEVAL → PREZENT";
constexpr const char* JOURNAL_SUBTITLE =
    "%d / 5 sigilii. Arhivarul Portalului: pictograma cheie în epoca medievală. Misiunile sunt succesive.";
constexpr const char* MISSION_TITLE = "%d. %s";
constexpr const char* REWARD = "Recompensă: %d monede + %d lingouri.";
constexpr const char* ACCEPT = "ACCEPTĂ";
constexpr const char* HAND_IN = "PREDARE / VERIFICĂ";
constexpr const char* PORTAL_OPEN = "Portal DESCHIS";
constexpr const char* PORTAL_SEALED = "Portal SIGILAT • sunt necesare toate cele 5 misiuni.";

constexpr glm::vec2 BUY_SIZE{550.0f, 50.0f};
constexpr glm::vec2 SELL_SIZE{350.0f, 48.0f};
constexpr glm::vec2 LINK_SIZE{350.0f, 50.0f};
constexpr glm::vec2 CHOOSE_SIZE{300.0f, 46.0f};
constexpr glm::vec2 MISSION_SIZE{390.0f, 52.0f};

// The pattern may hold at most three conversions, all of them %d, since the values are passed as
// int; a pattern with fewer ignores the rest. Values must fit an int, and text beyond 511 bytes is
// cut off.
std::string fill(const char* pattern, int64_t a, int64_t b = 0, int64_t c = 0) {
    std::array<char, 512> out{};
    std::snprintf(out.data(), out.size(), pattern, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    return out.data();
}

Game* game_of(const QNUI& ui) {
    return engine::find<Game>(ui);
}

// Used by the third shop tab and by the abilities dialog, so a category added here shows up in
// both.
bool ability(std::string_view category) {
    return category == "power" || category == "spell" || category == "skill";
}

// The row's frame takes the rarity's colour.
void frame(engine::HBoxContainer* row, const std::string& rarity) {
    // The colour belongs to the panel around the row, not to the row itself; with no row or
    // another kind of parent nothing is coloured.
    auto* panel = row != nullptr ? dynamic_cast<engine::PanelContainer*>(row->get_parent()) : nullptr;
    if (panel != nullptr) {
        panel->add_theme_stylebox_override(
            "panel", QNUI::style(engine::Color::hex("1d3440"),
                                 engine::Color::hex(std::string(QNEconomy::rarity_color(rarity))), 10.0f));
    }
}

void offer_row(QNUI& ui, Game& game, const std::string& id, int64_t tab) {
    const Variant& row = QNEconomy::offer(id);
    const std::string rarity = engine::text_field(row, "rarity");
    frame(ui.item_row(engine::text_field(row, "icon"), engine::text_field(row, "name") + " • " + rarity,
                      engine::text_field(row, "description")),
          rarity);
    // An owned offer stays listed, but its button shows the owned text in place of the price and
    // is disabled below.
    const bool owned = QNEconomy::owns(game, id);
    const std::string text =
        owned ? OWNED : fill(BUY, engine::int_field(row, "coins"), engine::int_field(row, "bullion"));
    // The id and tab are captured by value because the callback runs after this function has
    // returned; ui and game are references and must outlive the button.
    engine::Button* button = ui.button(
        ui.body.get(), text,
        [&ui, &game, id, tab] {
            // The market is drawn again whatever came of the purchase, on the same tab.
            QNEconomy::buy(game, id);
            market(ui, tab);
        },
        BUY_SIZE, true);
    button->set_disabled(owned || !QNEconomy::open(game));
}

void sell_rows(QNUI& ui, Game& game, int64_t tab) {
    ui.label(ui.body.get(), SELL_HEADING, 22, QNUI::GOLD);
    // The data's "sell" object maps an item id to the coins paid for one piece.
    for (const auto& [id, unit] : engine::field(QNEconomy::data(), "sell").items()) {
        const int64_t count = records::held(game.state, id);
        if (count <= 0) {
            continue;
        }
        // A full step or whatever is left: at 3 coins apiece, 25 held offers 10 for 30 coins,
        // while 7 held offers 7 for 21.
        const int64_t n = std::min(SELL_STEP, count);
        const int64_t coins = n * engine::to_int(unit);
        ui.item_row(id, game.item_name(id), fill(SELL_TEXT, count, n, coins));
        // A copy of its own for the callback, which runs long after the loop's bindings are gone.
        const std::string item = id;
        // The amount is fixed when the row is drawn; the redraw after a sale works out the next
        // one from what remains.
        engine::Button* button = ui.button(
            ui.body.get(), fill(SELL, n, coins),
            [&ui, &game, item, n, tab] {
                QNEconomy::sell(game, item, n);
                market(ui, tab);
            },
            SELL_SIZE);
        button->set_disabled(!QNEconomy::open(game));
    }
}

void ability_row(QNUI& ui, Game& game, const std::string& id) {
    const Variant& row = QNEconomy::offer(id);
    const bool owned = QNEconomy::owns(game, id);
    ui.item_row(id, engine::text_field(row, "name") + (owned ? LEVEL_ONE : LOCKED),
                engine::text_field(row, "description"));
    // Skills are passive and cannot be put on the HUD button, so their row ends without a choice.
    if (engine::text_field(row, "category") == "skill") {
        return;
    }
    // The state holds a single selected id, so choosing one ability replaces the one before.
    const bool selected = engine::text_field(engine::field(game.state, "v8"), "selected") == id;
    engine::Button* button = ui.button(
        ui.body.get(), selected ? SELECTED : CHOOSE,
        [&ui, &game, id] {
            // The choice is written first, so that listeners to the change signal, the save and
            // the redrawn dialog all see the new id.
            records::object_at(game.state, "v8")["selected"] = id;
            game.changed.emit();
            game.save_game(false);
            abilities(ui);
        },
        CHOOSE_SIZE, true);
    button->set_disabled(!owned);
}

void mission_row(QNUI& ui, Game& game, int64_t index) {
    const Variant& row = QNEconomy::mission(index);
    std::array<char, 512> title{};
    // The index counts from 0 and the title from 1: index 2 is shown as mission 3.
    std::snprintf(title.data(), title.size(), MISSION_TITLE, static_cast<int>(index + 1),
                  engine::text_field(row, "name").c_str());
    ui.item_row("portal_key", title.data(),
                QNEconomy::quest_description(game, index) + "\n" +
                    fill(REWARD, engine::int_field(row, "coins"), engine::int_field(row, "bullion")));
    // Only the mission whose index equals the number completed gets a button, which keeps the
    // missions in order. With two completed that is index 2; once all are completed no index
    // matches and no button is left.
    if (index != QNEconomy::completed(game.state)) {
        return;
    }
    // Accepting and handing in go through the same quest_action call; the step only chooses the
    // button's text.
    ui.button(
        ui.body.get(), QNEconomy::step(game.state, index) == 0 ? ACCEPT : HAND_IN,
        [&ui, &game, index] {
            QNEconomy::quest_action(game, index);
            journal(ui);
        },
        MISSION_SIZE, true);
}

} // namespace

bool in_tab(int64_t tab, std::string_view category) {
    if (tab == 1) {
        return category == "weapon" || category == "armor" || category == "pack";
    }
    if (tab == 2) {
        return ability(category) || category == "currency";
    }
    // Tab 0 takes everything, and so does a tab number outside 0 to 2 when it is passed in
    // directly.
    return true;
}

std::vector<std::string> tab_offers(const QNUI& ui, int64_t tab) {
    std::vector<std::string> out;
    const Game* game = game_of(ui);
    if (game == nullptr) {
        return out;
    }
    for (const auto& [id, row] : engine::field(QNEconomy::data(), "catalog").items()) {
        // Both tests must hold: the tab alone would also list offers the player may not acquire
        // yet.
        if (in_tab(tab, engine::text_field(row, "category")) && QNProgression::can_acquire(*game, id)) {
            out.push_back(id);
        }
    }
    return out;
}

void market(QNUI& ui, int64_t tab) {
    Game* game = game_of(ui);
    if (game == nullptr) {
        return;
    }
    // Clamped before it picks a heading, since the array has three entries: a tab of 7 becomes 2.
    // The callbacks carry the clamped value on.
    tab = std::clamp<int64_t>(tab, 0, 2);
    QNEconomy::ensure(*game);
    ui.open_modal(HEADINGS[static_cast<size_t>(tab)],
                  fill(MARKET_SUBTITLE, engine::int_field(game->state, "coins"), QNEconomy::bullion(game->state)),
                  MARKET);
    // The rows hang on the body, so without one after opening there is nothing to fill.
    if (ui.body.get() == nullptr) {
        return;
    }
    ui.item_row("coins", TRADE_TITLE, TRADE_TEXT);
    for (const std::string& id : tab_offers(ui, tab)) {
        offer_row(ui, *game, id, tab);
    }
    sell_rows(ui, *game, tab);
    ui.button(
        ui.body.get(), MY_ABILITIES, [&ui] { abilities(ui); }, LINK_SIZE);
}

void abilities(QNUI& ui) {
    Game* game = game_of(ui);
    if (game == nullptr) {
        return;
    }
    QNEconomy::ensure(*game);
    ui.open_modal(LEGACY, LEGACY_SUBTITLE, ABILITIES);
    if (ui.body.get() == nullptr) {
        return;
    }
    // Goes through the whole catalogue without the can_acquire test of tab_offers, so abilities
    // still out of reach are listed as locked.
    for (const auto& [id, row] : engine::field(QNEconomy::data(), "catalog").items()) {
        if (ability(engine::text_field(row, "category"))) {
            ability_row(ui, *game, id);
        }
    }
    ui.button(
        ui.body.get(), SEALS, [&ui] { journal(ui); }, LINK_SIZE);
}

void journal(QNUI& ui) {
    Game* game = game_of(ui);
    if (game == nullptr) {
        return;
    }
    QNEconomy::ensure(*game);
    ui.open_modal(JOURNAL, fill(JOURNAL_SUBTITLE, QNEconomy::completed(game->state)), QUESTS);
    if (ui.body.get() == nullptr) {
        return;
    }
    // The rows follow the length of the data's quest list, while the "/ 5" in the subtitle is
    // fixed text; a change in the number of missions has to touch both.
    const int64_t missions = static_cast<int64_t>(engine::field(QNEconomy::data(), "quests").size());
    for (int64_t i = 0; i < missions; ++i) {
        mission_row(ui, *game, i);
    }
    ui.label(ui.body.get(), QNEconomy::portal_ready(game->state) ? PORTAL_OPEN : PORTAL_SEALED, 21, QNUI::GOLD);
}

} // namespace QNV8UI
