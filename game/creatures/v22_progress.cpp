// QNV22Progress — the solo purchases and their online requests, the flask queue, the forms menu and the
// supreme section of the spell menu.
#include "game/creatures/v22_progress.h"

#include <algorithm>
#include <cstdio>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_spells.h"
#include "game/items/v151_progress.h"
#include "game/items/v15_equipment.h"
#include "game/items/v22_gear.h"
#include "game/online/v9_world.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace QNV22Progress {

namespace {

constexpr const char* FORMS_MENU = "v22_forms";
constexpr int COUNT_FONT = 23;
constexpr int HEADING_FONT = 24;
constexpr glm::vec2 HUMAN_BUTTON{300.0f, 50.0f};
constexpr glm::vec2 FORM_BUTTON{180.0f, 52.0f};
constexpr glm::vec2 SPELL_BUTTON{210.0f, 52.0f};

// A menu line of two whole numbers and one number with decimals, as the pattern has them.
std::string printed(const char* pattern, int64_t a, int64_t b, double c) {
    // Both whole numbers are narrowed to int because the patterns use %d, so callers must pass
    // values that fit one. A line longer than 255 bytes is cut off rather than overrunning the
    // buffer.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(a), static_cast<int>(b), c);
    return buffer;
}

// A menu line of one whole number and one number with decimals.
std::string printed(const char* pattern, int64_t a, double b) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<int>(a), b);
    return buffer;
}

// The pattern must hold exactly one %d and no other conversion, since n is the sole argument.
// Bullion counts fit the narrowing to int because they are capped at 1,000,000,000.
std::string with_count(const std::string& pattern, int64_t n) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), static_cast<int>(n));
    return buffer;
}

// A game with no arena node counts as being outside the arena.
bool in_arena(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return arena != nullptr && arena->local_active;
}

// True means that the ledger took the request, not that the purchase or change went through. A
// missing ledger gives false, just as a refused request does.
bool send(Game& game, const std::string& kind, const Variant& data) {
    auto* ledger = engine::find<V9World>(game);
    return ledger != nullptr && ledger->request(kind, data);
}

// Keeps only the texts of the list that pass, as a list.
Variant kept(const Variant& list, bool (*known)(const std::string&)) {
    // Anything that is not a list becomes an empty list. Order and repeated ids are kept, because
    // entries are tested one by one against the table and not against each other.
    Variant out = Variant::array();
    if (!list.is_array()) {
        return out;
    }
    for (const Variant& entry : list) {
        if (entry.is_string() && known(entry.get_ref<const std::string&>())) {
            out.push_back(entry);
        }
    }
    return out;
}

bool known_form(const std::string& id) {
    return FORMS.contains(id);
}

bool known_spell(const std::string& id) {
    return QNV22Spells::SPELLS.contains(id);
}

// The worn form stays only when it is a text the owned list holds.
void keep_worn(Variant& record) {
    // Reads the owned list from the same record, so callers must repair that list first. An empty
    // worn id is simply written back as empty.
    const Variant& worn_id = engine::field(record, "v22_form");
    if (!worn_id.is_string() || !records::holds(engine::field(record, "v22_forms"), worn_id.get<std::string>())) {
        record["v22_form"] = "";
    }
}

// Hands out a reference into the save's "v8" object, so assigning to the result changes the
// balance. Server accounts differ: migrate_account finds "bullion" at the top level of the record.
Variant& bullion_of(Game& game) {
    return records::object_at(game.state, "v8")["bullion"];
}

// The clamp applies to the value returned; the stored one stays as it is until a purchase writes
// the new balance.
int64_t bullion(Game& game) {
    return engine::clamped_int(bullion_of(game), 0, MAX_BULLION, 0);
}

// The save comes before the signal, so listeners to changed run after save_game has been called.
void saved(Game& game) {
    game.save_game(false);
    game.changed.emit();
}

} // namespace

// The lists are filtered before the worn form is checked, so a form dropped from the list is also
// taken off. For example, forms ["bear", "wolf", 3] with "wolf" worn become ["bear"] with nothing
// worn, as "wolf" is not in FORMS.
void ensure(Game& game) {
    Variant& s = game.state;
    s["v22_forms"] = kept(engine::field(s, "v22_forms"), known_form);
    s["v22_spells"] = kept(engine::field(s, "v22_spells"), known_spell);
    keep_worn(s);
}

// Unlike ensure, this leaves unknown ids in the lists, so an account can own and wear an id that
// FORMS lacks; worn() turns such an id into an empty text when it is read. A record that is not an
// object is left untouched.
void migrate_account(Variant& account) {
    if (!account.is_object()) {
        return;
    }
    for (const char* key : {"v22_forms", "v22_spells"}) {
        if (!engine::field(account, key).is_array()) {
            account[key] = Variant::array();
        }
    }
    keep_worn(account);
    account["bullion"] = engine::clamped_int(engine::field(account, "bullion"), 0, MAX_BULLION, 0);
}

