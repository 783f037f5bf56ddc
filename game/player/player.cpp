// QNPlayer — entering the tree, the pose action bits, the heading helpers, the state the step's gates read, and
// the input surface.
#include "game/player/player.h"

#include <algorithm>
#include <cmath>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/ui/gui.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v73_platform.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/creatures/magic.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v8_combat.h"
#include "game/online/v36_coop_standin.h"
#include "game/player/v29_jump.h"
#include "game/ui/ui.h"
#include "game/vehicles/v33_vehicle_tables.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

constexpr float FLOOR_SNAP = 0.38f;
constexpr float FLOOR_MAX_DEGREES = 48.0f;
constexpr float CAMERA_FOV = 69.0f;
constexpr float CAMERA_NEAR = 0.08f;
constexpr float CAMERA_FAR_MOBILE = 320.0f;
constexpr float CAMERA_FAR = 500.0f;

} // namespace

// Processing is switched on at each entry, but the parts are made once: without the flag, leaving
// and re-entering the tree would add a second capsule, figure and camera.
void QNPlayer::_enter_tree() {
    CharacterBody3D::_enter_tree();
    set_physics_process(true);
    set_process_input(true);
    if (parts_made_) {
        return;
    }
    parts_made_ = true;
    legendary = add_new<QNV8Combat>();
    set_collision_layer(BODY_LAYER);
    set_collision_mask(BODY_MASK);
    floor_snap_length = FLOOR_SNAP;
    // The limit is held in radians: 48 degrees become about 0.838.
    floor_max_angle = glm::radians(FLOOR_MAX_DEGREES);
    floor_stop_on_slope = true;
    // The capsule's height is its full length; the origin stays at the feet.
    auto* shape =
        add_new<engine::CollisionShape3D>("Capsule", std::make_shared<engine::CapsuleShape3D>(RADIUS, HEIGHT));
    // Half the height is 0.925, so with the centre at 0.96 the capsule spans 0.035 to 1.885 above
    // the feet.
    shape->set_position({0.0f, CENTRE, 0.0f});
    const Game* g = game();
    // Without a game, or with any other saved value, the figure is the male one.
    model = QNAvatar::create(this, false, g != nullptr && engine::text_field(g->state, "gender") == "female");
    auto* view = add_new<engine::Camera3D>();
    view->name = "Camera";
    // The camera is a child of the body but does not inherit its transform, so it is placed in
    // world space and does not turn with the body.
    view->set_as_top_level(true);
    view->fov = CAMERA_FOV;
    view->near = CAMERA_NEAR;
    view->far = V73Platform::is_mobile() ? CAMERA_FAR_MOBILE : CAMERA_FAR;
    view->make_current();
    camera = view;
    // Dresses the figure from the save, so it has to follow the creation of model.
    refresh_cosmetics();
    auto* staff = add_new<QNMagic>();
    staff->player = this;
    magic = staff;
    red_magic = add_new<QNV11Magic>();
    update_camera(1.0);
    // Whoever adds the body places it afterwards: the first step's placement snaps to where it really stands.
    camera_ready = false;
}

// Packs the states into one integer. A swing at combo step 2 in the air gives 1 + (2 << 3) + 128 =
// 145.
int QNPlayer::pose_action() const {
    int bits = 0;
    if (attack_timer > 0.0f) {
        // The clamp keeps the combo step inside its two bits: a combo of 5 is sent as 3, and no
        // value can spill into the swim bit at 32.
        bits |= POSE_ATTACK | ((std::clamp(combo, 0, 3) & 3) << POSE_COMBO_SHIFT);
    }
    if (blocking) {
        bits |= POSE_BLOCK;
    }
    if (dodge_timer > 0.0f) {
        bits |= POSE_DODGE;
    }
    if (swimming) {
        bits |= POSE_SWIM;
    }
    if (aiming) {
        bits |= POSE_AIM;
    }
    // A swimmer is off the floor too, so swimming is excluded here to keep the two poses apart.
    if (!is_on_floor() && !swimming) {
        bits |= POSE_AIRBORNE;
    }
    return bits;
}

