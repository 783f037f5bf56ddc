// Where a strike goes instead of the solo resolution, by map, online state and weapon, and with which aim; the battle
// map's arena special weapons and the reset when the arena weapon changes.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/scene3d/camera_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/battle/v65_combat_standin.h"
#include "game/colosseum/v83_colosseum_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/core/v26_maps.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/projectile.h"
#include "game/creatures/v11_magic.h"
#include "game/creatures/v50_aim.h"
#include "game/districts/v33_enemy_standin.h"
#include "game/online/v9_world.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v18_boss_standin.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

// Stands for "no target" in the prison and the flood, and as a camera position it yields an aim
// that is not finite.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// The camera sits 2 m up and 3.5 m behind the player, so an aim along the view differs from the
// point straight in front of the chest.
constexpr glm::vec3 EYE{0.0f, 2.0f, 3.5f};

class PlayerRoutes : public testing_env::PlayerTest {
protected:
    V83Colosseum* colosseum = nullptr;
    V83Siege* siege = nullptr;
    V55Escape* prison = nullptr;
    V52Flood* flood = nullptr;
    V18Raid* raid = nullptr;
    V10Arena* arena = nullptr;
    V7Network* network = nullptr;
    QNCreature* raptor = nullptr;
    int spawned = 0;

    void SetUp() override {
        // Stops here if the base setup failed, since the lines below use the game, the zone and
        // the player it provides.
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        colosseum = &tree.service<V83Colosseum>();
        siege = &tree.service<V83Siege>();
        prison = &tree.service<V55Escape>();
        flood = &tree.service<V52Flood>();
        raid = &tree.service<V18Raid>();
        arena = tree.find<V10Arena>();
        network = tree.find<V7Network>();
        // Three arena weapons as the arena installs them: a melee one and two guns, the bazooka slow to reload.
        Variant& weapons = game->data["weapons"];
        // Written into the game's own weapon data, so the strike code looks these up by name like
        // any other weapon and finds their type, range and cooldown there.
        weapons["v68_arena_chainsaw"] = Variant{{"type", "melee"}, {"range", 2.6}, {"cooldown", 0.4}, {"damage", 40}};
        weapons["v68_arena_sniper"] = Variant{{"type", "projectile"}, {"range", 60}, {"cooldown", 1.5}};
        weapons["v68_arena_bazooka"] = Variant{{"type", "projectile"}, {"range", 45}, {"cooldown", 4.5}};
        weapons["v68_arena_pistol"] = Variant{{"type", "projectile"}, {"range", 30}, {"cooldown", 0.1}};
        clear_globals();
        game->state["weapon"] = "sword";
        stand();
        // 1.5 m ahead is within the sword's 2.3 m, so a strike that no other route takes does hurt
        // it.
        raptor = creature<QNCreature>({0.0f, 0.0f, -1.5f});
    }

    void TearDown() override {
        clear_globals();
        network->close();
    }

    // These records are static and outlive a test, so they are emptied before and after each test
    // and again in ready(). Attacks are accepted by default, and a test that wants a refusal has
    // to set it after ready().
    static void clear_globals() {
        V68Arena::active_weapon.clear();
        V68Arena::attacks.clear();
        V68Arena::attacks_accepted = true;
        QNV65Combat::shots.clear();
    }

    // The local profile's run with one living guard whose chest is at the point.
    void mission_enemy(const glm::vec3& chest) {
        auto* ledger = tree.find<V9World>();
        ASSERT_NE(ledger, nullptr);
        // The row stores the feet, 1 m below the chest. A chest at (0.3, 1.0, -1.8) is stored with
        // y = 0, and the strike is expected to aim at y = 1 again.
        ledger->profile["v43_mission"] = Variant{
            {"instance", "online_test"},
            {"kills", 0},
            {"enemies", Variant::array({Variant{{"id", "0"},
                                                {"boss", false},
                                                {"hp", 85.0},
                                                {"pos", Variant::array({chest.x, chest.y - 1.0f, chest.z})}}})}};
    }

