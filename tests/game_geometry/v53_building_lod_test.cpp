// Building level of detail: the complete structure's silhouette, near and far by the player's distance to its
// bounds, the restore a few details a frame shown all at once, leaving half way, a file that fails; the choice
// of complete structures; whole-building distance control; and detail-distance nodes.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/packed/scene_loader.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/v31_lod.h"
#include "game/geometry/v49_building.h"
#include "game/geometry/v53_building_lod.h"
#include "game/geometry/v54_stream_budget.h"
#include "game/player/v48_detail_lod.h"
#include "tests/game_geometry/stream_rig.h"

using stream_rig::Rig;

namespace {

constexpr int MINIM = 0;
constexpr int RIDICAT = 3;
// Since the site is not the origin, mixing up local and world coordinates shows in the position
// and distance checks.
const glm::vec3 SITE{100.0f, 0.0f, 50.0f};

// Each call makes a new material, so two parts of the same colour still hold different objects.
// That is what lets a test compare materials by id.
std::shared_ptr<engine::StandardMaterial> colour(const char* hex) {
    auto m = std::make_shared<engine::StandardMaterial>();
    m->albedo_color = engine::Color::hex(hex);
    return m;
}

engine::MeshInstance3D* part(engine::Node3D& parent, const glm::vec3& at, const glm::vec3& size,
                             std::shared_ptr<engine::Material> material) {
    // Position is local to the parent. Several parts can share one parent under the same requested
    // name, which is why they are counted by prefix and not looked up by exact name.
    auto* mesh = parent.add_new<engine::MeshInstance3D>("Part");
    mesh->mesh = engine::Mesh::box(size);
    mesh->material_override = std::move(material);
    mesh->set_position(at);
    return mesh;
}

// A house at SITE: bounds from (-5, 0, -4) to (5, 6, 4) in its own space, two large parts, ten small ones and
// a wall body.
struct House {
    Rig& rig;
    // The zone owns this node and everything under it. The pointers in this struct dangle once the
    // root is removed, so tests that remove it copy what they need first.
    engine::Node3D* root;
    QNV53BuildingLOD* lod = nullptr;
    engine::StaticBody3D* body = nullptr;

    explicit House(Rig& r, bool small_only = false) : rig(r) {
        root = rig.zone->add_new<engine::Node3D>("V31MedievalHouse");
        root->set_position(SITE);
        if (!small_only) {
            part(*root, {0.0f, 3.0f, -3.75f}, {10.0f, 6.0f, 0.5f}, colour("c04030"));
            part(*root, {0.0f, 5.75f, 0.0f}, {10.0f, 0.5f, 8.0f}, colour("304080"));
        }
        for (int i = 0; i < 10; ++i) {
            // With small_only the cubes are 1 m wide and span x from -5 to 5, y from 0 to 1 and z
            // from 3 to 4. That covers the width and front of the usual bounds, but not their
            // height or back.
            part(*root, {-4.5f + static_cast<float>(i), 0.5f, 3.5f}, glm::vec3(small_only ? 1.0f : 0.5f),
                 colour("ffffff"));
        }
        if (small_only) {
            // This cube reaches y = 6 and z = -4, which completes the same bounds as the full
            // house without adding a large part. The small house therefore has eleven parts, not
            // twelve.
            part(*root, {0.0f, 5.5f, -3.5f}, glm::vec3(1.0f), colour("ffffff"));
        }
        body = root->add_new<engine::StaticBody3D>("Wall");
        auto* shape = body->add_new<engine::CollisionShape3D>();
        shape->set_shape(std::make_shared<engine::BoxShape3D>(glm::vec3(10.0f, 6.0f, 0.5f)));
    }
    bool set_up() {
        // The controller becomes a child of the very building it manages. Place the player before
        // calling this, as the tests do, so that setup starts from a known distance.
        lod = root->add_new<QNV53BuildingLOD>();
        return rig.finish(lod->setup(*rig.world, *root)) == std::optional<bool>(true);
    }
    // The player d metres east of the bounds, at mid height.
    void player_east(float d) { rig.player_at(SITE + glm::vec3(5.0f + d, 3.0f, 0.0f)); }
    size_t meshes_named(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& child : root->get_children()) {
            n += child->name.starts_with(prefix) ? 1 : 0;
        }
        return n;
    }
    bool silhouette_shown() const { return lod->silhouette && lod->silhouette->is_visible(); }
    // What a frame shows: the silhouette alone, or every restored detail without it; never a mix.
    void expect_whole(const std::string& when) const {
        size_t shown = 0;
        for (const auto& ref : lod->restored) {
            shown += ref && ref->is_visible() ? 1 : 0;
        }
        const bool complete = shown == static_cast<size_t>(lod->detail_count);
        EXPECT_TRUE(shown == 0 || complete) << when << ": " << shown << " details shown";
        EXPECT_NE(complete, silhouette_shown() || lod->restored.empty()) << when;
    }
};

