/*
 * Each frame the view works out from its update mode whether a draw is due, then has the main
 * tree's renderer draw the private world through a cache kept between draws. A picture that is not
 * empty goes into the texture, whose level 0 still() copies. Calling render_with directly skips
 * the mode check.
 */
#include "engine/scene3d/offscreen_view.h"

#include "engine/core/scene_tree.h"
#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

namespace {

// A tree of its own that does not become the thread's current one: the running game's tree stays current.
std::unique_ptr<SceneTree> make_world() {
    SceneTree* before = SceneTree::current();
    if (before == nullptr) {
        return std::make_unique<SceneTree>();
    }
    // The returned tree is built before keep is destroyed, so the scope covers the whole of its
    // construction.
    SceneTree::Scope keep(*before);
    return std::make_unique<SceneTree>();
}

} // namespace

OffscreenView::OffscreenView(std::string name) : Node(std::move(name)), world_(make_world()) {
    camera_ = world_->root()->add_new<Camera3D>("ViewCamera");
    camera_->make_current();
}

OffscreenView::~OffscreenView() = default;

Node* OffscreenView::world() const {
    return world_->root();
}

void OffscreenView::_ready() {
    set_process(true);
}

// Asking uses up the request: Once becomes Disabled and requested_ is cleared even if the draw
// then yields nothing.
bool OffscreenView::due() {
    switch (update_mode) {
    case UpdateMode::Always:
        return true;
    case UpdateMode::Once:
        update_mode = UpdateMode::Disabled;
        return true;
    case UpdateMode::OnDemand: {
        const bool asked = requested_;
        requested_ = false;
        return asked;
    }
    case UpdateMode::Disabled:
        return false;
    }
    return false;
}

void OffscreenView::_process(double /*delta*/) {
    if (due()) {
        render_with(get_tree()->service<RenderScene>().renderer());
    }
}

void OffscreenView::render_with(Renderer& renderer) {
    ++renders_;
    const OffscreenTarget target{.size = size, .transparent = transparent_background, .msaa = msaa};
    Image picture = renderer.render_offscreen(world_->service<RenderScene>(), *camera_, target, cache_);
    if (picture.empty()) {
        return;
    }
    // A changed size makes a new texture object, so holders of the old pointer keep the old
    // picture until they call texture() again.
    if (texture_ && texture_->width() == picture.width && texture_->height() == picture.height) {
        texture_->replace(std::move(picture));
    } else {
        texture_ = Texture2D::from_image(std::move(picture), false);
    }
}

Image OffscreenView::still() const {
    return texture_ ? texture_->level(0) : Image{};
}

} // namespace engine
