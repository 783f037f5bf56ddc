// The retained draw list against a list built from nothing: after each kind of change between two frames
// (a move, through a parent too, hiding, freeing, adding, a new mesh or material, layers, shadow casting,
// visibility range, a material turning transparent, the camera turning), the cache's frame draws the same
// instances in the same batches with the same counts, and it writes only the records that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/draw_cache.h"
#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"

using namespace engine;

namespace {

constexpr glm::vec2 OUTPUT{640, 480};

// A batch's instances in a comparable form: by (mesh, surface, material or sidedness), every instance's
// matrix and fade, sorted (the order of instances within a draw is free).
using Instances = std::vector<std::vector<float>>;
using Draws = std::map<std::tuple<const Mesh*, size_t, const void*>, Instances>;

Instances instances_of(const Batch& b) {
    Instances out;
    for (size_t i = 0; i < b.instance_count(); ++i) {
        const InstanceData& d = b.buffer != nullptr ? b.buffer->records[b.first + i] : b.instances[i];
        std::vector<float> row(&d.model[0][0], &d.model[0][0] + 16);
        row.push_back(d.fade);
        out.push_back(row);
    }
    return out;
}

Draws draws_of(const std::vector<Batch>& batches, bool by_sides) {
    Draws out;
    for (const Batch& b : batches) {
        const void* key = by_sides ? reinterpret_cast<const void*>(static_cast<uintptr_t>(b.double_sided_shadow))
                                   : static_cast<const void*>(b.material);
        Instances& into = out[{b.mesh, b.surface, key}];
        const Instances add = instances_of(b);
        into.insert(into.end(), add.begin(), add.end());
        std::sort(into.begin(), into.end());
    }
    return out;
}

// A grid of boxes and balls under a shadow-casting sun, some in view, some behind the camera (shadows only),
// some far away, one in five under a group node.
class CacheScene {
public:
    CacheScene() {
        camera = tree.root()->add_new<Camera3D>();
        camera->set_position({0, 2, 12});
        sun = tree.root()->add_new<DirectionalLight3D>();
        sun->set_rotation({-1.0f, 0.3f, 0.0f});
        sun->shadow_enabled = true;
        sun->directional_shadow_max_distance = 60.0f;
        red->albedo_color = Color(1, 0, 0);
        blue->albedo_color = Color(0, 0, 1);
        two_sided->cull_mode = CullMode::Disabled;
        group = tree.root()->add_new<Node3D>();
        for (int i = 0; i < 60; ++i) {
            auto* m = (i % 5 == 0 ? group : tree.root())->add_new<MeshInstance3D>();
            m->mesh = i % 2 == 0 ? box : ball;
            m->material_override = i % 3 == 0 ? red : (i % 3 == 1 ? blue : two_sided);
            m->set_position({static_cast<float>(i % 10 - 5) * 2.0f, 0, static_cast<float>(i / 10) * -15.0f + 20.0f});
            nodes.push_back(m);
        }
        nodes[7]->cast_shadow = ShadowCasting::DoubleSided;
        nodes[8]->cast_shadow = ShadowCasting::ShadowsOnly;
        nodes[9]->visibility_range_end = 30.0f;
        nodes[9]->visibility_range_end_margin = 10.0f;
        nodes[9]->visibility_range_fade_mode = VisibilityRangeFade::Self;
        scene = &tree.service<RenderScene>();
    }
    FrameList cached() { return cache.build(*scene, *camera, OUTPUT, {}); }
    static int written(const FrameList& list) { return list.stats.instances_uploaded; }
    // Transparent draws are sorted and sent anew every frame; everything else is kept.
    static int resent(const FrameList& list) {
        int n = 0;
        for (const Batch& b : list.transparent) {
            n += static_cast<int>(b.instance_count());
        }
        return n;
    }

