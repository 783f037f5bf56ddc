// QNV28Companion — the gunslinger's figure, his step (down time, target, range bands, leash, movement, stuck,
// attack pose, label), his recruitment and his card.
#include "game/creatures/v28_companion.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/academy_text.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/quests/expansion.h"
#include "game/ui/ui.h"
#include "game/ui/v16_ui.h"
#include "game/world/world.h"

using creature_ground::flat;
using creature_ground::flat_direction;

namespace {

constexpr float CAPSULE_RADIUS = 0.31f;
constexpr float CAPSULE_HEIGHT = 1.85f;
constexpr float CAPSULE_CENTRE = 0.96f;
constexpr float FLOOR_SNAP = 0.4f;
constexpr uint32_t BODY_MASK = 1;
const engine::Color LABEL_COLOR = engine::Color::hex("94e1c1");
constexpr float LABEL_HEIGHT = 2.6f;
constexpr int LABEL_FONT = 18;
const engine::Color VEST_COLOR = engine::Color::hex("35574e");
const engine::Color HAT_COLOR = engine::Color::hex("594530");
const engine::Color PUNCH_COLOR = engine::Color::hex("ebd4a4");
const engine::Color TRACER_COLOR = engine::Color::hex("ffd08b");
const engine::Color MUZZLE_COLOR = engine::Color::hex("ffcc6b");
constexpr int PUNCH_BURST = 4;
constexpr int MUZZLE_BURST = 3;
constexpr float TRACER_WIDTH = 0.05f;
constexpr float EYE_HEIGHT = 1.35f;
constexpr float MUZZLE_HEIGHT = 1.4f;
constexpr float BODY_HEIGHT = 1.0f;
constexpr double THREAT_SECONDS = 3.0;
// Where he follows, comes back and jumps to beside the player.
constexpr float GOAL_BACK = 2.2f;
constexpr float GOAL_RIGHT = 1.4f;
constexpr glm::vec3 RETURN_OFFSET{1.5f, 0.0f, 1.5f};
constexpr float LEASH_RIGHT = 1.6f;
constexpr float STUCK_RIGHT = 1.7f;
constexpr double STOP = 1.0;
constexpr double RUN_BEYOND = 5.0;
constexpr double RUN_SPEED = 8.8;
constexpr double WALK_SPEED = 5.4;
constexpr double TURN_RATE = 8.0;
constexpr double BRAKE = 28.0;
constexpr double GRAVITY = 24.0;
// This is metres per step, not per second: walking at 5.4 m/s with 60 steps a second covers 0.09 m
// a step, well above the limit.
constexpr double STUCK_MOVE = 0.012;
constexpr double STUCK_GOAL = 4.0;
constexpr double ATTACK_RATE = 2.7;
constexpr float GAIT_RATE = 9.0f;
constexpr float PUNCH_ARM = 1.35f;
constexpr float PUNCH_ELBOW = 0.15f;
constexpr float PUNCH_BEND = 0.55f;
constexpr glm::vec2 RECRUIT_SIZE{430.0f, 52.0f};
constexpr int CARD_TITLE_FONT = 21;
constexpr int CARD_TEXT_FONT = 18;

const std::string LABEL_TEXT = "MATEI • COMPANION";
const std::string DOWN_LABEL = "MATEI • refacere %d s";
const std::string FIGHT_LABEL = "MATEI • REVOLVER / PUMNI • %d♥";
const std::string SUMMON_TEXT = "CHEAMĂ-L PE MATEI";
const std::string RECRUIT_BUTTON = "RECRUTEAZĂ-L PE MATEI";

// Both the card's button and recruit itself use this test, so a click made after the era or
// connection changed is still refused.
bool may_recruit(const Game& game) {
    return !game_context::connected(game) && eras::current(game.state) == QNV28Companion::RECRUIT_ERA;
}

bool hostile(const QNCreature& c) {
    // A creature whose definition has no disposition counts as hostile; a peaceful one becomes a
    // target once it has aggro.
    return c.aggro || engine::text_field(c.defn, "disposition", "hostile") == "hostile";
}

} // namespace

bool QNV28Companion::recruit(Game& game) {
    if (!may_recruit(game)) {
        return false;
    }
    engine::Variant& owned = records::list_at(game.state, "companions");
    // Calling him again in the right era must not list him twice, so the kind is added once, while
    // the steps below run each time.
    if (!records::holds(owned, KIND)) {
        owned.push_back(KIND);
    }
    // The choice is written before the spawn and the save: spawn_companion receives just the
    // world, and the save must already contain the new companion.
    game.state["companion"] = KIND;
    if (QNWorld* world = QNWorld::of(game)) {
        QNExpansion::spawn_companion(*world);
    }
    game.save_game(false);
    if (auto* ui = dynamic_cast<QNUI*>(game.ui.get())) {
        ui->clear_modal();
    }
    // Success means that the state was changed. A missing world or interface skips the spawn or
    // the closing of the window without turning this into a failure.
    return true;
}

