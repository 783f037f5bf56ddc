// The walkable ships: their roots and gangways in the world's zone, the gangway's straight slope from the shore
// to the stern's boarding gap, the parts each kind carries, the hull's faces, the life rings along the sides and
// a deck walkable from stern to bow at one level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/world/world.h"
#include "tests/game_geometry/model_probe.h"
#include "tests/support/game_tree.h"

using engine::Color;
using model_probe::all_under;
using model_probe::Solid;

namespace {

// Strict Euclidean distance, not a check per axis: offsets of 6 mm on all three axes add up to
// about 10.4 mm and fail the default 1 cm.
bool near(const glm::vec3& a, const glm::vec3& b, float within = 0.01f) {
    return glm::length(a - b) < within;
}

std::string str(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

struct Size {
    float width, length;
};

// Any kind other than yacht or cargo gets the tanker's size, so a misspelt kind shows up as failed
// measurements, not as an error here.
Size size_of(const std::string& kind) {
    return kind == "yacht" ? Size{8.0f, 23.0f} : kind == "cargo" ? Size{12.0f, 34.0f} : Size{14.0f, 40.0f};
}

class Ships : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        // The base fixture has to build the world first. A fatal failure there leaves this
        // function at once, before world is dereferenced below.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // Caches are emptied before a ship is built and not again within the test. Later checks
        // compare a mesh's material or shape with what the same lookup returns, so both must come
        // from one cache filling.
        QNVisual::clear_cache();
        QNV14Materials::clear_cache();
        zone = world->zone.get();
        ASSERT_NE(zone, nullptr);
    }
    // Borrowed from the world, which owns the zone; set again for each test in SetUp.
    engine::Node3D* zone = nullptr;

