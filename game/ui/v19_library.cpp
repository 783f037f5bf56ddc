// QNV19UI — the equipment library (filters, pages of 3D thumbnails, the detail card with its actions), the corner
// "+" of a large preview and the full-screen 3D inspection it opens.
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/items/progression.h"
#include "game/items/v15_equipment.h"
#include "game/items/v19_materials.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/ui_arsenal.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v16_profile.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v19_ui.h"

using engine::Variant;

namespace {

// library() creates the split under this name and reflow() finds it by the same name, so both must
// use this constant.
constexpr const char* SPLIT = "V19LibrarySplit";
// Root width from which the listing shows three thumbnails a row instead of two.
constexpr float WIDE_GRID = 1450.0f;

// Formats through a fixed buffer, so a result is cut at 255 characters. The arguments go straight
// to snprintf and must match the pattern exactly, which is why callers cast 64-bit levels to int
// for %d and pass strings as c_str().
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 256> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

std::string lower_trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace becomes empty, which matches() treats as no search at all.
    if (first == std::string::npos) {
        return "";
    }
    std::string out = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of non-ASCII letters can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Plain substring search: the player's text is never read as a pattern.
bool matches(const std::string& haystack, const std::string& query) {
    // Only the haystack is normalised here, so the query must already have gone through
    // lower_trimmed(), as filtered() does once before its loops.
    return query.empty() || lower_trimmed(haystack).find(query) != std::string::npos;
}

bool rarity_ok(const std::string& rarity, const std::string& wanted) {
    return wanted == "all" || rarity == wanted;
}

bool in_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// A missing or non-array weapon list counts as owning nothing.
bool owns_weapon(const Game& game, const std::string& id) {
    const Variant& list = engine::field(game.state, "weapons");
    return list.is_array() && std::find(list.begin(), list.end(), Variant(id)) != list.end();
}

// An id with an object row in the equipment catalogue is gear. The listing and the detail card
// treat any other id as a weapon.
bool is_gear(const std::string& id) {
    return QNV15Equipment::row(id).is_object();
}

// A piece counts as worn when gear mode is on and its own slot holds its id. With gear mode off
// the result is false, whatever the slot holds.
bool worn(const Game& game, const std::string& id) {
    const std::string slot = engine::text_field(QNV15Equipment::row(id), "slot");
    return engine::bool_field(game.state, "v15_gear_mode") &&
           engine::text_field(engine::field(game.state, "v15_equipped"), slot) == id;
}

engine::Color rarity_colour(const std::string& rarity) {
    const auto it = QNV16UI::COLORS.find(rarity);
    return it != QNV16UI::COLORS.end() ? it->second : QNUI::TEXT;
}

// The whole state of one library page. Callbacks hold a copy of it, because each press rebuilds
// the modal from a View and nothing is kept between openings.
struct View {
    std::string category;
    std::string rarity;
    bool owned;
    std::string query;
    int page;
    std::string selected;
};

void reopen(QNUI& ui, const View& v) {
    QNV19UI::library(ui, v.category, v.rarity, v.owned, v.query, v.page, v.selected);
}

// Each filter button reopens the library with one field of the view changed. The page goes back to
// 0 and the selection is emptied, since neither need exist in the new result; library() then picks
// the first row.
void filter_rows(QNUI& ui, engine::Node* body, const View& v) {
    auto* actions = body->add_new<engine::HBoxContainer>();
    ui.button(actions, "‹ DOSAR", [&ui] { QNV19UI::overview_page(ui); }, {150.0f, 44.0f});
    // The caption names the mode now in force, and pressing the button switches to the other one.
    ui.button(
        actions, v.owned ? "DEȚINUTE" : "TOT CATALOGUL",
        [&ui, v] {
            reopen(ui, {v.category, v.rarity, !v.owned, v.query, 0, ""});
        },
        {220.0f, 44.0f}, v.owned);
    auto* categories = body->add_new<engine::HBoxContainer>();
    for (const auto& [id, caption] : QNV19UI::CATEGORIES) {
        const std::string pick(id);
        ui.button(
            categories, std::string(caption),
            [&ui, v, pick] {
                reopen(ui, {pick, v.rarity, v.owned, v.query, 0, ""});
            },
            {pick == "boots" ? 145.0f : 108.0f, 44.0f}, pick == v.category);
    }
    auto* rarities = body->add_new<engine::HBoxContainer>();
    for (const char* rarity : QNV19UI::RARITIES) {
        const std::string pick(rarity);
        ui.button(
            rarities, pick == "all" ? "RARITĂȚI" : pick,
            [&ui, v, pick] {
                reopen(ui, {v.category, pick, v.owned, v.query, 0, ""});
            },
            {115.0f, 42.0f}, pick == v.rarity);
    }
    auto* search = body->add_new<engine::HBoxContainer>();
    auto* field = search->add_new<engine::LineEdit>();
    field->placeholder_text = "Caută nume, material, raritate…";
    field->set_text(v.query);
    field->set_custom_minimum_size({240.0f, 48.0f});
    field->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // The text is passed on as typed. filtered() normalises its own copy, so the rebuilt field
    // still shows what the player wrote.
    field->text_submitted.connect([&ui, v](const std::string& text) {
        reopen(ui, {v.category, v.rarity, v.owned, text, 0, ""});
    });
    // The button's callback reads the field when pressed. A NodeRef can tell that the node is
    // gone, which a raw pointer can't, and then the query of the current view is used.
    engine::NodeRef<engine::LineEdit> ref(field);
    ui.button(search, "CAUTĂ",
              [&ui, v, ref] {
                  const std::string text = ref ? ref->get_text() : v.query;
                  reopen(ui, {v.category, v.rarity, v.owned, text, 0, ""});
              },
              {120.0f, 48.0f});
}

// Three cases: an owned piece can be equipped and perhaps upgraded, an unowned Common or Rare one
// can be crafted, and the rest show where they come from. The equip, upgrade and craft buttons are
// disabled during a local arena match.
void gear_actions(QNUI& ui, Game& game, engine::Node* card, const std::string& id) {
    const bool arena = in_arena(game);
    const int64_t level = QNV15Equipment::owned_level(game.state, QNV15Equipment::SOLO, id);
    // A negative level means not owned. Level 0 is an owned piece without upgrades, so the test
    // must include zero.
    if (level >= 0) {
        engine::Button* equip = ui.button(
            card, worn(game, id) ? "ECHIPAT ✓" : "ECHIPEAZĂ",
            [&ui, id] {
                // The callbacks find the game again when pressed, so they hold no reference to the
                // one this card was built from.
                if (Game* g = engine::find<Game>(ui)) {
                    QNV15Equipment::equip(*g, id);
                }
                ui.clear_modal();
            },
            {220.0f, 52.0f}, true);
        equip->set_disabled(arena);
        // Upgrades end at +3. A piece at level 2 offers "UPGRADE +3", and at level 3 the price and
        // the button are left out.
        if (level < 3) {
            // The last argument selects the price: true for an upgrade, false for crafting further
            // down.
            const Variant cost = QNV15Equipment::cost(game.state, QNV15Equipment::SOLO, id, true);
            ui.label(card, "Upgrade: " + QNV15UI::cost_text(game, cost), 15, QNUI::MUTED);
            engine::Button* up = ui.button(card, fill("UPGRADE +%d", static_cast<int>(level + 1)),
                                           [&ui, id] {
                                               if (Game* g = engine::find<Game>(ui)) {
                                                   QNV15Equipment::upgrade(*g, id);
                                               }
                                               ui.clear_modal();
                                           },
                                           {220.0f, 48.0f});
            up->set_disabled(arena || !QNV15Equipment::afford(game.state, cost));
        }
        return;
    }
    const std::string rarity = engine::text_field(QNV15Equipment::row(id), "rarity");
    if (rarity == "Common" || rarity == "Rare") {
        const Variant cost = QNV15Equipment::cost(game.state, QNV15Equipment::SOLO, id, false);
        ui.label(card, QNV15UI::cost_text(game, cost), 15, QNUI::MUTED);
        // The tier limit is applied here when there is no connection: a tier 3 piece is locked
        // while the unlocked tier is 2. When connected, this button doesn't test the tier.
        const bool locked = !game_context::connected(game) && engine::int_field(QNV15Equipment::row(id), "tier") >
                                                                  QNProgression::unlocked_tier(game.state);
        engine::Button* craft = ui.button(card, "CREEAZĂ",
                                          [&ui, id] {
                                              if (Game* g = engine::find<Game>(ui)) {
                                                  QNV15Equipment::craft(*g, id);
                                              }
                                              ui.clear_modal();
                                          },
                                          {220.0f, 50.0f});
        craft->set_disabled(arena || locked || !QNV15Equipment::afford(game.state, cost));
        return;
    }
    ui.label(card,
             id.rfind("gear_v23_", 0) == 0 ? "Recompensă OBBY: checkpoint final / Zeul Lavei."
                                           : "Obiect de pradă / recompensă.",
             16, QNUI::MUTED);
}

// Sets the chosen piece against the one in the same slot, then shows its name, rarity, material
// and actions.
void gear_detail(QNUI& ui, Game& game, engine::Node* card, const std::string& id) {
    const Variant& row = QNV15Equipment::row(id);
    // An unowned piece has a negative level, so it is raised to 0 and compared as if it were new
    // at +0.
    const int64_t level = std::max<int64_t>(0, QNV15Equipment::owned_level(game.state, QNV15Equipment::SOLO, id));
    const std::string slot = engine::text_field(row, "slot");
    const std::string on = engine::text_field(engine::field(game.state, "v15_equipped"), slot);
    const int64_t on_level = std::max<int64_t>(0, QNV15Equipment::owned_level(game.state, QNV15Equipment::SOLO, on));
    // Protection is a fraction and is shown in percent, with the difference in percentage points:
    // 0.12 worn against 0.15 chosen reads "12.0% → 15.0% (+3.0 puncte)". An equal value also gets
    // the accent colour.
    const double before = QNV15Equipment::protection(on, on_level) * 100.0;
    const double after = QNV15Equipment::protection(id, level) * 100.0;
    ui.label(card,
             fill("COMPARAȚIE CU PIESA ECHIPATĂ\n%s +%d\nProtecție: %.1f%% → %.1f%% (%+.1f puncte)",
                  engine::text_field(QNV15Equipment::row(on), "name", on).c_str(), static_cast<int>(on_level), before,
                  after, after - before),
             16, after - before >= 0.0 ? QNUI::ACCENT : QNUI::MUTED);
    const std::string rarity = engine::text_field(row, "rarity");
    ui.label(card, engine::text_field(row, "name", id), 22, rarity_colour(rarity));
    ui.label(card, rarity + " • " + QNV19Materials::family_label(row) + fill(" • +%d", static_cast<int>(level)), 18);
    ui.label(card, "PREVIZUALIZARE • piesa selectată pe ținuta actuală", 14, QNUI::MUTED);
    gear_actions(ui, game, card, id);
}

// An owned weapon gets its equip button above the figures; an unowned one gets a hint below them
// instead.
void weapon_detail(QNUI& ui, Game& game, engine::Node* card, const std::string& id) {
    const Variant& row = engine::field(engine::field(game.data, "weapons"), id);
    if (owns_weapon(game, id)) {
        ui.button(
            card, "ECHIPEAZĂ ARMA",
            [&ui, id] {
                if (Game* g = engine::find<Game>(ui)) {
                    g->equip_weapon(id);
                }
                ui.clear_modal();
            },
            {240.0f, 54.0f}, true);
    }
    ui.label(card, engine::text_field(row, "name", id), 24, QNUI::GOLD);
    ui.label(card, QNProgression::label(game, id), 17, QNUI::ACCENT);
    // Damage and stamina are cut to whole numbers by the cast, so 12.7 shows as 12, while range
    // and cooldown keep their decimals.
    ui.label(card,
             fill("Putere %d • rază %.1f m\nRecuperare %.2f s • rezistență %d",
                  static_cast<int>(engine::float_field(row, "damage")), engine::float_field(row, "range"),
                  engine::float_field(row, "cooldown"), static_cast<int>(engine::float_field(row, "stamina"))),
             18);
    if (!owns_weapon(game, id)) {
        ui.label(card, "Obține arma prin progres sau atelier.", 17, QNUI::MUTED);
    }
}

void detail_card(QNUI& ui, Game& game, engine::Node* split, const std::string& id) {
    engine::VBoxContainer* card = QNV16UI::card(ui, split);
    // card() returns the inner column, so the width and the name have to be set on its parent, the
    // bordered frame.
    if (auto* frame = dynamic_cast<engine::Control*>(card->get_parent())) {
        frame->set_custom_minimum_size({360.0f, 0.0f});
        frame->size_flags_stretch_ratio = 1.05f;
        frame->name = "V19Detail";
    }
    // No selection means that the filters matched nothing. The empty frame stays, so the listing
    // keeps its place as the second child of the split.
    if (id.empty()) {
        return;
    }
    const bool gear = is_gear(id);
    auto* preview = card->add_new<QNItemPreview>();
    preview->setup(id, 260.0f, gear, false);
    preview->set_custom_minimum_size(gear ? glm::vec2{320.0f, 440.0f} : glm::vec2{320.0f, 340.0f});
    QNV19UI::enlarge(ui, card, id);
    if (gear) {
        gear_detail(ui, game, card, id);
    } else {
        weapon_detail(ui, game, card, id);
    }
}

// Draws one page of the rows. It relies on library() having clamped v.page; the rows themselves
// are already filtered.
void listing(QNUI& ui, Game& game, engine::Node* split, const std::vector<std::string>& rows, const View& v) {
    auto* box = split->add_new<engine::VBoxContainer>("V19Listing");
    box->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // Rounds up to whole pages: with a page size of 12, 25 rows would give (25 + 11) / 12 = 3. An
    // empty result still counts as one page, so the line reads 1 / 1.
    const int pages = std::max(1, static_cast<int>((rows.size() + QNV19UI::PAGE_SIZE - 1) / QNV19UI::PAGE_SIZE));
    ui.label(box, fill("%d obiecte • pagina %d / %d", static_cast<int>(rows.size()), v.page + 1, pages), 18,
             QNUI::GOLD);
    if (rows.empty()) {
        ui.label(box, "Niciun obiect pentru aceste filtre.", 20);
    }
    auto* grid = box->add_new<engine::GridContainer>("V19Grid");
    grid->set_columns(ui.root && ui.root->get_size().x >= WIDE_GRID ? 3 : 2);
    const size_t from = static_cast<size_t>(v.page) * QNV19UI::PAGE_SIZE;
    // The upper bound is cut to the row count because the last page may be partly filled. With no
    // rows, the page is 0 and the loop doesn't run.
    for (size_t i = from; i < std::min(rows.size(), from + QNV19UI::PAGE_SIZE); ++i) {
        const std::string id = rows[i];
        const bool gear = is_gear(id);
        const bool chosen = id == v.selected;
        engine::VBoxContainer* card = QNV16UI::card(ui, grid, chosen ? QNUI::ACCENT : QNUI::MUTED);
        auto* thumb = card->add_new<QNItemPreview>();
        thumb->setup(id, gear ? 128.0f : 190.0f, false, !gear, true, gear);
        // A weapon without a rarity is shown as Common, the same default that filtered() uses, so
        // the label agrees with the filter that let it through.
        const std::string rarity =
            gear ? engine::text_field(QNV15Equipment::row(id), "rarity")
                 : engine::text_field(engine::field(engine::field(game.data, "weapons"), id), "rarity", "Common");
        const std::string name =
            gear ? engine::text_field(QNV15Equipment::row(id), "name", id)
                 : engine::text_field(engine::field(engine::field(game.data, "weapons"), id), "name", id);
        ui.label(card, name, 16, gear ? rarity_colour(rarity) : QNUI::GOLD);
        ui.label(card, rarity + (gear && worn(game, id) ? " • ECHIPAT ✓" : ""), 13, QNUI::ACCENT);
        ui.button(
            card, gear ? "VEZI PIESA" : "VEZI ARMA",
            [&ui, v, id] {
                // Selecting an item keeps the filters and the page, unlike the filter buttons, so
                // the listing stays where it was.
                reopen(ui, {v.category, v.rarity, v.owned, v.query, v.page, id});
            },
            {160.0f, 44.0f}, chosen);
    }
    auto* paging = box->add_new<engine::HBoxContainer>();
    ui.button(paging, "‹ PAGINA",
              [&ui, v] {
                  reopen(ui, {v.category, v.rarity, v.owned, v.query, v.page - 1, ""});
              },
              {160.0f, 48.0f})
        ->set_disabled(v.page == 0);
    // Disabled once the pages up to this one cover all the rows. With 24 rows and a page size of
    // 12, page index 1 gives 24 >= 24 and is the last.
    ui.button(paging, "PAGINA ›",
              [&ui, v] {
                  reopen(ui, {v.category, v.rarity, v.owned, v.query, v.page + 1, ""});
              },
              {160.0f, 48.0f})
        ->set_disabled(static_cast<size_t>(v.page + 1) * QNV19UI::PAGE_SIZE >= rows.size());
}

} // namespace

