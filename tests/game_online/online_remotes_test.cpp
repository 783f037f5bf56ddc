// QNOnline's remote half on a personal host with an injected clock: which rows become remote players and when
// they go, how looks, weapons, mounts and distance change their figures, what bad input does, the add-on's
// gameplay signals, and what the session sends of its own player.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/battle/v72_replication_standin.h"
#include "game/core/game.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/creatures/tnt.h"
#include "game/items/v38_items.h"
#include "game/online/online.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/game_online/personal_host.h"
#include "tests/support/game_tree.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

// The remote peer's id in these tests; the distance test counts up from it, so it uses ids 5 to 8.
constexpr int PEER = 5;
// One coordinate of this value is enough to make a point unusable; the tests leave the other two
// at zero.
const double NAN_X = std::numeric_limits<double>::quiet_NaN();

// A personal host playing on an idle world root, its own player standing at the origin.
class RemotesTest : public testing_env::PersonalHostTest {
protected:
    // A point dx metres east of the local player.
    glm::vec3 east(float dx) const { return base + glm::vec3(dx, 0.0f, 0.0f); }
    // A complete row dx metres east, joined at once.
    QNOnline::RemoteRecord* join(int peer, float dx, const Variant& extra = Variant::object()) {
        // The row has to be in place before the join, because the record reads its weapon from the
        // row and not from the arguments.
        add_row(peer, east(dx), extra);
        online->_join(peer, east(dx));
        // Null when the join made no record, so callers assert on it before using it.
        return remote(peer);
    }
    // The ledger's own record, returned by reference so that a test can edit it. It is separate
    // from ledger->profile, the local copy, and the two can be made to disagree.
    Variant& own_account() { return ledger->accounts[ledger->peer_accounts.at(own)]; }
};

// ------------------------------------------------------------------------------------------ remote table

TEST_F(RemotesTest, ARowStillLoadingIsCreatedByTheRepairPassOnceComplete) {
    // Each gate is opened alone: first the phase blocks, then data_ready blocks while the phase is
    // already complete. The refused _join is not repeated, so the record that finally appears can
    // only come from the repair pass.
    add_row(PEER, east(3), Variant{{"join_phase", "LOADING_SCENE"}});
    online->_join(PEER, east(3));
    run(0.5);
    EXPECT_EQ(remote(PEER), nullptr) << "not while its scene loads";

    network->players[PEER]["join_phase"] = "JOIN_COMPLETE";
    network->players[PEER]["data_ready"] = false;
    run(0.5);
    EXPECT_EQ(remote(PEER), nullptr) << "nor before its public data arrived";

    network->players[PEER]["data_ready"] = true;
    // The tests allow 0.3 s for a repair pass, so the pass has to run at least that often.
    run(0.3);
    QNOnline::RemoteRecord* r = remote(PEER);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->node->global_position(), east(3));
    EXPECT_EQ(r->name_label->text, "Ana") << "the name shown as it was written";
    EXPECT_EQ(r->weapon, network->WEAPONS[0]);
    EXPECT_TRUE(r->node->is_visible());

    // An intact record is left as it is by every later join.
    engine::Node3D* node = r->node.get();
    // The join names a place six metres further on, yet the same node must survive; a rebuild here
    // would replace the figure on each repeated join.
    online->_join(PEER, east(9));
    run(0.3);
    EXPECT_EQ(remote(PEER)->node.get(), node);
}

