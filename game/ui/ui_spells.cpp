// QNUI's spell list: the red staff's seven spells, or the academy's classic spells with the supreme and temple
// spells, both under the two mana flask buttons.
#include <cstdio>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/items/v151_progress.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace {

constexpr const char* SUBTITLE = "Tap: next spell. Hold 2 seconds: spell menu. Attack: cast selected spell.";
constexpr const char* SPRING_TEXT = "Apropie-te de apa mov: +28 mana / secundă. Găsești un izvor lângă poiana de "
                                    "început și la avanposturi.";
// At this much mana the drink button is switched off, so a flask can't be spent on a full bar.
constexpr double FULL_MANA = 100.0;
constexpr glm::vec2 CHOOSE{110.0f, 52.0f};
constexpr glm::vec2 TEMPLE_CHOOSE{175.0f, 52.0f};

// The format is a run-time pointer, so its placeholders are matched by hand: first an int, then a
// double, in that order. A cost of 20 and a cooldown of 1.5 with "%d mana • %.1f s cooldown" give
// "20 mana • 1.5 s cooldown". Output past 159 bytes is cut off by snprintf.
std::string printed(const char* format, int cost, double cooldown) {
    char text[160];
    std::snprintf(text, sizeof text, format, cost, cooldown);
    return text;
}

// The clamp to 0..1,000,000 comes before the cast, so narrowing to int can't overflow and a
// negative cost in the table shows as 0.
int cost_of(const Variant& spell) {
    return static_cast<int>(engine::clamped_int(engine::field(spell, "cost"), 0, 1'000'000, 0));
}

} // namespace

// Adds to the modal that is already open, so show_spells calls it only after open_modal; without a
// game or a body it adds nothing.
void QNUI::mana_flask_buttons() {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr || !body) {
        return;
    }
    const int64_t flasks = records::held(game->state, "mana_flask");
    char caption[96];
    std::snprintf(caption, sizeof caption, "BEA FLACON • +60 MANA • %d disponibile", static_cast<int>(flasks));
    engine::Button* drink = button(body.get(), caption,
                                   [this, game] {
                                       // The caption and the disabled state are fixed when the
                                       // button is built, so the whole screen is opened again
                                       // after a drink to read the new flask count and mana.
                                       QNV22Progress::mana(*game);
                                       show_spells();
                                   },
                                   {460.0f, 54.0f});
    // Either condition is enough: 3 flasks at 99.5 mana leave the button on, while 3 flasks at 100
    // mana or no flasks at 50 mana switch it off.
    drink->set_disabled(flasks <= 0 || engine::float_field(game->state, "mana") >= FULL_MANA);
    button(body.get(), "PREPARĂ 2 FLACOANE • 2 plante + 1 cristal",
           [this, game] {
               QNV151Progress::brew(*game);
               show_spells();
           },
           {460.0f, 50.0f});
}

// Builds one of two lists under the flask buttons, depending on the held weapon. The red staff
// gets only its own spells; any other weapon gets the classic and temple rows, the way to the
// lessons and the spring hint. Button handlers call it again to refresh the screen.
void QNUI::show_spells() {
    Game* game = engine::find<Game>(*this);
    if (game == nullptr) {
        return;
    }
    const bool red = QNV11Magic::red_staff_held(*game, engine::text_field(game->state, "weapon"));
    open_modal(red ? "RED MAGIC STAFF • 7 VRĂJI" : "MAGIE • ACADEMIE ȘI TEMPLE", SUBTITLE, "spells");
    // The rows are added to the body that open_modal has just set up, so it is checked here and
    // not before.
    if (!body) {
        return;
    }
    mana_flask_buttons();
    if (red) {
        red_spell_rows(*game);
        return;
    }
    QNV22Progress::show_spells(*this);
    classic_spell_rows(*game);
    temple_spell_rows(*game);
    button(body.get(), "UNIVERSITATE • LECȚII", [this] { show_university(); }, {360.0f, 52.0f});
    item_row("spring", "Izvorul astral", SPRING_TEXT);
}

// Goes by ORDER and looks each id up in SPELLS, so the list of ids fixes the row order, not the
// layout of the spell table.
void QNUI::red_spell_rows(Game& game) {
    for (const std::string_view order_id : QNV11Magic::ORDER) {
        const std::string id(order_id);
        const Variant& spell = engine::field(QNV11Magic::SPELLS, id);
        engine::HBoxContainer* row =
            item_row(engine::text_field(spell, "icon"), engine::text_field(spell, "name"),
                     printed("%d mana • %.1f s cooldown", cost_of(spell), engine::float_field(spell, "cooldown")));
        button(
            row, "ALEGE",
            [this, &game, id] {
                // The red staff's choice has a field of its own. The classic and temple lists
                // write "spell", so picking a spell for one kind of staff leaves the other's
                // choice alone.
                game.state["v11_spell"] = id;
                game.save_game(false);
                clear_modal();
                update_hud();
            },
            CHOOSE);
    }
}

// Shared by the classic and temple rows. The spell is set and the staff equipped before the save,
// so both changes are in the state by then; the HUD is refreshed last, once the modal is cleared.
void QNUI::choose_staff_spell(Game& game, const std::string& id) {
    game.state["spell"] = id;
    game.equip_weapon("staff");
    game.save_game(false);
    clear_modal();
    update_hud();
}

void QNUI::classic_spell_rows(Game& game) {
    const std::string selected = engine::text_field(game.state, "spell");
    for (const auto& [key, spell] : QNMagic::SPELLS.items()) {
        // The press handler runs long after this loop step, so it captures this copy by value
        // instead of referring to the loop's key.
        const std::string id = key;
        // Marks the current spell twice: a tick after its name and the highlighted form of its
        // button.
        const bool chosen = id == selected;
        const bool taught = QNAcademy::unlocked(game, id);
        engine::HBoxContainer* row = item_row(
            "spell_" + id, engine::text_field(spell, "name") + (chosen ? " ✓" : ""),
            engine::text_field(spell, "description") + "\n" +
                printed("%d mana • %.1f s recuperare", cost_of(spell), engine::float_field(spell, "cooldown")));
        engine::Button* choose = button(
            row, taught ? "ALEGE" : "ÎNCUIAT", [this, &game, id] { choose_staff_spell(game, id); }, CHOOSE, chosen);
        // A locked spell stays in the list with its description and cost, but its button can't be
        // pressed, so choose_staff_spell needs no check of its own.
        choose->set_disabled(!taught);
    }
}

void QNUI::temple_spell_rows(Game& game) {
    // Temple spells are for solo play, so the connection state is read once here and applied to
    // every row.
    const bool online = game_context::connected(game);
    for (const auto& [key, spell] : QNTempleMagic::SPELLS.items()) {
        const std::string id = key;
        const bool learned = records::holds(engine::field(game.state, "temple_spells"), id);
        engine::HBoxContainer* row = item_row(
            "spell_" + id, engine::text_field(spell, "name"),
            engine::text_field(spell, "description") + "\n" +
                printed("%d mana • %.1f s recuperare • SOLO", cost_of(spell), engine::float_field(spell, "cooldown")));
        engine::Button* choose = button(
            row, learned ? "ALEGE" : "PROBA TEMPLULUI", [this, &game, id] { choose_staff_spell(game, id); },
            TEMPLE_CHOOSE);
        // The caption depends only on learning, the lock on both conditions. A learned spell reads
        // "ALEGE" but is disabled while online; an unlearned one is disabled in either case.
        choose->set_disabled(!learned || online);
    }
}
