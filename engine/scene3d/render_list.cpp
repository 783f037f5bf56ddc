// A frame's list from nothing: a fresh cache's list, its retained batches copied out.
#include "engine/scene3d/render_list.h"

#include "engine/scene3d/draw_cache.h"

namespace engine {

FrameList build_frame_list(const RenderScene& scene, const Camera3D& camera, glm::vec2 output,
                           const RenderSettings& settings) {
    DrawCache cache;
    FrameList list = cache.build(scene, camera, output, settings);
    for (auto* batches : {&list.opaque, &list.shadow_casters}) {
        for (Batch& b : *batches) {
            if (b.buffer != nullptr) {
                const auto from = b.buffer->records.begin() + static_cast<std::ptrdiff_t>(b.first);
                b.instances.assign(from, from + static_cast<std::ptrdiff_t>(b.count));
                b.buffer = nullptr;
                b.first = b.count = 0;
            }
        }
    }
    return list;
}

} // namespace engine
