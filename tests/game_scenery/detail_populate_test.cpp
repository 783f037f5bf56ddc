// The village forest and the population of the small eras: the same era always comes out the same, the stream,
// the camp, the rift corner and era 1's village stay clear, a dead ticket stops the forest before it adds
// anything, and each era gets its creatures, people and resources.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/scene3d/multimesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "tests/support/game_tree.h"

namespace {

// Wraps the forest's answer in a task that can be spawned. The generator lives in this coroutine,
// so the reference handed to forest() stays good across its pauses, and result stays empty until
// the forest has finished or given up.
engine::Task<void> run_forest(QNWorld& w, uint64_t seed, int era, int64_t ticket, std::optional<bool>& result) {
    engine::Rng rng(seed);
    result = co_await QNDetail::forest(w, rng, era, ticket);
}

// All nine basis numbers and the origin are written, so a changed turn or scale shows as well as a
// changed place.
void dump_transform(std::ostringstream& out, const engine::Transform3D& t) {
    for (int c = 0; c < 3; ++c) {
        out << t.basis[c].x << ',' << t.basis[c].y << ',' << t.basis[c].z << ';';
    }
    out << t.origin.x << ',' << t.origin.y << ',' << t.origin.z << '\n';
}

class Populate : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        world->player->set_physics_process(false);
        fresh_zone(0);
    }

    // An empty zone and lists, as an era load leaves them before its builders run.
    void fresh_zone(int era) {
        if (engine::Node3D* old = world->zone.get()) {
            // queue_free() only marks the old zone. The step of zero seconds lets it go before the
            // new one is added, without moving game time on.
            old->queue_free();
            tree.step(0.0);
        }
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->locals.clear();
        world->interactables.clear();
        world->enemies.clear();
        // Both records of creatures are emptied along with the zone, because they live on the
        // world and would otherwise carry one era's spawns into the next.
        world->spawn_registry = engine::Variant::object();
        world->v56_spawns = engine::Variant::object();
        world->reset_nav(true);
        // The era is held by the terrain state and by the game state, and is also passed to the
        // builders. The first two are set here, before any builder runs, and must agree with the
        // argument.
        tree.service<QNTerrainState>().water_era = era;
        game->state["era"] = era;
    }

    std::optional<bool> forest(int era, int64_t ticket = 0, uint64_t seed = 8129) {
        std::optional<bool> result;
        // Each era gets its own seed: 8129 for era 0, 8179 for era 1.
        engine::spawn(tree, world, run_forest(*world, seed + static_cast<uint64_t>(era) * 50, era, ticket, result));
        // The forest may spread its work over frames, so the tree is stepped until an answer
        // arrives, for 200 frames at most. An empty result means it never finished, which is
        // different from false, where it stopped by itself.
        for (int frame = 0; frame < 200 && !result; ++frame) {
            tree.step(1.0 / 60.0);
        }
        return result;
    }

    // Every top-level node of the zone by name and place, every instance of its batches, and the creatures left
    // to the ambient population with their spawn points.
    std::string dump() const {
        std::ostringstream out;
        // These creatures have no node in the zone yet, so without their rows a change in their
        // spawn points would go unnoticed.
        for (const auto& [id, row] : world->v56_spawns.items()) {
            out << id << ' ' << engine::text_field(row, "kind") << ' ' << engine::to_vec3(engine::field(row, "pos")).x
                << ',' << engine::to_vec3(engine::field(row, "pos")).z << '\n';
        }
        for (const auto& child : world->zone->get_children()) {
            out << child->name << '\n';
            if (const auto* node = dynamic_cast<const engine::Node3D*>(child.get())) {
                dump_transform(out, node->global_transform());
            }
            if (const auto* batch = dynamic_cast<const engine::MultiMeshInstance3D*>(child.get())) {
                for (int i = 0; i < batch->multimesh->instance_count(); ++i) {
                    dump_transform(out, batch->multimesh->instance_transform(i));
                }
            }
        }
        return out.str();
    }

    // Null when the zone has no such child or when it is not a batch. One test relies on this to
    // show that an era has no plants.
    const engine::MultiMeshInstance3D* batch(const std::string& name) const {
        return dynamic_cast<const engine::MultiMeshInstance3D*>(world->zone->find_child(name, false));
    }
    // The world positions of a batch's instances.
    std::vector<glm::vec3> instances(const std::string& name) const {
        // A missing batch gives an empty list, over which any loop of checks would pass, so
        // callers first assert that there is something in it.
        std::vector<glm::vec3> out;
        if (const engine::MultiMeshInstance3D* b = batch(name)) {
            for (int i = 0; i < b->multimesh->instance_count(); ++i) {
                // Instance transforms are relative to the batch, so its global transform is
                // applied to get world positions.
                out.push_back(b->global_transform().xform(b->multimesh->instance_transform(i).origin));
            }
        }
        return out;
    }
    // The feet of the forest's trunks: the upright logs, 0.48 m thick.
    std::vector<glm::vec3> trunk_feet() const {
        std::vector<glm::vec3> out;
        const engine::MultiMeshInstance3D* logs = batch("ForestLogs");
        if (logs == nullptr) {
            return out;
        }
        for (int i = 0; i < logs->multimesh->instance_count(); ++i) {
            const engine::Transform3D t = logs->global_transform() * logs->multimesh->instance_transform(i);
            // Trunks and branches share one batch and are told apart by thickness alone: the
            // length of the first basis vector is the log's scale across. If the trunk's thickness
            // changes in the maker, this number has to follow.
            if (std::abs(glm::length(t.basis[0]) - 0.48f) < 1e-3f) {
                // The log is scaled along y from a mesh one unit high and centred on its origin,
                // so y -0.5 is its lower end. A 4 m trunk centred at height 2 has its foot at 2 -
                // 0.5 x 4 = 0.
                out.push_back(t.xform({0.0f, -0.5f, 0.0f}));
            }
        }
        return out;
    }
};

