// QNPopulationVisual — the streamed wood's tree.
#include "game/world/population_visual.h"

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"
#include "engine/scene3d/geometry_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/scenery/detail.h"

namespace QNPopulationVisual {

namespace {

constexpr float TRUNK_WIDTH = 0.38f;
constexpr int BARK_TILE = 3;
constexpr float BARK_SCALE = 0.6f;
// Leaves lean outward a little.
constexpr float LEAF_TILT = -0.4f;

// Each call advances the generator, so the number and order of the calls decide what a seed looks
// like.
float draw(engine::Rng& rng, double lo, double hi) {
    return static_cast<float>(rng.range_float(lo, hi));
}

} // namespace

// Without a parent nothing is built. Each call adds to the parent, so a second call would put
// another trunk and crown there.
void tree(engine::Node3D* parent, uint32_t seed) {
    if (parent == nullptr) {
        return;
    }
    engine::Rng rng(seed);
    const float h = draw(rng, LOWEST, HIGHEST);
    // Placed by its centre, so half the height lifts the foot to the parent's origin: a 5 m trunk
    // has its centre at 2.5.
    engine::MeshInstance3D* trunk = QNVisual::mesh(parent, "cylinder", {0.0f, h / 2.0f, 0.0f},
                                                   {TRUNK_WIDTH, h, TRUNK_WIDTH}, engine::Color::white());
    QNMaterials::apply(trunk, BARK_TILE, engine::Color::hex("b8a58a"), BARK_SCALE, true);

    std::vector<engine::Transform3D> leaves;
    leaves.reserve(LEAVES);
    for (int i = 0; i < LEAVES; ++i) {
        // Four draws per leaf, in this order; adding, removing or swapping one changes the tree of
        // every seed.
        const float a = draw(rng, 0.0, glm::two_pi<double>());
        const float r = draw(rng, 0.2, 2.0);
        const float s = draw(rng, 1.5, 2.2);
        const float y = draw(rng, -1.3, 0.65);
        // The angle that places the leaf also turns it. With a 5 m trunk the leaves sit between
        // 3.7 and 5.65 m.
        leaves.push_back(QNDetail::card({std::cos(a) * r, h + y, std::sin(a) * r}, {LEAF_TILT, a, 0.0f}, glm::vec3(s)));
    }
    QNDetail::foliage(parent, leaves);

    // Runs last to take in what was added above. It sets all geometry directly under the parent,
    // including any that was there before the call.
    for (const auto& child : parent->get_children()) {
        if (auto* geometry = dynamic_cast<engine::GeometryInstance3D*>(child.get())) {
            geometry->visibility_range_end = RANGE;
            geometry->cast_shadow = engine::ShadowCasting::Off;
        }
    }
}

} // namespace QNPopulationVisual
