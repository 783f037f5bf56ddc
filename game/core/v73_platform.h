// V73Platform — platform capabilities: what the device is, the interface layout that suits it and the input map.
// The device facts are platform, touch and mouse; the input map gives the default key bindings of the actions and
// the keyboard's movement vector.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/input/input.h"

// The facts about the device the queries answer from; tests describe a device by hand.
struct PlatformFacts {
    // "android", "ios", "windows", "linux", "macos", or another name for anything else.
    std::string os;
    bool touchscreen = false;
    // The device shows no pointer. The game hiding it at run time is read from the input state instead.
    bool mouse_hidden = false;
    // The part of the display that notches and rounded corners leave free, and the window's place on the
    // display, in pixels; an empty area means the whole window is free.
    glm::ivec2 safe_area_position{0, 0};
    glm::ivec2 safe_area_size{0, 0};
    glm::ivec2 window_position{0, 0};
    // Physical memory in bytes (0 when the system does not say) and processor cores: the first quality
    // profile on a phone follows them.
    uint64_t memory = 0;
    int cores = 0;

    // The platform this program was built for, the touch screens, memory and cores the system reports.
    static PlatformFacts detect();
};

class V73Platform : public engine::Node {
public:
    struct Action {
        std::string_view name;
        // The default physical key, or none.
        int32_t key;
    };

    static constexpr std::array<Action, 27> ACTIONS{{
        {"move_forward", engine::KEY_W}, {"move_backward", engine::KEY_S}, {"move_left", engine::KEY_A},
        {"move_right", engine::KEY_D},   {"attack", engine::KEY_NONE},     {"secondary_attack", engine::KEY_C},
        {"spell", engine::KEY_NONE},     {"jump", engine::KEY_SPACE},      {"sprint", engine::KEY_SHIFT},
        {"interact", engine::KEY_E},     {"inventory", engine::KEY_I},     {"map", engine::KEY_M},
        {"character", engine::KEY_K},    {"chat", engine::KEY_T},          {"pause", engine::KEY_ESCAPE},
        {"weapon_1", engine::KEY_1},     {"weapon_2", engine::KEY_2},      {"weapon_3", engine::KEY_3},
        {"weapon_4", engine::KEY_4},     {"weapon_5", engine::KEY_5},      {"dodge", engine::KEY_Q},
        {"build", engine::KEY_B},        {"rotate_build", engine::KEY_R},  {"remove_build", engine::KEY_X},
        {"use_food", engine::KEY_F},     {"heavy_attack", engine::KEY_V},  {"weapon_next", engine::KEY_TAB},
    }};

    V73Platform();
    explicit V73Platform(PlatformFacts facts);
    BEHAVIOUR_IDENTITY(V73Platform)

    PlatformFacts facts;

    std::string id() const;
    bool is_android() const;
    bool is_windows() const;
    // Android or iOS. Static because Game asks before it exists: it answers for the current tree's platform
    // service, or for the platform this program was built for when there is none.
    static bool is_mobile();
    bool has_touch() const;
    bool has_mouse() const;
    bool touch_hud_enabled() const;
    bool desktop_layout() const;
    // x from move_left (-) and move_right (+), y from move_forward (-) and move_backward (+); length at most 1.
    glm::vec2 move_vector() const;
    engine::Variant diagnostic() const;
    void ensure_input_map();

protected:
    void _enter_tree() override;

private:
    bool mobile() const;
    engine::Input* input() const;
};
