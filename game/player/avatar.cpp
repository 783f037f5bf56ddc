// QNAvatar — the lathe for round bodies and the stand-in figure.
#include "game/player/avatar.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/surface_builder.h"
#include "game/geometry/visual.h"

namespace QNAvatar {

namespace {

engine::Node3D* pivot(engine::Node* parent, const glm::vec3& position, std::string name) {
    auto* p = parent->add_new<engine::Node3D>(std::move(name));
    p->set_position(position);
    return p;
}

} // namespace

AvatarModel create(engine::Node* parent, bool /*npc*/, bool female) {
    // Stand-in figure: pivots at the rig's rest heights, each carrying a rough limb of kit shapes.
    AvatarModel m;
    m.female = female;
    if (parent == nullptr) {
        return m;
    }
    auto* rig = pivot(parent, glm::vec3(0.0f), "Avatar");
    m.rig = rig;
    auto* hips = pivot(rig, {0.0f, 0.97f, 0.0f}, "Control_hips");
    auto* torso = pivot(hips, {0.0f, 0.08f, 0.0f}, "Control_torso");
    auto* head = pivot(torso, {0.0f, 0.62f, 0.0f}, "Control_head");
    m.hips = hips;
    m.torso = torso;
    m.head = head;
    const engine::Color skin = engine::Color::hex("#c98f6b");
    const engine::Color cloth = engine::Color::hex(female ? "#6f7f5a" : "#5f6f52");
    QNVisual::ball(torso, {0.0f, 0.3f, 0.0f}, {0.38f, 0.6f, 0.24f}, cloth);
    QNVisual::ball(head, {0.0f, 0.1f, 0.0f}, {0.2f, 0.25f, 0.22f}, skin);
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        auto* leg = pivot(hips, {0.1f * s, -0.05f, 0.0f}, side == 0 ? "Control_thigh_l" : "Control_thigh_r");
        QNVisual::segment(leg, glm::vec3(0.0f), {0.0f, -0.45f, 0.0f}, 0.14f, cloth);
        auto* knee = pivot(leg, {0.0f, -0.45f, 0.0f}, side == 0 ? "Control_shin_l" : "Control_shin_r");
        QNVisual::segment(knee, glm::vec3(0.0f), {0.0f, -0.45f, 0.0f}, 0.11f, cloth);
        auto* arm = pivot(torso, {0.22f * s, 0.5f, 0.0f}, side == 0 ? "Control_arm_l" : "Control_arm_r");
        QNVisual::segment(arm, glm::vec3(0.0f), {0.0f, -0.3f, 0.0f}, 0.09f, cloth);
        auto* elbow = pivot(arm, {0.0f, -0.3f, 0.0f}, side == 0 ? "Control_forearm_l" : "Control_forearm_r");
        QNVisual::segment(elbow, glm::vec3(0.0f), {0.0f, -0.26f, 0.0f}, 0.08f, skin);
        auto* hand = pivot(elbow, {0.0f, -0.27f, 0.0f}, side == 0 ? "Control_hand_l" : "Control_hand_r");
        QNVisual::ball(hand, glm::vec3(0.0f), glm::vec3(0.08f), skin);
        m.legs.emplace_back(leg);
        m.knees.emplace_back(knee);
        m.arms.emplace_back(arm);
        m.elbows.emplace_back(elbow);
        m.hands.emplace_back(hand);
    }
    return m;
}

engine::MeshInstance3D* form(engine::Node* parent, const std::vector<glm::vec3>& profile, std::string_view color) {
    constexpr int STEPS = 20;
    if (parent == nullptr) {
        return nullptr;
    }
    std::vector<glm::vec3> rows = profile;
    std::stable_sort(rows.begin(), rows.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.x < b.x; });
    const float count = static_cast<float>(rows.size());
    engine::SurfaceBuilder sb;
    sb.set_smooth_group(0);
    auto corner = [&](size_t row, int step) {
        // The last step closes the ring on the very first point, so the seam shares its smooth normal.
        const float a = glm::two_pi<float>() * static_cast<float>(step % STEPS) / STEPS;
        sb.set_uv({static_cast<float>(step) / STEPS, static_cast<float>(row) / count});
        sb.add_vertex({std::cos(a) * rows[row].y, rows[row].x, std::sin(a) * rows[row].z});
    };
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        for (int j = 0; j < STEPS; ++j) {
            // (p0, q0, p1) and (p1, q0, q1): p on the lower ring, q on the upper, 0 and 1 at steps j and j + 1.
            corner(i, j);
            corner(i + 1, j);
            corner(i, j + 1);
            corner(i, j + 1);
            corner(i + 1, j);
            corner(i + 1, j + 1);
        }
    }
    auto node = std::make_unique<engine::MeshInstance3D>("Form");
    if (sb.vertex_count() > 0) {
        sb.index();
        sb.generate_normals();
        node->mesh = sb.commit();
    }
    node->material_override = QNVisual::mat(engine::Color::hex(color));
    return parent->add(std::move(node));
}

} // namespace QNAvatar
