// The audit of a loaded era's quest objects (their shape, place, interaction, ground and the era's unplaced
// markers) and the waypoint over the tracked step quest.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "tests/support/game_tree.h"

using engine::Variant;
using Error = QNV32QuestObjects::AuditError;

namespace {

// Builds a world around the castle quest so that the audit can be run on a sound era, or on one
// spoiled in a chosen way. The waypoint tests below reuse the same world without placing the
// castle.
class QuestAuditTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        // The audit looks for the markers of the current era's quests, and the castle's are the
        // ones these tests expect it to miss.
        game->state["era"] = 1;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
    }

    // A slab whose top is at the point's height, on the world's layer.
    void ground_under(const glm::vec3& p) {
        // The slab is 0.2 m thick and centred 0.1 m below the point, so for a point at height 2 it
        // reaches from 1.8 to 2.
        QNVisual::collider(world->zone.get(), p - glm::vec3(0, 0.1f, 0), {4, 0.2f, 4});
    }

    // The castle's markers as its builder places them, each on ground unless skipped.
    void place_castle(const std::function<bool(int64_t)>& placed = [](int64_t) { return true; }) {
        // The result is dereferenced at once, so the quest table must contain the castle.
        const QNV29Quests::Quest& castle = *QNV29Quests::find(QNV29Quests::quests(), "castle");
        // The guide, then the points of steps 1 to n-1; the last step is done at the guide.
        for (int64_t i = 0; i < static_cast<int64_t>(castle.steps.size()); ++i) {
            if (!placed(i)) {
                continue;
            }
            const glm::vec3 at(QNV29Quests::point(castle, i));
            auto* post = world->zone->add_new<engine::Node3D>("Post");
            post->set_global_position(at);
            QNVisual::box(post, {0, 0.65f, 0}, {0.75f, 1.3f, 0.5f}, engine::Color::hex("6b4a2b"));
            // Marker i carries the text of steps[i - 1], because marker 0 belongs to the guide and
            // shows the title. The text of the last step is therefore not placed on any post.
            const std::string text = i == 0 ? castle.title : castle.steps[static_cast<size_t>(i - 1)].text;
            // The guide's entry has step -1, although the audit lists it as marker 0.
            world->interactables.push_back(
                {engine::NodeRef<engine::Node3D>(post),
                 Variant{{"type", "v29_quest"}, {"id", "castle"}, {"step", i == 0 ? -1 : i}, {"text", text}}});
            ground_under(at);
        }
        // Comes after the loop so that all the markers are in the list when the upgrade goes over
        // them. The step of zero seconds then lets the tree settle without moving the clock.
        QNV32QuestObjects::upgrade(*world);
        tree.step(0.0);
    }
};

TEST_F(QuestAuditTest, AnEraWithEveryMarkerOnGroundIsValid) {
    place_castle();
    const QNV32QuestObjects::Audit audit = QNV32QuestObjects::validator(*world);
    // The streamed message is evaluated when the expectation fails, and then the list has a first
    // error, so reading errors[0] is fine here.
    EXPECT_TRUE(audit.errors.empty()) << audit.errors.size() << " " << audit.errors[0].code << " "
                                      << audit.errors[0].id;
    EXPECT_TRUE(audit.valid);
    // Five ids, the guide's 0 followed by the points 1 to 4, in the order they were placed.
    EXPECT_EQ(audit.checked, (std::vector<std::string>{"v29:castle:0", "v29:castle:1", "v29:castle:2", "v29:castle:3",
                                                       "v29:castle:4"}));
}

TEST_F(QuestAuditTest, UnplacedMarkersOfTheErasQuestsAreReported) {
    struct Case {
        std::string name;
        std::function<bool(int64_t)> placed;
        std::string map;
        std::vector<Error> errors;
    };
    // A missing guide is reported as an NPC and a missing step marker as an object. The last case
    // leaves out the same marker as the second, but on another map, where unplaced markers are not
    // reported.
    const std::vector<Case> cases{
        {"no guide", [](int64_t i) { return i != 0; }, "world", {{"MISSING NPC", "v29:castle:0"}}},
        {"no second step", [](int64_t i) { return i != 2; }, "world", {{"MISSING OBJECT", "v29:castle:2"}}},
        {"off the world map", [](int64_t i) { return i != 2; }, "battle", {}},
    };
    for (const Case& c : cases) {
        // Empties the list, while the posts of earlier cases stay in the zone. A post without an
        // entry does not count as placed, so the gap is still reported.
        world->interactables.clear();
        world->map_key = c.map;
        place_castle(c.placed);
        const QNV32QuestObjects::Audit audit = QNV32QuestObjects::validator(*world);
        EXPECT_EQ(audit.errors, c.errors) << c.name;
        EXPECT_EQ(audit.valid, c.errors.empty()) << c.name;
    }
}

