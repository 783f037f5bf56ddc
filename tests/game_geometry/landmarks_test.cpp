// The landmarks as a test world places them in eras 3 and 4: the colosseum's gates, bays and tiers found by
// casting rays against what was built, the hospital's roof and wards, the people and rest point the landmarks
// register, the ids of the street enemies, and the English rows of every text they show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shapes.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"
#include "game/core/localization.h"
#include "game/geometry/v15_architecture.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/game_tree.h"

namespace {

constexpr float DEG = 3.14159265f / 180.0f;

void each_node(engine::Node& node, const std::function<void(engine::Node&)>& visit) {
    visit(node);
    for (const auto& child : node.get_children()) {
        each_node(*child, visit);
    }
}

class Landmarks : public testing_env::PlayingWorldTest {
protected:
    // A fresh zone of the era, its terrain answering for that era.
    void enter_era(int era) {
        game->state["era"] = era;
        tree.service<QNTerrainState>().water_era = era;
        if (engine::Node3D* old = world->zone.get()) {
            old->queue_free();
        }
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        world->locals.clear();
        world->spawn_registry = engine::Variant::object();
        tree.step(1.0 / 60.0);
    }
    // A fresh zone of the era with every landmark the era stands: the Roman ones in 3, the modern ones after.
    void build_era(int era) {
        enter_era(era);
        if (era == 3) {
            QNV15Architecture::colosseum(*world);
            QNV15Architecture::ancient(*world);
        } else {
            QNV15Architecture::present(*world);
        }
    }
    // The era's landmarks built and settled a frame, and the root of the name among them, or null.
    engine::Node3D* settled_root(int era, const std::string& name) {
        build_era(era);
        tree.step(1.0 / 60.0);
        return zone_child(name);
    }
    engine::Node3D* zone_child(const std::string& name) const {
        return dynamic_cast<engine::Node3D*>(world->zone->find_child(name, false));
    }
    engine::RayHit ray(const glm::vec3& from, const glm::vec3& to) {
        return tree.service<engine::PhysicsSpace>().intersect_ray(from, to);
    }
    // The height of the first solid surface straight below the point.
    float drop(const glm::vec3& from) {
        const engine::RayHit hit = ray(from, from - glm::vec3(0.0f, 60.0f, 0.0f));
        return hit ? hit.position.y : -1e9f;
    }
    const engine::Variant* interactable(const std::string& key, const std::string& value) const {
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, key) == value) {
                return &e.data;
            }
        }
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Colosseum

class Colosseum : public Landmarks {
protected:
    engine::Node3D* root = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Landmarks::SetUp());
        enter_era(3);
        root = QNV15Architecture::colosseum(*world);
        ASSERT_NE(root, nullptr);
        tree.step(1.0 / 60.0);
    }
    // A point given in the colosseum's own frame, in the world.
    glm::vec3 at(const glm::vec3& local) const { return root->global_transform().xform(local); }
    // The bays' nodes with their angle on the ellipse in degrees, read back from where they stand.
    struct Bay {
        engine::Node3D* node;
        float degrees;
    };
    std::vector<Bay> bays() const {
        std::vector<Bay> out;
        for (const auto& child : root->get_children()) {
            auto* node = dynamic_cast<engine::Node3D*>(child.get());
            if (node == nullptr || node->name.rfind("ColosseumBay_", 0) != 0) {
                continue;
            }
            const glm::vec3 p = node->position();
            float a = std::atan2(p.z / 18.5f, p.x / 22.5f) / DEG;
            out.push_back({node, a < 0.0f ? a + 360.0f : a});
        }
        return out;
    }
    // Whether a body could walk through the bay at ground level: rays across the wall line, at knee and at head
    // height, through the bay's middle, meet nothing.
    bool open_at_ground(const Bay& bay) {
        const glm::vec3 out = bay.node->global_transform().basis * glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 mid = bay.node->global_position();
        for (const float h : {0.5f, 1.7f, 2.6f}) {
            const glm::vec3 up(0.0f, h, 0.0f);
            if (ray(mid + up + 2.0f * out, mid + up - 2.0f * out)) {
                return false;
            }
        }
        return true;
    }
    // The cornice, the highest collider of a bay; its length along the wall is the bay's span + 0.25.
    float span(const Bay& bay) const {
        float top = -1e9f;
        float length = 0.0f;
        each_node(*bay.node, [&](engine::Node& n) {
            auto* shape = dynamic_cast<engine::CollisionShape3D*>(&n);
            if (shape == nullptr) {
                return;
            }
            auto* box = dynamic_cast<const engine::BoxShape3D*>(shape->get_shape().get());
            if (box != nullptr && shape->global_position().y > top) {
                top = shape->global_position().y;
                length = box->get_size().z;
            }
        });
        return length - 0.25f;
    }
    const Bay* bay_at(const std::vector<Bay>& all, float degrees) const {
        for (const Bay& b : all) {
            if (std::abs(b.degrees - degrees) < 0.01f) {
                return &b;
            }
        }
        return nullptr;
    }
};

