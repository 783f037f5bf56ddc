// The aim assist: the bend toward a target by angle, and the choice of the target among the creatures, the other
// players of the battle map and the shared enemies, with the mark the reticle reads.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/finite.h"
#include "engine/scene3d/camera_3d.h"
#include "game/core/v26_maps.h"
#include "game/creatures/creature.h"
#include "game/creatures/v50_aim.h"
#include "game/online/v33_social_standin.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

double degrees_between(const glm::vec3& a, const glm::vec3& b) {
    const glm::dvec3 x(a);
    const glm::dvec3 y(b);
    return glm::degrees(std::atan2(glm::length(glm::cross(x, y)), glm::dot(x, y)));
}

// dir turned by degrees about an axis square to it.
glm::vec3 turned(const glm::vec3& dir, const glm::vec3& axis, double degrees) {
    return glm::vec3(glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(axis)) * glm::dvec4(dir, 0.0));
}

// An aim from a camera off the axes, along a slanted direction, toward a target turned off it by an angle: how far
// the aim turns, and at what distance the result lies.
TEST(V50AimCorrected, BendsTowardTargetsInTheConeByTable) {
    struct Case {
        const char* name;
        double off;      // degrees between the raw aim and the target
        float raw_at;    // m from the origin
        float target_at; // m from the origin
        double strength;
        std::optional<double> turn; // degrees toward the target; none when raw comes back
    };
    const Case cases[] = {
        {"1° off: 55 % of the way", 1.0, 20.0f, 12.0f, 0.55, 0.55},
        {"5° off: the largest turn, 2.2° (factor 0.44)", 5.0, 20.0f, 12.0f, 0.55, 2.2},
        {"6.0° off: still assisted", 6.0, 20.0f, 12.0f, 0.55, 2.2},
        {"6.01° off: outside the cone", 6.01, 20.0f, 12.0f, 0.55, std::nullopt},
        {"a weaker pull closes its share", 3.0, 20.0f, 12.0f, 0.2, 0.6},
        {"straight at it", 0.0, 20.0f, 12.0f, 0.55, 0.0},
        {"a far wall behind a near target", 2.0, 45.0f, 8.0f, 0.55, 1.1},
        {"a target behind the raw point", 2.0, 5.0f, 30.0f, 0.55, 1.1},
        {"a raw point nearer than 0.1 m", 1.0, 0.09f, 12.0f, 0.55, std::nullopt},
        {"a target nearer than 0.1 m", 1.0, 20.0f, 0.09f, 0.55, std::nullopt},
    };
    const glm::vec3 origin(3.0f, 1.6f, -2.0f);
    const glm::vec3 forward = glm::normalize(glm::vec3(0.3f, -0.2f, -1.0f));
    const glm::vec3 axis = glm::normalize(glm::cross(forward, glm::vec3(0.2f, 1.0f, 0.1f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 raw = origin + forward * c.raw_at;
        const glm::vec3 target = origin + turned(forward, axis, c.off) * c.target_at;
        const glm::vec3 got = QNV50Aim::corrected(origin, raw, target, c.strength);
        if (!c.turn) {
            EXPECT_EQ(got, raw);
            continue;
        }
        EXPECT_NEAR(degrees_between(got - origin, raw - origin), *c.turn, 1e-3);
        EXPECT_NEAR(degrees_between(got - origin, target - origin), c.off - *c.turn, 1e-3) << "toward the target";
        EXPECT_NEAR(glm::length(got - origin), c.target_at, 1e-3) << "at the target's distance";
    }
}

class V50AimPoint : public testing_env::PlayerTest {
protected:
    static constexpr glm::vec3 EYE{0.0f, 2.0f, 4.0f};
    static constexpr float RANGE = 34.0f;
    int spawned = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        game->state["weapon"] = "bow";
        stand();
        player->aiming = true;
        place_camera();
    }

    // The view from EYE along −z; nothing steps afterwards, so it stays there.
    void place_camera() {
        engine::Transform3D t;
        t.origin = EYE;
        player->camera.get()->set_global_transform(t);
    }

    // Frees what was queued and puts the camera back.
    virtual void settle() {
        tree.step(0.0);
        place_camera();
    }

    glm::vec3 raw() const { return EYE + glm::vec3(0.0f, 0.0f, -30.0f); }

    // The point off the view by degrees to the right (negative: left) at a distance from the eye, rounded as a
    // target point 1 m above some feet is.
    static glm::vec3 off_view(double right, float distance) {
        const glm::vec3 up(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f);
        return (EYE + turned(glm::vec3(0, 0, -1), glm::vec3(0, -1, 0), right) * distance - up) + up;
    }

    // A creature of the kind whose aim point (1 m above its feet) is at the point; nothing steps, so it stays.
    QNCreature* creature_at(const glm::vec3& aim, const std::string& kind = "raptor") {
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature(kind, "aim_" + kind + std::to_string(spawned++), aim, -1, true));
        EXPECT_NE(c, nullptr);
        c->set_global_position(aim - glm::vec3(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f));
        return c;
    }

    static glm::vec3 aim_of(const engine::Node3D& n) {
        return n.global_position() + glm::vec3(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f);
    }

    glm::vec3 locked() const { return QNV50Aim::locked(*player); }
    float feet_to(const glm::vec3& p) const { return glm::length(p - player->global_position()); }
};

