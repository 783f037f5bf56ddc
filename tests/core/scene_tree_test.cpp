// Scene tree: node lifecycle, frame order, physics steps, pause modes, deferred calls and frees.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"

using namespace engine;

namespace {

// Records its callbacks into a shared log.
class Probe : public Node {
public:
    // All probes of a test share one vector, so it records the order between nodes and not just
    // within one. Physics steps and inputs are counted without being logged, which keeps them out
    // of the order comparisons.
    Probe(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log_(log) {}
    int processed = 0;
    int physics = 0;
    int inputs = 0;

protected:
    void _enter_tree() override { log_->push_back("enter " + name); }
    void _ready() override { log_->push_back("ready " + name); }
    void _exit_tree() override { log_->push_back("exit " + name); }
    void _process(double) override {
        ++processed;
        log_->push_back("process " + name);
    }
    void _physics_process(double) override { ++physics; }
    void _input(const InputEvent&) override { ++inputs; }

private:
    // Not owned. It must outlive the probe, because leaving the tree at teardown still appends to
    // it.
    std::vector<std::string>* log_;
};

} // namespace

TEST(SceneTree, TheCurrentTreeIsNeverOneThatIsGone) {
    // The test relies on no other tree being alive when it starts.
    ASSERT_EQ(SceneTree::current(), nullptr);
    {
        auto first = std::make_unique<SceneTree>();
        auto second = std::make_unique<SceneTree>();
        EXPECT_EQ(SceneTree::current(), second.get());
        first.reset(); // freed out of the order they were made in
        EXPECT_EQ(SceneTree::current(), second.get());
        second.reset();
        EXPECT_EQ(SceneTree::current(), nullptr);
    }
    {
        auto first = std::make_unique<SceneTree>();
        auto second = std::make_unique<SceneTree>();
        second.reset();
        // With the newest tree gone, the one made before it becomes current again.
        EXPECT_EQ(SceneTree::current(), first.get());
        auto third = std::make_unique<SceneTree>();
        {
            SceneTree::Scope scope(*first);
            EXPECT_EQ(SceneTree::current(), first.get());
            third.reset(); // the tree the scope would give back goes while it is open
        }
        // The scope has closed and its previous tree no longer exists, so the surviving tree must
        // be current rather than a dangling pointer.
        EXPECT_EQ(SceneTree::current(), first.get());
    }
    EXPECT_EQ(SceneTree::current(), nullptr);
}

TEST(SceneTree, EnterParentFirstReadyChildrenFirstExitChildrenFirst) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto parent = std::make_unique<Probe>("p", &log);
    // The child is attached while the parent is still outside the tree, so neither gets a callback
    // until the parent is added below.
    parent->add_new<Probe>("c", &log);
    Node* p = tree.root()->add_child(std::move(parent));
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "enter c", "ready c", "ready p"}));
    log.clear();
    // Removal hands ownership back, which keeps the node alive for the check after it.
    auto removed = tree.root()->remove_child(p);
    EXPECT_EQ(log, (std::vector<std::string>{"exit c", "exit p"}));
    EXPECT_FALSE(removed->is_inside_tree());
}

TEST(SceneTree, QueueFreeWaitsForFrameEndAndClearsRefs) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto* probe = tree.root()->add_new<Probe>("a", &log);
    // A reference that can tell when its node is gone, unlike the raw pointer, which must not be
    // used after the step.
    NodeRef<Probe> ref(probe);
    probe->queue_free();
    EXPECT_TRUE(ref);
    tree.step(1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(tree.root()->get_child_count(), 0u);
}

TEST(SceneTree, TiedConnectionDropsWithNode) {
    SceneTree tree;
    Signal<int> sig;
    int seen = 0;
    auto* node = tree.root()->add_new<Node>("n");
    // The connection is bound to the node's life, so nobody has to disconnect it by hand.
    sig.connect(node->life(), [&](int v) { seen += v; });
    sig.emit(2);
    node->queue_free();
    // A step of zero seconds still completes a frame, and the queued free happens at its end.
    tree.step(0.0);
    sig.emit(5);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(sig.connection_count(), 0u);
}

