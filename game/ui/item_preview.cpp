// QNItemPreview — the widget: its modes, the off-screen view and its framing, the freeze into the process-wide
// cache, the live pose, the view operations and the pointer input.
#include "game/ui/item_preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/core/assets.h"
#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/geometry/avatar_model.h"
#include "game/items/v15_equipment.h"
#include "game/player/avatar.h"
#include "game/ui/ui.h"

using engine::InputKind;
using engine::Variant;

namespace {

constexpr glm::ivec2 STILL_SIZE{256, 256};
constexpr glm::ivec2 FORCED_STILL_SIZE{512, 384};
constexpr glm::ivec2 INTERACTIVE_SIZE{512, 640};
constexpr float INTERACTIVE_ABOVE_PX = 220.0f;
// Frames a still view is drawn before its picture is copied out.
constexpr int FREEZE_FRAMES = 3;
constexpr glm::vec3 PORTRAIT_OFFSET{0.8f, 0.12f, -2.8f};
constexpr float AUTO_TURN_RATE = 0.3f;
constexpr float SWAY_RATE = 0.18f;
// The sway swings 0.08 rad (about 4.6 degrees) to either side; at 0.18 rad per second one full
// swing takes about 35 seconds.
constexpr float SWAY_YAW = 0.08f;

engine::DirectionalLight3D* light(engine::Node* world, glm::vec3 degrees, const engine::Color& color, float energy) {
    auto* sun = world->add_new<engine::DirectionalLight3D>();
    sun->set_rotation(glm::radians(degrees));
    sun->light_color = color;
    sun->light_energy = energy;
    return sun;
}

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    // The overload with an error code makes a path that cannot be examined count as missing
    // instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

bool is_melee(const Variant& data, const std::string& id) {
    return engine::text_field(engine::field(engine::field(data, "weapons"), id), "type") == "melee";
}

// Where the camera frames a body part the piece covers, and the height it shows there.
struct Focus {
    std::string_view slot;
    float height;
    float shown;
};
// A smaller shown value is a closer view: 0.78 for boots, gloves and helmet, 1.35 for the larger
// parts. focus_piece takes the first row whose slot matches.
constexpr Focus FOCUS[] = {{"boots", 0.20f, 0.78f}, {"pants", 0.70f, 1.35f}, {"gloves", 0.95f, 0.78f},
                           {"shield", 1.0f, 1.35f}, {"torso", 1.25f, 1.35f}, {"elbows", 1.35f, 1.35f},
                           {"helmet", 1.85f, 0.78f}};

} // namespace

QNItemPreview::~QNItemPreview() = default;

// Dots and slashes fail the test, so an id such as "../x" cannot leave the icon folders. The
// characters are taken as unsigned because isalnum is undefined for negative values.
bool QNItemPreview::plain_id(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(),
                                      [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '-'; });
}

std::map<std::string, std::shared_ptr<engine::Texture2D>>& QNItemPreview::frozen_images() {
    // Made on first use and returned by reference: try_freeze writes into this one map and setup
    // of any later preview reads from it.
    static std::map<std::string, std::shared_ptr<engine::Texture2D>> images;
    return images;
}

// Whatever changes the picture has to be in the key, or a stale one would be shown. An isolated
// piece "helm" without override, at level 2 on a male figure, gives
// "helm:upgrade:-1:piece:male:2"; when not isolated the key stops after the upgrade.
std::string QNItemPreview::key_for(const std::string& id, int64_t upgrade, bool isolated_piece, const Variant& state) {
    std::string key = id + ":upgrade:" + std::to_string(upgrade);
    if (isolated_piece) {
        const Variant& levels = engine::field(state, QNV15Equipment::SOLO.gear);
        const int64_t level = engine::clamped_int(engine::field(levels, id), 0, QNV15Equipment::MAX_UPGRADE, 0);
        // The figure is female only for "female"; any other gender builds the same male figure.
        const bool female = engine::text_field(state, "gender") == "female";
        key += ":piece:" + std::string(female ? "female" : "male") + ":" + std::to_string(level);
    }
    return key;
}

