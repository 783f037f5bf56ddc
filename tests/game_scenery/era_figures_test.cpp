// The title's era figures: each card's kind builds its animal or its armed, costumed character, the rifle
// figures hold their guns with both hands, and a kind the title does not know builds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/visible_bounds.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/player/avatar.h"
#include "game/scenery/era_figures.h"
#include "game/ui/v30_menu.h"
#include "tests/support/game_tree.h"

namespace {

using EraFigures = testing_env::GameTreeTest;

// Each row is checked against the menu's era card at the same index, so the table must keep the
// cards' order as well as their names.
TEST_F(EraFigures, EveryEraCardsKindBuildsAFigureWithItsWeaponAndPose) {
    // character says whether the build returns a rig to inspect; rifle says whether the arms must
    // be in the two-handed pose.
    struct Case {
        const char* figure;
        bool character;
        bool rifle;
    };
    const Case cases[] = {{"trex", false, false},   {"sky_zeus", true, false},
                          {"dragon", false, false}, {"industrial_smuggler", true, true},
                          {"soldier", true, true},  {"robot", false, false}};
    ASSERT_EQ(std::size(cases), QNV30Menu::ERAS.size());
    // These lists are static and outlive a test, so they are emptied for the exact comparisons
    // after the loop.
    QNV25SkyContent::costumes.clear();
    QNV30City::costumes.clear();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.figure);
        EXPECT_EQ(std::string(QNV30Menu::ERAS[i].figure), c.figure);
        auto* holder = tree.root()->add_new<engine::Node3D>("Holder");
        const AvatarModel m = QNEraFigures::build(*holder, c.figure);
        EXPECT_GT(engine::visible_bounds(*holder).size.y, 0.3f);
        EXPECT_GT(holder->get_child_count(), 0u);
        // Fatal on a mismatch, because the lines below dereference parts that only a character
        // has.
        ASSERT_EQ(m.rig.get() != nullptr, c.character);
        if (!c.character) {
            continue;
        }
        EXPECT_FALSE(m.helmet->is_visible());
        EXPECT_FALSE(m.pack->is_visible());
        EXPECT_FALSE(m.shield->is_visible());
        EXPECT_GT(m.socket->get_child_count(), 0u) << "armed";
        ASSERT_EQ(m.arms.size(), 2u);
        // Both sides are booleans, so the pose is checked both ways: a rifle figure must be within
        // 0.001 rad of 1.32, and sky_zeus must not be.
        EXPECT_EQ(std::abs(m.arms[1]->rotation().x - 1.32f) < 1e-3f, c.rifle);
        EXPECT_EQ(std::abs(m.elbows[0]->rotation().x - 0.4f) < 1e-3f, c.rifle);
    }
    // Whole lists in build order are compared, so a repeated or additional costume fails as well
    // as a lacking one.
    EXPECT_EQ(QNV25SkyContent::costumes, (std::vector<std::string>{"sky_zeus"}));
    EXPECT_EQ(QNV30City::costumes, (std::vector<std::string>{"industrial_smuggler", "present_infiltrator"}));

    auto* empty = tree.root()->add_new<engine::Node3D>("Empty");
    QNEraFigures::build(*empty, "unicorn");
    EXPECT_EQ(empty->get_child_count(), 0u);
}

} // namespace
