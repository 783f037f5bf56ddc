// The piece builder: the footprint of each id, the family that builds it, colliders only for placed pieces,
// the node's place and turn, the world's own pieces, and the glass pieces' shared material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"
#include "game/world/v16_building.h"
#include "game/world/world.h"

namespace {

// Walks the children depth first, and each node is appended before its own descendants. The lists
// therefore follow child order, which lets a later test compare meshes by index. The node passed
// in is not collected itself.
void collect(const engine::Node* node, std::vector<const engine::MeshInstance3D*>& meshes,
             std::vector<const engine::StaticBody3D*>& bodies) {
    for (const auto& child : node->get_children()) {
        if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
            meshes.push_back(mesh);
        }
        if (const auto* body = dynamic_cast<const engine::StaticBody3D*>(child.get())) {
            bodies.push_back(body);
        }
        // The walk goes on below a mesh or body too, so parts nested in a door leaf or a railing's
        // own node are counted.
        collect(child.get(), meshes, bodies);
    }
}

// The pointers are borrowed from the scene tree. A result taken from a temporary build call stays
// usable because the built node remains a child of the zone.
struct Built {
    std::vector<const engine::MeshInstance3D*> meshes;
    std::vector<const engine::StaticBody3D*> bodies;
};

Built parts_of(const engine::Node* node) {
    Built out;
    collect(node, out.meshes, out.bodies);
    return out;
}

// Gives (-1, -1, -1) when the body has no collision shape or its shape is not a box. No expected
// size is negative, so the comparison then fails instead of a null pointer being read.
glm::vec3 box_size(const engine::StaticBody3D* body) {
    const auto* shape = body->find_child_of_type<engine::CollisionShape3D>(false);
    const auto* box = shape != nullptr ? dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get()) : nullptr;
    return box != nullptr ? box->get_size() : glm::vec3(-1.0f);
}

// The tolerance applies to the length of the whole difference, not to each axis. It absorbs float
// rounding in computed values such as 0.42 * 3 - 1.26, which need not come out as exactly zero.
bool near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

// Compares which material object is used, not how it looks: another material with the same colour
// and alpha does not count as glass.
bool glazed(const engine::MeshInstance3D* mesh) {
    return mesh->material_override == QNV16Building::glass();
}

// Every test gets a fresh tree, world and zone, so pieces built by one test cannot be counted in
// another.
class Pieces : public ::testing::Test {
protected:
    // Must stay declared before the world, whose initialiser already calls into the tree; members
    // are initialised in declaration order.
    engine::SceneTree tree;
    QNWorld* world = tree.root()->add_new<QNWorld>();

    // structure_mesh returns null while the world has no zone, so the zone has to be there before
    // a test body builds anything.
    void SetUp() override { world->zone.reset(world->add_new<engine::Node3D>("Zone")); }

    // Builds at the origin, so in the unturned case the positions in the tables below can be read
    // straight off the piece's direct children. The row gives a one by one size, which the full
    // roof reads.
    engine::Node3D* build(const std::string& id, bool collision, int rotation = 0) {
        return world->structure_mesh(id, glm::vec3(0.0f), rotation, collision,
                                     engine::Variant{{"id", id}, {"width", 1}, {"length", 1}});
    }
};

