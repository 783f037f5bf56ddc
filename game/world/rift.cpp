// QNRift — building the portal as it enters the scene, and its frame: the shards bob and tumble, the rings sway,
// the light pulses, the hum follows the settings; beyond reach of the player it sleeps.
#include "game/world/rift.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/scene3d/material.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/world.h"

using engine::Color;

namespace {

// The oval's centre and size; the rings are 3 m wide and 4.6 m high around it.
constexpr glm::vec3 CENTRE{0.0f, 2.3f, 0.0f};
constexpr glm::vec3 CORE_SIZE{2.8f, 4.5f, 0.3f};
constexpr float CORE_GLOW = 1.0f;
constexpr float CORE_ALPHA = 0.6f;
constexpr float RING_HALF_WIDTH = 1.5f;
constexpr float RING_HALF_HEIGHT = 2.3f;
// Share by which a segment's radius swings: the half width of 1.5 runs from about 1.34 to 1.67.
constexpr float RING_JAG = 0.11f;
constexpr float RING_JAG_RATE = 7.1f;
constexpr float RING_LAYER_DEPTH = 0.14f;
constexpr float RING_THICKNESS = 0.055f;
constexpr float RING_GLOW = 2.0f;
constexpr float RING_SWAY = 0.07f;
constexpr float RING_SWAY_RATE = 0.6f;
// Shards circle the oval on an ellipse, each sized at random within the bounds.
constexpr float SHARD_CENTRE_Y = 2.2f;
constexpr float SHARD_RADIUS_X = 2.2f;
constexpr float SHARD_RADIUS_Y = 2.6f;
constexpr float SHARD_DEPTH = 0.6f;
constexpr double SHARD_SMALLEST = 0.16;
constexpr double SHARD_LARGEST = 0.39;
constexpr float SHARD_BOB = 0.22f;
constexpr float SHARD_BOB_RATE = 1.5f;
// Turn per second about each axis; _process scales it by the frame's delta.
constexpr glm::vec3 SHARD_SPIN{0.3f, 0.4f, 0.1f};
const Color SHARD_COLOR = Color::hex("496473");
// The light: its energy when built, then pulsing around the base.
constexpr float LIGHT_ENERGY = 1.8f;
constexpr float LIGHT_RANGE = 10.0f;
constexpr float LIGHT_BASE = 1.4f;
constexpr float LIGHT_PULSE = 0.3f;
constexpr float LIGHT_PULSE_RATE = 3.0f;

// One portal shader for every portal; each core has its own material for its tint. A missing file leaves a
// plain surface, so the portal still draws.
std::shared_ptr<engine::Shader> portal_shader() {
    // Loaded on the first call and then kept for the whole run, the plain fallback included, so a
    // failed load is not tried again.
    static const std::shared_ptr<engine::Shader> shader = [] {
        std::string error;
        auto loaded = engine::Shader::load("portal.glsl", &error);
        if (!loaded) {
            engine::log_error(error);
            loaded = engine::Shader::from_source("portal.glsl", "void surface(inout SurfaceData s) {}\n");
        }
        // Light added to what lies behind, seen from both sides, never hiding what is drawn after it.
        loaded->unshaded = true;
        loaded->cull_mode = engine::CullMode::Disabled;
        loaded->blend_mode = engine::BlendMode::Add;
        loaded->transparent = false;
        loaded->depth_write = false;
        return loaded;
    }();
    return shader;
}

} // namespace

// An override with any alpha above 0 wins even over error_rift; at alpha 0 its other channels are
// ignored.
Color QNRift::portal_color(const Color& override_color, bool error_rift) {
    if (override_color.a > 0.0f) {
        return override_color;
    }
    return error_rift ? ERROR_COLOR : RIFT_COLOR;
}

// A node can enter the tree more than once; built_ keeps a second entry from adding another set of
// rings, shards, light and hum.
void QNRift::_enter_tree() {
    set_process(true);
    if (!built_) {
        built_ = true;
        build();
    }
}

