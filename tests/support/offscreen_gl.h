// Test helpers for fixtures that open a real window with a GL context on SDL's offscreen video driver.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/window.h"

namespace testing_env {

// Held by such a fixture: Mesa's software GL driver keeps a few allocations past its unloading; they are not
// ours, so the leak checker is off while the fixture lives.
class GlDriverLeaksIgnored {
public:
    GlDriverLeaksIgnored();
    ~GlDriverLeaksIgnored();
    GlDriverLeaksIgnored(const GlDriverLeaksIgnored&) = delete;
    GlDriverLeaksIgnored& operator=(const GlDriverLeaksIgnored&) = delete;
};

// Opens the window on the offscreen driver; null, with the reason to skip the test in error, when the driver
// gives no OpenGL 3.3 core context.
std::unique_ptr<engine::Window> open_offscreen_window(const engine::WindowOptions& options, std::string* error);

} // namespace testing_env
