// The interactables of the world root: the nearest search, the resource's charges and label, the guards of the
// interact action, its dispatch, and gathering by the interact key in a running game.
#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/hash.h"
#include "engine/core/json.h"
#include "engine/input/input.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v11_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_view_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/colosseum/v83_siege_ui_standin.h"
#include "game/core/records.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/magic_world.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/temples_standin.h"
#include "game/districts/v151_egypt_standin.h"
#include "game/districts/v16_modern_standin.h"
#include "game/districts/v26_london_standin.h"
#include "game/districts/v28_industrial_standin.h"
#include "game/districts/v29_tesla_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/items/economy.h"
#include "game/items/v151_progress.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/online/v35_ui_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_hud_standin.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v44_solo_standin.h"
#include "game/player/v16_ladders.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v8_ui.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v101_world.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_hud.h"
#include "game/ui/ui.h"
#include "game/ui/v27_storage.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v33_present.h"
#include "game/world/interactables.h"
#include "game/world/population_visual.h"
#include "game/world/rift.h"
#include "tests/support/construction_site.h"
#include "tests/support/game_tree.h"
#include "tests/support/input_events.h"
#include "tests/support/text_file.h"
#include "tests/support/zone_effects.h"

using engine::Variant;

namespace {

// Drives the world's nearest search and its interact action, then reads what came out: an opened
// menu, a notice, the game's state or the record an owner kept. Tests put entries into
// world->interactables, place the player and run the search before the press, because the action
// works on the entry the search left in world->nearest. The guard tests arrange one or two
// obstacles first and compare the outcome in words. The last tests leave both steps to the running
// tree and send only key events.
constexpr double FRAME = 1.0 / 60.0;
// The notices given when a dismount or a vehicle exit finds no free place. The guard rows use them
// as proof that the press went to the horse or the car and not on to the entry in reach.
constexpr const char* NO_ROOM = "Mută calul într-un spațiu liber pentru coborâre.";
constexpr const char* NO_EXIT = "Apropie-te de un loc liber pentru ieșire.";

// The last thing a recorder kept, as text, emptying it so that a row that reaches nothing reads "".
template <typename T> std::string take(std::vector<T>& record) {
    if (record.empty()) {
        return "";
    }
    std::string last;
    // The element type picks the branch at compile time, because std::to_string does not accept a
    // string and the unused branches must not be compiled for it. A bool would convert, but would
    // read "1" or "0" instead of a word.
    if constexpr (std::is_same_v<T, std::string>) {
        last = record.back();
    } else if constexpr (std::is_same_v<T, bool>) {
        last = record.back() ? "up" : "down";
    } else {
        last = std::to_string(record.back());
    }
    // The text is already a copy, so the whole record can go: a recorder holding "a" and "b" gives
    // "b", and "" at the next look.
    record.clear();
    return last;
}
// A counter that moved since the last look, as "1", else "".
std::string take(int& count) {
    // The text is the count itself, so an owner that was called twice reads "2" and fails a row
    // that expects "1".
    const std::string seen = count > 0 ? std::to_string(count) : "";
    count = 0;
    return seen;
}

// The fixture behind all the tests here: a started game with an idle world, a UI, a player who
// stays put and the notices in the order they came. Its members, with game and go_online brought
// in by using, are public because the case tables hold functions that get the fixture as an
// argument and are not members of it. Notices and entries pile up until a test clears them, so a
// test with several cases must do that itself.
class InteractablesTest : public testing_env::GameTreeTest {
public:
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        // A fatal failure inside a called function returns from that function only; the macro ends
        // this set-up as well, before game is used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        // The text alone is kept and the second argument dropped. The newest notice is at the
        // back, and an empty list means that nothing was said.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        // The zone has no floor: the player stays where a test puts it.
        world->player->set_physics_process(false);
        // Many entries are put at (0, 1, 1), which is then exactly 1 m from the player and well
        // inside the reach of 3.5 m.
        stand_at({0.0f, 1.0f, 0.0f});
    }

    using GameTreeTest::game;
    using GameTreeTest::go_online;

    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }

    // An entry of any type with a bare node, as a content builder adds one.
    NodeEntry& add_entry(const std::string& type, const glm::vec3& pos, Variant fields = Variant::object()) {
        auto* node = world->zone->add_new<engine::Node3D>("Entry");
        node->set_global_position(pos);
        fields["type"] = type;
        // An entry without a text of its own gets its type as the text. A test that has to tell
        // its entries apart passes one, as the nearest search does with the indices.
        if (!engine::has_field(fields, "text")) {
            fields["text"] = type;
        }
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), fields});
        // The reference is to the element in the list, so clearing the list ends its life. A test
        // may hold it only while it leaves the list alone.
        return world->interactables.back();
    }

    NodeEntry& last_entry() { return world->interactables.back(); }

    // A car of the vehicle manager at the point, in the zone.
    QNV33Vehicle* add_car(QNV33Present& vehicles, const std::string& id, const glm::vec3& at) {
        auto* car = world->zone->add_new<QNV33Vehicle>();
        car->build(id, "car");
        car->set_global_position(at);
        vehicles.w = world;
        // The key is the id that an entry carries: a v33_vehicle entry with the id car_1 seats the
        // player in the car added here under car_1.
        vehicles.vehicles[id] = car;
        return car;
    }

    // A stable's mount body at the point, in the zone.
    QNV26Horse* add_horse(const std::string& id, const glm::vec3& at) {
        // Unlike add_car, this does not register the body. The caller puts it into mounts->horses
        // under the same id.
        auto* horse = world->zone->add_new<QNV26Horse>();
        horse->build(id);
        horse->set_global_position(at);
        return horse;
    }

    // A child of that name but of another type gives nullptr through the cast. The tests use the
    // result at once, so this is meant for entries made by world->resource, which get a label even
    // when they start without charges; those of add_entry have a bare node.
    engine::Label3D* label_of(const NodeEntry& entry) {
        return dynamic_cast<engine::Label3D*>(entry.node->find_child(interactables::RESOURCE_LABEL, false));
    }

    int64_t inventory(const char* item) { return engine::int_field(engine::field(game->state, "inventory"), item); }

    // Search and press follow each other with nothing between them. A test that wants the press to
    // meet an outdated nearest entry calls interact alone, as the extra press on a gathered-out
    // rock does.
    void use_nearest() {
        world->find_nearest();
        world->interact();
    }
};

// ---------------------------------------------------------------------------------------------------------
// The nearest entry

