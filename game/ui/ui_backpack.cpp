// QNUI — the solo inventory and progression screens: the backpack with item use and dropping, the building
// recipes, the skills academy, the way into the era fair's market, the story dialogue and the first mission's
// ending. Each one refreshes by opening itself again after an action.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/items/v151_progress.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v8_ui.h"
#include "game/ui/ui.h"
#include "game/ui/v15_ui.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Shows the backpack, building, skills, dialogue and ending modals and carries out what their
// buttons ask for. Counts, health and skills are read from game.state, and items, recipes and
// skill descriptions from game.data, each time a screen opens. Using an item goes through
// use_item, which applies healing itself and hands food, mana flasks and magic elements to other
// code. Online play changes the flow: healing items are refused locally, and the skills screen
// waits for the V9World ledger and redraws when a reply arrives.
constexpr const char* NOT_HELD = "Nu ai acest obiect.";
constexpr const char* POISON_CLEARED = "Otrava a fost neutralizată.";
constexpr const char* ONLINE_USE = "Resursele online se consumă prin acțiuni confirmate de server.";
// Metadata key put on the skills modal, so that a late server reply can tell whether that screen
// is still the one showing.
constexpr const char* SKILLS_MARK = "v61_skills";
// Health points restored by each item; use_item caps the result at max_hp.
constexpr double MEDKIT_HEAL = 80.0;
constexpr double HERB_HEAL = 25.0;
constexpr double ANTIDOTE_HEAL = 10.0;
// The items the backpack offers to use besides every magic element.
constexpr std::array<std::string_view, 5> USABLE{"food", "herb", "antidote", "medkit", "mana_flask"};

// The result is limited to 255 bytes, and anything longer is cut off. Long texts are better
// appended to the returned string.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 256> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

// Limits a 64-bit count to a range that fits a 32-bit int before it is printed with %d: 5000000000
// shows as 2000000000 instead of a wrapped value.
int as_int(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -2000000000, 2000000000));
}

// An id counts as an element when the v7_elements table has an object for it; no separate list has
// to be kept up to date.
bool is_element(const Game& game, const std::string& id) {
    return engine::field(engine::field(game.data, "v7_elements"), id).is_object();
}

bool usable(const Game& game, const std::string& id) {
    return std::find(USABLE.begin(), USABLE.end(), id) != USABLE.end() || is_element(game, id);
}

// Whether the online world waits for the answer to a request.
bool request_pending(const Game& game) {
    // Offline the answer is false whatever the ledger holds, and a missing ledger also means that
    // nothing is pending.
    const auto* ledger = engine::find<V9World>(game);
    return game_context::connected(game) && ledger != nullptr && !ledger->pending.is_null();
}

// Accepts null, so the result of button() can be passed straight in.
void set_font(engine::Button* button, int size) {
    if (button != nullptr) {
        button->add_theme_font_size_override("font_size", size);
    }
}

} // namespace