void QNV28Companion::menu(QNUI& ui) {
    Game* game = game_context::game_of(ui);
    engine::VBoxContainer* body = ui.body.get();
    if (game == nullptr || body == nullptr) {
        return;
    }
    engine::VBoxContainer* card = QNV16UI::card(ui, body);
    ui.label(card, RECRUIT_TITLE, CARD_TITLE_FONT, QNUI::GOLD);
    ui.label(card, RECRUIT_TEXT, CARD_TEXT_FONT);
    const bool owned = records::holds(engine::field(game->state, "companions"), KIND);
    // The button holds a reference to the interface, so the interface must outlive it. The game is
    // looked up again on each click instead of being kept.
    engine::Button* button = ui.button(
        card, owned ? SUMMON_TEXT : RECRUIT_BUTTON,
        [&ui] {
            if (Game* g = game_context::game_of(ui)) {
                recruit(*g);
            }
        },
        RECRUIT_SIZE, true);
    // Owning him does not lift the rule: in another era the summon text is shown, but the button
    // is disabled.
    button->set_disabled(!may_recruit(*game));
}

void QNV28Companion::_ready() {
    CharacterBody3D::_ready();
    // A second _ready would otherwise add another capsule, avatar and label and restore his
    // health.
    if (set_up_) {
        return;
    }
    set_up_ = true;
    health = MAX_HEALTH;
    // He sits on no collision layer, so bodies and queries that search by layer do not find him,
    // while his own mask still lets him collide with layer 1.
    set_collision_layer(0);
    set_collision_mask(BODY_MASK);
    floor_snap_length = FLOOR_SNAP;
    auto* shape = add_new<engine::CollisionShape3D>(
        "Capsule", std::make_shared<engine::CapsuleShape3D>(CAPSULE_RADIUS, CAPSULE_HEIGHT));
    shape->set_position({0.0f, CAPSULE_CENTRE, 0.0f});
    model = QNAvatar::create(this, true);
    QNAvatar::outfit(model, "explorer", false);
    QNAvatar::weapon(model, "v25_revolver");
    if (engine::Node3D* pack = model.pack.get()) {
        pack->hide();
    }
    // The helmet is hidden to leave the head free for the hat, which is built below from a flat
    // brim and a narrower crown.
    if (engine::MeshInstance3D* helmet = model.helmet.get()) {
        helmet->hide();
    }
    QNV14Materials::box(model.torso.get(), {0.0f, 0.16f, 0.13f}, {0.57f, 0.72f, 0.10f}, "linen", VEST_COLOR, false);
    if (engine::Node3D* head = model.head.get()) {
        QNVisual::mesh(head, "cylinder", {0.0f, 0.2f, 0.0f}, {0.62f, 0.06f, 0.56f}, HAT_COLOR);
        QNVisual::mesh(head, "cylinder", {0.0f, 0.29f, 0.0f}, {0.36f, 0.21f, 0.34f}, HAT_COLOR);
    }
    title = QNVisual::label(this, LABEL_TEXT, {0.0f, LABEL_HEIGHT, 0.0f}, LABEL_COLOR, LABEL_FONT);
    // Starting from the real position keeps the first stuck check from comparing against the zero
    // point.
    last_position = global_position();
    set_physics_process(true);
}

void QNV28Companion::show_body(bool shown) {
    // The label hangs on the body and not on the rig, so hiding the rig leaves the recovery
    // countdown readable.
    if (engine::Node3D* rig = model.rig.get()) {
        rig->set_visible(shown);
    }
}

void QNV28Companion::_physics_process(double delta) {
    QNPlayer* p = leader();
    if (p != nullptr && set_up_ && !game_context::online(*this)) {
        step(*p, delta);
    }
}

