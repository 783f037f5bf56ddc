// QNV30Menu — the title backdrop.
#include "game/ui/v30_menu.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/scene3d/visible_bounds.h"
#include "engine/scene3d/world_environment.h"
#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/video_player.h"
#include "game/core/v27_audio.h"
#include "game/ui/ui.h"

namespace {

// Builds the title backdrop once and from then on only adjusts it. The setup step adds the video
// and the shade as siblings in the parent, keeps the header and its grid as its own children, and
// makes one card with one showcase per era. Resizing runs the layout again, a visibility change
// pauses or resumes the video, and the per-frame step turns the figures and asks their views for
// new pictures. Nodes are held through NodeRefs and checked before use, so a removed node is
// skipped. The shell is looked up among the ancestors, so the parent must already hang below it
// when setup runs.
constexpr float SILENT_DB = -80.0f;
constexpr float GRID_SPACING = 9.0f;
constexpr glm::vec2 GRID_ORIGIN{12.0f, 36.0f};
// The grid's 36 units of offset from the top plus 9 units left free below it; the layout subtracts
// this from the header height to get the room for the cards.
constexpr float GRID_TOP_AND_BOTTOM = 45.0f;
constexpr float PANEL_WIDTH = 510.0f;
constexpr float PANEL_HEIGHT = 534.0f;
constexpr float LANDSCAPE_PANEL_X = 32.0f;
constexpr int HEADING_SIZE = 18;
constexpr int CARD_TITLE_SIZE = 18;
constexpr glm::ivec2 SHOWCASE_SIZE{180, 170};
constexpr float FIGURE_HEIGHT = 2.45f;

engine::DirectionalLight3D* light(engine::Node* world, glm::vec3 degrees, const engine::Color& color, float energy) {
    auto* sun = world->add_new<engine::DirectionalLight3D>();
    sun->set_rotation(glm::radians(degrees));
    sun->light_color = color;
    sun->light_energy = energy;
    return sun;
}

// A framed figure stands close to its camera in a world of its own: no mesh of it fades with distance.
void drop_distance_fade(engine::Node& node) {
    // A hidden mesh keeps its range settings, but the walk still goes on into its children.
    if (auto* drawn = dynamic_cast<engine::MeshInstance3D*>(&node); drawn != nullptr && drawn->is_visible()) {
        drawn->visibility_range_begin = 0.0f;
        drawn->visibility_range_end = 0.0f;
        drawn->visibility_range_fade_mode = engine::VisibilityRangeFade::Disabled;
    }
    for (size_t i = 0; i < node.get_child_count(); ++i) {
        drop_distance_fade(*node.get_child(i));
    }
}

// The figure centred on the holder's origin and scaled to the same height whatever its kind.
void frame_figure(engine::Node3D& holder) {
    drop_distance_fade(holder);
    const engine::AABB box = engine::visible_bounds(holder);
    const glm::vec3 centre = box.center();
    for (size_t i = 0; i < holder.get_child_count(); ++i) {
        if (auto* part = dynamic_cast<engine::Node3D*>(holder.get_child(i))) {
            part->set_position(part->position() - centre);
        }
    }
    // The longest of the three extents sets the scale, so a long, low figure is fitted by its
    // length: an extent of 4.9 gives 2.45 / 4.9 = 0.5. The floor of 0.2 avoids a division by zero
    // for an empty figure and caps the scale at 12.25.
    const float largest = std::max({box.size.x, box.size.y, box.size.z});
    holder.set_scale(glm::vec3(FIGURE_HEIGHT / std::max(largest, 0.2f)));
}

// Each call makes a new box, so a caller can set borders, corners and margins on it without
// changing another panel's look.
std::shared_ptr<engine::StyleBoxFlat> flat(const engine::Color& fill) {
    auto box = std::make_shared<engine::StyleBoxFlat>();
    box->bg_color = fill;
    return box;
}

} // namespace

const std::vector<QNV30Menu::Era> QNV30Menu::ERAS = {
    {"JURASSIC", "trex"},   {"ANTICHITATE", "sky_zeus"}, {"MEDIEVAL", "dragon"}, {"INDUSTRIALĂ", "industrial_smuggler"},
    {"PREZENT", "soldier"}, {"VIITOR", "robot"},
};