// Checks the table, not ownership: the owned list is matched by keep_worn when the record is
// cleaned.
std::string worn(const Variant& record) {
    const std::string id = engine::text_field(record, "v22_form");
    return FORMS.contains(id) ? id : std::string();
}

const Variant& form(const std::string& id) {
    return engine::field(FORMS, id);
}

double cooldown(const std::string& id) {
    return engine::float_field(form(id), "cooldown");
}

double damage(const std::string& id) {
    return engine::float_field(form(id), "damage");
}

double range(const std::string& id) {
    return engine::float_field(form(id), "range");
}

// The unknown or already owned id is turned away first and silently, which also guarantees a real
// table row for the price below. Online, the price is not checked here and nothing in the local
// state changes; the request carries just the id.
bool buy_form(Game& game, const std::string& id) {
    ensure(game);
    if (!FORMS.contains(id) || records::holds(game.state["v22_forms"], id)) {
        return false;
    }
    if (in_arena(game)) {
        game.say(ARENA_FORMS_TEXT);
        return false;
    }
    if (game_context::connected(game)) {
        return send(game, "v22_buy_form", Variant{{"id", id}});
    }
    const int64_t price = engine::int_field(form(id), "price");
    if (bullion(game) < price) {
        game.say(with_count(BULLION_TEXT, price));
        return false;
    }
    // Payment and ownership change together, after the last check that can fail, and are then
    // saved once. With 12 bullion, buying "bear" at 5 leaves 7 and appends "bear" to the owned
    // forms.
    bullion_of(game) = bullion(game) - price;
    records::list_at(game.state, "v22_forms").push_back(id);
    saved(game);
    return true;
}

bool equip_form(Game& game, const std::string& id) {
    ensure(game);
    // The empty id skips the ownership test, since the human shape is not in the owned list. In
    // the arena even that return to human is refused.
    if (in_arena(game) || (!id.empty() && !records::holds(game.state["v22_forms"], id))) {
        return false;
    }
    if (game_context::connected(game)) {
        return send(game, "v22_form", Variant{{"id", id}});
    }
    // The worn id has to be set before the refresh, so that the equipment is refreshed with the
    // new form in place.
    game.state["v22_form"] = id;
    QNV15Equipment::refresh(game);
    return true;
}

bool buy_spell(Game& game, const std::string& id) {
    ensure(game);
    if (!known_spell(id) || records::holds(game.state["v22_spells"], id) || in_arena(game)) {
        return false;
    }
    if (game_context::connected(game)) {
        return send(game, "v22_learn", Variant{{"id", id}});
    }
    // The id was checked against SPELLS above, so the lookup finds a row. A price of 0 skips
    // payment and the spell is unlocked for free.
    const int64_t unlock = engine::clamped_int(engine::field(QNV22Spells::SPELLS[id], "unlock"), 0, 1'000'000, 0);
    if (unlock > 0 && !game.pay(Variant{{"crystal", unlock}})) {
        game.say(CRYSTALS_TEXT);
        return false;
    }
    records::list_at(game.state, "v22_spells").push_back(id);
    saved(game);
    return true;
}

bool buy_gear(Game& game, const std::string& id) {
    ensure(game);
    return QNV22Gear::buy(game, id);
}

// The cheap refusals come first and each tells the player why, so neither a solo use nor an online
// request starts with full mana or without a flask.
bool mana(Game& game) {
    ensure(game);
    if (in_arena(game)) {
        game.say(ARENA_FLASK_TEXT);
        return false;
    }
    if (engine::float_field(game.state, "mana") >= FULL_MANA) {
        game.say(FULL_MANA_TEXT);
        return false;
    }
    if (records::held(game.state, "mana_flask") <= 0) {
        game.say(NO_FLASK_TEXT);
        return false;
    }
    if (!game_context::connected(game)) {
        return QNV151Progress::use_flask(game);
    }
    auto* ledger = engine::find<V9World>(game);
    auto* magic = engine::find<V22Magic>(game);
    if (ledger == nullptr || magic == nullptr) {
        return false;
    }
    // While another request is pending, the press is remembered instead of sent, and true is
    // returned although nothing has gone out yet. The queue stops at 3, so a fourth waiting press
    // changes nothing.
    if (!ledger->pending.is_null()) {
        magic->flask_queue = std::min(magic->flask_queue + 1, MAX_FLASK_QUEUE);
        return true;
    }
    const engine::SceneTree* tree = game.get_tree();
    // The gap also starts after a direct request, which holds queued flasks back for 160 ms. It is
    // set on the magic service because serve_flasks is given its times from there.
    magic->next_flask_ms = (tree != nullptr ? tree->clock().ticks_msec() : 0) + FLASK_GAP_MS;
    return ledger->request("v22_mana");
}

