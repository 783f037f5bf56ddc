// Quiet saves asked for by play (a kill, a placed piece, a storage move): none holds the frame, the next
// frame tick hands the newest state to the autosave's worker, many requests become one write, and a quit
// or a load never loses one.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/root/singletons.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;
using engine::WriteVerifiedStep;
using testing_env::read_text;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Counts the finished writes of the save file and the thread of each; can hold a write until let go.
struct Writes {
    // Guards both `open` and `threads`, since the hook runs on whichever thread writes while the
    // test thread sets the gate and reads the count.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    std::vector<std::thread::id> threads;

    // The returned hook captures `this`, so a Game must not keep it longer than this object lives.
    engine::WriteVerifiedFaults faults() {
        return {[this](WriteVerifiedStep step) {
            std::unique_lock lock(mutex);
            // The wait blocks the writing thread itself. With the gate shut, a synchronous save on
            // the test thread would hang, because that same thread is the one that reopens it.
            changed.wait(lock, [this] { return open; });
            // Recording at this one step gives one entry per write, however many steps call the
            // hook.
            if (step == WriteVerifiedStep::BeforeMove) {
                threads.push_back(std::this_thread::get_id());
            }
            return true;
        }};
    }
    void set_open(bool value) {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return threads.size();
    }
};

class QuietSaveTest : public ::testing::Test {
protected:
    // Declared before the tree so that it is destroyed after it, and a save made while the tree
    // goes down still has its directory.
    testing_env::UserDir user_dir;
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    Game* game = nullptr;
    Writes writes;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }

    // A started game whose save holds no coins, its writes counted from here.
    void start() {
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        ASSERT_TRUE(game->new_game());
        game->state["coins"] = 0;
        // Puts a known 0 on disk. The hook goes in only after this, so neither this save nor
        // anything `new_game` writes is counted. A repeated `start()` does not reset the count.
        ASSERT_TRUE(game->save_game(false));
        game->save_faults = writes.faults();
    }
    // Opening the gate first frees a worker still held when a test ended early. The hook is then
    // removed because `writes` is declared last and so destroyed before the tree, whose teardown
    // can still save.
    void TearDown() override {
        writes.set_open(true);
        if (game != nullptr) {
            game->save_faults = {};
        }
    }

    // One frame, then what the worker posts taken on the main thread until no write runs.
    void frame() {
        tree->step(FRAME);
        while (game->autosave_running()) {
            tree->main_queue().drain();
            std::this_thread::yield();
        }
    }

    // A missing coins field reads as -1, which can't be mistaken for the 0 that `start()` saves.
    int64_t coins_on_disk() const {
        const Variant saved = engine::parse_json_or(read_text(user_dir.file(Game::SAVE)), Variant());
        return engine::int_field(engine::field(saved, "state"), "coins", -1);
    }
};

TEST_F(QuietSaveTest, ARequestWritesNothingUntilTheNextTickAndThenWritesOnTheWorker) {
    game->state["coins"] = 7;
    game->request_save();
    EXPECT_EQ(writes.count(), 0u);
    EXPECT_EQ(coins_on_disk(), 0);
    EXPECT_TRUE(game->save_requested());

    frame();
    ASSERT_EQ(writes.count(), 1u);
    EXPECT_NE(writes.threads[0], std::this_thread::get_id());
    EXPECT_EQ(coins_on_disk(), 7);
    EXPECT_FALSE(game->save_requested());
    frame();
    EXPECT_EQ(writes.count(), 1u) << "a request is written once";
}

