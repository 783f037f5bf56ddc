// QNV8HUD and QNV8Radar — the coin strip, the power button, the boss panel and the radar.
#include "game/ui/v8_hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/style_box.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v32_profile.h"
#include "game/creatures/v8_combat.h"
#include "game/districts/ancient_boss_standin.h"
#include "game/items/economy.h"
#include "game/online/v33_social_standin.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v8_boss.h"
#include "game/quests/v8_ui.h"
#include "game/scenery/v39_nexus.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Color;
using engine::Variant;

namespace {

// Draws the radar and runs the coin strip, power button and boss panel above the game. The radar
// gathers a list of marks at a fixed period and its draw call only replays that list. The other
// parts are built once in _ready, then placed and filled by refresh, which reads the game state,
// the world and the player afresh on each call. Nodes are looked up when needed and each lookup
// may give null, in which case the part concerned is skipped or left empty. This table also
// decides which interactables the radar shows: a type that is not listed gets no mark.
constexpr std::array<std::pair<const char*, const char*>, 6> RADAR_ICONS{{
    {"v8_shop", "merchant"},
    {"v8_guide", "portal_key"},
    {"v8_relic", "portal_key"},
    {"rift", "rune"},
    {"v7_professor", "mana"},
    {"mana_spring", "spring"},
}};

const char* radar_icon(const std::string& type) {
    for (const auto& [kind, icon] : RADAR_ICONS) {
        if (type == kind) {
            return icon;
        }
    }
    return nullptr;
}

// Climbs from the node's parent to the nearest QNUI; the node itself is not tested. Callers must
// handle null, which is returned when no ancestor is one.
QNUI* ui_above(const engine::Node& node) {
    for (engine::Node* at = node.get_parent(); at != nullptr; at = at->get_parent()) {
        if (auto* ui = dynamic_cast<QNUI*>(at)) {
            return ui;
        }
    }
    return nullptr;
}

Game* game_of(const engine::Node& node) {
    return engine::find<Game>(node);
}

QNWorld* world_of(const engine::Node& node) {
    Game* game = game_of(node);
    return game != nullptr ? QNWorld::of(*game) : nullptr;
}

bool network_active(const Game& game) {
    const auto* network = engine::find<V7Network>(game);
    return network != nullptr && network->active();
}

void show_field(engine::Node* node, const std::string& key, const std::string& text) {
    // Without a Localization in the tree the field keeps its former value.
    if (Localization* localization = engine::find<Localization>(*node)) {
        localization->set_field(node, key, text);
    }
}

std::string fill(const char* pattern, int64_t a, int64_t b) {
    // The pattern must take exactly two int values, because both numbers are cast to int for it;
    // longer output is cut to 127 characters.
    std::array<char, 128> out{};
    std::snprintf(out.data(), out.size(), pattern, static_cast<int>(a), static_cast<int>(b));
    return out.data();
}

bool portrait(const engine::Rect2& safe) {
    // A square area counts as landscape, since the height must be strictly greater.
    return safe.size.y > safe.size.x;
}

engine::Rect2 safe_area(const engine::Node& node, engine::Control& layer) {
    if (QNUI* ui = ui_above(node)) {
        return ui->safe_rect();
    }
    return {{0.0f, 0.0f}, layer.get_size()};
}

} // namespace

// Turns an offset from the player in world units into radar pixels. The player is at the centre,
// world x runs to the right and world z runs down. The map does not turn with the player; collect
// draws the heading as a line instead.
glm::vec2 QNV8Radar::point(float dx, float dz) {
    return {SIZE / 2.0f + SCALE * dx, SIZE / 2.0f + SCALE * dz};
}

