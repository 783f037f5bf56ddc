// QNRift — the visible time rift: an upright glowing oval with two jagged rings, floating rock shards, a pulsing
// light and a hum. Only a visual; whoever places it decides what using it does.
#pragma once

#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/image/color.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

namespace engine {
class AudioPlayer;
}

class QNRift : public engine::Node3D {
    BEHAVIOUR_CLASS(QNRift, engine::Node3D)

    // The colours: of the breach's unstable rift, and of an ordinary one.
    static constexpr engine::Color ERROR_COLOR{1.0f, 155.0f / 255.0f, 101.0f / 255.0f};
    static constexpr engine::Color RIFT_COLOR{107.0f / 255.0f, 230.0f / 255.0f, 232.0f / 255.0f};
    // Beyond this distance from the player (squared) the portal does nothing but the test, dark and silent.
    static constexpr double ACTIVE_RANGE_SQUARED = 80.0 * 80.0;
    static constexpr double HUM_DB = -12.0;
    static constexpr double SILENT_DB = -80.0;
    static constexpr double HUM_RANGE = 25.0;
    static constexpr double HUM_UNIT_SIZE = 4.0;
    static constexpr int RING_SEGMENTS = 24;
    static constexpr int SHARD_COUNT = 12;

    // Read once, when the node enters the scene: the error colour, or a colour of the placer's own (used when
    // its alpha is above 0).
    bool error_rift = false;
    engine::Color override_color{0.0f, 0.0f, 0.0f, 0.0f};
    // Seconds of animation.
    double clock = 0.0;

    struct Shard {
        engine::NodeRef<engine::Node3D> node;
        glm::vec3 base{0.0f};
        float phase = 0.0f;
    };
    std::vector<Shard> shards;
    std::vector<engine::NodeRef<engine::Node3D>> rings;
    engine::NodeRef<engine::MeshInstance3D> core;
    engine::NodeRef<engine::OmniLight3D> light;
    engine::NodeRef<engine::AudioPlayer> hum;
    // Draws the shards' sizes; seeded afresh for every portal, so rifts differ.
    engine::Rng rng{std::random_device{}()};

    static engine::Color portal_color(const engine::Color& override_color, bool error_rift);
    // The colour chosen when the portal was built.
    const engine::Color& color() const { return color_; }

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    void build();
    void build_rings();
    void build_shards();
    void build_hum();
    // Sound effects are on and the game has started: the hum may play.
    bool hum_allowed() const;
    void hum_finished();
    // The world root's player is more than ACTIVE_RANGE away.
    bool out_of_range() const;
    void set_hum_volume(double db);

    bool built_ = false;
    engine::Color color_ = RIFT_COLOR;
};
