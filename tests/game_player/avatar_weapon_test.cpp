// The weapon in the hand: the socket's hand, place and grip per weapon, the bow's strings and arrow, the models of
// their own, the rift tint, the hand-overs, an empty hand, and a bare socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "game/creatures/v102_combat.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/v61_gear_visuals.h"
#include "tests/support/game_tree.h"
#include "tests/support/vec_near.h"

namespace {

using engine::Color;
using engine::MeshInstance3D;
using engine::Node;
using engine::Node3D;
using glm::vec3;

using testing_env::expect_near;

// Every mesh node under n, depth first.
void meshes(const Node* n, std::vector<const MeshInstance3D*>& out) {
    // Only descendants are tested, so a mesh passed in as n is not counted itself.
    for (const auto& child : n->get_children()) {
        if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get())) {
            out.push_back(mesh);
        }
        // The search goes on below a mesh child too, so a mesh parented to another mesh is still
        // found.
        meshes(child.get(), out);
    }
}

// The pointers are borrowed from the tree. Read them before the next QNAvatar::weapon call, which
// removes the old weapon's nodes.
std::vector<const MeshInstance3D*> meshes(const Node* n) {
    std::vector<const MeshInstance3D*> out;
    meshes(n, out);
    return out;
}

// Materials are compared by pointer, not by colour or glow. A match therefore needs QNVisual::mat
// to hand back the same object when it is asked twice with equal arguments.
bool has_material(const Node* n, const std::shared_ptr<engine::Material>& material) {
    for (const MeshInstance3D* mesh : meshes(n)) {
        if (mesh->material_override == material) {
            return true;
        }
    }
    return false;
}

class Weapon : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function. The wrapper stops
        // this one as well, before it touches the tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
        // The tests index hands[0] and hands[1] directly, so a figure with another number of hands
        // must stop here.
        ASSERT_EQ(m.hands.size(), 2u);
    }
};

const vec3 GRIP = QNV102Combat::GRIP;
const vec3 REST(0);
// Places are local to the hand that holds the socket. This one is shared by the gripped weapons,
// and by one row that keeps the rest rotation.
const vec3 HELD{0, -0.075f, -0.02f};

// One expected result per weapon id: which hand carries the socket, the socket's local place and
// rotation there, and how many mesh nodes hang under it.
struct Held {
    const char* id;
    int hand;
    vec3 position;
    vec3 rotation;
    size_t meshes; // 0: at least one
};

// By the look alias of the game data unless a rule names the id.
const Held HELD_WEAPONS[] = {
    {"sword", 1, HELD, GRIP, 4},
    {"axe", 1, HELD, GRIP, 4},
    {"mace", 1, HELD, GRIP, 8},
    {"era0_epic", 1, HELD, GRIP, 8},
    {"titan_hammer", 1, HELD, GRIP, 3},
    {"dragon_sword", 1, HELD, GRIP, 3},
    {"scythe", 1, HELD, GRIP, 3},
    {"throwing_axe", 1, HELD, GRIP, 2},
    {"throwing_knife", 1, HELD, GRIP, 3},
    {"v61_astral_blade_70", 1, HELD, GRIP, 0},
    {"bow", 0, {0, -0.02f, 0}, REST, 16},
    {"crossbow", 1, {0, -0.035f, 0.05f}, REST, 16},
    {"pistol", 1, {0, 0.025f, -0.015f}, REST, 3},
    {"laser", 1, {0, 0.025f, -0.015f}, REST, 5},
    {"plasma_cannon", 1, {0, 0.025f, -0.015f}, REST, 5},
    {"rifle", 1, REST, REST, 7},
    {"chainsaw", 1, REST, REST, 28},
    {"staff", 1, {0, -0.03f, 0}, REST, 6},
    {"tnt", 1, {0, -0.02f, -0.10f}, REST, 0},
    {"red_staff", 1, {0, -0.045f, -0.015f}, REST, 0},
    {"lava_blaster", 1, REST, REST, 7},
    {"v25_revolver", 1, REST, REST, 0},
    {"v52_tide_spear", 1, REST, REST, 0},
    {"v68_arena_sniper", 1, HELD, REST, 0},
};