// Keeps far marks visible by moving them to the rim in their true direction. With pull 40 and rim
// 38, an offset of (30, 40) has length 50 and becomes (22.8, 30.4), while one of length 40 or less
// stays put. For a pull of 0 or more, the division is never reached with a length of 0.
glm::vec2 QNV8Radar::pulled(glm::vec2 p, float pull, float rim) {
    const glm::vec2 centre(SIZE / 2.0f);
    const glm::vec2 offset = p - centre;
    const float length = glm::length(offset);
    return length > pull ? centre + offset * (rim / length) : p;
}

void QNV8Radar::_ready() {
    mouse_filter = engine::MouseFilter::Ignore;
    set_process(true);
    // Fills the list at once, so the first drawing does not have to wait for a whole period.
    collect();
}

void QNV8Radar::_process(double delta) {
    clock += delta;
    if (clock >= PERIOD) {
        // Time beyond the period is dropped, so a long frame causes one collection and not several
        // to catch up.
        clock = 0.0;
        collect();
        queue_redraw();
    }
}

// Rebuilds the whole mark list. The order of the pushes is the order of drawing: the disc and ring
// come first to lie underneath, the player's dot and heading last to stay on top. Without a world
// or player the list ends after the empty disc.
void QNV8Radar::collect() {
    marks.clear();
    const glm::vec2 centre(SIZE / 2.0f);
    marks.push_back({Mark::Kind::Disc, centre, DISC, Color(0.025f, 0.08f, 0.12f, 0.88f)});
    marks.push_back({Mark::Kind::Ring, centre, DISC, Color::hex("849a9d")});
    QNWorld* w = world_of(*this);
    const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (p == nullptr) {
        return;
    }
    const glm::vec3 me = p->global_position();
    const auto at = [&me](const glm::vec3& there) { return point(there.x - me.x, there.z - me.z); };
    const auto within = [&centre](glm::vec2 q, float reach) { return glm::length(q - centre) <= reach; };
    for (const NodeEntry& entry : w->interactables) {
        const engine::Node3D* node = entry.node.get();
        // A null icon means that the type does not belong on the radar; it is tested below
        // together with vanished and hidden nodes.
        const char* icon = radar_icon(engine::text_field(entry.data, "type"));
        if (node == nullptr || icon == nullptr || !node->is_visible_in_tree()) {
            continue;
        }
        // Interactables out of reach are left out, unlike divisions and party members, which are
        // pulled to the rim.
        if (const glm::vec2 q = at(node->global_position()); within(q, REACH)) {
            marks.push_back({Mark::Kind::Icon, q, ICON, Color::white(), icon});
        }
    }
    for (const auto& ref : w->enemies) {
        const auto* guardian = dynamic_cast<const QNV8Boss*>(ref.get());
        // Only living QNV8Boss creatures are marked; other enemies fail the cast and stay off the
        // radar.
        if (guardian != nullptr && !guardian->dead) {
            if (const glm::vec2 q = at(guardian->global_position()); glm::length(q - centre) < REACH) {
                marks.push_back({Mark::Kind::Icon, q, BOSS_ICON, Color::white(), "boss_v8"});
            }
        }
    }
    if (w->map_key == "nexus") {
        Variant record = QNV29Quests::state();
        for (const QNV39Nexus::Division& division : QNV39Nexus::HUBS) {
            const bool open = QNV32Profile::allowed(record, division.era);
            // Locked divisions are still drawn, in the LOCKED colour, so the player can see where
            // they lie.
            marks.push_back({Mark::Kind::Dot, pulled(at(division.center), DIVISION_PULL, DIVISION_RIM), 4.0f,
                             Color::hex(open ? division.color : LOCKED)});
        }
    }
    const auto* social = engine::find<V33Social>(*this);
    const auto* network = engine::find<V7Network>(*this);
    if (social != nullptr && network != nullptr) {
        for (const int peer : social->party) {
            const auto row = network->players.find(peer);
            // Party members on another map are skipped, as their coordinates mean nothing here. A
            // row without a map counts as being in "world".
            if (row == network->players.end() || engine::text_field(row->second, "map", "world") != w->map_key) {
                continue;
            }
            // A missing position falls back to the player's own, which puts the dot at the centre.
            const glm::vec3 there = engine::to_vec3(engine::field(row->second, "position"), me);
            marks.push_back({Mark::Kind::Dot, pulled(at(there), PARTY_PULL, PARTY_RIM), 3.0f, Color::hex("80eada")});
        }
    }
    marks.push_back({Mark::Kind::Dot, centre, 4.0f, Color::hex("a5ffe0")});
    // Yaw 0 gives (0, -1), which points up on the radar, and a quarter turn of +90 degrees gives
    // (-1, 0), to the left.
    const glm::vec2 facing(-std::sin(p->yaw), -std::cos(p->yaw));
    marks.push_back({Mark::Kind::Line, centre, 2.0f, Color::white(), "", centre + facing * HEADING});
}