// The backdrop is added to the parent before setup runs, because setup reads its ancestors and its
// place among the parent's children.
QNV30Menu* QNV27Menu::background(engine::Control& parent) {
    auto* backdrop = parent.add_new<QNV30Menu>();
    backdrop->setup(parent);
    return backdrop;
}

void QNV30Menu::setup(engine::Control& parent) {
    name = NODE_NAME;
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    mouse_filter = engine::MouseFilter::Ignore;

    auto* player = parent.add_new<engine::VideoPlayer>("MenuVideo");
    player->set_expand_mode(engine::ExpandMode::IgnoreSize);
    player->stretch_mode = engine::StretchMode::Scale;
    player->mouse_filter = engine::MouseFilter::Ignore;
    player->loop = true;
    player->volume_db = SILENT_DB;
    // If the video can't be opened, setup carries on with the player idle; the shade, header and
    // cards don't depend on it.
    if (player->open(engine::asset_path(VIDEO))) {
        player->play();
    }
    video = player;

    auto* shade = parent.add_new<engine::ColorRect>("Shade");
    shade->color = engine::Color{0.016f, 0.026f, 0.045f, 0.39f};
    shade->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    shade->mouse_filter = engine::MouseFilter::Ignore;
    // The backdrop joined the parent before the video and the shade did, so it moves to the last
    // place; otherwise the shade would come after the header and darken it.
    parent.move_child(this, parent.get_child_count() - 1);

    auto* top = add_new<engine::Panel>("Header");
    top->mouse_filter = engine::MouseFilter::Ignore;
    auto look = flat(engine::Color{0.025f, 0.045f, 0.064f, 0.94f});
    look->border_color = engine::Color::hex("907b51");
    look->border_width[engine::SIDE_BOTTOM] = 2.0f;
    top->add_theme_stylebox_override("panel", look);
    header = top;
    // The heading and the card titles are made only here and in the card step, so without a shell
    // among the ancestors they stay absent for the life of the backdrop.
    if (QNUI* ui = shell()) {
        ui->fixed_label(top, HEADING, {20.0f, 8.0f}, {600.0f, 26.0f}, HEADING_SIZE, engine::Color::hex("ddc18d"));
    }
    auto* cells = top->add_new<engine::GridContainer>("Eras");
    cells->add_theme_constant_override("h_separation", static_cast<int>(GRID_SPACING));
    cells->add_theme_constant_override("v_separation", static_cast<int>(GRID_SPACING));
    cells->mouse_filter = engine::MouseFilter::Ignore;
    grid = cells;
    for (const Era& era : ERAS) {
        make_card(era);
    }
    // Connected after the cards exist, so a resize finds the whole grid; the explicit layout call
    // below does the first placement.
    resized.connect([this] { layout(); });
    visibility_changed.connect([this] { sync_visibility(); });
    set_process(true);
    layout();
    if (V27Audio* audio = engine::find<V27Audio>(get_tree())) {
        audio->refresh();
    }
}

// Adds to the showcases and the cards once per era, so both lists follow the order of ERAS. The
// figure's kind also names the node, for example "Era_trex".
void QNV30Menu::make_card(const Era& era) {
    auto* card = grid->add_new<engine::PanelContainer>(std::string("Era_") + era.figure);
    card->mouse_filter = engine::MouseFilter::Ignore;
    auto look = flat(engine::Color{0.075f, 0.105f, 0.123f, 0.92f});
    look->border_color = engine::Color{0.23f, 0.30f, 0.34f, 1.0f};
    look->set_border_width_all(1.0f);
    look->set_corner_radius_all(9.0f);
    look->content_margin = {5.0f, 3.0f, 5.0f, 4.0f};
    card->add_theme_stylebox_override("panel", look);
    auto* stack = card->add_new<engine::VBoxContainer>("Stack");
    stack->add_theme_constant_override("separation", 1);
    stack->mouse_filter = engine::MouseFilter::Ignore;
    auto* picture = stack->add_new<engine::TextureRect>("Figure");
    picture->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture->stretch_mode = engine::StretchMode::KeepAspectCentered;
    picture->size_flags_vertical = engine::SIZE_EXPAND_FILL;
    picture->mouse_filter = engine::MouseFilter::Ignore;
    showcases.push_back(make_showcase(*picture, era.figure));
    if (QNUI* ui = shell()) {
        engine::Label* title = ui->label(stack, era.title, CARD_TITLE_SIZE, engine::Color::hex("eddfbf"));
        title->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    }
    cards.emplace_back(card);
}