void restore_fully(House& h, int frames = 40) {
    // Stops at the frame limit without failing, so callers check the cursor themselves. Waiting
    // after each frame means that a read requested in that frame is complete before the next one
    // starts.
    for (int i = 0; i < frames && h.lod->cursor < h.lod->detail_count; ++i) {
        h.rig.frame();
        if (!h.rig.tree->headless()) {
            h.rig.tree->service<engine::SceneLoader>().wait_for_worker();
        }
        h.expect_whole("frame " + std::to_string(i));
    }
}

} // namespace

TEST(BuildingLOD, AHouseBecomesOneSilhouetteOfItsLargePartsInTheirColours) {
    Rig rig(true);
    House h(rig);
    h.player_east(300.0f);
    ASSERT_TRUE(h.set_up());
    EXPECT_EQ(h.lod->name, QNV53BuildingLOD::NAME);
    EXPECT_EQ(h.lod->detail_count, 12);
    EXPECT_EQ(h.meshes_named("Part"), 0u) << "the details live in the file only";
    EXPECT_NE(h.root->find_child("Wall", false), nullptr) << "bodies are never stored";
    EXPECT_EQ(engine::to_float(h.root->get_meta(QNV53BuildingLOD::MESH_COUNT)), 12.0);
    ASSERT_TRUE(h.lod->silhouette);
    const engine::Mesh& outline = *h.lod->silhouette->mesh;
    ASSERT_EQ(outline.surface_count(), 1u);
    const engine::MeshArrays& a = outline.surface(0).arrays;
    // A box has 24 vertices, four for each of its six faces, so 48 means that just the wall and
    // the roof slab were taken.
    EXPECT_EQ(a.positions.size(), 48u) << "two boxes: the small parts add nothing";
    ASSERT_EQ(a.colors.size(), 48u);
    // The material's hex colour is converted to linear for the vertices. Front and back also fix
    // the order: the first part added comes first in the merged surface.
    EXPECT_EQ(a.colors.front(), engine::Color::hex("c04030").linear());
    EXPECT_EQ(a.colors.back(), engine::Color::hex("304080").linear());
    EXPECT_EQ(h.lod->silhouette->cast_shadow, engine::ShadowCasting::Off);
    EXPECT_EQ(h.lod->bounds.position, glm::vec3(-5.0f, 0.0f, -4.0f));
    EXPECT_EQ(h.lod->bounds.size, glm::vec3(10.0f, 6.0f, 8.0f));
}

TEST(BuildingLOD, AHouseOfSmallPartsGetsOneBoxOverItsBounds) {
    Rig rig(true);
    House h(rig, true);
    h.player_east(300.0f);
    ASSERT_TRUE(h.set_up());
    const engine::MeshArrays& a = h.lod->silhouette->mesh->surface(0).arrays;
    // None of the eleven cubes counts as large, so the outline falls back to a single box of 24
    // vertices. It carries no vertex colours, unlike the merged outline.
    EXPECT_EQ(a.positions.size(), 24u);
    EXPECT_TRUE(a.colors.empty());
    EXPECT_EQ(h.lod->silhouette->mesh->aabb().size, h.lod->bounds.size);
}

