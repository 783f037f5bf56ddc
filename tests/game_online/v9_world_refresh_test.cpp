// The shown shared world on a client: the buildings of the snapshot standing with their doors, the rows that
// left the table taken away, where nothing is shown, and the online reserves near the player.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/player/player.h"
#include "game/world/construction.h"
#include "game/world/v18_catalog.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;

// Puts a client online in era 0 on the world map, where the rows made by row() with its default
// era can stand. Tests push snapshots through take() and read the result back from the world's
// structures.
class RefreshTest : public testing_env::PlayingWorldTest {
protected:
    V9World* ledger = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(go_online());
        ledger = tree.find<V9World>();
        game->state["era"] = 0;
        world->map_key = "world";
        world->reset_nav(true);
        // Without physics the player stays exactly where stand_at() puts it, which the distance
        // checks on reserves depend on.
        world->player->set_physics_process(false);
        stand_at({0.0f, 1.0f, 0.0f});
    }

    void stand_at(const glm::vec3& at) { world->player->set_global_position(at); }

    // A newer snapshot of the held world.
    void take(const Variant& rows, const Variant& reserves = Variant::object()) {
        // The revision is read from the ledger at each call, so several snapshots in a row each
        // count as newer than the one held.
        ledger->_snapshot(ledger->seed, rows, reserves, Variant::object(), ledger->revision + 1);
    }

    static Variant row(const std::string& uid, const std::string& id, double x, double z, int era = 0) {
        return Variant{{"uid", uid},        {"id", id},    {"era", era},      {"pos", Variant::array({x, 0.0, z})},
                       {"rotation", 0},     {"hp", 300.0}, {"max_hp", 300.0}, {"owner", "someone"},
                       {"v29_height", true}};
    }

    // Returns a pointer into the world's own list, or null when no building has this uid. Look the
    // entry up again after a snapshot, since the list may have changed.
    const StructureEntry* shown(const std::string& uid) const {
        for (const StructureEntry& entry : world->structures) {
            if (engine::text_field(entry.data, "uid") == uid) {
                return &entry;
            }
        }
        return nullptr;
    }
};

// The leaf's turn and the building's mark.
struct DoorLook {
    bool found = false;
    float turn = 0.0f;
    bool mark = false;
};

// A home keeps its leaf one level deeper, under HomeDoor, while a door or gate has it directly
// below its node. The open mark is read from the building's node in both cases. A building without
// a leaf returns found as false, which the callers must check before they trust the turn.
DoorLook door_of(const StructureEntry& entry, bool home) {
    engine::Node3D* node = entry.node.get();
    auto* holder = home ? dynamic_cast<engine::Node3D*>(node->find_child("HomeDoor", false)) : node;
    auto* leaf = holder != nullptr ? dynamic_cast<engine::Node3D*>(holder->find_child("DoorLeaf", false)) : nullptr;
    if (leaf == nullptr) {
        return {};
    }
    return {true, leaf->rotation().y, engine::to_bool(node->get_meta("door_open"))};
}

struct DoorCase {
    const char* name;
    const char* id;
    Variant open; // null: the row has no `open`
    bool shown_open;
};

// The first snapshot builds five buildings and the second turns their doors. A row without a state
// falls back by kind: the door is closed, the lodge is open.
TEST_F(RefreshTest, EachBuildingStandsOnceWithItsDoorAsTheRowSays) {
    const std::vector<DoorCase> cases{
        {"a door without a state is closed", "door", Variant(), false},
        {"an open door", "door", true, true},
        {"an open gate", "gate", true, true},
        {"a home without a state is open", "lodge", Variant(), true},
        {"a closed home", "lodge", false, false},
    };
    Variant rows = Variant::object();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string uid = "v18_owner_" + std::to_string(i + 1);
        // Buildings stand 20 metres apart along x, at 0, 20, 40, 60 and 80, so that none is placed
        // over another.
        Variant r = row(uid, cases[i].id, 20.0 * static_cast<double>(i), -30.0);
        // A null case leaves the field out of the row altogether, which is what tests the default
        // of the kind.
        if (!cases[i].open.is_null()) {
            r["open"] = cases[i].open;
        }
        rows[uid] = r;
    }
    take(rows);
    ASSERT_EQ(world->structures.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const StructureEntry* entry = shown("v18_owner_" + std::to_string(i + 1));
        ASSERT_NE(entry, nullptr);
        const DoorLook look = door_of(*entry, std::string(cases[i].id) == "lodge");
        ASSERT_TRUE(look.found);
        EXPECT_NEAR(look.turn, cases[i].shown_open ? construction::QUARTER : 0.0, 1e-5);
        EXPECT_EQ(look.mark, cases[i].shown_open);
    }

    // The next snapshot turns every door the other way on the entries already standing.
    std::vector<const engine::Node3D*> nodes;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string uid = "v18_owner_" + std::to_string(i + 1);
        nodes.push_back(shown(uid)->node.get());
        // Here even the rows that had no state receive one. The lodge that stood open by default
        // gets open = false, and its turn must go from a quarter back to 0.
        rows[uid]["open"] = !cases[i].shown_open;
    }
    take(rows);
    ASSERT_EQ(world->structures.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const StructureEntry* entry = shown("v18_owner_" + std::to_string(i + 1));
        ASSERT_NE(entry, nullptr);
        // The same node pointer as before shows that the building was changed where it stands, not
        // removed and built again.
        EXPECT_EQ(entry->node.get(), nodes[i]) << "updated in place";
        EXPECT_EQ(engine::to_bool(entry->data["open"]), !cases[i].shown_open);
        const DoorLook look = door_of(*entry, std::string(cases[i].id) == "lodge");
        EXPECT_NEAR(look.turn, cases[i].shown_open ? 0.0 : construction::QUARTER, 1e-5);
        EXPECT_EQ(look.mark, !cases[i].shown_open);
    }
}

// Takes two buildings away with one empty snapshot and checks what each had left in the world: the
// wall its solid cell at (10, 10), the lodge its interactions and its home point.
TEST_F(RefreshTest, ARowLeavingTheTableTakesItsBuildingItsInteractionsAndItsCellsAway) {
    Variant rows{{"v18_owner_1", row("v18_owner_1", "wall", 10.0, 10.0)},
                 {"v18_owner_2", row("v18_owner_2", "lodge", -40.0, 30.0)}};
    take(rows);
    ASSERT_NE(shown("v18_owner_1"), nullptr);
    ASSERT_NE(shown("v18_owner_2"), nullptr);
    EXPECT_TRUE(world->nav.is_point_solid(10, 10));
    const engine::Node3D* home = shown("v18_owner_2")->node.get();
    // Counts the interactions that hang on the lodge itself or on a node below it. Entries whose
    // node is gone are passed over.
    const auto on_home = [&] {
        return std::count_if(world->interactables.begin(), world->interactables.end(), [&](const NodeEntry& e) {
            return e.node.get() != nullptr && (e.node.get() == home || home->is_ancestor_of(e.node.get()));
        });
    };
    // There must be something to lose first, otherwise the count of 0 after the empty snapshot
    // would prove nothing.
    ASSERT_GT(on_home(), 0);
    ASSERT_EQ(world->home_points.size(), 1u);

    take(Variant::object());
    EXPECT_TRUE(world->structures.empty());
    EXPECT_FALSE(world->nav.is_point_solid(10, 10)) << "the grid is made again without the wall";
    EXPECT_EQ(on_home(), 0);
    EXPECT_TRUE(world->home_points.empty());
    // The building disappears from view with the snapshot itself, without a step of the tree in
    // between.
    EXPECT_FALSE(home->is_visible());
}

// Floor and stair share one position, and the floor's row comes first in the table. The hole
// therefore has to be cut into a floor whose own row says nothing of a stair.
TEST_F(RefreshTest, AnUpperFloorOpensOverTheStairThatArrivesAndClosesWhenItGoes) {
    Variant floor = row("v18_owner_1", "floor_upper", 0.0, 0.0);
    floor["rotation"] = 1;
    const Variant rows{{"v18_owner_1", floor}, {"v18_owner_2", row("v18_owner_2", "stairs_upper", 0.0, 0.0)}};
    take(rows);
    ASSERT_NE(shown("v18_owner_1"), nullptr);
    const engine::Node3D* node = shown("v18_owner_1")->node.get();
    EXPECT_NE(engine::to_text(node->get_meta("v21_holes")), "[]") << "the floor was built before the stair came";

    // The floor's row is sent again unchanged. Its holes must close because the stair has left the
    // table, not because the floor's own data differs.
    take(Variant{{"v18_owner_1", floor}});
    ASSERT_NE(shown("v18_owner_1"), nullptr);
    EXPECT_EQ(engine::to_text(shown("v18_owner_1")->node->get_meta("v21_holes")), "[]");
}

// Standing and saving are separate outcomes: stands is whether the building appears in the world,
// saved is whether its row reaches the structures in the game state.
struct PlaceCase {
    const char* name;
    const char* map;
    int row_era;
    bool in_transition;
    bool stands;
    bool saved;
};

// One wall row is sent under four conditions. Another era or the Nexus map keeps the wall from
// standing but its row is still saved; during a rift transition the snapshot changes neither the
// world nor the save.
TEST_F(RefreshTest, OnlyRowsOfTheCurrentEraStandAndOnlyOnTheWorldMapButTheSaveTakesThemAll) {
    const std::vector<PlaceCase> cases{
        {"the current era on the world map", "world", 0, false, true, true},
        {"another era", "world", 1, false, false, true},
        {"the Nexus", "nexus", 0, false, false, true},
        {"during a rift transition", "world", 0, true, false, false},
    };
    auto* rifts = tree.find<V47Rifts>();
    ASSERT_NE(rifts, nullptr);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind. This must run while the map is the world and no
        // transition is on, which is why both are put back right after the snapshot under test.
        take(Variant::object());
        game->state["structures"] = Variant::array();
        world->map_key = c.map;
        rifts->transition_in_progress = c.in_transition;
        const Variant r = row("v18_owner_9", "wall", 12.0, -12.0, c.row_era);
        take(Variant{{"v18_owner_9", r}});
        rifts->transition_in_progress = false;
        world->map_key = "world";
        EXPECT_EQ(shown("v18_owner_9") != nullptr, c.stands);
        EXPECT_EQ(game->state["structures"], c.saved ? Variant::array({r}) : Variant::array());
    }
}

using SoloRefreshTest = testing_env::PlayingWorldTest;

// This fixture does not go online, so the ledger has no table of its own to show. A refresh must
// then leave the solo building standing and its row in the save, instead of treating it as a row
// that has gone.
TEST_F(SoloRefreshTest, SoloPlayKeepsItsOwnBuildingsAfterATransition) {
    game->state["era"] = 0;
    world->map_key = "world";
    const Variant solo{
        {"uid", "build_1_1"}, {"id", "wall"}, {"era", 0},        {"pos", Variant::array({5.0, 0.0, 5.0})},
        {"rotation", 0},      {"hp", 300.0},  {"max_hp", 300.0}, {"v29_height", true}};
    game->state["structures"] = Variant::array({solo});
    // The state alone shows nothing, so the building is also put into the world by hand.
    world->add_structure(solo);
    ASSERT_EQ(world->structures.size(), 1u);
    tree.find<V9World>()->refresh_world(); // as the rift service asks once a transition is over
    EXPECT_EQ(world->structures.size(), 1u);
    EXPECT_EQ(game->state["structures"], Variant::array({solo}));
}

// ------------------------------------------------------------------------------------------- reserves

class SuppliesTest : public RefreshTest {
protected:
    // A reserve of era 0 that a zone places (the first one).
    Variant reserve;
    glm::vec3 at{0.0f};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RefreshTest::SetUp());
        // Not every reserve in the catalog gets placed, so the player is moved onto one after
        // another until a node appears. The loop stops there, which leaves the player standing at
        // the chosen reserve when the test begins. Inside the loop the name id is the catalog key
        // and hides the method id().
        for (const auto& [id, candidate] : QNV18Catalog::resources(0).items()) {
            stand_at(QNV18Catalog::vector(engine::field(candidate, "pos")));
            ledger->build_supplies(*world);
            if (ledger->supply_nodes.contains(id)) {
                reserve = candidate;
                at = QNV18Catalog::vector(engine::field(candidate, "pos"));
                break;
            }
        }
        ASSERT_TRUE(reserve.is_object()) << "no reserve of era 0 stands";
    }

    std::string id() const { return engine::text_field(reserve, "id"); }

    // Finds the reserve among the world's interactions, or null when it is not placed. The pointer
    // leads into a list that streaming changes, so the tests call this again after each step.
    const NodeEntry* entry() const {
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "id") == id()) {
                return &e;
            }
        }
        return nullptr;
    }
    // Stands east of the reserve, this far, flat.
    void away(double metres) { stand_at(at + glm::vec3(static_cast<float>(metres), 0.0f, 0.0f)); }
};

TEST_F(SuppliesTest, AReserveIsAMarkedResourceNamedForTheOnlineWorld) {
    const NodeEntry* placed = entry();
    ASSERT_NE(placed, nullptr);
    const std::string item = engine::text_field(reserve, "item");
    // The item's own id is the fallback when the game data has no name for it.
    const std::string name = engine::text_field(engine::field(game->data, "items"), item, item);
    EXPECT_EQ(engine::text_field(placed->data, "type"), "resource");
    EXPECT_EQ(engine::text_field(placed->data, "text"), "REZERVĂ ONLINE • " + name);
    EXPECT_EQ(engine::text_field(placed->data, "item"), item);
    EXPECT_EQ(engine::int_field(placed->data, "amount"), engine::int_field(reserve, "amount"));
    EXPECT_EQ(engine::int_field(placed->data, "left"), 1);
    ASSERT_NE(placed->node.get(), nullptr);
    EXPECT_TRUE(placed->node->has_meta("v18_supply"));
    // The ledger's table and the interaction must refer to one and the same node, otherwise
    // removal through one would leave the other behind.
    EXPECT_EQ(ledger->supply_nodes.at(id()).get(), placed->node.get());

    // Every era load starts again from what stands within reach: from far away nothing of it is placed.
    away(200.0);
    ledger->build_supplies(*world);
    EXPECT_FALSE(ledger->supply_nodes.contains(id()));
}

struct StreamCase {
    const char* name;
    bool shown_before;
    double metres;
    bool shown_after;
};

// Between 85 and 105 metres nothing changes, so the outcome at 100 metres depends on what stood
// before: a missing reserve stays missing and a shown one stays shown. A player walking to and fro
// across one border does not make the node come and go.
TEST_F(SuppliesTest, TheStreamAddsWithin85MetresAndTakesAwayBeyond105) {
    const std::vector<StreamCase> cases{
        {"a missing one at 84 m is added", false, 84.0, true},
        {"a missing one at 100 m waits", false, 100.0, false},
        {"a shown one at 100 m stays", true, 100.0, true},
        {"a shown one at 106 m is taken away", true, 106.0, false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // From 400 metres whatever an earlier case left is taken away. Cases that need the reserve
        // shown then walk up to it first.
        away(400.0);
        ledger->stream_supplies();
        ASSERT_EQ(entry(), nullptr) << "far away, nothing of it stands";
        if (c.shown_before) {
            away(0.0);
            ledger->stream_supplies();
        }
        ASSERT_EQ(entry() != nullptr, c.shown_before);
        // Remembered as a bare pointer to compare identity: a reserve that stays must keep its
        // node, and one that goes must have its node queued for deletion.
        const engine::Node* before = c.shown_before ? entry()->node.get() : nullptr;
        away(c.metres);
        ledger->stream_supplies();
        EXPECT_EQ(ledger->supply_nodes.contains(id()), c.shown_after);
        EXPECT_EQ(entry() != nullptr, c.shown_after);
        if (c.shown_before && c.shown_after && entry() != nullptr) {
            EXPECT_EQ(entry()->node.get(), before) << "the node that stood stays";
        }
        if (c.shown_before && !c.shown_after) {
            EXPECT_TRUE(before->is_queued_for_deletion());
        }
    }
}

// A gathered reserve keeps its place in the world but has nothing left and cannot be seen. The
// player still stands on it from SetUp, so it would be the nearest thing if hidden reserves were
// offered.
TEST_F(SuppliesTest, AGatheredReserveIsHiddenUntilItRegrows) {
    // The table of gathered reserves holds seconds, while the clock gives milliseconds.
    const int64_t now = tree.clock().unix_time_ms() / 1000;
    take(Variant::object(), Variant{{id(), now + 300}});
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(engine::int_field(entry()->data, "left"), 0);
    EXPECT_FALSE(entry()->node->is_visible());
    world->find_nearest();
    EXPECT_NE(engine::text_field(world->nearest, "id"), id()) << "a hidden reserve is not offered";

    // A regrow time equal to the present second already counts as passed, so the next stream pass
    // shows the reserve again with 1 left.
    ledger->gathered[id()] = now;
    ledger->stream_supplies();
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(engine::int_field(entry()->data, "left"), 1);
    EXPECT_TRUE(entry()->node->is_visible());
}

} // namespace