void QNUI::show_inventory() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    open_modal("RUCSAC", "Obiecte ilustrate • atinge FOLOSEȘTE pentru hrană, plante sau antidot.", "inventory");
    const Variant& items = engine::field(g->data, "items");
    if (items.is_object()) {
        // Goes through the whole item catalogue and not only what is held, so items with a count
        // of zero are listed too.
        for (const auto& entry : items.items()) {
            // A named copy: the buttons' actions capture it.
            const std::string id = entry.key();
            const int64_t count = records::held(g->state, id);
            std::string line = fill("× %d", as_int(count));
            if (is_element(*g, id)) {
                // Appended outside fill, so the element's description is not subject to its length
                // limit.
                line +=
                    " • " + engine::text_field(engine::field(engine::field(g->data, "v7_elements"), id), "gameplay");
            }
            engine::HBoxContainer* item = item_row(id, g->item_name(id), line);
            if (item == nullptr) {
                return;
            }
            // The button does not depend on the count; use_item decides what happens when none is
            // held.
            if (usable(*g, id)) {
                set_font(button(item, "FOLOSEȘTE",
                                [this, id] {
                                    use_item(id);
                                    show_inventory();
                                },
                                {125.0f, 48.0f}),
                         17);
            }
            engine::Button* drop = button(item, "LASĂ 1",
                                          [this, id] {
                                              if (QNWorld* w = world()) {
                                                  // Dropping goes through the world and does nothing
                                                  // without one. The screen is reopened either way,
                                                  // which refreshes the count and the button's
                                                  // disabled state.
                                                  w->drop_item(id);
                                              }
                                              show_inventory();
                                          },
                                          {96.0f, 48.0f});
            drop->set_disabled(count <= 0);
        }
    }
    // Mission items live in the quest state and not in the backpack. They are listed by id, only
    // when the count is above zero, and have no buttons to use or drop them.
    const Variant& quest_items = engine::field(QNV29Quests::state(), "quest_items");
    if (quest_items.is_object()) {
        for (const auto& [id, count] : quest_items.items()) {
            if (engine::to_int(count) > 0) {
                label(body.get(), "OBJET MISIUNE • " + id + " × " + std::to_string(engine::to_int(count)), 18, GOLD);
            }
        }
    }
    label(body.get(),
          fill("Chrono Coins: %d • Nivel: %d • XP: %d", as_int(engine::int_field(g->state, "coins")),
               as_int(engine::int_field(g->state, "level")), as_int(engine::int_field(g->state, "xp"))),
          19, GOLD);
    button(body.get(), "CONSTRUCȚII ȘI MOBILIER", [this] { show_crafting(); }, {400.0f, 52.0f});
}

// Handles each kind of item in turn, and the order matters: the online check comes first, then the
// items with rules of their own, then the general check that one is held. Only a medkit that was
// actually spent returns true. The other branches return false even after an item has been used,
// so false must not be read as "nothing happened".
bool QNUI::use_item(const std::string& id) {
    Game* g = game();
    if (g == nullptr) {
        return false;
    }
    const int64_t count = records::held(g->state, id);
    const bool healing = id == "medkit" || id == "herb" || id == "antidote";
    // The server owns health and the inventory online: a local change would be undone by its next profile.
    if (healing && game_context::connected(*g)) {
        g->say(ONLINE_USE);
        return false;
    }
    if (id == "medkit") {
        const double hp = engine::float_field(g->state, "hp");
        // At full health the medkit is kept. Otherwise 80 points are added up to the maximum: 50
        // of 200 becomes 130, and 150 of 200 becomes 200.
        if (count <= 0 || hp >= g->max_hp()) {
            return false;
        }
        g->add_item(id, -1);
        g->state["hp"] = std::min(g->max_hp(), hp + MEDKIT_HEAL);
        g->request_save();
        g->changed.emit();
        return true;
    }
    // Flasks and elements are passed on before the check for a held item, so the count read above
    // plays no part in these two branches.
    if (id == "mana_flask") {
        QNV151Progress::use_flask(*g);
        return false;
    }
    if (is_element(*g, id)) {
        QNAcademy::use_element(*g, id);
        return false;
    }
    if (count <= 0) {
        g->say(NOT_HELD);
        return false;
    }
    // Food is handed over only after the count is known to be positive; use_food does the rest.
    if (id == "food") {
        g->use_food();
        return false;
    }
    // Herbs and antidotes share this path. Unlike the medkit they are spent even at full health,
    // because they also reset the poison timer.
    g->add_item(id, -1);
    if (QNPlayer* p = player()) {
        p->poison_timer = 0.0f;
    }
    // A herb restores 25 and an antidote 10. From 95 of 100, either one ends at 100.
    const double heal = id == "herb" ? HERB_HEAL : ANTIDOTE_HEAL;
    g->state["hp"] = std::min(g->max_hp(), engine::float_field(g->state, "hp") + heal);
    g->changed.emit();
    g->request_save();
    g->say(POISON_CLEARED);
    return false;
}

