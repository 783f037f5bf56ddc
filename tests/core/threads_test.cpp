// Main-thread queue, background worker and the log sink across threads.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/threads.h"

using namespace engine;

// Checks how closures cross threads: a Worker runs jobs off the main thread, the jobs post their
// results to a queue, and those results run when the queue is drained, here by SceneTree::step.
// Waiting for the worker to go idle comes before reading what its jobs wrote. The log test instead
// sends lines from four threads into one shared sink.
TEST(Threads, WorkerRunsJobsInOrderOffTheMainThreadAndResultsArriveWhenTheTreeSteps) {
    SceneTree tree;
    Worker worker;
    const auto main_id = std::this_thread::get_id();
    std::vector<int> delivered;
    std::atomic<bool> off_main{true};
    for (int i = 0; i < 20; ++i) {
        worker.run([&, i] {
            if (std::this_thread::get_id() == main_id) {
                off_main = false;
            }
            // i is copied because the loop variable is gone by the time the closure runs;
            // delivered can be a plain vector because only the draining thread touches it.
            tree.main_queue().post([&delivered, i] { delivered.push_back(i); });
        });
    }
    worker.wait_idle();
    EXPECT_FALSE(worker.busy());
    EXPECT_TRUE(off_main);
    EXPECT_TRUE(delivered.empty()); // nothing runs on the main thread until the frame
    tree.step(0.0);
    ASSERT_EQ(delivered.size(), 20u);
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
}

TEST(Threads, ClosuresPostedWhileDrainingWaitForTheNextDrain) {
    MainQueue queue;
    int runs = 0;
    queue.post([&] {
        ++runs;
        queue.post([&] { ++runs; });
    });
    // The outer closure counts as the one run, and the closure it posted stays pending.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.pending(), 1u);
    queue.drain();
    EXPECT_EQ(runs, 2);
}

TEST(Threads, WorkerDestructionFinishesQueuedJobs) {
    std::atomic<int> done{0};
    {
        // The inner scope destroys the worker before done is read.
        Worker worker;
        for (int i = 0; i < 5; ++i) {
            worker.run([&] { ++done; });
        }
    }
    EXPECT_EQ(done, 5);
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
    std::vector<std::string> lines;
    set_log_sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                log_info("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // The sink refers to the local vector, so it is removed before that vector goes away.
    set_log_sink({});
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines) {
        EXPECT_TRUE(line.starts_with("thread ")) << line;
    }
}
