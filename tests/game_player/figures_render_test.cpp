// Figures on screen (SDL's offscreen driver): both sexes in the five armour looks in eras 0, 2 and 5, and every
// weapon built here in the hand. Each frame is kept as an artefact for review; the checks are that every figure
// draws and that the looks and weapons change what is drawn.
#include <string>
#include <vector>

#include "engine/scene3d/light_3d.h"
#include "engine/scene3d/world_environment.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "tests/support/render_harness.h"

using engine::Color;
using engine::Node3D;
using render_test::color_near;

namespace {

// Also the reference colour for counting drawn pixels, so the backdrop must be set to this same
// value.
constexpr Color BACKGROUND{0.12f, 0.14f, 0.16f};
// Both the distance between figures and the width of the column in which each one's pixels are
// counted.
constexpr float SPACING = 1.1f;

class FiguresRender : public render_test::OffscreenRender {
protected:
    void SetUp() override {
        OffscreenRender::SetUp();
        // A skip or fatal failure in the base returns only from the base, so it is checked here
        // before the tree and camera are used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        plain_backdrop(BACKGROUND, Color(0.5f, 0.5f, 0.5f));
        tree->root()->add_new<engine::DirectionalLight3D>()->set_rotation({-0.7f, 0.5f, 0.0f});
        zone = tree->root()->add_new<Node3D>("zone");
    }

    // count figures in a row along x, facing the camera.
    std::vector<AvatarModel> row(size_t count, bool female) {
        std::vector<AvatarModel> out;
        for (size_t i = 0; i < count; ++i) {
            auto* spot = zone->add_new<Node3D>("spot");
            // The row is centred on x = 0: five figures stand at -2.2, -1.1, 0, 1.1 and 2.2.
            spot->set_position({(static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * SPACING, 0, 0});
            spot->set_rotation({0, 3.1415927f, 0});
            out.push_back(QNAvatar::create(spot, false, female));
        }
        const float width = static_cast<float>(count) * SPACING;
        // The camera backs off with the row's width so that the outer figures stay in view: five
        // figures are 5.5 wide and put it at z = 6.225.
        camera->look_at_from_position({0, 1.1f, width * 0.95f + 1.0f}, {0, 0.95f, 0});
        tree->step(0.0);
        return out;
    }

    // The pixels of a figure's column that differ from the background.
    int drawn(const engine::Image& frame, size_t index, size_t count) const {
        return changed(frame, nullptr, index, count);
    }
    // The pixels of a figure's column that differ between two frames (or from the background).
    int changed(const engine::Image& frame, const engine::Image* before, size_t index, size_t count) const {
        // The same formula as in row, so count must be the number that row was given, or the
        // column slides off its figure.
        const float x = (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * SPACING;
        // The column's edges are projected to the screen at the figures' depth. Neighbours share
        // an edge and the right one is left out of the loop, so no pixel counts for two figures.
        const int left = pixel_of({x - SPACING / 2.0f, 1, 0}).x;
        const int right = pixel_of({x + SPACING / 2.0f, 1, 0}).x;
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int px = std::max(0, left); px < std::min(WIDTH, right); ++px) {
                const Color other = before != nullptr ? before->pixel(px, y) : BACKGROUND;
                // Colours within 0.03 count as equal, which keeps slight shading differences out
                // of the sum.
                n += color_near(frame.pixel(px, y), other, 0.03f) ? 0 : 1;
            }
        }
        return n;
    }

    // The pixels in which two frames differ.
    static int difference(const engine::Image& a, const engine::Image& b) {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                n += color_near(a.pixel(x, y), b.pixel(x, y), 0.03f) ? 0 : 1;
            }
        }
        return n;
    }

    Node3D* zone = nullptr;
};

// The index doubles as the figure's place in the row, so the list's length sets how many figures
// are built.
const char* const ARMOURS[] = {"explorer", "leather", "knight", "tech", "dragon_armor"};

TEST_F(FiguresRender, BothSexesInTheFiveArmourLooksInThreeEras) {
    for (const bool female : {false, true}) {
        std::vector<AvatarModel> figures = row(std::size(ARMOURS), female);
        std::vector<engine::Image> frames;
        // The same figures are dressed again for each era, not rebuilt, so an outfit also has to
        // replace what the last one left. frames[0], [1] and [2] hold eras 0, 2 and 5.
        for (const int era : {0, 2, 5}) {
            for (size_t i = 0; i < figures.size(); ++i) {
                QNHumanoid::outfit(figures[i], ARMOURS[i], true, era);
            }
            const std::string name =
                std::string("figures_") + (female ? "female" : "male") + "_era" + std::to_string(era);
            SCOPED_TRACE(name);
            frames.push_back(render(name));
            for (size_t i = 0; i < figures.size(); ++i) {
                EXPECT_GT(drawn(frames.back(), i, figures.size()), 400) << ARMOURS[i];
            }
        }
        // These two compare whole frames, all five figures together, so they tell that the era
        // changed something but not on which figure.
        EXPECT_GT(difference(frames[0], frames[1]), 200) << "the suited era looks otherwise";
        EXPECT_GT(difference(frames[1], frames[2]), 50) << "era 5 drops the chest lights and plates";
        for (auto& f : figures) {
            f.rig->queue_free();
        }
        // The step lets the queued removals run before the second sex is placed on the same spots;
        // otherwise both rows would be drawn over each other.
        tree->step(0.0);
    }
}

const char* const WEAPONS[] = {"sword", "axe",      "mace",         "titan_hammer", "dragon_sword",  "scythe",
                               "bow",   "crossbow", "pistol",       "laser",        "plasma_cannon", "rifle",
                               "staff", "chainsaw", "lava_blaster", "throwing_axe", "throwing_knife"};

TEST_F(FiguresRender, EveryWeaponBuiltHereInTheHand) {
    constexpr size_t PER_FRAME = 6;
    for (size_t first = 0; first < std::size(WEAPONS); first += PER_FRAME) {
        // Seventeen weapons make rows of 6, 6 and 5: at first = 12 only 5 remain, and the minimum
        // keeps the index inside the list.
        const size_t count = std::min(PER_FRAME, std::size(WEAPONS) - first);
        std::vector<AvatarModel> figures = row(count, first % 2 == 1);
        for (size_t i = 0; i < count; ++i) {
            QNHumanoid::outfit(figures[i], "explorer", false, 0);
            // The hand is emptied for a bare frame first. Pose, clothes and camera then stay as
            // they are, so what changes in the second frame comes from the weapon.
            QNAvatar::weapon(figures[i], "");
            // Arms forward, so the weapon stands clear of the body.
            figures[i].arms[1]->set_rotation({1.2f, 0, 0});
            figures[i].arms[0]->set_rotation({1.2f, 0, 0});
            QNHumanoid::sync(figures[i]);
        }
        tree->step(0.0);
        const engine::Image bare = render();
        for (size_t i = 0; i < count; ++i) {
            QNAvatar::weapon(figures[i], WEAPONS[first + i]);
        }
        tree->step(0.0);
        const std::string name = "figures_weapons_" + std::to_string(first / PER_FRAME);
        const engine::Image armed = render(name);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(WEAPONS[first + i]);
            // A slim weapon covers few pixels, so the bar is far lower than the 400 asked of a
            // whole figure.
            EXPECT_GT(changed(armed, &bare, i, count), 8) << "the weapon shows";
        }
        for (auto& f : figures) {
            // Removing the rig's parent takes the figure and its weapon along, which clears the
            // place for the next row.
            f.rig->get_parent()->queue_free();
        }
        tree->step(0.0);
    }
}

} // namespace