void QNV28Companion::step(QNPlayer& p, double dt) {
    clock += dt;
    cooldown = std::max(0.0, cooldown - dt);
    const glm::vec3 at = p.global_position();
    // A true result ends the step before any movement or attack. The function passed in gives the
    // place beside the player where he comes back, worked out from the player's position in this
    // step.
    if (recover(dt, [this, &at] { return safe_point(at + RETURN_OFFSET); })) {
        if (down()) {
            // Rounding up shows 0.2 s left as 1 s, so the countdown does not read 0 while time
            // remains.
            set_label(academy_text::fill(DOWN_LABEL, static_cast<int64_t>(std::ceil(recovering))));
        }
        return;
    }
    const glm::vec3 right = right_of(p);
    // Without a target he heads for a spot 2.2 m behind and 1.4 m to the right of the player. A
    // fight replaces this goal with the target's position or his own.
    glm::vec3 goal = at + back_of(p) * GOAL_BACK + right * GOAL_RIGHT;
    QNCreature* foe = target(p);
    if (foe != nullptr) {
        goal = fight(*foe);
    }
    // The leash is checked after the fight so that a distant target cannot hold him away from the
    // player. The goal becomes his new position, otherwise move would send him straight back
    // towards the foe.
    if (glm::distance(global_position(), at) > LEASH) {
        set_global_position(safe_point(at + right * LEASH_RIGHT));
        velocity = glm::vec3(0.0f);
        goal = global_position();
    }
    move(goal, foe != nullptr, dt);
    // This has to follow move, since it compares where he stands now with where the previous step
    // left him. The pose then uses the velocity that the slide left.
    unstick(p, goal, dt);
    pose(glm::length(flat(velocity)) > 0.1f, dt);
    // The fraction is cut off, so 12.7 health is shown as 12.
    set_label(academy_text::fill(FIGHT_LABEL, static_cast<int64_t>(health)));
}

QNCreature* QNV28Companion::target(const QNPlayer& p) const {
    const QNWorld* w = world();
    if (w == nullptr) {
        return nullptr;
    }
    const glm::vec3 at = global_position();
    QNCreature* best = nullptr;
    // Starting at SIGHT makes the same comparison serve as range limit and as search for the
    // nearest: a creature at exactly 15 m is ignored, and of two equally near the first in the
    // list stays.
    double nearest = SIGHT;
    for (const auto& ref : w->enemies) {
        QNCreature* c = QNCreature::live(ref.get());
        if (c == nullptr || !hostile(*c)) {
            continue;
        }
        const double d = glm::distance(c->global_position(), at);
        // The second distance is measured from the player, so he does not pick a foe that is close
        // to him but 18 m or more from the player.
        if (d < nearest && glm::distance(c->global_position(), p.global_position()) < PLAYER_RANGE) {
            nearest = d;
            best = c;
        }
    }
    return best;
}

glm::vec3 QNV28Companion::fight(QNCreature& foe) {
    const glm::vec3 at = global_position();
    const glm::vec3 there = foe.global_position();
    // A share of 1.0 turns him to the foe at once, where move turns him gradually. Move is
    // therefore told not to touch the facing during a fight.
    turn_rig(model.rig.get(), there - at, 1.0);
    const double d = glm::distance(there, at);
    const bool punching = d < PUNCH_REACH;
    // At 3 m he is too far to punch and too near to shoot, so he walks in; at 13 m he walks until
    // he is in shooting range. At 1.9 m he punches and at exactly 4 m he shoots.
    if (!punching && (d < SHOT_MIN || d >= SHOT_MAX)) {
        return there;
    }
    if (cooldown <= 0.0 &&
        clear_line(at + glm::vec3(0.0f, EYE_HEIGHT, 0.0f), there + glm::vec3(0.0f, BODY_HEIGHT, 0.0f))) {
        if (punching) {
            punch(foe);
        } else {
            shoot(foe);
        }
    }
    // Returning his own position makes move brake, so within either attack band he stands still,
    // also while the cooldown runs or the line to the foe is blocked.
    return at;
}

void QNV28Companion::punch(QNCreature& foe) {
    attack_mode = "punch";
    // Zero starts the attack pose; pose advances it and sets it back to -1 when it is over.
    phase = 0.0;
    cooldown = PUNCH_COOLDOWN;
    foe.pet_threat = THREAT_SECONDS;
    // The position is read before the hit, so the burst does not depend on what the hit does to
    // the creature.
    const glm::vec3 body = foe.global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f);
    foe.hit(PUNCH_DAMAGE);
    if (QNWorld* w = world()) {
        w->burst(body, PUNCH_COLOR, PUNCH_BURST);
    }
}

void QNV28Companion::shoot(QNCreature& foe) {
    attack_mode = "shot";
    phase = 0.0;
    cooldown = SHOT_COOLDOWN;
    foe.pet_threat = THREAT_SECONDS;
    const glm::vec3 muzzle = global_position() + glm::vec3(0.0f, MUZZLE_HEIGHT, 0.0f);
    const glm::vec3 body = foe.global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f);
    // Damage is dealt at once and does not wait for a projectile. The tracer and muzzle burst are
    // just for show, so without a zone the shot still counts.
    foe.hit(SHOT_DAMAGE);
    QNWorld* w = world();
    engine::Node3D* zone = w != nullptr ? w->zone.get() : nullptr;
    if (zone == nullptr) {
        return;
    }
    engine::MeshInstance3D* tracer = QNVisual::segment(zone, muzzle, body, TRACER_WIDTH, TRACER_COLOR);
    tracer->name = "V28Tracer";
    tracer->cast_shadow = engine::ShadowCasting::Off;
    engine::Tween::on(*tracer).wait(TRACER_SECONDS).free_when_done(tracer);
    w->burst(muzzle, MUZZLE_COLOR, MUZZLE_BURST);
}

