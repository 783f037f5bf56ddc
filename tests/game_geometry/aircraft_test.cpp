// Airliners, helicopters, the extruded prisms their wings are made of, the ships' sail and the long vehicles'
// dressing: what is solid, which way the faces turn, and how many parts each gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/v15_architecture.h"
#include "game/geometry/visual.h"
#include "tests/game_geometry/model_probe.h"

using engine::Color;
using model_probe::all_under;
using model_probe::Solid;
using model_probe::Triangle;

namespace {

// The base stands away from the origin, so a test that mixes up local and world positions fails.
// Emptying the caches first keeps one test's meshes and materials out of the next.
class Models : public ::testing::Test {
protected:
    void SetUp() override {
        QNVisual::clear_cache();
        QNV14Materials::clear_cache();
        base->set_position({10.0f, 0.5f, -20.0f});
    }
    std::unique_ptr<engine::Node3D> base = std::make_unique<engine::Node3D>("Base");
};

// Compares the distance between the points, by default to 1 cm. Tests that need finer steps pass
// their own limit.
bool near(const glm::vec3& a, const glm::vec3& b, float within = 0.01f) {
    return glm::length(a - b) < within;
}

// The triangles of a prism split by what they belong to: the sides (horizontal normal) and each cap.
struct PrismFaces {
    std::vector<Triangle> sides, top, bottom;
};

// The prism is centred on its own y, so its caps lie at plus and minus half the height. A triangle
// belongs to a cap only if all three corners lie in that plane: for height 0.4, corners at 0.2,
// 0.2 and -0.2 make a side.
PrismFaces faces_of(const engine::MeshInstance3D& prism, float height) {
    PrismFaces out;
    for (const Triangle& t : model_probe::triangles(*prism.mesh)) {
        const bool flat_top = std::abs(t.p[0].y - height / 2) < 1e-4f && std::abs(t.p[1].y - height / 2) < 1e-4f &&
                              std::abs(t.p[2].y - height / 2) < 1e-4f;
        const bool flat_bottom = std::abs(t.p[0].y + height / 2) < 1e-4f && std::abs(t.p[1].y + height / 2) < 1e-4f &&
                                 std::abs(t.p[2].y + height / 2) < 1e-4f;
        (flat_top ? out.top : flat_bottom ? out.bottom : out.sides).push_back(t);
    }
    return out;
}

// The mean of the corners, not the centre of the area. That is enough for convex outlines, inside
// which it lies. The outline must not be empty, since its size is the divisor.
glm::vec2 middle(const std::vector<glm::vec2>& outline) {
    glm::vec2 sum(0.0f);
    for (const glm::vec2& q : outline) {
        sum += q;
    }
    return sum / static_cast<float>(outline.size());
}

// Every side faces away from the outline's middle, drawn and shaded the same way; the caps show from both sides.
void expect_sound_prism(const engine::MeshInstance3D& prism, float height, const glm::vec2& mid, size_t corners,
                        const std::string& what) {
    const PrismFaces f = faces_of(prism, height);
    // Each edge of the outline gives one upright rectangle of two triangles, so 4 corners make 8.
    EXPECT_EQ(f.sides.size(), 2 * corners) << what;
    for (const Triangle& t : f.sides) {
        // The middle is taken at the triangle's own height, so the vector is horizontal and its
        // dot product tells only inwards from outwards. This holds for convex outlines; a notch
        // could have sound sides that face the middle.
        const glm::vec3 out = t.centre() - glm::vec3(mid.x, t.centre().y, mid.y);
        EXPECT_GT(glm::dot(t.facing(), out), 0.0f) << what << ": a side faces inwards";
        EXPECT_NEAR(t.facing().y, 0.0f, 1e-4f) << what;
        for (const glm::vec3& n : t.n) {
            // The stored normals set the shading and the winding sets which side is drawn. The
            // limit lets them differ by about 8 degrees.
            EXPECT_GT(glm::dot(n, t.facing()), 0.99f) << what << ": a side's normal disagrees with its winding";
        }
    }
    for (const auto* cap : {&f.top, &f.bottom}) {
        // A cap of n corners splits into n - 2 triangles, and both windings are present, so 4
        // corners give 4 triangles.
        EXPECT_EQ(cap->size(), 2 * (corners - 2)) << what;
        // Cap triangles are flat, so those not facing up face down. Half of them facing up, 2 of
        // 4, means that both sides are covered.
        const auto up = std::count_if(cap->begin(), cap->end(), [](const Triangle& t) { return t.facing().y > 0.99f; });
        EXPECT_EQ(static_cast<size_t>(up) * 2, cap->size()) << what << ": a cap is not drawn from both sides";
    }
}

// ---------------------------------------------------------------------------------------------------------

TEST_F(Models, APrismFacesOutwardsAndSitsAtItsCentreWithItsMaterial) {
    // A square run so that the side normal (e.z, 0, -e.x) points outwards.
    const std::vector<glm::vec2> square = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const auto material = QNV14Materials::get_mat("paint", Color::hex("527f9d"));
    auto* prism = QNV15Architecture::prism(base.get(), square, {0.0f, 3.0f, 1.0f}, 0.4f, material);
    ASSERT_NE(prism, nullptr);
    EXPECT_TRUE(near(prism->position(), {0.0f, 3.0f, 1.0f}));
    EXPECT_EQ(prism->material_override, material);
    expect_sound_prism(*prism, 0.4f, {0.0f, 0.0f}, 4, "square");
    // Every vertex is checked, those of the sides included. The height is left out of both points,
    // so only x and z are compared with the texture coordinates, in the prism's own frame.
    const auto uv_ok = [&] {
        const auto& a = prism->mesh->surface(0).arrays;
        for (size_t i = 0; i < a.positions.size(); ++i) {
            if (!near({a.uvs[i].x, 0.0f, a.uvs[i].y}, {a.positions[i].x, 0.0f, a.positions[i].z})) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(uv_ok()) << "texture coordinates are not (x, z)";
    EXPECT_TRUE(model_probe::solids(prism).empty()) << "a prism has no collider";
}

TEST_F(Models, BothWingsAndTailplanesKeepTheWindingAndMirrorEachOther) {
    auto* plane = base->add_new<engine::Node3D>("Aircraft");
    QNV15Architecture::aircraft_wings(plane);
    const auto prisms = all_under<engine::MeshInstance3D>(plane);
    ASSERT_EQ(prisms.size(), 4u);
    // The outline is that of the right side, in x and z. The left side is expected to be the same
    // with x negated.
    struct Part {
        float y, height;
        std::vector<glm::vec2> right;
    };
    const std::vector<Part> parts = {{1.6f, 0.23f, {{1.1f, -1.7f}, {9.3f, 1.1f}, {9.3f, 2.4f}, {1.1f, 2.7f}}},
                                     {2.0f, 0.16f, {{0.6f, 5.1f}, {3.7f, 6.1f}, {3.7f, 7.0f}, {0.6f, 7.0f}}}};
    for (const Part& part : parts) {
        for (const float side : {-1.0f, 1.0f}) {
            glm::vec2 mid = middle(part.right);
            // The middle has to move with the mirrored outline: for the wing it is (5.2, 1.125) on
            // the right and (-5.2, 1.125) on the left.
            mid.x *= side;
            const std::string what = "y " + std::to_string(part.y) + " side " + std::to_string(side);
            // The prism of this part and side: at its centre, its points on that side.
            const auto it = std::find_if(prisms.begin(), prisms.end(), [&](engine::MeshInstance3D* p) {
                // The height tells wing from tailplane and the sign of x tells left from right.
                // Multiplying by the side makes one test serve both: -1.1 times -1 is 1.1, above
                // 0.
                const auto& points = p->mesh->surface(0).arrays.positions;
                return std::abs(p->position().y - part.y) < 1e-4f &&
                       std::all_of(points.begin(), points.end(), [&](const glm::vec3& q) { return q.x * side > 0.0f; });
            });
            // Stops here when no prism fits, because the lines below read through the iterator.
            ASSERT_NE(it, prisms.end()) << what;
            EXPECT_EQ((*it)->material_override, QNV14Materials::get_mat("paint")) << what;
            // Negating x turns an outline's winding round, so a mirrored prism built without
            // allowing for that would have its sides facing inwards and fail here.
            expect_sound_prism(**it, part.height, mid, 4, what);
            // Looks for the upper corners only, in any order.
            for (const glm::vec2& q : part.right) {
                const auto& points = (*it)->mesh->surface(0).arrays.positions;
                EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                        [&](const glm::vec3& p) {
                                            return near(p, {side * q.x, part.height / 2, q.y});
                                        }))
                    << what << ": no corner over (" << side * q.x << ", " << q.y << ")";
            }
        }
    }
}

TEST_F(Models, OfAnAirlinerOnlyTheFinAndTheBodyBoxAreSolid) {
    auto* plane = QNV14Architecture::plane_model(base.get(), {4.0f, 0.0f, 2.0f}, 7);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->name, "Aircraft_7");
    EXPECT_EQ(plane->get_parent(), base.get());
    // The solids are compared in world coordinates, so the base's place is added to the plane's:
    // (14, 0.5, -18). The body box is then expected at (14, 2.5, -18).
    const glm::vec3 origin = base->position() + glm::vec3(4.0f, 0.0f, 2.0f);
    const auto solid = model_probe::solids(plane);
    ASSERT_EQ(solid.size(), 2u) << "the wings, engines and dressing must be open to walk under and through";
    const std::vector<Solid> want = {{{0.0f, 3.6f, 6.2f}, {0.24f, 3.2f, 2.2f}},
                                     {{0.0f, 2.0f, 0.0f}, {2.5f, 2.7f, 14.0f}}};
    for (const Solid& w : want) {
        // The two solids may come in either order, so each expected one is searched for by place
        // and size together.
        EXPECT_TRUE(std::any_of(solid.begin(), solid.end(),
                                [&](const Solid& s) { return near(s.at, origin + w.at) && near(s.size, w.size); }))
            << "missing the solid of size (" << w.size.x << ", " << w.size.y << ", " << w.size.z << ")";
    }
    // Its wings are the four prisms, the rest the kit's primitives.
    const auto meshes = all_under<engine::MeshInstance3D>(plane);
    EXPECT_EQ(std::count_if(meshes.begin(), meshes.end(), [](auto* m) { return m->name == "Prism"; }), 4);
}

