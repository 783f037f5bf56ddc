// Quest object keys and kinds, the quest manifest against the quest tables, and the step check: in the local
// player's loaded world, else against the manifest with its bounded read.
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/json.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/world/world.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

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
    for (const auto& [text, kind] : cases) {
        EXPECT_EQ(QNV32QuestObjects::kind(text), kind) << text;
    }
    EXPECT_EQ(QNV32QuestObjects::key(30, "titanic", 4), "v30:titanic:4");
}

// Every key the tables give: steps 0..n-1 of each quest of both families.
std::set<std::string> table_keys() {
    std::set<std::string> keys;
    const auto add = [&keys](int64_t version, const std::vector<QNV29Quests::Quest>& table) {
        for (const QNV29Quests::Quest& q : table) {
            for (size_t i = 0; i < q.steps.size(); ++i) {
                keys.insert(QNV32QuestObjects::key(version, q.id, static_cast<int64_t>(i)));
            }
        }
    };
    add(29, QNV29Quests::quests());
    add(30, QNV30Quests::quests());
    return keys;
}

TEST(QuestObjectsTest, TheShippedManifestValidatesExactlyTheTablesKeys) {
    std::ifstream in(QNV32QuestObjects::manifest_path());
    ASSERT_TRUE(in) << QNV32QuestObjects::manifest_path();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Variant manifest;
    ASSERT_TRUE(engine::parse_json(text, manifest, QNV32QuestObjects::MANIFEST_LIMITS));
    std::set<std::string> listed;
    for (const auto& [key, value] : manifest["validated"].items()) {
        EXPECT_TRUE(QNV32QuestObjects::validated(manifest, key)) << key;
        listed.insert(key);
    }
    EXPECT_EQ(listed, table_keys());
    EXPECT_EQ(listed.size(), 29u);
}

class StepCheckTest : public ::testing::Test {
public:
    testing_env::TempDir dir;
    QNV32QuestObjects::Check check{.world = nullptr, .manifest = dir.path() / "manifest.json"};

    void write(const std::string& text) { std::ofstream(check.manifest) << text; }
};

TEST_F(StepCheckTest, RemoteStepsAnswerToTheManifest) {
    const std::string none = "MISSING OBJECT • registrul de questuri nu este validat.";
    struct Case {
        std::string name;
        std::function<void(StepCheckTest&)> file;
        std::string answer;
    };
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
        std::filesystem::remove(check.manifest);
        c.file(*this);
        EXPECT_EQ(QNV32QuestObjects::validate_step(29, "castle", 2, check), c.answer) << c.name;
    }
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
    write(R"({"validated": {"v29:castle:2": true}})");
    const std::vector<Case> cases{
        {"present", "v29:castle:2", true, "v29_quest", "world", ""},
        {"other object", "v29:castle:3", true, "v29_quest", "world", "MISSING OBJECT • v29:castle:2"},
        {"no mesh", "v29:castle:2", false, "v29_quest", "world", "MISSING MESH • v29:castle:2"},
        {"no interaction", "v29:castle:2", true, "", "world", "MISSING INTERACTION • v29:castle:2"},
        {"off the world map: the manifest", "v29:castle:3", true, "v29_quest", "nexus", ""},
    };
    for (const Case& c : cases) {
        QNWorld world;
        world.map_key = c.map_key;
        auto* node = world.add_new<engine::Node3D>("Marker");
        node->set_meta("quest_object_id", c.object_key);
        node->set_meta("interaction", c.interaction);
        if (c.mesh) {
            node->add_new<engine::MeshInstance3D>("Shape");
        }
        world.interactables.push_back({node, Variant{{"type", "v29_quest"}}});
        check.world = &world;
        EXPECT_EQ(QNV32QuestObjects::validate_step(29, "castle", 2, check), c.answer) << c.name;
        check.world = nullptr;
    }
}

} // namespace