TEST(BuildingLOD, NearAndFarFollowTheDistanceToTheBoundsAtTheBalancedProfile) {
    Rig rig(true);
    House h(rig);
    h.player_east(300.0f);
    ASSERT_TRUE(h.set_up());
    struct Step {
        float d;
        bool near;
        bool silhouette;
    };
    // The steps build on each other and can't be reordered. At 39 m the house is still far because
    // it came from 200 m, while at 45 m it is still near because it came from 37 m. Near thus
    // begins between 37 and 39 m and ends between 45 and 47 m. The silhouette shows at 199 m but
    // no longer at exactly 200 m.
    const Step steps[] = {{250.0f, false, false}, {199.0f, false, true}, {200.0f, false, false}, {39.0f, false, true},
                          {37.0f, true, true},    {45.0f, true, true},   {47.0f, false, true},   {-6.0f, true, true}};
    for (const Step& s : steps) {
        h.player_east(s.d);
        h.lod->refresh();
        EXPECT_EQ(h.lod->near, s.near) << s.d << " m";
        // The silhouette stays visible even on the near steps: no frame runs in this loop, so the
        // details are not all restored and hiding it would leave a gap.
        EXPECT_EQ(h.silhouette_shown(), s.silhouette) << s.d << " m";
        EXPECT_EQ(engine::to_bool(h.root->get_meta(QNV53BuildingLOD::NEAR)), s.near) << s.d << " m";
        EXPECT_TRUE(h.body->is_inside_tree()) << "collision stays at " << s.d << " m";
    }
    // The player is still where the last step, -6 m, put them.
    EXPECT_DOUBLE_EQ(h.lod->distance(), 0.0) << "inside the bounds";
}

TEST(BuildingLOD, RestoresAFewDetailsAFrameAndShowsThemAllAtOnceOnBothDisplays) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "with a display");
        Rig rig(headless);
        House h(rig);
        h.player_east(300.0f);
        ASSERT_TRUE(h.set_up());
        // Twelve details at 300 us make 3600 us, far beyond one frame's 1400, so the restore has
        // to spread over several frames. The cost is set after set_up and so does not apply to
        // storing the house.
        rig.clock->per_read = 300; // each detail costs 300 us: a few fit a frame's 1400 us
        h.player_east(10.0f);
        h.lod->refresh();
        EXPECT_EQ(h.lod->pending, !headless) << "a background read only with a display";
        rig.frame();
        if (!headless) {
            rig.tree->service<engine::SceneLoader>().wait_for_worker();
        }
        restore_fully(h);
        ASSERT_EQ(h.lod->cursor, 12);
        EXPECT_EQ(h.meshes_named(QNV53BuildingLOD::RESTORED_DETAIL), 12u);
        EXPECT_FALSE(h.silhouette_shown());
        EXPECT_EQ(engine::to_float(h.root->get_meta(QNV53BuildingLOD::RESIDENT)), 12.0);
        // Numbering starts at 1 and follows the order in which the parts were added, so this is
        // the back wall. Its world position includes SITE.
        const auto* first = dynamic_cast<engine::MeshInstance3D*>(h.root->find_child("V54Detail1", false));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->global_position(), SITE + glm::vec3(0.0f, 3.0f, -3.75f));
        // The restored detail must use the material object the controller kept, not an equal copy
        // read from the file.
        EXPECT_EQ(first->material_override->id(), h.lod->materials.front()->id());
    }
}

TEST(BuildingLOD, LeavingHalfWayFreesTheRestoredDetailsAndComingBackReadsTheFileAgain) {
    Rig rig(false);
    House h(rig);
    h.player_east(300.0f);
    ASSERT_TRUE(h.set_up());
    rig.clock->per_read = 300;
    h.player_east(10.0f);
    h.lod->refresh();
    ASSERT_TRUE(h.lod->pending);
    rig.tree->service<engine::SceneLoader>().wait_for_worker();
    // Exactly one frame runs after the read, and it can restore only part of the twelve details.
    // The two asserts below make sure that the test really leaves in the middle.
    rig.frame();
    ASSERT_GT(h.lod->cursor, 0);
    ASSERT_LT(h.lod->cursor, 12);
    // A copy of the references is needed because leaving resets the controller's own state. Each
    // copied reference empties when its node is freed.
    std::vector<engine::NodeRef<engine::MeshInstance3D>> partial = h.lod->restored;

    // 60 m is past the distance at which near ends, yet within the silhouette's range, so the
    // silhouette has to stand in for the details again.
    h.player_east(60.0f);
    h.lod->refresh();
    EXPECT_FALSE(h.lod->near);
    EXPECT_EQ(h.lod->cursor, 0);
    for (const auto& ref : partial) {
        EXPECT_FALSE(ref) << "freed";
    }
    EXPECT_EQ(h.lod->loaded, nullptr);
    EXPECT_TRUE(h.silhouette_shown());

    h.player_east(10.0f);
    h.lod->refresh();
    EXPECT_TRUE(h.lod->pending) << "the file is read again";
    rig.tree->service<engine::SceneLoader>().wait_for_worker();
    restore_fully(h);
    EXPECT_EQ(h.lod->cursor, 12);
    EXPECT_NE(h.root->find_child("V54Detail1", false), nullptr) << "from the first detail";
}

