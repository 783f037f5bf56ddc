// Fuzzes reading a cache file as the scenery streaming and the building level of detail read theirs: packed or
// text, materials possibly named by reference to this process's own. Nothing may throw or crash; a failed
// read gives no scene; a scene that reads instantiates to as many nodes as it counts, and references resolve
// to the materials this process holds (a reference to any other is a failed read).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/packed/packed_scene.h"
#include "engine/packed/shared_materials.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "fuzz/findings.h"
#include "fuzz/scene_checks.h"

namespace {

using fuzz_support::count_nodes;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fuzz_support::fail("saved_scene_fuzz", what, detail);
}

// A few materials held for the whole run, so that inputs naming their ids ({"shared": 1} and on) resolve.
const std::vector<std::shared_ptr<engine::Material>>& held() {
    static const std::vector<std::shared_ptr<engine::Material>> list = [] {
        std::vector<std::shared_ptr<engine::Material>> out;
        for (int i = 0; i < 4; ++i) {
            out.push_back(std::make_shared<engine::StandardMaterial>());
            engine::shared_materials::share(out.back());
        }
        out.push_back(std::make_shared<engine::ShaderMaterial>());
        engine::shared_materials::share(out.back());
        return out;
    }();
    return list;
}

// A material a scene holds is either its own (never shared) or one of those the run shared.
void check_materials(const engine::Node& node) {
    if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(&node); mesh && mesh->material_override) {
        const std::shared_ptr<engine::Material>& m = mesh->material_override;
        bool shared = false;
        for (const auto& h : held()) {
            shared = shared || h == m;
        }
        if (!shared && engine::shared_materials::find(m->id()) == m) {
            fail("a material came from a reference nobody shared", std::to_string(m->id()));
        }
    }
    for (const auto& child : node.get_children()) {
        check_materials(*child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    held();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const engine::PackedScene> scene;
    if (!engine::PackedScene::read(bytes, scene, true).empty()) {
        if (scene != nullptr) {
            fail("a failed read gave a scene", std::string(bytes));
        }
        return 0;
    }
    if (scene == nullptr) {
        fail("a read without a failure gave no scene", std::string(bytes));
    }
    const std::unique_ptr<engine::Node> root = scene->instantiate();
    if (root == nullptr || count_nodes(*root) != scene->node_count()) {
        fail("the copy lost nodes", std::string(bytes));
    }
    check_materials(*root);
    return 0;
}
