// Water exits: which flights and ladders each era gets and where, what every flight is made of (its solid
// slope, the landing walk, two posts down to the bed and its label), and the entries the ladders register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/localization.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/v151_access.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/support/game_tree.h"

using engine::Color;

namespace {

// Builds water exits into an empty zone and reads them back from the scene tree. The tests call
// QNV151Access::build for a whole era, water_stairs for a single flight, or the era-load row with
// a ticket. They then collect the flights with flights() and take them apart with ramps_of,
// posts_of and colliders_below. Era positions are written out in the Eras table, while post
// positions are worked out from the terrain during the test. EPS allows 2 mm between a built point
// and the expected one.
constexpr float EPS = 2e-3f;

// A ramp as laid: its walking line from start to end.
struct Line {
    // Both ends are in the space of the node handed to ramps_of, which the tests compare directly
    // with the coordinates they asked for.
    glm::vec3 start;
    glm::vec3 end;
    float width;
};

// Looks only at direct children named "Ramp" and takes one line from each mesh in them, so a
// collision body beside the mesh adds no second line.
std::vector<Line> ramps_of(const engine::Node* parent) {
    std::vector<Line> out;
    for (const auto& child : parent->get_children()) {
        const auto* node = dynamic_cast<const engine::Node3D*>(child.get());
        if (node == nullptr || node->name != "Ramp") {
            continue;
        }
        for (const auto& part : node->get_children()) {
            if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(part.get())) {
                // The mesh scale is read as the size of a unit box, and the ramp's local z axis
                // points from start to end. A level walk centred at z 258.1 with length 2.2 and
                // its axis towards -z gives along = -1.1, so start is 259.2 and end is 257.
                const glm::vec3 along = node->basis()[2] * (mesh->scale().z / 2.0f);
                out.push_back({node->position() - along, node->position() + along, mesh->scale().x});
            }
        }
    }
    return out;
}

// The support posts: the 0.4 m square boxes directly under the flight.
std::vector<const engine::MeshInstance3D*> posts_of(const engine::Node* flight) {
    std::vector<const engine::MeshInstance3D*> out;
    for (const auto& child : flight->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        // Height is left out of the test because it differs from post to post with the slope and
        // the ground. Only the square footprint tells a post from the other meshes of a flight.
        if (mesh != nullptr && std::abs(mesh->scale().x - 0.4f) < 1e-4f && std::abs(mesh->scale().z - 0.4f) < 1e-4f) {
            out.push_back(mesh);
        }
    }
    return out;
}

// Counts static bodies at any depth below the node but not the node itself. The recursion also
// goes on below a body, so nested bodies are counted too.
size_t colliders_below(const engine::Node* node) {
    size_t count = 0;
    for (const auto& child : node->get_children()) {
        if (dynamic_cast<const engine::StaticBody3D*>(child.get()) != nullptr) {
            ++count;
        }
        count += colliders_below(child.get());
    }
    return count;
}

// Measures the straight distance, so errors on several axes add up against the one tolerance.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(a, b) < EPS;
}

// Gives each test a playing world whose zone is a fresh, empty node. Whatever appears below it was
// put there by the test.
class WaterExits : public testing_env::PlayingWorldTest {
protected:
    engine::Node3D* zone = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp would only leave that function, so this stops here
        // before a missing world is used.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        zone = world->add_new<engine::Node3D>("Zone");
        // The world's reference tells the builders where to build. The fixture keeps its own
        // pointer as well, so a test can clear the reference and still inspect the node.
        world->zone = zone;
    }

    std::vector<engine::Node3D*> flights() const {
        std::vector<engine::Node3D*> out;
        for (const auto& child : zone->get_children()) {
            auto* node = dynamic_cast<engine::Node3D*>(child.get());
            if (node != nullptr && node->name == QNV151Access::FLIGHT) {
                out.push_back(node);
            }
        }
        return out;
    }
    // Asks the same terrain state that the tree holds as a service, so expected post heights
    // follow the real bed instead of a fixed number.
    float ground(float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z));
    }
};

// ---------------------------------------------------------------------------------------------------------
// Per era

