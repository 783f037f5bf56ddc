// Civilians from one look index: the fabrics, boots, hair and accents of the table of looks, equal indices giving
// equal figures, a crowd sharing the twenty fabrics; the seated drivers, their pose and their visibility while a
// player holds the wheel; and the cabins of cars, buses and trucks hidden away from the player.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v48_detail_lod.h"
#include "game/player/v48_visual.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshInstance3D;
using engine::Node3D;

// Builds figures and vehicles through QNV48Visual and reads the result back from the node tree:
// the material a named surface is drawn with, the accent nodes on the torso, and the place and
// size of meshes. Small readers turn a material into plain values with a fallback for the wrong
// kind, and portrait joins them into one string that can be compared between figures. V48Visual
// needs only a parent node; V48VisualWorld adds an idle world with a player, whose distance
// decides which details are shown.
bool near_colour(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// The material the figure draws its surface of that own material name with, null when it has none.
std::shared_ptr<Material> surface(const AvatarModel& m, const std::string& name) {
    // The search goes by the name of the mesh's own material and returns the active one, so a
    // surface is still found under its old name after dressing has put another material on it. The
    // first match wins.
    for (const auto& ref : m.body_meshes) {
        const MeshInstance3D* body = ref.get();
        // The loop condition also covers an expired reference and a node without a mesh; both are
        // passed over.
        for (size_t s = 0; body != nullptr && body->mesh && s < body->mesh->surface_count(); ++s) {
            if (body->surface_material(s) && body->surface_material(s)->resource_name == name) {
                return body->active_material(s);
            }
        }
    }
    return nullptr;
}

// Black is the answer for a missing material, another material class or a parameter of another
// type. No look in the table is black, so the fallback cannot pass for an expected tint.
Color shader_colour(const std::shared_ptr<Material>& material, const std::string& parameter) {
    const auto* shader = dynamic_cast<const engine::ShaderMaterial*>(material.get());
    if (shader == nullptr) {
        return Color::black();
    }
    const engine::ShaderValue& value = shader->get_shader_parameter(parameter);
    return std::holds_alternative<Color>(value) ? std::get<Color>(value) : Color::black();
}

// The fallback is −1, which is no pattern of the table, so a plain material cannot be mistaken for
// pattern 0.
int shader_int(const std::shared_ptr<Material>& material, const std::string& parameter) {
    const auto* shader = dynamic_cast<const engine::ShaderMaterial*>(material.get());
    const engine::ShaderValue* value = shader != nullptr ? &shader->get_shader_parameter(parameter) : nullptr;
    return value != nullptr && std::holds_alternative<int>(*value) ? std::get<int>(*value) : -1;
}

// A missing parameter reads as false, the same as one set to false; the tint checked on the same
// material tells whether it is a shader material at all.
bool shader_bool(const std::shared_ptr<Material>& material, const std::string& parameter) {
    const auto* shader = dynamic_cast<const engine::ShaderMaterial*>(material.get());
    const engine::ShaderValue* value = shader != nullptr ? &shader->get_shader_parameter(parameter) : nullptr;
    return value != nullptr && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

// For standard materials such as the boots and the hood; a shader material gives black here.
Color albedo(const std::shared_ptr<Material>& material) {
    const auto* standard = dynamic_cast<const engine::StandardMaterial*>(material.get());
    return standard != nullptr ? standard->albedo_color : Color::black();
}

// The torso's accent nodes of a kind.
std::vector<const Node3D*> accents(const AvatarModel& m, const std::string& name) {
    std::vector<const Node3D*> out;
    for (const auto& child : m.torso->get_children()) {
        // Nodes queued for deletion stay among the children until a later step, so without this
        // test a figure dressed twice would still count its old accents.
        if (child->name == name && !child->is_queued_for_deletion()) {
            out.push_back(dynamic_cast<const Node3D*>(child.get()));
        }
    }
    return out;
}

// Gear counts as hidden both when its node is gone and when it is merely invisible.
bool figure_hidden(const engine::Node3D* node) {
    return node == nullptr || !node->is_visible();
}

// The surface names a body may carry, each on one triangle with its own named material.
const char* const SURFACES[] = {"Tunic", "Leather", "Trousers", "LeatherBoots", "LeatherGloves", "Hair", "Face"};

// A body mesh with every named surface, so each rule is seen whatever surfaces the imported body splits.
void add_named_surfaces(AvatarModel& m) {
    // Call this before dressing, or the added surfaces keep their plain materials. Mesh and
    // materials are made anew on each call, so figures share nothing through them.
    auto mesh = std::make_shared<engine::Mesh>();
    for (const char* name : SURFACES) {
        engine::MeshArrays arrays;
        arrays.positions = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}};
        auto own = std::make_shared<engine::StandardMaterial>();
        own->resource_name = name;
        mesh->add_surface(std::move(arrays), own);
    }
    auto* node = m.rig->add_new<MeshInstance3D>("NamedSurfaces");
    node->mesh = mesh;
    // surface() walks body_meshes, so a node that only hung on the rig would not be found.
    m.body_meshes.emplace_back(node);
}