TEST_F(InteractablesTest, TheNearestEntryIsWithinReachAndTheFirstOnATie) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> entries;
        int nearest; // index, -1 for none
    };
    // The player is at (0, 1, 0). The reach is open at its end: 3.4 m is found and 3.5 m is not.
    // The entry at (0, 4.6, 0) is straight overhead, 0 m away on the ground but 3.6 m in space, so
    // a flat distance would take it. In the tie both entries are 2 m away, and in the last case 3
    // m loses to 1 m.
    const std::vector<Case> cases = {
        {"just inside the reach", {{3.4f, 1.0f, 0.0f}}, 0},
        {"at the reach", {{3.5f, 1.0f, 0.0f}}, -1},
        {"beyond it", {{0.0f, 1.0f, 4.0f}}, -1},
        {"measured in three dimensions", {{0.0f, 4.6f, 0.0f}}, -1},
        {"a tie keeps the first", {{2.0f, 1.0f, 0.0f}, {-2.0f, 1.0f, 0.0f}}, 0},
        {"a nearer later one wins", {{3.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}}, 1},
    };
    for (const Case& c : cases) {
        world->interactables.clear();
        for (size_t i = 0; i < c.entries.size(); ++i) {
            // The index is stored as the text, so the entry found names its own place in the list.
            add_entry("shop", c.entries[i], Variant{{"text", static_cast<int64_t>(i)}});
        }
        world->find_nearest();
        if (c.nearest < 0) {
            // The case before this kind found an entry, so a search that left nearest or
            // nearest_node as they were would be caught here with the old result.
            EXPECT_TRUE(world->nearest.empty()) << c.name;
            EXPECT_EQ(world->nearest_node.get(), nullptr) << c.name;
        } else {
            // The default of -1 keeps an entry without the field from reading as index 0, which is
            // a valid answer.
            EXPECT_EQ(engine::int_field(world->nearest, "text", -1), c.nearest) << c.name;
            EXPECT_EQ(world->nearest_node.get(), world->interactables[static_cast<size_t>(c.nearest)].node.get())
                << c.name;
        }
    }
}

TEST_F(InteractablesTest, ALadderIsMeasuredToItsWholeLine) {
    struct Case {
        glm::vec3 player;
        bool reached;
    };
    // A ladder from (4, 0, 0) up to a landing 12 m higher; its node stands at the bottom.
    for (const Case& c :
         {Case{{1.0f, 6.0f, 0.0f}, true}, Case{{1.0f, 13.0f, 0.0f}, true}, Case{{1.0f, 16.0f, 0.0f}, false},
          Case{{0.0f, -2.5f, 0.0f}, false}, Case{{1.0f, 0.0f, 0.0f}, true}}) {
        world->interactables.clear();
        // The distance goes to the nearest point of the stretch between bottom and top. At height
        // 6 the player is 3 m from it, though 6.7 m from the node. At 13 the nearest point is the
        // top, sqrt(9 + 1) = 3.16 m away, still in reach; at 16 it is sqrt(9 + 16) = 5 m, where a
        // line without ends would still give 3 m. Below the foot, at -2.5, it is sqrt(16 + 6.25) =
        // 4.7 m.
        add_entry("v16_ladder", {4.0f, 0.0f, 0.0f},
                  Variant{{"bottom", Variant::array({4.0, 0.0, 0.0})}, {"top", Variant::array({4.0, 12.0, 0.0})}});
        stand_at(c.player);
        world->find_nearest();
        EXPECT_EQ(world->nearest_node.get() != nullptr, c.reached) << c.player.y;
    }
}

