// QNAvatar — the lathe for round bodies and the stand-in figure.
#include "game/player/avatar.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/visual.h"

namespace QNAvatar {

namespace {

engine::Node3D* named_pivot(engine::Node* parent, const glm::vec3& position, std::string name) {
    auto* p = parent->add_new<engine::Node3D>(std::move(name));
    p->set_position(position);
    return p;
}

// What the model checks read of a rig file.
struct Rig {
    std::vector<std::string> names;
    std::vector<glm::vec3> positions;
    std::vector<int64_t> parents;
};

// The ride height the animation gives the hips, and how far the rig's rest may stray from it.
constexpr float HIPS_HEIGHT = 0.97f;
constexpr float HIPS_TOLERANCE = 0.05f;
constexpr float STRAIGHT_TOLERANCE = 1e-3f;
// Joints whose bone numbers the leather split of gloves and boots relies on: the hands, shins and feet.
constexpr int NUMBERED_JOINTS[] = {4, 5, 7, 8, 11, 14};
constexpr std::string_view SURFACES[] = {"Face", "Hair", "Tunic", "Trousers", "Leather"};
constexpr size_t MAX_RIG_BYTES = size_t{1} << 20;

std::string read_rig(std::string_view file, Rig& rig) {
    std::string text;
    if (!engine::read_file(engine::asset_path(file), text, MAX_RIG_BYTES)) {
        return "cannot be read";
    }
    const engine::Variant doc = engine::parse_json_or(text, engine::Variant());
    const engine::Variant& names = engine::field(doc, "names");
    const engine::Variant& positions = engine::field(doc, "positions");
    const engine::Variant& parents = engine::field(doc, "parents");
    if (!names.is_array() || !positions.is_array() || !parents.is_array()) {
        return "is not an object of the arrays names, positions and parents";
    }
    if (names.size() != positions.size() || names.size() != parents.size()) {
        return "names, positions and parents differ in length";
    }
    if (names.size() < static_cast<size_t>(ROLE_JOINTS)) {
        return "has fewer than " + std::to_string(ROLE_JOINTS) + " joints";
    }
    const glm::vec3 nowhere(std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = engine::to_text(names[i]);
        const glm::vec3 at = engine::to_vec3(positions[i], nowhere);
        const int64_t parent = parents[i].is_number_integer() ? engine::to_int(parents[i], -2) : -2;
        if (name.empty() || !names[i].is_string()) {
            return "joint " + std::to_string(i) + " has no name";
        }
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
            return "joint " + std::to_string(i) + " has no position";
        }
        if (parent < -1 || parent >= static_cast<int64_t>(i) || (i == 0) != (parent == -1)) {
            return "joint " + std::to_string(i) + " has a parent that does not come before it";
        }
        rig.names.push_back(name);
        rig.positions.push_back(at);
        rig.parents.push_back(parent);
    }
    if (std::abs(rig.positions[0].y - HIPS_HEIGHT) > HIPS_TOLERANCE) {
        return "rests its hips away from the ride height";
    }
    const glm::vec3 lean = rig.positions[1] - rig.positions[0];
    if (std::abs(lean.x) > STRAIGHT_TOLERANCE || std::abs(lean.z) > STRAIGHT_TOLERANCE) {
        return "rests its torso off the line above the hips";
    }
    return "";
}

std::string check_body(std::string_view file, std::string_view rig_file, const Rig& rig) {
    engine::SkinnedBody body;
    const std::string error = engine::load_skinned_body(engine::asset_path(file), body);
    if (!error.empty()) {
        return error; // the reader's own message starts with the file
    }
    const std::string named = std::string(file) + ": ";
    for (int i = 0; i < ROLE_JOINTS; ++i) {
        if (body.find_joint(rig.names[static_cast<size_t>(i)]) < 0) {
            return named + "has no bone for the joint " + rig.names[static_cast<size_t>(i)] + " of " +
                   std::string(rig_file);
        }
    }
    for (const int i : NUMBERED_JOINTS) {
        if (body.find_joint(rig.names[static_cast<size_t>(i)]) != i) {
            return named + "numbers the bone " + rig.names[static_cast<size_t>(i)] + " apart from its joint in " +
                   std::string(rig_file);
        }
    }
    for (const engine::SkinnedBody::Joint& joint : body.joints) {
        const glm::quat turn = joint.rest.rotation();
        if (std::abs(std::abs(turn.w) - 1.0f) > STRAIGHT_TOLERANCE) {
            return named + "has the bone " + joint.name + " turned at rest";
        }
    }
    for (const std::string_view surface : SURFACES) {
        bool found = false;
        for (const auto& s : body.mesh->surfaces()) {
            found = found || (s.material != nullptr && s.material->resource_name == surface);
        }
        if (!found) {
            return named + "has no surface " + std::string(surface);
        }
    }
    return "";
}

} // namespace

std::string check_models() {
    for (size_t sex = 0; sex < std::size(RIGS); ++sex) {
        Rig rig;
        if (const std::string error = read_rig(RIGS[sex], rig); !error.empty()) {
            return std::string(RIGS[sex]) + ": " + error;
        }
        if (const std::string error = check_body(BODIES[sex], RIGS[sex], rig); !error.empty()) {
            return error;
        }
    }
    return "";
}

