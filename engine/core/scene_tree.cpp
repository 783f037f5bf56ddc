// The scene tree and its frame loop.
#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/task.h"

namespace engine {

namespace {
thread_local SceneTree* current_tree = nullptr;
// The trees alive on this thread form a list through their own links, newest first: when the current one
// goes, the newest survivor takes over, so current() never names a tree that is gone, whatever order trees
// are freed in. A plain pointer, so it outlives every tree, static ones included.
thread_local SceneTree* newest_tree = nullptr;
constexpr double PHYSICS_DT = 1.0 / SceneTree::PHYSICS_TICKS_PER_SECOND;
// Deferred calls that keep deferring more calls stop after this many rounds in one frame.
constexpr int MAX_DEFERRED_ROUNDS = 64;
} // namespace

SceneTree::SceneTree(SceneTreeOptions options) : options_(std::move(options)) {
    if (!options_.clock) {
        options_.clock = std::make_shared<SystemClock>();
    }
    older_tree_ = newest_tree;
    if (older_tree_ != nullptr) {
        older_tree_->newer_tree_ = this;
    }
    newest_tree = this;
    // The latest tree built becomes current, and stays so outside any Scope until another is built
    // or this one is destroyed.
    current_tree = this;
    root_ = std::make_unique<Node>("root");
    root_->propagate_enter(this);
    root_->propagate_ready();
}

SceneTree::~SceneTree() {
    // Tasks are marked finished and their waiters dropped before the nodes leave, so none is
    // resumed by a tree being torn down.
    for (auto& task : tasks_) {
        task->finished = true;
    }
    frame_waiters_.clear();
    physics_waiters_.clear();
    timers_.clear();
    tasks_.clear();
    // Nodes exit while the tree is still linked, so is_alive() holds for it during their exit
    // callbacks.
    root_->propagate_exit();
    root_.reset();
    (newer_tree_ != nullptr ? newer_tree_->older_tree_ : newest_tree) = older_tree_;
    if (older_tree_ != nullptr) {
        older_tree_->newer_tree_ = newer_tree_;
    }
    if (current_tree == this) {
        current_tree = newest_tree;
    }
}

// Compares addresses without reading through the argument, so a pointer to a destroyed tree may be
// passed. Only trees built on the calling thread are found.
bool SceneTree::is_alive(const SceneTree* tree) {
    for (const SceneTree* live = newest_tree; live != nullptr; live = live->older_tree_) {
        if (live == tree) {
            return true;
        }
    }
    return false;
}

SceneTree* SceneTree::current() {
    return current_tree;
}

SceneTree::Scope::Scope(SceneTree& tree) : previous_(current_tree) {
    current_tree = &tree;
}

SceneTree::Scope::~Scope() {
    // The previous tree may have been destroyed while the scope was open; the newest survivor then
    // takes its place. A null previous is restored as null.
    current_tree = previous_ == nullptr || is_alive(previous_) ? previous_ : newest_tree;
}

Node* SceneTree::set_main_scene(std::unique_ptr<Node> scene) {
    if (Node* old = main_scene_.get()) {
        // Only queued, so a scene can replace itself from its own callback; until the frees are
        // flushed, both scenes may sit under the root.
        old->queue_free();
    }
    Node* raw = root_->add_child(std::move(scene));
    main_scene_.reset(raw);
    return raw;
}

bool SceneTree::has_user_arg(std::string_view arg) const {
    return std::find(options_.user_args.begin(), options_.user_args.end(), arg) != options_.user_args.end();
}

void SceneTree::quit(int exit_code) {
    // Only recorded here: run() reads the flag once the step in progress has completed.
    quit_requested_ = true;
    exit_code_ = exit_code;
}

void SceneTree::set_low_processor_mode(bool on, int64_t sleep_usec) {
    low_processor_mode_ = on;
    low_processor_sleep_usec_ = sleep_usec;
}

void SceneTree::push_input(const InputEvent& event) {
    input_queue_.push_back(event);
}

void SceneTree::call_deferred(std::function<void()> fn) {
    deferred_.push_back(std::move(fn));
}

void SceneTree::call_idle(std::function<void()> fn) {
    idle_.push_back(std::move(fn));
}

void SceneTree::node_entered(Node* node) {
    update_processing(node);
    node_added.emit(node);
}

void SceneTree::node_exiting(Node* node) {
    node_removed.emit(node);
    if (processing_.erase(node) > 0) {
        order_dirty_ = true;
    }
}

void SceneTree::update_processing(Node* node) {
    const bool wants = node->process_ || node->physics_process_ || node->process_input_;
    // A node is listed while at least one of its three flags is on. The order is rebuilt only when
    // membership really changes, so turning on a second flag costs no sort.
    const bool changed = wants ? processing_.insert(node).second : processing_.erase(node) > 0;
    order_dirty_ = order_dirty_ || changed;
}

void SceneTree::queue_free(Node* node) {
    free_queue_.emplace_back(node);
}

void SceneTree::refresh_process_order() {
    if (!order_dirty_) {
        return;
    }
    process_order_.clear();
    process_order_.assign(processing_.begin(), processing_.end());
    std::sort(process_order_.begin(), process_order_.end(), [](const Node* a, const Node* b) {
        if (a->process_priority_ != b->process_priority_) {
            return a->process_priority_ < b->process_priority_;
        }
        // Equal priorities fall back to the order of entering the tree, which keeps the sequence
        // repeatable instead of depending on the container's.
        return a->enter_sequence_ < b->enter_sequence_;
    });
    order_dirty_ = false;
}

void SceneTree::dispatch_input(const InputEvent& event) {
    refresh_process_order();
    // Callbacks may add or remove nodes, so the pass walks a copy. Membership is checked before
    // the pointer is read, since a node that left may already be freed; one that joins midway
    // waits for the next pass.
    const auto order = process_order_;
    for (Node* node : order) {
        if (processing_.contains(node) && node->process_input_ && node->can_process()) {
            node->_input(event);
        }
    }
}

void SceneTree::physics_step(double dt) {
    refresh_process_order();
    const auto order = process_order_;
    for (Node* node : order) {
        if (processing_.contains(node) && node->physics_process_ && node->can_process()) {
            node->_physics_process(dt);
        }
    }
    // Counted before the waiters resume, so a resumed task sees the number of the tick just
    // finished.
    ++physics_frames_;
    resume_waiters(physics_waiters_);
}

void SceneTree::process(double dt) {
    refresh_process_order();
    const auto order = process_order_;
    for (Node* node : order) {
        if (processing_.contains(node) && node->process_ && node->can_process()) {
            node->_process(dt);
        }
    }
    ++process_frames_;
}

void SceneTree::resume_waiters(std::vector<Waiter>& list) {
    std::vector<Waiter> due;
    // Swapped out first: a coroutine that waits again while resuming lands in the emptied list and
    // runs on the next pass, not in this loop.
    due.swap(list);
    for (auto& waiter : due) {
        if (waiter.root && (waiter.root->finished || !waiter.root->owner_alive())) {
            // A task whose owner is gone is never resumed, only marked for sweep_tasks() to drop.
            // A waiter without a root is resumed unconditionally.
            waiter.root->finished = true;
            continue;
        }
        waiter.handle.resume();
    }
}

void SceneTree::run_timers() {
    std::vector<Waiter> due;
    // Due timers are moved out before any coroutine runs, because a resumed one may add to
    // timers_. A timer added then waits for the next step, even with a zero delay.
    std::erase_if(timers_, [&](Waiter& w) {
        if (w.deadline <= process_time_ + 1e-9) {
            due.push_back(std::move(w));
            return true;
        }
        return false;
    });
    resume_waiters(due);
}

void SceneTree::flush_deferred() {
    for (int round = 0; round < MAX_DEFERRED_ROUNDS && !deferred_.empty(); ++round) {
        std::vector<std::function<void()>> batch;
        // Calls deferred by this batch form the next round of the same frame. A function that
        // always defers itself runs 64 times per step, and its next call stays queued for the
        // following step.
        batch.swap(deferred_);
        for (auto& fn : batch) {
            fn();
        }
    }
}

void SceneTree::flush_frees() {
    // Repeats because leaving the tree can queue further nodes. When a parent and its child are
    // both queued, freeing the parent first makes the child's handle read null, and it is skipped.
    while (!free_queue_.empty()) {
        std::vector<NodeRef<Node>> batch;
        batch.swap(free_queue_);
        for (auto& ref : batch) {
            Node* node = ref.get();
            if (node == nullptr || node == root_.get()) {
                continue;
            }
            if (Node* parent = node->get_parent()) {
                parent->remove_child(node); // destroyed as the returned owner goes out of scope
            }
        }
    }
}

void SceneTree::sweep_tasks() {
    std::erase_if(tasks_, [](const auto& root) { return root->finished || !root->owner_alive(); });
}

// One frame in fixed order: input, physics ticks, process, resumed coroutines, deferred calls,
// frees, one idle call, drawing. Frees follow the deferred calls so those can still reach queued
// nodes, and precede drawing so freed nodes are not drawn.
void SceneTree::step(double dt) {
    Scope scope(*this);
    dt = std::max(0.0, dt);
    main_queue_.drain();
    if (hooks_ != nullptr) {
        hooks_->poll_input(*this);
    }
    std::vector<InputEvent> events;
    // Events pushed by a handler go to the emptied queue and wait for the next step.
    events.swap(input_queue_);
    for (const auto& event : events) {
        dispatch_input(event);
    }

    physics_accumulator_ += dt;
    int steps = 0;
    // Time left over carries into later frames: 2.5 ticks' worth runs two ticks and keeps half of
    // one. The small tolerance stops rounding error from delaying a tick that is due.
    while (physics_accumulator_ + 1e-9 >= PHYSICS_DT && steps < MAX_PHYSICS_STEPS_PER_FRAME) {
        physics_step(PHYSICS_DT);
        physics_accumulator_ -= PHYSICS_DT;
        ++steps;
    }
    // A long stall is not caught up step by step.
    if (steps == MAX_PHYSICS_STEPS_PER_FRAME) {
        physics_accumulator_ = std::min(physics_accumulator_, PHYSICS_DT);
    }

    // Advanced before the callbacks, so a timer started in _process counts from this frame's time.
    process_time_ += dt;
    process(dt);
    resume_waiters(frame_waiters_);
    run_timers();
    flush_deferred();
    flush_frees();
    if (!idle_.empty()) {
        // One idle call per step spreads the work over frames. It is taken off the list before
        // running, so it may queue another.
        auto fn = std::move(idle_.front());
        idle_.erase(idle_.begin());
        fn();
    }
    sweep_tasks();
    if (hooks_ != nullptr) {
        hooks_->draw(*this);
    }
}

int SceneTree::run() {
    Clock& c = clock();
    int64_t last = c.ticks_usec();
    while (!quit_requested_) {
        const int64_t frame_start = c.ticks_usec();
        const double dt = static_cast<double>(frame_start - last) / 1e6;
        last = frame_start;
        step(dt);
        if (quit_requested_) {
            break;
        }
        int64_t wait = 0;
        if (max_fps_ > 0) {
            // At 60 frames per second the budget is 16666 microseconds; a step that took 4000
            // leaves 12666. An overrun gives a negative wait, which skips the loop in
            // wait_until().
            wait = 1'000'000 / max_fps_ - (c.ticks_usec() - frame_start);
        }
        if (low_processor_mode_) {
            wait = std::max(wait, low_processor_sleep_usec_);
        }
        wait_until(c.ticks_usec() + wait);
    }
    return exit_code_;
}

void SceneTree::wait_until(int64_t due_usec) {
    Clock& c = clock();
    // The time left is measured again after each frame_wait_ call, which may return early. Once it
    // returns false, or if none is set, the clock sleeps out the remainder.
    for (int64_t left = due_usec - c.ticks_usec(); left > 0; left = due_usec - c.ticks_usec()) {
        if (!frame_wait_ || !frame_wait_(left)) {
            break;
        }
    }
    c.sleep_usec(due_usec - c.ticks_usec());
}

void SceneTree::resume_next_frame(std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root) {
    frame_waiters_.push_back({h, std::move(root), 0.0});
}

void SceneTree::resume_next_physics(std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root) {
    physics_waiters_.push_back({h, std::move(root), 0.0});
}

void SceneTree::resume_after(double s, std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root) {
    // Deadlines are in process time, not wall time: 2.5 seconds asked for at 10.0 falls due in the
    // first step reaching 12.5. A negative delay counts as zero.
    timers_.push_back({h, std::move(root), process_time_ + std::max(0.0, s)});
}

void SceneTree::adopt_task(std::shared_ptr<TaskRoot> root) {
    tasks_.push_back(std::move(root));
}

} // namespace engine
