// The client's window: an SDL2 window with an OpenGL 3.3 core context that feeds the platform's events to the
// scene tree and presents each frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/scene_tree.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Quarnel";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
};

class Window final : public FrameHooks {
public:
    // Opens SDL's video and game-controller parts and the window; null with the reason in error when the
    // platform has no display or no OpenGL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Turns every pending platform event into an InputEvent for the tree.
    void poll_input(SceneTree& tree) override;
    // Draws the tree's current camera view through the GL renderer (which it attaches to the tree's render
    // scene on the first frame) and presents it.
    void draw(SceneTree& tree) override;

    // Whether the system reports a touch screen (false until some window has opened SDL's video part).
    static bool has_touch_device();
    void set_fullscreen(bool on);
    bool fullscreen() const;
    // The drawable size in pixels.
    glm::ivec2 size() const;

private:
    Window() = default;
    void translate(const SDL_Event& event, SceneTree& tree);
    void add_controller(int device_index);
    void remove_controller(int32_t instance_id);
    int32_t finger_index(int64_t finger_id);
    void release_finger(int64_t finger_id);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::map<int32_t, _SDL_GameController*> controllers_;
    // Touch fingers get small indexes, reused once lifted, as the interface counts fingers from 0.
    std::map<int64_t, int32_t> fingers_;
    bool cursor_hidden_ = false;
    bool renderer_failed_ = false;
};

} // namespace engine