std::string QNItemPreview::icon_file(const std::string& id) {
    // Ids reach previews from the server's profile: only plain names may steer which file is opened.
    if (!plain_id(id)) {
        return "";
    }
    const std::string slot = engine::text_field(QNV15Equipment::row(id), "slot");
    // The first existing file wins: the item's own icon, then the one of its slot, which pieces of
    // a slot share, then the general icons with svg before png. An item without a slot looks for
    // its id in the second place too.
    for (const std::string& relative :
         {"assets/ui/v52/" + id + ".svg", "assets/ui/v16/" + (slot.empty() ? id : slot) + ".svg",
          "assets/ui/icons/" + id + ".svg", "assets/ui/icons/" + id + ".png"}) {
        const std::filesystem::path path = engine::asset_path(relative);
        if (file_exists(path)) {
            return path.string();
        }
    }
    return "";
}

// Ends in one of three ways: an icon file, a cached picture, or a newly built view that is either
// interactive or waiting to be frozen. Live previews skip both shortcuts; force_3d and
// isolated_piece skip just the icon. It may be called again on the same preview, so the previous
// view and model are dropped first.
void QNItemPreview::setup(const std::string& id, float size_px, bool animate, bool display_weapon, bool force_3d,
                          bool isolated_piece) {
    asset_id = id;
    live = animate;
    show_weapon = display_weapon;
    isolated = isolated_piece;
    interactive = false;
    // -1 means no picture is awaited, so _process leaves try_freeze alone; 0 or more counts the
    // frames waited.
    freeze_wait = -1;
    if (engine::OffscreenView* old = viewport.get()) {
        old->queue_free();
    }
    // queue_free only schedules the removal, so the reference is cleared at once; otherwise
    // _process could put the old view's texture back.
    viewport = nullptr;
    model.reset();
    cache_key = key_for(id, upgrade_override(), isolated, state());
    if (!saved_state.is_null()) {
        // A saved look caches apart from the running game's and from other saves'.
        cache_key += ":look:" + std::to_string(engine::djb2(saved_state.dump()));
    }
    set_custom_minimum_size({size_px, size_px});
    set_expand_mode(engine::ExpandMode::IgnoreSize);
    stretch_mode = engine::StretchMode::KeepAspectCentered;
    mouse_filter = engine::MouseFilter::Ignore;
    set_process(true);

    if (!live && !force_3d && !isolated) {
        if (const std::string file = icon_file(id); !file.empty()) {
            set_texture(engine::Texture2D::load(file));
            mode = Mode::Icon;
            return;
        }
    }
    if (!live) {
        if (const auto found = frozen_images().find(cache_key); found != frozen_images().end()) {
            set_texture(found->second);
            mode = Mode::Cached;
            return;
        }
    }
    // An animated preview is large at any size. Otherwise force_3d needs more than 220 px and no
    // isolated piece: 300 px becomes interactive, exactly 220 px stays a still.
    const bool large = live || (force_3d && !isolated && size_px > INTERACTIVE_ABOVE_PX);
    build_view(large ? INTERACTIVE_SIZE : force_3d ? FORCED_STILL_SIZE : STILL_SIZE);
    // The model has to be in the holder before frame runs, because the camera is fitted to its
    // bounds.
    make_object(orbit_holder.get(), id);
    frame(animate, force_3d);
    if (large) {
        interactive = true;
        // Set after framing, which was given animate: a large forced item keeps the item's camera
        // angle, yet a character in it is still posed by _process.
        live = true;
        add_to_group(GROUP);
        mouse_filter = engine::MouseFilter::Stop;
        mode = Mode::Interactive;
        return;
    }
    mode = Mode::Still;
    freeze_wait = 0;
}

