// The reflection probe node: what a capture needs and when it asks for one.
#include "engine/scene3d/reflection_probe.h"

namespace engine {

ReflectionProbe::ReflectionProbe() : ReflectionProbe(std::string(CLASS_NAME)) {}

ReflectionProbe::ReflectionProbe(std::string name) : Node3D(std::move(name)) {}

void ReflectionProbe::_enter_tree() {
    pending_ = true;
}

void ReflectionProbe::place(const glm::vec3& global_position) {
    set_global_position(global_position);
    show();
    ++placed_;
    pending_ = true;
}

bool ReflectionProbe::wants_render() const {
    return is_visible_in_tree() && (pending_ || update_mode == ProbeUpdate::Always);
}

void ReflectionProbe::mark_rendered() {
    pending_ = false;
    ++rendered_;
}

glm::vec3 ReflectionProbe::capture_position() const {
    return global_transform().xform(origin_offset);
}

} // namespace engine
