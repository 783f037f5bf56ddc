/*
 * Checks the third-person camera: how look input turns it, where it sits around the player's head,
 * how wide it sees and when the player's own figure is hidden. Most tests stand or spawn the
 * player, set the view by hand and run a single camera update, then measure the camera's offset
 * from a point at head height. Clearing camera_ready makes the next update put the camera straight
 * in place, while leaving it set lets a test watch the smoothing.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/scene3d/camera_3d.h"
#include "game/arena/v68_arena_standin.h"
#include "game/vehicles/v26_horse.h"
#include "game/vehicles/v26_mounts.h"
#include "tests/game_player/player_fixture.h"

namespace {

class PlayerCamera : public testing_env::PlayerTest {
protected:
    // The zoom is static and would carry over into later tests.
    void TearDown() override { V68Arena::zoom = 1; }

    // A player standing at the origin looking along −z, level, with the camera behind it along +z.
    void face_north() {
        stand();
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        // Makes the update below place the camera at its goal at once, so a test starts from a
        // finished view and not from a glide.
        player->camera_ready = false;
        player->update_camera(STEP);
    }
    // The point the camera circles, 1.55 m above the player's position. Measuring from here means
    // the body's own place drops out of the comparison.
    glm::vec3 anchor() const { return player->global_position() + glm::vec3(0.0f, 1.55f, 0.0f); }
    glm::vec3 from_anchor() const { return player->camera->global_position() - anchor(); }
    bool model_shown() const { return player->model.rig->is_visible(); }
};

TEST_F(PlayerCamera, LookClampsPitchAndWrapsYaw) {
    struct Case {
        const char* name;
        float yaw;
        glm::vec2 delta;
        bool aiming;
        double sensitivity;
        float yaw_after;
        float pitch_after;
    };
    const float pi = glm::pi<float>();
    // One unit of look turns yaw by -0.0038 and pitch by 0.0034, starting from the pitch of 0.26 a
    // spawned player has. In the last case -100 units add 0.38 to pi - 0.05, giving pi + 0.33,
    // which wraps to -pi + 0.33.
    const Case cases[] = {
        {"looking far up stops", 0.0f, {0, -1000}, false, 1.0, 0.0f, -1.10f},
        {"looking far down stops", 0.0f, {0, 1000}, false, 1.0, 0.0f, 1.18f},
        {"a small look", 0.0f, {10, 10}, false, 1.0, -0.038f, 0.26f + 0.034f},
        {"aiming looks slower", 0.0f, {10, 10}, true, 1.0, -0.038f * 0.72f, 0.26f + 0.034f * 0.72f},
        {"the setting scales the look", 0.0f, {10, 10}, false, 2.0, -0.076f, 0.26f + 0.068f},
        {"yaw wraps past pi", pi - 0.05f, {-100, 0}, false, 1.0, -pi + 0.33f, 0.26f},
    };
    for (const Case& c : cases) {
        // A new player for each case, because look() adds to the pitch the last one left behind.
        spawn({0.0f, 0.05f, 0.0f});
        game->settings["look_sensitivity"] = c.sensitivity;
        player->yaw = c.yaw;
        player->aiming = c.aiming;
        player->look(c.delta);
        EXPECT_NEAR(player->yaw, c.yaw_after, 1e-4f) << c.name;
        EXPECT_NEAR(player->pitch, c.pitch_after, 1e-4f) << c.name;
    }
}

TEST_F(PlayerCamera, AimingMovesOverTheShoulder) {
    struct Case {
        const char* name;
        glm::ivec2 view;
        bool aiming;
        bool mounted;
        glm::vec3 offset;
    };
    // Offsets are right, up and back from the head. In landscape a mount widens the shoulder by
    // 0.20 m, from 0.82 to 1.02.
    const Case cases[] = {
        {"landscape", {1280, 720}, false, false, {0, 0, 4.0f}},
        {"landscape aiming", {1280, 720}, true, false, {0.82f, 0.06f, 2.75f}},
        {"landscape aiming on a mount", {1280, 720}, true, true, {1.02f, 0.06f, 2.75f}},
        {"portrait", {720, 1280}, false, false, {0, 0, 4.8f}},
        {"portrait aiming", {720, 1280}, true, true, {0.68f, 0.06f, 3.15f}},
    };
    auto* mounts = zone->add_new<QNV26Mounts>();
    world->v26_mounts = mounts;
    auto* horse = zone->add_new<QNV26Horse>();
    horse->build("medieval_bay");
    // current names a key of this map, so the horse has to be stored under the same string.
    mounts->horses["medieval_bay"] = horse;
    for (const Case& c : cases) {
        tree.set_view_size(c.view);
        stand();
        mounts->current = c.mounted ? "medieval_bay" : "";
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        player->aiming = c.aiming;
        // Skips the blend, so one update shows the final offset.
        player->camera_ready = false;
        player->update_camera(STEP);
        const glm::vec3 at = from_anchor();
        EXPECT_NEAR(at.x, c.offset.x, 1e-3f) << c.name;
        EXPECT_NEAR(at.y, c.offset.y, 1e-3f) << c.name;
        EXPECT_NEAR(at.z, c.offset.z, 1e-3f) << c.name;
        // Dismounts before the next round, whose stand() should move a player on foot.
        mounts->current.clear();
    }
}

// Spawners add the body first and place it after: its camera starts where it belongs, near or far from where it
// was added.
TEST_F(PlayerCamera, ASpawnedPlayersCameraIsInPlaceOnTheFirstStep) {
    for (const glm::vec3 at : {glm::vec3(4.0f, 0.0f, 3.0f), glm::vec3(60.0f, 0.0f, -40.0f)}) {
        spawn(at);
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        steps(1);
        // The offset from the head is compared, not the place in the world, so a body still
        // settling on the floor does not count. A camera that started elsewhere would glide during
        // the 30 steps and fail.
        const glm::vec3 first = from_anchor();
        steps(30);
        EXPECT_NEAR(glm::distance(first, from_anchor()), 0.0f, 0.05f) << at.x << ", " << at.z;
    }
}

TEST_F(PlayerCamera, TheAimShoulderBlendsInOnceTheCameraIsPlaced) {
    face_north();
    player->aiming = true;
    player->update_camera(STEP);
    // The camera is already placed here, so the shoulder eases in: one step covers 1 - e^(-12/60),
    // about 0.18 of the way.
    EXPECT_NEAR(player->camera_aim_blend, 1.0f - std::exp(-12.0f * static_cast<float>(STEP)), 1e-5f);
}

// Gliding back from close by, the unblocked camera hides the figure only nearer than 0.80 m.
TEST_F(PlayerCamera, AnUnblockedCameraHidesTheFigureOnlyWhenVeryClose) {
    for (const auto& [behind, shown] : {std::pair<float, bool>{0.5f, false}, {1.2f, true}}) {
        face_north();
        player->camera->set_global_position(anchor() + glm::vec3(0.0f, 0.0f, behind));
        // A millisecond is too short for the glide to carry the camera far from where it was just
        // put.
        player->update_camera(0.001);
        // The limit for hiding is larger when something blocks the camera, so the case only means
        // something while it is unblocked.
        ASSERT_FALSE(player->camera_blocked);
        EXPECT_EQ(model_shown(), shown) << behind;
    }
}

TEST_F(PlayerCamera, ALostBodyLeavesTheCameraWhereItWas) {
    face_north();
    const glm::vec3 before = player->camera->global_position();
    // A position that is not a number must not reach the camera. Had it been copied, the exact
    // comparison below would fail, since NaN equals nothing, itself included.
    player->set_position({std::nanf(""), 0.0f, 0.0f});
    player->update_camera(STEP);
    player->set_position({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(player->camera->global_position() == before);
}

TEST_F(PlayerCamera, FieldOfViewTargets) {
    struct Case {
        const char* name;
        glm::ivec2 view;
        bool aiming;
        std::string weapon;
        int zoom;
        float fov;
    };
    // Portrait has wider angles than landscape. With the sniper raised, a zoom of 2 halves the
    // aiming angle from 52 to 26.
    const Case cases[] = {
        {"landscape", {1280, 720}, false, "sword", 1, 65.0f},
        {"portrait", {720, 1280}, false, "sword", 1, 74.0f},
        {"landscape aiming", {1280, 720}, true, "bow", 1, 52.0f},
        {"portrait aiming", {720, 1280}, true, "bow", 1, 54.0f},
        {"sniper scope raised", {1280, 720}, true, "v68_arena_sniper", 2, 26.0f},
        {"sniper scope lowered", {1280, 720}, true, "v68_arena_sniper", 1, 52.0f},
    };
    for (const Case& c : cases) {
        tree.set_view_size(c.view);
        spawn({0.0f, 0.05f, 0.0f});
        player->aiming = c.aiming;
        game->state["weapon"] = c.weapon;
        V68Arena::zoom = c.zoom;
        // The angle is smoothed over time; a single update of 10 s brings it to its target within
        // the tolerance.
        player->update_camera(10.0);
        EXPECT_NEAR(player->camera->fov, c.fov, 1e-3f) << c.name;
    }
}

TEST_F(PlayerCamera, AWallBehindPullsTheCameraInAtOnceAndItGlidesBack) {
    face_north();
    ASSERT_NEAR(glm::length(from_anchor()), 4.0f, 1e-3f);
    // 0.4 m thick around z = 2.2, so the near face is 2.0 m behind the player and cuts the 4 m
    // view line.
    engine::StaticBody3D* wall = add_box({6.0f, 6.0f, 0.4f}, {0.0f, 3.0f, 2.2f});
    steps(1);
    const float pulled = glm::length(from_anchor());
    EXPECT_LT(pulled, 2.0f) << "pulled in within one step";
    // Orbiting while pulled in keeps the camera on the new view line at once.
    player->yaw = 0.3f;
    player->update_camera(STEP);
    const glm::vec3 line(std::sin(0.3f), 0.0f, std::cos(0.3f));
    // The cross product of two unit vectors has no length when they are parallel, so this tests
    // direction alone and leaves the distance open.
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(from_anchor()), line)), 0.0f, 1e-3f);
    player->yaw = 0.0f;
    player->update_camera(STEP);
    wall->queue_free();
    steps(2);
    // Shortly after the wall is freed the camera has to be on its way out, yet well short of the
    // full 4 m.
    const float first = glm::length(from_anchor());
    EXPECT_GT(first, pulled);
    EXPECT_LT(first, 3.0f) << "moving back out is smoothed";
    steps(120);
    EXPECT_NEAR(glm::length(from_anchor()), 4.0f, 0.01f);
}

TEST_F(PlayerCamera, RecoilRaisesTheViewWithoutChangingPitch) {
    face_north();
    player->recoil = 0.03f;
    player->update_camera(STEP);
    EXPECT_FLOAT_EQ(player->pitch, 0.0f);
    // The third basis column points backwards, so its negative is the view direction, and the
    // arcsine of its height is the angle above level.
    const glm::vec3 view = -player->camera->global_transform().basis[2];
    EXPECT_NEAR(std::asin(view.y), 0.03f, 1e-4f) << "the view line rises by the recoil";
}

TEST_F(PlayerCamera, TheOwnFigureHidesWhenTheCameraComesClose) {
    struct Case {
        // Distance from the head to the wall's near face; 0 stands for no wall.
        float wall;
        bool shown;
    };
    // The camera stops about 0.25 m before the wall: 1.2 m and 1.6 m from the head after a pull-in.
    for (const Case c : {Case{1.5f, false}, Case{1.85f, false}, Case{2.4f, true}, Case{0.0f, true}}) {
        // Half the thickness is added to the centre, so the near face lies exactly c.wall behind
        // the player.
        engine::StaticBody3D* wall = c.wall > 0.0f ? add_box({6.0f, 6.0f, 0.4f}, {0.0f, 3.0f, c.wall + 0.2f}) : nullptr;
        face_north();
        EXPECT_EQ(model_shown(), c.shown)
            << "wall " << c.wall << " m behind, camera " << glm::length(from_anchor()) << " m away";
        if (wall != nullptr) {
            wall->queue_free();
        }
    }
}

} // namespace