TEST(SceneTree, SignalSlotMayDisconnectItselfDuringEmit) {
    Signal<> sig;
    int a = 0;
    int b = 0;
    // Declared ahead of the connect call because the slot captures it by reference and reads the
    // id that is assigned once connect returns.
    Signal<>::Id first = 0;
    first = sig.connect([&] {
        ++a;
        sig.disconnect(first);
    });
    sig.connect([&] { ++b; });
    // The first slot removes itself while the list is being walked, and the second must still run
    // in this same emission: b reaches 2 over both emits, a stays at 1.
    sig.emit();
    sig.emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(SceneTree, ASlotsExceptionLeavesTheSignalWhole) {
    // An inner emit ends by a slot's exception, caught by the outer emit's slot, which then frees the
    // signal: the outer emit must still learn of that and stop before the next slot.
    auto sig = std::make_unique<Signal<int>>();
    int later = 0;
    sig->connect([&](int depth) {
        // Traced: emit(0) enters this slot, which calls emit(1). There this slot does nothing and
        // the second one throws. The exception is caught here, the signal is freed, and control
        // returns to an emit whose signal no longer exists.
        if (depth == 0) {
            EXPECT_THROW(sig->emit(1), std::runtime_error);
            sig.reset();
        }
    });
    sig->connect([&](int depth) {
        if (depth == 1) {
            throw std::runtime_error("slot failed");
        }
        // Reached with depth 0 only if the outer emit went on after the reset, so it must stay
        // uncounted.
        ++later;
    });
    sig->emit(0);
    EXPECT_EQ(sig, nullptr);
    EXPECT_EQ(later, 0) << "the emit went on after its signal was freed";
}

TEST(SceneTree, AServiceIsMadeOnceAndThenFound) {
    SceneTree tree;
    int made = 0;
    const auto make = [&] {
        ++made;
        return std::make_unique<Node>("service");
    };
    // The first call runs the factory and places the node under the root; the second finds that
    // node and leaves the factory alone.
    Node& first = tree.service<Node>(make);
    EXPECT_EQ(&tree.service<Node>(make), &first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(tree.find<Node>(), &first);
    EXPECT_EQ(first.get_parent(), tree.root());
}

// A service made from its tree, to tell which tree made it.
class TreeService : public Node {
public:
    explicit TreeService(SceneTree& tree) : made_by(&tree) {}
    SceneTree* made_by;
};

class Counted : public Node {
public:
    Counted() { ++made; }
    // Counts constructions across the whole process, so a test that reads it has to reset it
    // first.
    static inline int made = 0;
};

TEST(SceneTree, FindIsNullUntilServiceMakesOneThatStaysTheSame) {
    SceneTree tree;
    Counted::made = 0;
    // Never added to a tree, so lookups that start from it have nowhere to search.
    const Node outside;
    EXPECT_EQ(tree.find<Counted>(), nullptr);
    EXPECT_EQ(find<Counted>(tree.root()->get_tree()), nullptr);
    EXPECT_EQ(find<Counted>(static_cast<const SceneTree*>(nullptr)), nullptr);
    EXPECT_EQ(find<Counted>(outside), nullptr);
    // This form returns a pointer, because there may be no tree to hold the service; the tree's
    // own method returns a reference.
    EXPECT_EQ(service<Counted>(outside), nullptr) << "a node outside a tree has no service to make";

    Counted& made = tree.service<Counted>();
    EXPECT_EQ(&tree.service<Counted>(), &made);
    EXPECT_EQ(service<Counted>(*tree.root()), &made);
    EXPECT_EQ(Counted::made, 1);
    EXPECT_EQ(tree.find<Counted>(), &made);
    EXPECT_EQ(find<Counted>(*tree.root()), &made);
    EXPECT_EQ(find<Counted>(&tree), &made);
    EXPECT_EQ(made.get_parent(), tree.root());
}

TEST(SceneTree, AServiceThatTakesItsTreeIsMadeFromIt) {
    SceneTree first;
    SceneTree second;
    EXPECT_EQ(first.service<TreeService>().made_by, &first);
    EXPECT_EQ(second.service<TreeService>().made_by, &second);
    // Pins the second tree as current for the rest of the test, so the lookup without arguments
    // has a definite answer.
    const SceneTree::Scope current(second);
    EXPECT_EQ(find<TreeService>(), second.find<TreeService>()) << "the no-argument form reads the current tree";
}

TEST(SceneTree, PhysicsRunsAtSixtyHertzWithAccumulator) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto* probe = tree.root()->add_new<Probe>("a", &log);
    probe->set_physics_process(true);
    probe->set_process(true);
    // The physics step is 1/60 s and 0.1 s holds six of them, while _process runs once per frame
    // whatever its length: four times.
    for (int i = 0; i < 4; ++i) {
        tree.step(0.025); // 0.1 s in all: six physics steps
    }
    EXPECT_EQ(probe->physics, 6);
    EXPECT_EQ(probe->processed, 4);
    // Five seconds would be 300 physics steps; the cap bounds what one frame may run.
    tree.step(5.0); // a stall is capped, not replayed
    EXPECT_EQ(probe->physics, 6 + SceneTree::MAX_PHYSICS_STEPS_PER_FRAME);
}

TEST(SceneTree, AStallIsNotCaughtUpInTheFramesAfterIt) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto* probe = tree.root()->add_new<Probe>("a", &log);
    probe->set_physics_process(true);
    tree.step(5.0);
    ASSERT_EQ(probe->physics, SceneTree::MAX_PHYSICS_STEPS_PER_FRAME);
    // Adds no time, so any physics step that runs now could come only from time left over by the
    // stall.
    tree.step(0.0);
    EXPECT_LE(probe->physics, SceneTree::MAX_PHYSICS_STEPS_PER_FRAME + 1) << "at most the step in progress";
    const int after = probe->physics;
    tree.step(0.0);
    tree.step(0.0);
    EXPECT_EQ(probe->physics, after);
}