TEST_F(InteractablesTest, UnusableEntriesAreSkipped) {
    auto* mounts = world->zone->add_new<QNV26Mounts>();
    world->v26_mounts.reset(mounts);
    mounts->horses["medieval_bay"] = add_horse("medieval_bay", {5.0f, 0.0f, 5.0f});
    struct Case {
        const char* name;
        std::function<void(InteractablesTest&)> add;
    };
    const std::vector<Case> cases = {
        {"a freed node",
         [](InteractablesTest& t) {
             // The entry itself stays in the list, so the search meets one whose node has been
             // taken out of the zone.
             engine::Node3D* node = t.add_entry("shop", {1, 1, 0}).node.get();
             node->get_parent()->remove_child(node);
         }},
        {"a hidden relic",
         [](InteractablesTest& t) {
             t.add_entry("v8_relic", {1, 1, 0}).node->hide();
         }},
        {"a hidden pickup",
         [](InteractablesTest& t) {
             t.add_entry("v33_pickup", {1, 1, 0}).node->hide();
         }},
        {"a horse while riding",
         [mounts](InteractablesTest& t) {
             mounts->current = "medieval_bay";
             t.add_entry("v26_horse", {1, 1, 0});
         }},
        {"a resource without charges",
         [](InteractablesTest& t) {
             // The capacity, the last argument, is 0, so the resource is empty from the start
             // without any gathering.
             t.world->resource("r", "stone", {1, 1, 0}, 1, 0);
         }},
    };
    for (const Case& c : cases) {
        world->interactables.clear();
        // Emptied for each case, so that the ride begun in the horse case does not last into the
        // one after it.
        mounts->current.clear();
        c.add(*this);
        // The usable shop is 3 m away and the unusable entry, where it still has a place, 1 m. The
        // search must pass over the near one and go on to the shop, not stop there with nothing.
        add_entry("shop", {0.0f, 1.0f, 3.0f});
        world->find_nearest();
        EXPECT_EQ(world->nearest_node.get(), world->interactables.back().node.get()) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Resources

TEST_F(InteractablesTest, AResourceShowsTheChargesTheSaveLeftIt) {
    // The save keeps the charges left, not those spent. With a capacity of 3, a stored 1 stays 1,
    // 99 is cut to 3 and -4 is raised to 0. An id without a record, tree_new, starts full, which a
    // stored 0 must not be taken for: tree_b stays empty.
    game->state["depleted"] = Variant{{"tree_a", 1}, {"tree_b", 0}, {"tree_c", 99}, {"tree_d", -4}};
    struct Case {
        const char* id;
        int64_t left;
    };
    for (const Case& c :
         {Case{"tree_a", 1}, Case{"tree_b", 0}, Case{"tree_c", 3}, Case{"tree_d", 0}, Case{"tree_new", 3}}) {
        world->resource(c.id, "wood", {0.0f, 0.0f, 20.0f}, 2, 3);
        const NodeEntry& entry = last_entry();
        EXPECT_EQ(engine::int_field(entry.data, "left"), c.left) << c.id;
        EXPECT_EQ(engine::int_field(entry.data, "capacity"), 3) << c.id;
        // A resource without charges keeps its node and its entry. It is shrunk to a fifth of its
        // size instead of being removed.
        EXPECT_EQ(entry.node->scale().x, c.left > 0 ? 1.0f : 0.2f) << c.id;
        // On creation the label follows the charges alone. These trees are 20 m from the player
        // and no search has run yet, so the distance has had no say.
        EXPECT_EQ(label_of(entry)->is_visible(), c.left > 0) << c.id;
    }
    EXPECT_EQ(engine::text_field(last_entry().data, "text"), "Culege Lemn");
    // The number on the label is the amount one gathering gives, 2 here, and not the 3 charges.
    EXPECT_EQ(label_of(last_entry())->text, "Lemn +2");
}

TEST_F(InteractablesTest, StationsAndRiftsAddTheirEntries) {
    world->station("terminal", "Terminal", {2.0f, 0.0f, 3.0f});
    // The data is compared as a whole, so a field too many fails as well as a wrong one.
    EXPECT_EQ(last_entry().data, (Variant{{"type", "terminal"}, {"text", "Terminal"}}));
    EXPECT_EQ(last_entry().node->global_position(), glm::vec3(2.0f, 0.0f, 3.0f));
    world->add_rift({-5.0f, 0.0f, 1.0f}, 2, "Epoca viitorului", 1.5);
    EXPECT_EQ(last_entry().data, (Variant{{"type", "rift"}, {"dest", 2}, {"text", "Traversează falia"}}));
    // The entry must hold the rift node itself, since the turn of 1.5 is read from that same node
    // below.
    ASSERT_NE(dynamic_cast<QNRift*>(last_entry().node.get()), nullptr);
    EXPECT_NEAR(last_entry().node->rotation().y, 1.5f, 1e-5);
}

TEST_F(InteractablesTest, TheLabelShowsOnlyNearAndWhileCharged) {
    world->resource("rock", "stone", {0.0f, 1.0f, 9.0f}, 1, 1);
    NodeEntry& entry = last_entry();
    world->find_nearest();
    EXPECT_FALSE(label_of(entry)->is_visible()) << "9 m away";
    // From z = 2 the rock is still 7 m away, twice the reach, so the label shows from farther off
    // than the resource can be used.
    stand_at({0.0f, 1.0f, 2.0f});
    world->find_nearest();
    EXPECT_TRUE(label_of(entry)->is_visible());
    // The charge is taken straight from the entry with no gathering, so it must be the search that
    // hides the label: the player has not moved.
    entry.data["left"] = 0;
    world->find_nearest();
    EXPECT_FALSE(label_of(entry)->is_visible());
    EXPECT_TRUE(world->nearest.empty());
}

TEST_F(InteractablesTest, GatheringSpendsChargesAndTheLastStartsTheRegrowth) {
    game->state["world_time"] = 100.0;
    world->resource("rock_1", "stone", {0.0f, 1.0f, 2.0f}, 2, 2);
    NodeEntry& entry = last_entry();

    use_nearest();
    EXPECT_EQ(inventory("stone"), 2);
    // One of the two charges is left, and no regrowth time may exist yet: it is set by the
    // gathering that takes the last one.
    EXPECT_EQ(game->state["depleted"]["rock_1"], 1);
    EXPECT_FALSE(engine::has_field(game->state["regen"], "rock_1"));
    EXPECT_TRUE(label_of(entry)->is_visible());
    ASSERT_EQ(testing_env::floating_texts(*world).size(), 1u);
    EXPECT_EQ(testing_env::floating_texts(*world)[0].text, "+2 Piatră");
    // The text floats 2 m above the rock's own position, at height 1 + 2 = 3.
    EXPECT_EQ(testing_env::floating_texts(*world)[0].pos, glm::vec3(0.0f, 3.0f, 2.0f));

    use_nearest();
    EXPECT_EQ(inventory("stone"), 4);
    EXPECT_EQ(game->state["depleted"]["rock_1"], 0);
    // What is stored is the moment of the regrowth and not the wait: the world time of 100 set
    // above plus 240.
    EXPECT_DOUBLE_EQ(engine::to_float(game->state["regen"]["rock_1"]), 340.0);
    EXPECT_FALSE(label_of(entry)->is_visible());
    EXPECT_EQ(entry.node->scale(), glm::vec3(0.2f));

    // A press before the next search finds the empty resource again gathers nothing.
    world->interact();
    EXPECT_EQ(inventory("stone"), 4);
    EXPECT_EQ(game->state["depleted"]["rock_1"], 0);
}

TEST_F(InteractablesTest, GatheringOnlineSendsOneRequestAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    world->resource("rock_1", "stone", {0.0f, 1.0f, 2.0f}, 2, 2);
    // The state is kept whole and compared whole after the press, so a change anywhere in it
    // fails, not just one in the inventory.
    const Variant before = game->state;
    use_nearest();
    auto* ledger = tree.find<V9World>();
    ASSERT_EQ(ledger->sent.size(), 1u);
    EXPECT_EQ(ledger->sent[0].kind, "gather");
    // The request names the resource and nothing else; neither the item nor the amount is sent by
    // the client.
    EXPECT_EQ(ledger->sent[0].data, (Variant{{"id", "rock_1"}}));
    EXPECT_EQ(game->state, before);
    // The charges stay at 2 and no text floats up, because online the press only asks and spends
    // or shows nothing itself.
    EXPECT_EQ(engine::int_field(last_entry().data, "left"), 2);
    EXPECT_TRUE(testing_env::floating_texts(*world).empty());
}

// ---------------------------------------------------------------------------------------------------------
// The guards of the action, in their order

struct GuardCase {
    // Also used as the test's name suffix, so it must be unique among the rows and made of
    // letters, digits and underscores only.
    const char* name;
    // Takes the base fixture because InteractGuards is declared only after this struct; guards()
    // turns the reference back into the derived one.
    std::function<void(InteractablesTest&)> arrange;
    // The type of the single entry, 1 m from the player; an empty text means that no entry is
    // added.
    const char* nearest_type;
    // What outcome() must return, to the letter. An empty text means that the press was swallowed
    // without a trace.
    std::string outcome;
};

// A world that holds the owners the guards ask about, all of them idle: co-op, a car, a stable
// horse, the selection of players and the arena. A row's arrange function switches on the states
// it wants, so a row turns on how the guards answer and not on whether an owner exists.
class InteractGuards : public InteractablesTest, public ::testing::WithParamInterface<GuardCase> {
public:
    V36Coop* coop = nullptr;
    QNV33Present* vehicles = nullptr;
    QNV26Mounts* mounts = nullptr;
    QNV35UI* players = nullptr;
    V10Arena* arena = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InteractablesTest::SetUp());
        coop = tree.add_autoload(std::make_unique<V36Coop>());
        vehicles = world->zone->add_new<QNV33Present>();
        world->v33_present.reset(vehicles);
        add_car(*vehicles, "car_1", {0.0f, 0.0f, 0.0f});
        mounts = world->zone->add_new<QNV26Mounts>();
        world->v26_mounts.reset(mounts);
        mounts->world = world;
        mounts->horses["medieval_bay"] = add_horse("medieval_bay", {0.0f, 0.0f, 0.0f});
        players = ui->add_new<QNV35UI>();
        // The arena is already in the tree that the base fixture built, so it is looked up, while
        // co-op had to be added above.
        arena = tree.find<V10Arena>();
    }

    // On the stable's horse (the zone has no floor, so a dismount finds no room and says so).
    void ride() { mounts->current = "medieval_bay"; }
    // At the wheel of the car (no floor either: leaving it finds no free spot).
    void drive() { vehicles->current = "car_1"; }

    // Build mode with the first recipe affordable before the player, so that a place is a real piece.
    void build() {
        world->building = true;
        testing_env::ready_to_build(*game, *world);
    }

    // What the press did, in a few words.
    std::string outcome() const {
        // The parts come in a fixed order, the menu first, then the notices, then the recorded
        // calls, joined by a bar. A guard that answered but let the press go on would therefore
        // show up: a ride's notice with the shop opened as well reads as "v8_market | " followed
        // by the notice.
        std::vector<std::string> parts;
        if (!ui->current_menu.empty()) {
            parts.push_back(ui->current_menu);
        }
        parts.insert(parts.end(), notices.begin(), notices.end());
        const auto add_if = [&](bool happened, const char* what) {
            if (happened) {
                parts.emplace_back(what);
            }
        };
        add_if(players->selections > 0, "select player");
        add_if(arena->pickups > 0, "pick up");
        add_if(testing_env::placed(*world) > 0, "place");
        std::string joined;
        for (const std::string& part : parts) {
            joined += (joined.empty() ? "" : " | ") + part;
        }
        return joined;
    }
};

