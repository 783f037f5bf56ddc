// Quest object keys and kinds, the objects and the era load's upgrade of the quest markers, the quest manifest against
// the quest tables, and the step check: in the local player's loaded world, else against the manifest with its bounded
// read.
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/json.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// Kinds are read from words in the step text, not from the quest or the verb: "Activează
// telegraful" gives telegraph while "Activează radioul" gives radio. Capitals with diacritics have
// to match too, as in "STAȚIA". A text that names no known object falls to "cristal", as the
// Titanic gangway step does.
TEST(QuestObjectsTest, StepTextsPickTheirKinds) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Verifică presiunea din camera motoarelor", "valve"},
        {"Inspectează vana fabricii", "valve"},
        {"Găsește lista pasagerilor în salon", "book"},
        {"Recuperează registrul din sala centrală", "book"},
        {"Activează telegraful de pe puntea de comandă", "telegraph"},
        {"Adu combustibilul din depozit", "fuel"},
        {"Ridică piesa de la atelier", "part"},
        {"Recuperează scrisoarea din camera poștei", "letter"},
        {"Caută harta în cabina căpitanului", "map"},
        {"Activează radioul din hangar", "radio"},
        {"Inspectează sculptura din galeria de est", "statue"},
        {"Verifică biplanul de pe pistă", "airplane"},
        {"Eliberează troliul zeppelinului", "winch"},
        {"Restabilește tabloul electric din est", "device"},
        {"Verifică STAȚIA parcului", "device"},
        {"Urcă pe Titanic prin pasarelă", "cristal"},
    };
    // EXPECT rather than ASSERT lets the remaining texts run after a miss, and the streamed text
    // tells which sentence picked the wrong kind.
    for (const auto& [text, kind] : cases) {
        EXPECT_EQ(QNV32QuestObjects::kind(text), kind) << text;
    }
    // The last part of the key counts steps from zero, so "v30:titanic:4" is the fifth step of
    // that quest. The manifest, the node metas and the interaction entries below all carry this
    // exact string, so a change of format has to reach them together.
    EXPECT_EQ(QNV32QuestObjects::key(30, "titanic", 4), "v30:titanic:4");
}

// Every key the tables give: steps 0..n-1 of each quest of both families.
std::set<std::string> table_keys() {
    // A set drops duplicates without a word: two quests sharing an id within one version would
    // give fewer keys than steps, and the fixed count in the manifest test would then show it.
    std::set<std::string> keys;
    // One lambda serves both tables because they share the quest struct of the older family; only
    // the version number in the key tells the families apart.
    const auto add = [&keys](int64_t version, const std::vector<QNV29Quests::Quest>& table) {
        for (const QNV29Quests::Quest& q : table) {
            // The guide adds no key of its own: its step of -1 is checked as step 0, which is
            // already the first key of its quest.
            for (size_t i = 0; i < q.steps.size(); ++i) {
                keys.insert(QNV32QuestObjects::key(version, q.id, static_cast<int64_t>(i)));
            }
        }
    };
    add(29, QNV29Quests::quests());
    add(30, QNV30Quests::quests());
    return keys;
}

// The set comparison works in both directions: a step added to a table without a manifest key
// fails, and so does a manifest key left behind after its step is gone.
TEST(QuestObjectsTest, TheShippedManifestValidatesExactlyTheTablesKeys) {
    std::ifstream in(QNV32QuestObjects::manifest_path());
    // Stops here when the file can't be opened, since the reads below would otherwise yield an
    // empty text and the failure would look like a parse error.
    ASSERT_TRUE(in) << QNV32QuestObjects::manifest_path();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Variant manifest;
    // Parses under the class's own manifest limits, so a shipped file that grows past them fails
    // in this test.
    ASSERT_TRUE(engine::parse_json(text, manifest, QNV32QuestObjects::MANIFEST_LIMITS));
    std::set<std::string> listed;
    // Listing a key is not enough: its value has to pass validated() as well, so an entry set to
    // false is reported by name here even though it still lands in the set.
    for (const auto& [key, value] : manifest["validated"].items()) {
        EXPECT_TRUE(QNV32QuestObjects::validated(manifest, key)) << key;
        listed.insert(key);
    }
    EXPECT_EQ(listed, table_keys());
    // The equality above would also hold if a quest vanished from the table and the manifest
    // together. The fixed count catches that, and has to be changed by hand when steps are added
    // or removed.
    EXPECT_EQ(listed.size(), 29u);
}

