// The scene tree: root node, autoloaded services, the frame loop with fixed physics steps, deferred calls,
// the free queue and the coroutine scheduler.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/clock.h"
#include "engine/core/input_event.h"
#include "engine/core/node.h"
#include "engine/core/threads.h"

namespace engine {

struct TaskRoot;

// What a display adds to the frame: reading the platform's events and drawing. The tree runs without one.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void poll_input(SceneTree& tree) = 0;
    virtual void draw(SceneTree& tree) = 0;
};

struct SceneTreeOptions {
    // The user arguments of the command line (those meant for the game).
    std::vector<std::string> user_args;
    // No display: the dedicated server, or a run with no window. Display-only work is skipped.
    bool headless = true;
    std::shared_ptr<Clock> clock;
};

class SceneTree {
public:
    static constexpr int PHYSICS_TICKS_PER_SECOND = 60;
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;

    explicit SceneTree(SceneTreeOptions options = {});
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The tree whose frame is running on this thread, else the one made last.
    static SceneTree* current();
    // Whether the tree is still alive on this thread.
    static bool is_alive(const SceneTree* tree);
    // Makes a tree current for a scope (tests that hold two trees).
    class Scope {
    public:
        explicit Scope(SceneTree& tree);
        ~Scope();

    private:
        SceneTree* previous_;
    };

    Node* root() const { return root_.get(); }

    // Services: children of the root added before the main scene, found by type.
    template <typename T> T* add_autoload(std::unique_ptr<T> service) {
        T* raw = service.get();
        autoloads_.push_back(raw);
        root_->add_child(std::move(service));
        return raw;
    }
    // The tree's service of type T, or null when it has none.
    template <typename T> T* find() const {
        for (Node* node : autoloads_) {
            if (auto* typed = dynamic_cast<T*>(node)) {
                return typed;
            }
        }
        return nullptr;
    }
    // The tree's one service of type T, added by `make` when first asked for.
    template <typename T, typename Make> T& service(Make make) {
        if (T* found = find<T>()) {
            return *found;
        }
        return *add_autoload<T>(make());
    }
    // The same, made from the tree when T takes one, else default-made.
    template <typename T> T& service() {
        if constexpr (std::is_constructible_v<T, SceneTree&>) {
            return service<T>([this] { return std::make_unique<T>(*this); });
        } else {
            return service<T>([] { return std::make_unique<T>(); });
        }
    }
    // The main scene: a child of the root after the autoloads.
    Node* set_main_scene(std::unique_ptr<Node> scene);
    Node* main_scene() const { return main_scene_.get(); }

    const std::vector<std::string>& user_args() const { return options_.user_args; }
    bool has_user_arg(std::string_view arg) const;
    bool headless() const { return options_.headless; }
    // The main view's size in pixels: the display sets it (1280×720 until then); the 3D view and the
    // interface are laid out in it.
    glm::ivec2 view_size() const { return view_size_; }
    void set_view_size(glm::ivec2 size) { view_size_ = size; }
    Clock& clock() const { return *options_.clock; }
    MainQueue& main_queue() { return main_queue_; }

    bool paused = false;