class V48Visual : public testing_env::GameTreeTest {
protected:
    Node3D* parent = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        parent = tree.root()->add_new<Node3D>("parent");
    }
    // Each call puts a new figure under a new node, so figures pile up under the parent unless the
    // caller frees them. With named false the body keeps just its imported surfaces, for
    // comparison with figures that the code under test creates itself.
    AvatarModel dressed(int64_t index, bool female = false, bool named = true) {
        AvatarModel m = QNAvatar::create(parent->add_new<Node3D>("spot"), true, female);
        if (named) {
            add_named_surfaces(m);
        }
        QNV48Visual::civilian(m, index);
        return m;
    }
};

// One row of the expected looks; colours are hex strings and an empty hood means that none is
// worn.
struct LookCase {
    int64_t index;
    const char* top;
    int top_pattern;
    const char* trousers;
    int trouser_pattern;
    const char* boots;
    const char* hair;
    size_t buttons;
    bool zip_and_hood;
    const char* hood;
};

// The rows also show the lists repeating at different lengths: looks 2 and 7 share a hair colour,
// looks 3 and 7 share their boots, yet their trousers differ.
const LookCase LOOKS[] = {
    {0, "d1c4a3", 0, "526b8c", 1, "252a31", "342a25", 0, false, ""},
    {1, "675a82", 3, "614e47", 0, "796757", "79604a", 0, false, ""},
    {2, "467c86", 2, "a7a6a0", 3, "a6aaad", "bc9a65", 5, false, ""},
    {3, "477660", 1, "383d49", 2, "4e4655", "5e4237", 0, true, "675a82"},
    {7, "9a5257", 1, "5d596d", 2, "4e4655", "bc9a65", 0, true, "477660"},
};

TEST_F(V48Visual, LooksFollowTheTableOfTheIndex) {
    for (const LookCase& c : LOOKS) {
        SCOPED_TRACE("look " + std::to_string(c.index));
        const AvatarModel m = dressed(c.index);
        const auto tunic = surface(m, "Tunic");
        EXPECT_TRUE(near_colour(shader_colour(tunic, "tint"), Color::hex(c.top)));
        EXPECT_EQ(shader_int(tunic, "pattern"), c.top_pattern);
        EXPECT_FALSE(shader_bool(tunic, "denim"));
        // This compares pointers: both surfaces must hold the same material object, as equal
        // colours would not be enough.
        EXPECT_EQ(surface(m, "Leather"), tunic) << "leather parts wear the top's fabric";
        const auto trousers = surface(m, "Trousers");
        EXPECT_TRUE(near_colour(shader_colour(trousers, "tint"), Color::hex(c.trousers)));
        EXPECT_EQ(shader_int(trousers, "pattern"), c.trouser_pattern);
        EXPECT_TRUE(shader_bool(trousers, "denim"));
        EXPECT_TRUE(near_colour(albedo(surface(m, "LeatherBoots")), Color::hex(c.boots)));
        const auto hair = surface(m, "Hair");
        // Another pointer comparison, so get_mat has to return one shared object for equal
        // arguments.
        EXPECT_EQ(hair, QNMaterials::get_mat(15, Color::hex(c.hair), 3.0f, false));
        EXPECT_EQ(accents(m, QNV48Visual::SHIRT_BUTTON).size(), c.buttons);
        EXPECT_EQ(accents(m, QNV48Visual::ZIP).size(), c.zip_and_hood ? 1u : 0u);
        const auto hood = accents(m, QNV48Visual::HOOD);
        // Fatal, because hood[0] is read next.
        ASSERT_EQ(hood.size(), c.zip_and_hood ? 1u : 0u);
        if (c.zip_and_hood) {
            const auto* mesh = dynamic_cast<const MeshInstance3D*>(hood[0]);
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(near_colour(albedo(mesh->material_override), Color::hex(c.hood)));
            EXPECT_NEAR(hood[0]->position().z, 0.15f, 1e-5f);
        }
        for (const Node3D* gear : {static_cast<const Node3D*>(m.pack.get()), static_cast<const Node3D*>(m.helmet.get()),
                                   static_cast<const Node3D*>(m.shield.get()), static_cast<const Node3D*>(m.tech.get()),
                                   static_cast<const Node3D*>(m.scarf.get())}) {
            EXPECT_TRUE(figure_hidden(gear));
        }
        for (const auto& plate : m.plates) {
            EXPECT_TRUE(figure_hidden(plate.get()));
        }
        EXPECT_EQ(m.socket->get_child_count(), 0u) << "the hands are empty";
    }
}

