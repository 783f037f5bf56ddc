// The title backdrop: the era cards and the title panel in portrait and landscape, the looping silent video
// and its pause while the backdrop is hidden.
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/offscreen_view.h"
#include "engine/scene3d/visible_bounds.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/video_player.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/ui/v30_menu.h"
#include "tests/support/test_env.h"

namespace {

// Builds a whole interface for a given view size, opens the title and measures the QNV30Menu found
// under it. Each test starts from open_title, which replaces the tree, so pointers from an earlier
// call are dead afterwards. Layout expectations are recomputed from the title's real size with the
// same kind of formulas the backdrop must satisfy. The video and the figures are checked by
// stepping a manual clock in frames of 1/60 s and comparing counters before and after.
class TitleBackdropTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    std::unique_ptr<engine::SceneTree> tree;
    QNUI* ui = nullptr;

    // A fresh tree each time, so a table of screens starts clean; the figures from the given builder in place of
    // the game's.
    QNV30Menu* open_title(glm::ivec2 view, QNV30Menu::FigureBuilder figures = {}) {
        // The ui pointer belongs to the old tree and is dropped with it. Resetting first also
        // destroys the old tree before the new one is constructed; a plain assignment would have
        // both alive for a moment.
        ui = nullptr;
        tree.reset();
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()});
        singletons::add_all(*tree);
        // The builder is a static member, so it has to be in place before the title is shown, and
        // it outlives this call. An empty argument leaves the current builder as it is.
        if (figures) {
            QNV30Menu::build_figure = std::move(figures);
        }
        tree->set_view_size(view);
        ui = tree->root()->add_new<QNUI>();
        tree->step(0.016);
        ui->show_title();
        tree->step(0.016);
        // Null when the title did not open or has no child of that name and type, so callers
        // assert on the result first.
        return ui->title ? dynamic_cast<QNV30Menu*>(ui->title->find_child(QNV30Menu::NODE_NAME)) : nullptr;
    }
    static std::string source(const engine::Node* node) { return engine::find<Localization>()->source_text(node); }
};

