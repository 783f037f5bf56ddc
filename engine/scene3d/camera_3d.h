// The camera: perspective, or orthographic for views that show a fixed height at every distance (item
// previews). One camera of a tree is current: the one the main view draws from.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/scene3d/node3d.h"
#include "engine/scene3d/render_link.h"

namespace engine {

class Camera3D : public Node3D {
public:
    Camera3D();
    explicit Camera3D(std::string name);
    NODE_CLASS(Camera3D)

    enum class Projection : uint8_t { Perspective, Orthogonal };
    Projection projection_mode = Projection::Perspective;
    // Vertical field of view in degrees (perspective).
    float fov = 75.0f;
    // The height shown, in world units (orthographic).
    float size = 1.0f;
    float near = 0.05f;
    float far = 4000.0f;
    // Layers this camera draws.
    uint32_t cull_mask = 0xFFFFFFFFu;

    // The first camera to enter a tree becomes current when there is none; make_current takes over.
    void make_current();
    void clear_current();
    void set_current(bool on) { on ? make_current() : clear_current(); }
    bool is_current() const;

    glm::mat4 projection(float aspect) const;
    glm::mat4 view() const;
    // Screen positions in pixels of a viewport of the given size, from its top-left corner; without a size
    // the tree's main view size is used.
    glm::vec2 unproject_position(const glm::vec3& world, glm::vec2 viewport = glm::vec2(0.0f)) const;
    bool is_position_behind(const glm::vec3& world) const;
    glm::vec3 project_ray_origin(const glm::vec2& screen, glm::vec2 viewport = glm::vec2(0.0f)) const;
    glm::vec3 project_ray_normal(const glm::vec2& screen, glm::vec2 viewport = glm::vec2(0.0f)) const;
    // The point at the given distance along the ray through the screen position.
    glm::vec3 project_position(const glm::vec2& screen, float depth, glm::vec2 viewport = glm::vec2(0.0f)) const;

private:
    friend class RenderScene;
    glm::vec2 viewport_or_default(glm::vec2 viewport) const;
    // The screen point on the view plane at distance 1 (perspective) or through the camera (orthographic), in
    // the camera's own axes.
    glm::vec2 view_plane_point(const glm::vec2& screen, glm::vec2 viewport) const;
    bool wants_current_ = false; // make_current before entering a tree, or current when it left one
    RenderLink render_link_{*this, RenderLink::Kind::Camera};
};

} // namespace engine