TEST_F(QuietSaveTest, RequestsInOneFrameOrDuringARunningWriteBecomeOneWriteOfTheNewestState) {
    for (int coins : {1, 2, 3}) {
        game->state["coins"] = coins;
        game->request_save();
    }
    frame();
    EXPECT_EQ(writes.count(), 1u);
    EXPECT_EQ(coins_on_disk(), 3);

    // With the gate shut, the worker stays inside the write holding 4 while the ticks below ask
    // for 5 and then 6.
    writes.set_open(false);
    game->state["coins"] = 4;
    game->request_save();
    tree->step(FRAME);
    ASSERT_TRUE(game->autosave_running());
    for (int coins : {5, 6}) {
        game->state["coins"] = coins;
        game->request_save();
        tree->step(FRAME);
    }
    writes.set_open(true);
    // Completes only the held write: the count goes from 1 to 2 and the disk shows 4. The state
    // with 6 stays pending until the next frame.
    game->finish_autosave();
    EXPECT_EQ(writes.count(), 2u);
    EXPECT_EQ(coins_on_disk(), 4);
    frame();
    EXPECT_EQ(writes.count(), 3u) << "the two requests made during the write are one write";
    EXPECT_EQ(coins_on_disk(), 6);
    frame();
    EXPECT_EQ(writes.count(), 3u);
}

TEST_F(QuietSaveTest, AnyWriteOfTheStateTakesAPendingRequestOver) {
    struct Case {
        const char* name;
        void (*write)(Game&);
    };
    const std::vector<Case> cases{
        {"a synchronous save", [](Game& g) { EXPECT_TRUE(g.save_game(false)); }},
        {"the tick's autosave", [](Game& g) { g.autosave(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count runs on across the cases, so each one is measured from its own start.
        const size_t before = writes.count();
        game->state["coins"] = 11;
        game->request_save();
        c.write(*game);
        frame();
        // A request left over from the first frame would show up here as a second write.
        frame();
        EXPECT_EQ(writes.count(), before + 1);
        EXPECT_EQ(coins_on_disk(), 11);
    }
}

TEST_F(QuietSaveTest, ARequestIsWrittenWhileTheGameIsPausedAndNotBeforeAGameStarts) {
    game->paused = true;
    game->state["coins"] = 21;
    game->request_save();
    frame();
    EXPECT_EQ(writes.count(), 1u);
    EXPECT_EQ(coins_on_disk(), 21);

    game->paused = false;
    // Without a started game the request is dropped rather than kept for later, so the disk stays
    // at 21.
    game->started = false;
    game->state["coins"] = 22;
    game->request_save();
    EXPECT_FALSE(game->save_requested());
    frame();
    EXPECT_EQ(writes.count(), 1u);
    EXPECT_EQ(coins_on_disk(), 21);
}

TEST_F(QuietSaveTest, ALoadReadsBackWhatAPendingRequestKeeps) {
    game->state["coins"] = 31;
    game->request_save();
    // Changed after the request and with no new one. Reading back 32 shows that the load first
    // writes the state as it is now, not as it was when requested; skipping that write would bring
    // back 0.
    game->state["coins"] = 32;
    ASSERT_TRUE(game->load_game());
    EXPECT_EQ(engine::int_field(game->state, "coins"), 32);
    EXPECT_EQ(writes.count(), 1u);
}

TEST_F(QuietSaveTest, QuittingWritesAPendingRequestAtOnceAfterTheRunningWrite) {
    struct Case {
        const char* name;
        bool write_running;
    };
    for (const Case c : {Case{"nothing running", false}, Case{"a write running", true}}) {
        SCOPED_TRACE(c.name);
        const size_t before = writes.count();
        if (c.write_running) {
            game->state["coins"] = 40;
            game->autosave();
            ASSERT_TRUE(game->autosave_running());
        }
        game->state["coins"] = 41;
        game->request_save();
        // The tree goes before another frame runs.
        tree.reset();
        // The tree's teardown ends the game, so the pointer is cleared in case `start()` fails and
        // TearDown checks it.
        game = nullptr;
        // With a write running, the one carrying 40 and the pending one carrying 41 both count;
        // otherwise only the latter does.
        EXPECT_EQ(writes.count(), before + (c.write_running ? 2u : 1u));
        EXPECT_EQ(coins_on_disk(), 41);
        tree = std::make_unique<engine::SceneTree>();
        // Saves 0 coins again, so the 41 left by the first case can't satisfy the second.
        ASSERT_NO_FATAL_FAILURE(start());
    }
}

} // namespace