// Base for the step checks: a temporary directory with a manifest path in it, and no world. With
// the world null the check has to answer from the manifest; a test that wants the loaded world
// sets the pointer itself.
class StepCheckTest : public ::testing::Test {
public:
    testing_env::TempDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above check,
    // whose path is built from it. The path names a file that doesn't exist until write() is
    // called.
    QNV32QuestObjects::Check check{.world = nullptr, .manifest = dir.path() / "manifest.json"};

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // check that follows reads the whole text. Opening it also truncates, so a second write
    // replaces the first.
    void write(const std::string& text) { std::ofstream(check.manifest) << text; }
};

TEST_F(StepCheckTest, RemoteStepsAnswerToTheManifest) {
    // This answer belongs to an absent manifest alone. A file that is there but broken, too deep
    // or of the wrong shape answers with the key of the missing step instead.
    const std::string none = "MISSING OBJECT • registrul de questuri nu este validat.";
    struct Case {
        std::string name;
        // Takes the fixture as an argument so that the lambdas in the table need no captures; "no
        // manifest" simply writes nothing.
        std::function<void(StepCheckTest&)> file;
        std::string answer;
    };
    // Only the JSON literal true validates a step: the text "true" and the number 1 are refused.
    // In the "too deep" case the wanted key is present and true, so the refusal can come only from
    // the parse limits: its innermost array is the sixth container down, counting the two objects
    // around it.
    const std::vector<Case> cases{
        {"no manifest", [](StepCheckTest&) {}, none},
        {"validated", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": true}})"); }, ""},
        {"key missing", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:1": true}})"); },
         "MISSING OBJECT • v29:castle:2"},
        {"key false", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": false}})"); },
         "MISSING OBJECT • v29:castle:2"},
        {"true as text", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": "true"}})"); },
         "MISSING OBJECT • v29:castle:2"},
        {"true as one", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": 1}})"); },
         "MISSING OBJECT • v29:castle:2"},
        {"not an object", [](StepCheckTest& t) { t.write(R"(["v29:castle:2"])"); }, "MISSING OBJECT • v29:castle:2"},
        {"broken", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": tr)"); },
         "MISSING OBJECT • v29:castle:2"},
        {"too deep", [](StepCheckTest& t) { t.write(R"({"validated": {"v29:castle:2": true, "x": [[[[1]]]]}})"); },
         "MISSING OBJECT • v29:castle:2"},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so "no manifest" means that wherever it stands in
        // the table. Removing a file that isn't there is no error.
        std::filesystem::remove(check.manifest);
        c.file(*this);
        EXPECT_EQ(QNV32QuestObjects::validate_step(29, "castle", 2, check), c.answer) << c.name;
    }
    // Only key 0 is listed, so the empty answer shows that -1 was turned into 0 before the lookup
    // instead of being looked up as "v30:works:-1".
    write(R"({"validated": {"v30:works:0": true}})");
    EXPECT_EQ(QNV32QuestObjects::validate_step(30, "works", -1, check), "") << "the guide's step is 0";
}

