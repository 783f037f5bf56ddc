// V73Platform — device queries answered from the platform facts, and the default input map.
#include "game/core/v73_platform.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/device.h"
#include "engine/platform/window.h"
#include "game/server_ops/v43_release.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace {

// The preprocessor picks one branch, so the answer is fixed at build time. Android must be tested
// before __linux__, because Android compilers define both and a phone build would otherwise report
// "linux".
std::string built_for() {
#if defined(__ANDROID__)
    return "android";
#elif defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return "ios";
#else
    return "macos";
#endif
#elif defined(__linux__)
    return "linux";
#else
    return "unknown";
#endif
}

bool mobile_os(const std::string& os) {
    return os == "android" || os == "ios";
}

} // namespace

PlatformFacts PlatformFacts::detect() {
    // The safe area and window position keep their zero defaults here, which reads as the whole
    // window being free.
    return {.os = built_for(),
            .touchscreen = engine::Window::has_touch_device(),
            .mouse_hidden = false,
            .memory = engine::physical_memory(),
            .cores = engine::processor_cores()};
}

V73Platform::V73Platform() : V73Platform(PlatformFacts::detect()) {}

V73Platform::V73Platform(PlatformFacts device) : Node(std::string(CLASS_NAME)), facts(std::move(device)) {}

void V73Platform::_enter_tree() {
    // Runs on each entry into the tree. The Input node must already be findable then; otherwise
    // nothing is bound until a later call.
    ensure_input_map();
}

// Can be null, so callers check the result before using it.
engine::Input* V73Platform::input() const {
    return engine::find<engine::Input>(get_tree());
}

std::string V73Platform::id() const {
    // "ios" is not in this list and comes back as "unknown", although mobile() still counts it as
    // mobile.
    for (const char* known : {"android", "windows", "linux", "macos"}) {
        if (facts.os == known) {
            return known;
        }
    }
    return "unknown";
}

bool V73Platform::is_android() const {
    return facts.os == "android";
}

bool V73Platform::is_windows() const {
    return facts.os == "windows";
}

bool V73Platform::mobile() const {
    return mobile_os(facts.os);
}

bool V73Platform::is_mobile() {
    if (const engine::SceneTree* tree = engine::SceneTree::current()) {
        if (const auto* platform = tree->find<V73Platform>()) {
            return platform->mobile();
        }
    }
    return mobile_os(built_for());
}

bool V73Platform::has_touch() const {
    return mobile() || facts.touchscreen;
}

bool V73Platform::has_mouse() const {
    const engine::Input* state = input();
    const bool hidden = facts.mouse_hidden || (state != nullptr && state->mouse_hidden);
    // A hidden pointer counts against the mouse only on Android and iOS; a desktop that hides it
    // during play still has one.
    return !mobile() || !hidden;
}

// A Windows laptop with a touch screen is still used with keyboard and mouse, so it keeps the desktop layout.
bool V73Platform::touch_hud_enabled() const {
    return is_android() || (facts.touchscreen && !is_windows());
}

bool V73Platform::desktop_layout() const {
    // Never true together with touch_hud_enabled(). A Linux machine with a touch screen gets the
    // touch HUD, one without gets this layout.
    return is_windows() || (!mobile() && !facts.touchscreen);
}

glm::vec2 V73Platform::move_vector() const {
    const engine::Input* state = input();
    if (state == nullptr) {
        return glm::vec2(0.0f);
    }
    return state->get_vector("move_left", "move_right", "move_forward", "move_backward");
}

engine::Variant V73Platform::diagnostic() const {
    return engine::Variant{
        {"platform", id()},
        {"client_build", QNV43Release::client_build()},
        {"protocol", QNV43Release::PROTOCOL_VERSION},
        {"touch", has_touch()},
        {"mouse", has_mouse()},
    };
}

// Bindings the project or the player already gave an action stay; the default key is only added beside them.
void V73Platform::ensure_input_map() {
    engine::Input* map = input();
    if (map == nullptr) {
        return;
    }
    for (const Action& action : ACTIONS) {
        const std::string name(action.name);
        // Actions without a default key, such as "attack" and "spell", are still registered here,
        // so they exist by name.
        if (!map->has_action(name)) {
            map->add_action(name);
        }
        // The key check makes repeated calls harmless: a second pass finds the key already bound
        // and adds no duplicate event.
        if (action.key != engine::KEY_NONE && !map->action_has_key(name, action.key)) {
            map->action_add_event(name, engine::ActionEvent::key(action.key));
        }
    }
}