TEST_F(V48Visual, FaceAndGlovesKeepTheirMaterials) {
    AvatarModel m = QNAvatar::create(parent, true, true);
    add_named_surfaces(m);
    // Both materials are taken before dressing; the comparison by pointer afterwards would notice
    // even an equal copy.
    const auto face = surface(m, "Face");
    const auto gloves = surface(m, "LeatherGloves");
    QNV48Visual::civilian(m, 5);
    EXPECT_EQ(surface(m, "Face"), face);
    EXPECT_EQ(surface(m, "LeatherGloves"), gloves);
}

// Look 2 has buttons, look 3 a zip and a hood, look 0 none of them. No step runs in between, so
// the accents taken off may still hang on the torso, queued for deletion.
TEST_F(V48Visual, DressingAgainReplacesTheAccents) {
    AvatarModel m = dressed(2);
    QNV48Visual::civilian(m, 3);
    EXPECT_TRUE(accents(m, QNV48Visual::SHIRT_BUTTON).empty());
    EXPECT_EQ(accents(m, QNV48Visual::ZIP).size(), 1u);
    QNV48Visual::civilian(m, 0);
    EXPECT_TRUE(accents(m, QNV48Visual::ZIP).empty());
    EXPECT_TRUE(accents(m, QNV48Visual::HOOD).empty());
}

// What a figure looks like, surface by surface and accent by accent, as text.
std::string portrait(const AvatarModel& m) {
    std::string out;
    for (const char* name : {"Tunic", "Leather", "Trousers", "LeatherBoots", "Hair"}) {
        const auto material = surface(m, name);
        // A shader material is described by its tint and any other by its albedo. A missing
        // surface gives black with pattern −1, so figures without the added surfaces can still be
        // compared with each other.
        const Color tint = material && dynamic_cast<const engine::ShaderMaterial*>(material.get())
                               ? shader_colour(material, "tint")
                               : albedo(material);
        out += std::string(name) + ":" + std::to_string(tint.r) + "," + std::to_string(tint.g) + "," +
               std::to_string(tint.b) + ":" + std::to_string(shader_int(material, "pattern")) + ";";
    }
    for (const auto& child : m.torso->get_children()) {
        if (const auto* node = dynamic_cast<const Node3D*>(child.get());
            node != nullptr && node->name.starts_with("V48")) {
            const glm::vec3 p = node->position();
            out += node->name + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ";";
        }
    }
    return out;
}

// Materials on two trees may be different objects, which is why the figures are compared as text.
// The large index shows that the look depends on the index alone, far beyond the length of the
// lists.
TEST_F(V48Visual, EqualIndicesGiveEqualFiguresOnTwoTrees) {
    for (const int64_t index : {0, 2, 3, 61, 1234567}) {
        SCOPED_TRACE(index);
        const std::string here = portrait(dressed(index));
        engine::SceneTree other;
        std::string there;
        {
            // The figure for the second tree is built inside this scope. The model is declared
            // after the scope and so is destroyed before it, while the text outlives both.
            engine::SceneTree::Scope scope(other);
            AvatarModel m = QNAvatar::create(other.root()->add_new<Node3D>("spot"), true, false);
            add_named_surfaces(m);
            QNV48Visual::civilian(m, index);
            there = portrait(m);
        }
        EXPECT_EQ(here, there);
        // The neighbouring index must differ, or a portrait that ignored the look would pass the
        // comparison above.
        EXPECT_NE(here, portrait(dressed(index + 1)));
    }
}

