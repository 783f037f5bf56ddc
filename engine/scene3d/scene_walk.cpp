// The behaviour-aware subtree walk, with an explicit stack so deep scenes cannot overflow the call stack.
#include "engine/scene3d/scene_walk.h"

namespace engine {

// A null root counts as a finished walk and returns true; false comes back just when visit
// returned Stop.
bool walk_scenery(Node* root, const std::function<Walk(Node*)>& visit) {
    if (root == nullptr) {
        return true;
    }
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        // Skipping before the children are pushed drops the whole subtree, not just this node.
        if (node->is_behaviour()) {
            continue;
        }
        const Walk next = visit(node);
        if (next == Walk::Stop) {
            return false;
        }
        if (next == Walk::SkipChildren) {
            continue;
        }
        // Children are read after the visit, so any the visitor added here are walked too.
        const auto& children = node->get_children();
        // Pushed in reverse because the stack pops the last first: for children A, B it pushes B
        // then A, and A's whole subtree is finished before B.
        for (size_t i = children.size(); i-- > 0;) {
            stack.push_back(children[i].get());
        }
    }
    return true;
}

std::vector<Node*> scenery_nodes(Node* root) {
    std::vector<Node*> out;
    walk_scenery(root, [&](Node* n) {
        out.push_back(n);
        return Walk::Continue;
    });
    return out;
}

} // namespace engine