TEST_P(InteractGuards, TheFirstGuardThatAppliesEndsTheAction) {
    const GuardCase& c = GetParam();
    if (c.nearest_type[0] != '\0') {
        add_entry(c.nearest_type, {0.0f, 1.0f, 1.0f});
    }
    // The state is arranged before the search and not just before the press, because the search
    // reads some of it too: while riding, for one, it passes over horses.
    c.arrange(*this);
    world->find_nearest();
    world->interact();
    EXPECT_EQ(outcome(), c.outcome);
}

// The cast is unchecked, so the function may be used only in rows that InteractGuards runs; its
// test passes itself to arrange.
InteractGuards& guards(InteractablesTest& t) {
    return static_cast<InteractGuards&>(t);
}

// Rows with one state show what its guard does, and rows with two show which guard is asked first,
// since the outcome is the winner's alone. Where the shop is in reach, a guard that let the press
// through would show as v8_market.
INSTANTIATE_TEST_SUITE_P(
    Order, InteractGuards,
    ::testing::Values(
        GuardCase{"nothing_in_the_way", [](InteractablesTest&) {}, "shop", "v8_market"},
        GuardCase{"a_hold_action_took_the_press",
                  [](InteractablesTest& t) { guards(t).coop->interact_consumed = true; }, "shop", ""},
        GuardCase{"downed", [](InteractablesTest& t) { guards(t).coop->downed = true; }, "shop", ""},
        GuardCase{"a_downed_ally_near", [](InteractablesTest& t) { guards(t).coop->downed_peer = 7; }, "shop", ""},
        GuardCase{"paused", [](InteractablesTest& t) { t.game->paused = true; }, "shop", ""},
        GuardCase{"in_a_vehicle", [](InteractablesTest& t) { guards(t).drive(); }, "shop", NO_EXIT},
        GuardCase{"on_a_lift", [](InteractablesTest& t) { t.world->player->set_meta("v33_lifting", true); }, "shop",
                  ""},
        GuardCase{"a_player_near", [](InteractablesTest& t) { guards(t).players->player_near = true; }, "shop",
                  "select player"},
        GuardCase{"a_player_near_while_building",
                  [](InteractablesTest& t) {
                      // On its own, a player near gives "select player". With build mode on as
                      // well, the piece is placed and nobody is selected.
                      guards(t).players->player_near = true;
                      guards(t).build();
                  },
                  "shop", "place"},
        GuardCase{"riding", [](InteractablesTest& t) { guards(t).ride(); }, "shop", NO_ROOM},
        GuardCase{"riding_to_a_london_stop", [](InteractablesTest& t) { guards(t).ride(); }, "v26_london_stop", ""},
        // Riding does not keep the Engineer's stop from answering: before his mission it says so.
        GuardCase{"riding_to_an_industrial_stop", [](InteractablesTest& t) { guards(t).ride(); }, "v25_industrial_stop",
                  "Acceptă misiunea la Inginer înainte de inspecție."},
        GuardCase{"in_an_arena_match", [](InteractablesTest& t) { guards(t).arena->local_active = true; }, "shop",
                  "pick up"},
        GuardCase{"building", [](InteractablesTest& t) { guards(t).build(); }, "shop", "place"},
        GuardCase{"riding_while_building",
                  [](InteractablesTest& t) {
                      // The horse comes before build mode: the press tries to dismount and no
                      // piece is placed, although one could be.
                      guards(t).ride();
                      guards(t).build();
                  },
                  "shop", NO_ROOM},
        GuardCase{"in_an_arena_match_while_building",
                  [](InteractablesTest& t) {
                      // The arena's pick-up also comes before build mode, so no piece is placed
                      // during a match.
                      guards(t).arena->local_active = true;
                      guards(t).build();
                  },
                  "shop", "pick up"},
        GuardCase{"in_a_vehicle_while_paused",
                  [](InteractablesTest& t) {
                      // Driving alone gives the notice about the exit. Nothing at all here shows
                      // that the pause is checked before the car is asked.
                      guards(t).drive();
                      t.game->paused = true;
                  },
                  "shop", ""},
        GuardCase{"on_a_lift_with_a_player_near",
                  [](InteractablesTest& t) {
                      // The lift swallows the press before the player nearby is considered, so
                      // there is no selection.
                      t.world->player->set_meta("v33_lifting", true);
                      guards(t).players->player_near = true;
                  },
                  "shop", ""},
        GuardCase{"nothing_near", [](InteractablesTest&) {}, "", interactables::NOTHING_NEAR},
        GuardCase{"online_a_solo_type", [](InteractablesTest& t) { t.go_online(); }, "shop", interactables::SOLO_ONLY},
        GuardCase{"online_a_shared_type", [](InteractablesTest& t) { t.go_online(); }, "mana_spring",
                  "Izvor astral • mana se reface cât rămâi aproape."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// The dispatch table

TEST_F(InteractablesTest, EachResourceItemHasItsModelAndLabelHeight) {
    struct Case {
        const char* item;
        size_t children; // the model's parts and the label
        float label_height;
    };
    // The counts are exact, so a part added to a model or taken from it changes its row: a stone's
    // 4 children are 3 model parts and the label. Wood alone has its label higher, at 3.2.
    const std::vector<Case> cases = {
        {"wood", 17, 3.2f},   {"stone", 4, 2.2f},  {"metal", 4, 2.2f}, {"gold_ore", 4, 2.2f},
        {"crystal", 6, 2.2f}, {"plant", 10, 2.2f}, {"food", 18, 2.2f},
    };
    for (const Case& c : cases) {
        world->resource(std::string("r_") + c.item, c.item, {0.0f, 0.0f, 20.0f}, 1, 1);
        const NodeEntry& entry = last_entry();
        EXPECT_EQ(entry.node->get_child_count(), c.children) << c.item;
        ASSERT_NE(label_of(entry), nullptr) << c.item;
        EXPECT_FLOAT_EQ(label_of(entry)->position().y, c.label_height) << c.item;
    }
}

TEST_F(InteractablesTest, StreamedWoodGrowsThePopulationsTree) {
    // The two trees have the same item, amount and charges, so the v81_ at the start of this id is
    // what brings out the other model.
    world->resource("v81_oak_3", "wood", {2.0f, 0.0f, 0.0f}, 1, 3);
    // The node is kept and not the entry, because last_entry means the other tree after the next
    // call.
    engine::Node3D* streamed = last_entry().node.get();
    world->resource("oak_3", "wood", {4.0f, 0.0f, 0.0f}, 1, 3);
    engine::Node3D* placed = last_entry().node.get();
    // The streamed tree is a trunk and one crown batch of 64 leaves, then the label; the placed one is drawn by
    // the era's detail models with branches and roots.
    ASSERT_EQ(streamed->get_child_count(), 3u);
    auto* crown = streamed->find_child_of_type<engine::MultiMeshInstance3D>(false);
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(crown->multimesh->instance_count(), QNPopulationVisual::LEAVES);
    EXPECT_FLOAT_EQ(crown->visibility_range_end, QNPopulationVisual::RANGE);
    EXPECT_GT(placed->get_child_count(), streamed->get_child_count() + 10);
}

TEST_F(InteractablesTest, AChestOpensTheOnlineStorageWhenOnlineAndTheLocalOneSolo) {
    add_entry("chest", {0.0f, 1.0f, 1.0f}, Variant{{"id", "box_1"}});
    use_nearest();
    EXPECT_EQ(ui->current_menu, QNV27Storage::MENU);
    EXPECT_EQ(ui->storage_dialog->uid, "box_1");
    EXPECT_TRUE(QNV18OnlineUI::opened.empty());
    // The local storage is closed before the second press, so that an empty current_menu
    // afterwards proves that it was not opened again.
    ui->clear_modal();
    ASSERT_NO_FATAL_FAILURE(go_online());
    use_nearest();
    EXPECT_EQ(ui->current_menu, "") << "online the chest opens the server's storage";
    EXPECT_EQ(QNV18OnlineUI::opened, std::vector<std::string>{"box_1"});
    // The record belongs to the class and not to an object of this test, so box_1 would otherwise
    // be left for a later test in the same process.
    QNV18OnlineUI::opened.clear();
}

TEST_F(InteractablesTest, TwoEntriesOnOneNodeDispatchTheOneFound) {
    // A gathered-out resource is passed over; the academy on the same node is the one found and used.
    add_entry("resource", {0.0f, 1.0f, 1.0f}, Variant{{"left", 0}, {"item", "wood"}});
    // Both entries share one node, so nearest_node cannot tell them apart. The dispatch has to go
    // by the data in world->nearest, and skipping the first entry must not rule out the second.
    world->interactables.push_back({last_entry().node, Variant{{"type", "academy"}, {"text", "academy"}}});
    use_nearest();
    EXPECT_EQ(engine::text_field(world->nearest, "type"), "academy");
    EXPECT_EQ(ui->current_menu, "skills");
    ui->clear_modal();
    // An empty nearest is no entry, whatever node is left.
    notices.clear();
    world->nearest = Variant::object();
    world->interact();
    EXPECT_EQ(notices, std::vector<std::string>{interactables::NOTHING_NEAR});
}

TEST_F(InteractablesTest, EachTypeReachesItsOwner) {
    auto* coop = tree.add_autoload(std::make_unique<V36Coop>());
    auto* battle = tree.add_autoload(std::make_unique<V49Battle>());
    auto* siege = tree.add_autoload(std::make_unique<V83Siege>());
    auto* flood = tree.add_autoload(std::make_unique<V52Flood>());
    auto* escape = tree.add_autoload(std::make_unique<V55Escape>());
    auto* raid = tree.add_autoload(std::make_unique<V18Raid>());
    auto* arena = tree.find<V10Arena>();
    // The second argument is never read. Its type alone tells the lambda which class to create, so
    // that a plain call can choose it, and a null pointer of that type is enough.
    const auto install = [this]<typename T>(engine::NodeRef<engine::Node>& field, T*) {
        auto* node = world->zone->add_new<T>();
        field.reset(node);
        return node;
    };
    auto* vehicles = world->zone->add_new<QNV33Present>();
    world->v33_present.reset(vehicles);
    add_car(*vehicles, "car_1", {1.0f, 0.0f, 0.0f});
    add_car(*vehicles, "bus_1", {-1.0f, 0.0f, 0.0f});
    // The seat taken, "+passenger" after a passenger's; the player stands up again for the next row.
    const auto seated = [vehicles, this] {
        // The seat is read before finish_exit ends the ride; afterwards there would be none to
        // report.
        const std::string seat = vehicles->current + (vehicles->current_seat > 0 ? "+passenger" : "");
        vehicles->finish_exit(world->player->global_position());
        return seat;
    };
    auto* mounts = world->zone->add_new<QNV26Mounts>();
    world->v26_mounts.reset(mounts);
    mounts->world = world;
    mounts->horses["medieval_bay"] = add_horse("medieval_bay", {1.0f, 0.0f, 0.0f});
    auto* relics = install(world->v151, static_cast<QNV151Progress*>(nullptr));
    // The item and the amount that the v151_collectible row collects: its id is this key, and it
    // expects 4 of crystal_red to be held.
    relics->placed["v151_pick_3_t"] = Variant{{"item", "crystal_red"}, {"amount", 4}};
    install(world->v18_content, static_cast<QNV18Content*>(nullptr));
    install(world->v15_quests, static_cast<QNV15Quests*>(nullptr));
    install(world->adventure, static_cast<QNAdventure*>(nullptr));
    install(world->expansion, static_cast<QNExpansion*>(nullptr));
    auto* ancient = install(world->ancient, static_cast<QNAncientQuest*>(nullptr));
    auto* present = install(world->present, static_cast<QNPresentQuest*>(nullptr));
    auto* lift = world->zone->add_new<QNV33Lift>();
    // The v33_lift row finds the lift by this name, which its lift field repeats.
    lift->name = "V33Lift_tower";
    // Its ground cabin where the player stands, so a start is taken.
    const glm::dvec3 cabin(world->player->global_position());
    lift->anchors = {cabin, cabin + glm::dvec3(0.0, 10.0, 0.0)};
    // Karnak under way with its first seal taken, and the bank contract before its case.
    QNV18Content::ensure(*game);
    game->state["era"] = 3;
    // Seal 0 is already in the list, so the v18_seal row with index 1 brings it to two, hence the
    // "2 / 3" in its notice.
    game->state["v18_quests"]["karnak"] = Variant{{"stage", 1}, {"seals", Variant::array({0})}};
    // Only the stage is written, so the other fields of the bank's record stay as ensure made
    // them. At this stage the delivery of the case raises the alarm.
    game->state["v18_quests"]["bank"]["stage"] = 1;

    struct Case {
        const char* type;
        Variant fields;
        // Reads what the press left and, where that would disturb later rows, undoes it: closes
        // the menu, empties the recorder or ends the ride. It changes what it reads, so it may run
        // only once for each case.
        std::function<std::string()> seen;
        std::string expected;
    };
    const auto chest = [this] {
        // The dialog's id is read before the menu is closed, and a press that made no dialog
        // leaves the part after the colon empty.
        const std::string menu = ui->current_menu + ":" + (ui->storage_dialog ? ui->storage_dialog->uid : "");
        ui->clear_modal();
        return menu;
    };
    // The newest notice alone. The loop empties the list before each case, so it cannot be an
    // earlier row's.
    const auto said = [this] { return notices.empty() ? "" : notices.back(); };
    // The menu a quest entry opened; closed again for the next case.
    const auto modal = [this] {
        const std::string menu = ui->current_menu;
        ui->clear_modal();
        return menu;
    };
    // The rows run in order on one game, so what one changes in the state stays for those below
    // it. Several expect a refusal, as the beacon does with the era at 3 or the spring before Lyra
    // has been spoken to: its wording shows that the press reached the right owner just as a
    // success would.
    const std::vector<Case> cases = {
        {"shop", Variant::object(), modal, "v8_market"},
        {"v7_professor", Variant::object(), modal, "university"},
        {"pet_station", Variant::object(), modal, "v16_profile"},
        {"v7_quest", Variant{{"quest_index", 2}}, modal, "v7_quest"},
        {"local", Variant{{"title", "Ana"}, {"dialogue", "Bună"}},
         [&] { return modal() + ":" + ui->dialogue_speaker + ":" + ui->dialogue_text; }, "dialogue:Ana:Bună"},
        {"chest", Variant{{"id", "box_1"}}, chest, "v27_storage:box_1"},
        {"academy", Variant::object(), modal, "skills"},
        {"mana_spring", Variant::object(), said, "Izvor astral • mana se reface cât rămâi aproape."},
        {"furniture", Variant{{"id", "table"}}, said, "Decorațiune: Masă"},
        // A ladder a metre away: the player climbs it (and is taken off it for the next case).
        {"v16_ladder",
         Variant{{"id", "mill_ladder"},
                 {"bottom", Variant::array({0.0, 0.0, 1.0})},
                 {"top", Variant::array({0.0, 5.0, 1.0})},
                 {"landing", Variant::array({0.0, 5.0, 2.0})}},
         [this] {
             // Read first, because removing the meta below is what takes the player off the
             // ladder.
             const bool climbing = world->player->climbing();
             world->player->remove_meta("v16_climbing");
             return std::string(climbing ? "climbing" : "");
         },
         "climbing"},
        {"magic_rune", Variant{{"id", "rune_2"}, {"variant", 1}}, said, "Runa pădurii cere 3 plante medicinale."},
        {"v35_npc", Variant{{"role", "quest"}}, modal, "v34_contracts"},
        {"v35_npc", Variant{{"role", "merchant"}}, modal, "v8_market"},
        {"v50_companion_keeper", Variant{{"kind", "dog"}}, modal, "v50_companions"},
        {"v38_merchant", Variant::object(), modal, "v38_merchant"},
        {"v38_activity", Variant::object(), modal, "v38_activity"},
        {"v151_collectible", Variant{{"id", "v151_pick_3_t"}},
         [this] { return std::to_string(records::held(game->state, "crystal_red")); }, "4"},
        {"v43_exit", Variant::object(), modal, "v44_exit"},
        {"v37_future_npc", Variant::object(), modal, "v37_future"},
        {"v37_beacon", Variant{{"id", "b7"}}, said, "Disponibil în Epoca Viitor."},
        {"v34_board", Variant::object(), modal, "v34_contracts"},
        {"v32_nexus_quest", Variant::object(), modal, "v32_quest"},
        {"v32_nexus_object", Variant::object(), modal, "v32_quest"},
        {"v30_surprise", Variant{{"id", "cabin_secret"}}, modal, "v30_surprise"},
        {"v30_quest", Variant{{"id", "works"}, {"step", 2}}, modal, "v30_quest"},
        {"v29_quest", Variant{{"id", "air"}}, modal, "v29_quest"},
        {"v18_quest", Variant{{"id", "karnak"}}, modal, "v18_quest"},
        {"v18_seal", Variant{{"index", 1}}, said, "Sigiliu activat • 2 / 3"},
        {"v18_delivery", Variant{{"id", "bank_case"}, {"task", "bank"}}, said,
         "ALARMĂ • Învinge cei trei adversari și evadează la contactul de la recepție."},
        {"v15_mentor", Variant{{"id", 4}}, modal, "legacy_quest"},
        {"v15_chronicle", Variant{{"id", 1}}, said,
         "Această cronică face parte din misiunile lui Orun • Păstrătorul stâncii"},
        {"adventure", Variant{{"id", "quest_spring"}}, said, "Vorbește mai întâi cu Lyra, în nord-vest (-132, -101)."},
        {"mission", Variant{{"id", "cache_reward"}}, said, "Trecutul a schimbat viitorul. Recompensă recuperată."},
        {"arena", Variant::object(), said, "ARENA • VALUL 1 / 3"},
        {"v8_shop", Variant{{"shop", 2}}, modal, "v8_market"},
        {"v8_guide", Variant::object(), modal, "v8_quests"},
        {"v39_terminal", Variant{{"era", 3}}, modal, "v39_hub"},
        {"v39_quest", Variant{{"era", 4}}, modal, "v39_quest"},
        {"v39_shop", Variant{{"era", 5}}, modal, "v39_shop"},
        {"v32_portal", Variant{{"era", 2}}, modal, "v39_hub"},
        {"v32_service", Variant{{"service", 5}}, [] { return take(QNV37HUD::calls); }, "guild"},
        {"v101_reward", Variant{{"id", "v101_cave_1"}}, said, "Recompensă Legendary: Sabia Dragonului"},
        {"v11_cave_reward", Variant{{"id", "v11_deep_reward_1"}, {"guard", "g"}}, said,
         "Recompensă Legendary: Toiagul roșu"},
        {"v33_pickup", Variant{{"id", "p5"}}, [] { return take(QNV33Content::calls); }, "collect:p5"},
        {"v30_boss", Variant{{"id", "boss_1"}}, [] { return take(QNV30City::bosses); }, "boss_1"},
        {"v29_tesla", Variant::object(), [] { return take(QNV29Tesla::calls); }, "interact"},
        {"v16_secretary", Variant::object(), [] { return take(QNV16Modern::calls); }, "secretary"},
        {"v16_inspection", Variant::object(), [] { return take(QNV16Modern::calls); }, "inspection"},
        {"ancient", Variant{{"id", "obelisk"}}, [ancient] { return take(ancient->used); }, "obelisk"},
        {"present_quest", Variant{{"id", "p1"}}, [present] { return take(present->calls); }, "quest:p1"},
        {"present_bank", Variant::object(), [present] { return take(present->calls); }, "bank"},
        {"present_pharmacy", Variant::object(), [present] { return take(present->calls); }, "pharmacy"},
        {"temple", Variant{{"id", 2}}, [] { return take(QNTemples::calls); }, "temple:2"},
        {"temple_statue", Variant{{"id", "anubis"}}, [] { return take(QNTemples::calls); }, "statue:anubis"},
        {"v25_industrial_quest", Variant::object(), modal, "v25_industrial"},
        {"v25_industrial_stop", Variant{{"index", 0}}, said, "Acceptă misiunea la Inginer înainte de inspecție."},
        {"v28_boss", Variant{{"id", "golem"}}, [] { return take(QNV28Industrial::calls); }, "boss:golem"},
        {"v26_london_quest", Variant::object(), [] { return take(QNV26London::calls); }, "menu"},
        {"v26_london_stop", Variant{{"id", "st_2"}}, [] { return take(QNV26London::calls); }, "stop:st_2"},
        {"v33_lift", Variant{{"id", "tower"}, {"lift", "V33Lift_tower"}, {"up", true}},
         [lift] {
             // The ride is ended at once, so the player is free for the next rows.
             const bool up = lift->trip && lift->trip->up;
             // The direction was read above while the trip still stood. A start that was refused
             // leaves no trip and reads as "".
             lift->cancel_trip();
             return std::string(up ? "up" : "");
         },
         "up"},
        {"v33_vehicle", Variant{{"id", "car_1"}}, seated, "car_1"},
        {"v48_passenger", Variant{{"id", "bus_1"}}, seated, "bus_1+passenger"},
        {"v26_horse", Variant{{"id", "medieval_bay"}},
         [mounts] {
             // The id is copied and the field then emptied directly. A real dismount would find no
             // room in a zone without a floor, and the player would still be riding in the rows
             // that follow.
             const std::string ridden = mounts->current;
             mounts->current.clear();
             return ridden;
         },
         "medieval_bay"},
        {"v44_house", Variant{{"era", 4}},
         [this] {
             // Joins the number of openings with the era handed to the menu, so "1@4" means opened
             // once and for the era in the entry.
             return std::to_string(QNV44OnlineUI::opened(*ui)) + "@" +
                    std::to_string(engine::to_int(ui->get_meta("v44_online_menu_era")));
         },
         "1@4"},
        {"v43_rift", Variant{{"era", 1}}, [] { return take(QNV44Solo::menus); }, "1"},
        {"v37_guild", Variant::object(), [] { return take(QNV37HUD::calls); }, "menu"},
        {"v36_rift", Variant::object(), [coop] { return take(coop->requests); }, "event_join"},
        {"v10_arena", Variant::object(), [arena] { return take(arena->join_requests); }, "castle"},
        {"v11_arena", Variant::object(), [arena] { return take(arena->join_requests); }, "red"},
        {"v11_staff", Variant::object(), [] { return take(QNV11Arena::calls); }, "attune"},
        {"v49_battle_portal", Variant{{"era", 5}}, [battle] { return take(battle->menus); }, "5"},
        {"v49_battle_exit", Variant::object(), [battle] { return take(battle->sent); }, "leave"},
        {"v83_colosseum_portal", Variant::object(), [] { return take(QNV83ColosseumView::portals_opened); }, "1"},
        {"v83_siege_portal", Variant::object(), [] { return take(QNV83SiegeUI::portals_opened); }, "1"},
        {"v83_siege_exit", Variant::object(), [siege] { return take(siege->sent); }, "leave"},
        {"v52_flood", Variant::object(), [flood] { return take(flood->menus); }, "1"},
        {"v52_flood_exit", Variant::object(), [flood] { return take(flood->menus); }, "1"},
        {"v55_escape", Variant::object(), [escape] { return take(escape->menus); }, "1"},
        {"v55_escape_exit", Variant::object(), [escape] { return take(escape->menus); }, "1"},
        {"v55_escape_key", Variant{{"index", 2}},
         [escape] { return take(escape->sent) + ":" + std::to_string(engine::int_field(escape->last_data, "index")); },
         "v55_key:2"},
        {"v18_raid", Variant{{"raid", "karnak_gate"}}, [raid] { return take(raid->rules_shown); }, "karnak_gate"},
        {"v24_exit", Variant::object(), [] { return take(QNV24Return::calls); }, "exit"},
        {"v51_football", Variant::object(), [] { return take(QNV51Activities::calls); }, "menu:football"},
        {"v51_training", Variant::object(), [] { return take(QNV51Activities::calls); }, "menu:training"},
        {"v51_ball", Variant::object(), [] { return take(QNV51Activities::calls); }, "request:v51_kick"},
        {"no_such_type", Variant::object(), [&] { return ui->current_menu + said(); }, ""},
    };
    for (const Case& c : cases) {
        // A menu the previous case opened pauses play; it is closed as the player would.
        ui->clear_modal();
        notices.clear();
        // Each case has the list to itself, so its entry cannot lose the search to one of an
        // earlier case.
        world->interactables.clear();
        add_entry(c.type, {0.0f, 1.0f, 1.0f}, c.fields);
        use_nearest();
        // EXPECT_EQ evaluates its arguments once, which seen() depends on: a second call would
        // find the recorder empty or the menu closed.
        EXPECT_EQ(c.seen(), c.expected) << c.type;
    }
}

TEST_F(InteractablesTest, ARefusedSealRestoresNothing) {
    auto* content = world->zone->add_new<QNV18Content>();
    world->v18_content.reset(content);
    // The era is the one in which the dispatch test has a seal accepted. The difference is that
    // Karnak's stage has not been set here, so the refusal comes from the quest and not from the
    // era.
    game->state["era"] = 3;
    add_entry("v18_seal", {0.0f, 1.0f, 1.0f}, Variant{{"index", 0}});
    use_nearest();
    EXPECT_EQ(engine::field(QNV18Content::q(*game, "karnak"), "seals"), Variant::array()) << "Karnak not accepted";
    // The refusal is silent as well: no notice tells the player why.
    EXPECT_TRUE(notices.empty());
}

TEST_F(InteractablesTest, TheSarcophagusAsksForTheFourMummiesFirst) {
    auto* progress = world->zone->add_new<QNV151Progress>();
    world->v151.reset(progress);
    // Nothing in this set-up marks a mummy as beaten, so the sarcophagus must answer with its
    // demand.
    game->state["era"] = 3;
    const glm::vec3 lid = QNV151Egypt::CENTER + glm::vec3(0.0f, 0.2f, 2.0f);
    // The player stands 1 m from the lid, inside the reach wherever the centre lies.
    stand_at(lid + glm::vec3(0.0f, 0.0f, -1.0f));
    add_entry("v151_sarcophagus", lid);
    use_nearest();
    EXPECT_EQ(notices.back(), QNV151Progress::MUMMIES_TEXT);
}

TEST_F(InteractablesTest, TheSummitArmourIsTakenAtThePyramidTop) {
    game->state["era"] = 3;
    const glm::vec3 top(QNV18Content::SUMMIT);
    // The player is 1 m on one side of the top and the entry 1 m on the other, so they are 2 m
    // apart and in reach of each other.
    stand_at(top + glm::vec3(0.0f, 0.0f, -1.0f));
    add_entry("v18_summit", top + glm::vec3(0.0f, 0.0f, 1.0f));
    use_nearest();
    EXPECT_TRUE(engine::bool_field(engine::field(game->state, "flags"), "v18_summit"));
    EXPECT_EQ(notices.back(), "Armura vârfului auriu • Legendary verde adăugată în echipament.");
}

TEST_F(InteractablesTest, MaraSpeaksByStoryStage) {
    struct Case {
        int64_t stage;
        const char* speech;
        const char* notice;
        int64_t stage_after;
    };
    // Stage 6 is the only row that moves the story on, to 7, and pays the reward. At 7 the same
    // press brings the ordinary line and no notice, so the reward is not given twice. At 5 Mara
    // calls for help in a notice and the stage stays.
    const std::vector<Case> cases = {
        {0, "Dealurile îți par cunoscute?", "", 0},
        {5, "", "Mara: Ajutor! Apără satul!", 5},
        {6, "Ai salvat Rovuvariv!", "MISIUNE ÎNCHEIATĂ • +200 XP • +120 monede • Rucsac", 7},
        {7, "Dealurile îți par cunoscute?", "", 7},
    };
    add_entry("npc", {0.0f, 1.0f, 1.0f});
    for (const Case& c : cases) {
        // Set anew for each row, so that no row builds on the stage the one before it left.
        game->state["stage"] = c.stage;
        // Emptied, or the line of an earlier row could pass for this one's when the press opens no
        // dialogue.
        ui->dialogue_text.clear();
        // The previous line's dialogue box pauses play; it is closed as the player would.
        ui->clear_modal();
        notices.clear();
        use_nearest();
        EXPECT_TRUE(ui->dialogue_text.starts_with(c.speech)) << c.stage << ": " << ui->dialogue_text;
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice) << c.stage;
        EXPECT_EQ(engine::int_field(game->state, "stage"), c.stage_after);
    }
}

TEST_F(InteractablesTest, RestingHealsSetsTheCheckpointAndSaves) {
    auto* adventure = world->zone->add_new<QNAdventure>();
    world->adventure.reset(adventure);
    // Both values start low, so that the full health and stamina expected below can only come from
    // the rest.
    game->state["hp"] = 3.0;
    world->player->stamina = 4.0;
    stand_at({2.0f, 1.0f, 0.5f});
    add_entry("rest", {2.0f, 1.0f, 1.5f}, Variant{{"id", "bed"}});
    use_nearest();
    // A checkpoint that is missing becomes infinity, which fails against the expected x and z
    // instead of matching by chance.
    const glm::vec3 checkpoint = engine::to_vec3(game->state["checkpoints"]["0"], glm::vec3(INFINITY));
    EXPECT_EQ(checkpoint.x, 2.0f);
    // The height may come out above the player's, so it is only bounded from below. The other two
    // are the player's own: z is 0.5, and not the 1.5 of the bed.
    EXPECT_GE(checkpoint.y, 1.0f);
    EXPECT_EQ(checkpoint.z, 0.5f);
    EXPECT_DOUBLE_EQ(engine::to_float(game->state["hp"]), game->max_hp());
    EXPECT_DOUBLE_EQ(world->player->stamina, game->max_stamina());
    EXPECT_EQ(notices.back(), "Odihnă completă • checkpoint stabilit la acest pat.");
    // Resting writes the save within the press itself, whereas a gathering waits for the autosave.
    EXPECT_TRUE(game->has_save());
}

TEST_F(InteractablesTest, TheCaveExitMovesThePlayerOut) {
    // The player starts in motion, so that the zero velocity expected after the move shows it was
    // stopped and did not just stand still.
    world->player->velocity = {2.0f, 0.0f, 1.0f};
    add_entry("v102_cave_exit", {0.0f, 1.0f, 1.0f}, Variant{{"to", Variant::array({40.0, 2.0, -7.0})}});
    use_nearest();
    EXPECT_EQ(world->player->global_position(), glm::vec3(40.0f, 2.0f, -7.0f));
    EXPECT_EQ(world->player->velocity, glm::vec3(0.0f));
    const std::vector<testing_env::Burst> bursts = testing_env::bursts(*world);
    ASSERT_EQ(bursts.size(), 1u);
    // The burst appears at the place of arrival, 1 m above the point the player is set to: 2 + 1 =
    // 3.
    EXPECT_EQ(bursts[0].pos, glm::vec3(40.0f, 3.0f, -7.0f));
    EXPECT_EQ(bursts[0].count, 8u);
}

// ---------------------------------------------------------------------------------------------------------
// In a running game: the interact key gathers

class GatherByKey : public InteractablesTest {
public:
    // Null when no audio device could be opened. The check of the sound is then left out and the
    // rest of the test still runs.
    std::shared_ptr<engine::AudioDevice> device;
    // The Gather sounds asked for, counted as their players are added: a player the device has already
    // finished (and freed) still counts, however long the step took.
    int gather_sounds = 0;

    void SetUp() override {
        // Set before anything may start audio, because SDL reads the driver's name when its audio
        // starts. The dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NO_FATAL_FAILURE(InteractablesTest::SetUp());
        device = engine::AudioDevice::open();
        if (device) {
            game->sounds["Gather"] = engine::Sound::load(engine::asset_path("assets/audio/Gather.wav"));
        }
        tree.node_added.connect(game->life(), [this](engine::Node* node) {
            const auto* player = dynamic_cast<const engine::AudioPlayer*>(node);
            // Without a loaded sound, find gives the end, and the comparison with it below must
            // come before the entry is read; the count then stays 0. Players count only as direct
            // children of game that hold this very sound, so other sounds do not add to it.
            const auto gather = game->sounds.find("Gather");
            gather_sounds += player != nullptr && node->get_parent() == game && gather != game->sounds.end() &&
                                     player->sound() == gather->second
                                 ? 1
                                 : 0;
        });
    }

    void press_interact() {
        tree.push_input(testing_env::key(engine::KEY_E, true));
        // One step with the key down and one after its release, so that the game sees both events
        // in separate frames and the key is not left held for the rest of the test.
        tree.step(FRAME);
        tree.push_input(testing_env::key(engine::KEY_E, false));
        tree.step(FRAME);
    }
};

TEST_F(GatherByKey, ThePlayerBesideABushGathersItOutAndTheSaveKeepsIt) {
    world->resource("bush_1", "food", {10.0f, 0.0f, 10.0f}, 3, 1);
    NodeEntry& bush = world->interactables.back();
    stand_at({11.0f, 0.5f, 10.0f});
    // No test code calls the search here: the step itself has to find the bush, sqrt(1 + 0.25) =
    // 1.12 m from the player.
    tree.step(FRAME);
    ASSERT_EQ(world->nearest_node.get(), bush.node.get());
    // The gain is measured against this count, so the test does not depend on how much food a new
    // game starts with.
    const int64_t before = inventory("food");

    press_interact();
    EXPECT_EQ(inventory("food"), before + 3);
    EXPECT_EQ(game->state["depleted"]["bush_1"], 0);
    EXPECT_TRUE(engine::has_field(game->state["regen"], "bush_1"));
    EXPECT_FALSE(label_of(bush)->is_visible());
    if (device && game->sounds.at("Gather")) {
        EXPECT_EQ(gather_sounds, 1);
    }
    // The press writes nothing and asks for no save: the tick's autosave keeps the gather.
    EXPECT_FALSE(game->has_save());
    EXPECT_FALSE(game->save_requested());
    // Puts the clock at the limit, so that a single step brings the autosave without running
    // through the whole interval.
    game->save_clock = Game::AUTOSAVE_SECONDS;
    tree.step(FRAME);
    // The save has to be finished before the file is read back below, or the reading could come
    // before the writing.
    game->finish_autosave();

    // A file that cannot be parsed becomes an empty value, so the failure shows in the checks
    // below and not in the reading.
    const Variant saved = engine::parse_json_or(testing_env::read_text(records::solo_save_path()), Variant());
    const Variant& state = engine::field(saved, "state");
    EXPECT_EQ(engine::int_field(engine::field(state, "inventory"), "food"), before + 3);
    // The expected value is 0, so the default of -1 is needed to tell a stored 0 from a record
    // that was never written.
    EXPECT_EQ(engine::int_field(engine::field(state, "depleted"), "bush_1", -1), 0);
    EXPECT_TRUE(engine::has_field(engine::field(state, "regen"), "bush_1"));
}

TEST_F(GatherByKey, AnotherKeyDoesNothing) {
    world->resource("bush_1", "food", {10.0f, 0.0f, 10.0f}, 3, 1);
    // The same bush and the same spot as in the gathering test, so the key is all that differs.
    stand_at({11.0f, 0.5f, 10.0f});
    tree.step(FRAME);
    tree.push_input(testing_env::key(engine::KEY_Q, true));
    tree.step(FRAME);
    // The one charge is still there; a gathering would have brought it to 0.
    EXPECT_EQ(engine::int_field(world->interactables.back().data, "left"), 1);
}

} // namespace