TEST_F(V48Visual, ACrowdSharesTheTwelveTopAndEightTrouserFabrics) {
    std::set<const Material*> fabrics;
    // Tops repeat after 12 and trousers after 8, so the pairs repeat after 24 and 100 figures go
    // through all of them. The set then holds 12 + 8 = 20 materials, provided that each fabric is
    // created once.
    for (int64_t index = 0; index < 100; ++index) {
        AvatarModel m = dressed(index, index % 2 == 0);
        fabrics.insert(surface(m, "Tunic").get());
        fabrics.insert(surface(m, "Trousers").get());
        // The rig's parent is the node that dressed() made for this figure, so the whole figure is
        // released and the crowd does not pile up.
        m.rig->get_parent()->queue_free();
    }
    EXPECT_EQ(fabrics.size(), 20u);
    EXPECT_EQ(QNV48Visual::fabric_count(), 20u);
    EXPECT_EQ(QNV48Visual::fabric(5), QNV48Visual::fabric(17)) << "entry index mod 12";
    EXPECT_EQ(QNV48Visual::fabric(3, true), QNV48Visual::fabric(11, true)) << "entry index mod 8";
    // Tops and trousers have lists of their own, so the same index gives two different fabrics.
    EXPECT_NE(QNV48Visual::fabric(3, true), QNV48Visual::fabric(3));
}

// ---- Seated drivers ----

struct DriverCase {
    int64_t index;
    bool female;
    // The civilian look that the driver wears, which is the index plus 12.
    int64_t look;
};

const DriverCase DRIVERS[] = {{0, true, 12}, {1, false, 13}, {2, false, 14}, {3, true, 15}};

TEST_F(V48Visual, DriversAreCiviliansTwelveOnAndWomenOnEveryThirdIndex) {
    for (const DriverCase& c : DRIVERS) {
        SCOPED_TRACE(c.index);
        auto* root = parent->add_new<Node3D>("car");
        const AvatarModel m = QNV48Visual::driver(root, c.index);
        EXPECT_EQ(m.female, c.female);
        // The driver is built without the added surfaces, so the civilian beside it is made with
        // named set to false; otherwise the two texts would describe different bodies.
        EXPECT_EQ(portrait(m), portrait(dressed(c.look, c.female, false)));
    }
}