// The remote stands one metre away in each case, so distance cannot be what removes it. Each case
// changes one key of the row after a successful join.
TEST_F(RemotesTest, ARemoteElsewhereIsRemovedAndNotDrawnEvenNextToThePlayer) {
    struct Case {
        const char* name;
        Variant own_mission; // the local player's mission record
        Variant before;      // the remote row's place as it joins
        Variant after;       // and where it goes
    };
    const std::vector<Case> cases{
        {"another instance of the mission map", Variant{{"instance", "a"}},
         Variant{{"map", "mission"}, {"instance", "a"}}, Variant{{"instance", "b"}}},
        {"another map", Variant::object(), Variant::object(), Variant{{"map", "world"}}},
        {"another era", Variant::object(), Variant::object(), Variant{{"era", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the join, since the first case can only join if both players are already in
        // instance "a".
        own_account()["v43_mission"] = c.own_mission;
        ASSERT_NE(join(PEER, 1, c.before), nullptr);
        // Held as a NodeRef because the record is about to disappear: the node may then be queued
        // for deletion or already freed, in which case the reference reads as null.
        engine::NodeRef<engine::Node3D> node = remote(PEER)->node;
        // Keys not named in the change keep their values. In the first case the map stays
        // "mission" and only the instance goes from "a" to "b".
        for (const auto& [key, value] : c.after.items()) {
            network->players[PEER][key] = value;
        }
        // A single frame has to be enough, so the removal cannot wait for the slower repair pass.
        frame();
        EXPECT_EQ(remote(PEER), nullptr);
        EXPECT_TRUE(node.get() == nullptr || node->is_queued_for_deletion());
        run(0.3);
        EXPECT_EQ(remote(PEER), nullptr) << "and the repair pass does not bring it back";
        // The mission record and the remote are both cleared, or the next case would start in this
        // one's scene.
        own_account().erase("v43_mission");
        online->remove_remotes();
    }
}

// On an instanced map the figure shows only while the local record stands in the remote's instance, even when
// the server's rows still place both in one scene (the local record changed first).
TEST_F(RemotesTest, OnAnInstancedMapOnlyTheLocalInstanceIsShown) {
    struct Case {
        const char* local_instance;
        bool shown;
    };
    for (const Case& c : {Case{"a", true}, Case{"b", false}}) {
        SCOPED_TRACE(c.local_instance);
        own_account()["v43_mission"] = Variant{{"instance", "a"}};
        // The server-side account stays in "a" for both cases and only the local copy varies. With
        // "b" the record must therefore survive, since the rows agree, but its figure must be
        // hidden.
        ledger->profile["v43_mission"] = Variant{{"instance", c.local_instance}};
        ASSERT_NE(join(PEER, 1, Variant{{"map", "mission"}, {"instance", "a"}}), nullptr);
        frame();
        ASSERT_NE(remote(PEER), nullptr) << "the rows share the scene";
        EXPECT_EQ(remote(PEER)->shown, c.shown);
        EXPECT_EQ(remote(PEER)->node->is_visible(), c.shown);
        own_account().erase("v43_mission");
        ledger->profile.erase("v43_mission");
        online->remove_remotes();
    }
}

// The samples lie on either side of the limits: full detail at 10 m, level 1 without the pack at
// 50 m, level 2 at 120 m and nothing drawn at 200 m. The hidden remote keeps level 0 and a pack
// still marked visible, because is_visible reads the node's own flag and hiding the whole figure
// leaves its parts alone.
TEST_F(RemotesTest, DistanceHidesFarRemotesAndThinsTheirDetail) {
    struct Case {
        float distance;
        bool visible;
        int lod;
        bool pack;
    };
    const std::vector<Case> cases{
        {10, true, 0, true}, {50, true, 1, false}, {120, true, 2, false}, {200, false, 0, true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        // All four remotes exist at once, which also shows that each record's detail is decided
        // separately.
        ASSERT_NE(join(PEER + static_cast<int>(i), cases[i].distance), nullptr);
    }
    run(0.6);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.distance);
        QNOnline::RemoteRecord* r = remote(PEER + static_cast<int>(i));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->node->is_visible(), c.visible);
        EXPECT_EQ(r->lod, c.lod);
        ASSERT_NE(r->model.pack.get(), nullptr);
        EXPECT_EQ(r->model.pack->is_visible(), c.pack);
    }
}

TEST_F(RemotesTest, AGenderChangeRebuildsTheFigureAndAnArmourChangeReDressesIt) {
    ASSERT_NE(join(PEER, 2), nullptr);
    // A plain pointer could dangle once the rig is freed, so the old rig is followed through a
    // NodeRef.
    engine::NodeRef<engine::Node3D> male = remote(PEER)->model.rig;

    online->_appearance(PEER, Variant{{"gender", "female"}});
    engine::NodeRef<engine::Node3D> female = remote(PEER)->model.rig;
    EXPECT_NE(female.get(), male.get());
    EXPECT_TRUE(male.get() == nullptr || male->is_queued_for_deletion()) << "the old rig goes";
    EXPECT_TRUE(remote(PEER)->model.female);
    EXPECT_EQ(remote(PEER)->gender, "female");

    online->_appearance(PEER, Variant{{"gender", "female"}, {"armor", "dragon_armor"}, {"mode", true}});
    EXPECT_EQ(remote(PEER)->model.rig.get(), female.get()) << "armour alone keeps the figure";
    EXPECT_TRUE(remote(PEER)->gear_mode);

    // Kept in one constant so that both calls below pass exactly equal looks.
    const Variant aura_look{{"gender", "female"}, {"armor", "dragon_armor"}, {"mode", true}, {"v38_cosmetic", true}};
    online->_appearance(PEER, aura_look);
    auto* aura = dynamic_cast<engine::Node3D*>(female->find_child(QNV38Items::AURA_NODE, false));
    ASSERT_NE(aura, nullptr) << "a look with the rift aura puts the ring on";
    // Hiding the ring by hand is the probe: if the second, equal look were applied again, the ring
    // would be shown again.
    aura->set_visible(false);
    online->_appearance(PEER, aura_look);
    EXPECT_FALSE(aura->is_visible()) << "the same look again costs nothing";
}

// The camel's model is placed at -1.80 and the horse's at -1.30, half a metre apart. Changing to
// another mount frees the old model, while dismounting only hides it so that the same mount can be
// shown again without being rebuilt.
TEST_F(RemotesTest, ACamelSitsLowerThanAHorseAndSwitchingFreesIt) {
    QNOnline::RemoteRecord* r = join(PEER, 2, Variant{{"mount", "camel_1"}});
    ASSERT_NE(r, nullptr);
    run(0.1);
    engine::NodeRef<engine::Node3D> camel = r->horse;
    ASSERT_NE(camel.get(), nullptr);
    EXPECT_EQ(camel->name, "V37DromedaryCamel");
    EXPECT_FLOAT_EQ(camel->position().y, -1.80f);

    // Only the row changes and no signal is emitted, so the record has to notice the new mount
    // during its normal frames.
    network->players[PEER]["mount"] = "horse_2";
    run(0.1);
    EXPECT_TRUE(camel.get() == nullptr || camel->is_queued_for_deletion());
    ASSERT_NE(r->horse.get(), nullptr);
    EXPECT_EQ(r->horse->name, "V28AnatomicalHorse");
    EXPECT_FLOAT_EQ(r->horse->position().y, -1.30f);

    engine::NodeRef<engine::Node3D> horse = r->horse;
    network->players[PEER]["mount"] = "";
    run(0.1);
    ASSERT_NE(horse.get(), nullptr);
    EXPECT_FALSE(horse->is_visible()) << "dismounted, the model is hidden";
    network->players[PEER]["mount"] = "horse_2";
    run(0.1);
    EXPECT_EQ(r->horse.get(), horse.get()) << "and shown again for the same mount";
    EXPECT_TRUE(horse->is_visible());
}

// The stamps are 100 apart and the clock advances 0.1 s between the two poses, so sender and
// receiver agree on the pace. At 0.05 s after the second pose, a view 0.1 s behind lies halfway
// between x = 0 and x = 1, which gives 0.5.
TEST_F(RemotesTest, PosesAreSmoothedFromTheSendersStamps) {
    ASSERT_NE(join(PEER, 0), nullptr);
    Variant& row = network->players[PEER];
    // The stamp is not an argument of _pose, which takes it from the row, so it must be written
    // before each call.
    row["pose_stamp"] = 50000;
    online->_pose(PEER, east(0), 0.0);
    run(0.1);
    row["pose_stamp"] = 50100;
    online->_pose(PEER, east(1), 0.0);
    ASSERT_EQ(remote(PEER)->sync.samples.size(), 2u);
    run(0.05);
    const float x = remote(PEER)->node->global_position().x - base.x;
    EXPECT_NEAR(x, 0.5f, 0.05f) << "shown a tenth of a second behind the newest sample";
}

// ----------------------------------------------------------------------------------------------- bad input

TEST_F(RemotesTest, BadInputIsIgnoredOrReadWithItsDefaults) {
    // The row is complete apart from its weapon index, so the first join can fail only because of
    // its point. No frame runs before the second join, so the repair pass cannot create the record
    // in between.
    add_row(PEER, east(2), Variant{{"weapon", 9999}});
    online->_join(PEER, {static_cast<float>(NAN_X), 0, 0});
    EXPECT_EQ(remote(PEER), nullptr) << "a join at no place";
    online->_join(PEER, east(2));
    QNOnline::RemoteRecord* r = remote(PEER);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->weapon, network->WEAPONS.back()) << "an index past the list is clamped into it";

    online->_pose(PEER, {static_cast<float>(NAN_X), 0, 0}, 0.0);
    EXPECT_TRUE(r->sync.samples.empty());

    const std::string weapon = r->weapon;
    // A join clamps a bad index, but a later weapon message with one is dropped and the weapon in
    // hand stays. The list size itself is tested because it is the first index past the end.
    for (const int index : {-1, static_cast<int>(network->WEAPONS.size()), 1 << 30}) {
        online->_weapon(PEER, index);
        EXPECT_EQ(r->weapon, weapon) << index;
    }

    const Variant applied = r->v67_look;
    online->_appearance(PEER, Variant::array({1, 2}));
    EXPECT_EQ(r->v67_look, applied) << "a look that is no dictionary";
    // Each field has the wrong type but the look is still a dictionary, so it is accepted and the
    // bad fields fall back: gender to "male" and mode to false.
    online->_appearance(PEER, Variant{{"gender", 5}, {"mode", Variant::array({1})}, {"armor", 3}, {"shield", "yes"}});
    EXPECT_EQ(r->gender, "male");
    EXPECT_FALSE(r->gear_mode);

    // The combo is packed into the action's bits from POSE_COMBO_SHIFT upwards; 3 is sent and 2 is
    // stored.
    online->_action(PEER, 1 | (3 << QNPlayer::POSE_COMBO_SHIFT));
    EXPECT_EQ(r->combo, 2) << "the shown combo stops at 2";
}

