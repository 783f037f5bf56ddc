// QNV22Spells — the behaviour rules the spell jobs share and the five effects: tornado, meteor shower, chain bolt,
// shock wave and frost sanctuary. Effects only show; the jobs of V22Magic strike.
#include "game/creatures/v22_spells.h"

#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/tween.h"
#include "game/core/game.h"
#include "game/creatures/v22_spell_job.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"

using engine::Color;

namespace {

constexpr float TAU = glm::two_pi<float>();
constexpr double TORNADO_SECONDS = 4.0;
constexpr double SANCTUARY_SECONDS = 4.0;
constexpr double SHOWER_SECONDS = 1.6;
constexpr double BOLT_SECONDS = 0.38;
constexpr double WAVE_SECONDS = 0.8;
// The last meteor starts after 0.81 s and falls for 0.4 s, landing at 1.21 s. That leaves it
// inside SHOWER_SECONDS, so a longer fall or wait has to be weighed against the 1.6 s after which
// the whole effect is freed.
constexpr double METEOR_FALL = 0.4;
const Color ROCK = Color::hex("be5134");
constexpr float FLASH_HEIGHT = 1.3f;

// The reference is resolved after the wait, so a node that went away in the meantime, for instance
// with its zone, gives null and nothing is freed twice.
engine::Task<void> free_after(engine::SceneTree& tree, engine::NodeRef<engine::Node> node, double seconds) {
    co_await engine::seconds(tree, seconds);
    if (engine::Node* alive = node.get()) {
        alive->queue_free();
    }
}

// A meteor lands, bursts where it lands and is gone.
engine::Task<void> land(engine::SceneTree& tree, engine::NodeRef<QNWorld> world, engine::NodeRef<engine::Node3D> meteor,
                        glm::vec3 impact, Color color, double after) {
    // The wait must equal the fall tween's delay plus its duration. World and meteor are looked up
    // separately afterwards, because either may have gone during the wait.
    co_await engine::seconds(tree, after);
    if (QNWorld* w = world.get()) {
        w->burst(impact, color, 6);
    }
    if (engine::Node3D* m = meteor.get()) {
        m->queue_free();
    }
}

// A private copy of the shared material, so one piece can fade on its own.
std::shared_ptr<engine::StandardMaterial> own_material(engine::MeshInstance3D& piece) {
    // A piece without a standard material override gets a new default one, so the caller can fade
    // the result without a null check.
    auto shared = std::dynamic_pointer_cast<engine::StandardMaterial>(piece.material_override);
    auto copy = shared != nullptr ? shared->copy() : std::make_shared<engine::StandardMaterial>();
    piece.material_override = copy;
    return copy;
}

// Six stacked rings make a funnel: ring 0 is 1.5 wide at height 0.35, ring 5 is 5.1 wide at height
// 3.75.
void tornado(engine::Node3D& effect, const Color& c, int64_t quality) {
    for (int i = 0; i < 6; ++i) {
        const auto f = static_cast<float>(i);
        const float width = 1.5f + 0.72f * f;
        auto* ring =
            QNVisual::mesh(&effect, "torus", {0.0f, 0.35f + 0.68f * f, 0.0f}, {width, 0.14f, width}, c, 1.8f, 0.6f);
        ring->set_rotation({0.0f, 0.0f, 0.07f * std::sin(f)});
    }
    const int spheres = quality == 0 ? 6 : 12;
    for (int i = 0; i < spheres; ++i) {
        // Steps of 2.4 radians do not divide a full turn evenly, so no two spheres share a
        // direction. Heights repeat after six, from 0.5 to 3.5, which lets the twelve-sphere
        // version fill the same column more densely.
        const float angle = 2.4f * static_cast<float>(i);
        const glm::vec3 at{std::cos(angle) * 2.1f, 0.5f + 0.6f * static_cast<float>(i % 6), std::sin(angle) * 2.1f};
        QNVisual::mesh(&effect, "sphere", at, {0.16f, 0.24f, 0.16f}, c, 1.3f);
    }
    // Four turns in 4 seconds is one turn a second, while the funnel narrows to 15 percent of its
    // width. The tween frees the effect itself, so no separate disposal is scheduled here.
    engine::Tween::on(effect)
        .rotation(&effect, glm::vec3(0.0f), {0.0f, 4.0f * TAU, 0.0f}, TORNADO_SECONDS)
        .scale(&effect, glm::vec3(1.0f), {0.15f, 1.1f, 0.15f}, TORNADO_SECONDS)
        .free_when_done(&effect);
}

void meteors(engine::SceneTree& tree, QNWorld& world, engine::Node3D& effect, const Color& c, const glm::vec3& at) {
    QNVisual::mesh(&effect, "torus", {0.0f, 0.15f, 0.0f}, {10.0f, 0.06f, 10.0f}, c, 1.4f, 0.5f);
    for (int i = 0; i < 4; ++i) {
        const auto f = static_cast<float>(i);
        // Quarter turns place the four impacts 2 m from the centre, at 0, 90, 180 and 270 degrees.
        const float angle = f * TAU / 4.0f;
        const glm::vec3 offset{2.0f * std::cos(angle), 0.0f, 2.0f * std::sin(angle)};
        // Later meteors start higher but fall in the same time, so they come down faster: the
        // first drops 13.7 m in 0.4 s, the fourth 18.2 m. Positions are local to the effect.
        const glm::vec3 start = offset + glm::vec3(3.0f, 14.0f + 1.5f * f, 1.0f);
        const glm::vec3 rest = offset + glm::vec3(0.0f, 0.3f, 0.0f);
        auto* meteor = effect.add_new<engine::Node3D>();
        meteor->name = "Meteor";
        meteor->set_position(start);
        QNVisual::mesh(meteor, "sphere", glm::vec3(0.0f), glm::vec3(0.65f + 0.08f * f), ROCK, 1.2f);
        // The tail leans up and sideways, roughly back along the line the meteor falls from.
        auto* tail = QNVisual::segment(meteor, glm::vec3(0.0f), {1.0f, 3.5f, 0.35f}, 0.14f, c);
        tail->material_override = QNVisual::mat(c, 2.0f);
        const double wait = 0.45 + 0.12 * f;
        // This wait and METEOR_FALL are repeated in the call to land below; change both together
        // or the burst no longer meets the impact.
        engine::Tween::on(*meteor).position(meteor, start, rest, METEOR_FALL, engine::Ease::In, wait);
        // The meteor's rest point is local to the effect, which stands at the cast point, so
        // adding that point gives the place for the world's burst.
        engine::spawn(tree, meteor,
                      land(tree, engine::NodeRef<QNWorld>(&world), engine::NodeRef<engine::Node3D>(meteor), at + rest,
                           c, wait + METEOR_FALL));
    }
    QNV22Spells::dispose_later(&effect, SHOWER_SECONDS);
}

void bolt(QNWorld& world, engine::Node3D& effect, const Color& c, const glm::vec3& at) {
    glm::vec3 from{0.0f, 12.0f, 0.0f};
    const auto material = QNVisual::mat(c, 2.4f);
    for (int i = 0; i <= 6; ++i) {
        const auto f = static_cast<float>(i);
        // Seven segments zigzag down from 12 m: the first six end at heights 10.2 down to 1.7, and
        // the last is forced to the centre at 0.3 so the bolt hits the cast point.
        const glm::vec3 to = i < 6 ? glm::vec3(std::sin(4.0f * f) * 0.6f, (6.0f - f) * 1.7f, std::cos(2.0f * f) * 0.45f)
                                   : glm::vec3(0.0f, 0.3f, 0.0f);
        QNVisual::segment(&effect, from, to, 0.065f, c)->material_override = material;
        from = to;
    }
    world.burst(at + glm::vec3(0.0f, 1.0f, 0.0f), c, 8);
    QNV22Spells::dispose_later(&effect, BOLT_SECONDS);
}

void wave(engine::Node3D& effect, const Color& c) {
    engine::Tween& tween = engine::Tween::on(effect);
    for (int i = 0; i < 2; ++i) {
        const auto f = static_cast<float>(i);
        auto* ring =
            QNVisual::mesh(&effect, "torus", {0.0f, 0.15f + 0.28f * f, 0.0f}, {0.3f, 0.10f, 0.3f}, c, 2.0f, 0.75f);
        // Each ring fades through its own material copy. The second ring grows for 0.65 s against
        // 0.55 s for the first, which keeps the two apart as they spread.
        tween.scale(ring, {0.3f, 0.10f, 0.3f}, {16.0f, 0.12f, 16.0f}, 0.55 + 0.1 * f)
            .alpha(own_material(*ring), 0.75f, 0.0f, 0.7);
    }
    QNV22Spells::dispose_later(&effect, WAVE_SECONDS);
}

void sanctuary(engine::Node3D& effect, const Color& c) {
    QNVisual::mesh(&effect, "torus", {0.0f, 0.14f, 0.0f}, {10.0f, 0.08f, 10.0f}, c, 1.8f, 0.65f);
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * TAU / 10.0f;
        // At 4.8 m the shards stand just inside the 5 m radius that the frost row gives.
        auto* shard = QNVisual::mesh(&effect, "cone", {std::cos(angle) * 4.8f, 0.45f, std::sin(angle) * 4.8f},
                                     {0.2f, 0.9f, 0.2f}, c, 1.5f, 0.5f);
        shard->set_rotation({0.0f, 0.0f, 0.2f * std::sin(angle)});
    }
    engine::Tween::on(effect)
        .rotation(&effect, glm::vec3(0.0f), {0.0f, 0.4f, 0.0f}, SANCTUARY_SECONDS)
        .free_when_done(&effect);
}