void QNRift::_exit_tree() {
    if (engine::AudioPlayer* player = hum.get()) {
        player->stop();
    }
}

void QNRift::build() {
    // Must come first: the core, the rings and the light all read color_.
    color_ = portal_color(override_color, error_rift);
    if (engine::MeshInstance3D* mesh =
            QNVisual::mesh(this, "sphere", CENTRE, CORE_SIZE, color_, CORE_GLOW, CORE_ALPHA)) {
        auto material = std::make_shared<engine::ShaderMaterial>(portal_shader());
        material->set_shader_parameter("tint", color_);
        mesh->material_override = material;
        core = mesh;
    }
    build_rings();
    build_shards();
    auto* lamp = add_new<engine::OmniLight3D>("Light");
    lamp->light_color = color_;
    lamp->light_energy = LIGHT_ENERGY;
    lamp->omni_range = LIGHT_RANGE;
    lamp->set_position(CENTRE);
    light = lamp;
    build_hum();
}

void QNRift::build_rings() {
    // One material serves all 48 segments, 24 in each of the two rings, so a change to it shows on
    // both.
    const auto material = QNVisual::mat(color_, RING_GLOW);
    for (int layer = 0; layer < 2; ++layer) {
        auto* ring = add_new<engine::Node3D>("Ring");
        ring->set_position(CENTRE);
        const float depth = RING_LAYER_DEPTH * static_cast<float>(layer);
        for (int i = 0; i < RING_SEGMENTS; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / RING_SEGMENTS;
            const float b = glm::two_pi<float>() * static_cast<float>(i + 1) / RING_SEGMENTS;
            // The radius is taken once per segment and used at both ends, so neighbours do not
            // meet and the outline looks broken. In layer 0, segment 0 ends at factor 1.0 while
            // segment 1 starts at the same angle with about 1.08. Adding the layer shifts the
            // pattern, so the two rings differ.
            const float r =
                1.0f + RING_JAG * std::sin(RING_JAG_RATE * static_cast<float>(i) + static_cast<float>(layer));
            const glm::vec3 from{RING_HALF_WIDTH * r * std::cos(a), RING_HALF_HEIGHT * r * std::sin(a), depth};
            const glm::vec3 to{RING_HALF_WIDTH * r * std::cos(b), RING_HALF_HEIGHT * r * std::sin(b), depth};
            if (engine::MeshInstance3D* piece = QNVisual::segment(ring, from, to, RING_THICKNESS, color_)) {
                piece->material_override = material;
            }
        }
        // The position in this list is also the ring's sway phase in _process.
        rings.emplace_back(ring);
    }
}

void QNRift::build_shards() {
    for (int i = 0; i < SHARD_COUNT; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / SHARD_COUNT;
        // The shards stand 30 degrees apart: shard 3 is at the top, x about 0 and y 4.8. The sine
        // of the bare index, taken as radians, scatters their depth within 0.6 m to either side.
        const glm::vec3 base{SHARD_RADIUS_X * std::cos(a), SHARD_CENTRE_Y + SHARD_RADIUS_Y * std::sin(a),
                             SHARD_DEPTH * std::sin(static_cast<float>(i))};
        const auto size = static_cast<float>(rng.range_float(SHARD_SMALLEST, SHARD_LARGEST));
        engine::MeshInstance3D* rock = QNVisual::mesh(this, "rock", base, glm::vec3(size), SHARD_COLOR);
        // The angle doubles as the bob phase, so neighbouring shards rise one after another
        // instead of together.
        shards.push_back({engine::NodeRef<engine::Node3D>(rock), base, a});
    }
}

