// The academy as the client plays it (see main_scene_run.h): a new game's first era stands with the pavilion,
// the twenty characters, the springs and the runes; the player walks up to Ilar, talks to him, takes the first
// lesson and casts the fire it teaches.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/creatures/academy.h"
#include "game/creatures/magic.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

class AcademyRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("academy run", 160, 120); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    // Counts by the type field of each entry's data, so it sees what was filed as interactable and
    // not what is merely drawn.
    size_t entries(const std::string& type) const {
        return static_cast<size_t>(
            std::count_if(world()->interactables.begin(), world()->interactables.end(),
                          [&](const NodeEntry& e) { return engine::text_field(e.data, "type") == type; }));
    }
    // Returns the first entry of the professor's type, or null when there is none; the test
    // asserts on it before walking.
    engine::Node3D* professor() const {
        for (const NodeEntry& e : world()->interactables) {
            if (engine::text_field(e.data, "type") == "v7_professor") {
                return e.node.get();
            }
        }
        return nullptr;
    }
    // Steers the player on the ground toward the node until within reach; false when it never gets there.
    bool walk_to(engine::Node3D* target, float reach) {
        QNPlayer* p = world()->player.get();
        // The bound of 900 frames turns a blocked path into a failed walk instead of an endless
        // loop.
        for (int i = 0; i < 900; ++i) {
            const glm::vec3 to = target->global_position() - p->global_position();
            // Height is left out, so a difference in ground level between the two cannot keep the
            // player out of reach.
            const float distance = glm::length(glm::vec2(to.x, to.z));
            if (distance < reach) {
                // The stick is released first, then 20 frames let the player come to rest before
                // the caller goes on.
                p->touch_move = {0.0f, 0.0f};
                frames(20);
                return true;
            }
            // Yaw 0 faces -z: a target at offset (0, -9) gives atan2(0, 9) = 0, and one at (-9, 0)
            // gives a quarter turn. It is worked out anew each frame, so a drift off the line
            // corrects itself; a stick y of -1 then means forward.
            p->yaw = std::atan2(-to.x, -to.z);
            p->touch_move = {0.0f, -1.0f};
            frame();
        }
        // The stick is released on failure too, so the player does not keep walking.
        p->touch_move = {0.0f, 0.0f};
        return false;
    }
};

TEST_F(AcademyRun, TheFirstEraHoldsTheCampusAndIlarTeachesFireThatThePlayerCasts) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    // The default of -1 makes a state without an era fail here instead of passing as era 0.
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);

    EXPECT_NE(world()->zone->find_child("AcademyPavilion", false), nullptr);
    EXPECT_EQ(entries("v7_professor"), 1u);
    EXPECT_EQ(entries("v7_quest"), 11u);
    EXPECT_EQ(entries("magic_rune"), 3u);
    // Springs are checked as a minimum, in two places: the interactables the player can use and
    // the world's own list of springs.
    EXPECT_GE(entries("mana_spring"), 6u);
    EXPECT_GE(world()->mana_springs.size(), 6u);
    size_t students = 0;
    for (const NodeEntry& e : world()->interactables) {
        const std::string title = engine::text_field(e.data, "title");
        // The conditional applies to the whole "or", so a character with either title adds one.
        students += title == "Studenta Mira" || title == "Cercetașa Ina" ? 1 : 0;
    }
    EXPECT_EQ(students, 2u) << "the first and the last student";

    engine::Node3D* ilar = professor();
    ASSERT_NE(ilar, nullptr);
    QNPlayer* player = world()->player.get();
    // Nine units along +z from Ilar, well outside the reach of 2 asked for below, so the walk
    // really has to happen. The height is read again at that spot, with 0.1 added so that the
    // player settles onto the ground.
    const glm::vec3 start = ilar->global_position() + glm::vec3(0.0f, 0.0f, 9.0f);
    player->set_global_position(QNV18Catalog::ground(tree.get(), 0, start.x, start.z) + glm::vec3(0.0f, 0.1f, 0.0f));
    frames(20);
    ASSERT_TRUE(walk_to(ilar, 2.0f)) << "the player walks up to Ilar";

    // Press and release get a frame each, so the client handles the key going down before it sees
    // it come up.
    tree->push_input(testing_env::key(engine::KEY_E, true));
    frame();
    tree->push_input(testing_env::key(engine::KEY_E, false));
    frame();
    EXPECT_EQ(ui()->current_menu, "university");

    // The lesson is learned from the university's own button, which reopens the screen; then it is closed.
    auto* loc = tree->find<Localization>();
    ASSERT_NE(loc, nullptr);
    engine::Button* next = engine::find_button_by_text(ui()->body.get(), loc->t("ÎNVAȚĂ LECȚIA URMĂTOARE"));
    ASSERT_NE(next, nullptr);
    // The press takes effect at once: the lesson count is read on the next line with no frame in
    // between.
    next->press();
    EXPECT_EQ(engine::int_field(game->state, "learned_spells"), 1) << testing::PrintToString(said);
    EXPECT_EQ(ui()->current_menu, "university");
    ui()->clear_modal();
    EXPECT_EQ(game->state["spell"], "fire");
    EXPECT_EQ(game->state["weapon"], "staff");
    frames(5);
    keep_frame("academy_run_lesson");

    // A known amount of mana, so that any value below 100 after the attack shows that the spell
    // was paid for.
    game->state["mana"] = 100.0;
    player->refresh_cosmetics();
    frames(5);
    ASSERT_TRUE(player->attack()) << testing::PrintToString(said);
    // This practice count is what the exam for the second lesson looks at. No frame runs between
    // the attack and these two checks, so mana regained over time cannot hide the cost.
    EXPECT_EQ(engine::int_field(game->state["spell_practice"], "fire"), 1);
    EXPECT_LT(engine::float_field(game->state, "mana"), 100.0);
    frames(10);
    keep_frame("academy_run_fire");
}

} // namespace