TEST_F(TitleBackdropTest, TheEraCardsAndThePanelFollowTheScreensShape) {
    struct Case {
        const char* what;
        glm::ivec2 view;
        int columns;
    };
    for (const Case& c : {Case{"landscape", {1280, 720}, 6}, Case{"portrait", {720, 1280}, 3}}) {
        SCOPED_TRACE(c.what);
        QNV30Menu* backdrop = open_title(c.view);
        ASSERT_NE(backdrop, nullptr);
        const glm::vec2 size = ui->title->get_size();
        const bool portrait = size.y > size.x;
        // Makes sure the title really took the shape the case asks for; otherwise the formulas
        // below would be evaluated for the wrong branch.
        ASSERT_EQ(portrait, c.columns == 3);
        // For a title of 720 by 1280 the card term is 720 / 3 * 0.52 = 124.8, inside its limits,
        // and two rows plus 53 give 302.6. For 1280 by 720 it is 720 * 0.21 = 151.2, plus 34,
        // which gives 185.2.
        const float header = portrait ? std::clamp(size.x / 3.0f * 0.52f, 120.0f, 220.0f) * 2.0f + 53.0f
                                      : std::clamp(size.y * 0.21f, 124.0f, 155.0f) + 34.0f;
        EXPECT_FLOAT_EQ(backdrop->header_height(), header);
        EXPECT_FLOAT_EQ(backdrop->header->get_size().y, header);
        EXPECT_EQ(backdrop->grid->columns(), c.columns);
        ASSERT_EQ(backdrop->cards.size(), 6u);
        const char* titles[] = {"JURASSIC", "ANTICHITATE", "MEDIEVAL", "INDUSTRIALĂ", "PREZENT", "VIITOR"};
        for (size_t i = 0; i < 6; ++i) {
            engine::PanelContainer* card = backdrop->cards[i].get();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(source(card->find_child_of_type<engine::Label>()), titles[i]);
            // The 24 px and the 9 px gaps between columns come off before dividing: (1280 - 24 -
            // 45) / 6 is about 201.8 in landscape and (720 - 24 - 18) / 3 = 226 in portrait.
            const float width = (size.x - 24.0f - static_cast<float>(c.columns - 1) * 9.0f) / c.columns;
            // Portrait shares the header between two rows, (302.6 - 54) / 2 = 124.3. Landscape has
            // a single row of 185.2 - 45 = 140.2.
            const float height = portrait ? (header - 54.0f) * 0.5f : header - 45.0f;
            EXPECT_FLOAT_EQ(card->get_custom_minimum_size().x, width);
            EXPECT_FLOAT_EQ(card->get_custom_minimum_size().y, height);
        }
        const float first_row = backdrop->cards[0]->get_global_rect().position.y;
        // Card 3 is the first to wrap with three columns and stays in the first row with six, so
        // the comparison must equal the portrait flag.
        EXPECT_EQ(backdrop->cards[3]->get_global_rect().position.y > first_row, portrait) << "a second row";
        EXPECT_EQ(backdrop->cards[5]->get_global_rect().position.y > first_row, portrait);

        const engine::Rect2 panel = ui->title_panel->get_global_rect();
        const float top = header + 10.0f;
        EXPECT_NEAR(panel.size.x, std::min(510.0f, size.x - 40.0f), 1e-3f);
        EXPECT_NEAR(panel.size.y, std::min(534.0f, size.y - top - 12.0f), 1e-3f);
        EXPECT_NEAR(panel.position.x, portrait ? (size.x - panel.size.x) * 0.5f : 32.0f, 1e-3f);
        // Spare height is split evenly above and below. In portrait top is 312.6 and the panel 534
        // high, so (1280 - 312.6 - 534 - 12) / 2 = 210.7 and the panel starts at 523.3. In
        // landscape the panel is cut to 512.8, nothing is spare and it starts at top, 195.2.
        EXPECT_NEAR(panel.position.y, top + std::max(0.0f, (size.y - top - panel.size.y - 12.0f) * 0.5f), 1e-3f);
        EXPECT_GE(panel.position.y, backdrop->header->get_global_rect().end().y) << "the panel is below the header";
        // The video covers the screen with one scale.
        const engine::Rect2 video = backdrop->video->get_global_rect();
        // An origin at or left of zero lets the picture overhang the screen. At 16:9, filling a
        // height of 1280 takes a width of about 2276, far more than the 720 of a portrait view.
        EXPECT_LE(video.position.x, 0.0f);
        EXPECT_LE(video.position.y, 0.0f);
        EXPECT_NEAR(video.size.x / video.size.y, 16.0f / 9.0f, 1e-3f);
    }
}

TEST_F(TitleBackdropTest, TheVideoLoopsSilentlyAndHoldsWhileTheBackdropIsHidden) {
    QNV30Menu* backdrop = open_title({1280, 720});
    ASSERT_NE(backdrop, nullptr);
    engine::VideoPlayer* video = backdrop->video.get();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->is_playing());
    EXPECT_TRUE(video->loop);
    // Decibels are logarithmic: -80 dB is an amplitude of one ten-thousandth.
    EXPECT_EQ(video->volume_db, -80.0f);
    EXPECT_EQ(backdrop->mouse_filter, engine::MouseFilter::Ignore);
    // An index of count minus 2 leaves exactly one sibling after the backdrop.
    EXPECT_EQ(backdrop->get_index(), backdrop->get_parent()->get_child_count() - 2) << "above video and shade";

    const auto run = [this](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            tree->step(1.0 / 60.0);
        }
    };
    run(1.0);
    // The count is kept as the base for both later checks: it must be unchanged after a hidden
    // second and more than 10 higher after another shown one.
    const uint64_t playing = video->frames_shown();
    EXPECT_GT(playing, 10u);
    backdrop->hide();
    // Checked without a step in between, so hiding has to pause the video at once and not on the
    // next frame.
    EXPECT_TRUE(video->is_paused());
    run(1.0);
    EXPECT_EQ(video->frames_shown(), playing);
    backdrop->show();
    EXPECT_FALSE(video->is_paused());
    run(1.0);
    EXPECT_GT(video->frames_shown(), playing + 10);
}

} // namespace

