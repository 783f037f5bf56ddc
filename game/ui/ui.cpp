// QNUI — the shell: creation, the logical resolution, the safe area and the placement of the HUD.
#include "game/ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "game/arena/v15_leaderboard_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/core/v73_platform.h"
#include "game/courses/v27_arena_standin.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v62_spell_selector.h"
#include "game/player/player.h"
#include "game/player/v29_jump.h"
#include "game/ui/aim_overlay.h"
#include "game/ui/hud_layers_standin.h"
#include "game/ui/v16_profile.h"
#include "game/ui/v19_ui.h"
#include "game/world/world.h"

namespace {

// Builds the HUD once when the node enters the tree, then places it again whenever the view
// changes. A window change runs resize_view, which picks a logical resolution with a short side of
// 720 and queues one deferred layout; a resize of root lays out at once. layout_hud measures from
// the safe rectangle and hands the action cluster, the open menu frame and the title panel to
// their own helpers. The controls map joins these steps: build_shell fills it by name, and
// connect_controls and the layout look the same names up, so the names must match in all of them.
constexpr float SHORT_SIDE = 720.0f;
// Narrower than this, layout_hud leaves everything where it is. The top row starts 362 units left
// of the right edge, so at 400 it still begins at x 38.
constexpr float LAYOUT_MIN_WIDTH = 400.0f;

// The buttons shown only with the touch HUD; the top row (bag, arsenal, map, pause) is always shown.
constexpr std::array<const char*, 13> TOUCH_CONTROLS{"sprint",   "build", "food",  "mana",  "spells", "attack", "jump",
                                                     "interact", "block", "dodge", "heavy", "swap",   "reload"};

// One button of the action cluster, measured from the bottom-right base point and scaled by the control scale.
struct ClusterRow {
    const char* name;
    glm::vec2 offset;
    glm::vec2 size;
    int font;
    float radius;
    float top_margin;
    engine::Color tint;
    const char* glyph;
    float glyph_edge;
};

// Each offset leads from the base point to the button's top-left corner, so it is negative on both
// axes. At scale 1 in a 1280 by 720 area the base is (1260, 684), which puts attack at (1142, 548)
// and its far corner at (1254, 660).
constexpr std::array<ClusterRow, 7> CLUSTER{{
    {"spells", {-312.0f, -141.0f}, {78.0f, 68.0f}, 17, 13.0f, 28.0f, {0.45f, 0.23f, 0.69f, 0.65f}, "mana", 24.0f},
    {"attack", {-118.0f, -136.0f}, {112.0f, 112.0f}, 21, 58.0f, 38.0f, {0.76f, 0.16f, 0.19f, 0.63f}, "attack", 34.0f},
    {"jump", {-110.0f, -235.0f}, {78.0f, 78.0f}, 17, 38.0f, 28.0f, {0.16f, 0.38f, 0.62f, 0.59f}, "jump", 24.0f},
    {"interact", {-211.0f, -249.0f}, {80.0f, 70.0f}, 17, 13.0f, 28.0f, {0.12f, 0.60f, 0.34f, 0.60f}, "action", 24.0f},
    {"block",
     {-222.0f, -140.0f},
     {88.0f, 80.0f},
     17,
     38.0f,
     28.0f,
     {0.12f, 0.44f, 0.49f, 0.62f},
     "spell_shield",
     24.0f},
    {"dodge", {-304.0f, -230.0f}, {76.0f, 66.0f}, 17, 38.0f, 28.0f, {0.18f, 0.40f, 0.53f, 0.59f}, "dodge", 24.0f},
    {"heavy", {-304.0f, -310.0f}, {76.0f, 64.0f}, 17, 13.0f, 28.0f, {0.70f, 0.25f, 0.13f, 0.60f}, "attack", 24.0f},
}};
// The weapon buttons share the cluster's look but keep their unscaled places by the bottom edge.
constexpr engine::Color WEAPON_TINT{0.13f, 0.22f, 0.28f, 0.62f};

void set_font(engine::Control* control, int size) {
    // Null is accepted, so callers can pass a node reference that has become empty.
    if (control != nullptr) {
        control->add_theme_font_size_override("font_size", size);
    }
}

// Labels draw one step above their kit size, as the kit's label does.
void set_label_font(engine::Label* line, int size) {
    set_font(line, size + 1);
}

// The button's four looks with new inner margins (negative keeps a side as it was).
void set_margins(engine::Button* control, float left, float top, float right, float bottom) {
    for (const char* look : {"normal", "hover", "pressed", "disabled"}) {
        // The margins go into a copy, because the box found here can be one that other controls
        // share through the theme.
        auto box = control->get_theme_stylebox(look)->duplicate();
        // The order left, top, right, bottom has to match the side indexes of content_margin.
        const std::array<float, 4> sides{left, top, right, bottom};
        for (int side = 0; side < 4; ++side) {
            if (sides[side] >= 0.0f) {
                box->content_margin[side] = sides[side];
            }
        }
        control->add_theme_stylebox_override(look, box);
    }
}

// The control's icon child "Glyph", made the first time it is asked for and kept afterwards.
engine::TextureRect* glyph_of(QNUI& ui, engine::Button* control, const std::string& icon) {
    // Only direct children are searched. The icon argument counts just on the first call; later
    // calls return the existing child with whatever picture it has by then.
    if (auto* made = dynamic_cast<engine::TextureRect*>(control->find_child("Glyph", false))) {
        return made;
    }
    // Position and size are placeholders, since the callers set the glyph's rectangle right after
    // this returns.
    engine::TextureRect* image = ui.icon_control(control, icon, {0.0f, 0.0f}, {24.0f, 24.0f});
    // The name is what lets the next call find this child instead of stacking another icon on the
    // button.
    image->name = "Glyph";
    return image;
}

} // namespace