struct Exit {
    glm::vec3 foot;
    glm::vec3 top;
    // Empty when the flight ends straight on the shore. Its presence decides whether one or two
    // ramps are expected.
    std::optional<glm::vec3> landing;
};

// The three points a ladder entry stores: the two ends of the climb and the spot beside the top.
// In the present era the landing lies 1.6 m from the top towards -z.
struct Ladder {
    glm::vec3 bottom;
    glm::vec3 top;
    glm::vec3 landing;
};

struct EraExits {
    const char* name;
    int era;
    std::vector<Exit> flights;
    std::vector<Ladder> ladders;
    // Prints the row's name in failure messages instead of the raw bytes gtest would show for an
    // unknown struct.
    friend void PrintTo(const EraExits& c, std::ostream* os) { *os << c.name; }
};

// The harbour centre of eras 0 and 1 is 162 and -82; a flight on each side of it.
std::vector<Exit> quay(float x0) {
    std::vector<Exit> out;
    // The sign mirrors the flight about the centre, and both climb inwards. For x0 = 162 and s = 1
    // the foot is at x 189, the top at 178.2 and the landing at 176; for s = -1 they are 135,
    // 145.8 and 148.
    for (const float s : {-1.0f, 1.0f}) {
        out.push_back({{x0 + 27.0f * s, -2.85f, 281.9f},
                       {x0 + 16.2f * s, 2.24f, 281.9f},
                       glm::vec3(x0 + 14.0f * s, 2.24f, 281.9f)});
    }
    return out;
}

class PerEra : public WaterExits, public ::testing::WithParamInterface<EraExits> {};

TEST_P(PerEra, FlightsAndLaddersStandAtTheEraShorePoints) {
    const EraExits& c = GetParam();
    QNV151Access::build(*world, c.era);
    const std::vector<engine::Node3D*> built = flights();
    // Checked before matching, so an extra flight fails the test even when all the expected ones
    // are found.
    ASSERT_EQ(built.size(), c.flights.size());
    for (const Exit& want : c.flights) {
        // The flight whose slope runs from this foot to this top.
        const auto match = std::find_if(built.begin(), built.end(), [&](const engine::Node3D* flight) {
            const std::vector<Line> lines = ramps_of(flight);
            // Flights are matched by the ends of their slope, which makes the order of building
            // irrelevant. Both ends must fit the same ramp, so one laid from top to foot does not
            // count.
            return std::any_of(lines.begin(), lines.end(),
                               [&](const Line& l) { return near(l.start, want.foot) && near(l.end, want.top); });
        });
        ASSERT_NE(match, built.end()) << "no flight from (" << want.foot.x << ", " << want.foot.z << ")";
        const std::vector<Line> lines = ramps_of(*match);
        // One ramp is the slope; the second is the landing walk, which must begin exactly where
        // the slope ends.
        ASSERT_EQ(lines.size(), want.landing ? 2u : 1u);
        for (const Line& l : lines) {
            EXPECT_NEAR(l.width, 3.0f, 1e-4f);
        }
        if (want.landing) {
            const bool walk = std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
                return near(l.start, want.top) && near(l.end, *want.landing);
            });
            EXPECT_TRUE(walk) << "no landing walk from the top of the flight at x " << want.top.x;
        }
    }
    // Fatal because the loop below indexes both lists. Eras without ladders must leave both lists
    // empty.
    ASSERT_EQ(world->ladders.size(), c.ladders.size());
    ASSERT_EQ(world->interactables.size(), c.ladders.size()) << "a ladder cannot be used";
    // Unlike flights, ladders are compared by index, so they must be registered in the order of
    // the table. The interactable with the same index must hold the very same node.
    for (size_t i = 0; i < c.ladders.size(); ++i) {
        const engine::Variant& entry = world->ladders[i].data;
        EXPECT_TRUE(near(engine::to_vec3(engine::field(entry, "bottom")), c.ladders[i].bottom));
        EXPECT_TRUE(near(engine::to_vec3(engine::field(entry, "top")), c.ladders[i].top));
        EXPECT_TRUE(near(engine::to_vec3(engine::field(entry, "landing")), c.ladders[i].landing));
        EXPECT_EQ(engine::text_field(entry, "type"), "v16_ladder");
        EXPECT_EQ(engine::text_field(entry, "text"), "URCĂ / COBOARĂ SCARA");
        const engine::Node3D* node = world->ladders[i].node.get();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name, "HarborVerticalLadder");
        EXPECT_TRUE(near(node->position(), c.ladders[i].bottom));
        EXPECT_EQ(world->interactables[i].node.get(), node) << "the ladder cannot be used";
    }
}

