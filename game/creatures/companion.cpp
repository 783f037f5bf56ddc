// QNCompanionBody — the slot's shared contract and steps; QNCompanion — the pet's setup, its ten-part step (down
// time, goal, prey and bite, leash, route, stuck, pose, loot, label) and the damage it takes.
#include "game/creatures/companion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/finite.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/creatures/academy_text.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/creatures/hazards.h"
#include "game/creatures/v50_companions.h"
#include "game/creatures/wildlife.h"
#include "game/geometry/visual.h"
#include "game/items/v151_progress.h"
#include "game/items/v16_pets.h"
#include "game/items/v19_progress.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/world.h"

using creature_ground::flat;
using creature_ground::flat_direction;

namespace {

// The ray mask clear_line uses: it holds only the world layer, so neither the player nor other
// creatures block a bite. It has the same value as BODY_MASK and must follow the world layer if
// that ever moves.
constexpr uint32_t WORLD_ONLY = 1;
constexpr float CAPSULE_RADIUS = 0.23f;
constexpr float CAPSULE_HEIGHT = 0.65f;
constexpr float CAPSULE_CENTRE = 0.34f;
constexpr float FLOOR_SNAP = 0.65f;
constexpr glm::vec3 LABEL_AT{0.0f, 1.1f, 0.0f};
constexpr int LABEL_FONT = 18;
constexpr float LABEL_PIXEL = 0.006f;
const engine::Color LABEL_COLOR = engine::Color::hex("93f1ce");
const engine::Color BITE_COLOR = engine::Color::hex("88eacc");
constexpr int BITE_BURST = 3;
constexpr float BITE_FROM = 0.6f;
constexpr float BITE_TO = 0.7f;
// Beside and behind the player; where the pet comes back, jumps when leashed and when stuck.
constexpr float GOAL_RIGHT = 1.5f;
constexpr float GOAL_BACK = 1.6f;
constexpr glm::vec3 RETURN_OFFSET{1.0f, 0.4f, 1.0f};
constexpr float LEASH_RIGHT = 1.5f;
constexpr float STUCK_BACK = 1.7f;
constexpr float JUMP_LIFT = 0.4f;
// The route: asked again this often while farther than STOP from the goal; a point this near is passed.
constexpr double STOP = 1.4;
constexpr double PATH_SECONDS = 0.45;
constexpr double PASSED = 0.6;
constexpr double TURN_RATE = 9.0;
constexpr double GRAVITY = 20.0;
constexpr double STUCK_MOVE = 0.015;
constexpr double STUCK_GOAL = 4.0;
// Gait.
constexpr float GAIT_RATE = 11.0f;
constexpr float GAIT_FULL = 4.0f;
constexpr float LEG_SWING = 0.4f;
constexpr float WING_RATE = 6.0f;
constexpr float WING_FLAP = 0.25f;
// Loot: one tenth of a second in every 0.8 s.
constexpr int LOOT_TENTHS = 8;
// Bags stored farther out than this are damaged rows.
constexpr double LOOT_POSITION_LIMIT = 1.0e6;
constexpr float PREVIEW_SCALE_FURRED = 0.56f;
constexpr float PREVIEW_SCALE_ROBOT = 0.43f;
constexpr float PREVIEW_SCALE_OTHER = 0.36f;

// The 20 seconds are written into the text, so it has to change together with DOWN_SECONDS.
const std::string DOWN_TEXT = "Companionul se reface și revine în 20 de secunde.";
const std::string RECOVERING_LABEL = "Companion: refacere %d s";
const std::string LEVEL_LABEL = "%s • Nv.%d • %d / %d";

// Decides both the builder in build_body and the scale in model_scale, so a kind added here must
// be one that QNWildlife can create.
bool furred(const std::string& kind) {
    return kind == "tiger" || kind == "dog";
}

// The angle from a to b, in -pi..pi.
float angle_to(float a, float b) {
    // The remainder picks the short way round: from 3 to -3 the difference is -6, which becomes
    // about 0.283 rather than almost a full turn back.
    return std::remainder(b - a, glm::two_pi<float>());
}

// Cuts toward zero, so a health of 0.6 reads as 0 on the label although the pet is still up.
// Callers that must not show 0 round up first.
int64_t whole(double value) {
    return static_cast<int64_t>(value);
}

} // namespace

// ------------------------------------------------------------------------------------------------ the contract

