// The SDL2 window, its GL context and the translation of SDL's events into the engine's input events.
#include "engine/platform/window.h"

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/gl_renderer.h"
#include "engine/scene3d/render_scene.h"

namespace engine {

namespace {

// Opens an SDL window with its OpenGL context, turns SDL's events into input events for the scene
// tree and presents each frame. poll_input() drains the SDL queue through translate(), which also
// keeps the controller and finger tables in step with the devices. draw() attaches the GL renderer
// on its first call and falls back to a plain clear when that cannot be created. The same
// subsystem mask opens and closes SDL, so its reference counts balance.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
// The frame's clear colour: a dark evening sky, so an empty frame never reads as a blank black screen.
constexpr float CLEAR_RGB[3] = {0.10f, 0.14f, 0.22f};

// Reads SDL's last error, so it has to run before another SDL call can replace the message.
std::string sdl_error(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Raw values run from -32768 to 32767. Dividing by 32767 makes the top exactly 1, and the clamp
// pulls -32768, about -1.00003, back to -1.
float axis_value(Sint16 raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// SDL applies these when a window and its context are created, so they are set after the video
// part is open and before SDL_CreateWindow.
void set_gl_attributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifdef QUARNEL_DEV_BUILD
    // Drivers report their faults in full only to a debug context (the GL back end logs them).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
#endif
}

} // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string reason) -> std::unique_ptr<Window> {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return nullptr;
    };
    // Touches are delivered as touches; SDL's own mouse-from-touch copies are told apart by their device.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SUBSYSTEMS) != 0) {
        return fail(sdl_error("SDL video"));
    }
    // From here on every early return destroys this object, and its destructor frees only what was
    // created and closes the subsystems opened above. Before this point there is nothing to undo.
    std::unique_ptr<Window> window(new Window());
    set_gl_attributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
    if (window->window_ == nullptr) {
        return fail(sdl_error("window"));
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        return fail(sdl_error("OpenGL 3.3 core context"));
    }
    // epoxy gives the version as ten times the major plus the minor number, so 33 is 3.3. It asks
    // the current context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) {
        return fail("OpenGL 3.3 is not available");
    }
    // The result is not checked, so a driver that refuses the interval does not stop the window
    // from opening.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return window;
}

// The context goes before the window it was made for, and the subsystems go last because the calls
// above them need SDL open. The null checks serve a window whose opening stopped half way.
Window::~Window() {
    for (auto& [id, controller] : controllers_) {
        SDL_GameControllerClose(controller);
    }
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SUBSYSTEMS);
}

bool Window::has_touch_device() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetNumTouchDevices() > 0;
}

void Window::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
    // The desktop fullscreen flag contains this bit, so the test finds that mode too.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

glm::ivec2 Window::size() const {
    glm::ivec2 s(0);
    // The window allows high-DPI drawing, so this can be larger than SDL_GetWindowSize, which the
    // touch events are scaled by.
    SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
    return s;
}

void Window::poll_input(SceneTree& tree) {
    // The last state sent to SDL is kept, so the cursor call is made only on a change. A tree
    // without an Input leaves the cursor as it is.
    if (const auto* input = tree.find<Input>(); input != nullptr && input->mouse_hidden != cursor_hidden_) {
        cursor_hidden_ = input->mouse_hidden;
        SDL_ShowCursor(cursor_hidden_ ? SDL_DISABLE : SDL_ENABLE);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        translate(event, tree);
        // On a phone SDL's next pump can block until the app is back in front, so the tree must see the
        // background event (and save) this frame; the events after it wait for a later one.
        if (event.type == SDL_APP_WILLENTERBACKGROUND) {
            break;
        }
    }
}

void Window::draw(SceneTree& tree) {
    const glm::ivec2 s = size();
    RenderScene& scene = tree.service<RenderScene>();
    // Set on every frame, so a resize needs no event of its own.
    tree.set_view_size(s);
    // The tree draws through this window's GL renderer from its first frame on.
    if (dynamic_cast<GLRenderer*>(&scene.renderer()) == nullptr && !renderer_failed_) {
        std::string error;
        auto renderer = GLRenderer::create(&error);
        if (renderer) {
            scene.set_renderer(std::move(renderer));
        } else {
            // Remembered so that creation is not tried again, nor the error logged again, on every
            // frame.
            renderer_failed_ = true;
            log_error("no 3D view: " + error);
        }
    }
    if (renderer_failed_) {
        glViewport(0, 0, s.x, s.y);
        glClearColor(CLEAR_RGB[0], CLEAR_RGB[1], CLEAR_RGB[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        scene.draw();
    }
    SDL_GL_SwapWindow(window_);
}

void Window::add_controller(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) {
        return;
    }
    // The argument is a position in SDL's device list, which shifts as pads come and go. The table
    // is keyed by the instance id, which the button, axis and removal events carry.
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.contains(id)) {
        SDL_GameControllerClose(controller); // opening it again only added a reference
        return;
    }
    controllers_[id] = controller;
}