void QNV8Radar::_draw(engine::Canvas& canvas) {
    QNUI* ui = ui_above(*this);
    // The meaning of size depends on the kind: a radius for discs, dots and rings, a width for
    // lines and an edge length for icons.
    for (const Mark& mark : marks) {
        switch (mark.kind) {
        case Mark::Kind::Disc:
        case Mark::Kind::Dot:
            canvas.draw_circle(mark.at, mark.size, mark.color, true);
            break;
        case Mark::Kind::Ring:
            canvas.draw_arc(mark.at, mark.size, 0.0f, 2.0f * std::numbers::pi_v<float>, mark.color, 1.0f, true);
            break;
        case Mark::Kind::Line:
            canvas.draw_line(mark.at, mark.to, mark.color, mark.size, true);
            break;
        case Mark::Kind::Icon:
            if (ui != nullptr) {
                // A mark's position is its centre, while the rectangle starts at its top left
                // corner, hence the shift by half the size.
                const glm::vec2 half(mark.size / 2.0f);
                canvas.draw_texture_rect(ui->icon_texture(mark.icon), {mark.at - half, glm::vec2(mark.size)},
                                         mark.color);
            }
            break;
        }
    }
}

// Builds the children before the first refresh, which places and fills them through the references
// stored here and in the build methods. The layer covers the whole screen, so it has to ignore the
// mouse or it would catch input meant for what lies below.
void QNV8HUD::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    mouse_filter = engine::MouseFilter::Ignore;
    auto* map = add_new<QNV8Radar>();
    map->name = "Radar";
    map->set_size({QNV8Radar::SIZE, QNV8Radar::SIZE});
    radar = map;
    build_strip();
    build_power();
    build_boss();
    set_process(true);
    refresh();
}

void QNV8HUD::build_strip() {
    auto* button = add_new<engine::Button>("CoinStrip");
    button->set_size(STRIP_SIZE);
    button->set_custom_minimum_size(STRIP_SIZE);
    button->focus_mode = engine::FocusMode::None;
    show_field(button, "tooltip_text", STRIP_TIP);
    // The interface is looked up at the time of the press, so nothing has to be kept from when the
    // strip was built.
    button->pressed.connect(button->life(), [this] {
        if (QNUI* ui = ui_above(*this)) {
            QNV8UI::abilities(*ui);
        }
    });
    if (QNUI* ui = ui_above(*this)) {
        ui->icon_control(button, "coins", {7.0f, 7.0f}, {24.0f, 24.0f});
        ui->icon_control(button, "bullion", {159.0f, 7.0f}, {24.0f, 24.0f});
    }
    strip = button;
}

void QNV8HUD::build_power() {
    auto* button = add_new<engine::Button>("Power");
    button->set_size(POWER_SIZE);
    button->set_custom_minimum_size(POWER_SIZE);
    button->focus_mode = engine::FocusMode::None;
    button->add_theme_font_size_override("font_size", 12);
    const auto look = QNUI::style(Color(0.25f, 0.12f, 0.39f, 0.76f), Color::hex("ca98ee"), 16.0f);
    // Moves the caption down to leave room for the icon that refresh_power puts at the top of the
    // button.
    look->content_margin[engine::SIDE_TOP] = 32.0f;
    // All five states share one style, so the button's box looks the same when pressed or
    // disabled.
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focus"}) {
        button->add_theme_stylebox_override(state, look);
    }
    show_field(button, "text", CAPTION);
    button->pressed.connect(button->life(), [this] { press(); });
    power = button;
}