    SceneTree tree;
    Camera3D* camera = nullptr;
    DirectionalLight3D* sun = nullptr;
    Node3D* group = nullptr;
    RenderScene* scene = nullptr;
    std::shared_ptr<Mesh> box = Mesh::box();
    std::shared_ptr<Mesh> ball = Mesh::sphere();
    std::shared_ptr<StandardMaterial> red = std::make_shared<StandardMaterial>();
    std::shared_ptr<StandardMaterial> blue = std::make_shared<StandardMaterial>();
    std::shared_ptr<StandardMaterial> two_sided = std::make_shared<StandardMaterial>();
    std::vector<MeshInstance3D*> nodes;
    DrawCache cache;
};

struct Change {
    const char* name;
    std::function<void(CacheScene&)> apply;
    int records_written; // -1: not checked
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class CacheFixture : public CacheScene, public ::testing::TestWithParam<Change> {};
class CacheSteps : public CacheScene, public ::testing::Test {};

void expect_same(const FrameList& got, const FrameList& want) {
    EXPECT_EQ(draws_of(got.opaque, false), draws_of(want.opaque, false));
    EXPECT_EQ(draws_of(got.transparent, false), draws_of(want.transparent, false));
    EXPECT_EQ(draws_of(got.shadow_casters, true), draws_of(want.shadow_casters, true));
    EXPECT_EQ(got.stats.draw_calls, want.stats.draw_calls);
    EXPECT_EQ(got.stats.instances, want.stats.instances);
    EXPECT_EQ(got.stats.triangles, want.stats.triangles);
    EXPECT_EQ(got.stats.objects_visible, want.stats.objects_visible);
    EXPECT_EQ(got.stats.objects_culled, want.stats.objects_culled);
    EXPECT_EQ(got.stats.shadow_draw_calls, want.stats.shadow_draw_calls);
}

} // namespace

TEST_P(CacheFixture, AfterAChangeTheFrameIsTheOneBuiltFromNothing) {
    const FrameList first = cached();
    expect_same(first, build_frame_list(*scene, *camera, OUTPUT, {}));
    EXPECT_GT(written(first), 0);
    EXPECT_EQ(written(cached()), 0); // a steady frame writes nothing
    GetParam().apply(*this);
    const FrameList after = cached();
    expect_same(after, build_frame_list(*scene, *camera, OUTPUT, {}));
    if (GetParam().records_written >= 0) {
        EXPECT_EQ(written(after), GetParam().records_written);
    }
    const FrameList steady = cached();
    EXPECT_EQ(written(steady), resent(steady));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CacheFixture,
    ::testing::Values(
        Change{"moved_in_view",
               [](CacheScene& f) {
                   f.nodes[42]->set_position({1, 0.5f, 0});
               },
               1},
        Change{"moved_out_of_reach",
               [](CacheScene& f) {
                   f.nodes[43]->set_position({500, 0, 500});
               },
               -1},
        Change{"moved_from_afar_into_view",
               [](CacheScene& f) {
                   f.nodes[59]->set_position({0, 0, 0});
               },
               -1},
        Change{"parent_moved",
               [](CacheScene& f) {
                   f.group->set_position({3, 1, -4});
               },
               -1},
        Change{"hidden", [](CacheScene& f) { f.nodes[33]->hide(); }, -1},
        Change{"parent_hidden", [](CacheScene& f) { f.group->hide(); }, -1},
        Change{"freed", [](CacheScene& f) { f.nodes[31]->get_parent()->remove_child(f.nodes[31]).reset(); }, -1},
        Change{"added",
               [](CacheScene& f) {
                   auto* m = f.tree.root()->add_new<MeshInstance3D>();
                   m->mesh = f.box;
                   m->material_override = f.red;
               },
               -1},
        Change{"mesh_swapped", [](CacheScene& f) { f.nodes[34]->mesh = f.ball; }, -1},
        Change{"material_swapped", [](CacheScene& f) { f.nodes[34]->material_override = f.blue; }, -1},
        Change{"material_turned_transparent", [](CacheScene& f) { f.blue->transparency = Transparency::Alpha; }, -1},
        Change{"material_turned_two_sided", [](CacheScene& f) { f.red->cull_mode = CullMode::Disabled; }, -1},
        Change{"layers", [](CacheScene& f) { f.nodes[35]->layers = 4; }, -1},
        Change{"shadow_off", [](CacheScene& f) { f.nodes[36]->cast_shadow = ShadowCasting::Off; }, -1},
        Change{"shadow_double_sided", [](CacheScene& f) { f.nodes[36]->cast_shadow = ShadowCasting::DoubleSided; }, -1},
        Change{"shadows_only", [](CacheScene& f) { f.nodes[37]->cast_shadow = ShadowCasting::ShadowsOnly; }, -1},
        Change{"range_ends", [](CacheScene& f) { f.nodes[38]->visibility_range_end = 5.0f; }, -1},
        Change{"cull_margin", [](CacheScene& f) { f.nodes[39]->extra_cull_margin = 30.0f; }, -1},
        Change{"camera_turned",
               [](CacheScene& f) {
                   f.camera->look_at({-40, 0, -10});
               },
               -1},
        Change{"camera_moved_far",
               [](CacheScene& f) {
                   f.camera->set_position({0, 2, 120});
               },
               -1},
        Change{"camera_mask", [](CacheScene& f) { f.camera->cull_mask = 2; }, -1},
        Change{"sun_without_shadows", [](CacheScene& f) { f.sun->shadow_enabled = false; }, -1},
        Change{"mesh_lost", [](CacheScene& f) { f.nodes[40]->mesh = nullptr; }, -1}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(CacheSteps, ANodeMovedIntoACellTheViewHadLeftIsLeftOutOnceTheViewTurnsAway) {
    // Alone in its grid cell, out of view and beyond the shadow's reach: the cell is out at the first look.
    auto* far = tree.root()->add_new<MeshInstance3D>();
    far->mesh = box;
    far->set_position({63, 0, -1});
    auto* mover = tree.root()->add_new<MeshInstance3D>();
    mover->mesh = box;
    cached();
    // Into the same cell, at a corner in view: drawn, with the view unchanged.
    mover->set_position({33, 0, -31});
    const FrameList moved = cached();
    expect_same(moved, build_frame_list(*scene, *camera, OUTPUT, {}));
    // The view turns away and steps back: the cell's new bounds are out, and so is the mover.
    camera->set_position({0, 2, 60});
    camera->look_at({0, 2, 120});
    expect_same(cached(), build_frame_list(*scene, *camera, OUTPUT, {}));
}

TEST(DrawCache, ANodeFreedWhileTheCacheHoldsItIsNeverReadAgainAndTheSceneMayGoFirst) {
    auto tree = std::make_unique<SceneTree>();
    auto* camera = tree->root()->add_new<Camera3D>();
    camera->set_position({0, 0, 10});
    auto* a = tree->root()->add_new<MeshInstance3D>();
    a->mesh = Mesh::box();
    auto* b = tree->root()->add_new<MeshInstance3D>();
    b->mesh = a->mesh;
    RenderScene& scene = tree->service<RenderScene>();
    DrawCache cache;
    EXPECT_EQ(cache.build(scene, *camera, OUTPUT, {}).stats.instances, 2);
    tree->root()->remove_child(a).reset();
    EXPECT_EQ(cache.build(scene, *camera, OUTPUT, {}).stats.instances, 1);
    tree.reset(); // the scene goes before the cache (AddressSanitizer sees any late touch)
}
