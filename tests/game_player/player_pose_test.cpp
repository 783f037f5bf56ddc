// The player's own pose in the step: attacks unsoftened and walking and dodging eased, the shield by weapon and
// water, the blade trail in the middle of melee swings only, the turn in place, and the figure dressed from the
// save: a gender change rebuilds it keeping its looks, the backpack cosmetic hides the pack at once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/creatures/v102_combat.h"
#include "game/geometry/visual.h"
#include "game/player/v46_cosmetics_standin.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Node3D;

class PlayerPose : public testing_env::PlayerTest {
protected:
    // Goes through the save state, as the figure is dressed from there, and refreshes at once. The
    // shield argument says whether one is carried, not whether it shows: the weapon and the water
    // still decide that.
    void wear(const char* weapon, bool shield = true) {
        game->state["weapon"] = weapon;
        game->state["shield"] = shield;
        player->refresh_cosmetics();
    }
    // Identifies the segments by address, so two calls can be compared to find new ones. The
    // pointers are not owned and may outlive their nodes after a step, so compare them but do not
    // follow them.
    std::set<const engine::Node*> trails() const {
        std::set<const engine::Node*> out;
        for (const auto& child : zone->get_children()) {
            if (child->name == "BladeTrail") {
                out.insert(child.get());
            }
        }
        return out;
    }
};

TEST_F(PlayerPose, AttacksAreNeverEasedWalkingAndDodgesAre) {
    struct Case {
        const char* what;
        bool attack;
        bool dodge;
        double rate; // 0: not eased
    };
    const Case cases[] = {
        {"standing", false, false, 18.0}, {"dodging", false, true, 24.0}, {"attacking", true, false, 0.0}};
    stand();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An attack 0.2 s in with 0.3 s left is still running after the one step below, so the
        // pose is measured in mid-attack.
        player->attack_timer = c.attack ? 0.3f : 0.0f;
        player->attack_elapsed = c.attack ? 0.2f : 0.0f;
        player->attack_duration = 0.53f;
        player->dodge_timer = c.dodge ? 0.3f : 0.0f;
        player->dodge_direction = glm::vec3(0.0f);
        player->sliding = false;
        player->hit_pending = false;
        // The left leg hangs straight when standing; from 1 rad it is eased back or set at once.
        player->model.legs[0]->set_rotation({1.0f, 0, 0});
        steps(1);
        // Easing leaves exp(-rate × step) of the starting 1 rad. With a step of 1/60 s that is
        // 0.741 at rate 18 and 0.670 at rate 24, while an attack's pose is at 0 after the same
        // step.
        const float want = c.rate == 0.0 ? 0.0f : static_cast<float>(std::exp(-c.rate * STEP));
        EXPECT_NEAR(player->model.legs[0]->rotation().x, want, 2e-3f);
    }
}

TEST_F(PlayerPose, TheShieldShowsOnlyWithMeleeWeaponsOutOfTheWater) {
    struct Case {
        const char* weapon;
        bool swimming;
        bool shield;
    };
    // The throwing axe keeps the shield like the sword and the mace, although it is thrown. The
    // sword appears twice so that swimming is the one difference between a shown and a hidden
    // shield.
    const Case cases[] = {{"sword", false, true},     {"mace", false, true},    {"sword", true, false},
                          {"bow", false, false},      {"pistol", false, false}, {"rifle", false, false},
                          {"crossbow", false, false}, {"staff", false, false},  {"red_staff", false, false},
                          {"chainsaw", false, false}, {"tnt", false, false},    {"throwing_axe", false, true}};
    stand();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon << (c.swimming ? " swimming" : ""));
        sample.swimming = c.swimming;
        sample.level = c.swimming ? 1.0 : QNV42Surface::DRY;
        wear(c.weapon);
        steps(1);
        EXPECT_EQ(player->model.shield->is_visible(), c.shield);
        // The weapon socket follows the water alone: a bow hides the shield on land but stays in
        // the hand itself.
        EXPECT_EQ(player->model.socket->is_visible(), !c.swimming);
    }
    // Back to the default sample after the swimming rows. The sword shows a shield on land when
    // one is carried, so the shield missing from the save is what hides it here.
    sample = {};
    wear("sword", false);
    steps(1);
    EXPECT_FALSE(player->model.shield->is_visible()) << "not carried";
}

