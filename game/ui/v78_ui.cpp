// QNV78UI — the PLAY ONLINE button and what it starts.
#include "game/ui/v78_ui.h"

#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/ui/ui.h"

namespace {

// Provides the online entry button and the action behind it. online_button takes a kit button and
// overrides its font and its normal, hover and pressed boxes with styles made here, a new one for
// each state so that they can differ in fill. play either opens the online menu or, when not
// connected, closes the modal and asks the rooms node to connect, passing the era that
// last_solo_era reads from the game state.
std::shared_ptr<engine::StyleBoxFlat> cyan_style(const char* fill) {
    auto style = std::make_shared<engine::StyleBoxFlat>();
    style->bg_color = engine::Color::hex(fill);
    style->border_color = engine::Color::hex("#b8f6ff");
    style->set_border_width_all(2.0f);
    style->set_corner_radius_all(10.0f);
    style->set_content_margin_all(12.0f);
    return style;
}

// Stand-in until the solo/online split is built: the era of the last solo place, else the saved era.
int last_solo_era(const Game& game) {
    // The saved era is the fallback of the lookup: with 2 in the last solo place and 4 in the
    // state the result is 2, and without a last place it is 4.
    const engine::Variant& last = engine::field(game.state, "v44_last_solo");
    return static_cast<int>(engine::int_field(last, "era", engine::int_field(game.state, "era")));
}

} // namespace

namespace QNV78UI {

engine::Button* online_button(QNUI& u, engine::Node* parent, std::function<void()> action) {
    // Without a parent no button is made and the action is dropped, so callers must allow for
    // null.
    if (parent == nullptr) {
        return nullptr;
    }
    // The kit's primary button, in the online entry's own large cyan look.
    engine::Button* button = u.button(parent, "PLAY ONLINE", std::move(action), {450.0f, 62.0f}, true);
    button->name = "V78PlayOnline";
    button->add_theme_font_size_override("font_size", 26);
    for (const char* colour : {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"}) {
        button->add_theme_color_override(colour, engine::Color::white());
    }
    // These overrides come after the kit has built the button, so they replace its look for these
    // three states; others, such as disabled, are left as the kit made them.
    button->add_theme_stylebox_override("normal", cyan_style("#0e8fa6"));
    button->add_theme_stylebox_override("hover", cyan_style("#14a9c3"));
    button->add_theme_stylebox_override("pressed", cyan_style("#0b7386"));
    return button;
}

void play(QNUI& u) {
    Game* game = u.get_tree() != nullptr ? u.get_tree()->find<Game>() : nullptr;
    if (game == nullptr) {
        return;
    }
    // A connected player goes to the menu and must not reach the connect call below.
    if (game_context::connected(*game)) {
        QNV44OnlineUI::menu(u);
        return;
    }
    u.clear_modal();
    if (auto* rooms = u.get_tree()->find<V44Rooms>()) {
        rooms->connect_action("play", engine::Variant::object(), last_solo_era(*game));
    }
}

} // namespace QNV78UI