// Yaw 0 looks along negative z, and a positive pitch looks down. The result has length 1: a pitch
// of 0.26 gives y of about -0.257 and a horizontal part of about 0.966.
glm::vec3 QNPlayer::heading_forward(float yaw, float pitch) {
    return {-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

// Ignores pitch, so it stays level and at right angles to heading_forward: yaw 0 gives +x.
glm::vec3 QNPlayer::heading_right(float yaw) {
    return {std::cos(yaw), 0.0f, -std::sin(yaw)};
}

// Makes easing independent of the step length: two steps of dt cover the same share as one of
// twice dt. A rate of 10 over 1/60 s gives about 0.154; a dt of 0 gives 0, and the share never
// passes 1 for positive input.
float QNPlayer::smoothing(double rate, double dt) {
    return static_cast<float>(1.0 - std::exp(-rate * dt));
}

// Can return null, so the helpers built on it test the result and fall back to a default.
Game* QNPlayer::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNPlayer::world() const {
    const Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

bool QNPlayer::online() const {
    const auto* network = engine::find<V7Network>(*this);
    return network != nullptr && network->active();
}

bool QNPlayer::arena_active() const {
    const auto* arena = engine::find<V10Arena>(*this);
    return arena != nullptr && arena->local_active;
}

// True when at least one of the four courses runs. A course absent from the tree counts as not
// running.
bool QNPlayer::course_active() const {
    const engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return false;
    }
    const auto* obby = tree->find<V23Obby>();
    const auto* sky = tree->find<V25Sky>();
    const auto* escape = tree->find<V30Escape>();
    const auto* school = tree->find<V31School>();
    return (obby != nullptr && obby->active) || (sky != nullptr && sky->active) ||
           (escape != nullptr && escape->active) || (school != nullptr && school->active);
}

// The tag holds a deadline on the millisecond clock, not a flag. The pause ends by itself once the
// clock reaches it, even if the tag is never removed.
bool QNPlayer::arena_dead() const {
    return has_meta("v65_arena_dead_until") &&
           static_cast<double>(now_ms()) < engine::to_float(get_meta("v65_arena_dead_until"), 0.0);
}

bool QNPlayer::lifting() const {
    return has_meta("v33_lifting") && engine::to_bool(get_meta("v33_lifting"));
}

bool QNPlayer::climbing() const {
    return has_meta("v16_climbing") && engine::to_bool(get_meta("v16_climbing"));
}

bool QNPlayer::coop_downed() const {
    const auto* coop = engine::find<V36Coop>(*this);
    return coop != nullptr && coop->local_downed();
}

// Gives 0 outside the tree, so times taken there must not be compared with real ticks.
int64_t QNPlayer::now_ms() const {
    return get_tree() != nullptr ? get_tree()->clock().ticks_msec() : 0;
}

double QNPlayer::world_time() const {
    const Game* g = game();
    return g != nullptr ? engine::float_field(g->state, "world_time") : 0.0;
}

std::string QNPlayer::weapon() const {
    const Game* g = game();
    return g != nullptr ? engine::text_field(g->state, "weapon", "sword") : "sword";
}

std::string QNPlayer::map_key() const {
    return get_tree() != nullptr ? QNV42Surface::current_map(*get_tree()) : "world";
}

bool QNPlayer::on_era_sea() const {
    const Game* g = game();
    return g != nullptr && eras::current(g->state) == 4 && QNV37Vehicles::sea(glm::dvec3(position()));
}

// The gate for acting on input: closed before the game starts, while it is paused, when the player
// is dead and during a rift transition. Without a rift service, the transition does not count.
bool QNPlayer::input_open() const {
    const Game* g = game();
    if (g == nullptr || !g->started || g->paused || dead) {
        return false;
    }
    const auto* rifts = get_tree()->find<V47Rifts>();
    return rifts == nullptr || !rifts->transition_in_progress;
}

// The order matters: copied touches and clicks taken by the interface drop out first, then
// releases are handled, and only then does input_open decide about the rest.
void QNPlayer::_input(const engine::InputEvent& event) {
    // The platform copies every touch as a left mouse button (device −1); the interface routes the touch itself,
    // so the copy must not also attack or turn the view behind a HUD tap.
    if ((event.kind == engine::InputKind::MouseButton || event.kind == engine::InputKind::MouseMotion) &&
        event.device < 0) {
        return;
    }
    // A click on an interface button is the button's, not an attack or a placement behind it.
    if (event.kind == engine::InputKind::MouseButton && event.pressed) {
        if (engine::Gui* gui = get_tree()->find<engine::Gui>(); gui != nullptr && gui->taken(event)) {
            return;
        }
    }
    // A release always counts, so a drag or a guard held when input closed ends when the button comes up.
    if (!event.pressed && event.kind == engine::InputKind::MouseButton && event.index == engine::MOUSE_RIGHT) {
        dragging = false;
        return;
    }
    // Handled ahead of the gate, so the guard also drops when C comes up during a pause or after
    // death.
    if (!event.pressed && event.kind == engine::InputKind::Key && event.physical_key == engine::KEY_C) {
        set_block(false);
        return;
    }
    if (!input_open()) {
        return;
    }
    const auto* platform = get_tree()->find<V73Platform>();
    // Without a platform node a mouse is assumed. Where there is none, buttons and motion are
    // ignored, but keys still work.
    const bool mouse = platform == nullptr || platform->has_mouse();
    switch (event.kind) {
    case engine::InputKind::MouseButton:
        if (!mouse) {
            return;
        }
        if (event.index == engine::MOUSE_RIGHT) {
            dragging = event.pressed;
        } else if (event.index == engine::MOUSE_LEFT && event.pressed) {
            QNWorld* w = world();
            // In building mode the left click places the piece instead of starting a light attack.
            if (w != nullptr && w->building) {
                w->place_building();
            } else {
                attack(false);
            }
        }
        return;
    case engine::InputKind::MouseMotion:
        // The view turns only while the right button is held; dragging carries that state from the
        // button events to the motion events.
        if (mouse && dragging) {
            look(event.relative);
        }
        return;
    case engine::InputKind::Key:
        press(event);
        return;
    default:
        return;
    }
}

// Keys by physical position. The guard follows C even on repeat; every other key acts once per press.
void QNPlayer::press(const engine::InputEvent& event) {
    if (event.physical_key == engine::KEY_C) {
        // Comes before the repeat filter below, so holding C calls set_block again with each
        // repeat. From _input only presses arrive here, as it handles the release itself.
        set_block(event.pressed);
        return;
    }
    if (!event.pressed || event.echo) {
        return;
    }
    // The key cases use g without a test because _input calls this only after input_open, which
    // requires a game. Any other caller has to ensure the same. The world can still be null, so
    // its cases test it.
    Game* g = game();
    QNWorld* w = world();
    switch (event.physical_key) {
    case engine::KEY_SPACE:
        // Only files a jump request; the jump itself is not carried out here.
        QNV29Jump::request(*this);
        break;
    case engine::KEY_E:
        if (w != nullptr) {
            w->interact();
        }
        break;
    case engine::KEY_B:
        if (w != nullptr) {
            w->toggle_building();
        }
        break;
    case engine::KEY_R:
        if (w != nullptr) {
            w->rotate_building();
        }
        break;
    case engine::KEY_X:
        if (w != nullptr) {
            w->remove_building();
        }
        break;
    case engine::KEY_Q:
        dodge();
        break;
    case engine::KEY_F:
        g->use_food();
        break;
    case engine::KEY_V:
        // The heavy attack; the left mouse button starts the light one.
        attack(true);
        break;
    case engine::KEY_TAB:
        g->cycle_weapon();
        break;
    default:
        break;
    }
}