void QNV28Companion::move(const glm::vec3& goal, bool facing, double dt) {
    const glm::vec3 at = global_position();
    const double apart = glm::length(flat(goal - at));
    glm::vec3 v = flat(velocity);
    if (apart > STOP) {
        // Beyond 5 m he runs at 8.8, from there down to 1 m he walks at 5.4. Height is left out,
        // so a goal straight above him counts as reached.
        v = flat_direction(at, goal) * static_cast<float>(apart > RUN_BEYOND ? RUN_SPEED : WALK_SPEED);
        if (!facing) {
            // The share grows with the step's length: at 1/60 s it is about 0.13 of the remaining
            // turn. The cap at 1 stops a long step from turning him too far.
            turn_rig(model.rig.get(), v, std::min(1.0, dt * TURN_RATE));
        }
    } else {
        const float speed = glm::length(v);
        // Braking takes 28 m/s off per second, so a walk at 5.4 stops in about 0.2 s. The clamp at
        // zero keeps him from sliding backwards, and the test below avoids dividing by a speed
        // near zero.
        const auto slower = static_cast<float>(std::max(0.0, speed - BRAKE * dt));
        v = speed > 1e-4f ? v * (slower / speed) : glm::vec3(0.0f);
    }
    // The vertical part comes from the previous velocity, because the horizontal one was rebuilt
    // above; falling speed thus builds up over the steps.
    v.y = velocity.y - static_cast<float>(GRAVITY * dt);
    velocity = v;
    move_and_slide();
}

void QNV28Companion::unstick(const QNPlayer& p, const glm::vec3& goal, double dt) {
    const glm::vec3 at = global_position();
    // Both conditions are needed: standing still close to the goal is normal, and only a far goal
    // with almost no movement adds time. One step of real movement resets the count.
    if (glm::distance(at, last_position) < STUCK_MOVE && glm::distance(goal, at) > STUCK_GOAL) {
        stuck += dt;
    } else {
        stuck = 0.0;
    }
    if (stuck > STUCK_SECONDS) {
        stuck = 0.0;
        set_global_position(safe_point(p.global_position() + right_of(p) * STUCK_RIGHT));
        velocity = glm::vec3(0.0f);
    }
    // The position is stored after a possible jump, so the next step measures from the new place
    // and does not take the jump for movement.
    last_position = global_position();
}

void QNV28Companion::pose(bool moving, double dt) {
    if (phase >= 0.0) {
        // At a rate of 2.7 the pose lasts about 0.37 s, shorter than both cooldowns, so it ends
        // before the next attack can start.
        phase += dt * ATTACK_RATE;
        if (phase > 1.0) {
            phase = -1.0;
        }
    }
    // The attack mode keeps its value after the attack, so the phase must be tested too; otherwise
    // his revolver would stay hidden after a punch.
    const bool punching = attack_mode == "punch" && phase >= 0.0;
    if (engine::Node3D* socket = model.socket.get()) {
        socket->set_visible(!punching);
    }
    const char* weapon = attack_mode == "punch" ? "mace" : "v25_revolver";
    QNAvatar::animate(model, static_cast<float>(clock) * GAIT_RATE, moving ? 1.0f : 0.0f, static_cast<float>(phase), 0,
                      false, false, weapon);
    // The punch overrides joints that animate has just posed, so it must come after that call. The
    // sizes are checked because index 1 is used in both lists.
    if (punching && model.arms.size() > 1 && model.elbows.size() > 1) {
        if (engine::Node3D* arm = model.arms[1].get()) {
            glm::vec3 rot = arm->rotation();
            rot.x = PUNCH_ARM;
            arm->set_rotation(rot);
        }
        if (engine::Node3D* elbow = model.elbows[1].get()) {
            glm::vec3 rot = elbow->rotation();
            // The half sine bends the elbow from 0.15 to 0.70 in the middle of the punch and back
            // to 0.15 at its end.
            rot.x = PUNCH_ELBOW + std::sin(static_cast<float>(phase) * glm::pi<float>()) * PUNCH_BEND;
            elbow->set_rotation(rot);
        }
    }
    // Syncing comes last so that it works from the final joints, including the punch override.
    QNHumanoid::sync(model);
}
