// The GPU copies a GL pass keeps of resources by their ids, and their release once no frame uses them.
#pragma once

#include <cstdint>

#include <epoxy/gl.h>

namespace engine {

// A texture's GPU copy and the last frame that drew with it.
struct GpuTexture {
    GLuint id = 0;
    uint64_t last_used = 0;
    uint64_t revision = 0; // of the texture when it was sent
};

inline void release_texture(GpuTexture& t) {
    glDeleteTextures(1, &t.id);
}

// Releases and forgets the entries (anything with a last_used frame) no frame has used for more than idle_frames.
template <class Cache, class Release>
void release_idle(Cache& cache, uint64_t frame, uint64_t idle_frames, Release release) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame - it->second.last_used > idle_frames) {
            release(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