void QNUI::show_crafting() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    const int era_index = eras::current(g->state);
    const Variant& era_names = engine::field(g->data, "eras");
    // The cast to size_t turns a negative index into a huge one, so this one comparison rejects
    // both ends of the range and leaves the name empty.
    const std::string era_name = era_names.is_array() && static_cast<size_t>(era_index) < era_names.size()
                                     ? engine::to_text(era_names[era_index])
                                     : "";
    open_modal("CONSTRUCȚII ȘI INTERIOR",
               "Rețete pentru " + era_name + ". Mobilierul se poate așeza în locuințe și pe etaje.", "crafting");
    QNV31Building::controls(*this, body.get());
    label(body.get(),
          "Scara în U încape într-o celulă 3×3 m. Pune întâi podeaua de sus; golul pentru scară se formează automat. "
          "ETAJ + permite ridicarea pereților de sus din curte.",
          17);
    const Variant& recipes = engine::field(g->data, "recipes");
    if (recipes.is_array()) {
        // The index counts positions in the full recipe list, including those skipped for another
        // era, because select_recipe is given that position. If only recipes 0 and 2 belong to
        // this era, the second row must still pass 2.
        for (size_t index = 0; index < recipes.size(); ++index) {
            const Variant& recipe = recipes[index];
            const Variant& recipe_eras = engine::field(recipe, "eras");
            // A recipe without a list of eras belongs to none and is never shown.
            const bool here = recipe_eras.is_array() &&
                              std::any_of(recipe_eras.begin(), recipe_eras.end(),
                                          [era_index](const Variant& e) { return engine::to_int(e) == era_index; });
            if (!here) {
                continue;
            }
            const Variant cost = g->cost(recipe);
            engine::HBoxContainer* row = item_row(engine::text_field(recipe, "id"), engine::text_field(recipe, "name"),
                                                  QNV15UI::cost_text(*g, cost));
            if (row == nullptr) {
                return;
            }
            button(
                row, "ALEGE",
                [this, index] {
                    // The dialog is closed first, so the player returns to the world with the
                    // recipe selected.
                    clear_modal();
                    if (QNWorld* w = world()) {
                        w->select_recipe(static_cast<int64_t>(index));
                        // toggle_building flips the mode, so it is called only when building is
                        // off; otherwise choosing a second recipe would leave the mode.
                        if (!w->building) {
                            w->toggle_building();
                        }
                    }
                },
                {120.0f, 54.0f}, g->can_pay(cost));
        }
    }
    button(body.get(), "REPARĂ CONSTRUCȚIA APROPIATĂ",
           [this] {
               if (QNWorld* w = world()) {
                   w->repair_nearest();
               }
           },
           {550.0f, 54.0f});
}