// The local player's steps are checked in its loaded world: the object's node, its mesh and its interaction.
TEST_F(StepCheckTest, LocalStepsAnswerToTheLoadedWorld) {
    struct Case {
        std::string name;
        std::string object_key;
        bool mesh;
        std::string interaction;
        std::string map_key;
        std::string answer;
    };
    // The manifest validates the very step under test in all the cases. A MISSING answer therefore
    // proves that the loaded world was asked and that the manifest didn't override it.
    write(R"({"validated": {"v29:castle:2": true}})");
    // The first four cases take away one thing at a time, and the answer names what is absent:
    // object, mesh or interaction. In the last one the node carries the wrong key yet the step
    // passes, because on the map "nexus" the check goes back to the manifest.
    const std::vector<Case> cases{
        {"present", "v29:castle:2", true, "v29_quest", "world", ""},
        {"other object", "v29:castle:3", true, "v29_quest", "world", "MISSING OBJECT • v29:castle:2"},
        {"no mesh", "v29:castle:2", false, "v29_quest", "world", "MISSING MESH • v29:castle:2"},
        {"no interaction", "v29:castle:2", true, "", "world", "MISSING INTERACTION • v29:castle:2"},
        {"off the world map: the manifest", "v29:castle:3", true, "v29_quest", "nexus", ""},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no marker from an earlier one can satisfy the lookup.
        QNWorld world;
        world.map_key = c.map_key;
        auto* node = world.add_new<engine::Node3D>("Marker");
        // The metas are set by hand, without create_object, so the check is tested apart from the
        // code that builds the objects.
        node->set_meta("quest_object_id", c.object_key);
        node->set_meta("interaction", c.interaction);
        if (c.mesh) {
            node->add_new<engine::MeshInstance3D>("Shape");
        }
        // The entry's data holds just the type, so the object has to be recognised by the meta on
        // its node and not by a key in the data.
        world.interactables.push_back({node, Variant{{"type", "v29_quest"}}});
        check.world = &world;
        EXPECT_EQ(QNV32QuestObjects::validate_step(29, "castle", 2, check), c.answer) << c.name;
        // The world dies at the end of this iteration while check belongs to the fixture; the
        // pointer is cleared so that it never outlives what it points to.
        check.world = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The objects and the upgrade of the markers

class QuestObjectNodeTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        // A fatal failure in the base only returns from the base's own function. The macro stops
        // this one too, before game and tree are used half set up.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        // The markers' data names no era, yet the upgrade test expects an objective_era of 5 on
        // the new object: it is this value.
        game->state["era"] = 5;
        world = testing_env::add_idle_world(tree);
        // With physics processing off, stepping the tree doesn't move the player, so the distances
        // the glow test sets up stay as written.
        world->player->set_physics_process(false);
    }

    // A marker as the quest builders place it: a post with its interaction entry.
    engine::Node3D* add_marker(const Variant& data, const glm::vec3& at) {
        // Placed under the zone, which is also where create_object hangs its objects.
        auto* node = world->zone->add_new<engine::Node3D>("Marker");
        node->set_global_position(at);
        QNVisual::box(node, {0.0f, 0.65f, 0.0f}, {0.75f, 1.3f, 0.5f}, engine::Color::hex("6b4a2b"));
        // The upgrade works from this list, so the marker needs its entry here as well as its node
        // in the tree.
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), data});
        return node;
    }
    const NodeEntry* entry_with(std::string_view object_key) const {
        for (const NodeEntry& entry : world->interactables) {
            if (engine::text_field(entry.data, "quest_object_id") == object_key) {
                return &entry;
            }
        }
        return nullptr;
    }
};

// The one box collider of an object: its centre and size.
std::pair<glm::vec3, glm::vec3> solid_box(engine::Node& object) {
    auto* body = object.find_child_of_type<engine::StaticBody3D>(false);
    if (body == nullptr) {
        // A negative size can't equal any expected one, so a missing body, or a shape that is not
        // a box, shows up as a failed comparison in the caller.
        return {glm::vec3(-1.0f), glm::vec3(-1.0f)};
    }
    auto* shape = body->find_child_of_type<engine::CollisionShape3D>();
    auto box = std::dynamic_pointer_cast<engine::BoxShape3D>(shape->get_shape());
    // The centre is the body's local position: it is measured from the object's origin and doesn't
    // change with where the object is placed.
    return {body->position(), box != nullptr ? box->get_size() : glm::vec3(-1.0f)};
}