TEST_F(Populate, TheSameEraAlwaysComesOutTheSame) {
    for (const int era : {0, 1, 2}) {
        SCOPED_TRACE(era);
        fresh_zone(era);
        // Only eras 0 and 1 have a forest here; era 2 is checked on its population alone.
        if (era < 2) {
            ASSERT_EQ(forest(era), true);
        }
        QNDetail::populate(*world, era);
        const std::string first = dump();
        fresh_zone(era);
        if (era < 2) {
            ASSERT_EQ(forest(era), true);
        }
        QNDetail::populate(*world, era);
        EXPECT_EQ(dump(), first);
        // Two empty zones would also compare equal, so this makes sure there was something to
        // compare. Creatures left to the ambient population count too.
        EXPECT_GT(world->zone->get_children().size() + world->v56_spawns.size(), 5u);
    }
}

TEST_F(Populate, TheForestKeepsClearOfTheStreamTheCampTheRiftCornerAndTheVillage) {
    for (const int era : {0, 1}) {
        SCOPED_TRACE(era);
        fresh_zone(era);
        ASSERT_EQ(forest(era), true);
        const std::vector<glm::vec3> feet = trunk_feet();
        ASSERT_GT(feet.size(), 10u);
        for (const glm::vec3& p : feet) {
            // The stream runs along z -18, and trunks stay 4 m from that line: a foot at z -15 is
            // only 3 m away and fails.
            EXPECT_GE(std::abs(p.z + 18.0f), 4.0f) << p.x << ", " << p.z;
            EXPECT_FALSE(p.x > 17.0f && p.z < 0.0f) << p.x << ", " << p.z;
            EXPECT_FALSE(p.x > -30.0f && p.x < -8.0f && p.z > 4.0f && p.z < 24.0f) << p.x << ", " << p.z;
            if (era == 1) {
                // In era 1 the village takes up a circle of 23 m around the origin; in era 0
                // trunks may stand there.
                EXPECT_GE(std::hypot(p.x, p.z), 23.0f) << p.x << ", " << p.z;
            }
        }
        // Six branches each, and a crown of 42 leaves on every branch.
        EXPECT_EQ(batch("ForestLogs")->multimesh->instance_count(), static_cast<int>(feet.size() * 7));
        // Eleven trunks would mean 77 logs and 11 x 6 x 42 = 2772 leaves. Both counts also test
        // the thickness filter, since they hold only if exactly one log in seven is taken for a
        // trunk.
        EXPECT_EQ(batch("ForestLeaves")->multimesh->instance_count(), static_cast<int>(feet.size() * 6 * 42));
        EXPECT_NE(batch("ForestLogs")->material_override, nullptr) << "the bark";
    }
}

TEST_F(Populate, TheForestHasNoCollidersAndDrawsItsOwnSeedsLayout) {
    ASSERT_EQ(forest(0), true);
    for (const auto& child : world->zone->get_children()) {
        EXPECT_EQ(dynamic_cast<const engine::CollisionObject3D*>(child.get()), nullptr) << child->name;
    }
    // The forest must not register obstacles either, so it blocks neither bodies nor the world's
    // own list of what is in the way.
    EXPECT_TRUE(world->obstacles.empty());
    const std::string one = dump();
    fresh_zone(0);
    ASSERT_EQ(forest(0, 0, 7), true);
    EXPECT_NE(dump(), one) << "another seed, another forest";
}