void QNUI::show_skills() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    // Subscribes to server replies once. The flag is set only after a ledger has been found, so
    // opening the screen offline or too early leaves the next opening free to try again. Without
    // the flag, each redraw would add another listener.
    if (game_context::connected(*g) && !skills_replies_heard) {
        if (auto* ledger = engine::find<V9World>(*g)) {
            skills_replies_heard = true;
            ledger->operation_finished.connect([this](int64_t, bool, const std::string&) {
                // The listener outlives the screen, so it first checks that the open modal carries
                // the skills mark. A reply that arrives while another dialog is showing must not
                // replace it.
                if (modal && modal->has_meta(SKILLS_MARK)) {
                    show_skills();
                }
            });
        }
    }
    const int64_t points = engine::int_field(g->state, "points");
    open_modal("Academiile celor cinci epoci",
               fill("Puncte: %d • Un punct la fiecare nivel. Primul punct este gratuit.", as_int(points)), "skills");
    // Set after open_modal, so that the mark lands on the modal just opened for this screen.
    modal->set_meta(SKILLS_MARK, true);
    button(body.get(), "ABILITĂȚI LEGENDARE", [this] { QNV8UI::abilities(*this); }, {400.0f, 50.0f});
    // Read once for the whole list: while one request awaits its answer, every unlock button is
    // disabled, and the reply redraws the screen.
    const bool pending = request_pending(*g);
    const Variant& learned = engine::field(g->state, "skills");
    const Variant& skills = engine::field(g->data, "skills");
    if (!skills.is_array()) {
        return;
    }
    for (const Variant& skill : skills) {
        const std::string id = engine::text_field(skill, "id");
        // Entries are compared as text, and a save without a skills array means that nothing has
        // been learned.
        const bool has = learned.is_array() && std::any_of(learned.begin(), learned.end(), [&id](const Variant& s) {
                             return engine::to_text(s) == id;
                         });
        // A skill is available unless its data turns it off explicitly.
        const bool enabled = engine::bool_field(skill, "enabled", true);
        const std::string name = engine::text_field(skill, "name");
        const std::string description = engine::text_field(skill, "description");
        const std::string icon = engine::text_field(skill, "icon");
        item_row(icon.empty() ? "skills" : icon, name, fill("Nivel %d / 1 • %s", has ? 1 : 0, description.c_str()));
        auto* block = body->add_new<engine::VBoxContainer>("SkillBlock");
        label(block, engine::text_field(skill, "tree"), 14, ACCENT);
        label(block, name + " / " + description, 23);
        // Unavailable takes precedence over learned, so a disabled skill shows that caption even
        // when the player already has it.
        const std::string caption = !enabled ? "V20+ • INDISPONIBIL" : (has ? "ACTIVĂ ✓" : "DEBLOCHEAZĂ • 1 PUNCT");
        engine::Button* unlock = button(
            block, caption,
            [this, id] {
                if (Game* game_now = game()) {
                    // The screen is rebuilt straight after the request. Online, the result may
                    // come later through the listener above.
                    game_now->unlock(id);
                }
                show_skills();
            },
            {340.0f, 48.0f}, !has);
        // A skill can be unlocked only with no request pending, when it is enabled, not yet
        // learned, and at least one point is left.
        unlock->set_disabled(pending || !enabled || has || points <= 0);
    }
}

void QNUI::show_shop() {
    QNV8UI::market(*this);
}

// Keeps the speaker and text in members as well as showing them, so the latest line can still be
// read after the dialog is built.
void QNUI::dialogue(const std::string& speaker, const std::string& text) {
    dialogue_speaker = speaker;
    dialogue_text = text;
    open_modal(speaker, "ROVUVARIV • Poveștile aceleiași lumi", "dialogue");
    engine::Label* line = label(body.get(), text, 25);
    // Breaks long lines between words where possible, so that the text stays within the dialog's
    // width.
    line->set_autowrap_mode(engine::AutowrapMode::WordSmart);
    button(
        body.get(), "CONTINUĂ AVENTURA", [this] { clear_modal(); }, {320.0f, 58.0f}, true);
}

void QNUI::show_ending() {
    open_modal("THREE AGES CONNECTED", "QUARNEL: VELMORN • Finalul primei misiuni", "ending");
    label(body.get(), "ERROR: TEMPORAL INSTABILITY INCREASING", 25, GOLD);
    engine::Label* story = label(body.get(),
                                 "Un singur Pământ. Cinci falii ale timpului.\n\nTerminalul a pornit alarma. Roboții "
                                 "sunt activi.\nCine a rupt timpul? Povestea abia începe.\n\nTO BE CONTINUED",
                                 24);
    story->set_autowrap_mode(engine::AutowrapMode::WordSmart);
    button(
        body.get(), "CONTINUĂ EXPLORAREA", [this] { clear_modal(); }, {350.0f, 58.0f}, true);
    // Calls save_game at once instead of request_save, and leaves the dialog open; only the button
    // above closes it.
    button(body.get(), "SALVEAZĂ PROGRESUL",
           [this] {
               if (Game* g = game()) {
                   g->save_game(true);
               }
           },
           {350.0f, 51.0f});
}