Game* QNCompanionBody::game() const {
    return game_context::game_of(*this);
}

QNWorld* QNCompanionBody::world() const {
    Game* g = game();
    return g != nullptr ? QNWorld::of(*g) : nullptr;
}

// A null result is the normal way to say "do nothing this step"; callers need no separate test for
// pause, start or the player's death.
QNPlayer* QNCompanionBody::leader() const {
    const Game* g = game();
    QNWorld* w = world();
    QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (g == nullptr || !g->started || g->paused || p == nullptr || p->dead) {
        return nullptr;
    }
    return p;
}

// Takes the rig's x axis in world space and uses the yaw only when there is no rig. Normalizing
// removes the rig's scale; a nearly vertical axis has no usable flat part, so world +x stands in
// for it instead of a division by zero.
glm::vec3 QNCompanionBody::right_of(const QNPlayer& p) {
    const engine::Node3D* rig = p.model.rig.get();
    const glm::vec3 axis =
        rig != nullptr ? rig->global_transform().basis * glm::vec3(1.0f, 0.0f, 0.0f) : QNPlayer::heading_right(p.yaw);
    const glm::vec3 d = flat(axis);
    return glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(1.0f, 0.0f, 0.0f);
}

// Built from right_of, so it shares its unit length and its fallback: a right of (1, 0, 0) gives a
// back of (0, 0, 1).
glm::vec3 QNCompanionBody::back_of(const QNPlayer& p) {
    const glm::vec3 r = right_of(p);
    // Models face -z with +x on their right, so the back is +z: the right turned a quarter about the vertical.
    return {-r.z, 0.0f, r.x};
}

// Hits taken while down are dropped, so they cannot restart the countdown. A negative amount
// counts as 0 and cannot heal; with 0.0 as the first argument of std::max, a NaN amount becomes 0
// as well.
void QNCompanionBody::take_damage(double amount) {
    if (down()) {
        return;
    }
    health = std::max(0.0, health - std::max(0.0, amount));
    if (health <= 0.0) {
        recovering = DOWN_SECONDS;
    }
}

// Also returns true on the step in which the countdown ends, so the caller skips its normal work
// once more and resumes on the next step. A caller that needs to know whether the companion is
// still down must ask down() afterwards.
bool QNCompanionBody::recover(double dt, const std::function<glm::vec3()>& back_at) {
    if (!down()) {
        return false;
    }
    recovering = std::max(0.0, recovering - dt);
    // take_damage only starts the countdown; the body is hidden here, on the next step, and again
    // on each later one.
    show_body(false);
    if (recovering <= 0.0) {
        health = max_health();
        show_body(true);
        velocity = glm::vec3(0.0f);
        // back_at is called only now, so the companion appears beside the player's present
        // position and not where the player stood when it fell.
        set_global_position(back_at());
    }
    return true;
}

// Without a physics space nothing can block the line, so it counts as clear.
bool QNCompanionBody::clear_line(const glm::vec3& from, const glm::vec3& to) const {
    engine::PhysicsSpace* space = get_space();
    return space == nullptr || !space->intersect_ray(from, to, WORLD_ONLY, {this}).hit;
}

// Called on every step, so the text is handed to Localization only when it differs from the source
// text already kept for this label.
void QNCompanionBody::set_label(const std::string& text) {
    engine::Label3D* label = title.get();
    if (label == nullptr) {
        return;
    }
    auto* localization = engine::find<Localization>(*this);
    if (localization == nullptr) {
        label->text = text;
    } else if (localization->source_text(label) != text) {
        localization->set_text(label, text);
    }
}

glm::vec3 QNCompanionBody::safe_point(const glm::vec3& p) const {
    const QNWorld* w = world();
    return w != nullptr ? w->safe_position(p) : p;
}

// A heading with no flat part leaves the rig as it is, so a standing companion keeps its last
// facing.
void QNCompanionBody::turn_rig(engine::Node3D* rig, const glm::vec3& heading, double factor) {
    const glm::vec3 d = flat_direction(glm::vec3(0.0f), heading);
    if (rig == nullptr || d == glm::vec3(0.0f)) {
        return;
    }
    glm::vec3 rot = rig->rotation();
    // Models face -z, hence the negated components: a heading of -z gives yaw 0 and +x gives
    // -pi/2. With move's rate of 9 a step of 1/60 s closes 0.15 of the remaining angle; a step of
    // 0.2 s would ask for 1.8, and the clamp stops it from overshooting.
    rot.y += angle_to(rot.y, std::atan2(-d.x, -d.z)) * static_cast<float>(std::clamp(factor, 0.0, 1.0));
    rig->set_rotation(rot);
}

