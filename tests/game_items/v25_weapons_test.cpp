// Firearms: the solo unlock by the campaign order of the visited eras, the recipe lookup of the game data, the
// fourteen models with their marks (the late legendaries as reskins), the model in the figure's hand, and the tsar.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/items/v25_weapons.h"
#include "game/player/avatar.h"
#include "tests/support/game_tree.h"

namespace {

namespace W = QNV25Weapons;
using engine::Color;
using engine::MeshInstance3D;
using engine::Node;
using engine::Node3D;
using engine::Variant;

// The names of the parts of the firearm a socket holds.
std::multiset<std::string> parts(const Node& socket) {
    // A multiset keeps repeated names, so two limbs or six barrels stay countable. A socket
    // without a firearm gives an empty set.
    std::multiset<std::string> out;
    const Node* holder = socket.find_child(W::HOLDER, false);
    for (size_t i = 0; holder != nullptr && i < holder->get_child_count(); ++i) {
        out.insert(holder->get_child(i)->name);
    }
    return out;
}

// The lengths of the parts of that name (a rod's length is its y scale).
std::vector<float> lengths(const Node& socket, const std::string& name) {
    // Needs a firearm in the socket, since the holder is used without a null test. Children that
    // are no meshes are skipped by the cast.
    std::vector<float> out;
    for (const auto& child : socket.find_child(W::HOLDER, false)->get_children()) {
        if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get()); mesh && mesh->name == name) {
            out.push_back(mesh->scale().y);
        }
    }
    return out;
}

// Returns the overrides as shared pointers, so tests can compare them by identity with the
// materials the game hands out. Like lengths, it needs a firearm in the socket.
std::vector<std::shared_ptr<engine::Material>> materials(const Node& socket, const std::string& name) {
    std::vector<std::shared_ptr<engine::Material>> out;
    for (const auto& child : socket.find_child(W::HOLDER, false)->get_children()) {
        if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get()); mesh && mesh->name == name) {
            out.push_back(mesh->material_override);
        }
    }
    return out;
}

class Firearms : public testing_env::GameTreeTest {};

TEST_F(Firearms, VisitingEraZeroAndFourOpensEveryEraUpToFourInTheCampaignOrder) {
    // In the campaign order 0, 3, 1, 5, 4, 2 the furthest visited era is 4, at position 4. This
    // opens the eras before it, 3, 1 and 5 included, although they were not visited, and leaves
    // out 2.
    const Variant visited = Variant::array({0, 4});
    int open = 0;
    for (const std::string_view id : W::IDS) {
        const int64_t era = engine::int_field(engine::field(game->data["weapons"], id), "required_era");
        SCOPED_TRACE(std::string(id) + " of era " + std::to_string(era));
        // The expectation comes from the required_era in the game data, so moving a firearm to
        // another era there needs no change in this loop.
        EXPECT_EQ(W::unlocked(*game, id, visited), era != 2);
        open += era != 2 ? 1 : 0;
    }
    // These two checks make sure the loop saw both outcomes. If the data put no firearm in era 2,
    // the loop would pass without testing a refusal.
    EXPECT_GT(open, 0);
    EXPECT_LT(open, static_cast<int>(W::IDS.size())) << "some firearm needs era 2";
    // With nothing visited there is no furthest era, so nothing opens. A text in place of the list
    // counts the same.
    EXPECT_FALSE(W::unlocked(*game, "v25_revolver", Variant::array()));
    EXPECT_FALSE(W::unlocked(*game, "v25_revolver", Variant("0"))) << "no list";
    EXPECT_TRUE(W::unlocked(*game, "v25_ion_repeater", Variant::array({2}))) << "the last era opens all";
}

TEST_F(Firearms, TheRecipeIsTheFirstRowOfItsIdAndTheQuestRewardsHaveNone) {
    for (const std::string_view id : W::IDS) {
        SCOPED_TRACE(std::string(id));
        // The quest rewards are told apart by "legendary" in their id. A new reward without that
        // word would be expected to have a recipe here.
        const bool reward = id.find("legendary") != std::string_view::npos;
        // An id without a row gives an empty value and no error, so a caller tests empty() before
        // reading the cost.
        const Variant& row = W::recipe(game->data, id);
        EXPECT_EQ(row.empty(), reward);
        if (!reward) {
            EXPECT_EQ(engine::text_field(row, "id"), id);
            EXPECT_TRUE(engine::field(row, "cost").is_object());
        }
    }
    // Ammunition and cells share the recipe list with the firearms but come in batches, so their
    // amount must be above zero.
    EXPECT_GT(engine::int_field(W::recipe(game->data, "ammo"), "amount"), 0);
    EXPECT_GT(engine::int_field(W::recipe(game->data, "cell"), "amount"), 0);
    EXPECT_TRUE(W::recipe(game->data, "no_such").empty());
    EXPECT_TRUE(W::recipe(Variant("rows"), "ammo").empty()) << "damaged data";
    // Two rows share one id and differ in amount, which shows that the search stops at the first:
    // the answer is 1, not 2 and not the sum 3.
    const Variant doubled{{"equipment_recipes", Variant::array({Variant{{"id", "ammo"}, {"amount", 1}},
                                                                Variant{{"id", "ammo"}, {"amount", 2}}})}};
    EXPECT_EQ(engine::int_field(W::recipe(doubled, "ammo"), "amount"), 1);
}