TEST(SceneTree, ATimerDueInAFrameResumesInThatFrame) {
    struct Case {
        const char* name;
        double wait;
        double dt;
        int frames; // the frame the wait ends in
    };
    // In floating point six sixtieths add up to slightly less than 0.1, so an exact comparison
    // would resume one frame late. The other two rows come out at or just above their wait: 2 *
    // 0.25 and 3 * 0.1.
    const Case cases[] = {
        {.name = "halves", .wait = 0.5, .dt = 0.25, .frames = 2},
        {.name = "sixtieths that sum short of the wait", .wait = 0.1, .dt = 1.0 / 60.0, .frames = 6},
        {.name = "tenths", .wait = 0.3, .dt = 0.1, .frames = 3},
    };
    // The lambda captures nothing and takes its state as parameters: a coroutine keeps its
    // parameters in its own frame, but would reach captures through the lambda object.
    auto wait = [](SceneTree& tree, double s, bool& done) -> Task<void> {
        co_await seconds(tree, s);
        done = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTree tree;
        bool done = false;
        spawn(tree, nullptr, wait(tree, c.wait, done));
        // Runs one frame fewer than the wait needs, so both sides of the due moment are checked.
        for (int frame = 1; frame < c.frames; ++frame) {
            tree.step(c.dt);
        }
        EXPECT_FALSE(done) << "not before it is due";
        tree.step(c.dt);
        EXPECT_TRUE(done);
    }
}

TEST(SceneTree, PauseModesAndPriority) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto* pausable = tree.root()->add_new<Probe>("pausable", &log);
    auto* always = tree.root()->add_new<Probe>("always", &log);
    auto* subtree = tree.root()->add_new<Node>("off");
    // Sets no mode of its own; it is silenced by the Disabled mode of its parent.
    auto* inner = subtree->add_new<Probe>("inner", &log);
    for (Probe* p : {pausable, always, inner}) {
        p->set_process(true);
    }
    always->set_process_mode(ProcessMode::Always);
    // Lower priorities run first, so this node goes ahead of "pausable" although it was added
    // after it.
    always->set_process_priority(-100);
    subtree->set_process_mode(ProcessMode::Disabled);
    // Drops the enter and ready lines, so that only the frame's own entries are compared.
    log.clear();
    tree.step(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"process always", "process pausable"}));
    // "pausable" keeps the default mode and stops with the tree, while Always keeps running.
    tree.paused = true;
    log.clear();
    tree.step(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"process always"}));
    EXPECT_EQ(inner->processed, 0);
}

