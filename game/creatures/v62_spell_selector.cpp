// QNV62SpellSelector — the spells button's press machine and the rules of the spell it selects.
#include "game/creatures/v62_spell_selector.h"

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/creatures/temple_magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v22_spells.h"
#include "game/items/economy_visuals.h"
#include "game/online/v9_world.h"
#include "game/ui/ui.h"
#include "game/world/v47_rifts.h"

using engine::Variant;

namespace {

// A tap on the spells button moves to the next spell, and a long hold opens the spell menu.
// Pressing starts the clock and the per-frame processing, which runs only while the button is
// held; releasing, leaving the button or a pause ends it. The menu may open from the frame step or
// from the release, and the opened flag keeps one press from doing both. Cycling ends in select,
// which accepts only what available offers and then updates the state, the server when connected,
// and the save.
const engine::Color RED_TINT = engine::Color::hex("ff8c96");

engine::BaseButton* spells_button(QNUI& ui) {
    const auto found = ui.controls.find("spells");
    return found != ui.controls.end() ? found->second.get() : nullptr;
}

// The rows of a table whose ids the list holds, in the table's order.
void add_held(std::vector<std::string>& out, const Variant& table, const Variant& list) {
    for (const auto& [id, row] : table.items()) {
        if (records::holds(list, id)) {
            out.push_back(id);
        }
    }
}

} // namespace

void QNV62SpellSelector::setup(QNUI& owner) {
    ui = &owner;
    // Frames are needed only during a press, so processing stays off until press turns it on.
    set_process(false);
    engine::BaseButton* button = spells_button(owner);
    if (button == nullptr) {
        return;
    }
    button->button_down.connect(life(), [this] { press(); });
    button->button_up.connect(life(), [this] { release(); });
    // Leaving the button clears held, so a later release neither cycles nor opens the menu.
    button->mouse_exited.connect(life(), [this] { cancel(); });
}

Game* QNV62SpellSelector::game() const {
    return engine::find<Game>(get_tree());
}

int64_t QNV62SpellSelector::now_ms() const {
    const engine::SceneTree* tree = get_tree();
    return tree != nullptr ? tree->clock().ticks_msec() : 0;
}

// A game without the rifts node counts as having no transition under way.
bool QNV62SpellSelector::playing() const {
    const Game* g = game();
    const auto* rifts = engine::find<V47Rifts>(get_tree());
    return g != nullptr && g->started && !g->paused && (rifts == nullptr || !rifts->transition_in_progress);
}

void QNV62SpellSelector::press() {
    // A second press during a hold is ignored and does not restart the time.
    if (held || !playing()) {
        return;
    }
    held = true;
    elapsed = 0.0;
    // The hold is measured from this clock reading, not by adding up frame times.
    pressed_at = now_ms();
    opened = false;
    set_process(true);
}

void QNV62SpellSelector::_process(double /*delta*/) {
    if (!held) {
        set_process(false);
        return;
    }
    if (!playing()) {
        cancel();
        return;
    }
    elapsed = static_cast<double>(now_ms() - pressed_at) / 1000.0;
    // The menu opens as soon as the hold is long enough, without waiting for the release.
    if (elapsed >= HOLD_SECONDS && !opened) {
        opened = true;
        set_process(false);
        open_menu();
    }
}

void QNV62SpellSelector::release(bool inside) {
    // Takes the time up to the release itself, since the last frame may have run just before the
    // threshold was reached.
    elapsed = std::max(elapsed, static_cast<double>(now_ms() - pressed_at) / 1000.0);
    const bool counts = held && !opened && inside;
    const bool long_press = counts && elapsed >= HOLD_SECONDS;
    const bool short_press = counts && elapsed < HOLD_SECONDS;
    // Must follow the two decisions above, because it clears held and elapsed, from which they are
    // made.
    cancel();
    Game* g = game();
    if (g == nullptr || !g->started || g->paused) {
        return;
    }
    if (long_press) {
        open_menu();
    } else if (short_press) {
        cycle(*g);
    }
}

// Leaves opened as it is; the next press resets it.
void QNV62SpellSelector::cancel() {
    held = false;
    elapsed = 0.0;
    set_process(false);
}

void QNV62SpellSelector::open_menu() {
    if (QNUI* owner = ui.get()) {
        owner->show_spells();
    }
}