TEST(BuildingLOD, AFileThatCannotBeWrittenLeavesTheHouseFullyDetailed) {
    Rig rig(true);
    { std::ofstream(rig.user_dir.path() / "blocked") << "in the way"; }
    // Set before the house is built, because the controller writes its file during setup. With a
    // plain file in the path, that write can't succeed.
    rig.tree->service<QNV54StreamBudgetState>().directory = rig.user_dir.path() / "blocked" / "cache";
    House h(rig);
    h.player_east(300.0f);
    // A failed write still counts as a successful setup. The original parts stay in the tree and
    // the controller stops processing, so a distance of 300 m changes nothing.
    ASSERT_TRUE(h.set_up());
    EXPECT_EQ(h.meshes_named("Part"), 12u);
    EXPECT_FALSE(h.silhouette_shown());
    EXPECT_FALSE(h.lod->is_processing());
}

TEST(BuildingLOD, CacheFilesGoWithTheirControllersAndNewControllersNeverReuseThem) {
    Rig rig(false);
    std::vector<std::filesystem::path> files;
    for (int round = 0; round < 3; ++round) {
        House h(rig);
        h.player_east(300.0f);
        ASSERT_TRUE(h.set_up());
        ASSERT_TRUE(std::filesystem::exists(h.lod->path));
        for (const auto& earlier : files) {
            EXPECT_NE(earlier, h.lod->path);
        }
        // The path is copied because removing the root below destroys the house and its
        // controller. After that, files.back() is the only way left to name the file.
        files.push_back(h.lod->path);
        h.player_east(10.0f);
        h.lod->refresh(); // a read under way as the building goes
        ASSERT_TRUE(h.lod->pending);
        // The returned ownership is discarded, so the building dies at once with its read still
        // pending. The file must be gone straight away, and the frame that follows lets the
        // abandoned read come in.
        rig.zone->remove_child(h.root);
        EXPECT_FALSE(std::filesystem::exists(files.back()));
        rig.frame();
    }
}

TEST(CompleteStructures, EachEligibleRootGetsOneControllerOnce) {
    Rig rig(true);
    rig.player_at({900.0f, 0.0f, 900.0f});
    struct Case {
        const char* name;
        std::function<void(engine::Node3D&)> mark;
        bool complete;
    };
    // The first three roots qualify by name alone, the next two by their metadata. A CANDIDATE of
    // false does not count as a mark, and PERMANENT overrules a structure_range that would
    // otherwise qualify.
    const std::vector<Case> cases = {
        {"V29Louvre", [](engine::Node3D&) {}, true},
        {"IndustrialFactoryNorth", [](engine::Node3D&) {}, true},
        {"ParisHaussmann3", [](engine::Node3D&) {}, true},
        {"Tower", [](engine::Node3D& n) { n.set_meta("structure_range", 360.0); }, true},
        {"Gathered", [](engine::Node3D& n) { n.set_meta(QNV31LOD::CANDIDATE, true); }, true},
        {"NotGathered", [](engine::Node3D& n) { n.set_meta(QNV31LOD::CANDIDATE, false); }, false},
        {"Shell",
         [](engine::Node3D& n) {
             n.set_meta("structure_range", 360.0);
             n.set_meta(QNV31LOD::PERMANENT, true);
         },
         false},
        {"Shed", [](engine::Node3D&) {}, false},
    };
    std::vector<engine::Node3D*> roots;
    for (const Case& c : cases) {
        auto* root = rig.zone->add_new<engine::Node3D>(c.name);
        c.mark(*root);
        part(*root, {0.0f, 2.0f, 0.0f}, {6.0f, 4.0f, 6.0f}, colour("a0a0a0"));
        roots.push_back(root);
    }
    // A home of the world's list that is also a candidate.
    auto* home = rig.zone->add_new<engine::Node3D>("Villa");
    home->set_meta(QNV31LOD::CANDIDATE, true);
    part(*home, {0.0f, 2.0f, 0.0f}, {6.0f, 4.0f, 6.0f}, colour("a0a0a0"));
    rig.world->home_points.push_back({home, engine::Variant::object()});
    // The second pass meets roots that already have a controller and must add no other.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(rig.finish(QNV31LOD::prepare(*rig.world)), std::optional<bool>(true));
    }
    const auto controllers = [](const engine::Node& root) {
        size_t n = 0;
        for (const auto& child : root.get_children()) {
            n += child->is<QNV53BuildingLOD>() ? 1 : 0;
        }
        return n;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(controllers(*roots[i]), cases[i].complete ? 1u : 0u) << cases[i].name;
        // Tests for the presence of the key, not its value, so a rejected root must not carry the
        // mark even as false.
        EXPECT_EQ(roots[i]->has_meta(QNV31LOD::COMPLETE), cases[i].complete) << cases[i].name;
    }
    EXPECT_EQ(controllers(*home), 1u);
    // Index 6 is the "Shell" case. roots runs parallel to cases, so inserting or moving a row
    // above it means changing this number.
    EXPECT_NE(roots[6]->find_child("Part", false), nullptr) << "a permanent shell keeps its detail";
}

