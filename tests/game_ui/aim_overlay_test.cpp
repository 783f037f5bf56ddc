// The aim reticle as it records onto the canvas: when it shows, the crosshair's colour and gap, the brackets
// round the locked target and the hit marker.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/scene3d/camera_3d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "game/creatures/v50_aim.h"
#include "game/ui/aim_overlay.h"
#include "tests/game_player/player_fixture.h"
#include "tests/game_ui/reticle_colors.h"

namespace {

using engine::CanvasCommand;
using engine::Color;

using namespace reticle_colors;

// Draws the reticle into an in-memory canvas and checks the recorded line commands, so no pixels
// are needed. Each test sets fields of the game, world or player, or marks a target on the player,
// then records one frame and picks out the parts of the reticle by line colour and width. The
// cases of a table share one fixture, so whatever a case changes must be put back or overwritten
// before the next one. Expected positions are measured from the middle of the overlay, (400, 300)
// on the 800 by 600 canvas set up here.
class AimOverlay : public testing_env::PlayerTest {
protected:
    QNAimOverlay* overlay = nullptr;
    engine::Canvas canvas;

    void SetUp() override {
        // The base fixture supplies the tree, game, world and player used below, so a fatal
        // failure there has to end this set-up too.
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        tree.service<engine::Gui>().set_content_scale_size({800, 600});
        game->state["weapon"] = "bow";
        stand();
        overlay = tree.root()->add_new<QNAimOverlay>();
        // A step of no time lets the tree take in the new overlay before a test reads its size,
        // without moving the game on.
        tree.step(0.0);
    }