TEST_F(PlayerPose, TheBladeTrailDrawsInTheMiddleOfMeleeSwingsOnly) {
    stand();
    for (const char* weapon : {"sword", "bow"}) {
        SCOPED_TRACE(weapon);
        wear(weapon);
        player->attack_duration = 0.6f;
        player->attack_timer = 0.6f;
        player->attack_elapsed = 0.0f;
        player->hit_pending = false;
        // Both start outside the 0 to 1 range of a phase, so they also tell when no segment was
        // seen: for the bow, first stays at 2 and passes the check for "greater than 1".
        float first = 2.0f;
        float last = -1.0f;
        std::set<const engine::Node*> seen = trails();
        while (player->attack_timer > 0.0f) {
            steps(1);
            const float phase = player->attack_elapsed / player->attack_duration;
            for (const engine::Node* t : trails()) {
                // A segment lives for several frames, so just one that was missing in the frame
                // before counts as drawn at this phase.
                if (!seen.contains(t)) {
                    first = std::min(first, phase);
                    last = std::max(last, phase);
                }
            }
            seen = trails();
        }
        if (std::string(weapon) == "sword") {
            // The window runs from 0.24 to 0.76 of the swing, which for this 0.6 s attack is 0.144
            // s to 0.456 s.
            EXPECT_GE(first, 0.24f);
            EXPECT_LE(last, 0.76f + 1e-4f);
            EXPECT_LT(first, last) << "several segments in the swing";
        } else {
            EXPECT_GT(first, 1.0f) << "no trail at all";
        }
        steps(10);
        EXPECT_TRUE(trails().empty()) << "every segment fades";
    }
}

TEST_F(PlayerPose, StandingStillTheBodyTurnsSlowlyTowardAViewFarAway) {
    stand();
    struct Case {
        float away;
        bool turns;
    };
    // The body starts to turn somewhere above 1.0 rad and by 1.2 rad. The negative row shows that
    // the size of the angle counts and that the turn goes toward the view on either side.
    for (const Case c : {Case{1.2f, true}, Case{-1.3f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.away);
        // Read afresh each round, because the round before may have turned the body already.
        const float facing = player->model.rig->rotation().y;
        player->yaw = facing + c.away;
        steps(1);
        const float turned = player->model.rig->rotation().y - facing;
        // One step covers the share 2.4 × step of the angle. With a step of 1/60 s, 1.2 rad away
        // gives a turn of 0.048 rad and -1.3 rad gives -0.052.
        EXPECT_NEAR(turned, c.turns ? c.away * static_cast<float>(STEP) * 2.4f : 0.0f, 1e-4f);
    }
}

TEST_F(PlayerPose, AGenderChangeRebuildsTheFigureKeepingItsLooks) {
    stand();
    game->state["armor"] = "knight";
    // With the cosmetic off, the helmet expected after the rebuild can come from the knight's
    // armour alone.
    game->state["cosmetics"]["helmet"] = false;
    wear("bow");
    // The reference reads as null once the node is gone, so the check right after the refresh
    // fails if the old figure is merely queued for deletion.
    const engine::NodeRef<Node3D> old_rig = player->model.rig;
    const int cosmetics = QNV46Cosmetics::apply_calls;
    player->attack_timer = 0.3f;
    player->blocking = true;
    game->state["gender"] = "female";
    player->refresh_cosmetics();
    EXPECT_EQ(old_rig.get(), nullptr) << "the old figure went at once";
    ASSERT_TRUE(player->model.rig);
    EXPECT_TRUE(player->model.female);
    EXPECT_TRUE(player->model.helmet->is_visible()) << "the knight's helmet";
    EXPECT_EQ(player->model.socket->get_parent(), player->model.hands[0].get()) << "the bow in the left hand";
    EXPECT_EQ(player->model.bow_strings.size(), 2u);
    EXPECT_EQ(QNV46Cosmetics::apply_calls, cosmetics + 1);
    EXPECT_EQ(player->attack_timer, 0.0f);
    EXPECT_FALSE(player->blocking);
    // The list of posed nodes must be filled again from the new figure. Its size shows that
    // nothing was appended to the old entries, and its first entry that it points at the new hips.
    EXPECT_EQ(player->pose_nodes.size(), 10u);
    EXPECT_EQ(player->pose_nodes[0].get(), player->model.hips.get());
    int rigs = 0;
    for (const auto& child : player->get_children()) {
        rigs += child->name == "Avatar" ? 1 : 0;
    }
    EXPECT_EQ(rigs, 1);
    // Two steps pose the new figure, which would bring out a reference still held to the old one.
    steps(2);
    EXPECT_TRUE(player->model.rig);
}

TEST_F(PlayerPose, TheBackpackCosmeticHidesThePackAtOnceAlsoInGearMode) {
    stand();
    for (const bool gear_mode : {false, true}) {
        SCOPED_TRACE(gear_mode);
        game->state["v15_gear_mode"] = gear_mode;
        game->state["cosmetics"]["backpack"] = false;
        player->refresh_cosmetics();
        EXPECT_FALSE(player->model.pack->is_visible());
        game->state["cosmetics"]["backpack"] = true;
        player->refresh_cosmetics();
        EXPECT_TRUE(player->model.pack->is_visible());
    }
    // The helmet cosmetic shows a helmet the armour hides (in gear mode the gear's helmet takes its place); the
    // shirt dresses the explorer only.
    game->state["v15_gear_mode"] = false;
    game->state["armor"] = "explorer";
    game->state["cosmetics"]["helmet"] = true;
    game->state["cosmetics"]["shirt"] = true;
    player->refresh_cosmetics();
    EXPECT_TRUE(player->model.helmet->is_visible());
    EXPECT_EQ(player->model.shirt->material_override, QNVisual::mat(engine::Color::hex("507f79")));
}

} // namespace

