// V46Loading — the loading screen's nodes, its show and hide rules and the ring's animation.
#include "game/ui/v46_loading.h"

#include <algorithm>

#include "addons/network/v7_network.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/image/texture.h"
#include "engine/scene3d/render_scene.h"
#include "engine/ui/box_container.h"
#include "engine/ui/canvas_shader.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/core/game.h"
#include "game/core/ledger.h"
#include "game/core/localization.h"
#include "game/world/v47_rifts.h"

namespace {

// Builds a hidden loading screen once and then shows, animates and hides it through a few shared
// flags. Starting it sets the active flag and, for an era, turns 3D rendering off and remembers
// the earlier setting; each pulse moves the ring by the time elapsed. The end of an era turns 3D
// back on, then either leaves the screen up for the connection or hides it at idle. Outside era
// loads the per-frame step also enforces the time limit. Hiding is refused while a rift transfer
// runs.
constexpr float ICON_EDGE = 744.0f;
constexpr float RING_EDGE = 96.0f;
constexpr float CAPTION_WIDTH = 480.0f;

constexpr const char* RING_SHADER = "canvas_ring.frag";

} // namespace

V46Loading::V46Loading() : CanvasLayer("V46Loading") {
    layer = LAYER;
}

V46Loading::~V46Loading() = default;

void V46Loading::_enter_tree() {
    CanvasLayer::_enter_tree();
    // With this argument the nodes are never built here, so the root stays empty and calls such as
    // begin and finish return at once.
    if (get_tree()->has_user_arg("--server")) {
        set_process(false);
        return;
    }
    // Long era builds run while the game is paused; the screen still turns, and before anything else.
    set_process_mode(engine::ProcessMode::Always);
    set_process_priority(PRIORITY);
    set_process(true);
    // Entering the tree a second time keeps the existing nodes.
    if (!built()) {
        build();
    }
}

void V46Loading::build() {
    auto* backdrop = add_new<engine::ColorRect>("V46LoadingRoot", engine::Color::hex("#07131c"));
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // While shown, the backdrop takes mouse input so that it doesn't reach the interface beneath;
    // the containers inside ignore the mouse.
    backdrop->mouse_filter = engine::MouseFilter::Stop;
    backdrop->hide();
    root.reset(backdrop);

    auto* centre = backdrop->add_new<engine::CenterContainer>("Center");
    centre->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    centre->mouse_filter = engine::MouseFilter::Ignore;
    auto* col = centre->add_new<engine::VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 24);
    col->mouse_filter = engine::MouseFilter::Ignore;
    column.reset(col);

    auto* picture = col->add_new<engine::TextureRect>("GameIcon");
    picture->set_texture(engine::Texture2D::load(engine::asset_path(ICON)));
    picture->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture->stretch_mode = engine::StretchMode::KeepAspectCentered;
    picture->size_flags_horizontal = engine::SIZE_SHRINK_CENTER;
    icon.reset(picture);

    auto* title = col->add_new<engine::Label>("Title");
    title->add_theme_font_size_override("font_size", 27);
    title->add_theme_color_override("font_color", engine::Color::hex("#d7f7e6"));
    title->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    if (auto* localization = get_tree()->find<Localization>()) {
        localization->set_text(title, "VELMORN");
    } else {
        title->set_text("VELMORN");
    }

    auto* spacer = col->add_new<engine::Control>("Spacer");
    spacer->set_custom_minimum_size({0.0f, 24.0f});
    spacer->mouse_filter = engine::MouseFilter::Ignore;

    auto* green = col->add_new<engine::Control>("GreenLoadingRing");
    green->set_custom_minimum_size({RING_EDGE, RING_EDGE});
    green->size_flags_horizontal = engine::SIZE_SHRINK_CENTER;
    green->mouse_filter = engine::MouseFilter::Ignore;
    std::string error;
    auto shader = engine::CanvasShader::load(RING_SHADER, &error);
    if (!shader) {
        engine::log_error("loading ring: " + error); // the screen still shows its caption
    }
    // Created even when the shader failed to load, so a pulse can set the phase without checking
    // the material.
    ring_material_ = std::make_shared<engine::CanvasShaderMaterial>(std::move(shader));
    ring_material_->set_shader_parameter("phase", 0.0f);
    green->material = ring_material_;
    ring.reset(green);

    auto* text = col->add_new<engine::Label>("Caption");
    text->set_autowrap_mode(engine::AutowrapMode::Word);
    text->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    text->add_theme_font_size_override("font_size", 22);
    caption.reset(text);

    backdrop->resized.connect(life(), [this] { layout(); });
    layout();
}

void V46Loading::layout() {
    if (!built()) {
        return;
    }
    const glm::vec2 size = root->get_size();
    // The icon gives way first on small screens: 40 units are kept free in width and 320 in height
    // for the other rows. At 1280 x 720 the edge is min(744, 1240, 400) = 400; it never falls
    // below 128.
    const float edge = std::min({ICON_EDGE, std::max(128.0f, size.x - 40.0f), std::max(128.0f, size.y - 320.0f)});
    icon->set_custom_minimum_size({edge, edge});
    caption->set_custom_minimum_size({std::min(CAPTION_WIDTH, std::max(160.0f, size.x - 48.0f)), 0.0f});
    column->add_theme_constant_override("separation", size.y >= 600.0f ? 24 : 12);
}