TEST_F(V48Visual, TheDriverSitsWithHandsOnTheWheel) {
    auto* root = parent->add_new<Node3D>("car");
    // The car is moved and turned, so positions worked out in the wrong frame cannot match by
    // chance.
    root->set_position({10.0f, 0.0f, -4.0f});
    root->set_rotation({0.0f, 0.7f, 0.0f});
    // Pelvis and hands are points in the car's own frame.
    const glm::vec3 pelvis{-0.38f, 0.84f, 0.20f};
    const glm::vec3 hands{-0.38f, 1.14f, -0.29f};
    const AvatarModel m = QNV48Visual::driver(root, 4);
    const auto* seat = dynamic_cast<const QNV48DetailLOD*>(root->find_child(QNV48Visual::DRIVER, false));
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(engine::to_text(root->get_meta(QNV48Visual::DRIVER_MARK)), seat->name);
    // The rig is scaled by 0.88 and the hips stand at 0.59 in it, so they are 0.59 × 0.88 = 0.5192
    // above the seat node. Lowering the node by that much puts the hips exactly on the pelvis
    // point: 0.3208 + 0.5192 = 0.84.
    EXPECT_NEAR(glm::distance(seat->position(), pelvis - glm::vec3(0.0f, 0.5192f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(m.rig->scale().x, 0.88f, 1e-6f);
    EXPECT_NEAR(glm::length(m.rig->rotation()), 0.0f, 1e-6f);
    EXPECT_NEAR(m.hips->position().y, 0.59f, 1e-6f);
    EXPECT_NEAR(m.torso->rotation().x, 0.03f, 1e-6f) << "leaning back";
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        const auto i = static_cast<size_t>(side);
        EXPECT_NEAR(m.legs[i]->rotation().x, 1.42f, 1e-4f);
        EXPECT_NEAR(m.knees[i]->rotation().x, -2.20f, 1e-4f);
        EXPECT_NEAR(m.proxies[side == 0 ? 5 : 8]->rotation().x, 0.78f, 1e-4f);
        // The grips lie 0.16 to either side of the hands' centre, at x = −0.54 and x = −0.22 in
        // the car's frame, and are carried into the world for the comparison.
        const glm::vec3 grip = root->global_transform().xform(hands + glm::vec3(side == 0 ? -0.16f : 0.16f, 0, 0));
        EXPECT_LT(glm::distance(m.hands[i]->global_position(), grip), 0.05f) << "the hand reaches its grip";
        // The elbows point outwards, away from the other side.
        const glm::vec3 local = root->global_transform().affine_inverse().xform(m.elbows[i]->global_position());
        // The right side is mirrored by its sign so that one comparison serves both: the left
        // elbow must have x below −0.54, the right one x above −0.22.
        EXPECT_LT(side == 0 ? local.x : -local.x, side == 0 ? hands.x - 0.16f : -(hands.x + 0.16f));
    }
}

TEST_F(V48Visual, DriverVisibilityWithoutADriverDoesNothing) {
    auto* root = parent->add_new<Node3D>("car");
    // On a car without a driver the call must neither create a node nor leave a mark.
    QNV48Visual::driver_visible(root, false);
    EXPECT_EQ(root->get_child_count(), 0u);
    EXPECT_FALSE(root->has_meta(QNV48DetailLOD::OCCUPIED));
    QNV48Visual::driver(root, 0);
    // Renaming the seat leaves the car's mark pointing to a name that no child has, as if the seat
    // had been removed.
    root->find_child(QNV48Visual::DRIVER, false)->name = "Elsewhere";
    QNV48Visual::driver_visible(root, false);
    EXPECT_FALSE(root->find_child("Elsewhere", false)->has_meta(QNV48DetailLOD::OCCUPIED)) << "its node is gone";
    // A null car has to be accepted; the test passes here by returning from the call.
    QNV48Visual::driver_visible(nullptr, true);
}

class V48VisualWorld : public V48Visual {
protected:
    QNWorld* world = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(V48Visual::SetUp());
        world = testing_env::add_idle_world(tree);
        auto* player = world->zone->add_new<QNPlayer>();
        // The player is only a position to measure from. Without processing it neither falls nor
        // walks, so it stays where stand() puts it.
        player->set_physics_process(false);
        player->set_process(false);
        world->player.reset(player);
    }
    void stand(const glm::vec3& at) {
        world->player->set_global_position(at);
        // Twenty steps of 1/30 s are two thirds of a second, time for the distance checks to
        // notice the new position.
        for (int i = 0; i < 20; ++i) {
            tree.step(1.0 / 30.0);
        }
    }
    Node3D* vehicle(const glm::vec3& at) {
        auto* root = world->zone->add_new<Node3D>("vehicle");
        root->set_position(at);
        return root;
    }
};

TEST_F(V48VisualWorld, AHiddenDriverStaysHiddenUntilTheSeatIsFree) {
    Node3D* root = vehicle({0.0f, 0.0f, 0.0f});
    QNV48Visual::driver(root, 0);
    auto* seat = dynamic_cast<QNV48DetailLOD*>(root->find_child(QNV48Visual::DRIVER, false));
    stand({90.0f, 0.0f, 0.0f});
    ASSERT_FALSE(seat->is_visible()) << "far away";
    // The wheel is taken while the driver is already hidden by distance. Coming closer must not
    // bring the driver back, so the occupied seat has to outweigh the distance.
    QNV48Visual::driver_visible(root, false);
    stand({20.0f, 0.0f, 0.0f});
    EXPECT_FALSE(seat->is_visible()) << "the player holds the wheel";
    QNV48Visual::driver_visible(root, true);
    EXPECT_TRUE(seat->is_visible()) << "the seat is free again";
    stand({90.0f, 0.0f, 0.0f});
    QNV48Visual::driver_visible(root, false);
    // The player is moved without a step, so no distance check runs and the visibility below comes
    // from driver_visible itself.
    world->player->set_global_position({20.0f, 0.0f, 0.0f});
    QNV48Visual::driver_visible(root, true);
    EXPECT_TRUE(seat->is_visible()) << "within 60 m the driver shows at once, before its own distance check";
    stand({90.0f, 0.0f, 0.0f});
    QNV48Visual::driver_visible(root, false);
    QNV48Visual::driver_visible(root, true);
    EXPECT_FALSE(seat->is_visible()) << "beyond 60 m it waits for its own distance check";
}

// ---- Cabins and large bodies ----

std::vector<const MeshInstance3D*> meshes_under(const engine::Node* node) {
    // Direct children only, so the meshes of a cabin or a driver below a vehicle are not counted
    // as part of its body.
    std::vector<const MeshInstance3D*> out;
    for (const auto& child : node->get_children()) {
        if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get())) {
            out.push_back(mesh);
        }
    }
    return out;
}

