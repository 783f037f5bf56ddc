// The landmarks on screen (SDL's offscreen driver): the colosseum from above its long side, the forum, the baths
// seen through their doorway, and the hospital with its heliport. Each is checked at points only its own parts
// cover against points beside it that show what the world shows without it, and the pool's water and the
// helicopter against the same view without them; the frames are kept as artefacts for review.
#include <string>
#include <vector>

#include "game/geometry/v15_architecture.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/render_world.h"

using engine::Color;

namespace {

enum class Shows {
    EMPTY, // what the world shows without the landmark
    DRAWN, // some surface of it
    PART,  // the named part of it, over what lies behind
};

// Points in the frame of the scene's root.
struct Probe {
    glm::vec3 at;
    Shows shows;
    const char* what;
    const char* part = nullptr; // the node hidden for a PART probe's comparison frame
};

struct Scene {
    const char* name;
    int era;
    const char* root;
    glm::vec3 eye;
    glm::vec3 target;
    std::vector<Probe> probes;
};

class LandmarksRender : public render_test::ZoneRender, public ::testing::WithParamInterface<Scene> {
protected:
    void stage() override {
        game->state["era"] = GetParam().era;
        tree->service<QNTerrainState>().water_era = GetParam().era;
    }
};

TEST_P(LandmarksRender, EachLandmarkShowsWhereItStands) {
    const Scene& s = GetParam();
    if (s.era == 3) {
        QNV15Architecture::colosseum(*world);
        QNV15Architecture::ancient(*world);
    } else {
        QNV15Architecture::present(*world);
    }
    auto* root = dynamic_cast<engine::Node3D*>(world->zone->find_child(s.root, false));
    ASSERT_NE(root, nullptr) << s.root;
    const auto place = [&](const glm::vec3& local) { return root->global_position() + local; };
    camera->look_at_from_position(place(s.eye), place(s.target));
    const engine::Image frame = render(std::string("landmarks_") + s.name);
    world->zone->hide();
    const engine::Image empty = render();
    world->zone->show();
    for (const Probe& p : s.probes) {
        const Color c = at(frame, place(p.at));
        Color behind = at(empty, place(p.at));
        if (p.shows == Shows::PART) {
            auto* part = dynamic_cast<engine::Node3D*>(world->zone->find_child(p.part));
            ASSERT_NE(part, nullptr) << p.part;
            part->hide();
            behind = at(render(), place(p.at));
            part->show();
        }
        const bool unchanged = render_test::color_near(c, behind, 3.0f);
        EXPECT_EQ(unchanged, p.shows == Shows::EMPTY) << p.what << ": " << seen(c, place(p.at));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Landmarks, LandmarksRender,
    ::testing::Values(
        Scene{"colosseum",
              3,
              "RomanColosseum",
              {0.0f, 40.0f, 48.0f},
              {0.0f, 2.0f, 0.0f},
              {{{0.0f, 0.12f, 0.0f}, Shows::DRAWN, "the arena's sand"},
               {{12.05f, 1.9f, 9.9f}, Shows::DRAWN, "a middle tier of seats"},
               {{15.9f, 7.24f, 13.1f}, Shows::DRAWN, "the cornice"},
               {{-15.9f, 5.0f, 13.1f}, Shows::DRAWN, "the upper arcade"},
               {{34.0f, 0.0f, -10.0f}, Shows::EMPTY, "beside the wall"}}},
        Scene{"forum",
              3,
              "RomanForum",
              {0.0f, 14.0f, 30.0f},
              {0.0f, 2.0f, 0.0f},
              {{{6.0f, 0.15f, 3.0f}, Shows::DRAWN, "the paving"},
               {{-10.0f, 2.5f, -9.0f}, Shows::DRAWN, "a column"},
               {{5.0f, 5.4f, -9.0f}, Shows::DRAWN, "the architrave"},
               {{12.0f, 2.0f, 5.0f}, Shows::DRAWN, "a statue"},
               {{0.0f, 14.0f, -30.0f}, Shows::EMPTY, "above the architrave"}}},
        Scene{"baths",
              3,
              "RomanThermae",
              {0.0f, 4.0f, 24.0f},
              {0.0f, 0.6f, -2.0f},
              {{{0.0f, 0.59f, -1.0f}, Shows::PART, "the pool's water seen through the doorway", "ThermaePool"},
               {{-2.5f, 2.5f, 11.1f}, Shows::DRAWN, "the front wall"},
               {{0.0f, 4.6f, 11.1f}, Shows::DRAWN, "the lintel over the door"},
               {{0.0f, 12.0f, -10.0f}, Shows::EMPTY, "above the roof"}}},
        Scene{"hospital_heliport",
              4,
              "MeridianHospital",
              {25.0f, 38.0f, 50.0f},
              {25.0f, 4.0f, 0.0f},
              {{{-8.0f, 16.1f, -8.0f}, Shows::DRAWN, "the hospital's roof"},
               {{0.0f, 16.6f, 11.0f}, Shows::DRAWN, "the roof's parapet"},
               {{0.0f, 8.0f, 11.0f}, Shows::DRAWN, "the hospital's front"},
               {{58.0f, 0.13f, 8.0f}, Shows::DRAWN, "the heliport's pad"},
               {{50.0f, 1.2f, 0.0f}, Shows::PART, "the helicopter on the pad", "RescueHelicopter"},
               {{25.0f, 30.0f, -40.0f}, Shows::EMPTY, "above the quarter"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
