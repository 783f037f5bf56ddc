// Canvas layers register with the tree's interface and hand it the events they see.
#include "engine/ui/canvas_layer.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/gui.h"

namespace engine {

CanvasLayer::CanvasLayer() : CanvasLayer(std::string()) {}

// Registered through the node's own signals, so subclasses' enter and exit callbacks need not call ours.
CanvasLayer::CanvasLayer(std::string name) : Node(std::move(name)) {
    tree_entered.connect([this] {
        get_tree()->service<Gui>().add_layer(this);
        set_process_input(true);
    });
    tree_exiting.connect([this] {
        if (Gui* gui = get_tree()->find<Gui>()) {
            gui->remove_layer(this);
        }
    });
}

void CanvasLayer::_input(const InputEvent& event) {
    get_tree()->service<Gui>().route_from_tree(event);
}

} // namespace engine