// The pieces get their size from the node's scale, so the scale identifies them; 1e-4 absorbs
// float rounding.
size_t count_sized(const engine::Node* node, const glm::vec3& size) {
    const auto meshes = meshes_under(node);
    return static_cast<size_t>(std::count_if(meshes.begin(), meshes.end(), [&](const MeshInstance3D* m) {
        return glm::distance(m->scale(), size) < 1e-4f;
    }));
}

struct BodyCase {
    const char* kind;
    float width;
    float length;
    size_t seats;
    // It is 0.59 of the body's length: 4.484 for the truck's 7.6 and 2.95 for the van's 5.0.
    float cargo; // the cargo box's length, 0 for none
};

const BodyCase BODIES[] = {
    {"bus", 2.5f, 7.6f, 8, 0.0f}, {"truck", 2.4f, 7.6f, 2, 4.484f}, {"van", 2.2f, 5.0f, 2, 2.95f}};

TEST_F(V48VisualWorld, BusesAndTrucksHaveTheirSeatsPillarsAndCargo) {
    for (const BodyCase& c : BODIES) {
        SCOPED_TRACE(c.kind);
        Node3D* n = vehicle({0.0f, 0.0f, 0.0f});
        QNV48Visual::large_body(n, c.width, c.length, 9.0f, Color::hex("c44d3a"), c.kind);
        const engine::Node* cabin = n->find_child(QNV48Visual::LARGE_INTERIOR, false);
        ASSERT_NE(cabin, nullptr);
        EXPECT_EQ(count_sized(cabin, {0.64f, 0.15f, 0.67f}), c.seats) << "cushions";
        EXPECT_EQ(count_sized(cabin, {0.64f, 0.68f, 0.12f}), c.seats) << "backs";
        std::vector<float> pillars;
        for (const MeshInstance3D* m : meshes_under(n)) {
            // Pillars stand on both sides, and a positive x keeps one side's row of five.
            if (glm::distance(m->scale(), {0.10f, 1.8f, 0.10f}) < 1e-4f && m->position().x > 0.0f) {
                pillars.push_back(m->position().z);
            }
        }
        ASSERT_EQ(pillars.size(), 5u);
        const float front = -c.length / 2.0f;
        for (int k = 0; k < 5; ++k) {
            // The row starts 0.3 behind the front, ends 0.3 before the rear and is divided into
            // four equal gaps. For the van that is −2.2, −1.1, 0, 1.1 and 2.2. The pillars are
            // compared in child order, so they have to be created from front to rear.
            EXPECT_NEAR(pillars[static_cast<size_t>(k)], front + 0.3f + k * (c.length - 0.6f) / 4.0f, 1e-4f);
        }
        const float top = std::string(c.kind) == "bus" ? 3.0f : 2.8f;
        EXPECT_EQ(count_sized(n, {c.width, 0.10f, c.length}), 1u) << "the roof";
        for (const MeshInstance3D* m : meshes_under(n)) {
            if (glm::distance(m->scale(), {c.width, 0.10f, c.length}) < 1e-4f) {
                EXPECT_NEAR(m->position().y, top, 1e-5f) << "the roof height is the kind's";
            }
        }
        EXPECT_EQ(count_sized(n, {c.width - 0.10f, 2.0f, 0.59f * c.length}), c.cargo > 0.0f ? 1u : 0u);
        // Cargo box and rear panel exclude each other: a body has exactly one of them.
        EXPECT_EQ(count_sized(n, {c.width - 0.1f, 2.3f, 0.12f}), c.cargo > 0.0f ? 0u : 1u) << "the bus's rear panel";
        EXPECT_NE(n->find_child(QNV48Visual::WINDSHIELD, false), nullptr);
        EXPECT_NE(n->find_child(QNV48Visual::DRIVER, false), nullptr);
        n->queue_free();
        // A step of no length lets the queued vehicle go before the next one is built on the same
        // spot.
        tree.step(0.0);
    }
    EXPECT_NEAR(0.59f * 7.6f, 4.484f, 1e-4f);
}