TEST_F(QuestObjectNodeTest, EachKindStandsOnItsOneSolidBoxWithItsGlowHidden) {
    struct Case {
        std::string kind;
        glm::vec3 centre;
        glm::vec3 size;
    };
    // Most boxes stand on the object's origin, their centre at half their height: the telegraph's
    // 0.53 is half of 1.06. The book, letter and map share a thin raised slab from 0.76 to 0.88.
    // The made-up kind "anything" gets the same box as "cristal", which makes that the fallback.
    const std::vector<Case> cases{
        {"book", {0, 0.82f, 0}, {1.05f, 0.12f, 0.7f}},   {"letter", {0, 0.82f, 0}, {1.05f, 0.12f, 0.7f}},
        {"map", {0, 0.82f, 0}, {1.05f, 0.12f, 0.7f}},    {"telegraph", {0, 0.53f, 0}, {0.5f, 1.06f, 0.5f}},
        {"valve", {0, 0.6f, 0}, {0.7f, 1.2f, 0.6f}},     {"fuel", {0, 0.58f, 0}, {0.65f, 1.16f, 0.35f}},
        {"radio", {0, 0.62f, 0}, {0.85f, 1.24f, 0.65f}}, {"part", {0, 0.62f, 0}, {0.85f, 1.24f, 0.65f}},
        {"npc", {0, 0.8f, 0}, {0.35f, 1.6f, 0.35f}},     {"airplane", {0, 0.25f, 0}, {0.9f, 0.5f, 0.9f}},
        {"cristal", {0, 0.2f, 0}, {0.7f, 0.4f, 0.7f}},   {"anything", {0, 0.2f, 0}, {0.7f, 0.4f, 0.7f}},
    };
    for (const Case& c : cases) {
        QNV32QuestObjects* object = QNV32QuestObjects::create_object(*world, "v30:test:" + c.kind, {4, 1, 5}, c.kind,
                                                                     "Titlu", "v30_quest", 5, "test", 2);
        const auto [centre, size] = solid_box(*object);
        EXPECT_EQ(centre, c.centre) << c.kind;
        EXPECT_EQ(size, c.size) << c.kind;
        ASSERT_NE(object->glow.get(), nullptr) << c.kind;
        // No frame has run yet, so the glow has to be hidden from creation and not by its first
        // distance check.
        EXPECT_FALSE(object->glow->is_visible()) << c.kind;
        std::vector<engine::MeshInstance3D*> meshes;
        QNHumanoid::find_meshes(object, meshes);
        // A range end of zero means no cut-off by distance, so the object's meshes stay drawn
        // however far the player is.
        EXPECT_TRUE(std::none_of(meshes.begin(), meshes.end(),
                                 [](const engine::MeshInstance3D* m) { return m->visibility_range_end > 0.0f; }))
            << c.kind << ": a box cut off by distance";
        EXPECT_EQ(c.kind == "npc", QNHumanoid::find_skeleton(object) != nullptr) << c.kind;
    }
}

TEST_F(QuestObjectNodeTest, AnObjectCarriesItsKeyMetasLabelAndEntry) {
    QNV32QuestObjects* object = QNV32QuestObjects::create_object(*world, "v32:nexus:1", {56, 0.15f, 21}, "cristal",
                                                                 "Recuperează cristalul de rezonanță",
                                                                 "v32_nexus_object", 0, "nexus_resonance", 1);
    // The node's name is derived from the key, with the colons turned into underscores:
    // "v32:nexus:1" becomes "QuestObject_v32_nexus_1".
    EXPECT_EQ(object->name, "QuestObject_v32_nexus_1");
    EXPECT_EQ(object->get_parent(), world->zone.get());
    EXPECT_EQ(object->global_position(), glm::vec3(56, 0.15f, 21));
    EXPECT_EQ(engine::to_text(object->get_meta("quest_object_id")), "v32:nexus:1");
    EXPECT_EQ(engine::to_text(object->get_meta("quest_id")), "nexus_resonance");
    EXPECT_EQ(engine::to_int(object->get_meta("objective_step")), 1);
    EXPECT_EQ(engine::to_int(object->get_meta("objective_era")), 0);
    EXPECT_EQ(engine::to_text(object->get_meta("interaction")), "v32_nexus_object");
    EXPECT_TRUE(engine::to_bool(object->get_meta("dynamic_geometry")));
    auto* label = object->find_child_of_type<engine::Label3D>(false);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Recuperează cristalul de rezonanță");
    EXPECT_EQ(label->position(), glm::vec3(0, 2.2f, 0));
    EXPECT_EQ(label->font_size, 16);
    // The label, unlike the meshes, does have a cut-off: it is no longer drawn beyond 18 m.
    EXPECT_EQ(label->visibility_range_end, 18.0f);
    ASSERT_EQ(world->interactables.size(), 1u);
    EXPECT_EQ(world->interactables[0].node.get(), object);
    // Compares the whole data, so an extra field fails as well as a missing one. The key stands
    // both here and in the node's meta, and the two have to agree.
    EXPECT_EQ(world->interactables[0].data, (Variant{{"type", "v32_nexus_object"},
                                                     {"id", "nexus_resonance"},
                                                     {"step", 1},
                                                     {"text", "Recuperează cristalul de rezonanță"},
                                                     {"quest_object_id", "v32:nexus:1"}}));
}