// Industrial and future expect nothing at all, so for them the size checks do the work and the
// loops run zero times. Only the present era mixes flights without a landing with ladders.
INSTANTIATE_TEST_SUITE_P(
    Eras, PerEra,
    ::testing::Values(EraExits{"frontier", 0, quay(162.0f), {}}, EraExits{"medieval", 1, quay(-82.0f), {}},
                      EraExits{"industrial", 2, {}, {}},
                      EraExits{
                          "ancient",
                          3,
                          {{{-274.0f, -2.85f, 273.0f}, {-274.0f, 3.22f, 259.2f}, glm::vec3(-274.0f, 3.22f, 257.0f)},
                           {{-216.0f, -2.85f, 273.0f}, {-216.0f, 3.22f, 259.2f}, glm::vec3(-216.0f, 3.22f, 257.0f)},
                           {{-155.0f, -2.85f, 273.0f}, {-155.0f, 3.22f, 259.2f}, glm::vec3(-155.0f, 3.22f, 257.0f)}},
                          {}},
                      EraExits{"present",
                               4,
                               {{{150.0f, -2.85f, 277.0f}, {150.0f, 2.17f, 262.0f}, std::nullopt},
                                {{306.0f, -2.85f, 277.0f}, {306.0f, 2.17f, 262.0f}, std::nullopt}},
                               {{{202.0f, -2.8f, 264.3f}, {202.0f, 2.17f, 264.3f}, {202.0f, 2.17f, 262.7f}},
                                {{263.0f, -2.8f, 264.3f}, {263.0f, 2.17f, 264.3f}, {263.0f, 2.17f, 262.7f}}}},
                      EraExits{"future", 5, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaterExits, EveryFlightIsLabelledAboveItsTop) {
    QNV151Access::build(*world, 3);
    const std::vector<engine::Node3D*> built = flights();
    // Guards against the loop passing because no flight was built.
    ASSERT_EQ(built.size(), 3u);
    for (const engine::Node3D* flight : built) {
        const auto* label = flight->find_child_of_type<engine::Label3D>();
        ASSERT_NE(label, nullptr);
        // The source text is the untranslated key, so this holds whatever locale is active.
        EXPECT_EQ(tree.find<Localization>()->source_text(label), "IEȘIRE DIN APĂ");
        EXPECT_EQ(label->font_size, 20);
        EXPECT_EQ(label->modulate, Color::hex("abe9d9"));
        // The ancient flights end at y 3.22, z 259.2, so the label belongs at y 5.22 directly over
        // that end.
        EXPECT_NEAR(label->position().y, 3.22f + 2.0f, EPS);
        EXPECT_NEAR(label->position().z, 259.2f, EPS);
    }
}

TEST_F(WaterExits, TheLabelAndTheLadderTextAreTranslated) {
    auto* localization = tree.find<Localization>();
    ASSERT_NE(localization, nullptr);
    localization->load_catalogue(); // a headless tree reads none by itself
    // The locale must be set before the flight is built, because the label is read afterwards
    // without any further refresh.
    ASSERT_TRUE(localization->set_locale("de"));
    QNV151Access::water_stairs(*world, {0.0f, -2.85f, 0.0f}, {0.0f, 2.0f, -12.0f});
    const auto* label = zone->find_child_of_type<engine::Label3D>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "WASSERAUSSTIEG");
    ASSERT_TRUE(localization->set_locale("en"));
    // The ladder text is looked up by its key directly, so no ladder has to be built for it.
    EXPECT_EQ(localization->t("URCĂ / COBOARĂ SCARA"), "CLIMB UP / DOWN THE LADDER");
}

// A flight with its landing: the slope, the landing walk and the two posts are solid, in white stone.
TEST_F(WaterExits, TheSlopeTheLandingAndThePostsAreSolid) {
    QNV151Access::water_stairs(*world, {0.0f, -2.85f, 0.0f}, {0.0f, 2.0f, -12.0f}, glm::vec3(0.0f, 2.0f, -14.0f));
    const std::vector<engine::Node3D*> built = flights();
    ASSERT_EQ(built.size(), 1u);
    // Four bodies: the slope, the landing walk and one for each of the two posts.
    EXPECT_EQ(colliders_below(built[0]), 4u);
    for (const auto* post : posts_of(built[0])) {
        EXPECT_EQ(post->material_override, QNV14Materials::get_mat("white_stone"));
    }
}

// The posts stand at 0.2 and 0.65 of the way up, from the bed to 0.28 under the slope, and are at least 0.2
// tall where the slope runs at or below the ground.
struct PostCase {
    const char* name;
    float foot_above_ground; // of the foot and top, over the ground at the foot
    float top_above_ground;
    friend void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }
};