Game* QNUI::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNUI::world() const {
    Game* g = game();
    // Null when there is no game, so handlers need a single check on the world.
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

QNPlayer* QNUI::player() const {
    QNWorld* w = world();
    // Null when the game, the world or the player is absent, one check for all three.
    return w != nullptr ? w->player.get() : nullptr;
}

// The order matters: build_shell creates root and the HUD nodes, which the resize connection, the
// first layout and update_hud all use. The title is shown only once the shell stands and the
// signals are connected.
void QNUI::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    if (auto* board = engine::find<V15Leaderboard>(tree)) {
        board->updated.connect(life(), [this] {
            // Fresh leaderboard data rebuilds the profile only while its compare tab is the one on
            // screen, so another open menu is not replaced.
            if (current_menu == "v16_profile" && modal && engine::to_text(modal->get_meta("v16_tab")) == "compare") {
                QNV16UI::profile(*this, "compare");
            }
        });
    }
    if (Game* g = game()) {
        g->ui.reset(this);
    }
    build_shell();
    set_process(true);
    set_process_input(true);
    if (tree != nullptr) {
        tree->service<engine::Gui>().size_changed.connect(life(), [this] { resize_view(); });
    }
    root->resized.connect(life(), [this] { layout_hud(); });
    // The size signal reports later changes only, so the size the window already has is applied by
    // hand.
    resize_view();
    if (Game* g = game()) {
        g->changed.connect(life(), [this] { update_hud(); });
        g->notice.connect(life(), [this](const std::string& text, const std::string& colour) { notify(text, colour); });
    }
    show_title();
    update_hud();
}