TEST_F(RemotesTest, ABrokenRecordIsRemovedAndRebuiltByTheRepairPass) {
    ASSERT_NE(join(PEER, 2), nullptr);
    // Only the rig goes while the record stays in the table, so a check for a missing record alone
    // would not notice the damage.
    remote(PEER)->model.rig->queue_free();
    // The queued deletion is carried out in this frame; the repair pass after it finds the record
    // incomplete and builds it again at the row's place.
    frame();
    run(0.3);
    ASSERT_NE(remote(PEER), nullptr);
    EXPECT_TRUE(QNOnline::remote_ready(*remote(PEER)));
    EXPECT_EQ(remote(PEER)->node->global_position(), east(2));
}

// ------------------------------------------------------------------------------------------------- signals

TEST_F(RemotesTest, RespawnsMoveTheirPlayer) {
    // Waiting in the lava course's lobby.
    tree->add_autoload(std::make_unique<V23Obby>())->run = Variant{{"status", "waiting"}};
    // The lava map is in force only while the signal is handled, then the real key returns so that
    // the remote joined below shares the player's map.
    const std::string map = world->map_key;
    world->map_key = "lava";
    network->player_respawned.emit(own, east(4));
    world->map_key = map;
    EXPECT_EQ(player->global_position(), east(4));
    EXPECT_FLOAT_EQ(player->model.rig->rotation().y, -glm::half_pi<float>()) << "facing the course";

    ASSERT_NE(join(PEER, 2), nullptr);
    network->players[PEER]["pose_stamp"] = 1000;
    // A sample is stored first so that the empty buffer after the respawn means something. If it
    // were kept, smoothing could draw the figure sliding from 3 m to 30 m instead of appearing
    // there.
    online->_pose(PEER, east(3), 0.0);
    ASSERT_FALSE(remote(PEER)->sync.samples.empty());
    network->player_respawned.emit(PEER, east(30));
    EXPECT_TRUE(remote(PEER)->sync.samples.empty());
    EXPECT_FALSE(remote(PEER)->sync.time_offset.has_value());
    EXPECT_EQ(remote(PEER)->node->global_position(), east(30));
}

