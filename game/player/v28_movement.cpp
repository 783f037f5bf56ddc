/*
 * Gates a player's movement around a course by the status in the local run record. run() picks the
 * record by the current map, and nothing is cached, so every question looks it up again. "waiting"
 * turns on the pad guard, the ready request and its button, while "countdown" and "eliminated"
 * lock the body. The guard and other teleports rely on reset_pose() to drop the motion and pose
 * left from before.
 */
#include "game/player/v28_movement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "game/core/game.h"
#include "game/courses/v23_content_standin.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_content_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_content_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/creatures/v102_combat.h"
#include "game/online/v9_world.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v31_motion.h"
#include "game/ui/ui.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/v42_surface.h"

namespace QNV28Movement {
namespace {

// The fallback "world" matches no course, so run() answers with an empty record when there is no
// tree.
std::string map_key() {
    const engine::SceneTree* tree = engine::SceneTree::current();
    return tree != nullptr ? QNV42Surface::current_map(*tree) : "world";
}

// A missing course node gives an empty object rather than null, so callers can read fields without
// a check.
template <typename Course> engine::Variant local_run_of() {
    const auto* course = engine::find<Course>();
    return course != nullptr ? course->local_run() : engine::Variant::object();
}

std::string status() {
    return engine::text_field(run(), "status");
}

// Point 0 of the current course's layout.
glm::vec3 start_pad(const std::string& map) {
    // "lava" has no branch and takes the last return. lobby_guard() asks only during a waiting
    // run, so other map names do not get here.
    if (map == "school") {
        return QNV31SchoolContent::point(0);
    }
    if (map == "escape") {
        return QNV30EscapeContent::point(0);
    }
    if (map == "sky") {
        return QNV25SkyContent::point(0);
    }
    return QNV23Content::point(0);
}

void straighten(engine::Node3D* node) {
    if (node != nullptr) {
        node->set_rotation(glm::vec3(0.0f));
    }
}

void stand_model(QNPlayer& p) {
    AvatarModel& m = p.model;
    engine::Node3D* rig = m.rig.get();
    // Without a rig the whole pose is left alone, socket and animation included.
    if (rig == nullptr) {
        return;
    }
    glm::vec3 r = rig->rotation();
    // Only the roll is cleared; the rig keeps its heading and pitch.
    r.z = 0.0f;
    rig->set_rotation(r);
    if (engine::Node3D* hips = m.hips.get()) {
        // Restores the standing height after poses that lower the hips, such as swim_pose(), which
        // sets 0.72.
        hips->set_position({hips->position().x, 0.97f, hips->position().z});
    }
    straighten(m.hips.get());
    straighten(m.torso.get());
    for (const auto* pair : {&m.legs, &m.knees, &m.arms, &m.elbows}) {
        for (const auto& joint : *pair) {
            straighten(joint.get());
        }
    }
    if (engine::Node3D* socket = m.socket.get()) {
        socket->set_rotation(QNV102Combat::GRIP);
    }
    const Game* g = engine::find<Game>(p);
    // Runs after the joints are zeroed so that the idle pose starts from a neutral body. The
    // weapon is "sword" both without a Game and without the field.
    QNAvatar::animate(m, 0.0f, 0.0f, -1.0f, 0, false, false,
                      g != nullptr ? engine::text_field(g->state, "weapon", "sword") : "sword");
    QNHumanoid::sync(m);
}

engine::Button* ready_button(QNUI& ui) {
    engine::Control* hud = ui.hud.get();
    if (hud == nullptr) {
        return nullptr;
    }
    // hud() comes through here every frame, so the button is looked up by name first and made only
    // once.
    if (auto* found = dynamic_cast<engine::Button*>(hud->find_child(READY_NODE, false))) {
        return found;
    }
    // The callback captures nothing; ready() finds the map and ledger at the moment of the press.
    engine::Button* made = ui.button(
        hud, "SUNT GATA • START", [] { ready(); }, {BUTTON_WIDTH, BUTTON_HEIGHT}, true);
    if (made != nullptr) {
        // The lookup above depends on this name; without it each frame would add another button.
        made->name = READY_NODE;
        ui.set_meta("v28_ready", READY_NODE);
    }
    return made;
}

} // namespace

engine::Variant run() {
    const std::string map = map_key();
    if (map == "school") {
        return local_run_of<V31School>();
    }
    if (map == "sky") {
        return local_run_of<V25Sky>();
    }
    if (map == "lava") {
        return local_run_of<V23Obby>();
    }
    if (map == "escape") {
        return local_run_of<V30Escape>();
    }
    return engine::Variant::object();
}

// A waiting player is not locked, only kept near the pad by lobby_guard(); an empty record does
// not lock either.
bool locked() {
    const std::string now = status();
    return now == "countdown" || now == "eliminated";
}

void lobby_guard(QNPlayer& player) {
    if (status() != "waiting") {
        return;
    }
    const std::string map = map_key();
    const glm::vec3 pad = start_pad(map);
    const glm::vec3 at = player.global_position();
    const float across = map == "sky" ? SKY_PAD_Z : PAD_Z;
    // There is no upper limit, so jumping on the pad is fine. A player 3 off along z is sent back
    // on the sky map, where the limit is 2.3, but stays on the others, where it is 8.
    if (at.y < pad.y - PAD_BELOW || std::abs(at.x - pad.x) > PAD_X || std::abs(at.z - pad.z) > across) {
        player.set_global_position(pad + glm::vec3(0.0f, 0.08f, 0.0f));
        player.force_update_transform();
        // Clears the velocity too, so a fall does not go on from the pad.
        reset_pose(player);
    }
}

void ready() {
    // Asked again here because the status may have changed since the button was last drawn.
    if (status() != "waiting") {
        return;
    }
    auto* ledger = engine::find<V9World>();
    if (ledger == nullptr) {
        return;
    }
    const std::string map = map_key();
    // Only the four courses in run() can be waiting, so the last choice stands for "lava".
    ledger->request(map == "school"   ? "v31_school_ready"
                    : map == "escape" ? "v30_escape_ready"
                    : map == "sky"    ? "v25_sky_ready"
                                      : "v24_ready");
}

void hud(QNUI& ui) {
    engine::Button* button = ready_button(ui);
    if (button == nullptr) {
        return;
    }
    // The hud needs no check: ready_button() returns null without one.
    const float width = ui.hud->get_size().x;
    float top = BUTTON_TOP;
    if (engine::Panel* quest = ui.quest_panel.get()) {
        // A quest panel ending at 160 pushes the button to 168; one ending at 120 leaves it at
        // BUTTON_TOP, 145.
        top = std::max(top, quest->get_rect().end().y + 8.0f);
    }
    QNUI::set_rect(button, {(width - BUTTON_WIDTH) / 2.0f, top}, {BUTTON_WIDTH, BUTTON_HEIGHT});
    const Game* g = engine::find<Game>(ui);
    const engine::Variant record = run();
    button->set_visible(g != nullptr && g->started && !g->paused && engine::text_field(record, "status") == "waiting");
    button->set_text(engine::bool_field(record, "ready") ? "GATA ✓ • AȘTEAPTĂ ECHIPA" : "SUNT GATA • START");
    const auto* ledger = engine::find<V9World>(ui);
    // A request still pending in the ledger disables the button, so a second press cannot send
    // another.
    button->set_disabled(ledger != nullptr && !ledger->pending.is_null());
}

// Does not move the player; callers set the position themselves. It also clears dead, so a dead
// player comes back alive.
void reset_pose(QNPlayer& player) {
    QNV46Elevator::clear_local(player);
    QNV46Elevator::reset_fall(player);
    QNV31Motion::reset(player);
    player.velocity = glm::vec3(0.0f);
    player.dead = false;
    player.mantle_time = player.attack_timer = player.attack_elapsed = 0.0f;
    player.jump_buffer = player.coyote_time = player.dodge_timer = 0.0f;
    player.hit_pending = player.attack_buffer = player.jump_requested = player.sliding = false;
    player.blocking = player.aiming = player.swimming = player.camera_ready = player.previous_floor = false;
    // Dropping "v16_climbing" takes the player off a ladder, so the old climb does not pull the
    // body back.
    for (const char* tag : {"v25_knock", "v16_climbing", "v16_web_until", "v46_elevator_jump"}) {
        player.remove_meta(tag);
    }
    stand_model(player);
    const Game* g = engine::find<Game>(player);
    auto* ui = g != nullptr ? dynamic_cast<QNUI*>(g->ui.get()) : nullptr;
    // Reads the stick afresh so that a finger still holding it keeps steering after the teleport;
    // when paused or without a UI the input is zero.
    player.touch_move = ui != nullptr && !g->paused ? ui->stick_vector() : glm::vec2(0.0f);
}

} // namespace QNV28Movement