// Creates every HUD node once, children of root first and the spell selector last. Many rectangles
// given here are only starting values that layout_hud replaces; children of the status panel and
// the building bar keep theirs, as they are relative to their panel.
void QNUI::build_shell() {
    auto* surface = add_new<engine::Control>("Root");
    surface->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // A control covering the whole screen would otherwise take the pointer from what lies beneath
    // it.
    surface->mouse_filter = engine::MouseFilter::Ignore;
    auto look = std::make_shared<engine::Theme>();
    // Without a Localization node the theme keeps its own default font.
    if (Localization* localization = engine::find<Localization>()) {
        look->default_font = localization->display_font;
    }
    look->default_font_size = 20;
    // Set on the topmost control, the theme reaches the controls below it, so font and size need
    // no repeating.
    surface->theme = look;
    root = surface;
    auto* layer = surface->add_new<engine::Control>("HUD");
    layer->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    layer->mouse_filter = engine::MouseFilter::Ignore;
    hud = layer;
    build_status(layer);
    build_quest(layer);
    resources = fixed_label(layer, "", {22.0f, 192.0f}, {320.0f, 54.0f}, 16);
    event_text = fixed_label(layer, "", {354.0f, 145.0f}, {200.0f, 52.0f}, 18, GOLD);
    event_text->set_autowrap_mode(engine::AutowrapMode::Word);
    direction = fixed_label(layer, "", {0.0f, 77.0f}, {100.0f, 65.0f}, 15, GOLD);
    direction->set_autowrap_mode(engine::AutowrapMode::Word);
    prompt = fixed_label(layer, "", {28.0f, 0.0f}, {200.0f, 44.0f}, 18);
    prompt->set_autowrap_mode(engine::AutowrapMode::Word);
    prompt->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    engine::Panel* base = panel(layer, {54.0f, 0.0f}, {176.0f, 176.0f});
    base->name = "StickBase";
    // A radius of 88 is half of the 176 side, which turns the square panel into a circle.
    base->add_theme_stylebox_override("panel", style({0.03f, 0.09f, 0.13f, 0.48f}, {0, 0, 0, 0}, 88.0f));
    stick_base = base;
    // The knob starts centred in its base: (176 - 60) / 2 = 58. It is a child of the base, so it
    // moves along when the layout moves the base.
    engine::Panel* handle = panel(base, {58.0f, 58.0f}, {60.0f, 60.0f});
    handle->name = "Knob";
    handle->add_theme_stylebox_override("panel", style({0.65f, 0.89f, 0.85f, 0.65f}, {0, 0, 0, 0}, 30.0f));
    knob = handle;
    // The 17 names are the 13 in TOUCH_CONTROLS plus the top row's bag, arsenal, map and pause. A
    // name added here also needs a handler in connect_controls and a place in the layout.
    static constexpr std::array<std::pair<const char*, const char*>, 17> CAPTIONS{{
        {"bag", "RUCSAC"},
        {"arsenal", "ARSENAL"},
        {"mana", "+ MANA"},
        {"pause", "Ⅱ"},
        {"map", "HARTĂ"},
        {"sprint", "ALERGARE"},
        {"build", "CONSTRUIRE"},
        {"food", "+ VIAȚĂ"},
        {"swap", "ARMĂ ↻"},
        {"jump", "SALT"},
        {"dodge", "ESCHIVĂ"},
        {"spells", "VRĂJI"},
        {"heavy", "FORȚĂ"},
        {"attack", "ATAC"},
        {"interact", "ACȚIUNE"},
        {"block", "BLOC"},
        {"reload", "MUNIȚIE"},
    }};
    for (const auto& [name, caption] : CAPTIONS) {
        const bool first_attack = std::string_view(name) == "attack";
        // No action is passed, because connect_controls attaches the handlers once all the buttons
        // exist.
        engine::Button* control = button(
            layer, caption, nullptr, first_attack ? glm::vec2{118.0f, 108.0f} : glm::vec2{120.0f, 48.0f}, first_attack);
        control->name = name;
        controls[name] = control;
    }
    attack_button = controls["attack"];
    interact_button = controls["interact"];
    block_button = controls["block"];
    // These looks last until the first layout_cluster, which overrides the same three with the
    // cluster's tint.
    for (const char* look_name : {"normal", "hover", "pressed"}) {
        attack_button->add_theme_stylebox_override(
            look_name, style(engine::Color::hex("c7d6b5"), engine::Color::hex("e8f2d1"), 60.0f));
    }
    // Must follow the loop above: the handlers are attached through controls[name], and indexing
    // the map with a name not yet stored would yield an empty reference.
    connect_controls();
    build_building_bar(layer);
    surface->add_new<QNAimOverlay>();
    auto* line = label(surface, "", 19);
    line->name = "Toast";
    line->set_autowrap_mode(engine::AutowrapMode::Word);
    line->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    line->set_vertical_alignment(engine::VerticalAlignment::Center);
    line->add_theme_stylebox_override("normal", style({0.04f, 0.1f, 0.14f, 0.92f}));
    line->hide();
    toast = line;
    // Starts with alpha 0, so the cover is present but invisible.
    auto* cover = surface->add_new<engine::ColorRect>("Flash", engine::Color{0.95f, 0.69f, 0.35f, 0.0f});
    cover->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // The cover spans the screen even while transparent, so it must let the pointer through.
    cover->mouse_filter = engine::MouseFilter::Ignore;
    flash = cover;
    QNHUDLayers::add_all(*surface);
    auto* selector = add_new<QNV62SpellSelector>();
    spell_selector = selector;
    selector->setup(*this);
}

// Attaches what each HUD button does. The handlers fetch the game, world or player at the moment
// of the press instead of capturing pointers, so a press with none of them present does nothing
// and a replaced player is picked up.
void QNUI::connect_controls() {
    auto on_press = [this](const char* name, std::function<void()> action) {
        controls[name]->pressed.connect(controls[name]->life(), std::move(action));
    };
    on_press("bag", [this] { show_inventory(); });
    on_press("arsenal", [this] { show_arsenal(); });
    on_press("mana", [this] {
        if (Game* g = game()) {
            QNV22Progress::mana(*g);
        }
    });
    on_press("pause", [this] { show_pause(); });
    on_press("map", [this] {
        // While an arena is active the map button opens the arena's menu in place of the map.
        if (QNV27Arena::active()) {
            QNV27Arena::menu(*this);
        } else {
            show_map();
        }
    });
    on_press("sprint", [this] {
        if (QNPlayer* p = player()) {
            // A press flips sprinting, so the button need not be held.
            p->sprinting = !p->sprinting;
        }
    });
    on_press("build", [this] { show_crafting(); });
    on_press("food", [this] {
        if (Game* g = game()) {
            g->use_food();
        }
    });
    on_press("swap", [this] {
        if (Game* g = game()) {
            g->cycle_weapon();
        }
    });
    on_press("jump", [this] {
        if (QNPlayer* p = player()) {
            QNV29Jump::request(*p);
        }
    });
    on_press("dodge", [this] {
        if (QNPlayer* p = player()) {
            p->dodge();
        }
    });
    on_press("heavy", [this] {
        if (QNPlayer* p = player()) {
            p->attack(true);
        }
    });
    on_press("attack", [this] {
        // In building mode the attack button puts the building down, and no attack is made with
        // the same press.
        if (QNWorld* w = world(); w != nullptr && w->building) {
            w->place_building();
        } else if (QNPlayer* p = player()) {
            p->attack();
        }
    });
    engine::Button* attack = controls["attack"].get();
    // The flag follows the button between down and up, separately from the single attack sent by
    // pressed.
    attack->button_down.connect(attack->life(), [this] { attack_held = true; });
    attack->button_up.connect(attack->life(), [this] { attack_held = false; });
    on_press("interact", [this] {
        if (QNWorld* w = world()) {
            w->interact();
        }
    });
    engine::Button* block = controls["block"].get();
    block->button_down.connect(block->life(), [this] {
        if (QNPlayer* p = player()) {
            // With a melee weapon the block lasts as long as the button is down. With any other
            // weapon each press asks for the opposite of the current aiming state.
            p->set_block(p->melee_weapon() ? true : !p->aiming);
        }
    });
    block->button_up.connect(block->life(), [this] {
        // Only melee ends on release; for other weapons the release is ignored, so aiming stays
        // until the next press.
        if (QNPlayer* p = player(); p != nullptr && p->melee_weapon()) {
            p->set_block(false);
        }
    });
    // Reports how much of the current weapon's ammunition the backpack holds; nothing in the game
    // state is changed here.
    on_press("reload", [this] {
        Game* g = game();
        if (g == nullptr) {
            return;
        }
        const std::string weapon = engine::text_field(g->state, "weapon", "sword");
        // An empty result marks a weapon without ammunition, such as the sword used when the state
        // names no weapon.
        const std::string ammo = engine::text_field(engine::field(engine::field(g->data, "weapons"), weapon), "ammo");
        if (ammo.empty()) {
            g->say("Arma de aproape nu folosește muniție.");
            return;
        }
        char text[256];
        // snprintf cuts a long item name to fit the buffer, and an item without a name is shown by
        // its id.
        std::snprintf(text, sizeof(text), "%d %s • Din rezerva rucsacului",
                      static_cast<int>(records::held(g->state, ammo)),
                      engine::text_field(engine::field(g->data, "items"), ammo, ammo).c_str());
        g->say(text);
    });
}