TEST(CompleteStructures, AGatheredLandmarkHoldsWhatWasBuiltSinceWhereItStood) {
    Rig rig(true);
    auto* old = rig.zone->add_new<engine::Node3D>("Old");
    // A snapshot of the zone's children. What group gathers is worked out against this list, so
    // anything added after the loop counts as built since, and "Old" stays where it is.
    std::vector<engine::Node*> before;
    for (const auto& child : rig.zone->get_children()) {
        before.push_back(child.get());
    }
    rig.zone->add_new<engine::Node3D>("V31MedievalCastle");
    auto* fresh = part(*rig.zone, {10.0f, 1.0f, 10.0f}, glm::vec3(1.0f), colour("ffffff"));
    // Moving a node under the new root must keep its world position, so its local position has to
    // allow for the placement of the root.
    engine::Node3D* root = QNV31LOD::group(*rig.world, before, "V31MedievalCastle", {4.0f, 0.0f, 4.0f});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "V31MedievalCastle2") << "numbered beside a sibling of its name";
    EXPECT_TRUE(engine::to_bool(root->get_meta(QNV31LOD::CANDIDATE)));
    EXPECT_EQ(fresh->get_parent(), root);
    EXPECT_EQ(fresh->global_position(), glm::vec3(10.0f, 1.0f, 10.0f));
    EXPECT_EQ(old->get_parent(), rig.zone);
}

TEST(CompleteStructures, ASilhouetteColourComesFromTheMaterial) {
    EXPECT_EQ(QNV31LOD::color_of(colour("336699")), engine::Color::hex("336699"));
    EXPECT_EQ(QNV31LOD::color_of(nullptr), engine::Color::hex("b9ad96"));
    auto shader =
        engine::Shader::from_source("tinted", "uniform float wear;\nuniform vec4 albedo;\nuniform vec4 tint;\n"
                                              "void surface(inout SurfaceData s) {}\n");
    ASSERT_NE(shader, nullptr);
    auto shaded = std::make_shared<engine::ShaderMaterial>(shader);
    EXPECT_EQ(QNV31LOD::color_of(shaded), engine::Color::hex("b9ad96")) << "no colour set";
    // The tint is set before the albedo on purpose of the check below: the result follows the
    // order in the shader source, where albedo precedes tint. The float uniform declared before
    // both is passed over, as it is no colour.
    shaded->set_shader_parameter("tint", engine::Color::hex("112233"));
    shaded->set_shader_parameter("albedo", engine::Color::hex("445566"));
    EXPECT_EQ(QNV31LOD::color_of(shaded), engine::Color::hex("445566")) << "the first in declaration order";
}

