// Collision shape resources and the list of what was built from them.
#include "engine/physics/shapes.h"

namespace engine {

// Keeps the intrusive list that ties a shape to whatever was built from it: each setter stores its
// new data and then changed() tells every linked user. Either side may be destroyed first, as a
// user unlinks itself here and a dying shape unlinks its users.
ShapeUser::~ShapeUser() {
    watch(nullptr);
}

void ShapeUser::watch(Shape3D* shape) {
    if (shape == watched_) {
        return;
    }
    if (watched_ != nullptr) {
        if (prev_ != nullptr) {
            prev_->next_ = next_;
        } else {
            // No predecessor means this user is the list's head, so the shape's own pointer has to
            // move on.
            watched_->users_ = next_;
        }
        if (next_ != nullptr) {
            next_->prev_ = prev_;
        }
        prev_ = next_ = nullptr;
    }
    watched_ = shape;
    if (shape != nullptr) {
        next_ = shape->users_;
        if (next_ != nullptr) {
            next_->prev_ = this;
        }
        shape->users_ = this;
    }
}

Shape3D::~Shape3D() {
    // Each watch(nullptr) advances users_, so the loop ends with an empty list and no user keeps a
    // pointer to the dead shape.
    while (users_ != nullptr) {
        users_->watch(nullptr);
    }
}

void Shape3D::changed() {
    // A rebuild never leaves or joins the list, so walking it is safe.
    for (ShapeUser* user = users_; user != nullptr; user = user->next_) {
        user->shape_changed();
    }
}

// Users are notified even when the size is unchanged.
void BoxShape3D::set_size(glm::vec3 size) {
    size_ = size;
    changed();
}

void SphereShape3D::set_radius(float radius) {
    radius_ = radius;
    changed();
}

void UprightShape3D::set_radius(float radius) {
    radius_ = radius;
    changed();
}

void UprightShape3D::set_height(float height) {
    height_ = height;
    changed();
}

void ConvexPolygonShape3D::set_points(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    changed();
}

void ConcavePolygonShape3D::set_faces(std::vector<glm::vec3> faces) {
    faces_ = std::move(faces);
    changed();
}

void HeightMapShape3D::set_map(int map_width, int map_depth, std::vector<float> map_data) {
    map_width_ = map_width;
    map_depth_ = map_depth;
    map_data_ = std::move(map_data);
    changed();
}

} // namespace engine