TEST_F(Populate, ADeadTicketStopsTheForestBeforeItAddsAnything) {
    V47Rifts* rifts = tree.find<V47Rifts>();
    ASSERT_NE(rifts, nullptr);
    rifts->transition_in_progress = false;
    // Ticket 7 matches the current generation, but no transition is in progress, so it is dead all
    // the same. The other tests use ticket 0, with which the forest runs to its end.
    rifts->generation = 7;
    // False, not an empty result: the forest noticed the ticket and returned rather than being
    // left waiting.
    EXPECT_EQ(forest(0, 7), false);
    EXPECT_TRUE(world->zone->get_children().empty());
}

TEST_F(Populate, PlantsAndPebblesKeepTheirGround) {
    for (const int era : {0, 1}) {
        SCOPED_TRACE(era);
        fresh_zone(era);
        // The forest is not run here, so everything measured comes from populate() alone.
        QNDetail::populate(*world, era);
        const std::vector<glm::vec3> cards = instances("Plants");
        ASSERT_FALSE(cards.empty());
        EXPECT_EQ(cards.size() % 7, 0u) << "seven cards a plant";
        for (const glm::vec3& p : cards) {
            // Plants may come closer than trunks: 3 m from the stream's line instead of 4, and 19
            // m from the village centre instead of 23. Each card is measured, not just the middle
            // of its plant.
            EXPECT_GE(std::abs(p.z + 18.0f), 3.0f) << p.x << ", " << p.z;
            EXPECT_FALSE(p.x > 19.0f && p.z < 0.0f) << p.x << ", " << p.z;
            if (era == 1) {
                EXPECT_GE(std::hypot(p.x, p.z), 19.0f) << p.x << ", " << p.z;
            }
        }
        int pebbles = 0;
        for (const auto& child : world->zone->get_children()) {
            if (child->name.starts_with("Pebble")) {
                const glm::vec3 at = dynamic_cast<const engine::Node3D*>(child.get())->global_position();
                // The pebbles lie in a strip between z 21 and 32, the same one in both eras.
                EXPECT_GE(at.z, 21.0f);
                EXPECT_LE(at.z, 32.0f);
                ++pebbles;
            }
        }
        EXPECT_EQ(pebbles, 20);
    }
    fresh_zone(2);
    QNDetail::populate(*world, 2);
    EXPECT_EQ(batch("Plants"), nullptr) << "the future era grows no plants";
}

TEST_F(Populate, EachEraGetsItsCreaturesPeopleAndResources) {
    struct Case {
        int era;
        std::vector<std::string> creatures;
        std::vector<std::string> people;
        std::vector<std::string> resources;
    };
    const std::vector<Case> cases = {
        {.era = 0,
         .creatures = {"j_wolf1", "j_wolf2", "j_deer1", "j_deer2", "j_boar", "j_raider", "j_archer"},
         .people = {"DARIUS • Cercetaș", "ELENA • Botanistă"},
         .resources = {"herb_j", "crystal_j"}},
        {.era = 1,
         .creatures = {"v_raider1", "v_raider2", "v_archer", "v_wolf", "v_deer"},
         .people = {"ALINA • Meșter", "RADU • Negustor"},
         .resources = {"v_metal"}},
        {.era = 2,
         .creatures = {"f_soldier1", "f_soldier2", "f_drone1", "f_drone2"},
         .people = {"NOVA • Cercetătoare"},
         .resources = {"f_crystal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.era);
        fresh_zone(c.era);
        QNDetail::populate(*world, c.era);
        // Creatures are compared as a set, so the order they spawn in is free, but one too many or
        // too few fails.
        std::set<std::string> spawned;
        for (const auto& [id, row] : world->spawn_registry.items()) {
            spawned.insert(id);
        }
        EXPECT_EQ(spawned, std::set<std::string>(c.creatures.begin(), c.creatures.end()));
        // People and resources are compared in order. For people it matters beyond the list, since
        // a row's phase follows from its place in it.
        std::vector<std::string> titles;
        std::vector<std::string> resources;
        for (const NodeEntry& entry : world->interactables) {
            const std::string type = engine::text_field(entry.data, "type");
            if (type == "local") {
                titles.push_back(engine::text_field(entry.data, "title"));
                EXPECT_FALSE(engine::text_field(entry.data, "dialogue").empty());
            } else if (type == "resource") {
                resources.push_back(engine::text_field(entry.data, "id"));
            }
        }
        EXPECT_EQ(titles, c.people);
        // Each talk entry has its own row, so neither list may gain a person without the other.
        EXPECT_EQ(world->locals.size(), c.people.size());
        EXPECT_EQ(resources, c.resources);
    }
}

TEST_F(Populate, OtherErasGetNothing) {
    for (const int era : {3, 4, 5}) {
        // Each era starts from an empty zone, so whatever is found afterwards was added by
        // populate() for that era. These eras must not fall back to another one's population.
        fresh_zone(era);
        QNDetail::populate(*world, era);
        EXPECT_TRUE(world->zone->get_children().empty()) << era;
        EXPECT_TRUE(world->locals.empty()) << era;
    }
}

} // namespace
