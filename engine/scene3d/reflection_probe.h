// A reflection probe: a box of the world whose surroundings are captured from one point (a cube map) and
// reflected by the shiny surfaces inside it. Rendering the capture is costly, so by default it is made once
// each time the probe is placed; a back end renders the probes that ask for it with the next frame.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene3d/node3d.h"
#include "engine/scene3d/render_link.h"

namespace engine {

enum class ProbeUpdate : uint8_t { Once, Always };

class ReflectionProbe : public Node3D {
public:
    ReflectionProbe();
    explicit ReflectionProbe(std::string name);
    NODE_CLASS(ReflectionProbe)

    // The full size of the box, centred on the node, in metres.
    glm::vec3 size{20.0f};
    // Where the capture is taken from, relative to the node.
    glm::vec3 origin_offset{0.0f};
    // Reflections are looked up as if the surroundings lay on the box's walls (right for a room or a
    // clearing), not at an endless distance.
    bool box_projection = false;
    // How far the capture sees; 0: as far as the main camera.
    float max_distance = 0.0f;
    // The render layers the capture draws (the surfaces that reflect it are best left out).
    uint32_t cull_mask = 0xFFFFFFFFu;
    float intensity = 1.0f;
    ProbeUpdate update_mode = ProbeUpdate::Once;

    // Moves the probe's node to the global position, shows it and asks for a capture.
    void place(const glm::vec3& global_position);
    // Asks for one capture with the next frame (Once mode); Always mode captures every frame anyway.
    void request_render() { pending_ = true; }
    // Whether the next frame captures it: visible in the tree and asked for (or Always).
    bool wants_render() const;
    // Told by the back end that drew the capture.
    void mark_rendered();

    uint64_t placed_count() const { return placed_; }
    uint64_t rendered_count() const { return rendered_; }
    // The capture point in world space.
    glm::vec3 capture_position() const;

    RenderScene* render_scene() const { return render_link_.scene(); }

protected:
    void _enter_tree() override;

private:
    friend class RenderScene;
    uint64_t placed_ = 0;
    uint64_t rendered_ = 0;
    // A probe entering a tree has no capture yet.
    bool pending_ = true;
    RenderLink render_link_{*this, RenderLink::Kind::Probe};
};

} // namespace engine
