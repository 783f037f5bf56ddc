// Coroutine tasks for steps that wait: a frame, a physics step, some seconds, a signal, or another task.
//
//   engine::Task<bool> load(SceneTree& tree) { co_await tree_frame(tree); co_return true; }
//   engine::spawn(tree, owner, load(tree));   // runs until its first wait, resumed by the tree
//
// A spawned task belongs to the tree and to its owner node: once the owner is freed the task is dropped at
// its next resumption instead of running on. Awaited sub-tasks inherit their caller's owner.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/core/scene_tree.h"
#include "engine/core/signal.h"

namespace engine {

// One spawned chain of tasks.
struct TaskRoot {
    std::coroutine_handle<> handle;
    std::weak_ptr<NodeLife> owner;
    bool has_owner = false;
    bool finished = false;

    bool owner_alive() const {
        if (!has_owner) {
            return true;
        }
        const auto life = owner.lock();
        return life && life->node != nullptr;
    }
    ~TaskRoot() {
        if (handle) {
            handle.destroy();
        }
    }
};

struct TaskPromiseBase {
    // Weak: the root owns this frame, so a strong pointer back would keep both alive forever.
    std::weak_ptr<TaskRoot> root;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) {
                return p.continuation;
            }
            if (const auto root = p.root.lock()) {
                root->finished = true;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

template <typename T = void> class Task;

namespace detail {
template <typename T> struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T v) { value = std::move(v); }
};
template <> struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};
} // namespace detail

template <typename T> class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    // Awaiting a task runs it inside the caller's chain and yields its result.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
        handle_.promise().continuation = caller;
        handle_.promise().root = caller.promise().root;
        return handle_;
    }
    T await_resume() {
        auto& p = handle_.promise();
        if (p.error) {
            std::rethrow_exception(p.error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*p.value);
        }
    }

    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
template <typename T> Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
} // namespace detail

// Starts a task in the tree; it runs until its first wait. With an owner it dies with the owner.
template <typename T> std::shared_ptr<TaskRoot> spawn(SceneTree& tree, Node* owner, Task<T> task) {
    auto handle = task.release();
    if (!handle) {
        return nullptr;
    }
    auto root = std::make_shared<TaskRoot>();
    root->handle = handle;
    if (owner != nullptr) {
        root->owner = owner->life();
        root->has_owner = true;
    }
    handle.promise().root = root;
    tree.adopt_task(root);
    handle.resume();
    return root;
}

// Waits handed to the tree.
struct TreeWait {
    enum class Kind { Frame, Physics, Seconds };
    SceneTree* tree;
    Kind kind;
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    template <typename P> void await_suspend(std::coroutine_handle<P> h) {
        auto root = h.promise().root.lock();
        switch (kind) {
        case Kind::Frame:
            tree->resume_next_frame(h, std::move(root));
            break;
        case Kind::Physics:
            tree->resume_next_physics(h, std::move(root));
            break;
        case Kind::Seconds:
            tree->resume_after(seconds, h, std::move(root));
            break;
        }
    }
    void await_resume() const noexcept {}
};

inline TreeWait next_frame(SceneTree& tree) {
    return {&tree, TreeWait::Kind::Frame};
}
inline TreeWait next_physics_step(SceneTree& tree) {
    return {&tree, TreeWait::Kind::Physics};
}
inline TreeWait seconds(SceneTree& tree, double s) {
    return {&tree, TreeWait::Kind::Seconds, s};
}

// Waits for the next emission of a signal and yields its arguments: nothing, the one value, or a tuple.
template <typename... Args> class SignalWait {
public:
    explicit SignalWait(Signal<Args...>& signal) : signal_(&signal), state_(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return false; }
    template <typename P> void await_suspend(std::coroutine_handle<P> h) {
        state_->handle = h;
        state_->root = h.promise().root;
        auto state = state_;
        state->id = signal_->connect([state, signal = signal_](Args... args) {
            if (state->fired) {
                return;
            }
            state->fired = true;
            state->values.emplace(args...);
            signal->disconnect(state->id);
            const auto root = state->root.lock();
            if (!root || root->finished || !root->owner_alive()) {
                if (root) {
                    root->finished = true; // the tree drops it at its next sweep
                }
                return;
            }
            state->handle.resume();
        });
    }
    auto await_resume() {
        if constexpr (sizeof...(Args) == 0) {
            return;
        } else if constexpr (sizeof...(Args) == 1) {
            return std::get<0>(std::move(*state_->values));
        } else {
            return std::move(*state_->values);
        }
    }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::weak_ptr<TaskRoot> root;
        typename Signal<Args...>::Id id = 0;
        bool fired = false;
        std::optional<std::tuple<std::decay_t<Args>...>> values;
    };
    Signal<Args...>* signal_;
    std::shared_ptr<State> state_;
};

template <typename... Args> SignalWait<Args...> wait_for(Signal<Args...>& signal) {
    return SignalWait<Args...>(signal);
}

} // namespace engine
