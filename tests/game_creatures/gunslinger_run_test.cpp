// The companions as the client plays them (see main_scene_run.h): in the Medieval era the world map shows the
// keeper with the dragon twice beside it and the interact key opens its menu; the player recruits the gunslinger,
// who follows across the field and shoots a raptor that comes within his range. In the last era the player picks
// up the dog's three relics with the interact key and the keeper's first choice gives the dog, which follows and
// bites.
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/creatures/companion.h"
#include "game/creatures/creature.h"
#include "game/creatures/v28_companion.h"
#include "game/creatures/v50_companions.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/input_events.h"
#include "tests/support/main_scene_run.h"

namespace {

// Plays both companion stories through the real client: start a game, finish the transfer, travel
// to an era and finish that transfer too, since the zone with its keeper and pickups is looked up
// only afterwards. The player is moved by setting the position, then given some frames before the
// interact key is pressed. Later steps build on earlier ones: the dog can be chosen only after the
// relics are in the inventory. Fights use a raptor that stands still and has 1000 hp, so a loss of
// health is the companion's doing.
class GunslingerRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("gunslinger run", 160, 120); }
    QNUI* ui() const { return dynamic_cast<QNUI*>(game->ui.get()); }
    // Press and release each get a frame of their own, so the game sees the key go down before it
    // comes up again.
    void press(int32_t key) {
        tree->push_input(testing_env::key(key, true));
        frame();
        tree->push_input(testing_env::key(key, false));
        frame();
    }
    // The height comes from the given era's ground, so the era must be the one the player is in;
    // the extra 0.1 m sets the player just above the surface.
    void stand(float x, float z, int era = 1) {
        world()->player->set_global_position(QNV18Catalog::ground(tree.get(), era, x, z) + glm::vec3(0.0f, 0.1f, 0.0f));
    }
    // The caption is translated first because the button shows the text of the current language.
    // Gives null when no menu body is there.
    engine::Button* button(const std::string& caption) const {
        return ui()->body ? engine::find_button_by_text(ui()->body.get(), engine::find<Localization>()->t(caption))
                          : nullptr;
    }
    // Leaves height out, so a slope between the two does not count as lagging behind.
    static double flat_distance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
};

TEST_F(GunslingerRun, InTheMedievalEraTheGunslingerJoinsFollowsAndShootsARaptor) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    game->travel_requested.emit(1);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 1);

    auto* keeper = dynamic_cast<engine::Node3D*>(world()->zone->find_child("V50CompanionKeeper", false));
    ASSERT_NE(keeper, nullptr) << "the world map's era holds the keeper";
    EXPECT_EQ(engine::to_text(keeper->get_meta("v50_pet")), "dragon");
    EXPECT_NE(world()->zone->find_child("V50CompanionPreview_0", false), nullptr);
    EXPECT_NE(world()->zone->find_child("V50CompanionPreview_1", false), nullptr);
    stand(QNV50Companions::KEEPER_X + 1.5f, QNV50Companions::KEEPER_Z);
    frames(20);
    press(engine::KEY_E);
    EXPECT_EQ(ui()->current_menu, QNV50Companions::MENU_ID);
    keep_frame("gunslinger_run_keeper");
    // The keeper's menu is closed before play goes on; recruiting here is a direct call and does
    // not need it.
    ui()->clear_modal();

    ASSERT_TRUE(QNV28Companion::recruit(*game)) << testing::PrintToString(said);
    auto* matei = dynamic_cast<QNV28Companion*>(world()->companion.get());
    ASSERT_NE(matei, nullptr);
    frames(10);

    // The player crosses the field; he keeps up.
    stand(QNV50Companions::KEEPER_X + 12.0f, QNV50Companions::KEEPER_Z + 10.0f);
    // The jump is about 14.5 m from where the player stood beside the keeper, so being within 6 m
    // afterwards means that he really followed.
    frames(150);
    EXPECT_LT(flat_distance(matei->global_position(), world()->player->global_position()), 6.0);

    // Measured from the companion and not from the player, so the raptor starts 8 m from the one
    // who has to shoot.
    const glm::vec3 ahead = matei->global_position() + glm::vec3(0.0f, 0.0f, -8.0f);
    auto* raptor =
        dynamic_cast<QNCreature*>(world()->spawn_creature("raptor", "gunslinger_run_raptor", ahead, -1, true));
    ASSERT_NE(raptor, nullptr);
    raptor->hp = 1000.0;
    raptor->set_physics_process(false);
    bool shot = false;
    for (int i = 0; i < 240 && !shot; ++i) {
        frame();
        // Both must hold in the same frame, which ties the loss to a shot. The loop stops there,
        // so the loss checked below is that of a single shot.
        shot = matei->attack_mode == "shot" && raptor->hp < 1000.0;
    }
    ASSERT_TRUE(shot) << "the raptor stood " << flat_distance(matei->global_position(), raptor->global_position())
                      << " m away";
    EXPECT_EQ(1000.0 - raptor->hp, QNV28Companion::SHOT_DAMAGE);
    keep_frame("gunslinger_run_shot");
}

