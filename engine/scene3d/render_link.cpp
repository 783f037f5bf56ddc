// Joining and leaving the render scene with the owner's tree signals.
#include "engine/scene3d/render_link.h"

#include "engine/core/scene_tree.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

// Through the owner's own signals, so subclasses' enter and exit callbacks need not call a base's.
RenderLink::RenderLink(Node& owner, Kind kind) : owner_(owner), kind_(kind) {
    owner.tree_entered.connect([this] { owner_.get_tree()->service<RenderScene>().join(*this); });
    owner.tree_exiting.connect([this] { leave(); });
}

RenderLink::~RenderLink() {
    leave();
}

void RenderLink::leave() {
    if (scene_ != nullptr) {
        scene_->leave(*this);
    }
}

} // namespace engine
