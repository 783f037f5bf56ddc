// Scene nodes.
#include "engine/core/node.h"

#include <algorithm>
#include <atomic>

#include "engine/core/scene_tree.h"

namespace engine {

namespace {
// Never reused: cache files named after an identity outlive the node that had it.
std::atomic<uint64_t> next_instance_id{1};
} // namespace

// Keeps a tree of nodes in which a parent owns its children through unique_ptr and they point back
// through a plain parent_. Adding below a node that is in a SceneTree runs propagate_enter over
// the new subtree, parents first, and then propagate_ready, children first. remove_child runs
// propagate_exit and hands ownership to the caller. Owner links and deferred calls go through the
// shared NodeLife record, whose node pointer the destructor clears, so they can tell that a node
// is gone.
Node::Node() : life_(std::make_shared<NodeLife>()), instance_id_(next_instance_id.fetch_add(1)) {
    life_->node = this;
}

void Node::set_owner(Node* owner) {
    // Holds the owner's life record weakly, so the link neither keeps the owner alive nor dangles
    // after its destruction.
    owner_ = owner != nullptr ? owner->life_ : std::weak_ptr<NodeLife>();
}

Node* Node::get_owner() const {
    const auto life = owner_.lock();
    return life ? life->node : nullptr;
}

Node::Node(std::string node_name) : Node() {
    name = std::move(node_name);
}

Node::~Node() {
    // Cleared before the children go, so that anything run by their destructors already gets null
    // from get_owner for this node.
    life_->node = nullptr;
    // Children go first, last added first, while their parent pointer is still valid.
    while (!children_.empty()) {
        children_.pop_back();
    }
}

std::string Node::auto_name() const {
    return std::string(class_name()) + std::to_string(children_.size() + 1);
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child || child.get() == this || child->parent_ != nullptr) {
        return nullptr;
    }
    Node* raw = child.get();
    if (raw->name.empty()) {
        raw->name = auto_name();
    }
    // The parent link and the list entry are set before the callbacks run, so these can already
    // use get_parent-style lookups such as get_path and get_index.
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (tree_ != nullptr) {
        // The whole subtree enters before any of it becomes ready, so a _ready can reach nodes
        // elsewhere in the added branch.
        raw->propagate_enter(tree_);
        raw->propagate_ready();
    }
    return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    const auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) {
        return nullptr;
    }
    // Exit callbacks run while the child is still linked to its parent and tree; the unlinking
    // follows.
    if (tree_ != nullptr) {
        child->propagate_exit();
    }
    // Find it again: exit callbacks may have reordered the children.
    const auto again =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    std::unique_ptr<Node> owned = std::move(*again);
    children_.erase(again);
    owned->parent_ = nullptr;
    return owned;
}

void Node::move_child(Node* child, size_t index) {
    const auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) {
        return;
    }
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // The index counts positions after the child was taken out. With A, B, C, moving A to 1 gives
    // B, A, C, and moving it to 2 or beyond gives B, C, A. The child stays in the tree, so no
    // enter or exit callbacks run.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

Node* Node::get_child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

size_t Node::get_index() const {
    // A node without a parent gives 0, the same as a first child.
    if (parent_ == nullptr) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    return static_cast<size_t>(it - siblings.begin());
}

Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        if (tree_ == nullptr) {
            return nullptr;
        }
        at = tree_->root();
        path.remove_prefix(1);
        // "/root/..." names the root itself first.
        if (path.starts_with("root")) {
            path.remove_prefix(4);
            if (!path.empty() && path.front() == '/') {
                path.remove_prefix(1);
            }
        }
    }
    // Walks one part at a time: "../a//b" goes up, then to the child a, skips the empty part and
    // ends at b. An empty path gives the starting node itself, and a missing child or a ".." above
    // the top gives null.
    while (!path.empty() && at != nullptr) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            at = at->parent_;
            continue;
        }
        at = at->find_child(part, false);
    }
    return const_cast<Node*>(at);
}

Node* Node::find_child(std::string_view child_name, bool recursive) const {
    // Direct children are all compared before any branch is searched, so a direct match wins over
    // a deeper one in an earlier child. Among equal names the first in child order is returned.
    for (const auto& child : children_) {
        if (child->name == child_name) {
            return child.get();
        }
    }
    if (recursive) {
        for (const auto& child : children_) {
            if (Node* deep = child->find_child(child_name, true)) {
                return deep;
            }
        }
    }
    return nullptr;
}

bool Node::is_ancestor_of(const Node* other) const {
    // Starts at the parent, so a node is not its own ancestor; null gives false.
    for (const Node* p = other ? other->parent_ : nullptr; p != nullptr; p = p->parent_) {
        if (p == this) {
            return true;
        }
    }
    return false;
}

std::string Node::get_path() const {
    if (parent_ == nullptr) {
        return "/" + name;
    }
    return parent_->get_path() + "/" + name;
}

