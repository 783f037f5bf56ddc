// Stand-in: QNV8HUD — the power button of the legendary abilities layer, nothing more of the layer.
#include "game/ui/hud_layers_standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/creatures/v8_combat.h"
#include "game/items/economy_standin.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {
constexpr const char* CAPTION = "PUTERE";

// Hands over the source text rather than writing the field itself; without a Localization node the
// field keeps what it had.
void show_source(engine::Node* node, const std::string& key, const std::string& source) {
    if (Localization* localization = engine::find<Localization>(*node)) {
        localization->set_field(node, key, source);
    }
}
} // namespace

void QNV8HUD::_ready() {
    auto* button = add_new<engine::Button>("Power");
    button->set_anchors_and_offsets_preset(engine::LayoutPreset::BottomRight);
    button->set_position({-300.0f, -250.0f});
    button->set_size({120.0f, 48.0f});
    button->focus_mode = engine::FocusMode::None;
    show_source(button, "text", CAPTION);
    button->pressed.connect(button->life(), [this] { press(); });
    // refresh gives up while power is empty, so the reference is stored before the first refresh
    // below.
    power = button;
    set_process(true);
    refresh();
}

void QNV8HUD::press() {
    Game* g = game_context::game_of(*this);
    QNWorld* w = g != nullptr ? QNWorld::of(*g) : nullptr;
    QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (p != nullptr && p->legendary) {
        p->legendary->cast();
    }
    // Refreshed at once, so a cooldown the cast has started shows right after the press.
    refresh();
}

void QNV8HUD::refresh() {
    engine::Button* button = power.get();
    if (button == nullptr) {
        return;
    }
    Game* g = game_context::game_of(*this);
    // Without a game the id stays empty, and the null test in shown ends the condition before the
    // state is read.
    const std::string id = g != nullptr ? engine::text_field(engine::field(g->state, "v8"), "selected") : "";
    const bool shown = g != nullptr && g->started && QNEconomy::owns(g->state, id);
    button->set_visible(shown);
    if (!shown) {
        return;
    }
    const bool open = QNEconomy::open(*g);
    const double left =
        std::max(0.0, engine::float_field(engine::field(engine::field(g->state, "v8"), "cooldowns"), id));
    if (left > 0.0) {
        char seconds[32];
        // Rounded up, so 0.2 seconds left reads "1 s" and the caption never shows "0 s" while the
        // button is still blocked.
        std::snprintf(seconds, sizeof seconds, "%.0f s", std::ceil(left));
        show_source(button, "text", seconds);
    } else {
        show_source(button, "text", CAPTION);
    }
    show_source(button, "tooltip_text", open ? CAPTION : QNEconomy::SOLO_ONLY);
    // Three things block the press: the economy not being open, time left on the cooldown, and an
    // id whose own cooldown is not positive, which also stops an id that has no power behind it.
    button->set_disabled(!open || left > 0.0 || QNV8Combat::cooldown_of(id) <= 0.0);
}
