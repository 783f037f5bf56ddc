// A level-1 explorer of a new game on the opening's way from the camp to the echo cave, in the first era at the
// second story stage, with the whole era loaded headless and its population streaming: every hit the explorer
// takes there is one creature's strike after its wind-up, at most one every 0.42 s, no creature strikes faster
// than its cooldown, and no sector creature stands within 48 m of the origin. Only the tutorial raptor and the
// era's boss keep their places in the village; its wild creatures wait on a ring far outside it, so nothing else
// strikes on the way.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/packed/scene_loader.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/items/v15_equipment.h"
#include "game/player/player.h"
#include "game/root/main.h"
#include "game/root/singletons.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/test_env.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The first era scales no creature's blow.
constexpr double ERA_DAMAGE = 1.0;
// The blow lands this long after the wind-up begins; a shot then flies at most its 20 m at 21 m/s.
constexpr double WIND_UP = 0.42;
constexpr double LONGEST_FLIGHT = 20.0 / 21.0;
constexpr double HIT_IMMUNITY = 0.42;
constexpr double WATCH_SECONDS = 25.0;
constexpr double SECTOR_CREATURE_GAP = 48.0;
// The village of the first era, the creatures that keep their places in it, and the ring its wild ones move to.
constexpr double VILLAGE = 42.0;
constexpr double RING_INNER = 142.0;
constexpr double RING_OUTER = 207.0;
const std::set<std::string> KEEP_THEIR_PLACES{"tutorial_raptor", "j_boss"};

struct Stand {
    const char* name;
    glm::vec2 at;
    // Whether a creature that keeps its place there reaches the explorer (the tutorial raptor, the era's boss).
    bool struck;
};
void PrintTo(const Stand& stand, std::ostream* out) {
    *out << stand.name;
}

// One creature's wind-up as the frames saw it: when it began and the blow of its row.
struct WindUp {
    double at;
    double damage;
};

class OpeningPathTest : public ::testing::TestWithParam<Stand> {
protected:
    testing_env::UserDir user_dir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::SceneTree> tree;
    Game* game = nullptr;
    bool arrived = false;

    void SetUp() override {
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock});
        singletons::add_all(*tree);
        game = tree->find<Game>();
        ASSERT_NE(game, nullptr);
        tree->find<V47Rifts>()->completed.connect([this](bool ok, const std::string&) { arrived = ok; });
        tree->set_main_scene(std::make_unique<Main>());
        frame();
        ASSERT_NE(world(), nullptr);
        ASSERT_TRUE(game->new_game());
        dynamic_cast<QNUI*>(game->ui.get())->start_play();
        for (int i = 0; i < 4000 && !arrived; ++i) {
            frame();
        }
        ASSERT_TRUE(arrived);
        ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);
        // The first house stands: the tutorial raptor comes and the way to the cave opens.
        game->state["stage"] = 1;
        game->state["flags"]["foundation"] = true;
        game->state["flags"]["wall"] = true;
        game->advance();
        ASSERT_EQ(engine::int_field(game->state, "stage"), 2);
        frame();
    }
    void TearDown() override { tree.reset(); }

    void frame() {
        clock->advance_usec(16000);
        if (auto* loader = tree->find<engine::SceneLoader>()) {
            loader->wait_for_worker();
        }
        tree->step(FRAME);
    }
    QNWorld* world() const { return dynamic_cast<QNWorld*>(game->world.get()); }
    double hp() const { return engine::float_field(game->state, "hp"); }
    std::vector<QNCreature*> living() const {
        std::vector<QNCreature*> found;
        for (const auto& ref : world()->enemies) {
            if (auto* c = dynamic_cast<QNCreature*>(ref.get()); c != nullptr && !c->dead) {
                found.push_back(c);
            }
        }
        return found;
    }
};