// A server warp (a travel, a recovery) places the local player where the server has it; other peers' warps only
// move their rows, and a point that is not finite changes nothing.
TEST_F(RemotesTest, AWarpOfTheLocalPlayerMovesItAndStopsIt) {
    // A speed is set first, because a warp that kept it would carry the player off the new place.
    player->velocity = glm::vec3(3.0f, 0.0f, 0.0f);
    network->player_warped.emit(own, east(6));
    EXPECT_EQ(player->global_position(), east(6));
    EXPECT_EQ(player->velocity, glm::vec3(0.0f));

    // One check covers both emissions: either of them, if obeyed, would move the player away from
    // 6 m.
    network->player_warped.emit(PEER, east(20));
    network->player_warped.emit(own, glm::vec3(static_cast<float>(NAN_X), 0.0f, 0.0f));
    EXPECT_EQ(player->global_position(), east(6));
}

TEST_F(RemotesTest, SpellsManaAndChargesFromTheServer) {
    ASSERT_NE(join(PEER, 2), nullptr);
    network->spell_approved.emit(PEER, 0, east(9));
    EXPECT_NE(world->zone->find_child("RemoteSpellBeam", false), nullptr) << "fire draws its beam";

    network->mana_changed.emit(own, 42.5);
    EXPECT_EQ(game->state["mana"], 42.5);
    network->mana_changed.emit(PEER, 3.0);
    EXPECT_EQ(game->state["mana"], 42.5) << "another player's mana is not ours";

    // The local throw is emitted first, so in the zone's child order charges[0] is the player's
    // own and charges[1] the peer's.
    network->tnt_thrown.emit(own, east(0), {0, 2, -5});
    network->tnt_thrown.emit(PEER, east(2), {0, 2, -5});
    std::vector<QNTNT*> charges;
    for (const auto& child : world->zone->get_children()) {
        if (auto* charge = dynamic_cast<QNTNT*>(child.get())) {
            charges.push_back(charge);
        }
    }
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_TRUE(charges[0]->deals_damage);
    EXPECT_FALSE(charges[1]->deals_damage) << "only the local player's own charge hurts";
    // The peer's charge carries the local player as owner_rid too, so deals_damage is what tells
    // the two apart.
    EXPECT_EQ(charges[1]->owner_rid.get(), player);
    EXPECT_EQ(charges[1]->global_position(), east(2));
    EXPECT_EQ(charges[1]->flight, glm::vec3(0, 2, -5));

    network->player_renamed.emit(PEER, "Ana [GM]");
    EXPECT_EQ(remote(PEER)->name_label->text, "Ana [GM]");
}