// The parts that tell each gun apart, and its barrel's length.
struct Gun {
    // A mark listed twice asks for at least two such parts. Further parts are allowed, so a row
    // names just what sets the gun apart.
    const char* id;
    std::vector<std::string> marks;
    float barrel; // 0: no single barrel length to check
    bool stock;
};

TEST_F(Firearms, EachFirearmIsBuiltWithItsMarks) {
    const std::vector<Gun> cases = {
        {"v25_siege_crossbow", {"V25Limb", "V25Limb", "V25String", "V25Rail", "V25Grip"}, 0.0f, true},
        {"v25_revolver", {"V25Drum", "V25Chamber"}, 0.44f, false},
        {"v25_lever_rifle", {"V25Forestock", "V25LeverLoop"}, 1.20f, true},
        {"v25_double_barrel", {"V25Barrel", "V25Barrel", "V25Forestock"}, 0.94f, true},
        {"v25_crank_gun", {"V25Hub", "V25Magazine", "V25Crank"}, 0.94f, true},
        {"v25_compact_auto", {"V25Magazine", "V25FrontSight", "V25TopRail"}, 0.44f, true},
        {"v25_support_mg", {"V25AmmoBox", "V25Bipod", "V25Bipod"}, 0.94f, true},
        {"v25_marksman", {"V25Scope", "V25ScopeLens", "V25Forestock"}, 1.20f, true},
        {"v25_ion_repeater", {"V25SideRail", "V25SideRail", "V25Glow", "V25Core"}, 0.94f, true},
        {"v25_rail_accelerator", {"V25SideRail", "V25Glow", "V25Core"}, 1.20f, true},
        {"v29_aeronaut_legendary", {"V25Magazine", "V25SidePlate", "V25Top", "V25Lens"}, 0.44f, true},
        {"v30_carnival_legendary", {"V25Magazine", "V25Accent", "V25Accent"}, 0.44f, true},
        {"v30_ocean_legendary", {"V25LeverLoop", "V25Accent", "V25Accent"}, 1.20f, true},
        {"v31_school_legendary", {"V25FrontSight", "V25Accent"}, 0.44f, true},
    };
    // Keeps the table in step with the list of ids: a new firearm without a row here stops the
    // test.
    ASSERT_EQ(cases.size(), W::IDS.size());
    for (const Gun& c : cases) {
        SCOPED_TRACE(c.id);
        Node3D holder;
        W::make(&holder, c.id);
        ASSERT_EQ(holder.get_child_count(), 1u);
        // The id is stored on the holder as a mark, so code that finds the model can tell which
        // firearm it is.
        EXPECT_EQ(holder.get_child(0)->get_meta(W::WEAPON_MARK), c.id);
        const std::multiset<std::string> made = parts(holder);
        std::multiset<std::string> wanted(c.marks.begin(), c.marks.end());
        for (const std::string& mark : wanted) {
            // Counts are compared as a minimum. For the crossbow, "V25Limb" stands twice in the
            // row, so one limb would fail.
            EXPECT_GE(made.count(mark), wanted.count(mark)) << mark;
        }
        EXPECT_EQ(made.count("V25Stock") > 0, c.stock);
        // The crossbow has 0 here and is skipped. For guns with several barrels each one must have
        // the length of the row.
        if (c.barrel > 0.0f) {
            for (const float length : lengths(holder, "V25Barrel")) {
                EXPECT_NEAR(length, c.barrel, 1e-4f);
            }
        }
    }
    // The table sets lower limits only, so parts whose number must be exact are counted here: six
    // barrels, seven cartridges and six chambers.
    Node3D crank;
    W::make(&crank, "v25_crank_gun");
    EXPECT_EQ(parts(crank).count("V25Barrel"), 6u);
    EXPECT_EQ(parts(crank).count("V25Stock"), 1u);
    Node3D mg;
    W::make(&mg, "v25_support_mg");
    EXPECT_EQ(parts(mg).count("V25Cartridge"), 7u);
    Node3D revolver;
    W::make(&revolver, "v25_revolver");
    EXPECT_EQ(parts(revolver).count("V25Chamber"), 6u);
    EXPECT_EQ(parts(revolver).count("V25Stock"), 0u) << "a compact gun";
}