// ----------------------------------------------------------------------------------------------------- the pet

bool QNCompanion::tame(const std::string& kind) {
    return kind == "deer" || kind == "triceratops" || kind == "cat" || kind == "dog" || kind == "bison";
}

float QNCompanion::model_scale(const std::string& kind) {
    return furred(kind) ? PREVIEW_SCALE_FURRED : kind == "robot" ? PREVIEW_SCALE_ROBOT : PREVIEW_SCALE_OTHER;
}

// Furred kinds come complete from QNWildlife; the others are built by QNDetail and need the
// separate texture pass. No scale is applied here, so each caller sets its own on the rig.
AnimalModel QNCompanion::build_body(engine::Node* parent, const std::string& kind) {
    if (furred(kind)) {
        return QNWildlife::create(parent, kind);
    }
    AnimalModel body = QNDetail::animal(parent, kind);
    QNHazards::texture_animal(body.rig.get(), kind);
    return body;
}

int QNCompanion::level() const {
    const Game* g = game();
    return g != nullptr ? QNV16Progress::level(*g, kind) : 1;
}

double QNCompanion::max_health() const {
    const Game* g = game();
    return g != nullptr ? QNV16Progress::health(*g, kind) : 80.0;
}

// With "pet_master" active a bite of 10 becomes 13; without a game the bite does nothing.
double QNCompanion::bite_damage() const {
    const Game* g = game();
    if (g == nullptr) {
        return 0.0;
    }
    const double bite = QNV16Progress::damage(*g, kind);
    return QNV19Progress::active(*g, "pet_master") ? bite * PET_MASTER_BITE : bite;
}

void QNCompanion::take_damage(double amount) {
    // Read before the base call, which may change it: the message belongs to the moment of going
    // down, not to hits that arrive later.
    const bool was_down = down();
    QNCompanionBody::take_damage(amount);
    if (!was_down && down()) {
        if (Game* g = game()) {
            g->say(DOWN_TEXT);
        }
    }
}

std::string QNCompanion::display_name() const {
    return QNV151Progress::pet_name(kind);
}

// The kind must be set before the node enters the scene, because health, body, scale and label are
// all derived from it here. A second entry stops at set_up_, which keeps the current health and
// avoids a second capsule, model and label.
void QNCompanion::_ready() {
    CharacterBody3D::_ready();
    if (set_up_) {
        return;
    }
    set_up_ = true;
    health = max_health();
    set_collision_layer(BODY_LAYER);
    set_collision_mask(BODY_MASK);
    floor_snap_length = FLOOR_SNAP;
    auto* shape = add_new<engine::CollisionShape3D>(
        "Capsule", std::make_shared<engine::CapsuleShape3D>(CAPSULE_RADIUS, CAPSULE_HEIGHT));
    shape->set_position({0.0f, CAPSULE_CENTRE, 0.0f});
    model = build_body(this, kind);
    if (engine::Node3D* rig = model.rig.get()) {
        rig->set_scale(glm::vec3(model_scale(kind)));
    }
    const Game* g = game();
    const int variant =
        g != nullptr ? static_cast<int>(engine::clamped_int(
                           engine::field(engine::field(g->state, "flags"), QNV50Companions::VARIANT_FLAG), 0, 1, 0))
                     : 0;
    QNV50Companions::decorate(model, kind, variant);
    engine::Label3D* label = QNVisual::label(this, display_name(), LABEL_AT, LABEL_COLOR, LABEL_FONT);
    label->pixel_size = LABEL_PIXEL;
    title = label;
    // unstick compares against this, so it starts at the spawn point.
    last = global_position();
    set_physics_process(true);
}

// Hides only the rig; the label stays visible to show the countdown.
void QNCompanion::show_body(bool shown) {
    if (engine::Node3D* rig = model.rig.get()) {
        rig->set_visible(shown);
    }
}

// Without a leader the whole step is skipped, so pausing or the player's death also freezes the
// recovery countdown, the cooldown and the animation clock.
void QNCompanion::_physics_process(double delta) {
    if (QNPlayer* p = leader(); p != nullptr && set_up_) {
        step(*p, delta);
    }
}