void QNItemPreview::build_view(glm::ivec2 size) {
    auto* view = add_new<engine::OffscreenView>("PreviewView");
    view->size = size;
    view->transparent_background = true;
    view->msaa = 2;
    view->update_mode = engine::OffscreenView::UpdateMode::Always;
    engine::Node* world = view->world();
    auto* environment = world->add_new<engine::WorldEnvironment>();
    environment->environment = std::make_shared<engine::Environment>();
    environment->environment->background_mode = engine::BackgroundMode::Color;
    environment->environment->ambient_light_color = engine::Color::hex("d2e6ef");
    environment->environment->ambient_light_energy = 0.65f;
    light(world, {-40.0f, -25.0f, 0.0f}, engine::Color::white(), 1.1f);
    light(world, {20.0f, 140.0f, 0.0f}, engine::Color::hex("99cadd"), 0.55f);
    engine::Camera3D* camera = view->camera();
    // With an orthogonal camera the distance does not change the scale, so framing and zooming
    // work through the camera's size alone.
    camera->projection_mode = engine::Camera3D::Projection::Orthogonal;
    camera->near = 0.01f;
    camera->far = 100.0f;
    viewport = view;
    preview_camera = camera;
    // The model hangs below its own node, apart from camera and lights, so turning it leaves the
    // lighting where it is.
    orbit_holder = world->add_new<engine::Node3D>("OrbitHolder");
}

void QNItemPreview::frame(bool animate, bool force_3d) {
    engine::Node3D* orbit = orbit_holder.get();
    engine::Camera3D* camera = preview_camera.get();
    if (orbit == nullptr || camera == nullptr) {
        return;
    }
    const engine::AABB box = get_bounds(*orbit);
    const glm::vec3 centre = box.center();
    // The lower limit keeps the eye at least 3.5 * 0.35 = 1.225 from the centre, so an empty or
    // tiny model still leaves the camera a direction to look in.
    const float radius = std::max(0.35f, 0.53f * glm::length(box.size));
    // A box 0.5 wide, 1.8 high and 0.4 deep shows max(2.07, 0.635) = 2.07 units; a long flat item
    // is fitted by its wider horizontal side instead.
    float shown = std::max(1.15f * box.size.y, 1.27f * std::max(box.size.x, box.size.z));
    glm::vec3 direction = glm::normalize(glm::vec3(1.0f, 0.55f, -1.5f));
    const Game* g = game();
    // The item "blade" has its row in the weapons table under "sword".
    const std::string weapon = asset_id == "blade" ? "sword" : asset_id;
    if (force_3d && g != nullptr && engine::field(engine::field(g->data, "weapons"), weapon).is_object()) {
        // Melee weapons are seen almost straight along z, the others mostly from the side along x.
        direction = is_melee(g->data, weapon) ? glm::normalize(glm::vec3(0.22f, 0.12f, -1.0f))
                                              : glm::normalize(glm::vec3(1.0f, 0.22f, -0.25f));
    }
    glm::vec3 eye = centre + direction * 3.5f * radius;
    if (animate) {
        eye = centre + PORTRAIT_OFFSET;
        // Portraits show at least 2.35 units, so figures up to about 2.1 high share one scale and
        // only taller ones widen the view.
        shown = std::max(2.35f, 1.12f * box.size.y);
    }
    camera->size = shown;
    camera->look_at_from_position(eye, centre);
    // Kept for zoom, which multiplies the base size, and for reset_view, which returns to this
    // centre and size.
    camera_center = centre;
    camera_base_size = shown;
}

void QNItemPreview::_process(double delta) {
    engine::OffscreenView* view = viewport.get();
    // The view's texture may not exist yet when setup returns, so it is picked up here once there
    // is one.
    if (view != nullptr && view->texture() && get_texture() != view->texture()) {
        set_texture(view->texture());
    }
    if (live && model) {
        pose_character(delta);
    }
    if (interactive) {
        const bool held = dragging || !fingers.empty();
        if (engine::to_bool(get_meta("v47_auto_rotate")) && !held) {
            // At 0.3 rad per second a full turn takes about 21 seconds; a held finger or mouse
            // button pauses it.
            yaw_offset += AUTO_TURN_RATE * static_cast<float>(delta);
        }
        if (engine::Node3D* orbit = orbit_holder.get()) {
            // turn only changes yaw_offset; the angle reaches the model here, once a frame.
            orbit->set_rotation({0.0f, yaw_offset, 0.0f});
        }
        if (view != nullptr) {
            // A hidden interactive preview stops drawing its view. Stills are left out, since they
            // must go on drawing until they are frozen.
            view->update_mode = is_visible_in_tree() ? engine::OffscreenView::UpdateMode::Always
                                                     : engine::OffscreenView::UpdateMode::Disabled;
        }
    }
    if (freeze_wait >= 0) {
        try_freeze();
    }
}