// Fills the status panel with children placed relative to it, so layout_hud moves the whole group
// by moving the panel.
void QNUI::build_status(engine::Control* layer) {
    engine::Panel* box = panel(layer, {18.0f, 18.0f}, {320.0f, 168.0f});
    box->name = "StatusPanel";
    status_panel = box;
    era = fixed_label(box, "JURASSIC AGE", {16.0f, 7.0f}, {270.0f, 22.0f}, 16, ACCENT);
    // The labels have a fixed width, so longer text is cut off instead of running out of the
    // panel.
    era->set_clip_text(true);
    stats = fixed_label(box, "", {16.0f, 31.0f}, {270.0f, 23.0f}, 18);
    stats->set_clip_text(true);
    hp = bar(box, {16.0f, 61.0f}, {288.0f, 18.0f}, engine::Color::hex("72e7a1"));
    icon_control(box, "mana", {14.0f, 78.0f}, {26.0f, 26.0f});
    // Starts further right to leave room for the icon yet ends level with the health bar: 42 + 262
    // and 16 + 288 both give 304, 16 short of the panel's edge.
    mana_bar = bar(box, {42.0f, 84.0f}, {262.0f, 16.0f}, engine::Color::hex("b171ef"));
    // Lies over the mana bar with the same left edge and width, so the centred text reads as part
    // of the bar.
    mana_label = fixed_label(box, "100 / 100", {42.0f, 82.0f}, {262.0f, 22.0f}, 16);
    mana_label->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    mana_label->set_vertical_alignment(engine::VerticalAlignment::Center);
    stamina_bar = bar(box, {16.0f, 109.0f}, {288.0f, 7.0f}, engine::Color::hex("dda96b"));
    xp = bar(box, {16.0f, 123.0f}, {288.0f, 4.0f}, GOLD);
    weapon_icon = icon_control(box, "sword", {14.0f, 134.0f}, {28.0f, 28.0f});
    weapon_label = fixed_label(box, "", {48.0f, 137.0f}, {256.0f, 23.0f}, 16, GOLD);
    weapon_label->set_clip_text(true);
}

void QNUI::build_quest(engine::Control* layer) {
    engine::Panel* box = panel(layer, {352.0f, 18.0f}, {180.0f, 120.0f});
    box->name = "QuestPanel";
    quest_panel = box;
    quest_icon = icon_control(box, "quest", {12.0f, 7.0f}, {22.0f, 22.0f});
    fixed_label(box, "OBIECTIV", {40.0f, 8.0f}, {150.0f, 20.0f}, 13, GOLD);
    // The width is provisional; layout_hud fits the objective to the quest panel each time it
    // sizes that panel.
    objective = fixed_label(box, "", {14.0f, 29.0f}, {152.0f, 76.0f}, 17);
    objective->set_autowrap_mode(engine::AutowrapMode::Word);
}