namespace QNV19UI {

// Collects gear first and weapons after it, in the order of their tables. That order decides the
// paging and which item is selected by default. "all" takes both groups, "weapons" skips the gear,
// and any other category is compared with the gear slot.
std::vector<std::string> filtered(const Game& game, const std::string& category, const std::string& rarity, bool owned,
                                  const std::string& query) {
    const std::string wanted = lower_trimmed(query);
    std::vector<std::string> out;
    if (category != "weapons") {
        const Variant& catalogue = QNV15Equipment::catalog();
        for (const auto& [id, row] : catalogue.items()) {
            const std::string piece_rarity = engine::text_field(row, "rarity");
            // Gear can be found by name, rarity or material family, as the three are joined into
            // one search text. Weapons, below, are searched by name alone.
            if ((category == "all" || engine::text_field(row, "slot") == category) && rarity_ok(piece_rarity, rarity) &&
                (!owned || QNV15Equipment::owned_level(game.state, QNV15Equipment::SOLO, id) >= 0) &&
                matches(engine::text_field(row, "name") + " " + piece_rarity + " " + QNV19Materials::family(row),
                        wanted)) {
                out.push_back(id);
            }
        }
    }
    if (category == "all" || category == "weapons") {
        const Variant& weapons = engine::field(game.data, "weapons");
        if (weapons.is_object()) {
            for (const auto& [id, row] : weapons.items()) {
                if (rarity_ok(engine::text_field(row, "rarity", "Common"), rarity) &&
                    (!owned || owns_weapon(game, id)) && matches(engine::text_field(row, "name"), wanted)) {
                    out.push_back(id);
                }
            }
        }
    }
    return out;
}

// Every change in the library comes back through here: the modal is opened anew, the rows are
// filtered, and the page and selection are corrected before anything is drawn. Callers may
// therefore pass a page out of range or an id that the filters exclude.
void library(QNUI& ui, const std::string& category, const std::string& rarity, bool owned, const std::string& query,
             int page, const std::string& selected) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    // Comes before the filtering and the detail card, which read the equipment state.
    QNV15Equipment::ensure(*game);
    ui.open_modal("SELECTARE ECHIPAMENT / HAINE", "Piese, materiale și arme • colecție filtrabilă", MENU);
    const std::vector<std::string> rows = filtered(*game, category, rarity, owned, query);
    // Index of the last page: with a page size of 12, 25 rows would give 24 / 12 = 2. The empty
    // case is handled apart because size() - 1 is unsigned and would wrap round to a huge number.
    const int last = rows.empty() ? 0 : static_cast<int>((rows.size() - 1) / PAGE_SIZE);
    View v{category, rarity, owned, query, std::clamp(page, 0, last), selected};
    // The selection is looked for in all the filtered rows, not just on this page, so a valid one
    // may lie on another page. Otherwise the first item of the page is taken, or none if there are
    // no rows.
    if (std::find(rows.begin(), rows.end(), v.selected) == rows.end()) {
        v.selected = rows.empty() ? "" : rows[static_cast<size_t>(v.page) * PAGE_SIZE];
    }
    // Read after open_modal(), so the widgets go into the modal just opened.
    engine::Node* body = ui.body.get();
    filter_rows(ui, body, v);
    auto* split = body->add_new<engine::GridContainer>(SPLIT);
    split->add_theme_constant_override("h_separation", 16);
    split->add_theme_constant_override("v_separation", 16);
    split->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // The detail card is added before the listing, which puts it on the left, or on top when the
    // split has one column.
    detail_card(ui, *game, split, v.selected);
    listing(ui, *game, split, rows, v);
    // The split has no column count yet; reflow() sets it from the present width.
    reflow(ui);
    ui.layout_hud();
}

