// QNV19UI — the equipment overview; QNV16UI — its slot cards and the library for one slot.
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/items/v15_equipment.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/v16_profile.h"
#include "game/ui/v16_ui.h"
#include "game/ui/v19_ui.h"
#include "game/ui/v46_release_ui_standin.h"

using engine::Variant;

namespace {

// Builds the equipment tab: a row of buttons into the library and wardrobe, then a grid pairing
// the hero's portrait with the cards for the equipment slots and the weapon. QNV19UI::overview
// drives the build and reads the game state as it goes, so the cards show the equipment as it was
// at that moment. Each card draws its own preview and hands later choices to QNV19UI::library
// through a button callback. The outer grid is found again by its node name, which lets
// reflow_overview change its columns after a resize while the cards stay in place.
constexpr float SLOT_WIDTH = 220.0f;
constexpr float SHIELD_HEIGHT = 292.0f;
constexpr float SLOT_HEIGHT = 224.0f;
constexpr float SHIELD_PREVIEW = 190.0f;
constexpr float SLOT_PREVIEW = 112.0f;
constexpr glm::vec2 PORTRAIT_MIN{300.0f, 450.0f};
constexpr float PORTRAIT_PREVIEW = 280.0f;
constexpr glm::vec2 WEAPON_CARD{230.0f, 292.0f};
constexpr float WEAPON_PREVIEW = 200.0f;

// Formats into a 200-byte buffer, so snprintf cuts longer text at 199 bytes plus the terminator.
// The limit counts bytes, and characters such as "ă" or "•" take more than one. Arguments pass
// through C varargs and must match the pattern exactly, which is why callers cast int64_t values
// to int for %d.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 200> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

// An unknown or misspelt rarity takes the "Common" colour. That entry must stay in COLORS, because
// at() throws when the key is missing.
engine::Color rarity_color(const std::string& rarity) {
    const auto found = QNV16UI::COLORS.find(rarity);
    return found != QNV16UI::COLORS.end() ? found->second : QNV16UI::COLORS.at("Common");
}

// The card's frame: the panel holding the box QNV16UI::card returns.
void size_card(engine::VBoxContainer* box, glm::vec2 minimum) {
    if (auto* frame = dynamic_cast<engine::Control*>(box->get_parent())) {
        frame->set_custom_minimum_size(minimum);
    }
    box->size_flags_vertical = engine::SIZE_EXPAND_FILL;
}

// The corner "+" that opens the large 3D inspection of id.
void enlarge_button(QNUI& ui, engine::Node* parent, const std::string& id) {
    QNV19UI::enlarge(ui, parent, id);
}

// The callbacks hold ui by reference and run long after this returns, so ui must outlive the
// buttons. The last two open the same wardrobe and differ only in the flag they pass.
void action_row(QNUI& ui, engine::Node* body) {
    auto* row = body->add_new<engine::HBoxContainer>("V19Actions");
    engine::Button* library = ui.button(
        row, "SELECTARE ECHIPAMENT / HAINE", [&ui] { QNV19UI::library(ui); }, {330.0f, 52.0f}, true);
    library->add_theme_font_size_override("font_size", 17);
    ui.button(row, "ARME • PREVIEW 3D", [&ui] { QNV19UI::library(ui, "weapons"); }, {255.0f, 52.0f});
    ui.button(row, QNV46ReleaseUI::WARDROBE_LABEL, [&ui] { QNV46ReleaseUI::wardrobe(ui, false); }, {225.0f, 52.0f});
    ui.button(row, QNV46ReleaseUI::SKINS_LABEL, [&ui] { QNV46ReleaseUI::wardrobe(ui, true); }, {145.0f, 52.0f});
}

void portrait(QNUI& ui, Game& game, engine::Node* parent) {
    engine::VBoxContainer* box = QNV16UI::card(ui, parent);
    if (auto* frame = dynamic_cast<engine::Control*>(box->get_parent())) {
        frame->size_flags_stretch_ratio = 1.15f;
        frame->name = "V19Portrait";
    }
    // The preview id is built from the saved gender: "female" gives "hero_female", and a state
    // without the field gives "hero_male". The same id goes to the enlarge button, so the
    // inspection opens on the figure shown here.
    const std::string hero = "hero_" + engine::text_field(game.state, "gender", "male");
    auto* figure = box->add_new<QNItemPreview>();
    figure->setup(hero, PORTRAIT_PREVIEW, true, false);
    figure->set_custom_minimum_size(PORTRAIT_MIN);
    enlarge_button(ui, box, hero);
    figure->controls(ui, box);
    // The reduction is a fraction, so it is scaled by 100 for display: 0.255 prints as "25.5%".
    // The doubled %% is what yields a literal percent sign.
    QNV16UI::txt(ui, box, fill("ECHIPAMENT ACTIV • %.1f%% protecție", QNV15Equipment::reduction(game) * 100.0), 18,
                 QNUI::ACCENT);
}

void weapon_card(QNUI& ui, Game& game, engine::Node* parent) {
    engine::VBoxContainer* box = QNV16UI::card(ui, parent, QNUI::GOLD);
    size_card(box, WEAPON_CARD);
    QNV16UI::txt(ui, box, "ARMĂ ECHIPATĂ", 16, QNUI::GOLD);
    const std::string weapon = engine::text_field(game.state, "weapon");
    auto* still = box->add_new<QNItemPreview>();
    still->setup(weapon, WEAPON_PREVIEW, false, true, true);
    still->set_custom_minimum_size({WEAPON_PREVIEW, WEAPON_PREVIEW});
    enlarge_button(ui, box, weapon);
    // A weapon without a name in the game data leaves this empty, and the button below then shows
    // the raw id, so it still has a caption.
    const std::string name = engine::text_field(engine::field(engine::field(game.data, "weapons"), weapon), "name");
    // Opens the library on owned weapons of all rarities, with no query, at page 0 and with the
    // equipped weapon preselected. The id is captured by value because the local string is gone by
    // the time the button is pressed.
    engine::Button* choose =
        ui.button(box, name.empty() ? weapon : name,
                  [&ui, weapon] { QNV19UI::library(ui, "weapons", "all", true, "", 0, weapon); }, {170.0f, 52.0f});
    choose->set_clip_text(false);
}

} // namespace