    // Looks at the zone's direct children only, unlike model_probe::named, which searches the
    // whole subtree. A gangway hung under the ship would therefore not be found. Returns null when
    // no child has the name.
    engine::Node* in_zone(const std::string& name) const {
        for (const auto& child : zone->get_children()) {
            if (child->name == name) {
                return child.get();
            }
        }
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------------------
// The gangway: from the shore point to the stern's gap, a straight chain of slabs.

struct Berth {
    const char* name;
    const char* kind;
    bool ancient;
    glm::vec3 at;
    // Where the slabs should begin. It lies higher than the stern point in each berth below, so
    // the gangway runs down towards the ship.
    glm::vec3 shore;
    glm::vec3 stern;
    size_t slabs;
};

// GoogleTest finds this overload through the argument's namespace and prints the berth's name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const Berth& c, std::ostream* os) {
    *os << c.name;
}

class Gangway : public Ships, public ::testing::WithParamInterface<Berth> {};

// The two ends of a bridge slab, in world space.
std::pair<glm::vec3, glm::vec3> ends_of(engine::Node3D* slab) {
    // The slab must hold at least one mesh, since front() is taken unchecked; the first one found
    // stands for the slab.
    const auto meshes = all_under<engine::MeshInstance3D>(slab);
    const engine::Transform3D t = meshes.front()->global_transform();
    // The slab's mesh is taken as a unit box whose long side is z, so its ends lie at z = -0.5 and
    // 0.5. The global transform brings in scale and tilt: a mesh scaled to 2 m long gives ends 1 m
    // either side of its centre.
    return {t.xform({0.0f, 0.0f, -0.5f}), t.xform({0.0f, 0.0f, 0.5f})};
}

TEST_P(Gangway, RunsStraightFromTheShoreToTheSternGap) {
    const Berth& b = GetParam();
    auto* ship = QNV14Architecture::ship(*world, b.at, b.kind, 3, b.ancient);
    ASSERT_NE(ship, nullptr);
    auto* gangway = in_zone(std::string("Gangway_") + b.kind);
    ASSERT_NE(gangway, nullptr) << "the gangway is not a root of the zone";
    EXPECT_NEAR(engine::to_float(gangway->get_meta("structure_range")), 360.0f, 1e-4f);

    std::vector<engine::Node3D*> slabs;
    // The order of the slabs in this list does not matter, because the loop below finds the two
    // outermost ends by their distance along the line.
    for (auto* node : all_under<engine::Node3D>(gangway)) {
        if (node->name == "Ramp") {
            slabs.push_back(node);
        }
    }
    ASSERT_EQ(slabs.size(), b.slabs);
    // Unit vector, so a dot product with it gives metres from the shore point. For the yacht the
    // line drops 0.64 m over 13.1 m, about 13.12 m in all, so the slab ends should run from about
    // -0.06 to 13.18.
    const glm::vec3 axis = glm::normalize(b.stern - b.shore);
    // Both start beyond any real distance, so the first end examined replaces them both. That is
    // why the two tests in the loop are separate and not an else-if.
    float first = 1e9f;
    float last = -1e9f;
    glm::vec3 from(0.0f), to(0.0f);
    for (auto* slab : slabs) {
        const auto [p, q] = ends_of(slab);
        for (const glm::vec3& e : {p, q}) {
            // On the line from the shore to the stern: no arch lifts its middle.
            const float t = glm::dot(e - b.shore, axis);
            // Taking away the part along the axis leaves the sideways distance from the line. An
            // arch would lift the inner joints by more than these 2 cm even with both outer ends
            // in place.
            EXPECT_LT(glm::length(b.shore + t * axis - e), 0.02f) << "a slab end off the straight line at " << str(e);
            if (t < first) {
                first = t;
                from = e;
            }
            if (t > last) {
                last = t;
                to = e;
            }
        }
    }
    // The chain overlaps each end by the slabs' 0.06 m lap.
    EXPECT_TRUE(near(from, b.shore - 0.06f * axis, 0.02f)) << "shore end at " << str(from);
    // The 2 cm tolerance is smaller than the 6 cm lap, so a chain that stops flush with either
    // point fails.
    EXPECT_TRUE(near(to, b.stern + 0.06f * axis, 0.02f)) << "ship end at " << str(to);
}

// Each stern point is 0.6 m inside the stern edge and 0.12 m above the ship's origin: for the
// yacht 287 - 23/2 + 0.6 = 276.1 and 1.4 + 0.12 = 1.52. Eight slabs are expected whether the run
// is 4.6 m (tanker) or 13.1 m (yacht).
INSTANTIATE_TEST_SUITE_P(
    Berths, Gangway,
    ::testing::Values(
        Berth{"yacht", "yacht", false, {166.0f, 1.4f, 287.0f}, {166.0f, 2.16f, 263.0f}, {166.0f, 1.52f, 276.1f}, 8},
        Berth{"tanker", "oil", false, {230.0f, 1.4f, 287.0f}, {230.0f, 2.16f, 263.0f}, {230.0f, 1.52f, 267.6f}, 8},
        Berth{"cargo", "cargo", false, {200.0f, 1.4f, 287.0f}, {200.0f, 2.16f, 263.0f}, {200.0f, 1.52f, 270.6f}, 8},
        Berth{"ancient", "cargo", true, {-20.0f, 1.4f, 287.0f}, {-20.0f, 3.15f, 258.0f}, {-20.0f, 1.52f, 270.6f}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// What each kind carries.

struct Fit {
    // Becomes the test's suffix, so it must be unique and made of letters, digits and underscores.
    // The kind alone would not do, as cargo and yacht each appear twice.
    const char* name;
    const char* kind;
    bool ancient;
    const char* sign;
    bool rigged;      // mast (solid), sail and ten oars
    int containers;   // solid 3.5 × 2.8 × 5 boxes
    int tanks;        // solid 6.4 × 3.6 × 6.4 colliders
    bool cabin;       // the cabin room
    bool bridge;      // the solid bridge on the cabin
    bool signal_mast; // the pole at the stern quarter
    const char* deck; // the main deck slab's kind
};

void PrintTo(const Fit& c, std::ostream* os) {
    *os << c.name;
}

class Fitting : public Ships, public ::testing::WithParamInterface<Fit> {};

TEST_P(Fitting, EachKindCarriesItsOwnParts) {
    const Fit& f = GetParam();
    const glm::vec3 at(40.0f, 1.4f, 287.0f);
    auto* ship = QNV14Architecture::ship(*world, at, f.kind, 0, f.ancient);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->name, std::string("Ship_") + f.kind);
    EXPECT_EQ(ship->get_parent(), zone);
    EXPECT_TRUE(near(ship->position(), at));
    EXPECT_NEAR(engine::to_float(ship->get_meta("structure_range")), 360.0f, 1e-4f);
    // The ancient flag plays no part in the size: an ancient cargo ship is measured as 12 × 34 m
    // like the modern one.
    const auto [w, l] = size_of(f.kind);

    // Box colliders carry no names here, so parts are told apart by size alone. A new part with
    // the same box size as a mast, container, tank or bridge would upset these counts.
    const auto solid = model_probe::solids(ship);
    const auto mast = model_probe::sized(solid, {0.5f, 12.0f, 0.5f});
    EXPECT_EQ(mast.size(), f.rigged ? 1u : 0u) << "mast";
    EXPECT_EQ(model_probe::named(ship, "Sail") != nullptr, f.rigged) << "sail";
    const auto meshes = all_under<engine::MeshInstance3D>(ship);
    // Oars are counted by their shared material, so no other mesh on a ship may use this colour.
    // The unrigged kinds expect none at all.
    const auto oar = QNVisual::mat(Color::hex("8c633b"));
    EXPECT_EQ(std::count_if(meshes.begin(), meshes.end(), [&](auto* m) { return m->material_override == oar; }),
              f.rigged ? 10 : 0)
        << "oars";
    EXPECT_EQ(model_probe::sized(solid, {3.5f, 2.8f, 5.0f}).size(), static_cast<size_t>(f.containers));
    EXPECT_EQ(model_probe::sized(solid, {6.4f, 3.6f, 6.4f}).size(), static_cast<size_t>(f.tanks));
    auto* cabin = model_probe::named(ship, "Cabin");
    EXPECT_EQ(cabin != nullptr, f.cabin) << "cabin";
    EXPECT_EQ(model_probe::sized(solid, {5.0f, 2.0f, 3.0f}).size(), f.bridge ? 1u : 0u) << "bridge";
    // The pole is recognised by its mesh's own scale, to within 1 mm; changing its thickness or
    // height in the builder means changing it here too.
    const bool pole = std::any_of(meshes.begin(), meshes.end(), [](auto* m) {
        return glm::length(m->scale() - glm::vec3(0.09f, 5.3f, 0.09f)) < 1e-3f;
    });
    EXPECT_EQ(pole, f.signal_mast) << "signal mast";

    const auto labels = all_under<engine::Label3D>(ship);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, f.sign);
    // The stern is at -z in the ship's space, so the sign hangs over the stern edge: z = -11.5 for
    // the yacht.
    EXPECT_TRUE(near(labels[0]->position(), {0.0f, 4.0f, -l / 2.0f}));

    // The main deck spans the full width and 82 % of the length, 12 × 0.2 × 27.88 m for cargo. The
    // collider is found here and the drawn mesh separately below, so both must have that size.
    const auto slab = model_probe::sized(solid, {w, 0.2f, 0.82f * l});
    ASSERT_EQ(slab.size(), 1u) << "main deck";
    const auto deck_mesh = std::find_if(meshes.begin(), meshes.end(), [&](auto* m) {
        return glm::length(m->scale() - glm::vec3(w, 0.2f, 0.82f * l)) < 1e-3f;
    });
    // Must stay fatal, as the next line dereferences the iterator.
    ASSERT_NE(deck_mesh, meshes.end());
    EXPECT_EQ((*deck_mesh)->material_override, QNV14Materials::get_mat(f.deck));
}

// The two ancient rows expect the same sign and parts although their kinds differ: the ancient
// flag decides the fittings, while the kind still sets the size.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Fitting,
    ::testing::Values(
        Fit{"yacht", "yacht", false, "IAHT • AURORA", false, 0, 0, true, false, true, "wood"},
        Fit{"cargo", "cargo", false, "NAVĂ DE MARFĂ • MERIDIAN", false, 6, 0, true, true, true, "paint"},
        Fit{"oil", "oil", false, "PETROLIER • ORION", false, 0, 3, true, true, true, "paint"},
        Fit{"ancient_cargo", "cargo", true, "CORABIA NEGUSTORILOR", true, 0, 0, false, false, false, "wood"},
        Fit{"ancient_yacht", "yacht", true, "CORABIA NEGUSTORILOR", true, 0, 0, false, false, false, "wood"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Life rings along both sides, at the rail posts.

struct Rings {
    const char* kind;
    // Expected positions in the ship's space, in ascending order, because the positions found are
    // sorted before the comparison.
    std::vector<float> z;
};

void PrintTo(const Rings& c, std::ostream* os) {
    *os << c.kind;
}

class LifeRings : public Ships, public ::testing::WithParamInterface<Rings> {};

TEST_P(LifeRings, HangEveryFourMetresOnBothSides) {
    const Rings& r = GetParam();
    auto* ship = QNV14Architecture::ship(*world, {0.0f, 1.4f, 287.0f}, r.kind, 0);
    ASSERT_NE(ship, nullptr);
    const float w = size_of(r.kind).width;
    const auto torus = QNVisual::shape("torus");
    for (const float side : {-1.0f, 1.0f}) {
        std::vector<float> z;
        for (auto* m : all_under<engine::MeshInstance3D>(ship)) {
            if (m->mesh == torus) {
                // Rings hang 9 cm outside the half width, at x = ±4.09 on the yacht. The position
                // is relative to the ring's parent, so this relies on that parent sharing the
                // ship's axes and origin.
                if (std::abs(m->position().x - side * (w / 2.0f + 0.09f)) < 1e-3f) {
                    z.push_back(m->position().z);
                }
            }
        }
        std::sort(z.begin(), z.end());
        // Fatal on a mismatch, which keeps the index into r.z below within range.
        ASSERT_EQ(z.size(), r.z.size()) << "side " << side;
        for (size_t i = 0; i < z.size(); ++i) {
            EXPECT_NEAR(z[i], r.z[i], 1e-4f) << "side " << side;
        }
    }
}

// Each row ends before the main deck does, at 0.32 of the length from the middle. On the yacht
// that is z = 7.36, so a further ring at 8 would be past it.
INSTANTIATE_TEST_SUITE_P(Kinds, LifeRings,
                         ::testing::Values(Rings{"cargo", {-11, -7, -3, 1, 5, 9}}, Rings{"yacht", {-8, -4, 0, 4}},
                                           Rings{"oil", {-14, -10, -6, -2, 2, 6, 10}}),
                         [](const auto& info) { return std::string(info.param.kind); });

// ---------------------------------------------------------------------------------------------------------
// The stern, the deck and the hull, the same for every kind.

class Hull : public Ships, public ::testing::WithParamInterface<const char*> {};

TEST_P(Hull, TheSternGapLetsTheGangwayThrough) {
    const std::string kind = GetParam();
    const glm::vec3 at(0.0f, 1.4f, 287.0f);
    auto* ship = QNV14Architecture::ship(*world, at, kind, 0);
    ASSERT_NE(ship, nullptr);
    const auto [w, l] = size_of(kind);
    std::vector<Solid> stern;
    for (const Solid& s : model_probe::solids(ship)) {
        // Picks pieces centred 0.2 m in from the stern edge and 1.3 m high; their width is left
        // open because it is what the test measures. The side bulwarks are as high but centred
        // much further forward, so they drop out.
        if (std::abs(s.at.z - (at.z - l / 2.0f + 0.2f)) < 0.01f && std::abs(s.size.y - 1.3f) < 0.01f) {
            stern.push_back(s);
        }
    }
    ASSERT_EQ(stern.size(), 2u) << "two stern bulwark halves";
    // After sorting, the first half is the one on the -x side, whatever order the builder added
    // them in. On the yacht, halves 2.5 m wide centred at x = ±2.75 give inner edges at ±1.5, a
    // gap of 3 m.
    std::sort(stern.begin(), stern.end(), [](const Solid& a, const Solid& b) { return a.at.x < b.at.x; });
    const float left_inner = stern[0].at.x + stern[0].size.x / 2.0f;
    const float right_inner = stern[1].at.x - stern[1].size.x / 2.0f;
    EXPECT_NEAR(right_inner - left_inner, 3.0f, 1e-3f);
    EXPECT_NEAR((left_inner + right_inner) / 2.0f, at.x, 1e-3f) << "the gap is not in the middle";
    EXPECT_NEAR(stern[0].at.x - stern[0].size.x / 2.0f, at.x - w / 2.0f, 1e-3f) << "the stern does not reach the side";
    // The gangway's slabs fit the gap.
    auto* gangway = in_zone("Gangway_" + kind);
    ASSERT_NE(gangway, nullptr);
    for (auto* m : all_under<engine::MeshInstance3D>(gangway)) {
        // Only meshes directly under a Ramp node are measured, so any other part of the gangway
        // does not count against the gap.
        if (m->get_parent() != nullptr && m->get_parent()->name == "Ramp") {
            EXPECT_LT(m->scale().x, right_inner - left_inner);
        }
    }
}

TEST_P(Hull, SolidBulwarksWallBothSidesOfTheMainDeck) {
    const std::string kind = GetParam();
    const glm::vec3 at(0.0f, 1.4f, 287.0f);
    auto* ship = QNV14Architecture::ship(*world, at, kind, 0);
    ASSERT_NE(ship, nullptr);
    const auto [w, l] = size_of(kind);
    const auto walls = model_probe::sized(model_probe::solids(ship), {0.12f, 1.3f, 0.82f * l});
    for (const float side : {-1.0f, 1.0f}) {
        // The wall is centred 0.15 m in from the side and stands on the deck, its middle at half
        // of 1.3 m. The deck runs from -0.5 to 0.32 of the length, so its middle is at -0.09: for
        // cargo x = ±5.85 and z = -3.06 from the ship.
        const glm::vec3 want = at + glm::vec3(side * (w / 2.0f - 0.15f), 0.65f, -0.09f * l);
        EXPECT_TRUE(std::any_of(walls.begin(), walls.end(), [&](const Solid& s) { return near(s.at, want); }))
            << "nothing keeps a body on deck at side " << side;
    }
}

TEST_P(Hull, TheBowDeckAndTheMainDeckMeetAtOneLevel) {
    const std::string kind = GetParam();
    const glm::vec3 at(0.0f, 1.4f, 287.0f);
    auto* ship = QNV14Architecture::ship(*world, at, kind, 0);
    ASSERT_NE(ship, nullptr);
    const auto [w, l] = size_of(kind);
    const auto deck = model_probe::sized(model_probe::solids(ship), {w, 0.2f, 0.82f * l});
    ASSERT_EQ(deck.size(), 1u);
    // The slab is 0.2 m thick and its position is its centre, so the walking surface is 0.1 m
    // higher. The ship's origin is thus the deck level, 1.4 here.
    EXPECT_NEAR(deck[0].at.y + 0.1f, at.y, 1e-4f) << "the main deck's top is not the deck level";
    EXPECT_NEAR(deck[0].at.z - deck[0].size.z / 2.0f, at.z - l / 2.0f, 1e-3f) << "the deck does not reach the stern";
    // The forward end of the main deck, where the bow deck must take over: z = 297.88 for cargo.
    const float shoulder = deck[0].at.z + deck[0].size.z / 2.0f;
    EXPECT_NEAR(shoulder, at.z + 0.32f * l, 1e-3f);

    // The cast gives null both for a missing node and for one that is not a mesh, so the assertion
    // below covers the two cases.
    auto* bow = dynamic_cast<engine::MeshInstance3D*>(model_probe::named(ship, "WalkableBow"));
    ASSERT_NE(bow, nullptr);
    const auto shapes = all_under<engine::CollisionShape3D>(bow);
    ASSERT_EQ(shapes.size(), 1u);
    const auto* concave = dynamic_cast<const engine::ConcavePolygonShape3D*>(shapes[0]->get_shape().get());
    ASSERT_NE(concave, nullptr) << "the bow is walkable through a triangle collider";
    const engine::Transform3D t = shapes[0]->global_transform();
    float reach = -1e9f;
    // The faces are stored in the collider's own space and must be brought into the world before
    // they can be compared with the deck's level and shoulder.
    for (const glm::vec3& p : concave->get_faces()) {
        const glm::vec3 g = t.xform(p);
        EXPECT_NEAR(g.y, at.y, 1e-4f) << "a bow corner is off the deck level";
        reach = std::max(reach, g.z);
        EXPECT_GE(g.z, shoulder - 1e-3f) << "the bow starts before the shoulder";
    }
    // The bow tip reaches past half the length: 0.53 × 34 = 18.02 m ahead of the middle for cargo,
    // against a half length of 17.
    EXPECT_NEAR(reach, at.z + 0.53f * l, 1e-3f);
    // Drawn facing up, the way it is walked.
    for (const auto& tri : model_probe::triangles(*bow->mesh)) {
        // Winding and stored normals are checked apart: the winding decides which side counts as
        // the front, the normals how it is lit. Above 0.99 means within about 8 degrees of
        // straight up.
        EXPECT_GT(tri.facing().y, 0.99f);
        for (const glm::vec3& n : tri.n) {
            EXPECT_GT(n.y, 0.99f);
        }
    }
}

TEST_P(Hull, TheHullFacesOutwardsFromDeckToKeel) {
    const std::string kind = GetParam();
    for (const bool ancient : {false, true}) {
        // Both ships stand in one zone and share a name, so the hull is searched for under the
        // returned ship and not through the zone. The 60 m between them keeps the two apart.
        auto* ship = QNV14Architecture::ship(*world, {ancient ? 60.0f : 0.0f, 1.4f, 287.0f}, kind, 0, ancient);
        ASSERT_NE(ship, nullptr);
        auto* hull = dynamic_cast<engine::MeshInstance3D*>(model_probe::named(ship, "Hull"));
        ASSERT_NE(hull, nullptr);
        EXPECT_EQ(hull->material_override, ancient ? QNV14Materials::get_mat("wood", Color::hex("6c4634"))
                                                   : QNV14Materials::get_mat("paint", Color::hex("728c9a")));
        const auto tris = model_probe::triangles(*hull->mesh);
        EXPECT_EQ(tris.size(), 10u);
        float low = 0.0f;
        for (const auto& tri : tris) {
            // Measured from a point inside the hull, halfway between the deck at 0 and the keel at
            // -4, in the mesh's own space. A face wound outwards has a positive dot product with
            // the direction from there to its centre.
            const glm::vec3 out = tri.centre() - glm::vec3(0.0f, -2.0f, 0.0f);
            EXPECT_GT(glm::dot(tri.facing(), out), 0.0f) << "a hull face points into the hull";
            for (int k = 0; k < 3; ++k) {
                EXPECT_GT(glm::dot(tri.n[k], tri.facing()), 0.0f) << "a corner's normal points into the hull";
                low = std::min(low, tri.p[k].y);
            }
        }
        EXPECT_NEAR(low, -4.0f, 1e-4f) << "the keel";
    }
}

// The strings serve as the ship's kind, as part of names such as Gangway_yacht and as the test's
// suffix, so they must be valid for all three.
INSTANTIATE_TEST_SUITE_P(Kinds, Hull, ::testing::Values("yacht", "cargo", "oil"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