namespace {

TEST_F(TitleBackdropTest, TheEraFiguresTurnAndAreRedrawnAtMostTwentyTimesASecondOnlyWhileShown) {
    std::vector<std::string> built;
    QNV30Menu* backdrop = open_title({1280, 720}, [&built](engine::Node3D& holder, const std::string& figure) {
        built.push_back(figure);
        auto* body = holder.add_new<engine::MeshInstance3D>("Body");
        body->mesh = engine::Mesh::box();
        body->set_position({0.0f, 3.0f, 0.0f});
        body->set_scale({1.0f, 4.0f, 1.0f});
        // Meshes made for the world fade out with distance; a framed figure must not.
        body->visibility_range_end = 60.0f;
        body->visibility_range_end_margin = 10.0f;
        body->visibility_range_fade_mode = engine::VisibilityRangeFade::Self;
    });
    QNV30Menu::build_figure = nullptr; // it holds `built`
    ASSERT_NE(backdrop, nullptr);
    ASSERT_EQ(backdrop->showcases.size(), 6u);
    for (const QNV30Menu::Showcase& showcase : backdrop->showcases) {
        auto* body = dynamic_cast<engine::MeshInstance3D*>(showcase.holder->find_child("Body"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->visibility_range_end, 0.0f) << "no distance limit";
        EXPECT_EQ(body->visibility_range_fade_mode, engine::VisibilityRangeFade::Disabled);
    }
    // The title's last build made one figure per card, in the cards' order.
    ASSERT_GE(built.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(built.end() - 6, built.end()),
              (std::vector<std::string>{"trex", "sky_zeus", "dragon", "industrial_smuggler", "soldier", "robot"}));
    const QNV30Menu::Showcase& first = backdrop->showcases.front();
    // Framed: centred on the holder and 2.45 high.
    EXPECT_NEAR(first.holder->scale().x, 2.45f / 4.0f, 1e-4f);
    const engine::AABB framed = engine::visible_bounds(*first.view->world());
    EXPECT_NEAR(framed.center().y, 0.0f, 1e-3f);
    EXPECT_NEAR(framed.size.y, 2.45f, 1e-3f);

    struct Step {
        const char* what;
        bool visible;
        int frames;            // of 1/60 s
        uint64_t renders_more; // draws of each view over those frames
        int turned;            // -1: either way
    };
    // Twenty draws a second at 60 frames a second is one draw in three frames. After a single
    // frame a draw may or may not be due, so the last step does not judge the turning.
    const Step steps[] = {
        {"one second shown", true, 60, 20, 1},
        {"hidden", false, 60, 0, 0},
        {"shown again", true, 1, 1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        backdrop->set_visible(s.visible);
        // Counted after the visibility change, so a draw made by the change itself would not be
        // included.
        const uint64_t before = first.view->renders();
        const float yaw_before = first.holder->rotation().y;
        for (int i = 0; i < s.frames; ++i) {
            tree->step(1.0 / 60.0);
        }
        // Within one redraw of the bound: the interval and the frames need not line up.
        EXPECT_NEAR(static_cast<double>(first.view->renders() - before), static_cast<double>(s.renders_more), 1.0);
        // Together with the check above this accepts 19 or 20 draws in the shown second, none at
        // all while hidden, and 0 or 1 in the final frame.
        EXPECT_LE(first.view->renders() - before, s.renders_more);
        if (s.turned >= 0) {
            EXPECT_EQ(first.holder->rotation().y != yaw_before, s.turned == 1);
        }
    }
    // The yaw is compared with the backdrop's own clock, whatever that clock did while hidden. The
    // tolerance leaves room for a lag of one redraw interval: 0.05 s * 0.42 = 0.021 rad.
    EXPECT_NEAR(first.holder->rotation().y, static_cast<float>(backdrop->clock) * 0.42f + 0.45f, 0.03f);
}

} // namespace