TEST_F(Models, TheHelicopterStandsOnSolidSkidsUnderItsRotor) {
    auto* heli = QNV15Architecture::helicopter(base.get(), {0.0f, 0.0f, 0.0f});
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->name, "RescueHelicopter");
    // The cast gives null both when no node has the name and when it is of another type, and the
    // check below catches either.
    auto* rotor = dynamic_cast<engine::Node3D*>(model_probe::named(heli, "MainRotor"));
    ASSERT_NE(rotor, nullptr);
    // This position is relative to the helicopter, so the base's offset plays no part, unlike in
    // the check of the body collider at the end.
    EXPECT_TRUE(near(rotor->position(), {0.0f, 3.9f, 0.0f}));
    EXPECT_FALSE(all_under<engine::MeshInstance3D>(rotor).empty()) << "the rotor has no blades";
    const auto solid = model_probe::solids(heli);
    EXPECT_EQ(solid.size(), 3u) << "two skids and the body collider";
    // The skids are picked out by their exact size, which leaves their places open.
    EXPECT_EQ(model_probe::sized(solid, {0.13f, 0.16f, 5.2f}).size(), 2u);
    const auto body = model_probe::sized(solid, {2.5f, 2.8f, 4.7f});
    ASSERT_EQ(body.size(), 1u);
    // In world coordinates this is (10, 2.2, -20.4).
    EXPECT_TRUE(near(body[0].at, base->position() + glm::vec3(0.0f, 1.7f, -0.4f)));
}