    // Kind, id and position are set before the creature joins the zone, so they are there when it
    // enters the tree. The zone takes ownership and the world's enemy list refers to the same
    // node. The counter keeps ids distinct within a test, and the returned pointer is good for as
    // long as the node lives.
    template <typename T> T* creature(glm::vec3 at) {
        auto made = std::make_unique<T>();
        made->kind = "raptor";
        made->id = "route_" + std::to_string(spawned++);
        made->set_position(at);
        T* raw = zone->add(std::move(made));
        world->enemies.emplace_back(raw);
        return raw;
    }

    // The player at the origin facing −z, rested, before a strike of the weapon.
    void ready(const std::string& weapon, bool net, const std::string& map) {
        // A session already open is kept for the next online case, and one is closed when a case
        // wants to be offline. Opening can fail, and the early return then leaves the rest unset,
        // so callers wrap ready() in an assertion.
        if (net && !network->active()) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        } else if (!net && network->active()) {
            network->close();
        }
        world->map_key = map;
        game->state["weapon"] = weapon;
        player->set_global_position({0.0f, 0.0f, 0.0f});
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        player->aiming = false;
        player->blocking = false;
        player->heavy_attack = false;
        player->stamina = 100.0;
        player->attack_timer = 0.0f;
        if (engine::Node3D* rig = player->model.rig.get()) {
            rig->set_rotation({0.0f, 0.0f, 0.0f});
        }
        // No step runs before the strike, so the new position is passed on by hand before the
        // camera is given its global place.
        player->force_update_transform();
        // The view from behind the head along −z; nothing steps before the strike, so it stays there.
        engine::Transform3D view;
        view.origin = EYE;
        player->camera.get()->set_global_transform(view);
        // The raptor is the default target. Cases that need a boss or a shared enemy replace it
        // afterwards, and a case that tests the choice of target clears it first.
        player->target = raptor;
        // Full health is the baseline: taken() reads any loss as a solo strike.
        raptor->hp = raptor->max_hp();
        colosseum->strikes.clear();
        siege->strikes.clear();
        prison->local_attacks = 0;
        prison->target = glm::vec3(INF);
        flood->local_attacks = 0;
        flood->target = glm::vec3(INF);
        raid->attacks.clear();
        arena->attacks.clear();
        // Neither an index in the weapon list nor the -1 announced for an unlisted weapon, so a
        // value left at -2 shows that nothing was announced.
        network->chosen_weapon = -2;
        clear_globals();
    }

    // What took the strike, with the aim it was handed; "solo" when none did and the raptor took the blow.
    struct Taken {
        std::string route;
        // Left empty for the routes whose record holds no aim to compare.
        std::optional<glm::vec3> aim = std::nullopt;
        bool heavy = false;
    };
    // Gathers a mark from every route instead of stopping at the first, so a strike that two
    // routes took is caught as well as one that none did. Either way the test fails and the route
    // reads "none".
    Taken taken() const {
        std::vector<Taken> all;
        if (!colosseum->strikes.empty()) {
            all.push_back({"colosseum"});
        }
        if (!siege->strikes.empty()) {
            all.push_back({"siege"});
        }
        for (const auto& a : V68Arena::attacks) {
            all.push_back({"arena_weapon", a.aim});
        }
        if (prison->local_attacks > 0) {
            all.push_back({"prison"});
        }
        if (flood->local_attacks > 0) {
            all.push_back({"flood"});
        }
        for (const auto& a : arena->attacks) {
            all.push_back({"local_arena", a.aim, a.heavy});
        }
        for (const auto& a : raid->attacks) {
            all.push_back({"online", a.aim});
        }
        if (raptor->hp < raptor->max_hp()) {
            all.push_back({"solo"});
        }
        if (all.size() != 1) {
            ADD_FAILURE() << all.size() << " routes took one strike";
            return {"none"};
        }
        return all[0];
    }

    // Measured along the world's -z, which is the player's forward just while the yaw is 0, as
    // ready() leaves it. For a reach of 2.3 at the origin it gives (0, 1, -2.3), at chest height.
    glm::vec3 front(double range) const {
        return player->global_position() + glm::vec3(0.0f, 0.0f, -static_cast<float>(range)) + UP;
    }

    // The slash rings shown in the zone.
    std::vector<glm::vec3> slashes() const {
        std::vector<glm::vec3> out;
        for (const auto& child : zone->get_children()) {
            // A ring waiting for deletion is still a child of the zone, so it is left out of the
            // count.
            if (child->name == "Slash" && !child->is_queued_for_deletion()) {
                out.push_back(static_cast<const engine::Node3D*>(child.get())->position());
            }
        }
        return out;
    }

    void clear_slashes() {
        for (const auto& child : zone->get_children()) {
            if (child->name == "Slash") {
                child->queue_free();
            }
        }
        // A step of zero length carries out the queued deletions without moving the game's clock
        // on.
        tree.step(0.0);
    }

    // Another player's row on this map and instance (or the given map).
    void add_player(int peer, glm::vec3 at, const std::string& map = "") {
        // The row defaults to the key of the local player's own map and instance, which is what
        // makes the other player an opponent. Passing a map name puts the row somewhere else.
        const std::string own = QNV26Maps::peer_key(QNV26Maps::session(tree), network->multiplayer.get_unique_id());
        network->players[peer] = Variant{{"position", engine::from_vec3(at)}, {"map", map.empty() ? own : map}};
    }
};