void QNUI::build_building_bar(engine::Control* layer) {
    engine::Panel* box = panel(layer, {24.0f, 0.0f}, {652.0f, 120.0f});
    box->name = "BuildBar";
    box->hide();
    build_bar = box;
    build_text = fixed_label(box, "", {14.0f, 8.0f}, {620.0f, 50.0f}, 17);
    // Wraps a world action as a button handler that looks the world up on each press. It takes a
    // plain function pointer, so the actions passed in cannot capture anything and receive the
    // world as their argument.
    auto with_world = [this](void (*act)(QNWorld&)) {
        return [this, act] {
            if (QNWorld* w = world()) {
                act(*w);
            }
        };
    };
    struct Key {
        const char* caption;
        float width;
        std::function<void()> action;
        bool primary;
    };
    // The arrows do not bound the index: at recipe 0 the left one hands over -1 and leaves the
    // range to select_recipe.
    const std::array<Key, 6> keys{{
        {"‹", 50.0f, with_world([](QNWorld& w) { w.select_recipe(w.recipe_index - 1); }), false},
        {"›", 50.0f, with_world([](QNWorld& w) { w.select_recipe(w.recipe_index + 1); }), false},
        {"ROTIRE", 105.0f, with_world([](QNWorld& w) { w.rotate_building(); }), false},
        {"PUNE", 103.0f, with_world([](QNWorld& w) { w.place_building(); }), true},
        {"DEMONT.", 118.0f, with_world([](QNWorld& w) { w.remove_building(); }), false},
        {"×", 48.0f, with_world([](QNWorld& w) { w.toggle_building(); }), false},
    }};
    // The keys run left to right with gaps of 8, starting at 14, 72, 130, 243, 354 and 480. The
    // last ends at 528, inside the bar's full width of 652.
    float x = 14.0f;
    for (const Key& key : keys) {
        engine::Button* press = button(box, key.caption, key.action, {key.width, 47.0f}, key.primary);
        set_rect(press, {x, 62.0f}, {key.width, 47.0f});
        x += key.width + 8.0f;
    }
}

// Returns the free area in units of root. An empty rectangle means the shell is not built; off
// mobile, or when the platform gives no usable sizes, the whole of root is returned.
engine::Rect2 QNUI::safe_rect() {
    engine::Control* surface = root.get();
    if (surface == nullptr) {
        return engine::Rect2{};
    }
    const engine::Rect2 whole{{0.0f, 0.0f}, surface->get_size()};
    engine::SceneTree* tree = get_tree();
    auto* platform = engine::find<V73Platform>(tree);
    if (platform == nullptr || !V73Platform::is_mobile()) {
        return whole;
    }
    const glm::vec2 window = tree->view_size();
    const glm::vec2 area = platform->facts.safe_area_size;
    // Catches sizes that were not reported and also keeps the division below from dividing by
    // zero.
    if (area.x <= 0.0f || area.y <= 0.0f || window.x <= 0.0f || window.y <= 0.0f) {
        return whole;
    }
    // Converts view units to root units. With a view of 2340 by 1080 and a root of 1560 by 720 the
    // factor is 2/3, so an inset of 90 becomes 60.
    const glm::vec2 scale = whole.size / window;
    // Subtracting the window position makes the area relative to the window's own corner before it
    // is scaled.
    const glm::vec2 corner =
        (glm::vec2(platform->facts.safe_area_position) - glm::vec2(platform->facts.window_position)) * scale;
    const glm::vec2 low = glm::max(corner, whole.position);
    const glm::vec2 high = glm::min(corner + area * scale, whole.position + whole.size);
    // If the area and root do not overlap, high falls below low; the size is then held at 0
    // instead of going negative.
    return engine::Rect2{low, glm::max(high - low, glm::vec2(0.0f))};
}

void QNUI::set_rect(engine::Control* control, glm::vec2 position, glm::vec2 size) {
    if (control == nullptr) {
        return;
    }
    // The anchors come first, so that position and size are measured from the parent's top-left
    // corner.
    control->set_anchors_preset(engine::LayoutPreset::TopLeft);
    control->set_position(position);
    // Set before the size, so a larger minimum left from an earlier layout cannot stop the control
    // from shrinking.
    control->set_custom_minimum_size(size);
    control->set_size(size);
}

// Merges the requests of a frame into one layout run after the current work is done.
void QNUI::queue_layout_hud() {
    if (layout_queued) {
        return;
    }
    layout_queued = true;
    // The call holds a node reference instead of this, because the node may be gone by the time it
    // runs.
    call_deferred([ref = engine::NodeRef<QNUI>(this)] {
        if (QNUI* self = ref.get()) {
            // Cleared before the layout runs, so a request made during the layout queues another
            // pass instead of being lost.
            self->layout_queued = false;
            self->layout_hud();
        }
    });
}