// Adds one object at a time to an otherwise sound castle and expects errors about that object
// alone.
TEST_F(QuestAuditTest, EachObjectIsCheckedForShapePlaceInteractionAndGround) {
    place_castle();
    struct Case {
        std::string name;
        glm::vec3 at;
        bool ground;
        // Damages the object or its entry after it has been created whole, so that one property is
        // wrong at a time.
        std::function<void(engine::Node3D&, NodeEntry&)> spoil;
        std::vector<std::string> codes;
    };
    const auto none = [](engine::Node3D&, NodeEntry&) {};
    // The edges belong to the area: x = -336 with z = 320 passes, while 337 and -321 fail. Those
    // failing places still get ground, so the spawn error stands alone. The floating object has a
    // place of its own because slabs are not removed between cases, and one from an earlier case
    // would hold it up at (10, 2, 10).
    const std::vector<Case> cases{
        {"sound", {10, 2, 10}, true, none, {}},
        {"beyond x", {337, 2, 10}, true, none, {"INVALID SPAWN"}},
        {"beyond z", {10, 2, -321}, true, none, {"INVALID SPAWN"}},
        {"at the edge", {-336, 2, 320}, true, none, {}},
        {"floating", {10, 2, 100}, false, none, {"UNREACHABLE OBJECT"}},
        {"no interaction meta",
         {10, 2, 10},
         true,
         [](engine::Node3D& node, NodeEntry&) { node.set_meta("interaction", ""); },
         {"MISSING INTERACTION"}},
        {"no entry type",
         {10, 2, 10},
         true,
         [](engine::Node3D&, NodeEntry& entry) { entry.data["type"] = ""; },
         {"MISSING INTERACTION"}},
        {"no geometry",
         {10, 2, 10},
         true,
         [](engine::Node3D& node, NodeEntry&) {
             // Takes the mesh out of each instance and leaves the nodes in place, so the presence
             // of mesh nodes does not pass for geometry.
             std::vector<engine::MeshInstance3D*> meshes;
             QNHumanoid::find_meshes(&node, meshes);
             for (engine::MeshInstance3D* m : meshes) {
                 m->mesh.reset();
             }
         },
         {"MISSING MESH"}},
    };
    // The list is cut back to this length before each case. Otherwise the entry of the previous
    // object, whose node has been freed, would be reported as well.
    const size_t castle_entries = world->interactables.size();
    for (const Case& c : cases) {
        world->interactables.resize(castle_entries);
        if (c.ground) {
            ground_under(c.at);
        }
        QNV32QuestObjects* object =
            QNV32QuestObjects::create_object(*world, "v30:test:1", c.at, "valve", "Vana", "v30_quest", 1, "test", 1);
        // create_object has just appended its entry, so the last one belongs to this object.
        c.spoil(*object, world->interactables.back());
        std::vector<std::string> codes;
        for (const Error& error : QNV32QuestObjects::validator(*world).errors) {
            EXPECT_EQ(error.id, "v30:test:1") << c.name;
            codes.push_back(error.code);
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        // The freeing is queued and takes effect in the tree's step, so the object is gone before
        // the next case creates one with the same id.
        object->queue_free();
        tree.step(0.0);
    }
}

TEST_F(QuestAuditTest, AFreedNodeIsAMissingObjectAndPlainEntriesAreSkipped) {
    place_castle();
    auto* shop = world->zone->add_new<engine::Node3D>("Shop");
    // An ordinary entry with a live node but no quest behind it; the audit should neither list it
    // as checked nor complain about it.
    world->interactables.push_back({engine::NodeRef<engine::Node3D>(shop), Variant{{"type", "shop"}}});
    world->interactables.front().node->queue_free();
    tree.step(0.0);
    const QNV32QuestObjects::Audit audit = QNV32QuestObjects::validator(*world);
    // The lost guide is reported twice: once for its entry, which no longer has a node and is
    // named by the quest's id, and once as a marker missing from the era.
    EXPECT_EQ(audit.errors, (std::vector<Error>{{"MISSING OBJECT", "castle"}, {"MISSING NPC", "v29:castle:0"}}));
    // Five castle markers less the freed guide; the shop is not counted.
    EXPECT_EQ(audit.checked.size(), 4u);
}

// ---------------------------------------------------------------------------------------------------------
// The waypoint

TEST(QuestMarkerTest, TheWaypointSnapsToACoarserGridFartherAway) {
    struct Case {
        std::string name;
        glm::vec3 goal;
        glm::vec3 point;
    };
    // At 620 m the grid is 120 m: 61 goes to 120 and 617 to 600. At -60 and 660 the quotients are
    // -0.5 and 5.5, which round to -1 and 6, giving -120 and 720. At about 80 m the grid is 24 m:
    // 61 becomes 72 and 50 becomes 48. Up to and including 50 m the point is not snapped. The
    // marker floats 10 m above a snapped goal and 3 m above a near one.
    const std::vector<Case> cases{
        {"620 m away", {61, 5, 617}, {120, 15, 600}},
        {"620 m away, west and north", {-61, 5, -617}, {-120, 15, -600}},
        {"half way rounds away from zero", {-60, 0, 660}, {-120, 10, 720}},
        {"80 m away", {61, 2, 50}, {72, 12, 48}},
        {"40 m away", {30, 1, 26}, {30, 4, 26}},
        {"50 m away exactly", {30, 0, 40}, {30, 3, 40}},
    };
    for (const Case& c : cases) {
        // The explorer stands at the origin, so the goal's own length is the distance.
        const glm::vec3 p = QNV32QuestObjects::marker_point(c.goal, glm::vec3(0.0f));
        EXPECT_NEAR(p.x, c.point.x, 1e-3) << c.name;
        EXPECT_NEAR(p.y, c.point.y, 1e-3) << c.name;
        EXPECT_NEAR(p.z, c.point.z, 1e-3) << c.name;
    }
}

class QuestMarkerWorldTest : public QuestAuditTest {
protected:
    // The works quest at its second step (-55, 1.52, -60) and the air quest at its third (-253, 1.52, -234),
    // each tracked or not, in the record the client reads.
    static void track(Variant& s, bool city, bool castle) {
        s["era"] = 5;
        Variant& flags = s["flags"];
        // Starts from empty flags, so the quest tracked in the previous case does not linger.
        flags = Variant::object();
        if (city) {
            flags["v30_tracking"] = "works";
            flags["v30_works_step"] = 2;
        }
        if (castle) {
            flags["v29_tracking"] = "air";
            flags["v29_air_step"] = 3;
        }
    }
};

TEST_F(QuestMarkerWorldTest, TheTrackedStepQuestMovesTheWaypointOnlineToo) {
    game->state["stage"] = 9; // after the story the world's own waypoint has no reason to show
    // 39.7 m from the works quest's point, and 79 m from the air quest's.
    const glm::vec3 near_city(-85.0f, 0.52f, -86.0f);
    const glm::vec3 near_air(-314.0f, -0.48f, -284.0f);
    struct Case {
        std::string name;
        bool city;
        bool castle;
        bool started;
        bool online;
        std::string map;
        bool visible;
        glm::vec3 at;
    };
    // The expected points follow from the distances. The works quest is within 50 m, so its point
    // is kept and raised by 3 m; the air quest's -253 and -234 snap to -264 and -240 and are
    // raised by 10 m. Before the game starts the waypoint is still moved but stays hidden, whereas
    // off the world map or with nothing tracked it is not moved at all.
    const std::vector<Case> cases{
        {"a city quest", true, false, true, false, "world", true, {-55, 4.52f, -60}},
        {"a castle quest", false, true, true, false, "world", true, {-264, 11.52f, -240}},
        {"the city quest wins", true, true, true, false, "world", true, {-55, 4.52f, -60}},
        {"before the game starts", true, false, false, false, "world", false, {-55, 4.52f, -60}},
        {"online", true, false, true, true, "world", true, {-55, 4.52f, -60}},
        {"off the world map", true, false, true, false, "battle", false, {7, 7, 7}},
        {"nothing tracked", false, false, true, false, "world", false, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        track(game->state, c.city, c.castle);
        // The explorer stands near the air quest when that is the one quest tracked, and near the
        // works quest in the other cases.
        world->player->set_global_position(c.city || !c.castle ? near_city : near_air);
        game->started = c.started;
        world->map_key = c.map;
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
            // Online the tracked quest is read from the ledger's profile, so it gets the same
            // record as the solo state.
            tree.find<V9World>()->profile = game->state;
        }
        // A place none of the quests would give, so a waypoint left alone can be told from one
        // that was moved.
        world->marker->set_global_position({7, 7, 7});
        tree.step(0.25);
        EXPECT_EQ(world->marker->is_visible(), c.visible) << c.name;
        const glm::vec3 at = world->marker->global_position();
        EXPECT_NEAR(at.x, c.at.x, 1e-3) << c.name;
        EXPECT_NEAR(at.y, c.at.y, 1e-3) << c.name;
        EXPECT_NEAR(at.z, c.at.z, 1e-3) << c.name;
        // Ends the connection so that the cases after the online one run offline again.
        tree.find<V7Network>()->close();
    }
}

} // namespace