// The first route that applies takes the strike, in order: online Colosseum and Siege, the battle map's arena
// weapons, the solo prison then flood, a local arena match, any other online map; else the solo strike.
TEST_F(PlayerRoutes, EachStrikeGoesToTheFirstRouteThatTakesIt) {
    // None means that the aim is not checked, Front is the point straight ahead at chest height,
    // and View is the point the camera looks at.
    enum class Aim { None, Front, View };
    struct Case {
        const char* name;
        std::string map;
        bool online;
        std::string weapon;
        bool arena_match;
        bool heavy;
        std::string route;
        Aim aim;
        double range;
    };
    // The rows that qualify for two routes at once fix the order. A local match is switched on in
    // the prison, on the Colosseum and with an arena weapon, where it must lose, and in the online
    // open world, where it must win.
    const Case cases[] = {
        {"online on the Colosseum", "colosseum", true, "sword", false, false, "colosseum", Aim::None, 0},
        {"online on the Castle Siege", "castle_siege", true, "pistol", false, false, "siege", Aim::None, 0},
        {"the Colosseum offline is the solo strike", "colosseum", false, "sword", false, false, "solo", Aim::None, 0},
        {"a battle arena melee weapon at its front point", "battle", true, "v68_arena_chainsaw", false, false,
         "arena_weapon", Aim::Front, 2.6},
        {"a battle arena gun along the view at its reach", "battle", true, "v68_arena_sniper", false, false,
         "arena_weapon", Aim::View, 60},
        {"an arena weapon offline on the battle map is solo", "battle", false, "v68_arena_chainsaw", false, false,
         "solo", Aim::None, 0},
        {"the solo prison", "prison", false, "sword", false, false, "prison", Aim::None, 0},
        {"the solo flood", "flood", false, "sword", false, false, "flood", Aim::None, 0},
        {"the prison online goes to the server", "prison", true, "sword", false, false, "online", Aim::View, 2.3},
        {"a local match: a heavy swing at the front point", "world", false, "sword", true, true, "local_arena",
         Aim::Front, 2.3},
        {"a local match: a shot along the view", "world", false, "pistol", true, false, "local_arena", Aim::View, 36},
        {"the solo prison before a local match", "prison", false, "sword", true, false, "prison", Aim::None, 0},
        {"the Colosseum before a local match", "colosseum", true, "sword", true, false, "colosseum", Aim::None, 0},
        {"an arena weapon before a local match", "battle", true, "v68_arena_chainsaw", true, false, "arena_weapon",
         Aim::Front, 2.6},
        {"a local match before the online route", "world", true, "sword", true, false, "local_arena", Aim::Front, 2.3},
        {"online in the open world: a swing", "world", true, "sword", false, false, "online", Aim::View, 2.3},
        {"online in the open world: a shot", "world", true, "pistol", false, false, "online", Aim::View, 36},
        {"the open world offline is solo", "world", false, "sword", false, false, "solo", Aim::None, 0},
    };
    // The offline cases first, so the session opens once.
    std::vector<const Case*> order;
    // Two passes over the table keep the rows in order within each half, and ready() then has no
    // need to close and reopen the session between them.
    for (const bool net : {false, true}) {
        for (const Case& c : cases) {
            if (c.online == net) {
                order.push_back(&c);
            }
        }
    }
    for (const Case* row : order) {
        const Case& c = *row;
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ready(c.weapon, c.online, c.map));
        // Set after ready(), which does not touch it, and switched off at the end of the round so
        // that it does not reach the next row.
        arena->local_active = c.arena_match;
        player->heavy_attack = c.heavy;
        // Called directly, without the swing before it, so the player and the camera stand exactly
        // where ready() put them when the aim is checked.
        player->resolve_strike();
        const Taken got = taken();
        EXPECT_EQ(got.route, c.route);
        // The heavy mark is read from the local match's record alone, and the one heavy row in the
        // table goes there.
        EXPECT_EQ(got.heavy, c.heavy);
        if (c.aim != Aim::None) {
            ASSERT_TRUE(got.aim.has_value());
            const glm::vec3 want =
                c.aim == Aim::Front ? front(c.range) : player->aim_point(static_cast<float>(c.range));
            EXPECT_LT(glm::length(*got.aim - want), 1e-4f) << got.aim->x << " " << got.aim->y << " " << got.aim->z;
        }
        if (c.route == "colosseum") {
            EXPECT_EQ(colosseum->strikes[0], engine::field(game->data["weapons"], c.weapon)) << "the weapon record";
        }
        if (c.route == "siege") {
            EXPECT_EQ(siege->strikes[0], engine::field(game->data["weapons"], c.weapon));
        }
        if (c.route == "local_arena") {
            const std::vector<glm::vec3> shown = slashes();
            ASSERT_EQ(shown.size(), 1u) << "the slash shows for every local match strike";
            // The ring belongs at (0, 1, -1) whatever the weapon's reach, for a shot as well as a
            // swing.
            EXPECT_LT(glm::length(shown[0] - front(1.0)), 1e-4f) << "1 m in front";
        }
        clear_slashes();
        arena->local_active = false;
    }
}