TEST_F(Weapon, EachWeaponSitsInItsHandWithItsPlaceAndGrip) {
    for (const Held& h : HELD_WEAPONS) {
        SCOPED_TRACE(h.id);
        // From the other hand each time, so the move is seen.
        QNAvatar::weapon(m, h.hand == 0 ? "sword" : "bow");
        // Both hands are tilted off rest, so the later checks against REST pass only if the weapon
        // call itself straightens them, the empty hand included.
        m.hands[0]->set_rotation({0.3f, 0, 0});
        m.hands[1]->set_rotation({0.3f, 0, 0});
        QNAvatar::weapon(m, h.id);
        EXPECT_EQ(m.socket->get_parent(), m.hands[static_cast<size_t>(h.hand)].get());
        expect_near(m.socket->position(), h.position);
        expect_near(m.socket->rotation(), h.rotation);
        expect_near(m.hands[0]->rotation(), REST);
        expect_near(m.hands[1]->rotation(), REST);
        const size_t count = meshes(m.socket.get()).size();
        // A zero row asks only that something was built, so the exact mesh count of that model may
        // change without breaking this test.
        if (h.meshes == 0) {
            EXPECT_GT(count, 0u);
        } else {
            EXPECT_EQ(count, h.meshes);
        }
        const bool bow = std::string(h.id) == "bow";
        const bool crossbow = std::string(h.id) == "crossbow";
        // Strings belong to the bow alone, while the arrow is shared with the crossbow: the bow
        // gives 2 strings and an arrow, the crossbow 0 and an arrow, the sword 0 and none.
        EXPECT_EQ(m.bow_strings.size(), bow ? 2u : 0u);
        EXPECT_EQ(m.bow_arrow.get() != nullptr, bow || crossbow);
    }
}

TEST_F(Weapon, TheBowsStringsAndArrowAreItsOwnAndGoWithIt) {
    QNAvatar::weapon(m, "bow");
    ASSERT_EQ(m.bow_strings.size(), 2u);
    // Lower string first, both from their tips to the nock.
    expect_near(m.bow_strings[0]->position(), {0, -0.32f, 0.06f});
    expect_near(m.bow_strings[1]->position(), {0, 0.32f, 0.06f});
    EXPECT_TRUE(m.socket->is_ancestor_of(m.bow_arrow.get()));
    // The NodeRef is taken before the swap and reads null once its node is gone, so the old string
    // can be checked afterwards without touching freed memory.
    const engine::NodeRef<MeshInstance3D> lower = m.bow_strings[0];
    QNAvatar::weapon(m, "sword");
    EXPECT_EQ(m.socket->get_parent(), m.hands[1].get());
    EXPECT_TRUE(m.bow_strings.empty());
    EXPECT_EQ(m.bow_arrow.get(), nullptr);
    // The old children went at once, not at the end of the frame.
    EXPECT_EQ(lower.get(), nullptr);
    // Four is the sword's own count. Bow parts left behind would raise it, up to 20 with all 16
    // still there.
    EXPECT_EQ(meshes(m.socket.get()).size(), 4u);
}