QNV30Menu::Showcase QNV30Menu::make_showcase(engine::TextureRect& picture, const std::string& figure) {
    auto* view = picture.add_new<engine::OffscreenView>("Showcase");
    view->size = SHOWCASE_SIZE;
    view->transparent_background = true;
    // The view draws only when asked, so each change to the holder has to be followed by a render
    // request or the card keeps its old picture.
    view->update_mode = engine::OffscreenView::UpdateMode::OnDemand;
    engine::Node* world = view->world();
    auto* environment = world->add_new<engine::WorldEnvironment>();
    environment->environment = std::make_shared<engine::Environment>();
    environment->environment->background_mode = engine::BackgroundMode::Color;
    environment->environment->ambient_light_color = engine::Color::hex("9babc2");
    environment->environment->ambient_light_energy = 0.55f;
    light(world, {-28.0f, -32.0f, 0.0f}, engine::Color::white(), 1.5f);
    light(world, {-12.0f, 120.0f, 0.0f}, engine::Color::hex("93bbd4"), 0.9f);
    view->camera()->fov = 40.0f;
    // Seen from about 4.1 units away, a 40 degree angle spans roughly 2 * 4.1 * tan(20°) = 2.98
    // units at the origin, which leaves a margin around a figure fitted to 2.45.
    view->camera()->look_at_from_position({0.0f, 0.15f, 4.1f}, {0.0f, 0.0f, 0.0f});
    auto* holder = world->add_new<engine::Node3D>("Holder");
    // The builder is read once per card while the backdrop is being set up, so one installed later
    // has no effect on cards that already exist.
    if (build_figure) {
        build_figure(*holder, figure);
        frame_figure(*holder);
    }
    // Turned only after framing, so the bounds are measured on the unturned figure. The per-frame
    // yaw starts from the same angle, so the first step doesn't jump.
    holder->set_rotation({0.0f, START_YAW, 0.0f});
    view->request_render();
    return Showcase{view, holder, &picture};
}

void QNV30Menu::_process(double delta) {
    for (const Showcase& showcase : showcases) {
        engine::OffscreenView* view = showcase.view.get();
        engine::TextureRect* picture = showcase.picture.get();
        // Runs even while the backdrop is hidden, so a picture already has its view's texture when
        // it is shown again. The comparison limits the assignment to frames where the texture
        // differs.
        if (view != nullptr && picture != nullptr && picture->get_texture() != view->texture()) {
            picture->set_texture(view->texture());
        }
    }
    if (!is_visible_in_tree()) {
        return;
    }
    // Both counters stand still while hidden, so the figures resume at the angle where they
    // stopped.
    clock += delta;
    redraw += delta;
    if (redraw < REDRAW_INTERVAL) {
        return;
    }
    // Time beyond the interval is dropped, not carried over. The angle comes from the clock and
    // not from the number of redraws, so the turning speed stays right at any frame rate; a full
    // turn takes 2π / 0.42, about 15 seconds.
    redraw = 0.0;
    const float yaw = static_cast<float>(clock) * TURN_RATE + START_YAW;
    for (const Showcase& showcase : showcases) {
        if (engine::Node3D* holder = showcase.holder.get()) {
            holder->set_rotation({0.0f, yaw, 0.0f});
        }
        if (engine::OffscreenView* view = showcase.view.get()) {
            view->request_render();
        }
    }
}

QNUI* QNV30Menu::shell() const {
    for (engine::Node* up = get_parent(); up != nullptr; up = up->get_parent()) {
        if (auto* ui = dynamic_cast<QNUI*>(up)) {
            return ui;
        }
    }
    return nullptr;
}

glm::vec2 QNV30Menu::parent_size() const {
    const auto* parent = dynamic_cast<const engine::Control*>(get_parent());
    return parent != nullptr ? const_cast<engine::Control*>(parent)->get_size() : glm::vec2(0.0f);
}