int live_effects(const engine::Node& zone) {
    int count = 0;
    for (const auto& child : zone.get_children()) {
        // Effects already queued for deletion do not count, so a slot opens as soon as one is
        // queued. The count covers direct children of the zone, which is where visual puts them.
        if (child->name == QNV22Spells::EFFECT_NAME && !child->is_queued_for_deletion()) {
            ++count;
        }
    }
    return count;
}

} // namespace

namespace QNV22Spells {

std::string behavior(const std::string& id) {
    if (id == "v62_sunfire") {
        return "v22_meteor";
    }
    if (id == "v62_void") {
        return "v22_tornado";
    }
    if (id == "v62_tempest") {
        return "v22_lightning";
    }
    // Unknown ids come back unchanged too, so this is no test of whether a spell exists; visual
    // checks the table for that.
    return id;
}

int target_limit(const std::string& id) {
    // The limit follows the borrowed behaviour: v62_tempest resolves to v22_lightning and gets 3,
    // while v22_wave gets 1000.
    return behavior(id) == "v22_lightning" ? CHAIN_TARGETS : NO_LIMIT;
}

int target_limit(const SpellJob& job) {
    return target_limit(job.id);
}

void dispose_later(engine::Node* node, double seconds) {
    // A node that is not yet in a tree has no timer to run on and is left alone, so add it to its
    // parent before calling this.
    engine::SceneTree* tree = node != nullptr ? node->get_tree() : nullptr;
    if (tree == nullptr) {
        return;
    }
    // The timer belongs to the tree, not to the node, and looks the node up again when it fires.
    engine::spawn(*tree, nullptr, free_after(*tree, engine::NodeRef<engine::Node>(node), seconds));
}

void visual(engine::SceneTree& tree, const std::string& id, const glm::vec3& origin, const glm::vec3& at) {
    const Game* game = tree.find<Game>();
    auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    engine::Node3D* zone = world != nullptr ? world->zone.get() : nullptr;
    // The order matters: the zone is tested for null before its children are counted. With eight
    // effects live, a ninth cast stops here and shows no flash either.
    if (!SPELLS.contains(id) || zone == nullptr || live_effects(*zone) >= MAX_EFFECTS) {
        return;
    }
    const std::string b = behavior(id);
    const Color c = Color::hex(engine::text_field(SPELLS[id], "color"));
    auto* effect = zone->add_new<engine::Node3D>();
    effect->name = EFFECT_NAME;
    effect->set_position(at);
    if (b == "v22_tornado") {
        tornado(*effect, c, engine::clamped_int(engine::field(game->settings, "quality"), 0, 2, 1));
    } else if (b == "v22_meteor") {
        meteors(tree, *world, *effect, c, at);
    } else if (b == "v22_lightning") {
        bolt(*world, *effect, c, at);
    } else if (b == "v22_wave") {
        wave(*effect, c);
    } else {
        // Of the ids in the table just v22_frost reaches this branch. A new row with its own
        // behaviour would also be drawn as a sanctuary until it gets a branch.
        sanctuary(*effect, c);
    }
    world->burst(origin + glm::vec3(0.0f, FLASH_HEIGHT, 0.0f), c, 4);
}

} // namespace QNV22Spells