// The server's lesson notice: this player's grants the lesson on the local copy and rebuilds the open
// university screen; another player's, or a count already held, changes nothing here.
TEST_F(RemotesTest, ALessonNoticeGrantsOwnLessonsOnlyAndReopensTheUniversity) {
    auto* ui = tree->root()->add_new<QNUI>();
    game->state["learned_spells"] = 1;
    game->state["spell"] = "fire";
    // The menu's name is set without building the screen, so modal stays false until the handler
    // really rebuilds it.
    ui->current_menu = "university";

    network->lesson_learned.emit(PEER, 2);
    EXPECT_EQ(game->state["learned_spells"], 1);
    EXPECT_FALSE(ui->modal) << "nothing was rebuilt";

    // The notice carries the total count of lessons, not a step. Going from 1 to 2 also selects
    // the spell just learned.
    network->lesson_learned.emit(own, 2);
    EXPECT_EQ(game->state["learned_spells"], 2);
    EXPECT_EQ(game->state["spell"], "ice");
    EXPECT_TRUE(ui->modal) << "the university was built again";
    EXPECT_EQ(ui->current_menu, "university");

    // Moving the choice back to "fire" makes a second grant visible, since it would select "ice"
    // again.
    game->state["spell"] = "fire";
    network->lesson_learned.emit(own, 2);
    EXPECT_EQ(game->state["spell"], "fire") << "a repeated notice grants nothing";
}