void enlarge(QNUI& ui, engine::Node* parent, const std::string& id) {
    engine::Button* plus = ui.button(
        parent, "+", [&ui, id] { inspect(ui, id); }, {60.0f, 60.0f}, true);
    plus->add_theme_font_size_override("font_size", 38);
    plus->tooltip_text = "Mărește imaginea 3D";
}

// Shows one item large in a modal of its own. The id may be a hero, a piece of gear or a weapon,
// which decides where the back button leads and whether the piece can be equipped from here.
void inspect(QNUI& ui, const std::string& id) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    ui.open_modal("PREVIZUALIZARE 3D", "Rotire 360° • zoom • materiale și neon", INSPECT_MENU);
    auto* actions = ui.body->add_new<engine::HBoxContainer>();
    const bool hero = id.rfind("hero_", 0) == 0;
    const bool gear = is_gear(id);
    ui.button(actions, "‹ GARDEROBĂ",
              [&ui, id, hero, gear] {
                  if (hero) {
                      overview_page(ui);
                      return;
                  }
                  // The library is reopened on the item's own category with no other filter, so
                  // the id is among the rows and stays selected in the detail card.
                  const std::string slot = gear ? engine::text_field(QNV15Equipment::row(id), "slot") : "weapons";
                  library(ui, slot, "all", false, "", 0, id);
              },
              {220.0f, 48.0f});
    // Offered for owned gear; for a hero, a weapon or an unowned piece the button is left out.
    if (gear && QNV15Equipment::owned_level(game->state, QNV15Equipment::SOLO, id) >= 0) {
        ui.button(
              actions, "ECHIPEAZĂ",
              [&ui, id] {
                  if (Game* g = engine::find<Game>(ui)) {
                      QNV15Equipment::equip(*g, id);
                  }
                  ui.clear_modal();
              },
              {190.0f, 48.0f}, true)
            ->set_disabled(in_arena(*game));
    }
    auto* figure = ui.body->add_new<QNItemPreview>();
    figure->setup(id, 360.0f, true, false);
    // The figure takes the root height less 285, held between 260 and 780: a height of 720 gives
    // 435, and 1080 gives 795, cut to 780. Without a root the minimum is used.
    const float height = ui.root ? std::clamp(ui.root->get_size().y - 285.0f, 260.0f, 780.0f) : 260.0f;
    figure->set_custom_minimum_size({280.0f, height});
    figure->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    figure->controls(ui, ui.body.get());
    ui.layout_hud();
}

// Changes the column count of the existing split instead of rebuilding it, so the selection and
// any text being typed survive a change of size. If the open modal has no split, that step is
// skipped and the overview is still reflowed.
void reflow(QNUI& ui) {
    engine::Node* body = ui.body.get();
    // The search covers direct children only, so library() must add the split straight to the
    // modal's body.
    auto* split = body != nullptr ? dynamic_cast<engine::GridContainer*>(body->find_child(SPLIT, false)) : nullptr;
    if (split != nullptr) {
        // Below STACK_BELOW the detail card and the listing stand one above the other. Without a
        // root to measure, two columns are used.
        split->set_columns(ui.root && ui.root->get_size().x < STACK_BELOW ? 1 : 2);
    }
    reflow_overview(ui);
}

// The way back from the library and from a hero's inspection, which is the profile's equipment
// tab, rebuilt.
void overview_page(QNUI& ui) {
    QNV16UI::profile(ui, "equipment");
}

} // namespace QNV19UI
