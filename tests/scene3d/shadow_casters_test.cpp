// The frame's shadow casters: which nodes cast, and which cast from both faces (a node asking for a double-sided
// shadow, or whose material draws both faces), told by each caster's place in a row of boxes under the sun, against
// the answer each node's settings call for.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/draw_cache.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"

using namespace engine;

namespace {

constexpr glm::vec2 OUTPUT{640, 480};

// Each caster's x, and whether its batch casts from both faces.
std::map<int, bool> casters_by_x(const FrameList& list) {
    std::map<int, bool> out;
    for (const Batch& b : list.shadow_casters) {
        for (size_t i = 0; i < b.instance_count(); ++i) {
            const InstanceData& d = b.buffer != nullptr ? b.buffer->records[b.first + i] : b.instances[i];
            out[static_cast<int>(std::lround(d.model[3][0]))] = b.double_sided_shadow;
        }
    }
    return out;
}

// A plain mesh node keeps its draw from frame to frame; a multi-mesh is listed anew each frame. Both answer alike.
TEST(ShadowCasters, BothFacesCastForADoubleSidedNodeOrAMaterialDrawnFromBothSides) {
    SceneTree tree;
    auto* camera = tree.root()->add_new<Camera3D>();
    camera->set_position({0, 2, 12});
    auto* sun = tree.root()->add_new<DirectionalLight3D>();
    sun->set_rotation({-1.0f, 0.3f, 0.0f});
    sun->shadow_enabled = true;
    const auto box = Mesh::box();
    const auto one_face = std::make_shared<StandardMaterial>();
    const auto both_faces = std::make_shared<StandardMaterial>();
    both_faces->cull_mode = CullMode::Disabled;
    struct Caster {
        ShadowCasting casting;
        std::shared_ptr<StandardMaterial> material;
        bool cast;
        bool both;
    };
    const Caster casters[] = {
        {ShadowCasting::On, one_face, true, false},   {ShadowCasting::DoubleSided, one_face, true, true},
        {ShadowCasting::On, both_faces, true, true},  {ShadowCasting::ShadowsOnly, one_face, true, false},
        {ShadowCasting::Off, one_face, false, false}, {ShadowCasting::DoubleSided, both_faces, true, true},
    };
    std::map<int, bool> want;
    int x = -12;
    for (const bool multi : {false, true}) {
        for (const Caster& c : casters) {
            GeometryInstance3D* g = nullptr;
            if (multi) {
                auto* m = tree.root()->add_new<MultiMeshInstance3D>();
                m->multimesh = std::make_shared<MultiMesh>();
                m->multimesh->mesh = box;
                m->multimesh->set_instance_count(1);
                g = m;
            } else {
                auto* m = tree.root()->add_new<MeshInstance3D>();
                m->mesh = box;
                g = m;
            }
            g->material_override = c.material;
            g->cast_shadow = c.casting;
            g->set_position({static_cast<float>(x), 0.0f, 0.0f});
            if (c.cast) {
                want[x] = c.both;
            }
            x += 2;
        }
    }
    const RenderScene& scene = tree.service<RenderScene>();
    DrawCache cache;
    EXPECT_EQ(casters_by_x(cache.build(scene, *camera, OUTPUT, {})), want);
    EXPECT_EQ(casters_by_x(cache.build(scene, *camera, OUTPUT, {})), want) << "the retained frame";
    EXPECT_EQ(casters_by_x(build_frame_list(scene, *camera, OUTPUT, {})), want);
}

} // namespace