TEST_F(GunslingerRun, InTheLastEraTheDogsRelicsLetTheKeeperGiveTheDogWhichBites) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    ui()->start_play();
    ASSERT_TRUE(finish_transfer());
    game->travel_requested.emit(5);
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 5);

    for (int i = 0; i < 3; ++i) {
        const std::string relic = "secret_dog_" + std::to_string(i);
        auto* pickup = dynamic_cast<engine::Node3D*>(world()->zone->find_child("V151Pickup_" + relic, false));
        ASSERT_NE(pickup, nullptr) << relic;
        // Beside the relic and not on top of it, near enough for the interact key to find it.
        stand(pickup->global_position().x + 0.8f, pickup->global_position().z, 5);
        frames(20);
        press(engine::KEY_E);
        EXPECT_EQ(engine::int_field(engine::field(game->state, "inventory"), relic), 1) << relic;
    }

    stand(QNV50Companions::KEEPER_X + 1.5f, QNV50Companions::KEEPER_Z, 5);
    frames(20);
    press(engine::KEY_E);
    ASSERT_EQ(ui()->current_menu, QNV50Companions::MENU_ID);
    engine::Button* cyan = button("CYAN / BLUE");
    ASSERT_NE(cyan, nullptr);
    cyan->press();
    frames(3);
    // An empty menu name means the keeper accepted the choice and closed the menu; on failure the
    // messages shown so far are printed.
    EXPECT_EQ(ui()->current_menu, "") << testing::PrintToString(said);
    auto* dog = dynamic_cast<QNCompanion*>(world()->companion.get());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->kind, "dog");

    stand(QNV50Companions::KEEPER_X + 8.0f, QNV50Companions::KEEPER_Z - 6.0f, 5);
    // The player has moved almost 9 m away, so a dog that stayed by the keeper would fail the 5 m
    // limit.
    frames(120);
    EXPECT_LT(flat_distance(dog->global_position(), world()->player->global_position()), 5.0) << "it follows";
    const glm::vec3 near = dog->global_position() + glm::vec3(1.2f, 0.0f, 0.0f);
    auto* raptor = dynamic_cast<QNCreature*>(world()->spawn_creature("raptor", "dog_run_raptor", near, -1, true));
    ASSERT_NE(raptor, nullptr);
    raptor->hp = 1000.0;
    raptor->set_physics_process(false);
    bool bitten = false;
    for (int i = 0; i < 120 && !bitten; ++i) {
        frame();
        // Only a loss is asked for, not its size, so the dog's bite can be rebalanced without
        // touching this test.
        bitten = raptor->hp < 1000.0;
    }
    EXPECT_TRUE(bitten);
    keep_frame("companion_run_dog");
}

} // namespace