TEST(SceneTree, DeferredCallsRunAtFrameEndAndSkipFreedNodes) {
    SceneTree tree;
    auto* node = tree.root()->add_new<Node>("n");
    auto* gone = tree.root()->add_new<Node>("g");
    std::vector<int> order;
    node->call_deferred([&] {
        order.push_back(1);
        // A call deferred from inside a deferred call still runs at the end of the same frame: 2
        // follows 1 in the first step.
        tree.call_deferred([&] { order.push_back(2); });
    });
    gone->call_deferred([&] { order.push_back(99); });
    tree.root()->remove_child(gone); // destroyed before the frame ends
    // Idle calls run one per frame here, after the deferred ones: 3 in the first step and 4 in the
    // second.
    tree.call_idle([&] { order.push_back(3); });
    tree.call_idle([&] { order.push_back(4); });
    EXPECT_TRUE(order.empty());
    tree.step(0.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    tree.step(0.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SceneTree, InputReachesNodesThatAskForIt) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs exits
    SceneTree tree;
    auto* listening = tree.root()->add_new<Probe>("l", &log);
    auto* deaf = tree.root()->add_new<Probe>("d", &log);
    // Input is opt-in: the other probe overrides the same callback but never asks, so its count
    // stays 0.
    listening->set_process_input(true);
    tree.push_input(InputEvent{});
    tree.step(0.0);
    EXPECT_EQ(listening->inputs, 1);
    EXPECT_EQ(deaf->inputs, 0);
}

TEST(SceneTree, AutoloadsAndPaths) {
    SceneTree tree;
    auto* service = tree.add_autoload(std::make_unique<Node>("Service"));
    EXPECT_EQ(tree.find<Node>(), service);
    auto* scene = tree.set_main_scene(std::make_unique<Node>("Main"));
    // add_new returns the node it made, so the chain nests "b" inside "a" and leaf is the inner
    // one.
    auto* leaf = scene->add_new<Node>("a")->add_new<Node>("b");
    EXPECT_EQ(tree.root()->get_node("Main/a/b"), leaf);
    // A leading slash starts at the top of the tree, whichever node is asked.
    EXPECT_EQ(leaf->get_node("/root/Service"), service);
    // Up from "b" to "a", then from "a" to "Main".
    EXPECT_EQ(leaf->get_node("../.."), scene);
    EXPECT_EQ(scene->find_child("b"), leaf);
    // The false argument limits the search to direct children, and "b" is a grandchild.
    EXPECT_EQ(scene->find_child("b", false), nullptr);
}

TEST(SceneTree, RunQuitsWithCodeAndHonoursFrameCap) {
    // Shared with the tree, so the test can read the elapsed time after run returns.
    auto clock = std::make_shared<ManualClock>();
    SceneTree tree({.user_args = {"--server"}, .headless = true, .clock = clock});
    EXPECT_TRUE(tree.has_user_arg("--server"));
    int frames = 0;
    struct Counter : Node {
        int* frames;
        explicit Counter(int* f) : frames(f) { set_process(true); }
        void _process(double) override {
            // Quitting on the tenth frame ends run, and the code given here becomes its return
            // value.
            if (++*frames == 10) {
                get_tree()->quit(3);
            }
        }
    };
    tree.root()->add_new<Counter>(&frames);
    tree.set_max_fps(60);
    // The total checked below is made of frame-cap waits alone, so the 8000 passed here must not
    // lengthen a frame.
    tree.set_low_processor_mode(true, 8000);
    EXPECT_EQ(tree.run(), 3);
    EXPECT_EQ(frames, 10);
    // Nine full waits of 1/60 s between ten frames on a clock that only moves when slept on.
    EXPECT_EQ(clock->ticks_usec(), 9 * 16666);
}

TEST(SceneTree, NodeAddedAndRemovedReportEveryNodeOfASubtree) {
    std::vector<std::string> seen; // outlives the tree, whose teardown still reports removals
    SceneTree tree;
    tree.node_added.connect([&](Node* n) { seen.push_back("+" + n->name); });
    tree.node_removed.connect([&](Node* n) { seen.push_back("-" + n->name); });
    auto menu = std::make_unique<Node>("menu");
    // "icon" goes inside "title", giving a subtree three levels deep that is reported parent first
    // when it enters.
    menu->add_new<Node>("title")->add_new<Node>("icon");
    Node* added = tree.root()->add_child(std::move(menu));
    // Added to a node that is already inside the tree, so it is reported at once and by itself.
    added->add_new<Node>("late");
    EXPECT_EQ(seen, (std::vector<std::string>{"+menu", "+title", "+icon", "+late"}));
    seen.clear();

    // Outside the tree nothing is reported.
    auto loose = std::make_unique<Node>("loose");
    // The same kind of nesting, but under a node that was never added to the tree.
    loose->add_new<Node>("inner");
    EXPECT_TRUE(seen.empty());

    added->queue_free();
    tree.step(1.0 / 60.0);
    // The reverse of entering: the last child goes first and each node leaves after its own
    // children, so "late" precedes the "title" branch and "menu" comes last.
    EXPECT_EQ(seen, (std::vector<std::string>{"-late", "-icon", "-title", "-menu"}));
}