// One raptor 3° right of the view in a setting each case changes: whether its point is locked and the aim bent.
TEST_F(V50AimPoint, ATargetIsLockedOnlyWhileAimingARangedWeaponAtAVisibleHostileInReach) {
    struct Case {
        const char* name;
        bool aiming = true;
        const char* weapon = "bow";
        const char* kind = "raptor";
        bool aggro = false;
        bool dead = false;
        double off = 3.0;
        bool wall = false;
        float reach_short = -20.0f; // the reach is the distance from the feet minus this
        bool locks = true;
    };
    const Case cases[] = {
        {.name = "aiming a bow at a raptor"},
        {.name = "a gun aims the same way", .weapon = "pistol"},
        {.name = "not aiming", .aiming = false, .locks = false},
        {.name = "a sword", .weapon = "sword", .locks = false},
        {.name = "8° off", .off = 8.0, .locks = false},
        {.name = "behind a wall", .wall = true, .locks = false},
        {.name = "0.7 m past the reach", .reach_short = 0.7f},
        {.name = "0.9 m past the reach", .reach_short = 0.9f, .locks = false},
        {.name = "a calm deer", .kind = "deer", .locks = false},
        {.name = "a provoked deer", .kind = "deer", .aggro = true},
        {.name = "a dead raptor", .dead = true, .locks = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["weapon"] = c.weapon;
        player->aiming = c.aiming;
        engine::StaticBody3D* wall = c.wall ? add_box({6, 6, 0.2f}, EYE + glm::vec3(0, 0, -7)) : nullptr;
        if (wall != nullptr) {
            steps(1);
            place_camera();
        }
        QNCreature* beast = creature_at(off_view(c.off, 14.0f), c.kind);
        beast->aggro = c.aggro;
        beast->dead = c.dead;
        const glm::vec3 target = aim_of(*beast);
        const glm::vec3 got = QNV50Aim::point(*player, raw(), feet_to(target) - c.reach_short);
        if (c.locks) {
            EXPECT_EQ(locked(), target);
            EXPECT_NEAR(degrees_between(got - EYE, raw() - EYE), 1.65, 1e-3) << "55 % of 3°";
            EXPECT_NEAR(glm::length(got - EYE), glm::length(target - EYE), 1e-3);
        } else {
            EXPECT_EQ(got, raw());
            EXPECT_FALSE(engine::finite(locked()));
            EXPECT_TRUE(std::isinf(locked().x) && std::isinf(locked().y) && std::isinf(locked().z));
        }
        beast->queue_free();
        if (wall != nullptr) {
            wall->queue_free();
        }
        settle();
    }
}

// The nearest angle wins; at the same angle the nearer target; each call forgets the last lock first.
TEST_F(V50AimPoint, TheTargetNearestTheCrosshairWinsAndEachCallStartsAfresh) {
    QNCreature* wide = creature_at(off_view(4.0, 10.0f));
    QNCreature* close = creature_at(off_view(-1.5, 20.0f));
    QNV50Aim::point(*player, raw(), RANGE);
    EXPECT_EQ(locked(), aim_of(*close));
    QNCreature* nearer = creature_at(off_view(-1.5, 12.0f));
    QNV50Aim::point(*player, raw(), RANGE);
    EXPECT_EQ(locked(), aim_of(*nearer)) << "8e-5 rad a metre parts equal angles";
    close->queue_free();
    nearer->queue_free();
    wide->dead = true;
    settle();
    QNV50Aim::point(*player, raw(), RANGE);
    EXPECT_FALSE(engine::finite(locked()));
}

// The player's own aim point goes through the assist: along the camera's view, bent toward a raptor 4° off and
// brought in to its distance, with the raptor marked.
TEST_F(V50AimPoint, ThePlayersAimPointIsAssisted) {
    QNCreature* beast = creature_at(off_view(4.0, 14.0f));
    const glm::vec3 got = player->aim_point(RANGE);
    EXPECT_EQ(locked(), aim_of(*beast));
    EXPECT_NEAR(degrees_between(got - EYE, raw() - EYE), 2.2, 1e-3);
    EXPECT_NEAR(glm::length(got - EYE), glm::length(aim_of(*beast) - EYE), 1e-3);
    player->aiming = false;
    EXPECT_NEAR(glm::length(player->aim_point(RANGE) - (EYE + glm::vec3(0, 0, -RANGE - 7.0f))), 0.0f, 1e-3f);
    EXPECT_FALSE(engine::finite(locked()));
}

class V50AimOnline : public V50AimPoint {
protected:
    V7Network* network = nullptr;
    V33Social* social = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(V50AimPoint::SetUp());
        ASSERT_NO_FATAL_FAILURE(go_online());
        network = tree.find<V7Network>();
        social = tree.find<V33Social>();
        world->map_key = "battle";
        game->state["era"] = 4;
        settle();
    }
    void TearDown() override { network->close(); }

    // The local player's map as the session sees it; other players' rows say the same unless a case says not.
    std::string own_map() const {
        return QNV26Maps::peer_key(QNV26Maps::session(tree), network->multiplayer.get_unique_id());
    }

    // Mirrored across the view's vertical plane: the same angle and distance to the last bit.
    static glm::vec3 mirrored(const glm::vec3& p) { return {2.0f * EYE.x - p.x, p.y, p.z}; }
    static Variant at(const glm::vec3& aim) {
        return engine::from_vec3(aim - glm::vec3(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f));
    }
    void add_player(int peer, const glm::vec3& aim, const char* map = nullptr) {
        network->players[peer] = Variant{{"position", at(aim)}, {"yaw", 0.0}, {"map", map ? map : own_map()}};
    }
    // A row without a map is on "world".
    void add_enemy(const std::string& id, const glm::vec3& aim, const char* map = "battle") {
        social->enemy_states[id] = Variant{{"pos", at(aim)}, {"hp", 40.0}, {"max_hp", 40.0}};
        if (map != nullptr) {
            social->enemy_states[id]["map"] = map;
        }
    }
};