void QNRift::build_hum() {
    auto* player = add_new<engine::AudioPlayer>();
    player->name = "Hum";
    // With no game or no such sound the player is still made, but stays without a sound, and
    // hum_finished then never plays it.
    if (const Game* game = game_context::game_of(*this)) {
        if (const auto it = game->sounds.find("RiftHum"); it != game->sounds.end()) {
            player->set_sound(it->second);
        }
    }
    player->volume_db = HUM_DB;
    player->positional = true;
    player->max_distance = HUM_RANGE;
    player->unit_size = HUM_UNIT_SIZE;
    // This makes the hum repeat: each time the sound ends, hum_finished may start it again.
    player->finished.connect(life(), [this] { hum_finished(); });
    // Stored before the call below, because hum_finished reaches the player through this
    // reference.
    hum = player;
    // The first play is started by hand, since the signal comes only after a sound has ended.
    hum_finished();
}

bool QNRift::hum_allowed() const {
    const Game* game = game_context::game_of(*this);
    // No game means no hum, while a settings record without "sfx" counts as sound effects on.
    return game != nullptr && game->started && engine::bool_field(game->settings, "sfx", true);
}

void QNRift::hum_finished() {
    engine::AudioPlayer* player = hum.get();
    // Neither distance nor pause is tested here; _process handles both through the volume.
    if (player != nullptr && player->sound() != nullptr && hum_allowed()) {
        player->play();
    }
}

bool QNRift::out_of_range() const {
    const Game* game = game_context::game_of(*this);
    const auto* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    const QNPlayer* body = world != nullptr ? world->player.get() : nullptr;
    // With no game, world or player there is nothing to measure from, so the portal counts as near
    // and keeps animating.
    if (body == nullptr) {
        return false;
    }
    const glm::vec3 offset = body->global_position() - global_position();
    // Comparing squares spares the root. Height counts as well, and exactly 80 m is still in
    // range: an offset of (60, 0, 60) gives 7200, above 6400, and is out.
    return glm::dot(offset, offset) > ACTIVE_RANGE_SQUARED;
}

// Changes only the level and never stops the sound, so a hum that is playing can be heard again
// without a new start.
void QNRift::set_hum_volume(double db) {
    if (engine::AudioPlayer* player = hum.get()) {
        player->volume_db = db;
    }
}

void QNRift::_process(double delta) {
    engine::OmniLight3D* lamp = light.get();
    if (out_of_range()) {
        if (lamp != nullptr) {
            lamp->set_visible(false);
        }
        set_hum_volume(SILENT_DB);
        // Returns before the clock advances, so the bob, sway and pulse resume where they stopped
        // when the player comes back.
        return;
    }
    if (lamp != nullptr) {
        lamp->set_visible(true);
    }
    clock += delta;
    const auto t = static_cast<float>(clock);
    for (const Shard& shard : shards) {
        engine::Node3D* node = shard.node.get();
        if (node == nullptr) {
            continue;
        }
        glm::vec3 at = node->position();
        // Height is worked out from the base and the clock, not added to the last position, so it
        // cannot drift however uneven the frames are. It stays within 0.22 of the base; x and z
        // keep their built values.
        at.y = shard.base.y + SHARD_BOB * std::sin(SHARD_BOB_RATE * t + shard.phase);
        node->set_position(at);
        // The spin does accumulate, step by step, from whatever rotation the shard has.
        node->set_rotation(node->rotation() + SHARD_SPIN * static_cast<float>(delta));
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        if (engine::Node3D* ring = rings[i].get()) {
            glm::vec3 rotation = ring->rotation();
            // Only z is replaced; the other two axes keep their values. The index sets the second
            // ring one radian ahead of the first.
            rotation.z = RING_SWAY * std::sin(RING_SWAY_RATE * t + static_cast<float>(i));
            ring->set_rotation(rotation);
        }
    }
    if (lamp != nullptr) {
        // Swings between 1.1 and 1.7, replacing the energy set in build from the first frame in
        // range.
        lamp->light_energy = LIGHT_BASE + LIGHT_PULSE * std::sin(LIGHT_PULSE_RATE * t);
    }
    const Game* game = game_context::game_of(*this);
    // Set on every frame in range, so a changed setting or a pause is followed without any signal.
    set_hum_volume(hum_allowed() && game != nullptr && !game->paused ? HUM_DB : SILENT_DB);
}