TEST_F(QuestObjectNodeTest, TheUpgradeReplacesObjectiveMarkersByObjects) {
    const glm::vec3 at{-242.0f, 5.88f, 276.0f};
    // The text decides what the marker turns into: it is the first sentence of the kinds test and
    // picks "valve", whose box size is checked below.
    engine::Node3D* marker = add_marker(Variant{{"type", "v30_quest"},
                                                {"id", "titanic"},
                                                {"step", 4},
                                                {"text", "Verifică presiunea din camera motoarelor"}},
                                        at);
    // A node reference reads as null once its node is gone, whereas the raw marker pointer would
    // dangle after the upgrade and couldn't be tested.
    const engine::NodeRef<engine::Node3D> old(marker);
    QNV32QuestObjects::upgrade(*world);
    // A step of zero seconds gives the tree its chance to free the old node without moving any
    // timer on.
    tree.step(0.0);
    EXPECT_EQ(old.get(), nullptr) << "the marker's node is freed";
    // Still one entry: the object takes the marker's place in the list. A leftover entry would
    // offer the same step twice.
    ASSERT_EQ(world->interactables.size(), 1u);
    const NodeEntry& entry = world->interactables[0];
    auto* object = dynamic_cast<QNV32QuestObjects*>(entry.node.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "QuestObject_v30_titanic_4");
    EXPECT_EQ(object->global_position(), at);
    EXPECT_EQ(engine::text_field(entry.data, "quest_object_id"), "v30:titanic:4");
    EXPECT_EQ(engine::int_field(entry.data, "step"), 4);
    EXPECT_EQ(engine::to_int(object->get_meta("objective_era")), 5);
    EXPECT_EQ(solid_box(*object).second, glm::vec3(0.7f, 1.2f, 0.6f)) << "a valve";
    EXPECT_EQ(QNV32QuestObjects::validate_step(30, "titanic", 4, {.world = world}), "");
}

TEST_F(QuestObjectNodeTest, GuidesKeepTheirNodeAndGetTheKeyOfStepZero) {
    struct Case {
        std::string type;
        int64_t version;
        bool own_collider;
        bool figure;
    };
    // A v29 guide gains a figure with a skeleton, a v30 guide doesn't. Both get a slim 0.4 by 1.6
    // by 0.4 box, unless they already have a collider: the third case keeps its own one-metre
    // cube.
    const std::vector<Case> cases{
        {"v29_quest", 29, false, true},
        {"v30_quest", 30, false, false},
        {"v30_quest", 30, true, false},
    };
    for (const Case& c : cases) {
        // The entry of the guide before is dropped, so the count of one and index 0 below refer to
        // this case's guide.
        world->interactables.clear();
        engine::Node3D* guide = add_marker(Variant{{"type", c.type}, {"id", "air"}, {"step", -1}, {"text", "Ghid"}},
                                           {-190.0f, 1.52f, -169.0f});
        if (c.own_collider) {
            QNVisual::collider(guide, {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f));
        }
        QNV32QuestObjects::upgrade(*world);
        const std::string object_key = QNV32QuestObjects::key(c.version, "air", 0);
        ASSERT_EQ(world->interactables.size(), 1u) << c.type;
        EXPECT_EQ(world->interactables[0].node.get(), guide) << c.type;
        EXPECT_EQ(engine::text_field(world->interactables[0].data, "quest_object_id"), object_key) << c.type;
        EXPECT_EQ(engine::to_text(guide->get_meta("quest_object_id")), object_key) << c.type;
        EXPECT_EQ(engine::to_text(guide->get_meta("interaction")), c.type) << c.type;
        EXPECT_TRUE(engine::to_bool(guide->get_meta("quest_npc"))) << c.type;
        const auto [centre, size] = solid_box(*guide);
        EXPECT_EQ(size, c.own_collider ? glm::vec3(1.0f) : glm::vec3(0.4f, 1.6f, 0.4f)) << c.type;
        EXPECT_EQ(QNHumanoid::find_skeleton(guide) != nullptr, c.figure) << c.type;
        guide->queue_free();
    }
}

