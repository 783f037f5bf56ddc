// The clipboard and the browser: SDL's clipboard once its video part is open, nothing without it, and the
// hooks that take the system's place in tests.
#include "engine/platform/desktop.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

TEST(Desktop, TheClipboardNeedsTheWindowSystem) {
    // SDL's subsystems are state of the whole process, so this case needs every earlier one to
    // have closed video. The assertion stops it here if one has not.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(engine::set_clipboard_text("vmn://10.0.0.1:7777?v=20")) << "a server has no clipboard";
    EXPECT_EQ(engine::clipboard_text(), "");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(engine::set_clipboard_text("vmn://10.0.0.1:7777?v=20"));
    EXPECT_EQ(engine::clipboard_text(), "vmn://10.0.0.1:7777?v=20");
    EXPECT_TRUE(engine::set_clipboard_text("ă • ✓"));
    EXPECT_EQ(engine::clipboard_text(), "ă • ✓");
    // Balances the init above, so the check at the top holds again when the case is repeated in
    // one process.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(Desktop, HooksTakeThePlaceOfTheSystem) {
    std::vector<std::string> copied, opened;
    engine::desktop_hooks().set_clipboard = [&](std::string_view text) {
        copied.emplace_back(text);
        return true;
    };
    engine::desktop_hooks().open_url = [&](std::string_view url) {
        opened.emplace_back(url);
        // The two hooks answer differently, so the expectations below show that each caller gets
        // its own hook's result.
        return false;
    };
    EXPECT_TRUE(engine::set_clipboard_text("a"));
    EXPECT_FALSE(engine::open_url("https://example.org"));
    // The hooks hold references to the two local vectors, so they must be cleared before this case
    // returns.
    engine::desktop_hooks() = {};
    EXPECT_EQ(copied, std::vector<std::string>{"a"});
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org"});
}

} // namespace