void serve_flasks(Game& game, int64_t& queue, int64_t& next_ms, int64_t now_ms) {
    const auto* network = engine::find<V7Network>(game);
    auto* ledger = engine::find<V9World>(game);
    // These conditions only postpone the queue: it is left as it stands and tried again on a later
    // call.
    if (now_ms < next_ms || queue <= 0 || network == nullptr || !network->active() || ledger == nullptr ||
        !ledger->client_profile_ready() || !ledger->pending.is_null()) {
        return;
    }
    if (engine::float_field(game.state, "mana") >= FULL_MANA || records::held(game.state, "mana_flask") <= 0) {
        queue = 0;
        return;
    }
    // With 3 waiting at 1000 ms, one request goes out, 2 remain and the next may leave at 1160 ms,
    // provided the ledger's pending request has cleared by then.
    --queue;
    next_ms = now_ms + FLASK_GAP_MS;
    ledger->request("v22_mana");
}

void show_forms(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr) {
        return;
    }
    ensure(*game);
    ui.open_modal("TRANSFORMĂRI • V22", "Cumpărare permanentă • animalele atacă fără arme", FORMS_MENU);
    // The body is fetched after open_modal, so the rows go into the menu just opened.
    engine::Node* rows = ui.body.get();
    if (rows == nullptr) {
        return;
    }
    ui.label(rows, with_count("Lingouri: %d", bullion(*game)), COUNT_FONT, QNUI::GOLD);
    QNUI* shell = &ui;
    ui.button(
        rows, "REVINO LA OM",
        [game, shell] {
            equip_form(*game, "");
            shell->clear_modal();
        },
        HUMAN_BUTTON, true);
    for (const auto& [id, row] : FORMS.items()) {
        // The id is copied because the button's callback runs long after the loop variable is
        // gone.
        const std::string form_id = id;
        const bool owned = records::holds(game->state["v22_forms"], form_id);
        engine::HBoxContainer* item =
            ui.item_row(form_id, engine::text_field(row, "name"),
                        printed("%d lingouri • mușcătură / labe • %.1f s între atacuri",
                                engine::int_field(row, "price"), engine::float_field(row, "cooldown")));
        ui.button(
            item, owned ? "TRANSFORMĂ" : "CUMPĂRĂ",
            [game, shell, form_id, owned] {
                // The choice between wearing and buying was fixed when the menu was built. Closing
                // the menu after each press means the next opening reads ownership afresh. A
                // purchase does not put the form on.
                owned ? equip_form(*game, form_id) : buy_form(*game, form_id);
                shell->clear_modal();
            },
            FORM_BUTTON, true);
    }
}

void show_spells(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    // Adds rows to a body that must already exist; unlike show_forms it opens no menu of its own,
    // and without a body it does nothing.
    engine::Node* rows = ui.body.get();
    if (game == nullptr || rows == nullptr) {
        return;
    }
    ensure(*game);
    ui.label(rows, "MAGIE SUPREMĂ V22 • deblocare permanentă cu cristale", HEADING_FONT, QNUI::GOLD);
    QNUI* shell = &ui;
    const bool arena = in_arena(*game);
    for (const auto& [id, spell] : QNV22Spells::SPELLS.items()) {
        const std::string spell_id = id;
        const bool unlocked = records::holds(game->state["v22_spells"], spell_id);
        // The unlock price is clamped exactly as in buy_spell, so the figure shown is the one
        // charged in solo play.
        const std::string text = printed("%d cristale pentru deblocare • %d mana / folosire • %.0f s recuperare",
                                         engine::clamped_int(engine::field(spell, "unlock"), 0, 1'000'000, 0),
                                         engine::clamped_int(engine::field(spell, "cost"), 0, 1'000'000, 0),
                                         engine::float_field(spell, "cooldown")) +
                                 "\n" + engine::text_field(spell, "description");
        engine::HBoxContainer* item =
            ui.item_row(engine::text_field(spell, "icon"), engine::text_field(spell, "name"), text);
        engine::Button* press = ui.button(
            item, unlocked ? "ALEGE" : "DEBLOCHEAZĂ",
            [game, shell, spell_id, unlocked] {
                // An unlocked spell is selected before the staff is equipped, and both changes are
                // saved together. Unlocking does not select the spell; that takes a second press
                // once the menu has been rebuilt.
                if (unlocked) {
                    game->state["spell"] = spell_id;
                    game->equip_weapon("staff");
                    game->save_game(false);
                } else {
                    buy_spell(*game, spell_id);
                }
                shell->clear_modal();
                shell->update_hud();
            },
            SPELL_BUTTON, true);
        // Disabling the button is what blocks selection in the arena: buy_spell tests for the
        // arena itself, but the selecting branch above does not. The state is the one read when
        // the menu was built.
        press->set_disabled(arena);
    }
}

} // namespace QNV22Progress