TEST_F(QuestObjectNodeTest, OtherQuestInteractablesGetALegacyKey) {
    struct Case {
        Variant data;
        std::string object_key;
    };
    // The last part of the key is the id if there is one, else the index, else 0: the seal has
    // both and its id "seal_2" wins over index 4. A numeric id is written as text. The shop is no
    // quest type, so its node gets neither meta even though it has an id.
    const std::vector<Case> cases{
        {Variant{{"type", "v18_seal"}, {"id", "seal_2"}, {"index", 4}}, "legacy:v18_seal:seal_2"},
        {Variant{{"type", "v151_collectible"}, {"id", 7}}, "legacy:v151_collectible:7"},
        {Variant{{"type", "mission"}, {"index", 3}}, "legacy:mission:3"},
        {Variant{{"type", "adventure"}}, "legacy:adventure:0"},
        {Variant{{"type", "shop"}, {"id", "x"}}, ""},
    };
    for (const Case& c : cases) {
        world->interactables.clear();
        engine::Node3D* node = add_marker(c.data, {1.0f, 0.0f, 1.0f});
        QNV32QuestObjects::upgrade(*world);
        ASSERT_EQ(world->interactables.size(), 1u);
        // Same node as before: these interactables are only tagged, not replaced as the objective
        // markers are.
        EXPECT_EQ(world->interactables[0].node.get(), node);
        EXPECT_EQ(engine::to_text(node->get_meta("quest_object_id")), c.object_key) << engine::to_json(c.data);
        EXPECT_EQ(engine::to_text(node->get_meta("interaction")),
                  c.object_key.empty() ? "" : engine::text_field(c.data, "type"))
            << engine::to_json(c.data);
    }
}

TEST_F(QuestObjectNodeTest, TheGlowShowsNearThePlayerCheckedEveryOneAndAHalfTenths) {
    QNV32QuestObjects* object =
        QNV32QuestObjects::create_object(*world, "v29:air:1", {0, 0, 0}, "fuel", "Adu combustibilul", "v29_quest", 5);
    // The object stands at the origin, so the player's x is the distance: 20 and 16 are out of
    // reach, 14 is within it.
    world->player->set_global_position({20.0f, 0.0f, 0.0f});
    tree.step(0.05); // the first frame checks at once
    EXPECT_FALSE(object->glow->is_visible());
    world->player->set_global_position({14.0f, 0.0f, 0.0f});
    tree.step(0.05);
    // Two steps make 0.10 s since the first check, still short of 0.15, so the glow stays hidden
    // though the player is already near. The 0.06 after it brings the sum to 0.16 and the check
    // runs.
    tree.step(0.05);
    EXPECT_FALSE(object->glow->is_visible()) << "checked again only after 0.15 s";
    tree.step(0.06);
    EXPECT_TRUE(object->glow->is_visible());
    world->player->set_global_position({16.0f, 0.0f, 0.0f});
    // A single step longer than the interval is enough for the next check, which has to hide the
    // glow again.
    tree.step(0.16);
    EXPECT_FALSE(object->glow->is_visible());
}

} // namespace
