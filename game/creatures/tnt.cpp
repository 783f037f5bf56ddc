// QNTNT — the charge's look, its arc and landing, the fuse it shows, and the one explosion.
#include "game/creatures/tnt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/image/color.h"
#include "engine/physics/physics_space.h"
#include "engine/scene3d/tween.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// The look: three sticks along z, two bands round them, a fuse with its spark at the tip, and the mark.
constexpr glm::vec3 STICK_SIZE{0.085f, 0.30f, 0.085f};
// STICK_SIZE holds the length in y; make_model() turns each stick so that it lies along z.
constexpr float STICK_XS[] = {-0.09f, 0.0f, 0.09f};
const Color STICK_COLOR = Color::hex("c63d3c");
constexpr glm::vec3 BAND_SIZE{0.31f, 0.07f, 0.035f};
constexpr float BAND_Z = 0.075f;
const Color BAND_COLOR = Color::hex("d8ba80");
constexpr glm::vec3 FUSE_FROM{0.0f, 0.025f, -0.16f};
constexpr glm::vec3 FUSE_TIP{0.04f, 0.12f, -0.20f};
constexpr float FUSE_RADIUS = 0.011f;
const Color FUSE_COLOR = Color::hex("e9c990");
constexpr glm::vec3 MARK_AT{0.0f, 0.08f, 0.02f};
const Color MARK_COLOR = Color::hex("fff3d0");
constexpr int MARK_SIZE = 16;
constexpr float QUARTER_TURN = 1.5707964f;

constexpr float COUNTER_HEIGHT = 0.38f;
const Color COUNTER_COLOR = Color::hex("ffe0a2");
const Color COUNTER_WARNING = Color::hex("ff826f");
constexpr int COUNTER_SIZE = 22;
constexpr float SPARK_SIZE = 0.045f;
const Color SPARK_COLOR = Color::hex("ffd175");
constexpr float SPARK_GLOW = 2.0f;

constexpr float PROBE_SKIN = 0.02f;
// The fuse counts as burnt below this.
constexpr double BURNT = 0.00001;
// Sight: from just above the charge to a creature's body or the player's chest.
constexpr float SIGHT_LIFT = 0.12f;
constexpr float CREATURE_BODY = 0.85f;
constexpr float PLAYER_BODY = 1.0f;
// A creature takes at least a quarter of the blast, the player a fifth, and only inside the radius.
constexpr double CREATURE_FALLOFF = 7.2;
constexpr double CREATURE_FLOOR = 0.25;
constexpr double PLAYER_SHARE = 0.65;
constexpr double PLAYER_FLOOR = 0.2;

constexpr int BURST_PARTICLES = 14;
const Color BURST_COLOR = Color::hex("ffb75b");
constexpr double BLAST_DB = -8.0;
constexpr double BLAST_PITCH = 0.65;
// The flash: a translucent glowing ball that swells and collapses.
constexpr float FLASH_SIZE = 0.4f;
const Color FLASH_COLOR = Color::hex("ffc45f");
constexpr float FLASH_GLOW = 2.0f;
constexpr float FLASH_ALPHA = 0.45f;
constexpr float FLASH_GROWN = 3.5f;
constexpr double FLASH_GROW_SECONDS = 0.15;
constexpr double FLASH_SHRINK_SECONDS = 0.25;

// Rounded to a tenth, so 4.96 reads "5.0 s".
std::string fuse_text(double remaining) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", remaining);
    return text;
}

} // namespace

void QNTNT::make_model(engine::Node* parent) {
    if (parent == nullptr) {
        return;
    }
    for (const float x : STICK_XS) {
        if (engine::MeshInstance3D* stick = QNVisual::mesh(parent, "cylinder", {x, 0, 0}, STICK_SIZE, STICK_COLOR)) {
            // The cylinder stands along y, and the quarter turn about x lays its 0.30 length along
            // z.
            stick->set_rotation({QUARTER_TURN, 0, 0});
        }
    }
    for (const float z : {-BAND_Z, BAND_Z}) {
        QNVisual::box(parent, {0, 0, z}, BAND_SIZE, BAND_COLOR);
    }
    QNVisual::segment(parent, FUSE_FROM, FUSE_TIP, 2.0f * FUSE_RADIUS, FUSE_COLOR);
    QNVisual::label(parent, "TNT", MARK_AT, MARK_COLOR, MARK_SIZE);
}