// Places the whole HUD from the current safe rectangle and settings. It can be run any number of
// times, as nodes and glyphs are reused. Some steps build on earlier ones: the objective reads the
// quest panel's new size, and the margin passes edit the boxes made by layout_cluster.
void QNUI::layout_hud() {
    engine::Control* surface = root.get();
    // Root can report a resize before the panels exist, and a very narrow surface has no room for
    // the top row.
    if (surface == nullptr || !status_panel || surface->get_size().x < LAYOUT_MIN_WIDTH) {
        return;
    }
    const engine::Rect2 safe = safe_rect();
    const float w = safe.size.x;
    const float h = safe.size.y;
    const bool portrait = h > w;
    const glm::vec2 o = safe.position;
    // Adds the safe rectangle's origin, so it suits direct children of the HUD. Controls nested in
    // a panel go through set_rect, being relative to that panel.
    auto place = [o](engine::Control* control, glm::vec2 position, glm::vec2 size) {
        set_rect(control, o + position, size);
    };
    Game* g = game();
    // Static, so the reference below stays valid when there is no game and every setting then
    // falls back to its default.
    static const engine::Variant no_settings;
    const engine::Variant& settings = g != nullptr ? g->settings : no_settings;

    engine::SceneTree* tree = get_tree();
    const auto* platform = engine::find<V73Platform>(tree);
    const bool touch = platform != nullptr && platform->touch_hud_enabled();
    stick_base->set_visible(touch);
    for (const char* name : TOUCH_CONTROLS) {
        controls[name]->set_visible(touch);
    }
    for (const char* name : {"bag", "arsenal", "map", "pause"}) {
        controls[name]->show();
    }

    place(status_panel.get(), {18.0f, 18.0f}, {320.0f, 168.0f});
    status_panel->add_theme_stylebox_override(
        "panel", style({0.025f, 0.06f, 0.09f, 0.95f}, engine::Color::hex("7b9d90"), 12.0f));
    set_label_font(stats.get(), 21);

    // Each pair holds the x offset within the row and the button's width, not a point. The last
    // button ends at 292 + 52 = 344, which is 18 from the right edge, the same margin the status
    // panel has on the left.
    const std::array<std::pair<const char*, glm::vec2>, 4> top_row{
        {{"bag", {0.0f, 82.0f}}, {"arsenal", {90.0f, 98.0f}}, {"map", {196.0f, 88.0f}}, {"pause", {292.0f, 52.0f}}}};
    for (const auto& [name, span] : top_row) {
        engine::Button* control = controls[name].get();
        place(control, {w - 362.0f + span.x, 18.0f}, {span.y, 48.0f});
        set_font(control, 15);
    }
    // The map button shows only its glyph, so the word moves to the tooltip.
    QNUI::show_text(controls["map"].get(), "");
    controls["map"]->tooltip_text = "HARTĂ";

    // Portrait puts the quest panel below the status panel, which ends at 186. Landscape fits it
    // between the status panel and the top row: at w 1280 it is 542 wide and ends at 894, 24
    // before the row at 918.
    if (portrait) {
        place(quest_panel.get(), {18.0f, 200.0f}, {w - 36.0f, 104.0f});
    } else {
        place(quest_panel.get(), {352.0f, 18.0f}, {std::max(180.0f, w - 738.0f), 120.0f});
    }
    // Reads the size the panel was given just above, so it has to come after both branches; 28 is
    // the margin of 14 on each side.
    set_rect(objective.get(), {14.0f, 29.0f}, {quest_panel->get_size().x - 28.0f, 76.0f});
    set_label_font(objective.get(), 17);

    place(direction.get(), {w - 290.0f, 77.0f}, {100.0f, 65.0f});
    set_label_font(direction.get(), 14);
    place(resources.get(), {22.0f, portrait ? 312.0f : 192.0f}, {320.0f, 54.0f});
    // The compact setting counts as on when it is missing, so the resource line is hidden by
    // default.
    resources->set_visible(!engine::bool_field(settings, "compact", true));
    if (portrait) {
        place(event_text.get(), {20.0f, 478.0f}, {w - 40.0f, 52.0f});
    } else {
        place(event_text.get(), {354.0f, 145.0f}, {std::max(200.0f, w - 728.0f), 52.0f});
    }

    place(stick_base.get(), {54.0f, h - 250.0f}, {176.0f, 176.0f});
    // Centred over the stick: 66 + 76 and 54 + 88 are both 142. Its lower edge is 14 above the
    // stick base.
    place(controls["sprint"].get(), {66.0f, h - 316.0f}, {152.0f, 52.0f});
    place(controls["build"].get(), {(w - 160.0f) / 2.0f, h - 56.0f}, {160.0f, 44.0f});
    // Portrait lifts food and mana above the sprint button, because the bottom row is too short
    // there: at w 720 the centred build button covers 280 to 440, and mana would cover 312 to 434.
    place(controls["food"].get(), portrait ? glm::vec2{24.0f, h - 374.0f} : glm::vec2{196.0f, h - 58.0f},
          {108.0f, 42.0f});
    set_font(controls["food"].get(), 15);
    place(controls["mana"].get(), portrait ? glm::vec2{142.0f, h - 374.0f} : glm::vec2{312.0f, h - 58.0f},
          {122.0f, 42.0f});
    set_font(controls["mana"].get(), 13);

    layout_cluster(o, w, h);
    if (QNV62SpellSelector* selector = spell_selector.get()) {
        selector->refresh();
    }

    // Runs after layout_cluster, whose fresh boxes would discard these margins. The top is passed
    // as -1 to keep the room that the cluster reserved for its glyphs; buttons with a glyph beside
    // the text get their own margins afterwards.
    for (auto& [name, control] : controls) {
        set_margins(control.get(), 7.0f, -1.0f, 7.0f, 4.0f);
    }
    engine::Button* mana = controls["mana"].get();
    engine::TextureRect* mana_glyph = glyph_of(*this, mana, "mana");
    set_rect(mana_glyph, {7.0f, (42.0f - 22.0f) / 2.0f}, {22.0f, 22.0f});
    // The text starts past the glyph, which ends at 7 + 22 = 29, leaving a gap of 4.
    set_margins(mana, 33.0f, -1.0f, 5.0f, -1.0f);
    const std::array<std::pair<const char*, const char*>, 3> top_glyphs{
        {{"bag", "bag_control"}, {"arsenal", "arsenal_control"}, {"map", "map_control"}}};
    for (const auto& [name, icon] : top_glyphs) {
        engine::Button* control = controls[name].get();
        const glm::vec2 edge = std::string_view(name) == "arsenal" ? glm::vec2{42.0f, 34.0f} : glm::vec2{30.0f};
        // Centres the glyph using the button size set in the top row pass above.
        set_rect(glyph_of(*this, control, icon), (control->get_size() - edge) / 2.0f, edge);
        QNUI::show_text(control, "");
        set_margins(control, 7.0f, -1.0f, -1.0f, -1.0f);
    }
    const std::array<std::array<const char*, 3>, 3> side_glyphs{
        {{"build", "build_hammer", "CONSTRUIRE"}, {"sprint", "run", "ALERGARE"}, {"food", "health_plus", "VIAȚĂ"}}};
    for (const auto& [name, icon, caption] : side_glyphs) {
        engine::Button* control = controls[name].get();
        set_rect(glyph_of(*this, control, icon), {7.0f, (control->get_size().y - 30.0f) / 2.0f}, {30.0f, 30.0f});
        QNUI::show_text(control, caption);
        control->alignment = engine::HorizontalAlignment::Left;
        // The glyph ends at 7 + 30 = 37, so a left margin of 39 keeps the left-aligned caption
        // clear of it.
        set_margins(control, 39.0f, -1.0f, 5.0f, -1.0f);
        set_font(control, std::string_view(name) == "build" ? 17 : 18);
    }

    // Swap and reload are placed here and not in the cluster, so the control scale does not move
    // or enlarge them. Swap ends at w - 138, 8 before reload begins.
    place(controls["swap"].get(), {w - 226.0f, h - 56.0f}, {88.0f, 44.0f});
    place(controls["reload"].get(), {w - 130.0f, h - 56.0f}, {108.0f, 44.0f});
    QNUI::show_text(controls["dodge"].get(), "EVITĂ");

    place(prompt.get(), {28.0f, h - 370.0f}, {w - 56.0f, 44.0f});
    place(build_bar.get(), {24.0f, h - 505.0f}, {std::min(652.0f, w - 48.0f), 120.0f});
    place(toast.get(), {24.0f, portrait ? 632.0f : 218.0f}, {w - 48.0f, 62.0f});

    // The open menu and the title share the same safe rectangle, so they follow every HUD layout.
    layout_modal(safe);
    layout_title(safe);
}

