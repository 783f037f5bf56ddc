// QNAvatar — the model files and their start-up check, the builder pieces and the lathe for round bodies.
#include "game/player/avatar.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/assets.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "engine/scene3d/gltf_body.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/skeleton_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/geometry/mount_model.h"
#include "game/geometry/visual.h"
#include "game/player/avatar_files.h"

namespace QNAvatar {

namespace {

namespace fs = std::filesystem;

// The ride height the animation gives the hips, and how far the rig's rest may stray from it.
constexpr float HIPS_HEIGHT = 0.97f;
constexpr float HIPS_TOLERANCE = 0.05f;
constexpr float STRAIGHT_TOLERANCE = 1e-3f;
// Joints whose bone numbers the leather split of gloves and boots relies on: the hands, shins and feet.
constexpr int NUMBERED_JOINTS[] = {4, 5, 7, 8, 11, 14};
// The limbs the animation bends joint by joint: each shin, foot, forearm and hand hangs on the joint before it.
constexpr std::pair<int, int> CHAINS[] = {{4, 3}, {5, 4}, {7, 6}, {8, 7}, {10, 9}, {11, 10}, {13, 12}, {14, 13}};
constexpr std::string_view SURFACES[] = {"Face", "Hair", "Tunic", "Trousers", "Leather"};
constexpr size_t MAX_RIG_BYTES = size_t{1} << 20;

std::string check_rig(std::string_view file, Rig& rig) {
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
    // Every joint becomes a pivot of each figure, and no skeleton holds more bones.
    if (names.size() > static_cast<size_t>(engine::Skeleton3D::MAX_BONES)) {
        return "has more than " + std::to_string(engine::Skeleton3D::MAX_BONES) + " joints";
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
    for (const auto& [joint, parent] : CHAINS) {
        if (rig.parents[static_cast<size_t>(joint)] != parent) {
            return "joint " + std::to_string(joint) + " does not hang on joint " + std::to_string(parent);
        }
    }
    const glm::vec3 lean = rig.positions[1] - rig.positions[0];
    if (std::abs(lean.x) > STRAIGHT_TOLERANCE || std::abs(lean.z) > STRAIGHT_TOLERANCE) {
        return "rests its torso off the line above the hips";
    }
    return "";
}

std::string check_body(bool female, std::string_view rig_file, const Rig& rig) {
    std::string error;
    const engine::SkinnedBody* loaded = body(female, &error);
    if (loaded == nullptr) {
        return error; // the reader's own message starts with the file
    }
    const engine::SkinnedBody& body = *loaded;
    const std::string_view file = BODIES[female ? 1 : 0];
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

std::string read_rig(std::string_view file, Rig& rig) {
    std::string error = check_rig(file, rig);
    if (!error.empty()) {
        rig = Rig();
    }
    return error;
}

namespace {

// What was read of one model file, kept until the file's size or time of writing changes. A file that cannot
// be read is remembered too.
template <typename T> struct Loaded {
    std::uintmax_t size = 0;
    fs::file_time_type written;
    std::unique_ptr<T> value;
    std::string error;
};

// The value of the file at the asset path, read by read(path, value) -> error on first use or after a change.
template <typename T, typename Read>
const T* cached(std::map<std::string, Loaded<T>>& cache, std::string_view asset, Read read, std::string* error) {
    const fs::path file = engine::asset_path(asset);
    std::error_code failed;
    const std::uintmax_t size = fs::file_size(file, failed);
    const fs::file_time_type written = failed ? fs::file_time_type() : fs::last_write_time(file, failed);
    auto found = cache.find(file.string());
    if (found == cache.end() || found->second.size != size || found->second.written != written) {
        Loaded<T> entry{size, written, std::make_unique<T>(), ""};
        entry.error = read(file, *entry.value);
        if (!entry.error.empty()) {
            entry.value.reset();
        }
        found = cache.insert_or_assign(file.string(), std::move(entry)).first;
    }
    if (error != nullptr) {
        *error = found->second.error;
    }
    return found->second.value.get();
}

} // namespace

const engine::SkinnedBody* body(bool female, std::string* error) {
    // Bodies are only instanced per figure, never changed, so every figure of one sex shares one.
    static std::map<std::string, Loaded<engine::SkinnedBody>> cache;
    return cached(cache, BODIES[female ? 1 : 0], engine::load_skinned_body, error);
}

const Rig* rig(bool female, std::string* error) {
    static std::map<std::string, Loaded<Rig>> cache;
    const std::string_view file = RIGS[female ? 1 : 0];
    return cached(
        cache, file, [file](const fs::path&, Rig& out) { return read_rig(file, out); }, error);
}

std::string check_models() {
    for (size_t sex = 0; sex < std::size(RIGS); ++sex) {
        std::string error;
        const Rig* joints = rig(sex == 1, &error);
        if (joints == nullptr) {
            return std::string(RIGS[sex]) + ": " + error;
        }
        if (error = check_body(sex == 1, RIGS[sex], *joints); !error.empty()) {
            return error;
        }
    }
    // The camel's body is a packaged mesh too, and a camel without it would stand on legs alone.
    std::string bytes;
    engine::StaticModel camel;
    if (!engine::read_file(engine::asset_path(CAMEL_BODY_ASSET), bytes, engine::SkinnedBody::MAX_FILE_BYTES)) {
        return std::string(CAMEL_BODY_ASSET) + ": missing or unreadable";
    }
    if (const std::string error =
            engine::read_static_model({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, camel);
        !error.empty()) {
        return std::string(CAMEL_BODY_ASSET) + ": " + error;
    }
    return "";
}

AvatarModel create(engine::Node* parent, bool npc, bool female) {
    return QNHumanoid::create(parent, npc, female);
}

engine::Node3D* named_pivot(engine::Node* p, const glm::vec3& pos, std::string name) {
    if (p == nullptr) {
        return nullptr;
    }
    auto* made = p->add_new<engine::Node3D>(std::move(name));
    made->set_position(pos);
    return made;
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

} // namespace QNAvatar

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