QNTNT* QNTNT::spawn(QNWorld& world, const glm::vec3& at, const glm::vec3& speed, bool can_damage,
                    engine::CollisionObject3D* owner) {
    engine::Node3D* zone = world.zone.get();
    // A position or speed that is not finite would carry over into every later step of the flight,
    // so no charge is made at all.
    if (zone == nullptr || !engine::finite(at) || !engine::finite(speed)) {
        return nullptr;
    }
    auto charge = std::make_unique<QNTNT>();
    // These fields are set before the charge is added, because adding it can run _enter_tree().
    // The zone then owns the charge and the caller gets a plain pointer.
    charge->flight = speed;
    charge->deals_damage = can_damage;
    charge->owner_rid = owner;
    QNTNT* added = zone->add(std::move(charge));
    // The global position depends on the parent, so it is set only once the charge hangs under the
    // zone.
    added->set_global_position(at);
    return added;
}

void QNTNT::_enter_tree() {
    Node3D::_enter_tree();
    set_physics_process(true);
    if (!look_built_) {
        look_built_ = true;
        build_look();
    }
}

void QNTNT::build_look() {
    make_model(this);
    // The counter and spark are kept as refs, and show_fuse() skips whichever is gone.
    counter = QNVisual::label(this, fuse_text(remaining), {0.0f, COUNTER_HEIGHT, 0.0f}, COUNTER_COLOR, COUNTER_SIZE);
    spark = QNVisual::ball(this, FUSE_TIP, glm::vec3(SPARK_SIZE), SPARK_COLOR, SPARK_GLOW);
}

QNWorld* QNTNT::world() const {
    const Game* game = game_context::game_of(*this);
    return game != nullptr ? QNWorld::of(*game) : nullptr;
}

void QNTNT::_physics_process(double delta) {
    const Game* game = game_context::game_of(*this);
    // Solo a pause holds the charge; online the others' world goes on, and so does the fuse.
    if (exploded || game == nullptr || !game->started || (game->paused && !game_context::connected(*game))) {
        return;
    }
    // The fuse burns in flight as well as on the ground. Stopping at 0 keeps the counter from
    // showing a negative time.
    remaining = std::max(0.0, remaining - delta);
    show_fuse();
    if (!landed) {
        fly(delta);
    }
    // Tested after the flight, so the blast goes off where this step has brought the charge, in
    // mid-air if it has not landed. The small margin catches the rounding left by repeated
    // subtraction, which could otherwise cost one more step.
    if (remaining <= BURNT) {
        detonate();
    }
}

void QNTNT::show_fuse() {
    if (engine::Label3D* label = counter.get()) {
        const std::string text = fuse_text(remaining);
        auto* localization = engine::find<Localization>(*this);
        // The text changes only ten times a second, so the label is left alone on steps where the
        // tenth stays the same. With a localization node the text goes through it; without one it
        // is written directly.
        if (localization != nullptr && localization->source_text(label) != text) {
            localization->set_text(label, text);
        } else if (localization == nullptr) {
            label->text = text;
        }
        label->modulate = remaining < WARNING ? COUNTER_WARNING : COUNTER_COLOR;
    }
    if (engine::MeshInstance3D* lit = spark.get()) {
        // The remaining time counts down, so each period starts dark and ends lit: at 1.15 s the
        // remainder is 0.15 and the spark is off, at 1.05 s it is 0.05 and the spark is on.
        lit->set_visible(std::fmod(remaining, SPARK_PERIOD) < SPARK_LIT);
    }
}

void QNTNT::fly(double dt) {
    // Gravity changes the speed before the move, so the new speed already counts for this step:
    // from rest, a step of 0.1 s gives 1.4 m/s downwards and a drop of 0.14 m.
    flight.y -= static_cast<float>(GRAVITY * dt);
    const glm::vec3 from = global_position();
    const glm::vec3 stretch = flight * static_cast<float>(dt);
    const glm::vec3 to = from + stretch;
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    engine::RayHit contact;
    const float length = glm::length(stretch);
    // The length test also guards the division that scales the skin below.
    if (space != nullptr && length > 0.0f) {
        engine::RayQuery probe;
        probe.from = from;
        // A ray that starts within a hair of a surface does not see it, so the probe reaches a skin further and a
        // charge about to touch lands now rather than slipping through on the next step.
        probe.to = to + stretch * (PROBE_SKIN / length);
        probe.collision_mask = WORLD_MASK;
        // The throw starts close to the thrower, whose body must not stop the charge at once.
        if (const engine::CollisionObject3D* owner = owner_rid.get()) {
            probe.exclude.push_back(owner);
        }
        contact = space->intersect_ray(probe);
    }
    // Without a physics space there is never a contact, so the charge keeps falling until its fuse
    // runs out.
    if (!contact) {
        set_global_position(to);
        return;
    }
    // The offset follows the surface's normal, so the charge sticks to walls and ceilings too: on
    // a floor at height 0 it rests at 0.14. Setting landed ends the calls to fly(), so it neither
    // slides nor falls again, even if the surface moves away.
    set_global_position(contact.position + contact.normal * REST_OFFSET);
    flight = glm::vec3(0.0f);
    landed = true;
}