// On any other online map the strike is aimed (a boss, a battle opponent, the map's own target), announced with the
// weapon's index, sent to the raid router and shown as a slash or a shot beam.
TEST_F(PlayerRoutes, OnlineStrikesAimAtTheirMapsTargets) {
    struct Case {
        const char* name;
        std::string map;
        std::string weapon;
        bool aiming;
        // Runs after ready(), which would otherwise overwrite the target it sets.
        std::function<void()> setup;
        // The aim expected once the case is set up.
        std::function<glm::vec3()> aim;
    };
    // Returns a function and not a point, because the camera is not yet in place while the table
    // is built. The point is worked out after the strike, from the same view.
    const auto view = [this](float range) { return [this, range] { return player->aim_point(range); }; };
    // At 9 m this lies far beyond the sword's 2.3 m, so the flood row shows that the target handed
    // over by the map is used as it is, without a second check of the reach.
    const glm::vec3 mark(0.5f, 1.6f, -9.0f);
    const Case cases[] = {
        {"a swing at a boss aims 1 m above it", "world", "sword", false,
         [this] {
             player->target = creature<QNV18Boss>({0.3f, 0.0f, -1.6f});
         },
         [] { return glm::vec3(0.3f, 1.0f, -1.6f); }},
        {"a shot at a shared enemy aims 1 m above it", "world", "pistol", false,
         [this] {
             player->target = creature<QNV33Enemy>({-0.4f, 0.2f, -2.0f});
         },
         [] { return glm::vec3(-0.4f, 1.2f, -2.0f); }},
        {"a swing at a dead boss aims along the view", "world", "sword", false,
         [this] {
             // The dead boss stands where the living one stood in the first row, so being dead is
             // the one reason for the aim to fall back to the view.
             QNCreature* boss = creature<QNV18Boss>({0.3f, 0.0f, -1.6f});
             boss->dead = true;
             player->target = boss;
         },
         view(2.3f)},
        {"a swing at an ordinary creature aims along the view", "world", "sword", false, [] {}, view(2.3f)},
        {"a battle swing turns to the nearest opponent ahead within the reach and 0.8 m", "battle", "sword", false,
         [this] {
             // The limit is 2.3 + 0.8 = 3.1 m. Players 50, 51 and 52 are all nearer than 53, so
             // each would win if the test for direction or map let it through. Player 54, at 2.8
             // m, passes those tests and loses on distance.
             add_player(50, {0.0f, 0.0f, 1.0f});            // nearest, but behind
             add_player(51, {1.5f, 0.0f, -0.3f});           // beside: the dot is 0.196
             add_player(52, {0.0f, 0.0f, -1.2f}, "prison"); // on another map
             add_player(53, {0.4f, 0.0f, -2.0f});           // ahead at 2.04 m
             add_player(54, {0.0f, 0.0f, -2.8f});           // ahead, but further
             network->players[55] = Variant("not a row");   // malformed rows are skipped
         },
         [] { return glm::vec3(0.4f, 1.0f, -2.0f); }},
        {"a battle swing reaches the reach and 0.8 m, no further", "battle", "sword", false,
         [this] {
             // 3.0 m and 3.2 m lie on either side of the 3.1 m limit. The next row leaves a player
             // at 3.2 m alone and expects the view, which shows that the far one is out of reach
             // and not just second.
             add_player(60, {0.0f, 0.0f, -3.0f});
             add_player(61, {0.0f, 0.0f, -3.2f});
         },
         [] { return glm::vec3(0.0f, 1.0f, -3.0f); }},
        {"a battle swing with nobody in reach aims along the view", "battle", "sword", false,
         [this] {
             add_player(62, {0.0f, 0.0f, -3.2f});
         },
         view(2.3f)},
        {"a battle shot never turns to an opponent", "battle", "pistol", false,
         [this] {
             add_player(63, {0.0f, 0.0f, -2.0f});
         },
         view(36.0f)},
        {"the flood's target takes a swing", "flood", "sword", false, [this, mark] { flood->target = mark; },
         [mark] { return mark; }},
        {"a shot in the prison bends toward its target while aiming", "prison", "pistol", true,
         [this, mark] { prison->target = mark; },
         [this, mark] {
             // The expected point comes from the same helper the aim correction uses, so this row
             // checks that it is applied with the camera, the view point and the target, not how
             // far it bends.
             return QNV50Aim::corrected(player->camera.get()->global_position(), player->aim_point(36.0f), mark);
         }},
        {"a shot in the mission keeps the view without aiming", "mission", "pistol", false,
         [this, mark] { mission_enemy(mark); }, view(36.0f)},
        {"a swing in the mission takes the guard in reach", "mission", "sword", false,
         [this] {
             mission_enemy({0.3f, 1.0f, -1.8f});
         },
         [] { return glm::vec3(0.3f, 1.0f, -1.8f); }},
        {"the flood without a target keeps the view", "flood", "sword", false, [] {}, view(2.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ready(c.weapon, true, c.map));
        // Set after ready(), which clears it. The shot at the prison's target needs it on, and the
        // mission shot shows the view kept with it off.
        player->aiming = c.aiming;
        c.setup();
        player->resolve_strike();
        ASSERT_EQ(raid->attacks.size(), 1u);
        EXPECT_EQ(raid->attacks[0].weapon, c.weapon);
        const glm::vec3 want = c.aim();
        const glm::vec3 got = raid->attacks[0].aim;
        EXPECT_LT(glm::length(got - want), 1e-4f) << got.x << " " << got.y << " " << got.z;
        EXPECT_EQ(raptor->hp, raptor->max_hp()) << "online nothing is struck here";
        // The index is looked up in the network's own list, so a change in the order of the
        // weapons does not break the test.
        const auto listed = std::find(network->WEAPONS.begin(), network->WEAPONS.end(), c.weapon);
        ASSERT_NE(listed, network->WEAPONS.end());
        EXPECT_EQ(network->chosen_weapon, listed - network->WEAPONS.begin()) << "the weapon's index is announced";
        // The table uses two weapons: the sword stands for swings, which show one ring and no
        // beam, and the pistol for shots, which show one beam and no ring.
        if (c.weapon == "sword") {
            EXPECT_EQ(slashes().size(), 1u);
            EXPECT_TRUE(QNV65Combat::shots.empty());
        } else {
            EXPECT_TRUE(slashes().empty());
            ASSERT_EQ(QNV65Combat::shots.size(), 1u);
            // The beam leaves the muzzle although the aim is taken from the camera, so it starts
            // at the weapon and ends at the aimed point.
            EXPECT_EQ(QNV65Combat::shots[0].start, player->muzzle_position());
            EXPECT_LT(glm::length(QNV65Combat::shots[0].end - want), 1e-4f);
        }
        clear_slashes();
        // ready() leaves the rows of other players alone, so they are removed here. The range
        // covers the ids 50 to 63 used above, and a case with a higher id would need it widened.
        for (int peer = 50; peer < 64; ++peer) {
            network->players.erase(peer);
        }
    }
}

// Online a swing picks only a boss or a shared enemy as its target, never the world's creatures the server owns, and
// its strike aims 1 m above that target.
TEST_F(PlayerRoutes, OnlineASwingTargetsOnlyBossesAndSharedEnemies) {
    for (const bool boss : {true, false}) {
        SCOPED_TRACE(boss ? "a boss" : "a shared enemy");
        ASSERT_NO_FATAL_FAILURE(ready("sword", true, "world"));
        // ready() had set the raptor as the target. Without this the choice made by attack() could
        // not be told from the old value.
        player->target.reset();
        // It stands 2.09 m away and the raptor 1.5 m, so a choice by distance alone would pick the
        // raptor. The casts give both branches of the expression one type.
        QNCreature* chosen = boss ? static_cast<QNCreature*>(creature<QNV18Boss>({0.6f, 0.0f, -2.0f}))
                                  : static_cast<QNCreature*>(creature<QNV33Enemy>({0.6f, 0.0f, -2.0f}));
        // It stands still, so the strike's aim can be checked against where it stands.
        chosen->set_physics_process(false);
        ASSERT_TRUE(player->attack());
        EXPECT_EQ(player->target.get(), chosen) << "the nearer raptor is the server's";
        // The strike lands some way into the swing, so the whole attack is played out, rounded up
        // to full steps with one to spare.
        steps(static_cast<int>(std::ceil(player->attack_duration / STEP)) + 1);
        ASSERT_EQ(raid->attacks.size(), 1u);
        EXPECT_LT(glm::length(raid->attacks[0].aim - (chosen->global_position() + UP)), 1e-4f);
        // Removed with a step before the next round, so that the boss is no longer there to be
        // chosen ahead of the shared enemy.
        chosen->queue_free();
        steps(1);
    }
}

// The lava blaster's fireball is only shown: it flies from 1.25 m above the feet toward the aim at 35 m/s for 30 m
// and harms nothing; a weapon the add-on does not list is announced as -1.
TEST_F(PlayerRoutes, TheLavaBlastersFireballIsOnlyShown) {
    ASSERT_NO_FATAL_FAILURE(ready("lava_blaster", true, "world"));
    player->resolve_strike();
    // Taken after the strike but before any step, so it is the same view the fireball was aimed
    // along.
    const glm::vec3 aim = player->aim_point(30.0f);
    QNProjectile* fireball = zone->find_child_of_type<QNProjectile>();
    ASSERT_NE(fireball, nullptr);
    EXPECT_TRUE(fireball->visual_only);
    EXPECT_EQ(fireball->weapon, "lava_blaster");
    EXPECT_EQ(fireball->speed, 35.0);
    EXPECT_EQ(fireball->remaining, 30.0);
    EXPECT_LT(glm::length(fireball->position() - glm::vec3(0.0f, 1.25f, 0.0f)), 1e-4f);
    EXPECT_LT(glm::length(fireball->direction - glm::normalize(aim - glm::vec3(0.0f, 1.25f, 0.0f))), 1e-4f);
    // At 35 m/s and a step of 1/60 s it covers 17.5 m in this time, well past the raptor standing
    // 1.5 m ahead.
    steps(30);
    EXPECT_EQ(raptor->hp, raptor->max_hp());
    ASSERT_EQ(raid->attacks.size(), 1u);
    // Removed at once, or the search for a projectile at the end of the test would find this one.
    fireball->queue_free();
    tree.step(0.0);

    ASSERT_NO_FATAL_FAILURE(ready("no_such_gun", true, "world"));
    player->resolve_strike();
    EXPECT_EQ(network->chosen_weapon, -1);
    EXPECT_EQ(zone->find_child_of_type<QNProjectile>(), nullptr) << "only the lava blaster shows a fireball";
}

// An arena weapon's press on the battle map: refused unless the lease fires it and the player is free, else sent to
// the arena with its aim and a short lock of 0.12 of the cooldown within 0.16..0.32 s.
TEST_F(PlayerRoutes, ArenaSpecialWeaponsLockTheControlsBriefly) {
    struct Case {
        const char* name;
        std::string weapon;
        std::function<void()> setup;
        bool sent;
        float lock;
    };
    // The lock is 0.12 of the cooldown, held between 0.16 and 0.32 s. The chainsaw's 0.4 s gives
    // 0.048, raised to 0.16; the sniper's 1.5 s gives 0.18, kept; the bazooka's 4.5 s gives 0.54,
    // cut to 0.32. The refused rows each spoil one condition of an attack that would otherwise go
    // out.
    const Case cases[] = {
        {"the chainsaw: 0.4 s of cooldown locks the least", "v68_arena_chainsaw", [] {}, true, 0.16f},
        {"the sniper: 1.5 s locks 0.18 s", "v68_arena_sniper", [] {}, true, 0.18f},
        {"the bazooka: 4.5 s locks the most", "v68_arena_bazooka", [] {}, true, 0.32f},
        {"another weapon's lease", "v68_arena_sniper", [] { V68Arena::active_weapon = "v68_arena_bazooka"; }, false,
         0.0f},
        {"no lease", "v68_arena_sniper", [] { V68Arena::active_weapon.clear(); }, false, 0.0f},
        {"not an arena weapon", "pistol", [] { V68Arena::active_weapon = "pistol"; }, false, 0.0f},
        {"paused", "v68_arena_sniper", [this] { game->paused = true; }, false, 0.0f},
        {"dead", "v68_arena_sniper", [this] { player->dead = true; }, false, 0.0f},
        {"guarding", "v68_arena_sniper", [this] { player->blocking = true; }, false, 0.0f},
        {"dodging", "v68_arena_sniper", [this] { player->dodge_timer = 0.1f; }, false, 0.0f},
        {"mantling", "v68_arena_sniper", [this] { player->mantle_time = 0.1f; }, false, 0.0f},
        {"an aim that is not finite", "v68_arena_sniper",
         [this] {
             engine::Transform3D t;
             t.origin = glm::vec3(INF);
             player->camera.get()->set_global_transform(t);
         },
         false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ready(c.weapon, true, "battle"));
        // The lease matches the weapon by default, and setup runs later so that a row can take it
        // away or give it to another weapon.
        V68Arena::active_weapon = c.weapon;
        player->dead = false;
        // ready() does not reset the dodge or the mantle, so a row that set one would make the
        // later rows fail for the wrong reason.
        player->dodge_timer = 0.0f;
        player->mantle_time = 0.0f;
        game->paused = false;
        // Close enough to the cap of 0.035 that the kick of a shot runs into it.
        player->recoil = 0.03f;
        // These flags start raised, so a sent attack has something to clear and a refused one has
        // something to leave alone.
        player->hit_pending = true;
        player->attack_buffer = true;
        player->heavy_attack = true;
        player->combat_ready = 0.0f;
        int changes = 0;
        const auto counted = game->changed.connect([&changes] { ++changes; });
        c.setup();
        EXPECT_EQ(player->arena_special_attack(), c.sent);
        EXPECT_EQ(V68Arena::attacks.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(V68Arena::attacks[0].weapon, c.weapon);
            // The chainsaw is a melee weapon and aims at its front point. The 60 m is the sniper's
            // range, and the bazooka reaches 45 m, so its aim is left out of the comparison.
            const glm::vec3 want = c.weapon == "v68_arena_chainsaw" ? front(2.6) : player->aim_point(60.0f);
            if (c.weapon != "v68_arena_bazooka") {
                EXPECT_LT(glm::length(V68Arena::attacks[0].aim - want), 1e-4f);
            }
            EXPECT_FLOAT_EQ(player->attack_duration, c.lock);
            EXPECT_FLOAT_EQ(player->attack_timer, c.lock);
            EXPECT_EQ(player->attack_elapsed, 0.0f);
            EXPECT_FALSE(player->hit_pending);
            EXPECT_FALSE(player->attack_buffer);
            EXPECT_FALSE(player->heavy_attack);
            // The same value for the three weapons, so it does not follow the cooldown as the lock
            // does.
            EXPECT_EQ(player->combat_ready, 4.5f);
            EXPECT_FLOAT_EQ(player->recoil, 0.035f) << "the kick is capped";
            EXPECT_GE(changes, 1);
        } else {
            EXPECT_EQ(player->attack_timer, 0.0f);
            EXPECT_TRUE(player->hit_pending) << "a refusal changes nothing";
            EXPECT_EQ(changes, 0);
        }
        // The handler refers to a counter that ends with this round, so it has to be disconnected
        // before a later change calls it.
        game->changed.disconnect(counted);
        player->dead = false;
        game->paused = false;
    }
    // The server refusing the attack leaves the controls free.
    ASSERT_NO_FATAL_FAILURE(ready("v68_arena_sniper", true, "battle"));
    V68Arena::active_weapon = "v68_arena_sniper";
    // Set after ready(), which turns acceptance back on. The lease and the player are in order
    // here, so the refusal is the one thing that stops the attack, and the lock must not start.
    V68Arena::attacks_accepted = false;
    EXPECT_FALSE(player->arena_special_attack());
    EXPECT_EQ(player->attack_timer, 0.0f);
}

// When the arena weapon changes the attack, the guard, the aim, the target, the kick and both staffs' pending casts
// and the red beam all end, and the figure faces the view.
TEST_F(PlayerRoutes, TheArenaWeaponResetClearsTheController) {
    ASSERT_NO_FATAL_FAILURE(ready("sword", true, "battle"));
    // Every value from here on differs from what the reset should leave, so a field it forgets
    // shows up below. The target needs no line of its own, as ready() has set it to the raptor.
    player->attack_timer = 0.3f;
    player->attack_elapsed = 0.1f;
    player->attack_duration = 0.55f;
    player->hit_pending = true;
    player->attack_buffer = true;
    player->heavy_attack = true;
    player->counter_strike = true;
    player->aerial_strike = true;
    player->aiming = true;
    player->blocking = true;
    player->combo = 2;
    player->combo_window = 0.8f;
    player->blade_previous = glm::vec3(1.0f);
    player->recoil = 0.03f;
    player->yaw = 1.1f;
    // A request time far ahead keeps the cast pending, and the reset has to bring it to 0.
    player->magic->request_until = 99999;
    player->red_magic->pending = 0.4;
    player->red_magic->beam_time = 1.0;
    player->red_magic->beam_clock = 0.1;
    // The figure is turned away from the yaw of 1.1. No step runs after the reset, so the figure
    // has to face the view at once and not by easing toward it.
    player->model.rig->set_rotation({0.0f, -0.7f, 0.0f});
    player->reset_arena_weapon_controller();
    EXPECT_EQ(player->attack_timer, 0.0f);
    EXPECT_EQ(player->attack_elapsed, 0.0f);
    EXPECT_EQ(player->attack_duration, 0.0f);
    EXPECT_FALSE(player->hit_pending || player->attack_buffer || player->heavy_attack || player->counter_strike ||
                 player->aerial_strike || player->aiming || player->blocking);
    EXPECT_EQ(player->combo, 0);
    EXPECT_EQ(player->combo_window, 0.0f);
    EXPECT_FALSE(player->blade_previous.has_value()) << "the blade trail restarts";
    EXPECT_EQ(player->target.get(), nullptr);
    EXPECT_EQ(player->recoil, 0.0f);
    EXPECT_EQ(player->magic->request_until, 0);
    EXPECT_EQ(player->red_magic->pending, 0.0);
    EXPECT_EQ(player->red_magic->beam_time, 0.0);
    EXPECT_FLOAT_EQ(player->model.rig->rotation().y, 1.1f);
}

} // namespace