TEST_F(Weapon, ModelsOfTheirOwnAndTheirLooks) {
    QNAvatar::weapon(m, "titan_hammer");
    EXPECT_TRUE(has_material(m.socket.get(), QNVisual::mat(Color::hex("8ee3ff"), 1.5f))) << "the hammer's gem";
    QNAvatar::weapon(m, "dragon_sword");
    EXPECT_TRUE(has_material(m.socket.get(), QNVisual::mat(Color::hex("ed8953"), 0.65f))) << "the glowing blade";
    QNAvatar::weapon(m, "plasma_cannon");
    EXPECT_TRUE(has_material(m.socket.get(), QNVisual::mat(Color::hex("50ddf4"), 1.7f))) << "the laser strip";
    EXPECT_TRUE(has_material(m.socket.get(), QNVisual::mat(Color::hex("55b6cc")))) << "the lens";
    QNAvatar::weapon(m, "staff");
    const auto* light = m.socket->find_child_of_type<engine::OmniLight3D>();
    // The light is dereferenced below, so a missing one has to end the test here.
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->omni_range, 1.8f);
    EXPECT_FLOAT_EQ(light->light_energy, 0.65f);
    EXPECT_FALSE(light->shadow_enabled);
    expect_near(light->position(), {0, 0.96f, 0});
    QNAvatar::weapon(m, "v61_astral_blade_70");
    const auto* blade = dynamic_cast<const MeshInstance3D*>(m.socket->find_child("AstralBlade"));
    ASSERT_NE(blade, nullptr);
    // Pointer equality again: the blade must carry the very mesh that make returns for the same
    // number as in the id, not an equal copy.
    EXPECT_EQ(blade->mesh, QNV61GearVisuals::make("weapon", 70));
}

TEST_F(Weapon, OnlyTheRiftSwordIsTintedAndNeverADelegatedBuild) {
    const auto cyan = QNVisual::mat(Color::hex("76e5ed"), 0.65f);
    // The alias makes this id build the sword's model, which is why four meshes are expected
    // below.
    game->data["weapons"]["v38_rift_sword"] = engine::Variant{{"visual_alias", "sword"}};
    QNAvatar::weapon(m, "v38_rift_sword");
    const auto tinted = meshes(m.socket.get());
    ASSERT_EQ(tinted.size(), 4u);
    for (const MeshInstance3D* mesh : tinted) {
        EXPECT_EQ(mesh->material_override, cyan);
    }
    // The same model under its plain id must come out untinted, so the tint may not be written
    // into anything the two ids share.
    QNAvatar::weapon(m, "sword");
    EXPECT_FALSE(has_material(m.socket.get(), cyan));
    // A rift-looking id handed to another builder keeps that builder's look.
    game->data["weapons"]["v38_rift_sword"]["visual_alias"] = "tnt";
    QNAvatar::weapon(m, "v38_rift_sword");
    EXPECT_FALSE(has_material(m.socket.get(), cyan));
    // Without this an empty socket would also pass the check for no cyan.
    EXPECT_GT(meshes(m.socket.get()).size(), 0u);
}

TEST_F(Weapon, AnEmptyIdEmptiesTheHand) {
    QNAvatar::weapon(m, "bow");
    QNAvatar::weapon(m, "");
    EXPECT_EQ(m.socket->get_child_count(), 0u);
    EXPECT_TRUE(m.bow_strings.empty());
    EXPECT_EQ(m.bow_arrow.get(), nullptr);
    EXPECT_EQ(m.socket->get_parent(), m.hands[0].get()) << "the socket keeps its last hand";
}

TEST_F(Weapon, ABareSocketStaysWhereTheCallerPutIt) {
    auto* holder = tree.root()->add_new<Node3D>("preview");
    auto* socket = holder->add_new<Node3D>("socket");
    socket->set_position({1, 2, 3});
    AvatarModel bare;
    // Only the socket is filled in. The weapon call has to manage without hands, so it can neither
    // move the socket to one nor straighten them.
    bare.socket = socket;
    // On a full figure these three would use different places, the bow in the other hand and the
    // sword with a turned grip. Here the position and rotation must stay the same for each.
    for (const char* id : {"bow", "sword", "pistol"}) {
        SCOPED_TRACE(id);
        QNAvatar::weapon(bare, id);
        EXPECT_EQ(socket->get_parent(), holder);
        expect_near(socket->position(), {1, 2, 3});
        expect_near(socket->rotation(), REST);
        EXPECT_GT(socket->get_child_count(), 0u);
    }
}

} // namespace
