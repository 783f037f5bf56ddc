// The first era's world map as the client plays it (a display on the offscreen driver, the GL renderer drawing
// every frame, all the game's services and the client's main scene on an injected clock): the explorer walks
// from ambient spawn point to spawn point, and the ambient population brings creatures in near the explorer and
// takes them away behind, never keeping more than the ambient cap alive besides those in a fight. Then two
// streamed creatures of hostile species, placed near each other while the explorer stands out of their sight
// within the distance creatures still think, fight. Frames are kept as artefacts.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/creatures/creature.h"
#include "game/creatures/v56_population.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/player/player.h"
#include "game/scenery/v57_population.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/main_scene_run.h"

namespace {

// The explorer's pace along the walk (a rider's, 30 m/s), the spawn points walked to, and the wait at each.
constexpr float PACE = 0.5f;
constexpr size_t STOPS = 3;
// Each stop lies farther than an active creature stays from the one before, so the walk leaves creatures behind.
constexpr float LEG = 60.0f;
constexpr int WAIT_FRAMES = 60;
// Within this the ambient population keeps a creature in a fight whatever the cap.
constexpr double FIGHT_KEEP = 70.0;
// The explorer stands this far from the pair: out of their sight, yet they still think.
constexpr float WATCH_DISTANCE = 45.0f;
constexpr int FIGHT_FRAMES = 600;

class AmbientWalkRun : public testing_env::MainSceneRun {
protected:
    void SetUp() override { open_client("ambient walk", 160, 120); }

    QNV56Population* population() const { return dynamic_cast<QNV56Population*>(world()->v56_population.get()); }
    glm::vec3 ground(float x, float z) const {
        return {x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z)) + 0.05f, z};
    }
    void stand(const glm::vec3& at) {
        QNPlayer* player = world()->player.get();
        player->set_global_position(ground(at.x, at.z));
        player->velocity = glm::vec3(0.0f);
    }
    // A frame with the explorer kept standing: the walk is about who lives, not about the explorer's health.
    void walk_frame() {
        game->state["hp"] = 100.0;
        frame();
    }
    static bool engaged(const QNCreature& c) { return c.alive() && (c.aggro || c.hp < c.max_hp()); }
    // A walk from the given point over the filed spawn points: each time the nearest one at least LEG away.
    std::vector<glm::vec3> walk_from(glm::vec3 at) const {
        std::vector<glm::vec3> left;
        const engine::Variant& spawns = world()->v56_spawns;
        for (auto it = spawns.begin(); it != spawns.end(); ++it) {
            left.push_back(engine::to_vec3(engine::field(*it, "pos")));
        }
        std::vector<glm::vec3> walk;
        while (walk.size() < STOPS) {
            std::erase_if(left, [&at](const glm::vec3& p) { return glm::distance(p, at) < LEG; });
            if (left.empty()) {
                break;
            }
            const auto nearest =
                std::min_element(left.begin(), left.end(), [&at](const glm::vec3& a, const glm::vec3& b) {
                    return glm::distance(a, at) < glm::distance(b, at);
                });
            at = *nearest;
            walk.push_back(at);
        }
        return walk;
    }
};

TEST_F(AmbientWalkRun, CreaturesComeAndGoUnderTheCapAlongTheWalkAndTwoSpeciesFightOutOfTheExplorersSight) {
    ASSERT_NE(world(), nullptr);
    ASSERT_TRUE(game->new_game());
    dynamic_cast<QNUI*>(game->ui.get())->start_play();
    ASSERT_TRUE(finish_transfer());
    ASSERT_EQ(engine::int_field(game->state, "era", -1), 0);
    ASSERT_NE(population(), nullptr);
    const std::vector<glm::vec3> stops = walk_from(world()->player->global_position());
    ASSERT_GE(stops.size(), STOPS) << "the first era files its wild creatures with the ambient population";

    std::set<std::string> came;
    std::set<std::string> went;
    std::set<std::string> before;
    int worst_over_cap = 0;
    glm::vec3 at = world()->player->global_position();
    for (size_t stop = 0; stop < STOPS; ++stop) {
        // Walk there at the pace, then wait beside it.
        const glm::vec3 to = stops[stop] + glm::vec3(5.0f, 0.0f, 0.0f);
        int wait = 0;
        while (wait < WAIT_FRAMES) {
            const glm::vec3 step = to - at;
            const float left = glm::length(glm::vec2(step.x, step.z));
            at = left > PACE ? at + step * (PACE / left) : to;
            wait += left > PACE ? 0 : 1;
            stand(at);
            walk_frame();
            std::set<std::string> now;
            int calm = 0;
            for (const auto& [id, ref] : population()->active) {
                const QNCreature* c = ref.get();
                if (c == nullptr || !c->alive()) {
                    continue;
                }
                now.insert(id);
                const bool kept = engaged(*c) && glm::distance(c->global_position(), at) <= FIGHT_KEEP;
                calm += kept ? 0 : 1;
            }
            worst_over_cap = std::max(worst_over_cap, calm - QNV57Population::ambient_cap(*world()));
            for (const std::string& id : now) {
                came.insert(id);
            }
            for (const std::string& id : before) {
                if (!now.contains(id)) {
                    went.insert(id);
                }
            }
            before = std::move(now);
        }
        if (stop == 1) {
            keep_frame("ambient_walk_stop");
        }
    }
    EXPECT_GE(came.size(), 3u) << "creatures came to life along the walk";
    EXPECT_GE(went.size(), 1u) << "and the ones left behind were taken away";
    EXPECT_LE(worst_over_cap, 0) << "never more calm creatures than the ambient cap";

    // Two hostile species side by side where the last stop was, as the chunk streamer places them.
    const glm::vec3 pair = stops[STOPS - 1] + glm::vec3(0.0f, 0.0f, 8.0f);
    const auto place = [&](const char* key, const char* id, float along) {
        const glm::vec3 spot = ground(pair.x + along, pair.z);
        auto* c = dynamic_cast<QNCreature*>(world()->spawn_creature(key, id, spot, -1, true));
        EXPECT_NE(c, nullptr) << key;
        if (c != nullptr) {
            c->set_meta("streamed", true);
        }
        return engine::NodeRef<QNCreature>(c);
    };
    const engine::NodeRef<QNCreature> wolf = place("wolf", "walk_wolf", -2.0f);
    const engine::NodeRef<QNCreature> raider = place("raider", "walk_raider", 2.0f);
    ASSERT_NE(wolf.get(), nullptr);
    ASSERT_NE(raider.get(), nullptr);
    stand(pair + glm::vec3(WATCH_DISTANCE, 0.0f, 0.0f));
    const double player_hp = engine::float_field(game->state, "hp");
    bool fought = false;
    for (int f = 0; f < FIGHT_FRAMES && !fought; ++f) {
        frame();
        const QNCreature* w = wolf.get();
        const QNCreature* r = raider.get();
        fought = (w != nullptr && w->last_hostile.get() == r && w->hp < w->max_hp()) ||
                 (r != nullptr && r->last_hostile.get() == w && r->hp < r->max_hp());
        if (f == 120) {
            keep_frame("ambient_walk_fight");
        }
    }
    EXPECT_TRUE(fought) << "within ten seconds";
    EXPECT_EQ(engine::float_field(game->state, "hp"), player_hp) << "the explorer out of it";
    const QNCreature* w = wolf.get();
    ASSERT_NE(w, nullptr);
    EXPECT_LT(glm::distance(w->global_position(), world()->player->global_position()), QNCreature::SLEEP_RANGE);
}

} // namespace