TEST_F(Colosseum, FourGateBaysAtTheEndsOfTheShortAxisAreOpenAtGroundLevelAndTheOtherFortyFourClosed) {
    const std::vector<Bay> all = bays();
    ASSERT_EQ(all.size(), 48u);
    std::set<float> open;
    for (const Bay& bay : all) {
        if (open_at_ground(bay)) {
            open.insert(std::round(bay.degrees * 100.0f) / 100.0f);
        }
    }
    EXPECT_EQ(open, (std::set<float>{86.25f, 93.75f, 266.25f, 273.75f}));
    EXPECT_EQ(all.size() - open.size(), 44u);
    // A gate is open only below its beam: above the gate the upper arcade's parapet closes it.
    const Bay* gate = bay_at(all, 86.25f);
    ASSERT_NE(gate, nullptr);
    const glm::vec3 out = gate->node->global_transform().basis * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 upstairs = gate->node->global_position() + glm::vec3(0.0f, 3.9f, 0.0f);
    EXPECT_TRUE(ray(upstairs + 2.0f * out, upstairs - 2.0f * out)) << "the upper level of a gate bay is open";
}

TEST_F(Colosseum, BaysNearTheShortAxisAreWiderThanTheOthers) {
    struct Case {
        float degrees;
        float span;
    };
    const std::vector<Case> cases = {{3.75f, 2.58f},  {48.75f, 2.58f},  {56.25f, 2.95f},
                                     {86.25f, 2.95f}, {176.25f, 2.58f}, {266.25f, 2.95f}};
    const std::vector<Bay> all = bays();
    for (const Case& c : cases) {
        const Bay* bay = bay_at(all, c.degrees);
        ASSERT_NE(bay, nullptr) << c.degrees;
        EXPECT_NEAR(span(*bay), c.span, 0.005f) << "the bay at " << c.degrees << "°";
    }
}

TEST_F(Colosseum, FortyBaysCarrySevenTiersRisingTowardsTheWall) {
    // Straight down onto where each tier's seat should be, a little outward of its row's line, from just above
    // it: under the ramps too, whose slabs lie higher.
    const auto seat_top = [&](float degrees, int row) {
        const float a = degrees * DEG;
        const float r = 13.5f + 1.18f * static_cast<float>(row);
        const glm::vec3 line(r * std::cos(a), 0.0f, 0.822f * r * std::sin(a));
        const glm::vec3 outward(std::cos(a), 0.0f, std::sin(a));
        const float above = 0.62f + 0.48f * static_cast<float>(row) + 0.08f;
        return drop(at(line + 0.19f * outward + glm::vec3(0.0f, above, 0.0f))) - root->global_position().y;
    };
    std::set<float> bare;
    int seated = 0;
    for (const Bay& bay : bays()) {
        if (std::abs(seat_top(bay.degrees, 0) - 0.62f) > 0.02f) {
            bare.insert(std::round(bay.degrees * 100.0f) / 100.0f);
            continue;
        }
        ++seated;
        for (int row = 1; row < 7; ++row) {
            EXPECT_NEAR(seat_top(bay.degrees, row), 0.62f + 0.48f * static_cast<float>(row), 0.02f)
                << "row " << row << " of the bay at " << bay.degrees << "°";
        }
    }
    EXPECT_EQ(seated, 40);
    // The gates and the bays where the ramps climb to the wall.
    EXPECT_EQ(bare, (std::set<float>{3.75f, 86.25f, 93.75f, 176.25f, 183.75f, 266.25f, 273.75f, 356.25f}));
}

