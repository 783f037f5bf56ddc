// The video player: frames advance at the stream's rate while playing, wrap round when looping, stop at the
// end otherwise, and hold while paused or hidden.
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/video_player.h"

namespace {

TEST(VideoPlayer, AdvancesOnlyWhilePlayingUnpausedAndVisible) {
    struct Case {
        const char* what;
        bool loop;
        bool paused;
        bool hidden;
        double seconds;
        uint64_t shown;
        bool playing_after;
    };
    // The menu video: 144 frames at 24 per second; the first shows on opening.
    const Case cases[] = {
        {"one second", false, false, false, 1.0, 25, true},
        {"past the end without a loop", false, false, false, 8.0, 144, false},
        {"past the end looping", true, false, false, 8.0, 193, true},
        {"paused", true, true, false, 2.0, 1, true},
        {"hidden", true, false, true, 2.0, 1, true},
    };
    for (const Case& c : cases) {
        engine::SceneTree tree;
        auto* player = tree.root()->add_new<engine::VideoPlayer>();
        player->loop = c.loop;
        ASSERT_TRUE(player->open(engine::asset_path("assets/video/menu_v29.ogv"))) << c.what;
        ASSERT_NE(player->get_texture(), nullptr) << c.what;
        player->play();
        player->set_paused(c.paused);
        if (c.hidden) {
            player->hide();
        }
        const int steps = static_cast<int>(c.seconds * 48.0 + 0.5);
        for (int i = 0; i < steps; ++i) {
            tree.step(1.0 / 48.0);
        }
        EXPECT_NEAR(static_cast<double>(player->frames_shown()), static_cast<double>(c.shown), 1.0) << c.what;
        EXPECT_EQ(player->is_playing(), c.playing_after) << c.what;
    }
}

TEST(VideoPlayer, AFileThatIsNoVideoShowsNothing) {
    engine::SceneTree tree;
    auto* player = tree.root()->add_new<engine::VideoPlayer>();
    std::string error;
    EXPECT_FALSE(player->open(engine::asset_path("assets/icon_v11.png"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(player->get_texture(), nullptr);
    player->play();
    EXPECT_FALSE(player->is_playing());
}

} // namespace
