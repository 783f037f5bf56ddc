// Camera3D: current camera handling and projections.
#include "engine/scene3d/camera_3d.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

Camera3D::Camera3D() : Camera3D(std::string()) {}

Camera3D::Camera3D(std::string n) : Node3D(std::move(n)) {}

// Outside a tree there is no scene to tell, so the wish is kept in wants_current_, which
// is_current then answers from.
void Camera3D::make_current() {
    if (RenderScene* scene = render_link_.scene()) {
        scene->set_current_camera(this);
    } else {
        wants_current_ = true;
    }
}

void Camera3D::clear_current() {
    if (RenderScene* scene = render_link_.scene()) {
        // Without this test a camera that is not current would switch off another one. Passing
        // null picks no replacement, unlike remove_camera.
        if (scene->current_camera() == this) {
            scene->set_current_camera(nullptr);
        }
    } else {
        wants_current_ = false;
    }
}

bool Camera3D::is_current() const {
    const RenderScene* scene = render_link_.scene();
    return scene != nullptr ? scene->current_camera() == this : wants_current_;
}

glm::mat4 Camera3D::projection(float aspect) const {
    aspect = aspect > 0.0f ? aspect : 1.0f;
    if (projection_mode == Projection::Orthogonal) {
        // The floor of 1e-4 keeps the volume from having no height, which would make the
        // projection divide by zero. With size 4 and aspect 2, half is 2 and the view spans -4 to
        // 4 across and -2 to 2 up.
        const float half = std::max(size, 1e-4f) * 0.5f;
        return glm::ortho(-half * aspect, half * aspect, -half, half, near, far);
    }
    return glm::perspective(glm::radians(fov), aspect, near, far);
}

glm::vec2 Camera3D::view_plane_point(const glm::vec2& screen, glm::vec2 viewport) const {
    viewport = viewport_or_default(viewport);
    // Pixels count down from the top and NDC counts up, so only y is flipped. In a 1280×720
    // viewport the pixel (960, 180) becomes (0.5, 0.5).
    const glm::vec2 ndc(screen.x / viewport.x * 2.0f - 1.0f, 1.0f - screen.y / viewport.y * 2.0f);
    const float aspect = viewport.x / viewport.y;
    if (projection_mode == Projection::Orthogonal) {
        const float half = std::max(size, 1e-4f) * 0.5f;
        return {ndc.x * half * aspect, ndc.y * half};
    }
    const float tan_half = std::tan(glm::radians(fov) * 0.5f);
    return {ndc.x * tan_half * aspect, ndc.y * tan_half};
}

glm::mat4 Camera3D::view() const {
    // Cameras are not scaled: the view is the inverse of the rotation and position only.
    const Transform3D& g = global_transform();
    const Transform3D rigid = Transform3D::from(g.origin, g.rotation(), glm::vec3(1.0f));
    return rigid.affine_inverse().matrix();
}

glm::vec2 Camera3D::viewport_or_default(glm::vec2 viewport) const {
    if (viewport.x > 0.0f && viewport.y > 0.0f) {
        return viewport;
    }
    if (const SceneTree* tree = get_tree()) {
        return glm::vec2(tree->view_size());
    }
    return {1280.0f, 720.0f};
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world, glm::vec2 viewport) const {
    viewport = viewport_or_default(viewport);
    const glm::vec4 clip = projection(viewport.x / viewport.y) * view() * glm::vec4(world, 1.0f);
    // In perspective, a point in the plane through the eye has no projection, so the viewport's
    // centre is returned. Behind the eye w is negative and the result is mirrored, so callers need
    // is_position_behind as well.
    if (clip.w == 0.0f) {
        return viewport * 0.5f;
    }
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y};
}

bool Camera3D::is_position_behind(const glm::vec3& world) const {
    const Transform3D& g = global_transform();
    // The camera looks along its negative z axis. The limit is near, not zero, so a point between
    // the eye and the near plane also counts as behind.
    return glm::dot(world - g.origin, -glm::normalize(g.basis[2])) < near;
}

// An orthographic ray starts on the view plane under the screen point and runs along the view axis.
glm::vec3 Camera3D::project_ray_origin(const glm::vec2& screen, glm::vec2 viewport) const {
    if (projection_mode != Projection::Orthogonal) {
        return global_position();
    }
    const glm::vec2 offset = view_plane_point(screen, viewport);
    return global_position() + global_transform().rotation() * glm::vec3(offset, 0.0f);
}

glm::vec3 Camera3D::project_ray_normal(const glm::vec2& screen, glm::vec2 viewport) const {
    const glm::quat r = global_transform().rotation();
    if (projection_mode == Projection::Orthogonal) {
        return glm::normalize(r * glm::vec3(0.0f, 0.0f, -1.0f));
    }
    const glm::vec3 local(view_plane_point(screen, viewport), -1.0f);
    return glm::normalize(r * local);
}

glm::vec3 Camera3D::project_position(const glm::vec2& screen, float depth, glm::vec2 viewport) const {
    // Depth is measured along the view axis, as a depth buffer sees it.
    const glm::vec3 n = project_ray_normal(screen, viewport);
    // A ray that leans off the axis is longer than the depth it covers: with along at 0.5, a depth
    // of 10 lies 20 units down the ray. In orthographic mode along is 1.
    const glm::vec3 forward = -glm::normalize(global_transform().basis[2]);
    const float along = glm::dot(n, forward);
    return project_ray_origin(screen, viewport) + n * (along > 0.0f ? depth / along : depth);
}

} // namespace engine
