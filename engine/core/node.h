// The scene node: a named element of the tree that owns its children and gets the frame's callbacks.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/input_event.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace engine {

class SceneTree;

// A node class states its identity once, inside its body: NODE_CLASS gives class_name() its own name;
// BEHAVIOUR_IDENTITY also marks one of the game's own nodes (engine passes over scenery leave those alone),
// for a class with constructors of its own; BEHAVIOUR_CLASS adds the default constructor, which names the
// node after its class.
#define NODE_CLASS(Class)                                                                                              \
public:                                                                                                                \
    static constexpr std::string_view CLASS_NAME = #Class;                                                             \
    std::string_view class_name() const override {                                                                     \
        return CLASS_NAME;                                                                                             \
    }

#define BEHAVIOUR_IDENTITY(Class)                                                                                      \
    NODE_CLASS(Class)                                                                                                  \
    bool is_behaviour() const override {                                                                               \
        return true;                                                                                                   \
    }

#define BEHAVIOUR_CLASS(Class, Base)                                                                                   \
    BEHAVIOUR_IDENTITY(Class)                                                                                          \
    Class() : Base(std::string(CLASS_NAME)) {}

// How a node reacts to the tree's pause: Inherit takes the parent's mode (Pausable at the root).
enum class ProcessMode : uint8_t { Inherit, Pausable, WhenPaused, Always, Disabled };

class Node {
public:
    Node();
    explicit Node(std::string name);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Run-time class identity: the most derived class's name. Engine classes answer their own name; the
    // game's classes answer theirs and report is_behaviour() true, so engine passes can tell them apart.
    virtual std::string_view class_name() const { return "Node"; }
    virtual bool is_behaviour() const { return false; }
    template <typename T> bool is() const { return dynamic_cast<const T*>(this) != nullptr; }

    // A number no other node of this process has had or will have (freed nodes keep theirs), so files named
    // after it outlive their node safely.
    uint64_t instance_id() const { return instance_id_; }

    std::string name;

    // The node this one is saved with when that node's subtree is packed (null: none, or it was freed).
    void set_owner(Node* owner);
    Node* get_owner() const;

    // Tree structure.
    Node* add_child(std::unique_ptr<Node> child);
    template <typename T> T* add(std::unique_ptr<T> child) {
        static_assert(std::is_base_of_v<Node, T>);
        T* raw = child.get();
        add_child(std::move(child));
        return raw;
    }
    template <typename T, typename... A> T* add_new(A&&... args) {
        return add(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Takes the child out at once (its exit callbacks run now); dropping the result frees it before the frame
    // ends, adding it to another parent moves it with its local transform.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, size_t index);
    Node* get_parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& get_children() const { return children_; }
    size_t get_child_count() const { return children_.size(); }
    Node* get_child(size_t index) const;
    size_t get_index() const;
    // "a/b/c" relative to this node, ".." for the parent; an absolute path starts at the tree's root.
    Node* get_node(std::string_view path) const;
    Node* find_child(std::string_view name, bool recursive = true) const;
    template <typename T> T* find_child_of_type(bool recursive = true) const;
    bool is_ancestor_of(const Node* other) const;
    std::string get_path() const;

    // Freed at the end of the current frame (or at once when outside a tree).
    void queue_free();
    bool is_queued_for_deletion() const { return queued_free_; }

    // Groups and metadata tags.
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(const std::string& group) const { return groups_.contains(group); }
    const std::unordered_set<std::string>& get_groups() const { return groups_; }
    void set_meta(const std::string& key, Variant value);
    const Variant& get_meta(const std::string& key) const;
    bool has_meta(const std::string& key) const { return meta_.contains(key); }
    const std::unordered_map<std::string, Variant>& get_meta_map() const { return meta_; }
    void remove_meta(const std::string& key);

    // Frame callbacks, switched on per node; the process mode switches a whole subtree.
    void set_process(bool on);
    void set_physics_process(bool on);
    void set_process_input(bool on);
    bool is_processing() const { return process_; }
    bool is_physics_processing() const { return physics_process_; }
    void set_process_mode(ProcessMode mode);
    ProcessMode get_process_mode() const { return process_mode_; }
    // Lower priorities run first.
    void set_process_priority(int priority);
    int get_process_priority() const { return process_priority_; }
    // Whether the callbacks run this frame, given the tree's pause and the inherited modes.
    bool can_process() const;

    bool is_inside_tree() const { return tree_ != nullptr; }
    SceneTree* get_tree() const { return tree_; }
    bool is_ready() const { return ready_done_; }

    // Runs fn at the end of this frame, unless this node is freed first.
    void call_deferred(std::function<void()> fn);

    // The lifetime token weak handles and tied connections watch.
    std::weak_ptr<NodeLife> life() const { return life_; }

    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> ready;

protected:
    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _process(double /*delta*/) {}
    virtual void _physics_process(double /*delta*/) {}
    virtual void _input(const InputEvent& /*event*/) {}

private:
    friend class SceneTree;
    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    ProcessMode effective_mode() const;

    std::string auto_name() const;

    Node* parent_ = nullptr;
    SceneTree* tree_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::unordered_set<std::string> groups_;
    std::unordered_map<std::string, Variant> meta_;
    std::shared_ptr<NodeLife> life_;
    std::weak_ptr<NodeLife> owner_;
    uint64_t instance_id_ = 0;
    ProcessMode process_mode_ = ProcessMode::Inherit;
    int process_priority_ = 0;
    uint64_t enter_sequence_ = 0;
    bool process_ = false;
    bool physics_process_ = false;
    bool process_input_ = false;
    bool queued_free_ = false;
    bool ready_done_ = false;
};

// A weak handle: reads null once the node is freed.
template <typename T> class NodeRef {
public:
    NodeRef() = default;
    // Implicit, so a pointer can be stored, passed or returned where a handle is kept (`ref = node;`):
    // the handle only watches the node's life, so the conversion cannot lose or own anything.
    NodeRef(T* node) { reset(node); } // NOLINT(google-explicit-constructor)
    void reset(T* node = nullptr) { life_ = node ? static_cast<const Node*>(node)->life() : std::weak_ptr<NodeLife>(); }
    T* get() const {
        const auto life = life_.lock();
        return life && life->node ? static_cast<T*>(life->node) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::weak_ptr<NodeLife> life_;
};

template <typename T> T* Node::find_child_of_type(bool recursive) const {
    for (const auto& child : children_) {
        if (auto* typed = dynamic_cast<T*>(child.get())) {
            return typed;
        }
        if (recursive) {
            if (auto* deep = child->find_child_of_type<T>(true)) {
                return deep;
            }
        }
    }
    return nullptr;
}

} // namespace engine