// The order matters: recovery ends the step early, the leash is checked before moving, and unstick
// runs after the move because it measures what the move achieved.
void QNCompanion::step(QNPlayer& p, double dt) {
    clock += dt;
    // These timers run below 0 freely, since their users only test the sign. They also run while
    // the pet is down, so it can usually bite at once on its return.
    cooldown -= dt;
    path_clock -= dt;
    const glm::vec3 at = p.global_position();
    if (recover(dt, [&at] { return at + RETURN_OFFSET; })) {
        if (down()) {
            // Rounding up shows 20 for 19.98 and 1 for 0.02, so the label never reads 0 while the
            // pet is down.
            set_label(academy_text::fill(RECOVERING_LABEL, whole(std::ceil(recovering))));
        }
        return;
    }
    const glm::vec3 right = right_of(p);
    glm::vec3 goal = at + right * GOAL_RIGHT + back_of(p) * GOAL_BACK;
    if (QNCreature* target = prey(p)) {
        // The position is copied before the bite, so nothing reads the target after it has been
        // hit.
        goal = target->global_position();
        bite(*target);
    }
    // Measured from the player even during a chase. The goal is a world position and stays valid
    // after the jump.
    if (glm::distance(global_position(), at) > LEASH) {
        set_global_position(safe_point(at + right * LEASH_RIGHT + glm::vec3(0.0f, JUMP_LIFT, 0.0f)));
        velocity = glm::vec3(0.0f);
    }
    move(goal, dt);
    unstick(p, goal, dt);
    pose(glm::length(flat(velocity)));
    fetch_loot();
    set_label(academy_text::fill(LEVEL_LABEL, display_name(), static_cast<int64_t>(level()), whole(health),
                                 whole(max_health())));
}

// Picks the creature nearest the pet, but only among those close enough to the player: one 5 away
// from the pet and 14 from the player loses to one at 8 and 12. Since PREY_PLAYER_RANGE is below
// LEASH, a chase does not by itself lead to the leash.
QNCreature* QNCompanion::prey(const QNPlayer& p) const {
    const QNWorld* w = world();
    if (w == nullptr) {
        return nullptr;
    }
    const glm::vec3 at = global_position();
    const glm::vec3 player_at = p.global_position();
    QNCreature* best = nullptr;
    // Starts as the range limit and then holds the best distance, so one comparison does both
    // jobs. On a tie the earlier entry stays.
    double nearest = PREY_RANGE;
    for (const auto& ref : w->enemies) {
        QNCreature* c = QNCreature::live(ref.get());
        if (c == nullptr || (tame(c->kind) && !c->aggro)) {
            continue;
        }
        const glm::vec3 there = c->global_position();
        const double d = glm::distance(there, at);
        if (d < nearest && glm::distance(there, player_at) < PREY_PLAYER_RANGE) {
            nearest = d;
            best = c;
        }
    }
    return best;
}

void QNCompanion::bite(QNCreature& target) {
    const glm::vec3 at = global_position();
    const glm::vec3 there = target.global_position();
    // The ray is the costliest test and comes last, cast only when the target is in reach and the
    // cooldown is over. A blocked bite leaves the cooldown untouched and is tried again on the
    // next step.
    if (glm::distance(there, at) >= BITE_REACH || cooldown > 0.0 ||
        !clear_line(at + glm::vec3(0.0f, BITE_FROM, 0.0f), there + glm::vec3(0.0f, BITE_TO, 0.0f))) {
        return;
    }
    cooldown = BITE_COOLDOWN;
    target.pet_threat = THREAT_SECONDS;
    target.hit(bite_damage());
    if (QNWorld* w = world()) {
        w->burst(there + glm::vec3(0.0f, BITE_TO, 0.0f), BITE_COLOR, BITE_BURST);
    }
}