void QNV8HUD::build_boss() {
    auto* frame = add_new<engine::Panel>("BossPanel");
    frame->add_theme_stylebox_override("panel",
                                       QNUI::style(Color(0.13f, 0.03f, 0.03f, 0.86f), Color::hex("e87962"), 8.0f));
    frame->mouse_filter = engine::MouseFilter::Ignore;
    auto* name = frame->add_new<engine::Label>("BossName");
    QNUI::set_rect(name, {10.0f, 4.0f}, {330.0f, 26.0f});
    name->add_theme_font_size_override("font_size", 16);
    name->add_theme_color_override("font_color", Color::hex("ffe6a7"));
    auto* bar = frame->add_new<engine::ProgressBar>("BossHealth");
    QNUI::set_rect(bar, {10.0f, 34.0f}, {330.0f, 12.0f});
    bar->add_theme_stylebox_override("fill", QNUI::style(Color::hex("ed755c"), Color{0, 0, 0, 0}, 4.0f));
    bar->show_percentage = false;
    // Hidden until refresh_boss finds a boss in range; the name and bar are children of the frame
    // and disappear with it.
    frame->set_visible(false);
    boss = frame;
    boss_name = name;
    boss_bar = bar;
}

void QNV8HUD::press() {
    QNWorld* w = world_of(*this);
    QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (p != nullptr && p->legendary) {
        p->legendary->cast();
    }
    // Runs even when nothing was cast, so the button shows the present cooldown straight after the
    // press.
    refresh();
}

// Shows the layer only in a started game that is not paused, then lays out and updates its parts.
// Positions are computed from the safe area on every call, so a turned or resized screen is
// followed. For a safe area of 1280 × 720 at the origin the radar goes to (1130, 115), the strip
// to (18, 190) and the power button to (1160, 355); at 720 × 1280 they go to (570, 330), (18, 312)
// and (600, 915).
void QNV8HUD::refresh() {
    const Game* g = game_of(*this);
    const bool shown = g != nullptr && g->started && !g->paused;
    set_visible(shown);
    if (!shown) {
        return;
    }
    const engine::Rect2 safe = safe_area(*this, *this);
    const bool tall = portrait(safe);
    if (QNV8Radar* map = radar.get()) {
        QNUI::set_rect(map, {safe.position.x + safe.size.x - 150.0f, safe.position.y + (tall ? 330.0f : 115.0f)},
                       {QNV8Radar::SIZE, QNV8Radar::SIZE});
    }
    if (engine::Button* button = strip.get()) {
        QNUI::set_rect(button, {safe.position.x + 18.0f, safe.position.y + (tall ? 312.0f : 190.0f)}, STRIP_SIZE);
    }
    if (engine::Button* button = power.get()) {
        QNUI::set_rect(button, {safe.position.x + safe.size.x - 120.0f, safe.position.y + safe.size.y - 365.0f},
                       POWER_SIZE);
    }
    if (engine::Panel* frame = boss.get()) {
        QNUI::set_rect(
            frame, {safe.position.x + (safe.size.x - BOSS_SIZE.x) / 2.0f, safe.position.y + (tall ? 325.0f : 120.0f)},
            BOSS_SIZE);
    }
    refresh_strip();
    refresh_power();
    refresh_boss();
}

void QNV8HUD::refresh_strip() {
    const Game* g = game_of(*this);
    if (engine::Button* button = strip.get(); button != nullptr && g != nullptr) {
        const std::string text = fill(STRIP_TEXT, engine::int_field(g->state, "coins"), QNEconomy::bullion(g->state));
        // The text is set only when it differs, which spares the button needless updates while the
        // amounts stand still.
        if (button->get_text() != text) {
            button->set_text(text);
        }
    }
}