// ---------------------------------------------------------------------------------------------------------
// The sail: a 13 × 9 grid, every cell drawn from both sides.

TEST_F(Models, TheSailIsAGridDrawnFromBothSidesWithItsSheets) {
    // The width is kept because the expected grid points below are worked out from it.
    const float width = 10.2f;
    QNV15Architecture::sail(base.get(), width);
    auto* sail = dynamic_cast<engine::MeshInstance3D*>(model_probe::named(base.get(), "Sail"));
    ASSERT_NE(sail, nullptr);
    EXPECT_EQ(sail->material_override, QNV14Materials::get_mat("linen"));
    const auto tris = model_probe::triangles(*sail->mesh);
    // There are 12 by 8 cells of two triangles, drawn from two sides: 384 in all.
    ASSERT_EQ(tris.size(), 12u * 8u * 2u * 2u);
    // Every grid point is a corner; the sail's belly is 1.1 m out at the middle, its edges flat.
    const float pi = 3.14159265f;
    for (int c = 0; c <= 12; ++c) {
        for (int r = 0; r <= 8; ++r) {
            const float u = static_cast<float>(c) / 12.0f;
            const float v = static_cast<float>(r) / 8.0f;
            // The sail widens upwards: its half width is 4.59 at the foot, where v is 0, and 5.1
            // at the top. It runs from y 5.5 to 10.5, and z goes from 0.18 at the edges to 1.28 in
            // the middle.
            const glm::vec3 p((u - 0.5f) * width * (0.9f + 0.1f * v), 5.5f + 5.0f * v,
                              0.18f + 1.1f * std::sin(pi * u) * std::sin(pi * v));
            EXPECT_TRUE(std::any_of(tris.begin(), tris.end(),
                                    [&](const Triangle& t) {
                                        return near(t.p[0], p, 1e-3f) || near(t.p[1], p, 1e-3f) ||
                                               near(t.p[2], p, 1e-3f);
                                    }))
                << "no corner at grid point " << c << ", " << r;
        }
    }
    // Each triangle has its twin of the other winding, and each corner's smooth normal leans its own face's way.
    for (const Triangle& t : tris) {
        // A twin lies at the same centre and faces the opposite way. The strict limit on the
        // centre keeps a neighbouring cell from passing for it.
        const bool twin = std::any_of(tris.begin(), tris.end(), [&](const Triangle& o) {
            return glm::dot(o.facing(), t.facing()) < -0.99f && near(o.centre(), t.centre(), 1e-4f);
        });
        EXPECT_TRUE(twin) << "a cell is drawn from one side only";
        for (const glm::vec3& n : t.n) {
            // Smooth normals are shared over a curved surface and so stray from the flat face. The
            // limit allows up to 60 degrees, far more than for the prism's flat sides.
            EXPECT_GT(glm::dot(n, t.facing()), 0.5f) << "a corner's normal points to the other face";
        }
    }
    // The list also holds the sail itself, so the sheets are told apart by their material.
    const auto rods = all_under<engine::MeshInstance3D>(base.get());
    EXPECT_EQ(std::count_if(rods.begin(), rods.end(),
                            [](auto* m) { return m->material_override == QNVisual::mat(Color::hex("b1a580")); }),
              2)
        << "two sheets";
}