namespace {

class WeaponHold : public PlayerPose {};

TEST_F(WeaponHold, TwoHandedToolsHoldTheRightHandAtTheirPoint) {
    struct Case {
        const char* weapon;
        float up;
        float right;
        float forward;
    };
    stand();
    // The offsets are metres up, right and forward from the player's feet, the last two along the
    // figure's own axes, where forward is -z.
    for (const Case c : {Case{"staff", 1.12f, 0.32f, 0.30f}, Case{"tnt", 1.14f, 0.30f, 0.27f},
                         Case{"chainsaw", 1.04f, 0.24f, 0.27f}}) {
        SCOPED_TRACE(c.weapon);
        wear(c.weapon);
        steps(1);
        const engine::Node3D& rig = *player->model.rig.get();
        const glm::vec3 right = glm::normalize(rig.global_transform().basis * glm::vec3(1, 0, 0));
        const glm::vec3 forward = glm::normalize(rig.global_transform().basis * glm::vec3(0, 0, -1));
        const glm::vec3 want =
            player->global_position() + glm::vec3(0, c.up, 0) + right * c.right + forward * c.forward;
        EXPECT_LT(glm::length(player->model.hands[1]->global_position() - want), 0.03f);
        EXPECT_FALSE(player->model.shield->is_visible());
    }
}

TEST_F(WeaponHold, TheBowIsDrawnByTheShotAndSlightlyWhileAiming) {
    stand();
    wear("bow");
    struct Case {
        const char* what;
        bool aiming;
        bool shot;
        float draw;
    };
    for (const Case c : {Case{"at rest", false, false, 0.04f}, Case{"aiming", true, false, 0.24f},
                         Case{"half way to release", false, true, 0.5f}}) {
        SCOPED_TRACE(c.what);
        player->aiming = c.aiming;
        player->attack_duration = 1.0f;
        player->hit_pending = c.shot;
        // After this step's count the shot is at 0.32 of the attack, half of its 0.64 release.
        player->attack_elapsed = c.shot ? 0.32f - static_cast<float>(STEP) : 0.0f;
        player->attack_timer = c.shot ? 0.5f : 0.0f;
        steps(1);
        // The arrow slides back 0.38 along z at full draw: 0.0152 at rest, 0.0912 while aiming and
        // 0.19 half way to the release.
        EXPECT_NEAR(player->model.bow_arrow->position().z, c.draw * 0.38f, 1e-3f);
        player->hit_pending = false;
    }
}

} // namespace

namespace {

TEST_F(PlayerPose, AHitMakesTheTorsoFlinchAndTheSkeletonFollows) {
    stand();
    struct Case {
        float reaction;
        float pitch;
    };
    // The flinch peaks at 0.22 rad for a reaction of 0.125. Half of that gives 0.22 × 0.7071 =
    // 0.156 rad, on a sine curve, where a straight line would give 0.11.
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.125f, 0.22f}, Case{0.0625f, 0.22f * 0.70710678f}}) {
        SCOPED_TRACE(c.reaction);
        player->hit_reaction = c.reaction;
        // Starting from 0.1 rad shows that the flinch is added to the pose of the torso and does
        // not replace it.
        player->model.torso->set_rotation({0.1f, 0, 0});
        player->flinch();
        EXPECT_NEAR(player->model.torso->rotation().x, 0.1f + c.pitch, 1e-5f);
        if (c.reaction == 0.0f) {
            continue; // nothing to synchronise again
        }
        const int bone = player->model.bone_indices[1];
        // A quaternion and its negative are the same rotation, so the size of the dot product is
        // compared with 1 and its sign is dropped.
        EXPECT_NEAR(
            std::abs(glm::dot(player->model.skeleton->bone_pose_rotation(bone), player->model.torso->quaternion())),
            1.0f, 1e-5f);
    }
}

} // namespace