namespace QNV16UI {

// Builds one slot's card from the saved state: the equipped piece gives the catalogue row, which
// gives the rarity and with it the frame and text colour. Does nothing without a game or a parent.
void slot(QNUI& ui, engine::Node* parent, const std::string& slot_id) {
    Game* game = engine::find<Game>(ui);
    if (game == nullptr || parent == nullptr) {
        return;
    }
    const std::string piece = engine::text_field(engine::field(game->state, "v15_equipped"), slot_id);
    const Variant& entry = QNV15Equipment::row(piece);
    const std::string rarity = engine::text_field(entry, "rarity", "Common");
    // The upgrade level is stored per piece, not per slot. Clamping keeps a damaged or outdated
    // save from showing a level below 0 or above MAX_UPGRADE.
    const int64_t level = std::clamp<int64_t>(engine::int_field(engine::field(game->state, "v15_gear"), piece), 0,
                                              QNV15Equipment::MAX_UPGRADE);
    // The shield gets a taller card and a larger preview than the other slots: 292 against 224
    // high, with a 190 preview instead of 112. Its height matches the weapon card's.
    const bool shield = slot_id == "shield";
    const engine::Color colour = rarity_color(rarity);
    engine::VBoxContainer* box = card(ui, parent, colour);
    box->name = "V19Slot_" + slot_id;
    size_card(box, {SLOT_WIDTH, shield ? SHIELD_HEIGHT : SLOT_HEIGHT});
    auto* still = box->add_new<QNItemPreview>();
    const float size = shield ? SHIELD_PREVIEW : SLOT_PREVIEW;
    still->setup(piece, size, false, false, true, true);
    still->set_custom_minimum_size({size, size});
    still->size_flags_vertical = engine::SIZE_EXPAND_FILL;
    const int index = QNV15Equipment::slot_index(slot_id);
    // A negative index means the slot is not in the table. It must be caught before the cast,
    // since -1 as size_t would index far outside LABELS; the raw slot id is shown instead.
    txt(ui, box, index >= 0 ? std::string(QNV15Equipment::LABELS[static_cast<size_t>(index)]) : slot_id, 18);
    txt(ui, box, rarity + fill("  +%d", static_cast<int>(level)), 12, colour);
    engine::Button* choose =
        ui.button(box, "ALEGE / UPGRADE", [&ui, slot_id] { catalog(ui, slot_id); }, {210.0f, 52.0f});
    choose->add_theme_font_size_override("font_size", 14);
    for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
        if (auto look = std::dynamic_pointer_cast<const engine::StyleBoxFlat>(choose->get_theme_stylebox(state))) {
            // The theme's style box is const and may be shared with other buttons, so the margins
            // are changed on a copy that is installed as an override on this button alone. States
            // whose box is not a StyleBoxFlat keep their look.
            auto tight = std::make_shared<engine::StyleBoxFlat>(*look);
            tight->content_margin[engine::SIDE_TOP] = 3.0f;
            tight->content_margin[engine::SIDE_BOTTOM] = 3.0f;
            choose->add_theme_stylebox_override(state, tight);
        }
    }
}