void QNV62SpellSelector::refresh() {
    QNUI* owner = ui.get();
    engine::BaseButton* button = owner != nullptr ? spells_button(*owner) : nullptr;
    if (button == nullptr) {
        return;
    }
    if (const Game* g = game()) {
        if (auto* glyph = dynamic_cast<engine::TextureRect*>(button->find_child("Glyph", false))) {
            glyph->set_texture(owner->icon_texture(icon_id(*g)));
            glyph->modulate = red_staff(*g) ? RED_TINT : engine::Color::white();
        }
    }
    QNUI::show_text(button, CAPTION);
    if (Localization* localization = engine::find<Localization>(get_tree())) {
        localization->set_field(button, "tooltip_text", TOOLTIP);
    } else {
        button->tooltip_text = TOOLTIP;
    }
}

bool QNV62SpellSelector::red_staff(const Game& game) {
    return QNEconomy::visual_weapon(game.data, engine::text_field(game.state, "weapon")) == "red_staff";
}

// The order of this list is the order cycle steps through: lessons, then the v22 spells, then the
// temple spells. The red staff replaces them all with its own full set, without asking what was
// learned.
std::vector<std::string> QNV62SpellSelector::available(const Game& game) {
    std::vector<std::string> out;
    if (red_staff(game)) {
        out.assign(QNV11Magic::ORDER.begin(), QNV11Magic::ORDER.end());
        return out;
    }
    // Learned lessons are the first entries of ORDER: 3 learned gives indexes 0, 1 and 2. The
    // count must not exceed ORDER's size.
    const int64_t learned = QNAcademy::learned(game.state);
    for (int64_t i = 0; i < learned; ++i) {
        out.emplace_back(QNAcademy::ORDER[static_cast<size_t>(i)]);
    }
    add_held(out, QNV22Spells::SPELLS, engine::field(game.state, "v22_spells"));
    // Temple spells are offered only while the game is not connected.
    if (!game_context::connected(game)) {
        add_held(out, QNTempleMagic::SPELLS, engine::field(game.state, "temple_spells"));
    }
    return out;
}

// Each kind of staff remembers its spell in its own field, so switching staffs keeps both choices.
std::string QNV62SpellSelector::selected(const Game& game) {
    return red_staff(game) ? engine::text_field(game.state, "v11_spell", "red_bolt")
                           : engine::text_field(game.state, "spell", "fire");
}

// The first table with an icon for the spell wins; without one, fire becomes "spell_fire".
std::string QNV62SpellSelector::icon_id(const Game& game) {
    const std::string id = selected(game);
    for (const Variant* table : {&QNV11Magic::SPELLS, &QNV22Spells::SPELLS}) {
        const std::string icon = engine::text_field(engine::field(*table, id), "icon");
        if (!icon.empty()) {
            return icon;
        }
    }
    return "spell_" + id;
}

// An id that is not on offer is refused before anything changes.
bool QNV62SpellSelector::select(Game& game, const std::string& id) {
    const std::vector<std::string> offered = available(game);
    if (std::find(offered.begin(), offered.end(), id) == offered.end()) {
        return false;
    }
    // Read once, before the staff may be equipped below, so the request sent later names the same
    // field that was written here.
    const bool red = red_staff(game);
    if (red) {
        game.state["v11_spell"] = id;
    } else {
        game.state["spell"] = id;
        // Choosing a spell also takes the staff in hand, but only if it is owned and not already
        // held.
        if (records::holds(engine::field(game.state, "weapons"), "staff") &&
            engine::text_field(game.state, "weapon") != "staff") {
            game.equip_weapon("staff");
        }
    }
    if (game_context::connected(game)) {
        if (auto* ledger = engine::find<V9World>(game)) {
            ledger->request("v65_select_spell", Variant{{"id", id}, {"red", red}});
        }
    }
    game.changed.emit();
    game.save_game(false);
    return true;
}

bool QNV62SpellSelector::cycle(Game& game) {
    const std::vector<std::string> offered = available(game);
    if (offered.empty()) {
        game.say(NOTHING_TEXT);
        return false;
    }
    const auto at = std::find(offered.begin(), offered.end(), selected(game));
    // The last spell wraps to the first, and so does a selection no longer on offer: with fire,
    // ice and wave, ice gives wave and wave gives fire. The end is tested first because stepping
    // past it is not allowed.
    const auto next = at == offered.end() || at + 1 == offered.end() ? offered.begin() : at + 1;
    return select(game, *next);
}
