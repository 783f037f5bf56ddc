// Test helpers for fixtures that open a real window with a GL context on SDL's offscreen video driver.
#include "tests/support/offscreen_gl.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_env {

GlDriverLeaksIgnored::GlDriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

GlDriverLeaksIgnored::~GlDriverLeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

std::unique_ptr<engine::Window> open_offscreen_window(const engine::WindowOptions& options, std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker stops every thread of the process at exit to scan it, and its tracer has crashed on
    // the software driver's own threads (the rasteriser's workers, the shader cache's writer, busy after
    // shaders change). Without them the driver draws the same pixels on the calling thread. A value set
    // by hand wins.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#endif
    std::string reason;
    std::unique_ptr<engine::Window> window = engine::Window::open(options, &reason);
    if (!window) {
        *error = "no OpenGL 3.3 core context on the offscreen driver here: " + reason;
    }
    return window;
}

} // namespace testing_env