TEST_P(OpeningPathTest, EveryHitIsOneStrikeAfterItsWindUpSpacedByTheImmunityAndTheCooldowns) {
    const Stand& stand = GetParam();
    QNPlayer* player = world()->player.get();
    ASSERT_NE(player, nullptr);
    ASSERT_DOUBLE_EQ(game->max_hp(), 100.0) << "a level-1 explorer";
    ASSERT_DOUBLE_EQ(hp(), 100.0);
    const double x = stand.at.x;
    const double z = stand.at.y;
    player->set_global_position(
        {stand.at.x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z)) + 0.05f,
         stand.at.y});
    const double kept = 1.0 - QNV15Equipment::reduction(*game);

    std::map<const QNCreature*, double> swing;
    std::map<const QNCreature*, double> last_wind_up;
    std::set<std::string> strikers;
    std::vector<WindUp> wind_ups;
    std::vector<std::pair<double, double>> hits;
    double before = hp();
    for (int f = 1; f <= static_cast<int>(WATCH_SECONDS / FRAME) && !player->dead; ++f) {
        frame();
        const double now = f * FRAME;
        for (QNCreature* c : living()) {
            // A wind-up sets the swing afresh; its cooldown is the row's, three quarters of it in boss phase 2.
            if (c->swing_timer > swing[c] + 1e-9) {
                const double spacing = c->row("cooldown") * (c->boss_phase == 2 ? 0.75 : 1.0);
                if (const auto last = last_wind_up.find(c); last != last_wind_up.end()) {
                    EXPECT_GE(now - last->second, spacing - FRAME) << c->id << " struck again before its cooldown";
                }
                last_wind_up[c] = now;
                strikers.insert(c->id);
                const engine::Variant& row = engine::field(engine::field(game->data, "creatures"), c->variant);
                wind_ups.push_back({now, engine::float_field(row, "damage") * ERA_DAMAGE});
            }
            swing[c] = c->swing_timer;
        }
        if (hp() < before) {
            hits.emplace_back(now, before - hp());
        }
        before = hp();
    }

    if (stand.struck) {
        EXPECT_FALSE(hits.empty()) << stand.name;
    } else {
        EXPECT_TRUE(hits.empty()) << stand.name;
    }
    for (const std::string& id : strikers) {
        EXPECT_TRUE(KEEP_THEIR_PLACES.contains(id)) << id << " struck on the way at " << stand.name;
    }
    for (size_t i = 0; i < hits.size(); ++i) {
        const auto [at, lost] = hits[i];
        if (i > 0) {
            EXPECT_GE(at - hits[i - 1].first, HIT_IMMUNITY - FRAME) << "two hits within the immunity";
        }
        const bool one_strike = std::any_of(wind_ups.begin(), wind_ups.end(), [&](const WindUp& w) {
            const double after = at - w.at;
            const double blow = w.damage * kept;
            const bool timed = after >= WIND_UP - FRAME && after <= WIND_UP + LONGEST_FLIGHT + FRAME;
            const bool sized = std::abs(lost - blow) < 1e-6 || (hp() <= 0.0 && i + 1 == hits.size() && lost < blow);
            return timed && sized;
        });
        EXPECT_TRUE(one_strike) << stand.name << ": " << lost << " lost at " << at << " s is no one strike";
    }
    if (player->dead) {
        EXPECT_DOUBLE_EQ(hp(), 0.0);
    }
    for (const QNCreature* c : living()) {
        if (c->id.starts_with("v81_")) {
            EXPECT_GE(glm::length(glm::vec2(c->home.x, c->home.z)), SECTOR_CREATURE_GAP) << c->id;
        }
    }
}

using OpeningVillageTest = OpeningPathTest;

TEST_F(OpeningVillageTest, OnlyTheTutorialRaptorAndTheBossStayInTheVillageAndItsWildCreaturesWaitOnTheRing) {
    const std::vector<QNCreature*> alive = living();
    for (const QNCreature* c : alive) {
        if (glm::length(glm::vec2(c->global_position().x, c->global_position().z)) <= VILLAGE) {
            EXPECT_TRUE(KEEP_THEIR_PLACES.contains(c->id)) << c->id << " lives in the village";
        }
    }
    const auto boss = std::find_if(alive.begin(), alive.end(), [](auto* c) { return c->id == "j_boss"; });
    ASSERT_NE(boss, alive.end()) << "the boss keeps its authored place";
    EXPECT_NEAR((*boss)->home.x, 22.0f, 0.01f);
    EXPECT_NEAR((*boss)->home.z, 25.0f, 0.01f);

    // Authored in the village: moved out to the ring, none of them alive.
    for (const char* id : {"j_roamer", "j_archer", "j_boar", "j_herb", "j_deer1", "j_deer2"}) {
        ASSERT_TRUE(engine::has_field(world()->v56_spawns, id)) << id;
        const glm::vec3 at = engine::to_vec3(engine::field(engine::field(world()->v56_spawns, id), "pos"));
        const float from_origin = glm::length(glm::vec2(at.x, at.z));
        EXPECT_GE(from_origin, RING_INNER) << id;
        EXPECT_LT(from_origin, RING_OUTER) << id;
        for (const QNCreature* c : alive) {
            EXPECT_NE(c->id, id) << "far from the player";
        }
    }
    // Authored outside the village: left where they were put.
    for (const auto& [id, x, z] : {std::tuple{"j_wolf1", -49.0f, 34.0f}, std::tuple{"j_raider", -38.0f, -35.0f}}) {
        const glm::vec3 at = engine::to_vec3(engine::field(engine::field(world()->v56_spawns, id), "pos"));
        EXPECT_NEAR(at.x, x, 0.01f) << id;
        EXPECT_NEAR(at.z, z, 0.01f) << id;
    }
}

TEST_F(OpeningVillageTest, AWildCreatureOnTheRingComesToLifeWhenTheExplorerWalksThere) {
    const glm::vec3 ring = engine::to_vec3(engine::field(engine::field(world()->v56_spawns, "j_roamer"), "pos"));
    QNPlayer* player = world()->player.get();
    player->set_global_position(ring + glm::vec3(6.0f, 0.5f, 0.0f));
    const auto alive = [this] {
        const std::vector<QNCreature*> all = living();
        return std::any_of(all.begin(), all.end(), [](const QNCreature* c) { return c->id == "j_roamer"; });
    };
    for (int f = 0; f < 120 && !alive(); ++f) {
        frame();
    }
    EXPECT_TRUE(alive()) << "within 2 s of standing by its ring point";
}

INSTANTIATE_TEST_SUITE_P(Stands, OpeningPathTest,
                         ::testing::Values(Stand{"TheTutorialRaptorsPlace", {-6.0f, 15.0f}, true},
                                           Stand{"TheVillageSquare", {0.0f, 10.0f}, true},
                                           Stand{"HalfWayToTheCave", {10.0f, 6.0f}, true},
                                           Stand{"BeforeTheCave", {18.0f, -4.0f}, false}),
                         [](const ::testing::TestParamInfo<Stand>& info) { return std::string(info.param.name); });

} // namespace
