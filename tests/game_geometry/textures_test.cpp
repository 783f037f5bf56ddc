// The material completion pass: which nodes take which atlas tile, what it never touches, and how it
// shares the loading frame.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/textures.h"
#include "game/geometry/visual.h"
#include "game/world/v47_rifts.h"
#include "tests/support/scenery_pass.h"

using engine::Color;

namespace {

using testing_env::Behaviour;
using testing_env::run;
using testing_env::TickingClock;

// Members are built in the order they are declared, and the initialisers of zone and rifts use
// tree, so tree must stay first. Both pointers are borrowed: the nodes live in the tree.
class Completion : public ::testing::Test {
protected:
    // The caches outlive a single test, so each test starts from empty ones. The count of exactly
    // one two-sided material further down depends on this.
    void SetUp() override {
        QNVisual::clear_cache();
        QNMaterials::clear_cache();
        QNTextures::clear_cache();
    }

    engine::SceneTree tree{[] {
        engine::SceneTreeOptions o;
        o.clock = std::make_shared<TickingClock>();
        return o;
    }()};
    engine::Node3D* zone = tree.root()->add_new<engine::Node3D>("zone");
    V47Rifts* rifts = tree.add_autoload(std::make_unique<V47Rifts>());
    std::optional<bool> result;

    // The pass runs inside spawn up to its first wait, so a test may read result straight after
    // this call. An empty result means that the pass is still waiting for a later frame.
    void start(int64_t ticket, std::vector<engine::Node*> protected_nodes = {}) {
        engine::spawn(tree, nullptr,
                      run(QNTextures::complete_async(zone, std::move(protected_nodes), zone, ticket), result));
    }
    // Frames until the pass ends (at most a limit).
    int frames_to_finish() {
        int frames = 0;
        // The limit turns a pass that never ends into a failed assertion in the caller, whose
        // result is then still empty, rather than a hang.
        while (!result && frames < 1000) {
            tree.step(1.0 / 60.0);
            ++frames;
        }
        return frames;
    }
    // Tests compare this pointer with the one on a node, so it works because equal arguments give
    // the same cached material. The tint is the node's colour lightened by 0.18, and a change to
    // any argument here breaks each comparison.
    static std::shared_ptr<engine::Material> atlas(int tile, const Color& colour) {
        return QNMaterials::get_mat(tile, colour.lightened(0.18f), 0.55f, true, QNMaterials::metallic_of(tile));
    }
};

} // namespace

TEST_F(Completion, PlainOpaqueColoursTakeTheirTileAndTheRestIsLeftAlone) {
    struct Case {
        const char* name;
        const char* kind;
        Color colour;
        float glow;
        float alpha;
        int tile; // -1: left unchanged
    };
    // The same grey box comes three times. Opaque and unlit it takes tile 8, while an alpha of 0.5
    // or a glow of 0.7 alone is enough to leave it unchanged.
    const Case cases[] = {
        {"red cylinder is bark", "cylinder", Color::hex("#ff0000"), 0, 1, 3},
        {"green box is foliage", "box", Color(0.2f, 0.5f, 0.2f), 0, 1, 0},
        {"brown box is the warm tile", "box", Color(0.8f, 0.4f, 0.3f), 0, 1, 4},
        {"grey box is the neutral tile", "box", Color(0.5f, 0.5f, 0.5f), 0, 1, 8},
        {"green ball is foliage", "sphere", Color::hex("#4c8a3a"), 0, 1, 0},
        {"blended box", "box", Color(0.5f, 0.5f, 0.5f), 0, 0.5f, -1},
        {"emissive box", "box", Color(0.5f, 0.5f, 0.5f), 0.7f, 1, -1},
    };
    // Filled in the order of cases, so that nodes[i] belongs to cases[i] in the checks below.
    std::vector<engine::MeshInstance3D*> nodes;
    for (const Case& c : cases) {
        nodes.push_back(QNVisual::mesh(zone, c.kind, {}, glm::vec3(1.0f), c.colour, c.glow, c.alpha));
    }
    auto* shaded = QNVisual::box(zone, {}, glm::vec3(1.0f), Color::white());
    const auto custom = std::make_shared<engine::ShaderMaterial>(QNMaterials::atlas_shader());
    shaded->material_override = custom;
    auto* textured = QNVisual::box(zone, {}, glm::vec3(1.0f), Color::white());
    QNMaterials::apply(textured, 9, Color::hex("#b87450"), 0.6f);
    // Read after apply, which puts the atlas material in place; the pass must leave this very
    // pointer there, tile 9 included.
    const auto roof = textured->material_override;
    auto* foliage = zone->add_new<engine::MultiMeshInstance3D>("foliage");
    foliage->material_override = QNVisual::mat(Color::hex("#427b31"));

    start(0);
    ASSERT_TRUE(result.has_value()) << "ticket 0 never waits";
    EXPECT_TRUE(*result);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.tile < 0) {
            // An untouched node still holds the shared colour material, which the same three
            // arguments fetch again.
            EXPECT_EQ(nodes[i]->material_override, QNVisual::mat(c.colour, c.glow, c.alpha));
        } else {
            EXPECT_EQ(nodes[i]->material_override, atlas(c.tile, c.colour));
        }
    }
    EXPECT_EQ(shaded->material_override, custom);
    EXPECT_EQ(textured->material_override, roof);
    EXPECT_EQ(foliage->material_override, atlas(0, Color::hex("#427b31")));
}