// ---------------------------------------------------------------------------------------------------------
// The long vehicles' dressing.

struct Dressing {
    // The kind goes to the builder as it stands and also names the test case. The arches are
    // counted among the parts as well.
    const char* kind;
    size_t parts; // meshes added
    size_t arches;
};

// GoogleTest finds this function by the type's namespace and prints the kind in its messages in
// place of the struct's raw bytes.
void PrintTo(const Dressing& c, std::ostream* os) {
    *os << c.kind;
}

// Takes the cleared caches and the offset base from the other fixture and adds the parameter, so
// every kind starts from a base of its own.
class VehicleDressing : public Models, public ::testing::WithParamInterface<Dressing> {};

TEST_P(VehicleDressing, EachLongVehicleGetsItsVisualParts) {
    const Dressing& d = GetParam();
    const float width = 2.5f;
    const float length = 11.0f;
    const Color colour = Color::hex("c84d3a");
    auto* vehicle = base->add_new<engine::Node3D>("Vehicle");
    QNV15Architecture::vehicle_details(vehicle, width, length, 3.1f, colour, d.kind);
    const auto meshes = all_under<engine::MeshInstance3D>(vehicle);
    EXPECT_EQ(meshes.size(), d.parts);
    EXPECT_TRUE(model_probe::solids(vehicle).empty()) << "the dressing is visual";
    // The kit's torus is one shared mesh, so the arches can be found by comparing pointers.
    const auto torus = QNVisual::shape("torus");
    std::vector<engine::MeshInstance3D*> arches;
    std::copy_if(meshes.begin(), meshes.end(), std::back_inserter(arches), [&](auto* m) { return m->mesh == torus; });
    ASSERT_EQ(arches.size(), d.arches);
    for (auto* arch : arches) {
        EXPECT_EQ(arch->material_override, QNV14Materials::get_mat("paint", colour));
        // For this vehicle the arches stand at x ±1.225 and z ±3.52. The absolute values accept
        // any of the four corners without checking that all four are used.
        EXPECT_NEAR(std::abs(arch->position().x), 0.49f * width, 1e-4f);
        EXPECT_NEAR(std::abs(arch->position().z), 0.32f * length, 1e-4f);
    }
    // A car gets no parts at all, so there are no bumpers or grille to look for.
    if (d.parts == 0) {
        return;
    }
    // The bumpers stand just beyond both ends, the grille at the front (-z).
    for (const float end : {-1.0f, 1.0f}) {
        // The bumpers' centres are at z ±5.53, and the scale of 2.35 by 0.16 by 0.15 tells them
        // from other parts.
        EXPECT_TRUE(std::any_of(meshes.begin(), meshes.end(),
                                [&](auto* m) {
                                    return near(m->position(), {0.0f, 0.53f, end * (length / 2 + 0.03f)}) &&
                                           near(m->scale(), {0.94f * width, 0.16f, 0.15f});
                                }))
            << "no bumper at end " << end;
    }
    // The bars are at z -5.54, just 1 cm beyond the front bumper's centre, so the limit must stay
    // well below that to leave the bumper out.
    EXPECT_EQ(std::count_if(meshes.begin(), meshes.end(),
                            [&](auto* m) { return std::abs(m->position().z - (-length / 2 - 0.04f)) < 1e-4f; }),
              4)
        << "four grille bars at the front";
}

// The last argument names each case after its kind. GoogleTest needs these names to be unique and
// made of letters, digits or underscores, which a new kind has to respect.
INSTANTIATE_TEST_SUITE_P(Kinds, VehicleDressing,
                         ::testing::Values(Dressing{"bus", 28, 4}, Dressing{"truck", 28, 4}, Dressing{"car", 0, 0}),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace
