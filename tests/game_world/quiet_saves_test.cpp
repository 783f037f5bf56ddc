// The solo world's actions that keep lasting progress without holding the frame: each asks for a quiet save,
// the press itself leaves the file as it was, and the next frame tick writes the change through the
// autosave's worker.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

// Actions are run against a real save file, which is read before the action, after it and after
// one frame. A table supplies the starting state, the action and the state key it changes, and one
// loop takes all the cases through the same sequence. The file and the state in memory are
// compared on that key, so a case fails if the action has no effect, writes too early or is not
// written by the tick. A separate test covers travel, where the write has to be finished when the
// call returns.
constexpr double FRAME = 1.0 / 60.0;

class QuietSavesTest : public testing_env::PlayingWorldTest {
protected:
    QNPlayer* player = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        game->state["era"] = 0;
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        // With the player's own processing off, the frame steps below do not run its movement or
        // per-frame logic, so the state changes come from the action under test.
        player->set_physics_process(false);
        player->set_process(false);
        player->set_global_position({0.0f, 1.0f, 0.0f});
    }

    Variant& inventory() { return records::object_at(game->state, "inventory"); }
    // Reads the file afresh on each call. Text that does not parse falls back to a null Variant,
    // so a broken save shows up as a failed comparison.
    Variant saved_state() const {
        const Variant file = engine::parse_json_or(testing_env::read_text(records::solo_save_path()), Variant());
        return engine::field(file, "state");
    }
    // The bag lies half a unit from where SetUp puts the player and holds a single stack of three
    // wood, so taking that one entry also takes its last item.
    static Variant bag(const std::string& id) {
        return Variant{{"id", id},
                       {"era", 0},
                       {"pos", {0.5, 0.0, 0.0}},
                       {"rarity", "Common"},
                       {"name", "Raptor"},
                       {"items", {{"wood", 3}}},
                       {"gear", Variant::array()}};
    }
    // A damaged piece beside the player, in the save and buil
    void damaged_piece() {
        const Variant row{{"id", "wall"},    {"era", 0},    {"pos", {0.0, 0.0, -3.0}}, {"rotation", 0},
                          {"uid", "wall_1"}, {"hp", 100.0}, {"max_hp", 300.0}};
        // The same row goes into the save records and into the world, so that the built piece and
        // its record share the uid and the hit points, here 100 of 300.
        records::list_at(game->state, "structures").push_back(row);
        world->add_structure(row);
    }
};

TEST_F(QuietSavesTest, EachActionAsksForAQuietSaveThatTheNextTickWrites) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> act;
        const char* kept; // the save state's key the action changes
    };
    const std::vector<Case> cases = {
        {"dropping an item", [this] { inventory()["stone"] = 2; }, [this] { world->drop_item("stone"); }, "drops"},
        {"taking a bag whole", [this] { game->state["loot"] = Variant::array({bag("b")}); },
         [this] { EXPECT_TRUE(world->collect_loot("b")); }, "loot"},
        {"taking one entry of a bag", [this] { game->state["loot"] = Variant::array({bag("b")}); },
         [this] { EXPECT_TRUE(world->collect_one("b", "wood")); }, "loot"},
        {"moving one item into a box", [this] { inventory()["wood"] = 5; },
         [this] { EXPECT_TRUE(world->storage_transfer_item("c", "wood", 2, true)); }, "storage"},
        {"emptying the materials into a box", [this] { inventory()["wood"] = 5; },
         [this] { world->storage_transfer("c", true); }, "storage"},
        {"repairing a piece",
         [this] {
             damaged_piece();
             inventory()["wood"] = 10;
             inventory()["stone"] = 10;
         },
         [this] { EXPECT_TRUE(world->repair_nearest()); }, "structures"},
        {"removing a piece", [this] { damaged_piece(); }, [this] { world->remove_building(); }, "structures"},
        {"defeating a creature", [] {}, [this] { game->defeated("raptor_1", "raptor"); }, "dead"},
        {"standing up after a knock-down", [this] { game->state["hp"] = 0.0; }, [this] { player->respawn(); }, "hp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->reset();
        game->state["era"] = 0;
        // Both storage cases name box "c", so it has to exist, empty, before the action runs.
        game->state["storage"] = {{"c", Variant::object()}};
        c.arrange();
        // The baseline is written after the arrangement, so the file already holds the bag, the
        // materials or the damaged piece, and a later difference comes from the action alone.
        ASSERT_TRUE(game->save_game(false));
        const std::string before = testing_env::read_text(records::solo_save_path());

        c.act();
        EXPECT_EQ(testing_env::read_text(records::solo_save_path()), before) << "the press writes nothing";
        EXPECT_TRUE(game->save_requested());
        // Guards the last check: if the action left the key alone, file and state would already
        // agree and the final comparison would prove nothing.
        ASSERT_NE(game->state[c.kept], engine::field(saved_state(), c.kept)) << "the action changed nothing";

        tree.step(FRAME);
        // The autosave has to be finished before the file is read, or the comparison could run
        // against the old contents.
        game->finish_autosave();
        EXPECT_FALSE(game->save_requested());
        EXPECT_EQ(engine::field(saved_state(), c.kept), game->state[c.kept]);
    }
}

TEST_F(QuietSavesTest, ARiftTransferWritesAPendingQuietSaveWithItsDepartureBeforeItRuns) {
    game->state["discovered_rifts"] = Variant::array({0, 1, 2, 3, 4, 5});
    game->state["coins"] = 78;
    game->request_save();
    ASSERT_TRUE(game->travel(3));
    // No frame is stepped between the request and this read, so the coins can only have reached
    // the file through the travel call itself.
    EXPECT_EQ(engine::int_field(saved_state(), "coins"), 78) << "on disk as the call returns";
    EXPECT_FALSE(game->save_requested()) << "nothing is left to write during the transfer";
}

} // namespace