// The slot id doubles as the library's category, so "shield" opens the shield filter, with all
// rarities and owned pieces only.
void catalog(QNUI& ui, const std::string& slot_id) {
    QNV19UI::library(ui, slot_id, "all", true);
}

} // namespace QNV16UI

namespace QNV19UI {

void reflow_overview(QNUI& ui) {
    engine::Node* body = ui.body.get();
    auto* split =
        body != nullptr ? dynamic_cast<engine::GridContainer*>(body->find_child("V19Overview", false)) : nullptr;
    if (split != nullptr) {
        // The comparison is strict: a root 999 wide gives one column, and one exactly 1000 wide
        // gives two. Without a root the width is unknown and two columns are used.
        split->set_columns(ui.root && ui.root->get_size().x < STACK_BELOW ? 1 : 2);
    }
}

void overview(QNUI& ui) {
    Game* game = engine::find<Game>(ui);
    engine::Node* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    action_row(ui, body);
    // A grid of one or two columns, so a resize can stack or unstack it without rebuilding the tab.
    auto* split = body->add_new<engine::GridContainer>("V19Overview");
    split->add_theme_constant_override("h_separation", 16);
    split->add_theme_constant_override("v_separation", 16);
    split->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    // Works this early because the grid is already in the body under the name that reflow_overview
    // looks up. Renaming the node in one place only would silently stop the reflow.
    reflow_overview(ui);
    // Child order sets the layout: the portrait comes first, so it sits to the left in two columns
    // and on top in one.
    portrait(ui, *game, split);
    auto* slots = split->add_new<engine::GridContainer>("V19Slots");
    slots->set_columns(2);
    slots->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    for (std::string_view slot_id : QNV15Equipment::SLOTS) {
        QNV16UI::slot(ui, slots, std::string(slot_id));
    }
    // Added after the slot loop, so the weapon takes the next free cell of the same two-column
    // grid.
    weapon_card(ui, *game, slots);
    reflow_overview(ui);
    QNV16UI::txt(ui, body,
                 fill("Nivel %d • %d monede • neon Epic / Mythic / Legendary păstrat pe fiecare piesă.",
                      static_cast<int>(engine::int_field(game->state, "level")),
                      static_cast<int>(engine::int_field(game->state, "coins"))),
                 17, QNUI::MUTED);
}

} // namespace QNV19UI
