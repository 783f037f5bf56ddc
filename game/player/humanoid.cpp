// QNHumanoid — the rigged figure: the imported body of a sex, the rig's joint pivots, the attachments that hang
// on them, and the copy of the pivots' pose onto the skeleton.
#include <cmath>
#include <string>

#include "engine/scene3d/gltf_body.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/items/v24_wardrobe.h"
#include "game/player/avatar.h"
#include "game/player/avatar_files.h"

namespace QNHumanoid {

namespace {

using engine::Color;
using engine::MeshInstance3D;
using engine::Node3D;
using glm::vec3;
using QNAvatar::named_pivot;

// Rig joints with fixed roles.
enum Joint {
    // The values index the pivot list from joint_pivots, so their order has to match the joint
    // order of the rig file. Left and right limbs lie three apart (ARM_L is 9, ARM_R is 12), and
    // create relies on that gap.
    HIPS,
    TORSO,
    HEAD,
    THIGH_L,
    SHIN_L,
    FOOT_L,
    THIGH_R,
    SHIN_R,
    FOOT_R,
    ARM_L,
    FOREARM_L,
    HAND_L,
    ARM_R,
    FOREARM_R,
    HAND_R
};

// Atlas texturing in the model's own space unless the piece asks for world space.
template <typename T> T* atlas(T* node, int tile, std::string_view tint, float uv, bool world = false) {
    // Hands the node back, so a call can wrap the builder that made it.
    QNMaterials::apply(node, tile, Color::hex(tint), uv, world);
    return node;
}

Color plain(std::string_view c) {
    return Color::hex(c);
}

// The joint pivots: each at its rest position relative to its parent joint, the root under the rig.
std::vector<Node3D*> joint_pivots(Node3D* rig, const QNAvatar::Rig& file) {
    std::vector<Node3D*> out;
    for (size_t i = 0; i < file.names.size(); ++i) {
        const int64_t parent = file.parents[i];
        // The holder is looked up in the list still being filled, so the file must list a parent
        // before its children. A negative parent marks a root.
        Node3D* holder = parent < 0 ? rig : out[static_cast<size_t>(parent)];
        // File positions share one space, while a pivot needs its offset from the parent: a parent
        // at height 0.9 and a child at 1.3 give 0.4.
        const vec3 offset =
            parent < 0 ? file.positions[i] : file.positions[i] - file.positions[static_cast<size_t>(parent)];
        out.push_back(named_pivot(holder, offset, "Control_" + file.names[i]));
    }
    return out;
}

void build_pack(AvatarModel& m, Node3D* torso) {
    // Forward is negative z, so the positive z puts the pack on the back.
    Node3D* pack = named_pivot(torso, {0, 0.31f, 0.15f}, "Pack");
    m.pack = pack;
    atlas(QNVisual::box(pack, vec3(0), {0.34f, 0.43f, 0.17f}, Color::white()), 5, "c1a186", 2);
    for (const float side : {-1.0f, 1.0f}) {
        atlas(QNVisual::box(pack, {side * 0.105f, 0, 0.091f}, {0.035f, 0.4f, 0.025f}, Color::white()), 5, "dac095", 1);
        QNVisual::box(pack, {side * 0.105f, -0.06f, 0.112f}, {0.065f, 0.055f, 0.025f}, plain("b9a67d"));
    }
}

// side is -1 for the left leg and 1 for the right. It mirrors the x offsets of the thigh pieces;
// the shin rods run from -0.04 to 0.04 and need no mirroring.
void build_legs(Node3D* thigh, Node3D* shin, float side) {
    atlas(QNVisual::box(thigh, {side * 0.095f, -0.19f, -0.008f}, {0.047f, 0.14f, 0.11f}, Color::white()), 6, "a5a08c",
          1);
    atlas(QNVisual::box(thigh, {side * 0.112f, -0.145f, -0.015f}, {0.025f, 0.045f, 0.12f}, Color::white()), 5, "bba688",
          1);
    for (int i = 0; i < 4; ++i) {
        // Moves each rod 0.025 further down the shin: their first ends sit at -0.29, -0.315, -0.34
        // and -0.365.
        const float step = 0.025f * static_cast<float>(i);
        QNAvatar::rod(shin, {-0.04f, -0.29f - step, -0.064f}, {0.04f, -0.30f - step, -0.069f}, 0.009f, "bca68a");
    }
}

void build_torso(AvatarModel& m, Node3D* torso) {
    atlas(QNAvatar::form(torso, {{0.032f, 0.177f, 0.13f}, {0.073f, 0.177f, 0.13f}}, "ffffff"), 5, "c3a580", 2);
    QNVisual::box(torso, {0, 0.05f, -0.133f}, {0.065f, 0.048f, 0.018f}, plain("b8a377"));
    for (int i = 0; i < 4; ++i) {
        // Four studs up the chest, at heights 0.17, 0.246, 0.322 and 0.398.
        QNAvatar::ell(torso, {0, 0.17f + 0.076f * static_cast<float>(i), -0.145f}, {0.012f, 0.012f, 0.013f}, "a39980");
    }
    for (const float side : {-1.0f, 1.0f}) {
        atlas(QNAvatar::rod(torso, {side * 0.15f, 0.51f, -0.13f}, {side * 0.12f, 0.13f, -0.172f}, 0.029f, "ffffff"), 5,
              "ffffff", 1, true);
    }
    // The scarf gets its own pivot, and the tail hangs below it, so moving or hiding the pivot
    // takes both along.
    Node3D* scarf = named_pivot(torso, {0, 0.615f, 0}, "Scarf");
    m.scarf = scarf;
    atlas(QNAvatar::ell(scarf, vec3(0), {0.245f, 0.085f, 0.225f}, "ffffff"), 13, "cf9c87", 2);
    MeshInstance3D* tail =
        QNAvatar::form(scarf, {{-0.21f, 0.025f, 0.012f}, {-0.12f, 0.074f, 0.015f}, {0, 0.108f, 0.026f}}, "ffffff");
    tail->set_position({0, 0, -0.16f});
    atlas(tail, 13, "ffffff", 1, true);
    m.tech = QNVisual::ball(torso, {0, 0.41f, -0.15f}, vec3(0.065f), plain("42d7ff"), 1.0f);
}

void build_head(AvatarModel& m, Node3D* head, bool female) {
    // The pivot is made for both sexes, but only the female figure gets hair pieces under it.
    Node3D* hair = named_pivot(head, {0, 0.10f, 0.005f}, "Hair");
    if (female) {
        for (int i = 0; i < 5; ++i) {
            const float f = static_cast<float>(i);
            // Each lock sits lower and further back than the one before: from y -0.015, z 0.084 at
            // the first to y -0.179, z 0.136 at the fifth. The sine of the index, in radians,
            // sways them slightly sideways.
            atlas(QNAvatar::ell(hair, {0.014f * std::sin(f), -0.015f - 0.041f * f, 0.084f + 0.013f * f},
                                {0.07f, 0.10f, 0.085f}, "ffffff"),
                  15, "79604a", 1);
        }
    }
    m.helmet = QNAvatar::ell(head, {0, 0.13f, 0.015f}, {0.23f, 0.16f, 0.25f}, "98aab0");
}

// Fills the list in a fixed order: left arm, left shin, right arm, right shin, chest. Code that
// picks a plate by index depends on it.
void build_plates(AvatarModel& m, const std::vector<Node3D*>& j) {
    for (const int side : {0, 1}) {
        const float s = side == 0 ? -1.0f : 1.0f;
        m.plates.emplace_back(
            QNAvatar::ell(j[side == 0 ? ARM_L : ARM_R], {s * 0.005f, -0.015f, 0}, {0.22f, 0.15f, 0.23f}, "8b9aa2"));
        m.plates.emplace_back(
            QNAvatar::ell(j[side == 0 ? SHIN_L : SHIN_R], {0, -0.02f, -0.075f}, {0.14f, 0.17f, 0.055f}, "8b9aa2"));
    }
    m.plates.emplace_back(QNAvatar::ell(j[TORSO], {0, 0.33f, -0.12f}, {0.33f, 0.38f, 0.065f}, "8b9aa2"));
}

void build_shield(AvatarModel& m, Node3D* forearm) {
    Node3D* shield = named_pivot(forearm, {-0.07f, -0.12f, -0.07f}, "Shield");
    m.shield = shield;
    // The three layers step forward along negative z (0, -0.05, -0.085) while shrinking, so each
    // smaller one shows in front of the larger.
    atlas(QNAvatar::ell(shield, vec3(0), {0.43f, 0.59f, 0.08f}, "ffffff"), 7, "a4b6bc", 1);
    atlas(QNAvatar::ell(shield, {0, 0, -0.05f}, {0.36f, 0.51f, 0.03f}, "ffffff"), 5, "978066", 2);
    QNAvatar::ell(shield, {0, 0, -0.085f}, {0.14f, 0.14f, 0.06f}, "c4b17b");
}

} // namespace

// Builds in stages and returns what it has when one cannot go on: a null parent gives a model with
// only the sex set, a missing rig one without pivots or attachments. Callers must expect empty
// members.
AvatarModel create(engine::Node* parent, bool /*npc*/, bool female) {
    AvatarModel m;
    m.female = female;
    if (parent == nullptr) {
        return m;
    }
    auto* rig = named_pivot(parent, vec3(0), "Avatar");
    m.rig = rig;
    // A body or rig that cannot be read leaves what could be built; the client refuses to start without
    // sound model files, so only tests and tools meet such a figure.
    Node3D* instance = nullptr;
    if (const engine::SkinnedBody* body = QNAvatar::body(female)) {
        instance = body->instantiate(*rig);
        m.skeleton = find_skeleton(instance);
    }
    std::vector<MeshInstance3D*> meshes;
    // A null instance is fine: nothing is collected and the loop is skipped. Collecting first also
    // keeps the tree walk apart from the changes split_leather makes to the meshes.
    find_meshes(instance, meshes);
    for (MeshInstance3D* mesh : meshes) {
        QNV24Wardrobe::split_leather(mesh);
        m.body_meshes.emplace_back(mesh);
    }
    const QNAvatar::Rig* file = QNAvatar::rig(female);
    if (file == nullptr) {
        return m;
    }
    // The fixed indices below reach HAND_R, which is 14, so the rig has to supply at least 15
    // joints.
    const std::vector<Node3D*> j = joint_pivots(rig, *file);
    m.hips = j[HIPS];
    m.torso = j[TORSO];
    m.head = j[HEAD];
    for (const int side : {0, 1}) {
        // Adding 3 turns a left joint into its right twin, so each limb list holds left at 0 and
        // right at 1.
        const int base = side == 0 ? 0 : 3;
        m.legs.emplace_back(j[THIGH_L + base]);
        m.knees.emplace_back(j[SHIN_L + base]);
        m.arms.emplace_back(j[ARM_L + base]);
        m.elbows.emplace_back(j[FOREARM_L + base]);
        m.hands.emplace_back(j[HAND_L + base]);
    }
    build_pack(m, j[TORSO]);
    build_legs(j[THIGH_L], j[SHIN_L], -1.0f);
    build_legs(j[THIGH_R], j[SHIN_R], 1.0f);
    build_torso(m, j[TORSO]);
    build_head(m, j[HEAD], female);
    build_plates(m, j);
    build_shield(m, j[FOREARM_L]);
    m.socket = named_pivot(j[HAND_R], {0, -0.075f, -0.02f}, "Socket");
    m.shirt = rig->add_new<MeshInstance3D>("Shirt");

    // The three lists run in parallel: entry i of each describes the same joint. A joint without a
    // matching bone, or a figure without a skeleton, gets index -1, which sync skips.
    for (size_t i = 0; i < j.size(); ++i) {
        m.proxies.emplace_back(j[i]);
        m.bone_names.push_back(file->names[i]);
        m.bone_indices.push_back(m.skeleton ? m.skeleton->find_bone(file->names[i]) : -1);
    }
    // Dressing and arming come after the parts are recorded in m, because both work through the
    // model. The sync comes last, so the skeleton starts in the pivots' pose.
    QNAvatar::outfit(m, "explorer", false);
    QNAvatar::weapon(m, "sword");
    sync(m);
    return m;
}

// Copies one way, from pivots to bones, and only position and rotation; a pivot's scale is not
// passed on. Call it after posing the pivots, or the skin stays behind the attachments that hang
// on them.
void sync(AvatarModel& m) {
    engine::Skeleton3D* skeleton = m.skeleton.get();
    if (skeleton == nullptr) {
        return;
    }
    const size_t count = std::min(m.proxies.size(), m.bone_indices.size());
    for (size_t i = 0; i < count; ++i) {
        const Node3D* proxy = m.proxies[i].get();
        const int bone = m.bone_indices[i];
        if (proxy == nullptr || bone < 0) {
            continue;
        }
        skeleton->set_bone_pose_position(bone, proxy->position());
        skeleton->set_bone_pose_rotation(bone, proxy->quaternion());
    }
}

// Searches depth first, testing the node itself before its children, and stops at the first
// skeleton found.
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

// Appends to result without clearing it, parents before children, and goes on below a mesh, so
// nested meshes are found too.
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

} // namespace QNHumanoid