    // One frame of dt seconds: posted closures, input, fixed physics steps, processing, timers, deferred
    // calls, frees, idle calls, drawing.
    void step(double dt);
    // Runs frames on the clock until quit; returns the exit code.
    int run();
    void quit(int exit_code = 0);
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }
    // A window close request quits at once unless a node takes it over from its Quit input, to finish its work
    // first and quit itself.
    void set_auto_accept_quit(bool on) { auto_accept_quit_ = on; }
    bool auto_accept_quit() const { return auto_accept_quit_; }

    // Frame pacing: 0 means uncapped. Low-processor mode sleeps between frames.
    void set_max_fps(int fps) { max_fps_ = fps; }
    int max_fps() const { return max_fps_; }
    void set_low_processor_mode(bool on, int64_t sleep_usec);
    bool low_processor_mode() const { return low_processor_mode_; }
    int64_t low_processor_sleep_usec() const { return low_processor_sleep_usec_; }

    // What the loop does between frames in place of sleeping: waits up to the time given (µs) and answers true
    // when it ended early because something arrived, which it has then read. The loop keeps waiting until the
    // next frame is due, so the frame rate stays fixed while arrivals are read at once.
    using FrameWait = std::function<bool(int64_t usec)>;
    void set_frame_wait(FrameWait wait) { frame_wait_ = std::move(wait); }

    void set_frame_hooks(FrameHooks* hooks) { hooks_ = hooks; }
    FrameHooks* frame_hooks() const { return hooks_; }
    void push_input(const InputEvent& event);

    // Deferred calls run at the end of the frame, idle calls after them, one per frame.
    void call_deferred(std::function<void()> fn);
    void call_idle(std::function<void()> fn);

    // Time advanced by processed frames and physics steps, in seconds.
    double process_time() const { return process_time_; }
    uint64_t process_frames() const { return process_frames_; }
    uint64_t physics_frames() const { return physics_frames_; }

    // Emitted for every node entering or leaving the tree.
    Signal<Node*> node_added;
    Signal<Node*> node_removed;

    // Coroutine scheduling, used by Task and its awaiters.
    void resume_next_frame(std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root);
    void resume_next_physics(std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root);
    void resume_after(double seconds, std::coroutine_handle<> h, std::shared_ptr<TaskRoot> root);
    void adopt_task(std::shared_ptr<TaskRoot> root);
    size_t running_tasks() const { return tasks_.size(); }

private:
    friend class Node;
    struct Waiter {
        std::coroutine_handle<> handle;
        std::shared_ptr<TaskRoot> root;
        double deadline = 0.0;
    };

    void node_entered(Node* node);
    void node_exiting(Node* node);
    void queue_free(Node* node);
    void mark_process_order_dirty() { order_dirty_ = true; }
    void update_processing(Node* node);
    void refresh_process_order();
    void dispatch_input(const InputEvent& event);
    void physics_step(double dt);
    void process(double dt);
    void resume_waiters(std::vector<Waiter>& list);
    void run_timers();
    void flush_deferred();
    void flush_frees();
    void sweep_tasks();
    void wait_until(int64_t due_usec);

    SceneTreeOptions options_;
    // This thread's live trees, linked through the trees themselves (see current()).
    SceneTree* older_tree_ = nullptr;
    SceneTree* newer_tree_ = nullptr;
    std::unique_ptr<Node> root_;
    NodeRef<Node> main_scene_;
    std::vector<Node*> autoloads_;
    MainQueue main_queue_;
    FrameHooks* hooks_ = nullptr;
    FrameWait frame_wait_;
    glm::ivec2 view_size_{1280, 720};
    std::vector<InputEvent> input_queue_;

    // Nodes in the tree with a callback switched on.
    std::unordered_set<Node*> processing_;
    std::vector<Node*> process_order_;
    uint64_t enter_sequence_ = 0;
    bool order_dirty_ = true;

    std::vector<std::function<void()>> deferred_;
    std::vector<std::function<void()>> idle_;
    std::vector<NodeRef<Node>> free_queue_;

    std::vector<Waiter> frame_waiters_;
    std::vector<Waiter> physics_waiters_;
    std::vector<Waiter> timers_;
    std::vector<std::shared_ptr<TaskRoot>> tasks_;

    double physics_accumulator_ = 0.0;
    double process_time_ = 0.0;
    uint64_t process_frames_ = 0;
    uint64_t physics_frames_ = 0;
    int max_fps_ = 0;
    bool low_processor_mode_ = false;
    int64_t low_processor_sleep_usec_ = 6900;
    bool quit_requested_ = false;
    bool auto_accept_quit_ = true;
    int exit_code_ = 0;
};

// The service of a tree that may be absent, or null.
template <typename T> T* find(const SceneTree* tree) {
    return tree != nullptr ? tree->find<T>() : nullptr;
}

// The service of the node's tree, or null outside a tree or without one.
template <typename T> T* find(const Node& node) {
    return find<T>(node.get_tree());
}

// The service of the current tree (see SceneTree::current()), or null.
template <typename T> T* find() {
    return find<T>(SceneTree::current());
}

// The node's tree's service, made when first asked for; null outside a tree.
template <typename T> T* service(const Node& node) {
    SceneTree* tree = node.get_tree();
    return tree != nullptr ? &tree->service<T>() : nullptr;
}

} // namespace engine