TEST_F(Colosseum, BothRampsAreFencedBySolidRailingsAlongTheirEdges) {
    // Halfway up each ramp, from its middle out across each edge at hip height over the walking line: the
    // railing at 1.7 m from the middle stops the way, before the tiers beside the ramp.
    const float x = 16.0f;
    const float line = 0.18f + (x - 12.0f) * (3.52f / 9.0f);
    for (const float side : {-1.0f, 1.0f}) {
        for (const float edge : {-1.0f, 1.0f}) {
            const engine::RayHit hit = ray(at({side * x, line + 0.6f, 0.0f}), at({side * x, line + 0.6f, 3.0f * edge}));
            ASSERT_TRUE(hit) << "the ramp at x " << side * x << " is open on its side " << edge;
            EXPECT_NEAR(hit.position.z - root->global_position().z, 1.7f * edge, 0.1f)
                << "the ramp at x " << side * x << " is not fenced at its edge " << edge;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Roots

TEST_F(Landmarks, EachRootStandsOnTheGroundOfItsEraWithItsBuildingRange) {
    struct Case {
        int era;
        const char* root;
        float x, z;
        double lift;
        double range;
    };
    const std::vector<Case> cases = {
        {3, "RomanColosseum", -62.0f, 132.0f, 0.12, 300.0},  {3, "RomanForum", -120.0f, 196.0f, 0.12, 300.0},
        {3, "RomanThermae", 0.0f, 195.0f, 0.12, 300.0},      {4, "MeridianHospital", 24.0f, 81.0f, 0.13, 360.0},
        {4, "MeridianHeliport", 74.0f, 81.0f, 0.13, 360.0},  {4, "MeridianShops", -24.0f, 81.0f, 0.13, 360.0},
        {4, "MeridianFastFood", -75.0f, 86.0f, 0.13, 360.0}, {4, "CivicDistrict", 0.0f, 0.0f, -1.0, 360.0},
    };
    for (const int era : {3, 4}) {
        build_era(era);
        for (const Case& c : cases) {
            if (c.era != era) {
                continue;
            }
            engine::Node3D* root = zone_child(c.root);
            ASSERT_NE(root, nullptr) << c.root;
            const double ground = QNTerrain::surface_height(tree.service<QNTerrainState>(), c.x, c.z);
            // The civic road's root stands at the origin itself.
            const double y = c.lift < 0.0 ? 0.0 : ground + c.lift;
            EXPECT_NEAR(root->global_position().x, c.x, 1e-4) << c.root;
            EXPECT_NEAR(root->global_position().z, c.z, 1e-4) << c.root;
            EXPECT_NEAR(root->global_position().y, y, 1e-3) << c.root;
            EXPECT_DOUBLE_EQ(engine::to_float(root->get_meta("structure_range")), c.range) << c.root;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Forum and baths

TEST_F(Landmarks, TheForumHasItsFountainAndTheBathsTheirPoolAndRestPoint) {
    enter_era(3);
    QNV15Architecture::ancient(*world);
    engine::Node3D* forum = zone_child("RomanForum");
    engine::Node3D* baths = zone_child("RomanThermae");
    ASSERT_NE(forum, nullptr);
    ASSERT_NE(baths, nullptr);
    tree.step(1.0 / 60.0);

    // The forum's fountain in the middle of the square: its basin's water and its jet, both left alone by the
    // batching, and a basin rim a body cannot walk through.
    std::set<float> water_heights;
    each_node(*forum, [&](engine::Node& n) {
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(&n);
        if (mesh != nullptr && engine::to_bool(n.get_meta("water_surface"))) {
            const glm::vec3 at = mesh->global_position() - forum->global_position();
            EXPECT_NEAR(at.x, 0.0f, 1e-3f);
            EXPECT_NEAR(at.z, 0.0f, 1e-3f);
            water_heights.insert(std::round(at.y * 100.0f) / 100.0f);
        }
    });
    EXPECT_EQ(water_heights, (std::set<float>{0.68f, 1.95f})) << "the basin's water and the jet";
    const glm::vec3 f = forum->global_position() + glm::vec3(0.0f, 0.15f, 0.0f);
    EXPECT_NEAR(drop(f + glm::vec3(2.4f, 5.0f, 1.0f)) - f.y, 0.75f, 0.02f) << "the basin's rim";

    // The pool's rims stand 0.79 above the baths' floor level and its water lies inside them at 0.59.
    const glm::vec3 b = baths->global_position();
    EXPECT_NEAR(drop(b + glm::vec3(5.1f, 5.0f, -2.0f)) - b.y, 0.79f, 0.02f) << "the pool's side rim";
    EXPECT_NEAR(drop(b + glm::vec3(0.0f, 5.0f, 2.1f)) - b.y, 0.79f, 0.02f) << "the pool's front rim";
    bool water = false;
    each_node(*baths, [&](engine::Node& n) {
        auto* mesh = dynamic_cast<engine::MeshInstance3D*>(&n);
        if (mesh != nullptr && glm::length(mesh->global_position() - (b + glm::vec3(0.0f, 0.59f, -2.0f))) < 1e-3f) {
            water = true;
        }
    });
    EXPECT_TRUE(water) << "no water surface in the pool";

    const engine::Variant* rest = interactable("id", "roman_thermae");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(engine::text_field(*rest, "type"), "rest");
    EXPECT_EQ(engine::text_field(*rest, "text"), "Băile termale • odihnă");
    for (const NodeEntry& e : world->interactables) {
        if (&e.data == rest) {
            ASSERT_NE(e.node.get(), nullptr);
            EXPECT_LT(glm::length(e.node->global_position() - (b + glm::vec3(0.0f, 0.15f, 7.0f))), 1e-3f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// People

TEST_F(Landmarks, TheLandmarksPeopleStandWhereTheyBelongAndSayWhoTheyAre) {
    struct Case {
        int era;
        const char* title;
        const char* type;
        float x, z;
    };
    const std::vector<Case> cases = {
        {3, "Senatorul Aelius", "local", -129.0f, 201.0f},
        {3, "Daria • Sculptoriță", "local", -112.0f, 200.0f},
        {3, "Medicul Galen", "local", 0.0f, 203.0f},
        {4, "Dr. Elena • Urgențe", "present_pharmacy", 19.0f, 88.0f},
        {4, "Adrian • Magazin", "v8_shop", -24.0f, 84.0f},
        {4, "Sofia • Bucătărie", "v8_shop", -75.0f, 89.0f},
        {4, "Ion • Caută un adăpost", "local", -38.0f, 75.0f},
    };
    for (const int era : {3, 4}) {
        enter_era(era);
        if (era == 3) {
            QNV15Architecture::ancient(*world);
        } else {
            QNV15Architecture::present(*world);
        }
        size_t people = 0;
        for (const Case& c : cases) {
            if (c.era != era) {
                continue;
            }
            ++people;
            const engine::Variant* entry = interactable("title", c.title);
            ASSERT_NE(entry, nullptr) << c.title;
            EXPECT_EQ(engine::text_field(*entry, "type"), c.type) << c.title;
            EXPECT_EQ(engine::text_field(*entry, "text"), std::string("Vorbește: ") + c.title);
            if (std::string(c.type) == "v8_shop") {
                EXPECT_EQ(engine::int_field(*entry, "shop", -1), 0) << c.title;
            }
            bool placed = false;
            for (const LocalNpcRecord& local : world->locals) {
                placed = placed || (std::abs(local.home.x - c.x) < 1e-3f && std::abs(local.home.z - c.z) < 1e-3f);
            }
            EXPECT_TRUE(placed) << c.title << " stands elsewhere";
        }
        EXPECT_EQ(world->locals.size(), people) << "era " << era;
    }
    const engine::Variant* homeless = interactable("title", "Ion • Caută un adăpost");
    ASSERT_NE(homeless, nullptr);
    EXPECT_EQ(engine::text_field(*homeless, "dialogue"),
              "Am rămas fără locuință. Centrul de lângă spital oferă hrană și ajutor. Vorbește cu doctorița și cu "
              "paznicul orașului.");
}

// ---------------------------------------------------------------------------------------------------------
// Civic quarter

TEST_F(Landmarks, TheHospitalsWardsRunUpItsStoreysUnderTheRoofParapetAtSixteenMetres) {
    engine::Node3D* hospital = settled_root(4, "MeridianHospital");
    ASSERT_NE(hospital, nullptr);
    const glm::vec3 h = hospital->global_position();

    const std::vector<std::string> wards = {"ETAJ 1 • RECEPȚIE", "ETAJ 2 • CONSULTAȚII", "ETAJ 3 • SALON",
                                            "ETAJ 4 • CHIRURGIE", "ETAJ 5 • RECUPERARE"};
    std::vector<std::string> by_storey(wards.size());
    each_node(*hospital, [&](engine::Node& n) {
        auto* label = dynamic_cast<engine::Label3D*>(&n);
        if (label == nullptr || label->text.rfind("ETAJ ", 0) != 0) {
            return;
        }
        const float above = label->global_position().y - h.y;
        const auto storey = static_cast<size_t>(std::floor(above / 3.2f));
        ASSERT_LT(storey, wards.size()) << label->text;
        EXPECT_TRUE(by_storey[storey].empty()) << "two ward signs on storey " << storey;
        by_storey[storey] = label->text;
    });
    EXPECT_EQ(by_storey, wards);

    // The roof slab's top at 16 m (+ half its 0.18) and the 1.2 m parapet standing on it along all four edges.
    EXPECT_NEAR(drop(h + glm::vec3(-8.0f, 30.0f, -8.0f)) - h.y, 16.09f, 0.02f) << "the roof slab";
    for (const glm::vec3 edge : {glm::vec3(11.0f, 0.0f, 8.0f), glm::vec3(-11.0f, 0.0f, 8.0f),
                                 glm::vec3(8.0f, 0.0f, 11.0f), glm::vec3(-8.0f, 0.0f, -11.0f)}) {
        EXPECT_NEAR(drop(h + edge + glm::vec3(0.0f, 30.0f, 0.0f)) - h.y, 17.2f, 0.02f)
            << "the parapet at (" << edge.x << ", " << edge.z << ")";
    }
}

TEST_F(Landmarks, TheHeliportsPadIsSolidWithTheRescueHelicopterInItsMiddle) {
    engine::Node3D* heliport = settled_root(4, "MeridianHeliport");
    ASSERT_NE(heliport, nullptr);
    const glm::vec3 h = heliport->global_position();
    // Its corners and edges, clear of the helicopter: the asphalt's top 0.13 above the root.
    for (const glm::vec3 at : {glm::vec3(13.5f, 0.0f, 12.0f), glm::vec3(-13.5f, 0.0f, -12.0f),
                               glm::vec3(-13.5f, 0.0f, 12.0f), glm::vec3(0.0f, 0.0f, -12.0f)}) {
        EXPECT_NEAR(drop(h + at + glm::vec3(0.0f, 5.0f, 0.0f)) - h.y, 0.13f, 0.01f)
            << "the pad at (" << at.x << ", " << at.z << ")";
    }
    auto* helicopter = dynamic_cast<engine::Node3D*>(heliport->find_child("RescueHelicopter", false));
    ASSERT_NE(helicopter, nullptr);
    EXPECT_LT(glm::length(helicopter->global_position() - (h + glm::vec3(0.0f, 0.15f, 0.0f))), 1e-3f);
}

TEST_F(Landmarks, StreetEnemiesAreNumberedOnFromTheSpawnsRegisteredBefore) {
    const std::vector<std::string> kinds = {"thief", "thug", "mafia", "thief", "mafia"};
    for (const int before : {0, 3}) {
        enter_era(4);
        // The era's earlier builders asked for these.
        for (int i = 0; i < before; ++i) {
            world->spawn_registry["earlier_" + std::to_string(i)] = engine::Variant{{"kind", "deer"}};
        }
        QNV15Architecture::present(*world);
        ASSERT_EQ(world->spawn_registry.size(), static_cast<size_t>(before) + kinds.size());
        size_t i = 0;
        for (const auto& [id, row] : world->spawn_registry.items()) {
            if (id.rfind("earlier_", 0) == 0) {
                continue;
            }
            ASSERT_LT(i, kinds.size());
            EXPECT_EQ(id, "v15_city_enemy_" + std::to_string(before + static_cast<int>(i)));
            EXPECT_EQ(engine::text_field(row, "kind"), kinds[i]) << id;
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Texts

TEST_F(Landmarks, EveryTextTheLandmarksShowHasItsEnglishRow) {
    Localization* loc = tree.find<Localization>();
    ASSERT_NE(loc, nullptr);
    // A headless tree's translator handles source texts only; this one reads the rows as the client does.
    loc->load_catalogue();
    ASSERT_TRUE(loc->set_locale("en"));
    // Reads the same in English.
    const std::set<std::string> same = {"MERIDIAN • FAST FOOD"};
    const std::set<std::string> roots = {"RomanColosseum",   "RomanForum",    "RomanThermae",    "MeridianHospital",
                                         "MeridianHeliport", "MeridianShops", "MeridianFastFood"};
    for (const int era : {3, 4}) {
        build_era(era);
        std::vector<std::string> shown;
        // The signs the landmarks put on their roots and the name labels of their people.
        for (const auto& top : world->zone->get_children()) {
            const bool person = top->name.find("NPC_") != std::string::npos;
            if (!roots.contains(top->name) && !person) {
                continue;
            }
            for (const auto& child : top->get_children()) {
                if (auto* label = dynamic_cast<engine::Label3D*>(child.get())) {
                    shown.push_back(loc->source_text(label));
                }
            }
        }
        for (const NodeEntry& e : world->interactables) {
            for (const char* key : {"text", "title", "dialogue"}) {
                if (engine::has_field(e.data, key)) {
                    shown.push_back(engine::text_field(e.data, key));
                }
            }
        }
        EXPECT_GT(shown.size(), 10u) << "era " << era;
        for (const std::string& text : shown) {
            if (!same.contains(text)) {
                EXPECT_NE(loc->t(text), text) << "no English row for \"" << text << "\"";
            }
        }
    }
}

} // namespace