// Portrait has two rows of cards, landscape one. A 1080 x 1920 parent gives 1080 / 3 * 0.52 =
// 187.2 per row, so 187.2 * 2 + 53 = 427.4; at 1920 x 1080 the 226.8 is held to 155, giving 189.
// The layout and the panel placement both use this value, so the title panel follows the header.
float QNV30Menu::header_height() const {
    const glm::vec2 size = parent_size();
    if (size.y > size.x) {
        return std::clamp(size.x / 3.0f * 0.52f, 120.0f, 220.0f) * 2.0f + 53.0f;
    }
    return std::clamp(size.y * 0.21f, 124.0f, 155.0f) + 34.0f;
}

void QNV30Menu::layout() {
    const glm::vec2 size = parent_size();
    const bool portrait = size.y > size.x;
    if (engine::VideoPlayer* player = video.get()) {
        // One scale for both axes: a portrait screen crops the video instead of stretching it.
        const glm::vec2 cover =
            glm::vec2(std::max(size.x, size.y * 16.0f / 9.0f), std::max(size.y, size.x * 9.0f / 16.0f)) * 1.03f;
        QNUI::set_rect(player, (size - cover) * 0.5f, cover);
    }
    const float top = header_height();
    if (engine::Panel* panel = header.get()) {
        QNUI::set_rect(panel, {0.0f, 0.0f}, {size.x, top});
    }
    const int columns = portrait ? 3 : 6;
    if (engine::GridContainer* cells = grid.get()) {
        cells->set_columns(columns);
        QNUI::set_rect(cells, GRID_ORIGIN, {size.x - 24.0f, top - GRID_TOP_AND_BOTTOM});
    }
    // Takes off 12 units at each side and the gaps between columns: 1920 wide with six columns
    // gives (1920 - 24 - 45) / 6 = 308.5. A parent of no size gives a negative result, which is
    // raised to zero below.
    const float width = (size.x - 24.0f - static_cast<float>(columns - 1) * GRID_SPACING) / static_cast<float>(columns);
    const float height = portrait ? (top - GRID_TOP_AND_BOTTOM - GRID_SPACING) * 0.5f : top - GRID_TOP_AND_BOTTOM;
    for (const auto& card : cards) {
        if (engine::PanelContainer* panel = card.get()) {
            panel->set_custom_minimum_size({std::max(0.0f, width), std::max(0.0f, height)});
        }
    }
    if (QNUI* ui = shell(); ui != nullptr && ui->title_panel.get() != nullptr) {
        place_panel(*ui);
    }
}

void QNV30Menu::place_panel(QNUI& ui) {
    engine::Control* front = ui.title_panel.get();
    if (front == nullptr) {
        return;
    }
    // Size and position come from the safe area, while the header height comes from the parent's
    // full size.
    const engine::Rect2 safe = ui.safe_rect();
    const float sw = safe.size.x;
    const float sh = safe.size.y;
    const bool portrait = sh > sw;
    const float top = header_height() + 10.0f;
    const glm::vec2 size{std::min(PANEL_WIDTH, sw - 40.0f), std::min(PANEL_HEIGHT, sh - top - 12.0f)};
    const float x = portrait ? (sw - size.x) * 0.5f : LANDSCAPE_PANEL_X;
    // Centres the panel in the room below the header and keeps 12 units free at the bottom. With a
    // safe area of 1920 x 1080, top is 199 and the panel 534 high, so y = 199 + 335 / 2 = 366.5;
    // with no room to spare it sits right at top.
    const float y = top + std::max(0.0f, (sh - top - size.y - 12.0f) * 0.5f);
    QNUI::set_rect(front, safe.position + glm::vec2{x, y}, size);
}

void QNV30Menu::sync_visibility() {
    if (engine::VideoPlayer* player = video.get()) {
        player->set_paused(!is_visible_in_tree());
    }
    if (!is_visible_in_tree()) {
        return;
    }
    for (const Showcase& showcase : showcases) {
        if (engine::OffscreenView* view = showcase.view.get()) {
            view->request_render();
        }
    }
}