// On an exact tie the earlier kind of candidate wins, whichever side it is on: creatures before players, players
// before shared enemies.
TEST_F(V50AimOnline, OnATieCreaturesBeatPlayersAndPlayersBeatSharedEnemies) {
    for (const double side : {2.0, -2.0}) {
        SCOPED_TRACE(side);
        const glm::vec3 first = off_view(side, 15.0f);
        QNCreature* beast = creature_at(first);
        add_player(7, mirrored(first));
        QNV50Aim::point(*player, raw(), RANGE);
        EXPECT_EQ(locked(), first) << "the creature";
        beast->queue_free();
        settle();

        add_player(7, first);
        add_enemy("e1", mirrored(first));
        QNV50Aim::point(*player, raw(), RANGE);
        EXPECT_EQ(locked(), first) << "the player";
        network->players.erase(7);
        QNV50Aim::point(*player, raw(), RANGE);
        EXPECT_EQ(locked(), mirrored(first)) << "the shared enemy alone";
        social->enemy_states = Variant::object();
    }
}

// Which online rows count: other players only on the battle map and on the player's own map and instance; shared
// enemies alive, of the player's era (4 when the row says none) and on the world's map ("world" when it says none).
// The online creature flees by its own row, so the game data's row for its variant decides.
TEST_F(V50AimOnline, OnlineCandidatesByTable) {
    struct Case {
        const char* name;
        std::function<void(const glm::vec3&)> add;
        bool locks;
    };
    const Case cases[] = {
        {"a player on the battle map", [this](const glm::vec3& p) { add_player(9, p); }, true},
        {"a player elsewhere",
         [this](const glm::vec3& p) { add_player(9, p, own_map() == "nexus" ? "world" : "nexus"); }, false},
        {"a player off the battle map",
         [this](const glm::vec3& p) {
             world->map_key = "world";
             add_player(9, p);
         },
         false},
        {"the player's own row",
         [this](const glm::vec3& p) { network->players[network->multiplayer.get_unique_id()]["position"] = at(p); },
         false},
        {"a shared enemy", [this](const glm::vec3& p) { add_enemy("e", p); }, true},
        {"a shared enemy saying no map, on the battle map", [this](const glm::vec3& p) { add_enemy("e", p, nullptr); },
         false},
        {"a shared enemy saying no map, on the world map",
         [this](const glm::vec3& p) {
             world->map_key = "world";
             add_enemy("e", p, nullptr);
         },
         true},
        {"a defeated shared enemy",
         [this](const glm::vec3& p) {
             add_enemy("e", p);
             social->enemy_states["e"]["hp"] = 0;
         },
         false},
        {"a shared enemy of another era",
         [this](const glm::vec3& p) {
             add_enemy("e", p);
             social->enemy_states["e"]["era"] = 2;
         },
         false},
        {"a shared enemy of the player's era, said",
         [this](const glm::vec3& p) {
             game->state["era"] = 2;
             add_enemy("e", p);
             social->enemy_states["e"]["era"] = 2;
         },
         true},
        {"a shared enemy on another map",
         [this](const glm::vec3& p) {
             add_enemy("e", p);
             social->enemy_states["e"]["map"] = "nexus";
         },
         false},
        {"a raptor, fleeing by its own row", [this](const glm::vec3& p) { creature_at(p); }, true},
        {"a deer", [this](const glm::vec3& p) { creature_at(p, "deer"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 target = off_view(2.5, 16.0f);
        c.add(target);
        const glm::vec3 got = QNV50Aim::point(*player, raw(), RANGE);
        if (c.locks) {
            EXPECT_EQ(locked(), target);
            EXPECT_NE(got, raw());
        } else {
            EXPECT_FALSE(engine::finite(locked()));
            EXPECT_EQ(got, raw());
        }
        network->players.erase(9);
        social->enemy_states = Variant::object();
        world->map_key = "battle";
        game->state["era"] = 4;
        for (const auto& ref : world->enemies) {
            if (engine::Node* n = ref.get()) {
                n->queue_free();
            }
        }
        settle();
    }
}

// Rows from the network without a finite position are passed over, even aimed straight at the point such a row
// would stand for if it were read as zeros; a good row there counts.
TEST_F(V50AimOnline, OnlineRowsWithoutAFinitePositionAreSkipped) {
    const double inf = std::numeric_limits<double>::infinity();
    const Variant bad[] = {
        Variant(),
        Variant("0,0,0"),
        Variant::array({0.0, 0.0}),
        Variant::array({0.0, "0", 0.0}),
        Variant::array({std::nan(""), 0.0, 0.0}),
        Variant::array({0.0, inf, 0.0}),
        Variant::array({0.0, 0.0, -inf}),
        Variant::array({1e39, 0.0, 0.0}),
        Variant::object(),
    };
    int peer = 20;
    for (const Variant& position : bad) {
        network->players[peer++] = Variant{{"position", position}, {"map", own_map()}};
        social->enemy_states["bad" + std::to_string(peer)] =
            Variant{{"pos", position}, {"hp", 10.0}, {"map", "battle"}};
    }
    network->players[peer++] = Variant("not a row");
    social->enemy_states["text"] = "not a row";
    const glm::vec3 zero_aim(0.0f, QNV50Aim::TARGET_HEIGHT, 0.0f);
    const glm::vec3 along = EYE + glm::normalize(zero_aim - EYE) * 30.0f;
    EXPECT_EQ(QNV50Aim::point(*player, along, RANGE), along);
    EXPECT_FALSE(engine::finite(locked()));

    add_enemy("good", zero_aim);
    QNV50Aim::point(*player, along, RANGE);
    EXPECT_EQ(locked(), zero_aim);
}

} // namespace