// ------------------------------------------------------------------------------------------------- sending

class SendingTest : public RemotesTest {
protected:
    int appearances = 0;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RemotesTest::SetUp());
        // The session's first look has gone out by then.
        run(0.7);
        // Connected only after the wait, so the count starts at zero with the first look already
        // out. Other peers' looks are not counted.
        network->appearance_changed.connect([this](int peer, const Variant&) {
            if (peer == own) {
                ++appearances;
            }
        });
    }
    // The host also receives its own player's poses, so the serial on its own row counts the poses
    // sent.
    int64_t poses() { return engine::int_field(network->players[own], "received_serial", 0); }
};

TEST_F(SendingTest, TwentyPosesASecondAndAStopGoesOutAtOnce) {
    const int64_t before = poses();
    run(1.0);
    EXPECT_EQ(poses() - before, 20);

    // Right after a send, the next frames are inside the interval: only a change of motion sends.
    const int64_t sent = poses();
    // Runs to the exact frame of a send, so the frames that follow start a fresh interval. That
    // send is already sent + 1, which is why the first change of motion below is expected at sent
    // + 2.
    while (poses() == sent) {
        frame();
    }
    player->velocity = {3, 0, 0};
    frame();
    EXPECT_EQ(poses(), sent + 2) << "starting to move goes out at once";
    player->velocity = {0, 0, 0};
    frame();
    EXPECT_EQ(poses(), sent + 3) << "and so does stopping";
    frame();
    EXPECT_EQ(poses(), sent + 3) << "then the interval holds again";
}

TEST_F(SendingTest, TheLookGoesOutAtMostEveryIntervalAndOnlyWhenChanged) {
    run(2.0);
    EXPECT_EQ(appearances, 0) << "an unchanged look is not sent again";
    // Three changes fall within one interval and end on "female", so a send for each change would
    // be counted as three.
    game->state["gender"] = "female";
    frame();
    game->state["gender"] = "male";
    frame();
    game->state["gender"] = "female";
    run(0.6);
    EXPECT_EQ(appearances, 1) << "one send for changes within 0.6 s";
    EXPECT_EQ(network->players[own]["appearance"]["gender"], "female");
}

TEST_F(SendingTest, TheWeaponFollowsAPoseByItsIndex) {
    // The state names the weapon while the network carries its place in WEAPONS; 0.1 s leaves room
    // for a pose to go out first.
    game->state["weapon"] = network->WEAPONS[2];
    run(0.1);
    EXPECT_EQ(network->chosen_weapon, 2);
    EXPECT_EQ(online->last_weapon, network->WEAPONS[2]);
}

TEST(PoseInterval, TheBattleArenaAdaptsTheRate) {
    struct Case {
        const char* name;
        bool arena;
        bool combat;
        double speed;
        bool turning;
        double seconds;
    };
    // Outside the arena the rate stays at 20 a second whatever the player does. Inside it falls to
    // 10 for combat or fast running, 8 for walking or turning, and one pose per 0.6 s when idle; a
    // speed of 0.04 still counts as standing.
    const Case cases[] = {
        {"outside the arena, even fighting", false, true, 9.0, true, 0.05},
        {"in combat", true, true, 0.0, false, 0.10},
        {"running fast", true, false, 6.5, false, 0.10},
        {"walking", true, false, 1.0, false, 0.125},
        {"turning on the spot", true, false, 0.0, true, 0.125},
        {"idle", true, false, 0.04, false, 0.6},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(QNOnline::pose_interval(c.arena, c.combat, c.speed, c.turning), c.seconds) << c.name;
    }
}

} // namespace
