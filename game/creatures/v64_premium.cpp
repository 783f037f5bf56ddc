// QNV64Premium — the bear's saddle detail, in the rig's frame.
#include "game/creatures/v64_premium.h"

#include <vector>

#include "game/geometry/visual.h"

using engine::Color;
using glm::vec3;

namespace QNV64Premium {

namespace {

// Sides of the tube's cross-section, passed to tube(); the eight points of the path itself are
// listed in girth().
constexpr int GIRTH_SIDES = 8;
constexpr float GIRTH_RADIUS = 0.045f;

// The strap is an open path at one z: it starts at x = -0.30, y = 1.64, runs down and under the
// belly at y = 0.69 and climbs to x = 0.30, y = 1.64. Both ends meet the seat box, centred at y =
// 1.635, which covers the gap between them.
void girth(engine::Node3D* detail, float z) {
    std::vector<vec3> points{{-0.30f, 1.64f, z}, {-0.48f, 1.40f, z}, {-0.47f, 0.91f, z}, {-0.30f, 0.69f, z},
                             {0.30f, 0.69f, z},  {0.47f, 0.91f, z},  {0.48f, 1.40f, z},  {0.30f, 1.64f, z}};
    // One radius for each path point, so the strap keeps the same thickness all along; sizing it
    // from points keeps the two in step.
    const std::vector<float> radii(points.size(), GIRTH_RADIUS);
    QNV16Wildlife::tube(detail, points, radii, QNVisual::mat(Color::hex("423c32")), GIRTH_SIDES);
    for (const float s : {-1.0f, 1.0f}) {
        QNVisual::box(detail, {0.475f * s, 1.13f, z}, {0.055f, 0.13f, 0.10f}, Color::hex("8d9d9f"));
    }
}

} // namespace

void bear_detail(AnimalModel& model) {
    engine::Node3D* rig = model.rig.get();
    // The node's name is the marker for work already done, so the name searched for here and the
    // one given to the new node below must stay the same.
    if (rig == nullptr || rig->find_child(BEAR_DETAIL, false) != nullptr) {
        return;
    }
    auto* detail = rig->add_new<engine::Node3D>(BEAR_DETAIL);
    QNVisual::box(detail, {0.0f, 1.635f, 0.04f}, {0.68f, 0.10f, 0.89f}, Color::hex("263d46"));
    girth(detail, -0.28f);
    girth(detail, 0.36f);
    for (const float s : {-1.0f, 1.0f}) {
        QNVisual::box(detail, {0.19f * s, 1.72f, 0.04f}, {0.23f, 0.09f, 0.75f}, Color::hex("35525c"));
        QNVisual::box(detail, {0.19f * s, 1.775f, 0.04f}, {0.035f, 0.025f, 0.60f}, Color::hex("49dccc"), 1.2f);
    }
}

} // namespace QNV64Premium
