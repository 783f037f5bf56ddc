// Coroutine tasks: waits on frames, physics steps, seconds, signals and sub-tasks, and owner lifetime.
#include <gtest/gtest.h>

#include "engine/core/task.h"

using namespace engine;

namespace {

Task<int> add_after_frame(SceneTree& tree, int a, int b) {
    co_await next_frame(tree);
    co_return a + b;
}

Task<void> script(SceneTree& tree, Signal<int, std::string>& sig, std::vector<std::string>& log) {
    log.push_back("start");
    co_await next_frame(tree);
    log.push_back("frame");
    co_await next_physics_step(tree);
    log.push_back("physics");
    co_await seconds(tree, 0.5);
    log.push_back("seconds");
    const int sum = co_await add_after_frame(tree, 2, 3);
    log.push_back("sum " + std::to_string(sum));
    auto [n, text] = co_await wait_for(sig);
    log.push_back("signal " + std::to_string(n) + " " + text);
}

Task<void> count_frames(SceneTree& tree, int& frames) {
    while (true) {
        co_await next_frame(tree);
        ++frames;
    }
}

} // namespace

TEST(Task, RunsThroughEveryKindOfWaitInOrder) {
    SceneTree tree;
    Signal<int, std::string> sig;
    std::vector<std::string> log;
    spawn(tree, nullptr, script(tree, sig, log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    tree.step(0.001); // no physics step yet: the accumulator holds 1 ms
    EXPECT_EQ(log.back(), "frame");
    tree.step(1.0 / 60);
    EXPECT_EQ(log.back(), "physics");
    tree.step(0.3);
    EXPECT_EQ(log.back(), "physics");
    tree.step(0.3);
    EXPECT_EQ(log.back(), "seconds");
    tree.step(0.0);
    EXPECT_EQ(log.back(), "sum 5");
    sig.emit(7, "gata");
    EXPECT_EQ(log.back(), "signal 7 gata");
    tree.step(0.0);
    EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST(Task, DroppedWhenItsOwnerIsFreed) {
    SceneTree tree;
    auto* owner = tree.root()->add_new<Node>("owner");
    int frames = 0;
    spawn(tree, owner, count_frames(tree, frames));
    tree.step(0.0);
    tree.step(0.0);
    EXPECT_EQ(frames, 2);
    owner->queue_free();
    tree.step(0.0); // resumed once more in the frame the owner is freed at its end
    tree.step(0.0);
    tree.step(0.0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(tree.running_tasks(), 0u);
}

TEST(Task, SignalAfterOwnerFreedDoesNotResume) {
    SceneTree tree;
    auto* owner = tree.root()->add_new<Node>("owner");
    Signal<int, std::string> sig;
    std::vector<std::string> log;
    auto quick = [](Signal<int, std::string>& s, std::vector<std::string>& l) -> Task<void> {
        co_await wait_for(s);
        l.push_back("resumed");
    };
    spawn(tree, owner, quick(sig, log));
    owner->queue_free();
    tree.step(0.0);
    sig.emit(1, "x");
    EXPECT_TRUE(log.empty());
}

TEST(Task, OwnerFreedByAnEarlierSlotOfTheAwaitedSignalStopsTheTask) {
    // The slot that frees the owner runs first, in the same emission that would resume the task; the signal
    // is elsewhere, or the owner's own and freed with it.
    class Emitter : public Node {
    public:
        using Node::Node;
        Signal<int> poked;
    };
    auto waits = [](Signal<int>& signal, std::vector<std::string>& log) -> Task<void> {
        co_await wait_for(signal);
        log.push_back("resumed");
    };
    for (const bool owners_signal : {false, true}) {
        SCOPED_TRACE(owners_signal ? "the owner's signal" : "a signal elsewhere");
        SceneTree tree;
        Signal<int> elsewhere;
        auto* owner = tree.root()->add_new<Emitter>("owner");
        Signal<int>& signal = owners_signal ? owner->poked : elsewhere;
        std::vector<std::string> log;
        int later_slots = 0;
        signal.connect([&](int) { tree.root()->remove_child(owner); });
        spawn(tree, owner, waits(signal, log));
        signal.connect([&](int) { ++later_slots; });
        signal.emit(1);
        EXPECT_TRUE(log.empty());
        // A freed signal ends its emit at once; one elsewhere goes on to its other slots.
        EXPECT_EQ(later_slots, owners_signal ? 0 : 1);
        tree.step(0.0);
        EXPECT_EQ(tree.running_tasks(), 0u);
        if (!owners_signal) {
            elsewhere.emit(2);
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST(Task, TreeDestroyedWithWaitingTasksIsClean) {
    Signal<int, std::string> sig;
    std::vector<std::string> log;
    {
        SceneTree tree;
        spawn(tree, nullptr, script(tree, sig, log));
        int frames = 0;
        spawn(tree, nullptr, count_frames(tree, frames));
    }
    sig.emit(1, "late"); // the waiting task belonged to a tree that is gone
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
}