void Window::remove_controller(int32_t instance_id) {
    if (const auto it = controllers_.find(instance_id); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
    }
}

int32_t Window::finger_index(int64_t finger_id) {
    if (const auto it = fingers_.find(finger_id); it != fingers_.end()) {
        return it->second;
    }
    // Takes the lowest index no finger holds: with fingers at 0 and 2, a new touch gets 1.
    int32_t index = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == index; })) {
        ++index;
    }
    fingers_[finger_id] = index;
    return index;
}

void Window::release_finger(int64_t finger_id) {
    fingers_.erase(finger_id);
}

// Cases that break share the push at the end. Cases that return have either pushed their own event
// or have nothing to tell the tree.
void Window::translate(const SDL_Event& e, SceneTree& tree) {
    InputEvent ev;
    switch (e.type) {
    case SDL_QUIT:
        ev.kind = InputKind::Quit;
        // The event is pushed whether or not the tree then quits by itself.
        tree.push_input(ev);
        if (tree.auto_accept_quit()) {
            tree.quit(0);
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Releases and repeats of this key are swallowed, so one press gives one Back event.
        if (e.key.keysym.sym == SDLK_AC_BACK) {
            // The phone's back button is an action of its own, never a key to bind.
            if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
                ev.kind = InputKind::Back;
                ev.pressed = true;
                tree.push_input(ev);
            }
            return;
        }
        ev.kind = InputKind::Key;
        ev.pressed = e.type == SDL_KEYDOWN;
        ev.echo = e.key.repeat != 0;
        ev.physical_key = e.key.keysym.scancode;
        ev.logical_key = e.key.keysym.sym;
        break;
    case SDL_TEXTINPUT:
        ev.kind = InputKind::TextInput;
        ev.text = e.text.text;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev.kind = InputKind::MouseButton;
        ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
        ev.index = e.button.button;
        // Device -1 marks a mouse event that SDL made from a touch; a real mouse is device 0.
        ev.device = e.button.which == SDL_TOUCH_MOUSEID ? -1 : 0;
        ev.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        break;
    case SDL_MOUSEMOTION:
        ev.kind = InputKind::MouseMotion;
        ev.device = e.motion.which == SDL_TOUCH_MOUSEID ? -1 : 0;
        ev.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        ev.relative = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
        break;
    case SDL_MOUSEWHEEL: {
        ev.kind = InputKind::MouseWheel;
        // With a flipped wheel SDL reports the amounts reversed, and multiplying by -1 undoes it.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        ev.relative = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        ev.position = {static_cast<float>(x), static_cast<float>(y)};
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // Announced once per controller that opens (SDL repeats the event for pads present at start).
        const size_t known = controllers_.size();
        // In this event the field is a device index, while in the removal event it is an instance
        // id.
        add_controller(e.cdevice.which);
        // An unchanged count means the pad could not be opened or was already known.
        if (controllers_.size() == known) {
            return;
        }
        ev.kind = InputKind::JoyConnection;
        ev.pressed = true;
        ev.device = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        // A pad that was never added gets no disconnect event either, so the two stay paired.
        if (!controllers_.contains(e.cdevice.which)) {
            return;
        }
        remove_controller(e.cdevice.which);
        ev.kind = InputKind::JoyConnection;
        ev.device = e.cdevice.which;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        ev.kind = InputKind::JoyButton;
        ev.pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
        ev.index = e.cbutton.button;
        ev.device = e.cbutton.which;
        break;
    case SDL_CONTROLLERAXISMOTION:
        ev.kind = InputKind::JoyAxis;
        ev.index = e.caxis.axis;
        ev.device = e.caxis.which;
        ev.axis_value = axis_value(e.caxis.value);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // SDL gives finger positions as fractions of the window; the interface works in pixels.
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const glm::vec2 scale(static_cast<float>(w), static_cast<float>(h));
        ev.kind = e.type == SDL_FINGERDOWN ? InputKind::TouchDown
                  : e.type == SDL_FINGERUP ? InputKind::TouchUp
                                           : InputKind::TouchDrag;
        ev.pressed = e.type != SDL_FINGERUP;
        ev.index = finger_index(e.tfinger.fingerId);
        ev.device = static_cast<int32_t>(e.tfinger.touchId);
        // A touch at x 0.5 in a window 1280 wide becomes 640.
        ev.position = glm::vec2(e.tfinger.x, e.tfinger.y) * scale;
        ev.relative = glm::vec2(e.tfinger.dx, e.tfinger.dy) * scale;
        // The finger is released only after its index was read, so the lift still carries the
        // index of its touch.
        if (e.type == SDL_FINGERUP) {
            release_finger(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_APP_WILLENTERBACKGROUND:
        ev.kind = InputKind::AppBackground;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        ev.kind = InputKind::AppForeground;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ev.kind = InputKind::FocusLost;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            ev.kind = InputKind::FocusGained;
        } else {
            // Other window events are dropped; a new size is picked up by draw(), which asks for
            // it each frame.
            return;
        }
        break;
    default:
        return;
    }
    tree.push_input(ev);
}

} // namespace engine