// Places and tints the action buttons from the bottom-right base point. Offsets and sizes grow by
// the same factor, so the cluster spreads up and to the left while keeping its shape; fonts, radii
// and glyph sizes stay unscaled.
void QNUI::layout_cluster(glm::vec2 corner, float w, float h) {
    Game* g = game();
    double scale = g != nullptr ? engine::float_field(g->settings, "control_scale", 1.0) : 1.0;
    // NaN would pass through clamp unchanged, since its comparisons are false, and would spoil
    // every rectangle.
    if (!std::isfinite(scale)) {
        scale = 1.0;
    }
    // The cluster can grow but not shrink: 0.8 becomes 1, 1.1 stays and 2 becomes 1.15.
    const float f = static_cast<float>(std::clamp(scale, 1.0, 1.15));
    const glm::vec2 base{w - 20.0f, h - 36.0f};
    auto tint_button = [](engine::Button* control, const engine::Color& tint, float radius, float top_margin,
                          int font) {
        const engine::Color border = tint.lightened(0.48f);
        // Each look gets its own box, so changing the margins of one does not touch the other.
        for (const char* look : {"normal", "hover"}) {
            auto box = style(tint, border, radius);
            box->content_margin[engine::SIDE_TOP] = top_margin;
            control->add_theme_stylebox_override(look, box);
        }
        auto down = style(tint.lightened(0.16f), border, radius);
        down->content_margin[engine::SIDE_TOP] = top_margin;
        control->add_theme_stylebox_override("pressed", down);
        for (const char* colour :
             {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"}) {
            control->add_theme_color_override(colour, engine::Color::hex("fff5ec"));
        }
        set_font(control, font);
    };
    for (const ClusterRow& row : CLUSTER) {
        engine::Button* control = controls[row.name].get();
        const glm::vec2 size = row.size * f;
        // At scale 1.15 in a 1280 by 720 area, attack moves from (1142, 548) to about (1124.3,
        // 527.6) and grows from 112 to 128.8.
        set_rect(control, corner + base + row.offset * f, size);
        tint_button(control, row.tint, row.radius, row.top_margin, row.font);
        const bool big = std::string_view(row.name) == "attack";
        // Centred across the button near its top, with the caption below it thanks to the row's
        // top margin. Attack is larger and round, so its glyph sits lower, at 14.
        set_rect(glyph_of(*this, control, row.glyph), {(size.x - row.glyph_edge) / 2.0f, big ? 14.0f : 7.0f},
                 {row.glyph_edge, row.glyph_edge});
    }
    // Only the look is set here; with no glyph to make room for, a top margin of 4 is enough.
    for (const char* name : {"swap", "reload"}) {
        tint_button(controls[name].get(), WEAPON_TINT, 13.0f, 4.0f, 17);
    }
}

// Sizes and centres the open menu's frame, and does nothing when no menu is open. At 1280 by 720 a
// large menu gets 1256 by 696 and an ordinary one 910 by 628; in a 720 by 1280 portrait the
// ordinary one is 680 by 800.
void QNUI::layout_modal(const engine::Rect2& safe) {
    engine::Panel* frame = modal_panel.get();
    if (frame == nullptr) {
        return;
    }
    const float w = safe.size.x;
    const float h = safe.size.y;
    glm::vec2 size;
    if (large_menu(current_menu)) {
        size = {std::min(1280.0f, w - 24.0f), h - 24.0f};
    } else {
        size = {std::min(910.0f, w - 40.0f), std::min(h > w ? 800.0f : 628.0f, h - 48.0f)};
    }
    set_rect(frame, safe.position + (safe.size - size) / 2.0f, size);
    // Caps the contents at the frame width less 20 on each side, and needs the size worked out
    // above.
    fit_controls(frame, size.x - 40.0f);
    QNV19UI::reflow(*this);
}

void QNUI::layout_title(const engine::Rect2& safe) {
    engine::Control* front = title_panel.get();
    engine::Control* surface = title.get();
    // A title surface that carries the V30MenuDesign child is left alone, as is a missing panel.
    if (front == nullptr || (surface != nullptr && surface->find_child("V30MenuDesign") != nullptr)) {
        return;
    }
    const float w = safe.size.x;
    const float h = safe.size.y;
    const glm::vec2 size{std::min(510.0f, w - 56.0f), std::min(534.0f, h - 36.0f)};
    // Portrait centres the panel, while landscape keeps it 42 from the left. At 1280 by 720 it is
    // 510 by 534 at (42, 93).
    const float x = h > w ? (w - size.x) / 2.0f : 42.0f;
    set_rect(front, safe.position + glm::vec2{x, (h - size.y) / 2.0f}, size);
}

// Walks the whole subtree with the same limit at each depth. Minimum widths are only lowered, so a
// control narrowed here does not get its earlier width back when the frame grows; node itself is
// not changed.
void QNUI::fit_controls(engine::Node* node, float width) {
    if (node == nullptr) {
        return;
    }
    for (const auto& child : node->get_children()) {
        if (auto* control = dynamic_cast<engine::Control*>(child.get())) {
            const glm::vec2 minimum = control->get_custom_minimum_size();
            if (minimum.x > width) {
                control->set_custom_minimum_size({width, minimum.y});
            }
        }
        // Descends through children that are not controls too, since controls may sit below them.
        fit_controls(child.get(), width);
    }
}

void QNUI::resize_view() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return;
    }
    engine::Gui& gui = tree->service<engine::Gui>();
    const glm::ivec2 window = gui.window_size();
    // A window without area, as when minimised, would lead to a division by zero below.
    if (window.x <= 0 || window.y <= 0) {
        return;
    }
    // Always the longer side over the shorter, so the ratio is at least 1 in either orientation.
    const double ratio =
        window.y > window.x ? static_cast<double>(window.y) / window.x : static_cast<double>(window.x) / window.y;
    // A 1920 by 1080 window gives 1280 by 720, and a 1080 by 2340 phone gives 720 by 1560. A
    // square window takes the landscape branch and becomes 720 by 720.
    const int longer = static_cast<int>(std::lround(SHORT_SIDE * ratio));
    const glm::ivec2 logical = window.y > window.x ? glm::ivec2{720, longer} : glm::ivec2{longer, 720};
    if (gui.content_scale_size() != logical) {
        gui.set_content_scale_size(logical);
    }
    // Touches in progress are dropped, as their stored points belong to the previous view.
    reset_touch();
    // Queued even when the logical size is unchanged, because the free area of the device may
    // still differ.
    queue_layout_hud();
}