TEST_F(Completion, TwoSidedColourMaterialsGetOneSharedTwoSidedAtlasCopy) {
    // The colour material is shared through the cache, so the test edits a copy. Switching off
    // culling on the original would change each box of that grey.
    const auto two_sided = QNVisual::mat(Color(0.5f, 0.5f, 0.5f))->copy();
    two_sided->cull_mode = engine::CullMode::Disabled;
    auto* a = QNVisual::box(zone, {}, glm::vec3(1.0f), Color(0.5f, 0.5f, 0.5f));
    auto* b = QNVisual::box(zone, {2, 0, 0}, glm::vec3(1.0f), Color(0.5f, 0.5f, 0.5f));
    a->material_override = two_sided;
    b->material_override = two_sided;
    start(0);
    ASSERT_EQ(result, std::optional<bool>(true));
    const auto single = atlas(8, Color(0.5f, 0.5f, 0.5f));
    EXPECT_NE(a->material_override, single);
    EXPECT_EQ(a->material_override, b->material_override);
    // Asking for the two-sided version of the single-sided material again must give the instance
    // that the pass put on both boxes.
    EXPECT_EQ(a->material_override, QNTextures::double_mat(single));
    EXPECT_EQ(a->material_override->cull(), engine::CullMode::Disabled);
    const auto* copy = dynamic_cast<const engine::ShaderMaterial*>(a->material_override.get());
    ASSERT_NE(copy, nullptr);
    // The two-sided version has a shader of its own, so its tile and tint have to be carried over
    // from the single-sided material, as the next checks confirm.
    EXPECT_NE(copy->shader, QNMaterials::atlas_shader());
    const auto& original = dynamic_cast<const engine::ShaderMaterial&>(*single);
    EXPECT_EQ(std::get<glm::vec2>(copy->get_shader_parameter("tile")),
              std::get<glm::vec2>(original.get_shader_parameter("tile")));
    EXPECT_EQ(std::get<Color>(copy->get_shader_parameter("tint")),
              std::get<Color>(original.get_shader_parameter("tint")));
    // Two boxes and the direct request above share one entry; a second entry would mean a copy
    // made per node.
    EXPECT_EQ(QNTextures::cache_size(), 1u);
}

// All four boxes have one colour, so their place in the tree alone decides. The box under the
// plain holder is converted, which shows that the pass does go below ordinary nodes.
TEST_F(Completion, NeverDescendsIntoBehaviourNodesOrProtectedNodes) {
    auto* creature = zone->add_new<Behaviour>();
    auto* hide = QNVisual::box(creature, {}, glm::vec3(1.0f), Color(0.8f, 0.4f, 0.3f));
    auto* guarded = QNVisual::box(zone, {}, glm::vec3(1.0f), Color(0.8f, 0.4f, 0.3f));
    auto* below_guarded = QNVisual::box(guarded, {}, glm::vec3(1.0f), Color(0.8f, 0.4f, 0.3f));
    auto* holder = zone->add_new<engine::Node3D>("holder");
    auto* deep = QNVisual::box(holder, {}, glm::vec3(1.0f), Color(0.8f, 0.4f, 0.3f));
    start(0, {guarded});
    ASSERT_EQ(result, std::optional<bool>(true));
    const auto colour = QNVisual::mat(Color(0.8f, 0.4f, 0.3f));
    EXPECT_EQ(hide->material_override, colour);
    EXPECT_EQ(guarded->material_override, colour);
    EXPECT_EQ(below_guarded->material_override, colour);
    EXPECT_EQ(deep->material_override, atlas(4, Color(0.8f, 0.4f, 0.3f)));
}

TEST_F(Completion, YieldsFramesUnderALiveTicketAndFinishes) {
    for (int i = 0; i < 40; ++i) {
        QNVisual::box(zone, {static_cast<float>(i), 0, 0}, glm::vec3(1.0f), Color(0.5f, 0.5f, 0.5f));
    }
    // These two values make ticket 7 a live one. They must be set before start, since the pass
    // already looks at its ticket in its first slice.
    rifts->transition_in_progress = true;
    rifts->generation = 7;
    start(7);
    EXPECT_FALSE(result.has_value()) << "the 8 ms slice ran out within the first frame";
    EXPECT_GT(frames_to_finish(), 1);
    ASSERT_EQ(result, std::optional<bool>(true));
    for (const auto& child : zone->get_children()) {
        // The cast holds because the loop above put nothing but boxes into the zone.
        EXPECT_EQ(static_cast<engine::MeshInstance3D*>(child.get())->material_override,
                  atlas(8, Color(0.5f, 0.5f, 0.5f)));
    }
}

TEST_F(Completion, StopsWithFalseWhenTheTicketDiesAndKeepsWhatItConverted) {
    for (int i = 0; i < 40; ++i) {
        QNVisual::box(zone, {static_cast<float>(i), 0, 0}, glm::vec3(1.0f), Color(0.5f, 0.5f, 0.5f));
    }
    rifts->transition_in_progress = true;
    rifts->generation = 7;
    start(7);
    // The pass has to be caught halfway: had it finished here, clearing the flag below would prove
    // nothing.
    ASSERT_FALSE(result.has_value());
    rifts->transition_in_progress = false; // a newer transfer, or the time-out
    tree.step(1.0 / 60.0);
    ASSERT_EQ(result, std::optional<bool>(false));
    size_t converted = 0;
    for (const auto& child : zone->get_children()) {
        // Each comparison adds 0 or 1. The total must lie strictly between 0 and 40: work done
        // before the stop stays, and the rest is not begun.
        converted +=
            static_cast<engine::MeshInstance3D*>(child.get())->material_override == atlas(8, Color(0.5f, 0.5f, 0.5f));
    }
    EXPECT_GT(converted, 0u);
    EXPECT_LT(converted, 40u);

    // Without the reset, the false left by the first run would satisfy the next assertion even if
    // the second pass never ended.
    result.reset();
    start(7);
    ASSERT_EQ(result, std::optional<bool>(false)) << "a dead ticket ends the pass at once";
}