bool QNTNT::visible_target(const glm::vec3& at) const {
    engine::PhysicsSpace* space = engine::service<engine::PhysicsSpace>(*this);
    // With no physics space to ask, nothing counts as cover.
    if (space == nullptr) {
        return true;
    }
    engine::RayQuery sight;
    sight.from = global_position() + glm::vec3(0.0f, SIGHT_LIFT, 0.0f);
    sight.to = at;
    // Only world geometry blocks the blast; creatures do not shield one another or the player.
    sight.collision_mask = WORLD_MASK;
    if (const engine::CollisionObject3D* owner = owner_rid.get()) {
        sight.exclude.push_back(owner);
    }
    return !space->intersect_ray(sight);
}

// Falls off in a straight line down to the floor, which takes over from 5.4 m. At 3 m a creature
// takes about 55.4, at exactly 6 m it still takes 23.75, and beyond that nothing. The negated test
// also gives 0 for a distance that is not a number.
double QNTNT::creature_damage(double d) {
    if (!(d <= RADIUS)) {
        return 0.0;
    }
    return DAMAGE * std::max(CREATURE_FLOOR, 1.0 - d / CREATURE_FALLOFF);
}

// The player's share starts at 61.75 and halves to about 30.9 at 3 m. From 4.8 m it stays at
// 12.35, and at exactly 6 m it is 0, where a creature would still be hurt.
double QNTNT::player_damage(double d) {
    if (!(d < RADIUS)) {
        return 0.0;
    }
    return DAMAGE * PLAYER_SHARE * std::max(PLAYER_FLOOR, 1.0 - d / RADIUS);
}

void QNTNT::detonate() {
    if (exploded) {
        return;
    }
    // Set before any harm is done, so a hit that leads back here cannot set off a second blast. It
    // also stops the physics step while the node waits to be freed.
    exploded = true;
    const glm::vec3 at = global_position();
    // A charge that deals no damage still shows the burst and the flash and makes the sound.
    if (deals_damage) {
        harm(at);
    }
    if (QNWorld* w = world()) {
        w->burst(at, BURST_COLOR, BURST_PARTICLES);
        flash(*w, at);
    }
    if (Game* game = game_context::game_of(*this)) {
        game->sound("Impact", BLAST_DB, BLAST_PITCH);
    }
    queue_free();
}

void QNTNT::harm(const glm::vec3& at) {
    QNWorld* w = world();
    if (w == nullptr) {
        return;
    }
    // A hit may free creatures or change the list, so the blast walks a copy.
    const std::vector<engine::NodeRef<engine::Node>> enemies = w->enemies;
    for (const auto& ref : enemies) {
        // Checked anew for each ref, because an earlier hit in this same loop may have ended a
        // later creature.
        QNCreature* creature = QNCreature::live(ref.get());
        if (creature == nullptr) {
            continue;
        }
        const glm::vec3 body = creature->global_position();
        // The distance runs to the creature's origin, while sight is tested to a point higher on
        // its body, so a low ledge at its feet gives no cover.
        const double amount = creature_damage(glm::distance(body, at));
        if (amount > 0.0 && visible_target(body + glm::vec3(0.0f, CREATURE_BODY, 0.0f))) {
            creature->hit(amount);
            if (QNPlayer* player = w->player.get()) {
                player->confirm_hit();
            }
        }
    }
    // The thrower is not spared.
    if (QNPlayer* player = w->player.get(); player != nullptr && player->is_inside_tree()) {
        const glm::vec3 body = player->global_position();
        const double amount = player_damage(glm::distance(body, at));
        if (amount > 0.0 && visible_target(body + glm::vec3(0.0f, PLAYER_BODY, 0.0f))) {
            // The centre of the blast is passed along as the place the damage came from.
            player->take_damage(amount, at);
        }
    }
}

void QNTNT::flash(QNWorld& w, const glm::vec3& at) {
    engine::Node3D* zone = w.zone.get();
    if (zone == nullptr) {
        return;
    }
    // The flash hangs under the zone and not under the charge, because the charge is freed at once
    // while the flash lasts 0.4 s.
    auto* holder = zone->add_new<engine::Node3D>("TntFlash");
    holder->set_global_position(at);
    QNVisual::mesh(holder, "sphere", glm::vec3(0.0f), glm::vec3(FLASH_SIZE), FLASH_COLOR, FLASH_GLOW, FLASH_ALPHA);
    // The ball swells to 3.5 times its size in 0.15 s, shrinks to nothing in 0.25 s, and then its
    // holder is freed with it.
    engine::Tween::on(*holder)
        .sequence()
        .scale(holder, glm::vec3(1.0f), glm::vec3(FLASH_GROWN), FLASH_GROW_SECONDS)
        .scale(holder, glm::vec3(FLASH_GROWN), glm::vec3(0.0f), FLASH_SHRINK_SECONDS)
        .free_when_done(holder);
}