class SupportPosts : public WaterExits, public ::testing::WithParamInterface<PostCase> {};

TEST_P(SupportPosts, ReachFromTheBedToUnderTheSlope) {
    const PostCase& c = GetParam();
    const float x = 20.0f;
    const float g0 = ground(x, 40.0f);
    // Both heights are relative to the ground at the foot, so the case keeps its meaning whatever
    // the terrain's height there is.
    const glm::vec3 a{x, g0 + c.foot_above_ground, 40.0f};
    const glm::vec3 b{x, g0 + c.top_above_ground, 30.0f};
    QNV151Access::water_stairs(*world, a, b);
    const std::vector<engine::Node3D*> built = flights();
    ASSERT_EQ(built.size(), 1u);
    const auto posts = posts_of(built[0]);
    ASSERT_EQ(posts.size(), 2u);
    for (const float f : {0.2f, 0.65f}) {
        const glm::vec3 q = a + (b - a) * f;
        // The bed is sampled again under each post, since it need not be level along the flight.
        const float g = ground(q.x, q.z);
        // On level ground the deep-water case has the slope 4 above the bed at 0.2, giving a post
        // 3.72 tall. In the sunken case it lies 2.6 below, the difference is negative and the 0.2
        // minimum applies.
        const float h = std::max(0.2f, q.y - g - 0.28f);
        const bool found = std::any_of(posts.begin(), posts.end(), [&](const engine::MeshInstance3D* post) {
            // A mesh stands at its centre, hence half the height; the 0.08 sinks the post's lower
            // end into the bed.
            return near(post->position(), {q.x, g + h / 2.0f - 0.08f, q.z}) && std::abs(post->scale().y - h) < EPS;
        });
        EXPECT_TRUE(found) << "no post " << h << " tall at " << f << " of the way";
    }
}

INSTANTIATE_TEST_SUITE_P(Slopes, SupportPosts,
                         ::testing::Values(PostCase{"over_deep_water", 3.0f, 8.0f},
                                           PostCase{"sunk_in_the_ground", -3.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The era load's row builds the exits only while its load lives (ticket 0 always does, an unknown one never).
TEST_F(WaterExits, TheEraLoadRowBuildsThemWhileItsTicketLives) {
    // The dead ticket goes first, while the zone is still empty, so the checks after it prove that
    // nothing was built at all.
    EXPECT_FALSE(zone_builders::v151_access_build(*world, 4, 999999));
    EXPECT_TRUE(flights().empty());
    EXPECT_TRUE(world->ladders.empty());
    EXPECT_TRUE(zone_builders::v151_access_build(*world, 4, 0));
    EXPECT_EQ(flights().size(), 2u);
    EXPECT_EQ(world->ladders.size(), 2u);
}

TEST_F(WaterExits, NothingWithoutAZone) {
    // Clears only the world's reference. The node stays in the tree, which lets the last check
    // show that nothing was added to it.
    world->zone.reset();
    QNV151Access::build(*world, 4);
    EXPECT_TRUE(world->ladders.empty());
    EXPECT_TRUE(world->interactables.empty());
    EXPECT_TRUE(zone->get_children().empty());
}

} // namespace
