// NullRenderer: the frame list's counts only.
#include "engine/scene3d/null_renderer.h"

#include "engine/scene3d/reflection_probe.h"

#include "engine/scene3d/render_list.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

void NullRenderer::render(const RenderScene& scene, const Camera3D* camera, glm::ivec2 output) {
    const uint64_t frames = stats_.frames + 1;
    stats_ = {};
    if (camera != nullptr && scene.is_3d_enabled() && output.x > 0 && output.y > 0) {
        const FrameList list = cache_.build(scene, *camera, glm::vec2(output), settings);
        stats_ = list.stats;
        // Captures are counted as drawn, so a test sees when a probe would be rendered.
        for (ReflectionProbe* probe : scene.probes()) {
            if (probe->wants_render()) {
                probe->mark_rendered();
                ++stats_.probe_renders;
            }
        }
    }
    stats_.frames = frames;
}

} // namespace engine
