// The renderer of the server and the headless tests: culls and batches like the GL renderer, through the same
// retained draw list, and keeps the counts, drawing nothing; a reflection probe that asks for a capture is
// marked captured.
#pragma once

#include "engine/scene3d/draw_cache.h"
#include "engine/scene3d/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
public:
    std::string_view name() const override { return "null"; }
    void render(const RenderScene& scene, const Camera3D* camera, glm::ivec2 output) override;

private:
    DrawCache cache_;
};

} // namespace engine