TEST_F(V48VisualWorld, TheBusPillarsStandAtTheirFiveStations) {
    Node3D* n = vehicle({0.0f, 0.0f, 0.0f});
    // The same rule as above checked against written numbers and on the other side: −3.8 + 0.3 =
    // −3.5, then steps of 7.0 / 4 = 1.75.
    QNV48Visual::large_body(n, 2.5f, 7.6f, 3.2f, Color::hex("2f6fb0"), "bus");
    std::vector<float> z;
    for (const MeshInstance3D* m : meshes_under(n)) {
        if (glm::distance(m->scale(), {0.10f, 1.8f, 0.10f}) < 1e-4f && m->position().x < 0.0f) {
            z.push_back(m->position().z);
        }
    }
    const std::vector<float> expected{-3.5f, -1.75f, 0.0f, 1.75f, 3.5f};
    ASSERT_EQ(z.size(), expected.size());
    for (size_t k = 0; k < z.size(); ++k) {
        EXPECT_NEAR(z[k], expected[k], 1e-4f);
    }
}

// The expected driver for a vehicle's variant; the look is again the variant plus 12.
struct VariantCase {
    bool marked;
    int64_t variant;
    bool female;
    int64_t look;
};

const VariantCase VARIANTS[] = {{false, 0, true, 12}, {true, 1, false, 13}, {true, 3, true, 15}};

TEST_F(V48VisualWorld, TheLargeBodysDriverWearsTheVariantsLook) {
    for (const VariantCase& c : VARIANTS) {
        SCOPED_TRACE(c.variant);
        Node3D* n = vehicle({0.0f, 0.0f, 0.0f});
        // The mark has to be set before large_body, which creates the driver. A vehicle without a
        // mark must get the driver of variant 0.
        if (c.marked) {
            n->set_meta(QNV48Visual::VARIANT_MARK, c.variant);
        }
        QNV48Visual::large_body(n, 2.5f, 7.6f, 3.0f, Color::hex("2f6fb0"), "truck");
        auto* seat = dynamic_cast<Node3D*>(n->find_child(QNV48Visual::DRIVER, false));
        ASSERT_NE(seat, nullptr);
        // The front of the 7.6 m body is at −3.8 and the driver's pelvis 1.6 behind it; 0.5192 is
        // the height of the scaled hips, as in the car.
        EXPECT_NEAR(glm::distance(seat->position(), glm::vec3(-0.47f, 1.25f - 0.5192f, -3.8f + 1.6f)), 0.0f, 1e-4f);
        // The figure under the seat wears the trousers of the civilian of the look.
        const AvatarModel probe = dressed(c.look, c.female);
        bool found = false;
        std::vector<MeshInstance3D*> all;
        // The meshes are collected from the whole figure below the seat, as the seat node itself
        // is just its carrier.
        QNHumanoid::find_meshes(seat, all);
        for (const MeshInstance3D* mesh : all) {
            for (size_t s = 0; mesh->mesh && s < mesh->mesh->surface_count(); ++s) {
                if (mesh->surface_material(s) && mesh->surface_material(s)->resource_name == "Trousers") {
                    found = found || mesh->active_material(s) == surface(probe, "Trousers");
                }
            }
        }
        EXPECT_TRUE(found);
        n->queue_free();
        tree.step(0.0);
    }
}

