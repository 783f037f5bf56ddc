// QNV15Architecture — helicopters, aircraft wings and dressing, prisms, sails, ship and vehicle dressing.
#include "game/geometry/v15_architecture.h"

namespace QNV15Architecture {

engine::Node3D* helicopter(engine::Node* /*parent*/, const glm::vec3& /*position*/) {
    return nullptr;
}

void vehicle_details(engine::Node* /*vehicle*/, float /*width*/, float /*length*/, float /*height*/,
                     const engine::Color& /*colour*/, const std::string& /*kind*/) {}

void aircraft_wings(engine::Node* /*aircraft*/) {}

void aircraft_details(engine::Node* /*aircraft*/) {}

engine::MeshInstance3D* prism(engine::Node* /*parent*/, const std::vector<glm::vec2>& /*outline*/,
                              const glm::vec3& /*centre*/, float /*height*/,
                              const std::shared_ptr<engine::Material>& /*material*/) {
    return nullptr;
}

void sail(engine::Node* /*ship*/, float /*width*/) {}

void ship_details(engine::Node* /*ship*/, float /*width*/, float /*length*/, bool /*ancient*/) {}

} // namespace QNV15Architecture