void QNItemPreview::pose_character(double delta) {
    clock += delta;
    const std::string weapon = show_weapon ? engine::text_field(state(), "weapon", "sword") : "sword";
    QNAvatar::animate(*model, static_cast<float>(clock), 0.0f, -1.0f, 0, false, false, weapon);
    if (engine::Node3D* rig = model->rig.get()) {
        // The sway goes on the rig and the player's turning on the holder above it, so the two add
        // up without overwriting each other.
        rig->set_rotation({0.0f, std::sin(SWAY_RATE * static_cast<float>(clock)) * SWAY_YAW, 0.0f});
    }
}

// Without a display the view stays live: there is no picture to keep.
void QNItemPreview::try_freeze() {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr || tree->headless()) {
        return;
    }
    engine::OffscreenView* view = viewport.get();
    if (view == nullptr) {
        freeze_wait = -1;
        return;
    }
    // Counting from 0, the first two calls return and the third copies the picture.
    if (++freeze_wait < FREEZE_FRAMES) {
        return;
    }
    engine::Image picture = view->still();
    // An empty picture leaves the counter running, so the copy is tried again next frame.
    if (picture.empty()) {
        return;
    }
    auto still = engine::Texture2D::from_image(std::move(picture), false);
    set_texture(still);
    frozen_images()[cache_key] = std::move(still);
    view->queue_free();
    // With the picture stored the view and model are no longer needed. Clearing the reference also
    // keeps _process from replacing the still with the view's texture.
    viewport = nullptr;
    model.reset();
    freeze_wait = -1;
}

void QNItemPreview::turn(float angle) {
    yaw_offset += angle;
}

// A factor above 1 shows more of the scene and so moves away. The product is clamped rather than
// the step: with a base size of 2.6 the camera's size stays between about 0.99 and 4.29.
void QNItemPreview::zoom(float factor) {
    zoom_factor = std::clamp(zoom_factor * factor, ZOOM_MIN, ZOOM_MAX);
    if (engine::Camera3D* camera = preview_camera.get()) {
        camera->size = camera_base_size * zoom_factor;
    }
}

void QNItemPreview::reset_view() {
    yaw_offset = 0.0f;
    zoom_factor = 1.0f;
    if (engine::Node3D* orbit = orbit_holder.get()) {
        orbit->set_rotation({0.0f, 0.0f, 0.0f});
    }
    if (engine::Camera3D* camera = preview_camera.get()) {
        camera->size = camera_base_size;
        camera->look_at_from_position(camera_center + PORTRAIT_OFFSET, camera_center);
    }
}

void QNItemPreview::focus_piece() {
    engine::Camera3D* camera = preview_camera.get();
    const std::string slot = engine::text_field(QNV15Equipment::row(asset_id), "slot");
    if (camera == nullptr || slot.empty()) {
        return;
    }
    for (const Focus& focus : FOCUS) {
        if (focus.slot == slot) {
            // The heights are measured on the axis x = z = 0, so the figure has to stand at the
            // origin of the view's world.
            const glm::vec3 centre{0.0f, focus.height, 0.0f};
            camera->look_at_from_position(centre + glm::vec3(0.6f, 0.10f, -2.8f), centre);
            camera->size = focus.shown;
            return;
        }
    }
}

// A preview scrolled partly out of a clipping ancestor keeps its full rectangle, so a press on its
// cut-off part would count as inside. Every ancestor is tested, since an outer one may clip more
// than the nearest.
bool QNItemPreview::press_clipped(glm::vec2 point) {
    for (engine::Node* up = get_parent(); up != nullptr; up = up->get_parent()) {
        auto* clip = dynamic_cast<engine::Control*>(up);
        if (clip != nullptr && clip->clip_contents && !clip->get_global_rect().has_point(point)) {
            return true;
        }
    }
    return false;
}