// The bounds are a footprint, not the collider: a foundation is 0.3 high here while its collider
// is 0.24, and a bunker is 2.5 high here against 2.8. Turns 1 and 3 swap x and z, so the 3 by 12
// tower becomes 12 by 3, and turn 2 leaves it as it was. An unknown id gets the size of a wall.
TEST(PieceBounds, EachIdHasItsFootprintAndAnOddTurnSwapsWidthAndDepth) {
    struct Case {
        const char* id;
        int rotation;
        glm::vec3 size;
    };
    const Case cases[] = {
        {"wall", 0, {3.0f, 2.5f, 0.3f}},
        {"wall", 1, {0.3f, 2.5f, 3.0f}},
        {"tower", 0, {3.0f, 5.0f, 12.0f}},
        {"tower", 3, {12.0f, 5.0f, 3.0f}},
        {"tower", 2, {3.0f, 5.0f, 12.0f}},
        {"no_such_piece", 0, {3.0f, 2.5f, 0.3f}},
        {"v31_archway", 1, {0.3f, 2.5f, 3.0f}},
        {"glass_wall", 1, {0.18f, 2.5f, 3.0f}},
        {"glass_door", 0, {3.0f, 2.5f, 0.18f}},
        {"glass_roof", 0, {3.0f, 0.18f, 3.0f}},
        {"bunker", 0, {3.0f, 2.5f, 0.55f}},
        {"bunker", 3, {0.55f, 2.5f, 3.0f}},
        {"foundation", 0, {3.0f, 0.3f, 3.0f}},
        {"lamp", 1, {0.7f, 3.0f, 0.7f}},
        {"chest", 0, {2.0f, 1.0f, 2.0f}},
        {"castle5", 1, {22.0f, 17.6f, 22.0f}},
        {"pyramid_rooms", 0, {28.0f, 13.4f, 28.0f}},
        {"tower_high", 0, {14.0f, 14.0f, 14.0f}},
        {"v31_stairs_turn", 1, {2.9f, 3.7f, 2.9f}},
    };
    for (const Case& c : cases) {
        // A static call, so this test needs neither a tree nor a world and does without the
        // fixture.
        const glm::vec3 got = QNWorld::bounds(c.id, c.rotation);
        EXPECT_TRUE(near(got, c.size)) << c.id << " at " << c.rotation << ": " << got.x << " x " << got.y << " x "
                                       << got.z;
    }
}

TEST_F(Pieces, WithoutAZoneNothingIsBuilt) {
    world->zone.reset(nullptr);
    EXPECT_EQ(build("wall", true), nullptr);
}

// An unknown id still yields a node, so a null result tells a caller that the zone is absent, not
// that the id is wrong. Both collision settings are tried because neither may add a child.
TEST_F(Pieces, AnIdOfNoFamilyIsAnEmptyNode) {
    for (const bool collision : {false, true}) {
        engine::Node3D* node = build("no_such_piece", collision);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->get_child_count(), 0u);
    }
}

TEST_F(Pieces, TheNodeStandsInTheZoneAtThePositionTurnedByQuarterTurns) {
    const glm::vec3 at{4.0f, 1.5f, -2.0f};
    for (int rotation = 0; rotation < 4; ++rotation) {
        // No row is passed here, unlike in the fixture's helper: a plain wall can be built without
        // one.
        engine::Node3D* node = world->structure_mesh("wall", at, rotation, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->get_parent(), world->zone.get());
        EXPECT_TRUE(near(node->position(), at));
        // The piece's width axis turns about y by a quarter per step: x goes to -z after one turn.
        const float angle = static_cast<float>(rotation) * glm::half_pi<float>();
        const glm::vec3 width_axis = node->basis() * glm::vec3(1.0f, 0.0f, 0.0f);
        // The expected axis runs through (1,0,0), (0,0,-1), (-1,0,0) and (0,0,1). Turning the
        // wrong way would still pass at 0 and 2, so the odd turns are the ones that fix the
        // direction.
        EXPECT_TRUE(near(width_axis, {std::cos(angle), 0.0f, -std::sin(angle)})) << rotation;
    }
}

// What marks the family that built a piece.
enum Mark : unsigned {
    // Each mark is a bit of its own so that they combine: the glass door has GLASS | LEAF, which
    // is 4 + 8 = 12. NONE is a claim as well, since every mark left out is checked to be absent.
    NONE = 0,
    RANGE = 1,  // kept in full detail far away
    MODULE = 2, // named after the module
    GLASS = 4,  // some mesh takes the shared glass material
    LEAF = 8,   // a swinging leaf directly under the node
    HOME = 16,  // a home's door
};