void Node::queue_free() {
    // A second request is ignored, so the tree is handed the node once.
    if (queued_free_) {
        return;
    }
    queued_free_ = true;
    if (tree_ != nullptr) {
        tree_->queue_free(this);
        return;
    }
    if (parent_ != nullptr) {
        parent_->remove_child(this); // the returned owner destroys it here
    }
    // A parentless node outside any tree is owned by whoever holds it; it is only marked.
}

void Node::add_to_group(const std::string& group) {
    groups_.insert(group);
}

void Node::remove_from_group(const std::string& group) {
    groups_.erase(group);
}

void Node::set_meta(const std::string& key, Variant value) {
    meta_[key] = std::move(value);
}

const Variant& Node::get_meta(const std::string& key) const {
    // A shared null lets a missing key return a reference as well. For a present key the reference
    // points into meta_ and must not be used after that entry is removed.
    static const Variant null_variant;
    const auto it = meta_.find(key);
    return it == meta_.end() ? null_variant : it->second;
}

void Node::remove_meta(const std::string& key) {
    meta_.erase(key);
}

void Node::set_process(bool on) {
    // Set before the tree is told, so update_processing sees the new value.
    process_ = on;
    if (tree_ != nullptr) {
        tree_->update_processing(this);
    }
}

void Node::set_physics_process(bool on) {
    physics_process_ = on;
    if (tree_ != nullptr) {
        tree_->update_processing(this);
    }
}

void Node::set_process_input(bool on) {
    process_input_ = on;
    if (tree_ != nullptr) {
        tree_->update_processing(this);
    }
}

void Node::set_process_mode(ProcessMode mode) {
    // The tree needs no notice: can_process works out the mode anew on each call, so a change also
    // reaches descendants that inherit it.
    process_mode_ = mode;
}

void Node::set_process_priority(int priority) {
    process_priority_ = priority;
    if (tree_ != nullptr) {
        tree_->mark_process_order_dirty();
    }
}

ProcessMode Node::effective_mode() const {
    // The nearest mode other than Inherit wins, starting with the node's own. An Inherit node
    // under an Always parent is Always, even if the grandparent is Disabled.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n->process_mode_ != ProcessMode::Inherit) {
            return n->process_mode_;
        }
    }
    return ProcessMode::Pausable;
}

bool Node::can_process() const {
    if (tree_ == nullptr) {
        return false;
    }
    switch (effective_mode()) {
    case ProcessMode::Always:
        return true;
    case ProcessMode::Disabled:
        return false;
    case ProcessMode::WhenPaused:
        return tree_->paused;
    // Pausable ends up here; effective_mode never returns Inherit.
    default:
        return !tree_->paused;
    }
}

void Node::call_deferred(std::function<void()> fn) {
    // A node outside a tree uses the current one; if there is none either, fn is dropped.
    SceneTree* tree = tree_ ? tree_ : SceneTree::current();
    if (tree == nullptr) {
        return;
    }
    // The weak life record is checked when the call runs, not when it is queued, so fn, which may
    // use this node, is skipped if the node was destroyed in between.
    tree->call_deferred([life = std::weak_ptr<NodeLife>(life_), fn = std::move(fn)] {
        const auto alive = life.lock();
        if (alive && alive->node != nullptr) {
            fn();
        }
    });
}

void Node::propagate_enter(SceneTree* tree) {
    // tree_ is set before the callbacks, so a child added in _enter_tree goes through its own
    // enter pass inside add_child.
    tree_ = tree;
    enter_sequence_ = ++tree->enter_sequence_;
    tree->node_entered(this);
    _enter_tree();
    tree_entered.emit();
    // Index-based: an enter callback may add children.
    for (size_t i = 0; i < children_.size(); ++i) {
        // Skips children that such a callback has already brought in, so they do not enter twice.
        if (children_[i]->tree_ == nullptr) {
            children_[i]->propagate_enter(tree);
        }
    }
}

void Node::propagate_ready() {
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->propagate_ready();
    }
    // Marked before _ready runs, so a nested pass started from it does not call it again.
    // propagate_exit leaves the mark set, so removing a node and adding it back does not by itself
    // bring a second _ready.
    if (!ready_done_ && tree_ != nullptr) {
        ready_done_ = true;
        _ready();
        ready.emit();
    }
}

void Node::propagate_exit() {
    for (size_t i = children_.size(); i-- > 0;) {
        // Exit callbacks may have removed children, so the index is checked again before use.
        if (i < children_.size()) {
            children_[i]->propagate_exit();
        }
    }
    if (tree_ == nullptr) {
        return;
    }
    // The signal, _exit_tree and node_exiting all run before tree_ is cleared, so they can still
    // reach the tree through the node.
    tree_exiting.emit();
    _exit_tree();
    tree_->node_exiting(this);
    tree_ = nullptr;
}

} // namespace engine