void QNV8HUD::refresh_power() {
    engine::Button* button = power.get();
    Game* g = game_of(*this);
    if (button == nullptr || g == nullptr) {
        return;
    }
    const Variant& v8 = engine::field(g->state, "v8");
    const std::string id = engine::text_field(v8, "selected");
    // The button needs a selected power that the player owns, and it stays hidden while the
    // network is active.
    const bool shown = !id.empty() && QNEconomy::owns(*g, id) && !network_active(*g);
    button->set_visible(shown);
    if (!shown) {
        return;
    }
    const double left = std::max(0.0, engine::float_field(engine::field(v8, "cooldowns"), id));
    if (left > 0.0) {
        std::array<char, 32> seconds{};
        // Rounded up, so 3.2 shows "4 s" and 0.2 still shows "1 s": the count never reads 0 while
        // the button is blocked.
        std::snprintf(seconds.data(), seconds.size(), "%.0f s", std::ceil(left));
        show_field(button, "text", seconds.data());
    } else {
        show_field(button, "text", CAPTION);
    }
    // A power whose cooldown_of is zero or less cannot be pressed at all, even with no time left
    // to wait.
    button->set_disabled(left > 0.0 || QNV8Combat::cooldown_of(id) <= 0.0);
    // The icon is replaced only when the selected power changes; otherwise each refresh would add
    // another one to the button.
    if (id != power_icon_id_) {
        power_icon_id_ = id;
        if (engine::TextureRect* old = power_icon.get()) {
            old->queue_free();
        }
        if (QNUI* ui = ui_above(*this)) {
            power_icon = ui->icon_control(button, id, {24.0f, 4.0f}, {30.0f, 30.0f});
        }
    }
}

void QNV8HUD::refresh_boss() {
    engine::Panel* frame = boss.get();
    QNWorld* w = world_of(*this);
    const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (frame == nullptr) {
        return;
    }
    // The first living boss within BOSS_RANGE in the order of the enemies list is taken, which
    // need not be the nearest.
    const QNCreature* found = nullptr;
    int phase = 1;
    if (p != nullptr) {
        for (const auto& ref : w->enemies) {
            const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
            const auto* guardian = dynamic_cast<const QNV8Boss*>(creature);
            // Both casts give null for a null creature, so a true result also proves that creature
            // may be dereferenced below.
            const bool boss_kind = guardian != nullptr || dynamic_cast<const QNAncientBoss*>(creature) != nullptr;
            if (boss_kind && !creature->dead &&
                glm::distance(creature->global_position(), p->global_position()) <= BOSS_RANGE) {
                found = creature;
                // The two kinds of boss keep their phase in different fields.
                phase = guardian != nullptr ? guardian->phase : creature->boss_phase;
                break;
            }
        }
    }
    frame->set_visible(found != nullptr);
    if (found == nullptr) {
        return;
    }
    const bool guardian = dynamic_cast<const QNV8Boss*>(found) != nullptr;
    std::array<char, 160> line{};
    // The casts drop the fraction, so 99.7 health is shown as 99.
    std::snprintf(line.data(), line.size(), BOSS_LINE, guardian ? "IGNAR" : "AMENHOTEP", phase,
                  static_cast<int>(found->hp), static_cast<int>(found->max_hp()));
    if (engine::Label* name = boss_name.get(); name != nullptr && name->get_text() != line.data()) {
        name->set_text(line.data());
    }
    if (engine::ProgressBar* bar = boss_bar.get()) {
        // A maximum of at least 1 keeps the bar's range from being empty, and it is set before the
        // value so that the value is measured against this boss's range, not the last one's.
        bar->set_max(std::max(1.0, found->max_hp()));
        bar->set_value(std::max(0.0, found->hp));
    }
}