TEST_F(V48VisualWorld, AwayFromThePlayerOnlyTheBodyAndGlassStay) {
    Node3D* bus = vehicle({0.0f, 0.0f, 0.0f});
    QNV48Visual::large_body(bus, 2.5f, 7.6f, 3.0f, Color::hex("2f6fb0"), "bus");
    Node3D* car = vehicle({3.0f, 0.0f, 10.0f});
    QNV48Visual::car_interior(car);
    QNV48Visual::driver(car, 2);
    const std::vector<std::string> details{QNV48Visual::LARGE_INTERIOR, QNV48Visual::DRIVER};
    const auto shown = [](const engine::Node* node) {
        // A node that is missing or has no place in space counts as not shown.
        const auto* spatial = dynamic_cast<const Node3D*>(node);
        return spatial != nullptr && spatial->is_visible();
    };
    // The near position is tested first, which proves that the bus details and the car's cabin
    // exist; without it a missing node would pass as hidden further away. The car is about 10 m
    // from here, the bus 5 m.
    stand({5.0f, 0.0f, 0.0f});
    for (const std::string& name : details) {
        EXPECT_TRUE(shown(bus->find_child(name, false))) << name;
    }
    EXPECT_TRUE(shown(car->find_child(QNV48Visual::CAR_INTERIOR, false)));
    stand({80.0f, 0.0f, 0.0f});
    for (const std::string& name : details) {
        EXPECT_FALSE(shown(bus->find_child(name, false))) << name;
    }
    EXPECT_FALSE(shown(car->find_child(QNV48Visual::CAR_INTERIOR, false)));
    EXPECT_FALSE(shown(car->find_child(QNV48Visual::DRIVER, false)));
    EXPECT_TRUE(shown(bus->find_child(QNV48Visual::WINDSHIELD, false)));
    EXPECT_TRUE(shown(bus->find_child(QNV48Visual::SIDE_GLASS, false)));
    // These are the body's own meshes. is_visible_in_tree also looks at the parents, so hiding the
    // whole bus would fail here.
    for (const MeshInstance3D* m : meshes_under(bus)) {
        EXPECT_TRUE(m->is_visible_in_tree()) << m->name << " of the body stays";
    }
}

struct CabinPiece {
    const char* what;
    glm::vec3 position;
    glm::vec3 size;
};

// Positions and sizes are in the cabin's own frame, and the two doors mirror each other in x.
const CabinPiece CABIN[] = {
    {"floor", {0.0f, 0.42f, 0.18f}, {1.62f, 0.07f, 2.55f}},
    {"instrument panel", {-0.38f, 1.12f, -0.53f}, {0.47f, 0.18f, 0.04f}},
    {"screen", {0.12f, 1.08f, -0.505f}, {0.22f, 0.12f, 0.008f}},
    {"left door", {-0.842f, 0.86f, 0.35f}, {0.045f, 0.20f, 1.36f}},
    {"right door", {0.842f, 0.86f, 0.35f}, {0.045f, 0.20f, 1.36f}},
    {"rear right seat", {0.38f, 0.815f, 1.01f}, {0.42f, 0.008f, 0.42f}},
    {"glove box", {0.38f, 0.76f, -0.48f}, {0.57f, 0.13f, 0.12f}},
    {"brake", {-0.35f, 0.49f, -0.56f}, {0.10f, 0.05f, 0.13f}},
};

TEST_F(V48Visual, TheCarCabinHoldsItsPieces) {
    auto* root = parent->add_new<Node3D>("car");
    QNV48Visual::car_interior(root);
    const engine::Node* cabin = root->find_child(QNV48Visual::CAR_INTERIOR, false);
    // The cabin must be a detail node itself, since that is what hides it when the player is far
    // away.
    ASSERT_NE(dynamic_cast<const QNV48DetailLOD*>(cabin), nullptr);
    const auto meshes = meshes_under(cabin);
    for (const CabinPiece& piece : CABIN) {
        SCOPED_TRACE(piece.what);
        // Place and size must match on the same mesh, so two half-right pieces do not add up to
        // one.
        EXPECT_TRUE(std::any_of(meshes.begin(), meshes.end(), [&](const MeshInstance3D* m) {
            return glm::distance(m->position(), piece.position) < 1e-4f &&
                   glm::distance(m->scale(), piece.size) < 1e-4f;
        }));
    }
    // The list above names one seat cushion; the count covers the rest, which share its size.
    EXPECT_EQ(count_sized(cabin, {0.42f, 0.008f, 0.42f}), 4u) << "four seats";
    EXPECT_EQ(count_sized(cabin, {0.075f, 0.009f, 0.075f}), 2u) << "two gauges";
}

} // namespace