    // The canvas is cleared first, otherwise the lines of the previous case would be counted
    // again. The commands are returned by value, so a list stays valid after the next recording.
    std::vector<CanvasCommand> record() {
        canvas.clear();
        tree.service<engine::Gui>().record(canvas);
        return canvas.commands();
    }
    // Keeps the recorded order, which lets the callers compare by index. Colour and width must
    // match exactly: 2 wide is an arm or a bracket depending on its colour, 5 an arm's shadow and
    // 3 a stroke of the hit marker.
    static std::vector<CanvasCommand> lines(const std::vector<CanvasCommand>& all, const Color& color, float width) {
        std::vector<CanvasCommand> out;
        for (const CanvasCommand& c : all) {
            if (c.kind == CanvasCommand::Kind::Line && c.color == color && c.width == width) {
                out.push_back(c);
            }
        }
        return out;
    }
    glm::vec2 centre() { return overlay->get_size() * 0.5f; }
    // A point the camera sees, off the middle of the view by a share of the width.
    glm::vec3 seen_at(float right_share) {
        const engine::Camera3D* view = player->camera.get();
        // On the 800 wide overlay a share of 0.05 is 40 units, which gives the screen point (440,
        // 300); the camera then turns it into a world point at depth 12.
        const glm::vec2 screen = centre() + glm::vec2(overlay->get_size().x * right_share, 0.0f);
        return view->project_position(screen, 12.0f, overlay->get_size());
    }
    void lock(const glm::vec3& p) { player->set_meta(QNV50Aim::TARGET_MARK, engine::from_vec3(p)); }
};

// The overlay fills the screen and lets the pointer through.
TEST_F(AimOverlay, FillsTheScreenAndIgnoresThePointer) {
    EXPECT_EQ(overlay->get_size(), glm::vec2(800, 600));
    EXPECT_EQ(overlay->mouse_filter, engine::MouseFilter::Ignore);
}

// What each state of the game and the player draws.
TEST_F(AimOverlay, TheReticleByTable) {
    struct Case {
        const char* name;
        std::function<void()> set;
        std::optional<Color> crosshair; // the arms' colour; none without a crosshair
        float gap = 0.0f;
        bool hit_marker = false;
    };
    const Case cases[] = {
        {"a bow at rest", [] {}, RESTING, 10.0f},
        {"aimed and steady",
         [this] {
             player->aiming = true;
             player->aim_blend = 1.0f;
         },
         AIMING, 6.0f},
        {"half aimed after shots",
         [this] {
             player->aiming = true;
             player->aim_blend = 0.5f;
             // Half aimed would narrow the gap, but the recoil outweighs it: the expected 13.25 is
             // wider even than the 10 at rest.
             player->recoil = 0.035f;
         },
         AIMING, 13.25f},
        {"a gun", [this] { game->state["weapon"] = "pistol"; }, RESTING, 10.0f},
        {"a sword", [this] { game->state["weapon"] = "sword"; }, std::nullopt},
        {"a sword that hit",
         [this] {
             game->state["weapon"] = "sword";
             player->hit_marker = 0.1f;
         },
         std::nullopt, 0.0f, true},
        {"a bow that hit", [this] { player->hit_marker = 0.18f; }, RESTING, 10.0f, true},
        {"before the game starts",
         [this] {
             game->started = false;
             // The hit marker is armed here and in the cases below so that an empty recording
             // proves the state hides it, not merely that nothing was hit.
             player->hit_marker = 0.1f;
         },
         std::nullopt},
        {"paused",
         [this] {
             game->paused = true;
             player->hit_marker = 0.1f;
         },
         std::nullopt},
        {"building",
         [this] {
             world->building = true;
             player->hit_marker = 0.1f;
         },
         std::nullopt},
        {"no player",
         [this] {
             player->hit_marker = 0.1f;
             // Only the world's reference is cleared; the fixture keeps its own pointer, from
             // which the reset at the end of the loop restores it.
             world->player = nullptr;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        const std::vector<CanvasCommand> drawn = record();
        // Without a crosshair there is no colour to look for, so this result goes unused and the
        // shadows, whose colour is the same for every crosshair, show whether arms were drawn.
        const auto arms = lines(drawn, c.crosshair.value_or(Color(0, 0, 0, 0)), 2.0f);
        const auto shadows = lines(drawn, Color(0, 0, 0, 0.8f), 5.0f);
        const auto strokes = lines(drawn, HIT, 3.0f);
        if (c.crosshair) {
            ASSERT_EQ(arms.size(), 4u);
            ASSERT_EQ(shadows.size(), 4u);
            // Left, right, up, down, which is also the order the arms must be recorded in. For a
            // resting bow the right arm runs from (410, 300) to (419, 300).
            const glm::vec2 ends[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(arms[i].from, centre() + ends[i] * c.gap) << i;
                EXPECT_EQ(arms[i].to, centre() + ends[i] * (c.gap + 9.0f)) << i;
                EXPECT_TRUE(arms[i].antialiased);
                EXPECT_EQ(shadows[i].from, arms[i].from);
            }
        } else {
            EXPECT_TRUE(shadows.empty());
        }
        ASSERT_EQ(strokes.size(), c.hit_marker ? 4u : 0u);
        for (const CanvasCommand& s : strokes) {
            // Taking absolute values folds the four diagonals into one, so a single pair of
            // numbers fits each stroke in whatever order they come.
            const glm::vec2 inner = glm::abs(s.from - centre());
            const glm::vec2 outer = glm::abs(s.to - centre());
            EXPECT_EQ(inner, glm::vec2(10, 10));
            EXPECT_EQ(outer, glm::vec2(16, 16));
        }
        EXPECT_TRUE(lines(drawn, BRACKETS, 2.0f).empty()) << "nothing locked";
        // Back to a resting bow.
        game->started = true;
        // Each field that some case sets is restored here, since the cases name only what differs
        // from a resting bow.
        game->paused = false;
        world->building = false;
        world->player = player;
        game->state["weapon"] = "bow";
        player->aiming = false;
        player->aim_blend = 0.0f;
        player->recoil = 0.0f;
        player->hit_marker = 0.0f;
    }
}

// Brackets frame a locked target only while aiming, and only when it projects within a fifth of the width of the
// centre in front of the camera.
TEST_F(AimOverlay, BracketsFrameALockedTargetNearTheCentreWhileAiming) {
    struct Case {
        const char* name;
        std::function<glm::vec3()> target;
        bool aiming;
        bool brackets;
    };
    const Case cases[] = {
        {"near the centre", [this] { return seen_at(0.05f); }, true, true},
        {"just inside a fifth", [this] { return seen_at(0.195f); }, true, true},
        {"just past a fifth", [this] { return seen_at(0.205f); }, true, false},
        {"not aiming", [this] { return seen_at(0.05f); }, false, false},
        {"behind the camera",
         [this] {
             const engine::Camera3D* view = player->camera.get();
             // The camera looks along its negative z axis, so this is 12 units behind it. The
             // point lies on the view axis, so distance from the centre cannot be what rules it
             // out.
             return view->global_position() + view->global_transform().basis * glm::vec3(0, 0, 12);
         },
         true, false},
        {"nothing locked", [] { return QNV50Aim::none(); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked out once, so that the point marked on the player is the same one projected below
        // for the expected positions.
        const glm::vec3 target = c.target();
        lock(target);
        player->aiming = c.aiming;
        const auto brackets = lines(record(), BRACKETS, 2.0f);
        if (!c.brackets) {
            EXPECT_TRUE(brackets.empty());
            continue;
        }
        ASSERT_EQ(brackets.size(), 2u);
        // Here unproject_position goes from world to screen, the reverse of project_position in
        // seen_at. For the target near the centre it gives about (440, 300), so the left bracket
        // runs from (425, 288) to (425, 312). The small tolerance absorbs rounding on the way
        // there and back.
        const glm::vec2 at = player->camera.get()->unproject_position(target, overlay->get_size());
        EXPECT_NEAR(glm::length(brackets[0].from - (at + glm::vec2(-15, -12))), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(brackets[0].to - (at + glm::vec2(-15, 12))), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(brackets[1].from - (at + glm::vec2(15, -12))), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(brackets[1].to - (at + glm::vec2(15, 12))), 0.0f, 1e-3f);
    }
}

} // namespace