// Steers only in the horizontal plane; within STOP the flat velocity is 0 and the pet stands,
// still subject to gravity.
void QNCompanion::move(const glm::vec3& goal, double dt) {
    const glm::vec3 at = global_position();
    glm::vec3 v(0.0f);
    // STOP (1.4) must stay below BITE_REACH (2.0), or the pet would halt beside its prey without
    // being able to bite it.
    if (glm::length(flat(goal - at)) > STOP) {
        if (path_clock <= 0.0) {
            path_clock = PATH_SECONDS;
            if (QNWorld* w = world()) {
                route = w->route(at, goal);
            }
        }
        // The first point counts as already reached and the second as the next one. With points at
        // 0, 0.5 and 3 ahead, the first is dropped and the pet heads for the one at 3; once fewer
        // than two remain it goes straight for the goal.
        while (route.size() >= 2 && glm::length(flat(route[1] - at)) < PASSED) {
            route.erase(route.begin());
        }
        const glm::vec3 toward = route.size() >= 2 ? route[1] : goal;
        v = flat_direction(at, toward) * static_cast<float>(SPEED);
        turn_rig(model.rig.get(), v, dt * TURN_RATE);
    }
    // Carries the fall speed over from the last step; starting from 0 each time, a falling pet
    // would never gain speed.
    v.y = velocity.y - static_cast<float>(GRAVITY * dt);
    velocity = v;
    move_and_slide();
}

// Standing still counts as stuck only while the goal is more than 4 away, so a pet waiting beside
// the player is left alone. The time must be unbroken: a single step with enough movement resets
// it.
void QNCompanion::unstick(const QNPlayer& p, const glm::vec3& goal, double dt) {
    const glm::vec3 at = global_position();
    if (glm::distance(at, last) < STUCK_MOVE && glm::distance(goal, at) > STUCK_GOAL) {
        idle_time += dt;
    } else {
        idle_time = 0.0;
    }
    if (idle_time > STUCK_SECONDS) {
        idle_time = 0.0;
        const glm::vec3 behind = p.global_position() + back_of(p) * STUCK_BACK;
        set_global_position(safe_point(behind + glm::vec3(0.0f, JUMP_LIFT, 0.0f)));
        velocity = glm::vec3(0.0f);
    }
    // Read again instead of using at, because the jump above may have moved the pet.
    last = global_position();
}

void QNCompanion::pose(double speed) {
    const float motion = std::min(1.0f, static_cast<float>(speed) / GAIT_FULL);
    const auto t = static_cast<float>(clock);
    if (model.v16) {
        QNV16Wildlife::animate(model, t * GAIT_RATE, motion);
    } else {
        for (size_t i = 0; i < model.legs.size(); ++i) {
            if (engine::Node3D* leg = model.legs[i].get()) {
                glm::vec3 rot = leg->rotation();
                // Adding pi per index puts neighbouring legs in opposite phase.
                rot.x = std::sin(t * GAIT_RATE + static_cast<float>(i) * glm::pi<float>()) * LEG_SWING * motion;
                leg->set_rotation(rot);
            }
        }
    }
    for (size_t i = 0; i < model.wings.size(); ++i) {
        if (engine::Node3D* wing = model.wings[i].get()) {
            glm::vec3 rot = wing->rotation();
            // The first wing is mirrored against the others, and the beat goes on while the pet
            // stands.
            rot.z = std::sin(t * WING_RATE) * WING_FLAP * (i == 0 ? 1.0f : -1.0f);
            wing->set_rotation(rot);
        }
    }
}

void QNCompanion::fetch_loot() {
    Game* g = game();
    QNWorld* w = world();
    // Tenths of a second are counted in groups of eight: clocks from 0.80 to 0.89 give 8 % 8 = 0
    // and pass, 0.90 gives 1 and does not. Each physics step inside the passing tenth may take one
    // bag.
    if (g == nullptr || w == nullptr || whole(clock * 10.0) % LOOT_TENTHS != 0) {
        return;
    }
    const double reach = QNV19Progress::active(*g, "pet_master") ? PET_MASTER_LOOT_REACH : LOOT_REACH;
    const int era = eras::current(g->state);
    const glm::vec3 at = global_position();
    // The first bag in reach only; the state's list changes once it is taken.
    const engine::Variant& bags = engine::field(g->state, "loot");
    if (!bags.is_array()) {
        return;
    }
    // The id is copied out so that collecting can wait until the loop over the state's list has
    // ended.
    std::string first;
    for (const engine::Variant& bag : bags) {
        const std::optional<glm::dvec3> there = engine::finite_vec3(engine::field(bag, "pos"), LOOT_POSITION_LIMIT);
        if (there && engine::int_field(bag, "era", -1) == era && glm::length(flat(glm::vec3(*there) - at)) < reach) {
            first = engine::text_field(bag, "id");
            break;
        }
    }
    if (!first.empty()) {
        w->collect_loot(first, this);
    }
}
