/*
 * Builds vertical ladders and moves a player along them by elapsed time instead of physics. make()
 * registers an entry with the ladder's end points, and start() turns such an entry and the
 * player's position into a complete plan kept in the player's metadata. advance() then adds each
 * step's time to that plan, places the body and ends the climb. Since the plan lives on the
 * player, start() has to come before advance(), which without a plan only runs the ending.
 */
#include "game/player/v16_ladders.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/scene3d/node3d.h"
#include "game/creatures/v102_combat.h"
#include "game/geometry/batching.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/world/v16_building.h"
#include "game/world/world.h"

namespace QNV16Ladders {
namespace {

// CLIMB holds the plan and CLIMBING the flag. Ending a climb lowers the flag but leaves the plan,
// which the next start() overwrites.
constexpr const char* CLIMB = "v16_ladder";
// v28_movement.cpp and v31_motion.cpp clear this flag by the same literal, so a rename has to
// reach them too.
constexpr const char* CLIMBING = "v16_climbing";
const glm::vec3 DEFAULT_APPROACH{0.0f, 0.0f, 0.72f};

glm::vec3 point(const engine::Variant& record, const char* key) {
    return engine::to_vec3(engine::field(record, key));
}

// Entries from make() carry no "approach", so they use the default, 0.72 along +z from the
// ladder's axis.
glm::vec3 approach(const engine::Variant& entry) {
    return engine::has_field(entry, "approach") ? point(entry, "approach") : DEFAULT_APPROACH;
}

void rails_and_rungs(engine::Node3D& node, float height) {
    for (const float x : {-0.52f, 0.52f}) {
        // Half the rail's length equals its centre height, so it runs from the node's origin to
        // 0.8 above the top.
        QNV16Building::frame(&node, {x, height * 0.5f + 0.4f, 0.0f}, {0.085f, height + 0.8f, 0.085f}, false);
    }
    // A height of 4 gives floor(13.33) + 1 = 14 rungs, the first at 0.15 and the last at 4.05.
    const int rungs = static_cast<int>(std::floor(height / RUNG_SPACING)) + 1;
    for (int i = 0; i < rungs; ++i) {
        QNV16Building::frame(&node, {0.0f, 0.15f + RUNG_SPACING * static_cast<float>(i), 0.04f}, {1.1f, 0.07f, 0.11f},
                             false);
    }
}

void pitch(engine::Node3D* node, float value) {
    if (node != nullptr) {
        glm::vec3 r = node->rotation();
        r.x = value;
        node->set_rotation(r);
    }
}

void show(engine::Node3D* node, bool on) {
    if (node != nullptr) {
        node->set_visible(on);
    }
}

void climbing_pose(QNPlayer& player, float t) {
    AvatarModel& m = player.model;
    if (engine::Node3D* rig = m.rig.get()) {
        glm::vec3 r = rig->rotation();
        r.y = 0.0f;
        rig->set_rotation(r);
    }
    show(m.socket.get(), false);
    show(m.shield.get(), false);
    for (size_t i = 0; i < 2; ++i) {
        // Arm and leg of one side share a phase and the other side is half a cycle off; 7 radians
        // a second make a cycle of about 0.9 s.
        const float phase = 7.0f * t + static_cast<float>(i) * glm::pi<float>();
        pitch(i < m.arms.size() ? m.arms[i].get() : nullptr, 2.35f + 0.4f * std::sin(phase));
        pitch(i < m.elbows.size() ? m.elbows[i].get() : nullptr, 0.7f);
        pitch(i < m.legs.size() ? m.legs[i].get() : nullptr, 0.65f + 0.45f * std::sin(phase));
        pitch(i < m.knees.size() ? m.knees[i].get() : nullptr, -0.95f);
    }
    // Comes after all the joints are set, so the sync sees the finished pose.
    QNHumanoid::sync(m);
}

// Where the climb puts the body t seconds in: onto the line, along it, then off to the exit.
glm::vec3 climb_point(const engine::Variant& climb, float t) {
    // With a duration of 2, t = 0.125 is halfway onto the line, 1.25 halfway along it and 2.45
    // halfway to the exit. The min() stops a step that overshoots the end from carrying the body
    // past the exit.
    const float duration = static_cast<float>(engine::float_field(climb, "duration", 1.0));
    if (t < ONTO) {
        return glm::mix(point(climb, "entry"), point(climb, "a"), t / ONTO);
    }
    if (t < ONTO + duration) {
        return glm::mix(point(climb, "a"), point(climb, "b"), (t - ONTO) / duration);
    }
    return glm::mix(point(climb, "b"), point(climb, "exit"), std::min(1.0f, (t - ONTO - duration) / OFF));
}

void finish(QNPlayer& player) {
    player.set_meta(CLIMBING, false);
    show(player.model.socket.get(), true);
    player.refresh_cosmetics();
}

} // namespace

engine::Variant make(QNWorld& world, const glm::vec3& bottom, const glm::vec3& top, const glm::vec3& landing) {
    engine::Node3D* zone = world.zone.get();
    // Without a zone nothing is built or registered, and the caller gets an empty variant.
    if (zone == nullptr) {
        return {};
    }
    auto* node = zone->add_new<engine::Node3D>("HarborVerticalLadder");
    node->set_position(bottom);
    const float height = top.y - bottom.y;
    rails_and_rungs(*node, height);
    // Runs once the rails and rungs exist and before the label is added.
    QNBatching::optimize_now(node);
    QNVisual::label(node, "SCARĂ • ACȚIUNE", top - bottom + glm::vec3(0.0f, 1.3f, 0.0f), engine::Color::hex("a7e4d4"),
                    18);
    // The end points are stored as given, and distance() and start() read only these, so moving
    // the node later would not move the climb.
    const engine::Variant entry{{"bottom", engine::from_vec3(bottom)},
                                {"top", engine::from_vec3(top)},
                                {"landing", engine::from_vec3(landing)},
                                {"type", TYPE},
                                {"text", "URCĂ / COBOARĂ SCARA"}};
    world.ladders.push_back({engine::NodeRef<engine::Node3D>(node), entry});
    world.interactables.push_back({engine::NodeRef<engine::Node3D>(node), entry});
    return entry;
}

double distance(const glm::vec3& at, const engine::Variant& entry) {
    const glm::vec3 bottom = point(entry, "bottom");
    const glm::vec3 top = engine::to_vec3(engine::field(entry, "top"), bottom);
    // min and max keep the clamp's bounds in order even if top lies below bottom. For a ladder
    // from y 0 to 4, a player 3 to the side at y 6 is measured to y 4: about 3.61, beyond REACH.
    const float y = std::clamp(at.y, std::min(bottom.y, top.y), std::max(bottom.y, top.y));
    return glm::distance(at, glm::vec3(bottom.x, y, bottom.z));
}

bool start(QNPlayer& player, const engine::Variant& entry) {
    const glm::vec3 at = player.global_position();
    // Refusing a player who is already climbing keeps a second press from replacing the running
    // plan.
    if (player.arena_active() || distance(at, entry) > REACH || player.climbing()) {
        return false;
    }
    const glm::vec3 bottom = point(entry, "bottom");
    const glm::vec3 top = point(entry, "top");
    const glm::vec3 offset = approach(entry);
    // With the top at 4, a body at 3.5 goes down and one at 3.0 goes up.
    const bool down = at.y > top.y - 0.65f;
    // Takes the body's own height, so getting onto the line is a purely sideways move, even from
    // the middle of the ladder.
    const glm::vec3 a = glm::vec3(bottom.x, at.y, bottom.z) + offset;
    const glm::vec3 b(a.x, down ? bottom.y : top.y, a.z);
    // Going down ends at twice the approach distance, 1.44 by default, and 0.1 up; going up ends
    // at the landing.
    const glm::vec3 exit = down ? bottom + offset * 2.0f + glm::vec3(0.0f, 0.1f, 0.0f) : point(entry, "landing");
    // A rise of 4 takes 2 s; a rise of 1 would take 0.5 s and is stretched to 1 s, which also
    // keeps the divisor in climb_point() above zero.
    const double duration = std::max(1.0, static_cast<double>(std::abs(a.y - b.y) / CLIMB_SPEED));
    player.set_meta(CLIMB, engine::Variant{{"entry", engine::from_vec3(at)},
                                           {"a", engine::from_vec3(a)},
                                           {"b", engine::from_vec3(b)},
                                           {"exit", engine::from_vec3(exit)},
                                           {"duration", duration},
                                           {"t", 0.0}});
    player.set_meta(CLIMBING, true);
    player.blocking = false;
    player.aiming = false;
    player.velocity = glm::vec3(0.0f);
    return true;
}

void advance(QNPlayer& player, double dt) {
    engine::Variant climb = player.has_meta(CLIMB) ? player.get_meta(CLIMB) : engine::Variant();
    if (!climb.is_object()) {
        finish(player);
        return;
    }
    const double t = engine::float_field(climb, "t") + dt;
    climb["t"] = t;
    player.set_global_position(climb_point(climb, static_cast<float>(t)));
    player.force_update_transform();
    // Position comes from time alone, so leftover speed must not carry the body once the climb
    // ends.
    player.velocity = glm::vec3(0.0f);
    climbing_pose(player, static_cast<float>(t));
    // Has to be read before the plan is moved back into the metadata.
    const double duration = engine::float_field(climb, "duration", 1.0);
    player.set_meta(CLIMB, std::move(climb));
    // END_AFTER equals ONTO + OFF, so the climb ends as the exit is reached. finish() follows
    // climbing_pose(), which would otherwise hide the socket again.
    if (t >= duration + END_AFTER) {
        finish(player);
    }
}

} // namespace QNV16Ladders