// Builds every id twice, as a preview without collision and as a placed piece, and compares the
// two. A new id needs its marks and its collider count in the table.
TEST_F(Pieces, EachFamilyBuildsItsPiecesAndOnlyAPlacedPieceIsSolid) {
    struct Case {
        const char* id;
        unsigned marks;
        int colliders; // when placed; -1: some, as the family's kit decides
    };
    const Case cases[] = {
        {"v31_stairs_turn", RANGE, -1},
        {"v31_halfwall", RANGE, 1},
        {"v31_archway", RANGE, 3},
        {"v31_pillar", RANGE, 1},
        {"v31_brace", RANGE, 1},
        {"stairs_upper", NONE, -1},
        {"stairs", NONE, -1},
        {"roof_full", NONE, -1},
        {"floor_upper", NONE, -1},
        {"v25_balcony", NONE, -1},
        {"v25_wood_window", NONE, 6},
        {"glass_wall", GLASS, 5},
        {"glass_floor", GLASS, 5},
        {"glass_roof", GLASS, 5},
        {"glass_door", GLASS | LEAF, -1},
        {"castle5", MODULE, -1},
        {"tower_high", MODULE, -1},
        {"villa", HOME, -1},
        {"chair", NONE, -1},
        {"gate", LEAF, -1},
        {"door", LEAF, -1},
        {"foundation", NONE, 1},
        {"wall", NONE, 1},
        {"defense", NONE, 1},
        {"roof", NONE, 1},
        {"bunker", NONE, 1},
        {"stonewall", NONE, -1},
        {"chest", NONE, -1},
        {"tower", NONE, -1},
        {"lamp", NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const engine::Node3D* preview = build(c.id, false);
        const engine::Node3D* placed = build(c.id, true);
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(placed, nullptr);
        const Built ghost = parts_of(preview);
        const Built real = parts_of(placed);
        EXPECT_FALSE(ghost.meshes.empty());
        EXPECT_TRUE(ghost.bodies.empty());
        // Placing may add bodies but no meshes, so the preview shows as many parts as the piece
        // that will stand there.
        EXPECT_EQ(real.meshes.size(), ghost.meshes.size());
        if (c.colliders < 0) {
            EXPECT_FALSE(real.bodies.empty());
        } else {
            EXPECT_EQ(real.bodies.size(), static_cast<size_t>(c.colliders));
        }

        // Both sides are booleans, so the check works in both directions: a piece without the mark
        // fails if it carries the meta. The same form is used for the other marks below.
        EXPECT_EQ(placed->has_meta("structure_range"), (c.marks & RANGE) != 0);
        if ((c.marks & RANGE) != 0) {
            // Read only for marked pieces, as the others are expected to have no such meta.
            EXPECT_DOUBLE_EQ(engine::to_float(placed->get_meta("structure_range")), 360.0);
        }
        EXPECT_EQ(placed->name == "V11_" + std::string(c.id), (c.marks & MODULE) != 0);
        bool any_glass = false;
        for (const auto* mesh : real.meshes) {
            any_glass = any_glass || glazed(mesh);
        }
        EXPECT_EQ(any_glass, (c.marks & GLASS) != 0);
        // The leaf is looked up by its node name, so renaming that node breaks the lookup here and
        // in the glass door test.
        EXPECT_EQ(placed->find_child("DoorLeaf", false) != nullptr, (c.marks & LEAF) != 0);
        EXPECT_EQ(placed->find_child("HomeDoor", false) != nullptr, (c.marks & HOME) != 0);
    }
}

// The half extents along x and z that the piece's meshes reach, unturned.
glm::vec2 reach(const Built& built) {
    // Takes a mesh's scale as its full size, so half of it is added to the distance from the
    // centre: a post at x 1.26 with scale 0.39 reaches 1.455. Rotation and the offset of a parent
    // node are ignored. The y of the result holds the extent along z.
    glm::vec2 out(0.0f);
    for (const auto* mesh : built.meshes) {
        out.x = std::max(out.x, std::abs(mesh->position().x) + mesh->scale().x / 2.0f);
        out.y = std::max(out.y, std::abs(mesh->position().z) + mesh->scale().z / 2.0f);
    }
    return out;
}

TEST_F(Pieces, AFullRoofTakesItsSizeFromItsRow) {
    const auto roof = [&](int width, int length) {
        return reach(parts_of(
            world->structure_mesh("roof_full", glm::vec3(0.0f), 0, true,
                                  engine::Variant{{"id", "roof_full"}, {"width", width}, {"length", length}})));
    };
    const glm::vec2 one = roof(1, 1);
    const glm::vec2 long_one = roof(3, 2);
    // These are half extents, so a gain of 2 on x means a roof more than 4 wider in all. A roof
    // that ignored its row would come out the same size twice and fail here.
    EXPECT_GT(long_one.x, one.x + 2.0f);
    EXPECT_GT(long_one.y, one.y + 1.0f);
    EXPECT_GT(long_one.x, long_one.y);
}

TEST_F(Pieces, TheWoodenWindowsShuttersStandOpenBothWaysAndAreNotSolid) {
    const engine::Node3D* window = build("v25_wood_window", true);
    std::vector<float> turns;
    for (const auto& child : window->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        // Only the shutters are turned about y, and this is how they are told from the frame
        // parts, which have no turn.
        if (mesh != nullptr && std::abs(mesh->rotation().y) > 0.1f) {
            // Multiplying by the side makes mirrored turns equal: 0.7 on the right stays 0.7, and
            // -0.7 on the left becomes 0.7. Two shutters turned the same way would give 0.7 and
            // -0.7, and one would fail.
            turns.push_back(mesh->rotation().y * (mesh->position().x > 0.0f ? 1.0f : -1.0f));
        }
    }
    ASSERT_EQ(turns.size(), 2u);
    for (const float turn : turns) {
        EXPECT_NEAR(turn, 0.7f, 1e-4f) << "each shutter opens outward on its own side";
    }
    // The loop keeps the whole temporary result alive, because it binds to a member of it. With no
    // bodies at all this would pass unnoticed, but the family table asks for six on this piece.
    for (const auto* body : parts_of(window).bodies) {
        EXPECT_GT(body->position().z, -0.1f) << "nothing solid as far out as the shutters";
    }
}

// Every id here must have meshes even when placed without a body, so a piece that is not solid is
// told apart from one that was not built.
TEST_F(Pieces, TheScenerySolidsOnlyWhereTheyHaveAColliderOfTheirOwn) {
    struct Case {
        const char* id;
        bool solid;
    };
    const Case cases[] = {{"chest", true},     {"stonewall", true}, {"window", true}, {"tower", true},  {"lamp", true},
                          {"campfire", false}, {"bed", false},      {"bench", false}, {"garden", false}};
    for (const Case& c : cases) {
        const Built placed = parts_of(build(c.id, true));
        EXPECT_FALSE(placed.meshes.empty()) << c.id;
        EXPECT_EQ(!placed.bodies.empty(), c.solid) << c.id;
    }
    const Built chest = parts_of(build("chest", true));
    ASSERT_EQ(chest.bodies.size(), 1u);
    // The chest's collider is smaller than its 2 by 1 by 2 footprint, so the space reserved for
    // the piece is larger than the part that blocks.
    EXPECT_TRUE(near(box_size(chest.bodies[0]), {1.4f, 0.85f, 0.85f}));
}

// The mesh counts add up from the parts: a wall is seven posts and two rails, a defense adds seven
// cones to make 16, and a foundation is a slab with five boards. The roof's collider is only a
// slab from 2.525 to 2.775 high.
TEST_F(Pieces, TheWorldsOwnPiecesHaveTheirPartsAndOneColliderEach) {
    struct Case {
        const char* id;
        size_t meshes;
        size_t cones;
        size_t roofs;
        size_t glowing;
        glm::vec3 collider_centre;
        glm::vec3 collider_size;
    };
    const Case cases[] = {
        {"foundation", 6, 0, 0, 0, {0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f}},
        {"wall", 9, 0, 0, 0, {0.0f, 1.25f, 0.0f}, {3.0f, 2.5f, 0.28f}},
        {"defense", 16, 7, 0, 0, {0.0f, 1.4f, 0.0f}, {3.0f, 2.8f, 0.28f}},
        {"roof", 1, 0, 1, 0, {0.0f, 2.65f, 0.0f}, {3.25f, 0.25f, 3.25f}},
        {"bunker", 4, 0, 0, 1, {0.0f, 1.4f, 0.0f}, {3.0f, 2.8f, 0.55f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Built placed = parts_of(build(c.id, true));
        EXPECT_EQ(placed.meshes.size(), c.meshes);
        size_t cones = 0;
        size_t roofs = 0;
        size_t glowing = 0;
        for (const auto* mesh : placed.meshes) {
            // Shapes are recognised by identity, so the count relies on QNVisual::shape giving the
            // same mesh for the same name on every call.
            cones += mesh->mesh == QNVisual::shape("cone") ? 1 : 0;
            roofs += mesh->mesh == QNVisual::shape("roof") ? 1 : 0;
            // A missing material or one of another type gives null here and counts as not glowing.
            const auto* material = dynamic_cast<const engine::StandardMaterial*>(mesh->material_override.get());
            glowing += material != nullptr && material->emission_enabled ? 1 : 0;
        }
        EXPECT_EQ(cones, c.cones);
        EXPECT_EQ(roofs, c.roofs);
        EXPECT_EQ(glowing, c.glowing);
        // Stops the test when the count is wrong, because the next lines read the first body.
        ASSERT_EQ(placed.bodies.size(), 1u);
        EXPECT_TRUE(near(placed.bodies[0]->position(), c.collider_centre));
        EXPECT_TRUE(near(box_size(placed.bodies[0]), c.collider_size));
    }
}

// Every element of the world's own pieces: where it stands, how big it is and its colour.
TEST_F(Pieces, TheWorldsOwnPiecesPutEachElementInItsPlace) {
    struct Element {
        glm::vec3 centre;
        glm::vec3 size;
        engine::Color colour;
        // Elements that leave the glow out are expected to have the material made with a glow of
        // zero; in the table only the bunker's strip sets it.
        float glow = 0.0f;
    };
    const engine::Color wood = engine::Color::hex("ab8254");
    // The lighter shade has to be derived exactly as the builder derives it, because the materials
    // are compared as objects and not by similar colour.
    const engine::Color light = wood.lightened(0.04f);
    const engine::Color rail = engine::Color::hex("795839");
    // The order matches the order of the meshes: each post is followed by its cone, and the two
    // rails come last. The rails keep their heights of 0.6 and 2.0 whatever the post height is.
    const auto palisade = [&](float h, bool cones) {
        std::vector<Element> out;
        for (int i = 0; i < 7; ++i) {
            // The posts run from -1.26 through 0 to 1.26. They are 0.39 wide at a step of 0.42,
            // which leaves gaps of 0.03.
            const float x = 0.42f * static_cast<float>(i) - 1.26f;
            out.push_back({{x, h / 2.0f, 0.0f}, {0.39f, h, 0.22f}, i % 2 != 0 ? light : wood});
            if (cones) {
                // The cone is 0.4 high and centred 0.2 above the post, so it starts right at the
                // top: for h 2.8 it runs from 2.8 to 3.2. It keeps the plain wood colour on the
                // lighter posts too.
                out.push_back({{x, h + 0.2f, 0.0f}, {0.39f, 0.4f, 0.24f}, wood});
            }
        }
        out.push_back({{0.0f, 0.6f, -0.15f}, {3.0f, 0.18f, 0.13f}, rail});
        out.push_back({{0.0f, 2.0f, -0.15f}, {3.0f, 0.18f, 0.13f}, rail});
        return out;
    };
    std::vector<Element> foundation = {{{0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f}, engine::Color::hex("9d794f")}};
    for (int i = 0; i < 5; ++i) {
        // The five boards run from x -1.16 to 1.16 with gaps of 0.04. Each spans 0.235 to 0.265 in
        // height, so it is sunk slightly into the slab, whose top is at 0.24.
        foundation.push_back({{0.58f * static_cast<float>(i) - 1.16f, 0.25f, 0.0f}, {0.54f, 0.03f, 2.95f}, wood});
    }
    const engine::Color pillar = engine::Color::hex("a8bfc4");
    struct Case {
        const char* id;
        std::vector<Element> elements;
    };
    const Case cases[] = {
        {"foundation", foundation},
        {"wall", palisade(2.5f, false)},
        {"defense", palisade(2.8f, true)},
        {"roof", {{{0.0f, 3.0f, 0.0f}, {3.25f, 1.0f, 3.25f}, engine::Color::hex("a18b59")}}},
        {"bunker",
         {{{0.0f, 1.4f, 0.0f}, {3.0f, 2.8f, 0.55f}, engine::Color::hex("647f89")},
          {{-1.2f, 1.4f, -0.34f}, {0.2f, 2.8f, 0.2f}, pillar},
          {{1.2f, 1.4f, -0.34f}, {0.2f, 2.8f, 0.2f}, pillar},
          {{0.0f, 2.2f, -0.29f}, {2.4f, 0.09f, 0.02f}, engine::Color::hex("83dddf"), 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Built placed = parts_of(build(c.id, true));
        // The loop indexes both lists together, so differing lengths must end the test first.
        ASSERT_EQ(placed.meshes.size(), c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i) {
            const Element& e = c.elements[i];
            const auto* mesh = placed.meshes[i];
            EXPECT_TRUE(near(mesh->position(), e.centre)) << i;
            EXPECT_TRUE(near(mesh->scale(), e.size)) << i;
            // Equality holds only if QNVisual::mat returns the same material for equal arguments,
            // so this also checks that the pieces share materials.
            EXPECT_EQ(mesh->material_override, QNVisual::mat(e.colour, e.glow)) << i;
        }
    }
}

TEST_F(Pieces, ThePalisadesPostsAlternateInShade) {
    const Built wall = parts_of(build("wall", false));
    std::vector<const engine::MeshInstance3D*> posts;
    for (const auto* mesh : wall.meshes) {
        // The width of 0.39 picks out the posts; the rails are 3.0 wide.
        if (std::abs(mesh->scale().x - 0.39f) < 1e-4f) {
            posts.push_back(mesh);
        }
    }
    ASSERT_EQ(posts.size(), 7u);
    // Written as i + 1 < size because the size is unsigned and subtracting one from zero would
    // wrap round.
    for (size_t i = 0; i + 1 < posts.size(); ++i) {
        EXPECT_NE(posts[i]->material_override, posts[i + 1]->material_override) << i;
    }
    // Together with the loop this shows a return to the first shade, where a different material
    // for every post would also have passed the loop.
    EXPECT_EQ(posts[0]->material_override, posts[2]->material_override);
}

TEST_F(Pieces, AGlassDoorGlazesItsLeafPanelAndNotItsHandleOrFrame) {
    const engine::Node3D* door = build("glass_door", true);
    const engine::Node* leaf = door->find_child("DoorLeaf", false);
    ASSERT_NE(leaf, nullptr);
    size_t panels = 0;
    size_t handles = 0;
    for (const auto& child : leaf->get_children()) {
        const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get());
        if (mesh == nullptr) {
            continue;
        }
        // Width alone separates the leaf's parts: the panel is wider than 1 and must be glass,
        // anything narrower counts as the handle and must not be.
        const bool wide = mesh->scale().x > 1.0f;
        EXPECT_EQ(glazed(mesh), wide);
        (wide ? panels : handles) += 1;
    }
    EXPECT_EQ(panels, 1u);
    EXPECT_EQ(handles, 1u);
    // Looks at the door's direct children only, so the panel inside the leaf is not held against
    // the frame.
    for (const auto& child : door->get_children()) {
        if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
            EXPECT_FALSE(glazed(mesh)) << "the frame stays opaque";
        }
    }
}

TEST_F(Pieces, EveryPaneSharesOneTranslucentTwoSidedGlass) {
    const auto glass = QNV16Building::glass();
    ASSERT_NE(glass, nullptr);
    // The second call must give the same object; the glazed check used throughout these tests
    // depends on it.
    EXPECT_EQ(QNV16Building::glass(), glass);
    EXPECT_FLOAT_EQ(glass->albedo_color.a, 0.25f);
    EXPECT_FLOAT_EQ(glass->albedo_color.r, 0.38f);
    EXPECT_FLOAT_EQ(glass->albedo_color.g, 0.68f);
    EXPECT_FLOAT_EQ(glass->albedo_color.b, 0.77f);
    EXPECT_EQ(glass->transparency, engine::Transparency::Alpha);
    // With culling off a pane is drawn from both of its sides, so it does not vanish when seen
    // from behind.
    EXPECT_EQ(glass->cull_mode, engine::CullMode::Disabled);
    EXPECT_FLOAT_EQ(glass->roughness, 0.12f);
    EXPECT_FLOAT_EQ(glass->metallic, 0.18f);

    struct Case {
        const char* id;
        glm::vec3 pane_centre;
        glm::vec3 pane_size;
    };
    const Case cases[] = {
        {"glass_wall", {0.0f, 1.25f, 0.0f}, {2.84f, 2.38f, 0.12f}},
        {"glass_floor", {0.0f, 0.12f, 0.0f}, {2.84f, 0.14f, 2.84f}},
        {"glass_roof", {0.0f, 2.65f, 0.0f}, {2.84f, 0.14f, 2.84f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Built placed = parts_of(build(c.id, true));
        std::vector<const engine::MeshInstance3D*> panes;
        for (const auto* mesh : placed.meshes) {
            if (glazed(mesh)) {
                panes.push_back(mesh);
            }
        }
        // The pane is the only glazed mesh. At 2.84 wide it leaves 0.08 on each side of the 3.0
        // footprint, and the wall's pane spans heights 0.06 to 2.44 of 2.5.
        ASSERT_EQ(panes.size(), 1u);
        EXPECT_TRUE(near(panes[0]->position(), c.pane_centre));
        EXPECT_TRUE(near(panes[0]->scale(), c.pane_size));
        EXPECT_EQ(placed.meshes.size(), 5u) << "a pane in four frames";
    }
}

TEST_F(Pieces, ABalconyIsOpenOnTheSideItHangsFrom) {
    const Built balcony = parts_of(build("v25_balcony", true));
    // Above the floor, solids run along -z and both sides; none along +z, where the floor behind joins.
    bool front = false;
    bool left = false;
    bool right = false;
    for (const auto* body : balcony.bodies) {
        // A railing's guard stands in a node of its own: where it stands is read in world space.
        const glm::vec3 p = body->global_position();
        // Height alone marks a body as floor, so a guard whose centre lies at 0.24 or below would
        // be skipped as well.
        if (p.y <= 0.24f) {
            continue; // the floor
        }
        // Limits the front and back checks to the middle of the span. A side rail's body at x 1.4
        // may reach towards +z without counting as a rail across the open side.
        const bool middle = std::abs(p.x) < 1.0f;
        EXPECT_FALSE(middle && p.z > 1.0f) << "a rail along +z at x " << p.x;
        front = front || (middle && p.z < -1.0f);
        left = left || p.x < -1.0f;
        right = right || p.x > 1.0f;
    }
    // The three flags also make sure that guards were found at all; a balcony with only a floor
    // would pass every check inside the loop.
    EXPECT_TRUE(front);
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

} // namespace
