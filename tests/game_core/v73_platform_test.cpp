// Platform queries for modelled devices, the static mobile answer Game reads, and the diagnostic record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/platform/device.h"
#include "game/core/game.h"
#include "game/core/v73_platform.h"

namespace {

// The facts go into the platform's constructor. The fields from id onwards are the answers
// expected back, and the table fills them by position, so the order of the bool fields matters.
struct Device {
    const char* name;
    PlatformFacts facts;
    const char* id;
    bool android;
    bool windows;
    bool mobile;
    bool touch;
    bool mouse;
    bool touch_hud;
    bool desktop;
};

// Touch input and the touch HUD are separate answers: the Windows laptop has touch but keeps the
// desktop layout, while the Linux computer with a touch screen gets the HUD. Android reports touch
// even without the touchscreen fact, and the iPad is mobile although its id is "unknown". In every
// row touch_hud and desktop are opposites.
const std::vector<Device> DEVICES = {
    {"touch-screen Windows laptop",
     {.os = "windows", .touchscreen = true},
     "windows",
     false,
     true,
     false,
     true,
     true,
     false,
     true},
    {"touch-screen Linux computer",
     {.os = "linux", .touchscreen = true},
     "linux",
     false,
     false,
     false,
     true,
     true,
     true,
     false},
    {"Android phone",
     {.os = "android", .touchscreen = true, .mouse_hidden = true},
     "android",
     true,
     false,
     true,
     true,
     false,
     true,
     false},
    {"Android box with a mouse", {.os = "android"}, "android", true, false, true, true, true, true, false},
    {"iPad",
     {.os = "ios", .touchscreen = true, .mouse_hidden = true},
     "unknown",
     false,
     false,
     true,
     true,
     false,
     true,
     false},
    {"plain Linux desktop", {.os = "linux"}, "linux", false, false, false, false, true, false, true},
    {"Mac", {.os = "macos"}, "macos", false, false, false, false, true, false, true},
    {"Windows desktop", {.os = "windows"}, "windows", false, true, false, false, true, false, true},
    {"something else", {.os = "haiku"}, "unknown", false, false, false, false, true, false, true},
};

} // namespace

TEST(V73Platform, QueriesForModelledDevices) {
    for (const Device& d : DEVICES) {
        // A new tree for each device, gone at the end of the pass, so the static is_mobile below
        // answers for this device and not for an earlier one.
        engine::SceneTree tree;
        tree.add_autoload(std::make_unique<engine::Input>());
        auto* platform = tree.add_autoload(std::make_unique<V73Platform>(d.facts));
        EXPECT_EQ(platform->id(), d.id) << d.name;
        EXPECT_EQ(platform->is_android(), d.android) << d.name;
        EXPECT_EQ(platform->is_windows(), d.windows) << d.name;
        // Called on the class, not on the platform object: the static query has to find the facts
        // of the platform in the current tree.
        EXPECT_EQ(V73Platform::is_mobile(), d.mobile) << d.name;
        EXPECT_EQ(platform->has_touch(), d.touch) << d.name;
        EXPECT_EQ(platform->has_mouse(), d.mouse) << d.name;
        EXPECT_EQ(platform->touch_hud_enabled(), d.touch_hud) << d.name;
        EXPECT_EQ(platform->desktop_layout(), d.desktop) << d.name;
    }
}

TEST(V73Platform, HidingThePointerTakesTheMouseAwayOnlyOnMobileDevices) {
    for (const char* os : {"android", "linux"}) {
        engine::SceneTree tree;
        auto* input = tree.add_autoload(std::make_unique<engine::Input>());
        auto* platform = tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = os}));
        EXPECT_TRUE(platform->has_mouse()) << os;
        // Set after the platform was built and has already answered once, so has_mouse must look
        // at Input on each call and may not keep its first answer.
        input->mouse_hidden = true;
        // The name is wrapped in a std::string because comparing two const char pointers would
        // compare addresses, not text. Android loses its mouse here and Linux keeps it.
        EXPECT_EQ(platform->has_mouse(), std::string(os) != "android") << os;
    }
}

// The blocks limit how long each tree lives: the first platform must be gone before the second one
// answers, and both before the case with no platform.
TEST(V73Platform, GameTakesItsMobileFlagFromTheTreesPlatform) {
    {
        engine::SceneTree tree;
        tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "android", .touchscreen = true}));
        // Game is built on its own, outside the tree, and is handed no platform, so its flag can
        // only come from the static query.
        EXPECT_TRUE(Game(GameHooks{}).mobile);
    }
    {
        engine::SceneTree tree;
        tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "windows"}));
        EXPECT_FALSE(Game(GameHooks{}).mobile);
    }
    // With no platform service the build's own platform answers; these tests run on a desktop.
    engine::SceneTree tree;
    EXPECT_FALSE(V73Platform::is_mobile());
    // This compares with "linux" exactly, so the test passes only where detect reports Linux.
    EXPECT_EQ(PlatformFacts::detect().os, "linux");
}

TEST(V73Platform, DetectedFactsCarryTheMachinesMemoryAndCores) {
    const PlatformFacts facts = PlatformFacts::detect();
    EXPECT_EQ(facts.memory, engine::physical_memory());
    EXPECT_EQ(facts.cores, engine::processor_cores());
    // The equalities above would also hold if both sides were zero, so this asks for a real
    // amount.
    EXPECT_GT(facts.memory, 0u) << "Linux reports its memory";
}

TEST(V73Platform, DiagnosticRecord) {
    engine::SceneTree tree;
    tree.add_autoload(std::make_unique<engine::Input>());
    auto* platform =
        tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "windows", .touchscreen = true}));
    // The record is compared whole, so a new key, or another build or protocol number in the
    // platform, needs the same change here. Touch and mouse are both true because a Windows
    // machine with a touch screen has both.
    const engine::Variant expected{
        {"platform", "windows"}, {"client_build", 8301}, {"protocol", 20}, {"touch", true}, {"mouse", true}};
    EXPECT_EQ(platform->diagnostic(), expected);
    // The dumped text is compared as well, since it also shows the order in which the keys are
    // written.
    EXPECT_EQ(platform->diagnostic().dump(), expected.dump()); // keys in this order
}

// The tree has no Input service here. Both the binding on entry and the explicit call must do
// nothing, and the movement vector must be zero instead of reading a missing map.
TEST(V73Platform, WithoutAnInputMapItBindsNothingAndDoesNotMove) {
    engine::SceneTree tree;
    auto* platform = tree.add_autoload(std::make_unique<V73Platform>(PlatformFacts{.os = "linux"}));
    platform->ensure_input_map();
    EXPECT_EQ(platform->move_vector(), glm::vec2(0.0f));
}
