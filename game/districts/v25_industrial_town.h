// QNV25IndustrialLife — the Industrial town's life node "V25IndustrialLife" under the era's zone: it lays out
// the main street with its lamps and shop fronts, the railway loop and station, the steam train, the tethered
// balloon, the terrace houses, two villages and three factories, the Engineer with his stops, the rifts, the inventions
// workshop and the resource nodes, and every physics step places the train and the balloon for the town's clock.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/image/color.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV25IndustrialLife : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV25IndustrialLife, engine::Node3D)

public:
    engine::NodeRef<engine::Node3D> train;
    engine::NodeRef<engine::Node3D> balloon;

    // Builds the town into the zone of `world`.
    void setup(QNWorld& world);
    // The town's clock: the server-aligned time while online, else the program's seconds.
    double clock() const;
    // Places the train and the balloon for clock `t`.
    void animate(double t);
    // Where the balloon's basket hangs at clock `t`.
    static glm::vec3 balloon_at(double t);

    void _physics_process(double delta) override;
};

namespace QNV25Industrial {
inline constexpr float STOREY = 3.2f;
// A house's footprint: width (x) and depth (z); its front faces +z.
inline constexpr float HOUSE_WIDTH = 9.6f;
inline constexpr float HOUSE_DEPTH = 9.0f;
inline constexpr float DOOR_WIDTH = 3.2f;
inline constexpr float DOOR_HEIGHT = 2.65f;
inline constexpr glm::vec3 VILLAGES[] = {{-200.0f, 1.4f, -110.0f}, {191.0f, 1.4f, 193.0f}};
inline constexpr int VILLAGE_HOUSES = 6;
inline constexpr int FIRST_VILLAGE_HOUSE = 20;

// The era's box: the industrial material of (kind, color) and, with `col`, a solid box of the same size.
engine::MeshInstance3D* b(engine::Node* n, const glm::vec3& p, const glm::vec3& s, const std::string& kind = "brick",
                          const engine::Color& color = engine::Color::white(), bool col = true);
// A solid brick stack standing on p with its cap and smoke.
void chimney(engine::Node* n, const glm::vec3& p, float height = 3.2f);
// The house "IndustrialHome_<index>" at p: one storey in a village, else two with stairs and an upper floor;
// furnished, and a home point of the world. Null without a zone.
engine::Node3D* house(QNWorld& w, const glm::vec3& p, int64_t index, bool village = false);
// The factory "IndustrialFactory_<index>" on the ground point `at` (x, z): hall, four engines, two chimneys, sign.
engine::Node3D* factory(QNWorld& w, const glm::vec2& at, int index);
// Six translucent grey puffs rising from p, growing by `size`.
void smoke(engine::Node* n, const glm::vec3& p, float size = 1.0f);
// The era's town under the zone of `w`: its life node, null without a zone.
QNV25IndustrialLife* build(QNWorld& w);
} // namespace QNV25Industrial