AvatarModel create(engine::Node* parent, bool npc, bool female) {
    return QNHumanoid::create(parent, npc, female);
}

engine::Node3D* pivot(engine::Node* p, const glm::vec3& pos) {
    return named_pivot(p, pos, "Pivot");
}

engine::MeshInstance3D* ell(engine::Node* p, const glm::vec3& pos, const glm::vec3& s, std::string_view c) {
    return QNVisual::ball(p, pos, s, engine::Color::hex(c));
}

engine::MeshInstance3D* rod(engine::Node* p, const glm::vec3& a, const glm::vec3& b, float r, std::string_view c) {
    return QNVisual::segment(p, a, b, r, engine::Color::hex(c));
}

// Placeholder until the animation lands on this branch's merge: synchronises only.
void animate(AvatarModel& m, float, float, float, int, bool, bool, std::string_view, bool, bool, bool) {
    QNHumanoid::sync(m);
}

} // namespace QNAvatar

namespace QNHumanoid {

using QNAvatar::named_pivot;

AvatarModel create(engine::Node* parent, bool /*npc*/, bool female) {
    // Stand-in figure: pivots at the rig's rest heights, each carrying a rough limb of kit shapes.
    AvatarModel m;
    m.female = female;
    if (parent == nullptr) {
        return m;
    }
    auto* rig = named_pivot(parent, glm::vec3(0.0f), "Avatar");
    m.rig = rig;
    auto* hips = named_pivot(rig, {0.0f, 0.97f, 0.0f}, "Control_hips");
    auto* torso = named_pivot(hips, {0.0f, 0.08f, 0.0f}, "Control_torso");
    auto* head = named_pivot(torso, {0.0f, 0.62f, 0.0f}, "Control_head");
    m.hips = hips;
    m.torso = torso;
    m.head = head;
    const engine::Color skin = engine::Color::hex("#c98f6b");
    const engine::Color cloth = engine::Color::hex(female ? "#6f7f5a" : "#5f6f52");
    QNVisual::ball(torso, {0.0f, 0.3f, 0.0f}, {0.38f, 0.6f, 0.24f}, cloth);
    QNVisual::ball(head, {0.0f, 0.1f, 0.0f}, {0.2f, 0.25f, 0.22f}, skin);
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        auto* leg = named_pivot(hips, {0.1f * s, -0.05f, 0.0f}, side == 0 ? "Control_thigh_l" : "Control_thigh_r");
        QNVisual::segment(leg, glm::vec3(0.0f), {0.0f, -0.45f, 0.0f}, 0.14f, cloth);
        auto* knee = named_pivot(leg, {0.0f, -0.45f, 0.0f}, side == 0 ? "Control_shin_l" : "Control_shin_r");
        QNVisual::segment(knee, glm::vec3(0.0f), {0.0f, -0.45f, 0.0f}, 0.11f, cloth);
        auto* arm = named_pivot(torso, {0.22f * s, 0.5f, 0.0f}, side == 0 ? "Control_arm_l" : "Control_arm_r");
        QNVisual::segment(arm, glm::vec3(0.0f), {0.0f, -0.3f, 0.0f}, 0.09f, cloth);
        auto* elbow = named_pivot(arm, {0.0f, -0.3f, 0.0f}, side == 0 ? "Control_forearm_l" : "Control_forearm_r");
        QNVisual::segment(elbow, glm::vec3(0.0f), {0.0f, -0.26f, 0.0f}, 0.08f, skin);
        auto* hand = named_pivot(elbow, {0.0f, -0.27f, 0.0f}, side == 0 ? "Control_hand_l" : "Control_hand_r");
        QNVisual::ball(hand, glm::vec3(0.0f), glm::vec3(0.08f), skin);
        m.legs.emplace_back(leg);
        m.knees.emplace_back(knee);
        m.arms.emplace_back(arm);
        m.elbows.emplace_back(elbow);
        m.hands.emplace_back(hand);
    }
    return m;
}

// Placeholders until the rigged humanoid lands: the stand-in figure above has no skeleton.
void sync(AvatarModel& /*m*/) {}

engine::Skeleton3D* find_skeleton(engine::Node* n) {
    if (n == nullptr) {
        return nullptr;
    }
    if (auto* skeleton = dynamic_cast<engine::Skeleton3D*>(n)) {
        return skeleton;
    }
    for (const auto& child : n->get_children()) {
        if (engine::Skeleton3D* found = find_skeleton(child.get())) {
            return found;
        }
    }
    return nullptr;
}

void find_meshes(engine::Node* n, std::vector<engine::MeshInstance3D*>& result) {
    if (n == nullptr) {
        return;
    }
    if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(n)) {
        result.push_back(mesh);
    }
    for (const auto& child : n->get_children()) {
        find_meshes(child.get(), result);
    }
}

void solve_arm(AvatarModel& /*m*/, int /*index*/, const glm::vec3& /*target*/, const glm::vec3& /*pole*/) {}

} // namespace QNHumanoid

namespace QNAvatar {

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