TEST(WholeBuilding, HidesTheBuildingAndItsDetailsByProfileDistance) {
    struct Case {
        int profile;
        float d;
        bool building;
        bool details;
    };
    // Each pair of distances closes in on one limit. Under MINIM the details go between 34 and 36
    // m and the building between 159 and 161 m. Under RIDICAT the limits lie between 70 and 72 m
    // and between 234 and 236 m.
    const Case cases[] = {{MINIM, 34.0f, true, true},     {MINIM, 36.0f, true, false},    {MINIM, 159.0f, true, false},
                          {MINIM, 161.0f, false, false},  {RIDICAT, 70.0f, true, true},   {RIDICAT, 72.0f, true, false},
                          {RIDICAT, 234.0f, true, false}, {RIDICAT, 236.0f, false, false}};
    for (const Case& c : cases) {
        Rig rig(true);
        rig.profile(c.profile);
        auto* root = rig.zone->add_new<engine::Node3D>("Tower");
        root->set_position(SITE);
        root->set_meta("structure_range", 360.0);
        engine::MeshInstance3D* shell = part(*root, {0, 0, 0}, glm::vec3(4.0f), colour("ffffff"));
        auto* detail = root->add_new<engine::Node3D>("Trim");
        // The detail mark sits on the parent node, not on the mesh, so the trim's visibility shows
        // that it reaches the geometry below.
        detail->set_meta(QNV49Building::DETAIL, 65.0);
        engine::MeshInstance3D* trim = part(*detail, {0, 0, 0}, glm::vec3(0.5f), colour("ffffff"));
        ASSERT_NE(QNV49Building::prepare(root), nullptr);
        EXPECT_EQ(QNV49Building::prepare(root), nullptr) << "once";
        // The shell had no range of its own and is given 160, the same under both profiles, so
        // this value is not scaled by the profile at this point.
        EXPECT_FLOAT_EQ(shell->visibility_range_end, 160.0f) << "geometry without a range";
        rig.player_at(SITE + glm::vec3(c.d, 0.0f, 0.0f));
        for (int i = 0; i < 30; ++i) {
            rig.frame();
        }
        EXPECT_EQ(root->is_visible(), c.building) << c.profile << " at " << c.d;
        EXPECT_EQ(trim->is_visible(), c.details) << c.profile << " at " << c.d;
    }
}

TEST(WholeBuilding, SwitchesItselfOffUnderACompleteStructure) {
    Rig rig(true);
    auto* root = rig.zone->add_new<engine::Node3D>("Landmark");
    root->set_meta(QNV31LOD::COMPLETE, true);
    engine::MeshInstance3D* shell = part(*root, {0, 0, 0}, glm::vec3(4.0f), colour("ffffff"));
    // prepare still returns a controller for a complete structure but leaves the shell's range at
    // 0. The controller then turns off its own processing by the end of the first frame.
    QNV49Building* controller = QNV49Building::prepare(root);
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(shell->visibility_range_end, 0.0f);
    rig.player_at({5000.0f, 0.0f, 0.0f});
    rig.frame();
    EXPECT_FALSE(controller->is_processing());
    // The same thirty frames are enough to hide a building in the distance test above, so a root
    // still visible at 5000 m shows that this controller no longer acts.
    for (int i = 0; i < 30; ++i) {
        rig.frame();
    }
    EXPECT_TRUE(root->is_visible());
}

TEST(DetailDistance, ShowsWithinSixtyHidesBeyondSeventyAndKeepsItsStateBetween) {
    struct Case {
        bool near_before;
        float d;
        bool occupied;
        bool shown;
    };
    // 65 m appears twice with opposite outcomes, because between 60 and 70 m the earlier state
    // decides. The last row is hidden at just 5 m, since being occupied outweighs distance.
    const Case cases[] = {{true, 65.0f, false, true},
                          {false, 65.0f, false, false},
                          {true, 71.0f, false, false},
                          {false, 59.0f, false, true},
                          {true, 5.0f, true, false}};
    for (const Case& c : cases) {
        Rig rig(true);
        auto* node = rig.zone->add_new<QNV48DetailLOD>("Furniture");
        // The flag and the visibility are set together so that the node starts in a consistent
        // state, as if an earlier frame had decided it.
        node->near = c.near_before;
        node->set_visible(c.near_before);
        if (c.occupied) {
            node->set_meta(QNV48DetailLOD::OCCUPIED, true);
        }
        rig.player_at(node->global_position() + glm::vec3(c.d, 0.0f, 0.0f));
        rig.frame();
        EXPECT_EQ(node->is_visible(), c.shown) << c.d << " m, near before " << c.near_before;
        // An occupied node counts as near although it is hidden, so near and visible must not be
        // treated as the same thing.
        EXPECT_EQ(node->near, c.shown || c.occupied) << c.d << " m";
    }
}

TEST(BuildingLOD, ATreeGoneWithAReadUnderWayEndsCleanlyAndTakesTheFile) {
    Rig rig(false);
    House h(rig);
    h.player_east(300.0f);
    ASSERT_TRUE(h.set_up());
    // Copied before the tree closes, since the controller that holds the path goes with it.
    const std::filesystem::path file = h.lod->path;
    h.player_east(10.0f);
    h.lod->refresh();
    ASSERT_TRUE(h.lod->pending);
    // Closes the tree without waiting for the worker, so the read may still be running while the
    // nodes are torn down. The file must be gone by the time close returns.
    rig.close();
    EXPECT_FALSE(std::filesystem::exists(file));
}
