// Screenshots through the back end's capture.
#include "engine/scene3d/renderer.h"

namespace engine {

std::string Renderer::save_screenshot(const std::filesystem::path& path) {
    const Image image = capture();
    if (image.empty()) {
        return "the " + std::string(name()) + " renderer has no image to save";
    }
    return image.save_png(path);
}

} // namespace engine