bool QNItemPreview::handle_preview_event(const engine::InputEvent& event) {
    if (!interactive || !is_visible_in_tree()) {
        return false;
    }
    // Only the start of a touch or click is tested for clipping; moves and releases pass, so a
    // gesture begun on the preview can go on and end outside it.
    const bool press = event.kind == InputKind::TouchDown || (event.kind == InputKind::MouseButton && event.pressed);
    if (press && press_clipped(event.position)) {
        return false;
    }
    const bool inside = get_global_rect().has_point(event.position);
    switch (event.kind) {
    case InputKind::TouchDown:
        if (!inside) {
            return false;
        }
        fingers[event.index] = event.position;
        return true;
    case InputKind::TouchUp:
        // True just for a finger that went down here, so other fingers' releases stay free for the
        // rest of the interface.
        return fingers.erase(event.index) > 0;
    case InputKind::TouchDrag: {
        const auto moved = fingers.find(event.index);
        if (moved == fingers.end()) {
            return false;
        }
        if (fingers.size() >= 2) {
            // With three or more fingers the partner is the lowest other index. Fingers moving
            // from 100 to 125 px apart give a factor of 0.8, which brings the model closer.
            const auto other = std::find_if(fingers.begin(), fingers.end(),
                                            [&](const auto& finger) { return finger.first != event.index; });
            const float before = glm::distance(moved->second, other->second);
            moved->second = event.position;
            const float after = glm::distance(moved->second, other->second);
            if (after > PINCH_DEAD_PX) {
                zoom(before / after);
            }
        } else {
            // A lone finger turns the model by its horizontal way: 100 px makes 1.2 rad, about 69
            // degrees.
            turn(TURN_PER_PX * (event.position.x - moved->second.x));
            moved->second = event.position;
        }
        return true;
    }
    case InputKind::MouseButton:
        // dragging lets the release through even outside the preview; without it the drag would
        // stay on after the button is up.
        if (event.index == engine::MOUSE_LEFT && (inside || dragging)) {
            dragging = event.pressed;
            return true;
        }
        return false;
    case InputKind::MouseWheel:
        if (!inside || event.relative.y == 0.0f) {
            return false;
        }
        zoom(event.relative.y > 0.0f ? 0.88f : 1.14f);
        return true;
    case InputKind::MouseMotion:
        if (!dragging) {
            return false;
        }
        turn(TURN_PER_PX * event.relative.x);
        return true;
    default:
        return false;
    }
}

void QNItemPreview::controls(QNUI& ui, engine::Node* parent, bool detail) {
    if (parent == nullptr) {
        return;
    }
    auto* column = parent->add_new<engine::VBoxContainer>("PreviewControls");
    auto* row = column->add_new<engine::HBoxContainer>("ViewButtons");
    // The buttons may outlive the preview, so they hold a reference that is checked at each press;
    // once the preview is gone a press does nothing.
    engine::NodeRef<QNItemPreview> self = this;
    const auto act = [self](auto operation) {
        return [self, operation] {
            if (QNItemPreview* preview = self.get()) {
                operation(*preview);
            }
        };
    };
    // Thirty degrees a press, so twelve presses make a full turn.
    constexpr float SIXTH = std::numbers::pi_v<float> / 6.0f;
    constexpr glm::vec2 SMALL{56.0f, 46.0f};
    ui.button(row, "↶", act([](QNItemPreview& p) { p.turn(-SIXTH); }), SMALL);
    ui.button(row, "↷", act([](QNItemPreview& p) { p.turn(SIXTH); }), SMALL);
    ui.button(row, "−", act([](QNItemPreview& p) { p.zoom(1.18f); }), SMALL);
    ui.button(row, "+", act([](QNItemPreview& p) { p.zoom(0.84f); }), SMALL);
    ui.button(row, "RESET", act([](QNItemPreview& p) { p.reset_view(); }), {92.0f, 46.0f});
    if (detail) {
        ui.button(row, DETAIL, act([](QNItemPreview& p) { p.focus_piece(); }), {182.0f, 46.0f});
    }
    engine::Label* hint = ui.label(column, HINT, 14, QNUI::MUTED);
    hint->set_autowrap_mode(engine::AutowrapMode::WordSmart);
}