int64_t V46Loading::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

// May be called again while the screen is up: the start time is kept, so the ring doesn't jump
// back and the time limit counts from the first call. An era load already under way stays marked
// when a call for a connection follows.
void V46Loading::begin(const std::string& message, bool era) {
    if (!built()) {
        return;
    }
    if (!active) {
        started_ms = now_ms();
    }
    // A new connection attempt forgets the previous refusal, so a later timeout doesn't report an
    // old message.
    if (!era) {
        last_authentication_error.clear();
    }
    active = true;
    loading_era = loading_era || era;
    set_progress(message);
    root->show();
    // The earlier 3D setting is read only once per ownership. A second era call would otherwise
    // find 3D already off and record that as the state to return to.
    if (era && !owns_viewport) {
        auto& scene = get_tree()->service<engine::RenderScene>();
        previous_3d_disabled = !scene.is_3d_enabled();
        scene.set_3d_enabled(false);
        owns_viewport = true;
    }
    pulse();
}

void V46Loading::set_progress(const std::string& message) {
    if (!built()) {
        return;
    }
    if (auto* localization = get_tree()->find<Localization>()) {
        localization->set_text(caption.get(), message);
    } else {
        caption->set_text(message);
    }
}

// The phase follows from elapsed time and not from the number of calls: 1000 ms gives 4.5 radians,
// and a turn takes about 1396 ms. During an era load it also draws a frame from within the call,
// at most every 100 ms; force lifts only that interval, not the other conditions.
void V46Loading::pulse(bool force) {
    if (!active || !ring) {
        return;
    }
    const int64_t now = now_ms();
    ring_material_->set_shader_parameter("phase",
                                         static_cast<float>(static_cast<double>(now - started_ms) * PHASE_PER_MS));
    ring->queue_redraw();
    if (loading_era && owns_viewport && !get_tree()->headless() && (force || now - last_draw >= DRAW_INTERVAL_MS)) {
        last_draw = now;
        engine::force_draw(*get_tree());
    }
}

float V46Loading::ring_phase() const {
    if (!ring_material_) {
        return 0.0f;
    }
    const auto* phase = ring_material_->get_shader_parameter("phase");
    return phase != nullptr && std::holds_alternative<float>(*phase) ? std::get<float>(*phase) : 0.0f;
}

// Does nothing unless this screen switched 3D off, so repeated calls are harmless, and 3D that was
// already off before the load stays off.
void V46Loading::restore_3d() {
    if (!owns_viewport) {
        return;
    }
    get_tree()->service<engine::RenderScene>().set_3d_enabled(!previous_3d_disabled);
    owns_viewport = false;
}

bool V46Loading::rift_transfer_running() const {
    const auto* rifts = get_tree()->find<V47Rifts>();
    return rifts != nullptr && rifts->transition_in_progress;
}

// Can return with the active flag still set, so a caller that needs the screen gone has to check
// the flag afterwards.
void V46Loading::finish() {
    if (!built() || rift_transfer_running()) {
        return; // a late network callback never hides an era transfer
    }
    active = false;
    loading_era = false;
    restore_3d();
    root->hide();
}

bool V46Loading::waiting_for_connection() const {
    const auto* network = get_tree()->find<V7Network>();
    if (network == nullptr) {
        return false;
    }
    const auto* ledger = get_tree()->find<Ledger>();
    // An active network still counts as waiting until the ledger reports the client profile ready;
    // a missing ledger counts as not ready.
    return network->connecting || (network->active() && (ledger == nullptr || !ledger->client_profile_ready()));
}

void V46Loading::finish_era() {
    if (!built()) {
        return;
    }
    // Cleared before the connection check, because the time limit and the refusal handling apply
    // only when no era is loading.
    loading_era = false;
    restore_3d();
    if (waiting_for_connection()) {
        return; // stays up as the connection wait
    }
    // The deferred call holds a NodeRef instead of a bare pointer, since the screen may be gone by
    // the time it runs.
    engine::NodeRef<V46Loading> self(this);
    get_tree()->call_idle([self] {
        if (V46Loading* screen = self.get()) {
            screen->finish();
        }
    });
}

// During an era load the message is only stored and the screen stays up; if the following
// connection wait times out, that message is shown instead of the general one.
void V46Loading::authentication_failed(const std::string& message) {
    if (!built()) {
        return;
    }
    last_authentication_error = message;
    if (active && !loading_era) {
        finish();
    }
}

void V46Loading::_process(double /*delta*/) {
    if (!active) {
        return;
    }
    pulse();
    if (!loading_era && now_ms() - started_ms > CONNECTION_TIMEOUT_MS) {
        finish();
        if (active) {
            return; // a rift transfer holds the screen; its own end hides it
        }
        if (Game* game = get_tree()->find<Game>()) {
            game->say(last_authentication_error.empty() ? TIMED_OUT : last_authentication_error);
        }
    }
}