TEST_F(Firearms, TheLateLegendariesAreReskinsWithTheirOwnAccents) {
    struct Reskin {
        const char* id;
        const char* base;
        const char* accent;
    };
    for (const Reskin& c : {Reskin{"v30_ocean_legendary", "v25_lever_rifle", "6398b7"},
                            Reskin{"v31_school_legendary", "v25_compact_auto", "91dd7d"},
                            Reskin{"v30_carnival_legendary", "v25_compact_auto", "d774bf"}}) {
        SCOPED_TRACE(c.id);
        Node3D skin;
        Node3D base;
        W::make(&skin, c.id);
        W::make(&base, c.base);
        // Starts with the parts of the reskin and takes away those of its base. What is left is
        // what the reskin adds.
        std::multiset<std::string> extra = parts(skin);
        for (const std::string& part : parts(base)) {
            // This must be an ASSERT: if the part were missing, find would return end(), and
            // erasing end() is undefined behaviour.
            ASSERT_TRUE(extra.contains(part)) << part;
            // Erasing through the iterator removes one part. Erasing by name would remove all
            // parts of that name and hide an extra side rail when the base has one too.
            extra.erase(extra.find(part));
        }
        EXPECT_EQ(extra, (std::multiset<std::string>{"V25Accent", "V25Accent", "V25SideRail", "V25SideRail"}));
        for (const auto& material : materials(skin, "V25Accent")) {
            // Comparing shared pointers compares addresses. The check holds because mat gives the
            // same material object for the same colour and value, so the accents must be made
            // through it with exactly these arguments.
            EXPECT_EQ(material, QNVisual::mat(Color::hex(c.accent), 0.6f));
        }
        EXPECT_TRUE(materials(base, "V25Accent").empty());
    }
}

TEST_F(Firearms, TheFigureHoldsTheFirearmInItsSocketAndAnUnknownIdBuildsNothing) {
    // This goes through the avatar, not through make, to show that choosing a weapon puts the
    // model into the socket of the figure's hand.
    AvatarModel m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
    QNAvatar::weapon(m, "v25_marksman");
    ASSERT_NE(m.socket.get(), nullptr);
    EXPECT_NE(m.socket->find_child("V25Scope"), nullptr);
    QNAvatar::weapon(m, "sword");
    // One step of the tree runs before the look-up, so a model whose removal waits for the end of
    // the frame is gone by then.
    tree.step(0.0);
    EXPECT_EQ(m.socket->find_child(W::HOLDER), nullptr) << "the mark goes with the model";
    Node3D holder;
    // An id outside the list must leave the holder without any child, not with an empty firearm
    // node.
    W::make(&holder, "v25_musket");
    EXPECT_EQ(holder.get_child_count(), 0u);
    // No result to check: the call has to return without using the null holder.
    W::make(nullptr, "v25_revolver");
}

TEST_F(Firearms, TheTsarWearsLinenACaftanAndAGoldenCapWithJewelsAndABeard) {
    AvatarModel m = QNAvatar::create(tree.root()->add_new<Node3D>("parent"), true);
    // The knight's outfit goes on first, so the helmet, pack and shield are hidden by tsar even
    // after another outfit has been applied.
    QNHumanoid::outfit(m, "knight", true, 0);
    W::tsar(m);
    EXPECT_TRUE(m.rig->has_meta(W::TSAR_MARK));
    EXPECT_FALSE(m.helmet->is_visible());
    EXPECT_FALSE(m.pack->is_visible());
    EXPECT_FALSE(m.shield->is_visible());
    const auto linen = QNV14Materials::get_mat("linen", Color::hex("722c32"));
    int dressed = 0;
    for (const auto& ref : m.body_meshes) {
        for (size_t s = 0; s < ref->mesh->surface_count(); ++s) {
            // The surface is found by the name of the mesh's own material, while the check looks
            // at the active one. Dressing replaces what is drawn and keeps the name that
            // identifies the surface.
            const std::string& name = ref->surface_material(s)->resource_name;
            if (name == "Tunic" || name == "Trousers") {
                EXPECT_EQ(ref->active_material(s), linen) << name;
                ++dressed;
            }
        }
    }
    // Without this count the loop would also pass on a body with no Tunic or Trousers surface at
    // all.
    EXPECT_GE(dressed, 2);
    // The cap under the head and the caftan under the torso carry the same node name, so each is
    // looked up under its own parent.
    const Node* cap = m.head->find_child("V25Tsar", false);
    ASSERT_NE(cap, nullptr);
    int red = 0;
    int green = 0;
    int beard = 0;
    for (const auto& child : cap->get_children()) {
        const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get());
        // The pieces are recognised by their shared material, so changing a colour in the model
        // means changing it here. The cap has three red and three green jewels, and the beard has
        // six strands.
        red += mesh->material_override == QNVisual::mat(Color::hex("9c313b")) ? 1 : 0;
        green += mesh->material_override == QNVisual::mat(Color::hex("507573")) ? 1 : 0;
        beard += mesh->material_override == QNVisual::mat(Color::hex("9a9a96")) ? 1 : 0;
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(green, 3);
    EXPECT_EQ(beard, 6);
    const Node* caftan = m.torso->find_child("V25Tsar", false);
    ASSERT_NE(caftan, nullptr);
    // The caftan's cloth must be the first child, since the check reads child 0.
    EXPECT_EQ(dynamic_cast<const MeshInstance3D*>(caftan->get_child(0))->material_override,
              QNV14Materials::get_mat("linen", Color::hex("a74447")));
}

} // namespace
