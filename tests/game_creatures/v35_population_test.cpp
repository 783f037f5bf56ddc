// The townspeople: the residents of the hub and of the present-day city, the stream passes under the profile's
// budget with the service characters always near, walkers blocked on both sides, who flees from what, the
// labels and entries of the service characters, what talking to them opens, and the fixed-rate step.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/variant.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v35_population.h"
#include "game/geometry/materials.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/player/v48_visual.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v8_ui.h"
#include "game/ui/ui.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Variant;
using Population = QNV35Population;

// The tests drive the population by hand: build makes it for the hub or the city, stand places the
// player, passes calls the streaming pass directly, and the rows in active are then inspected. No
// time goes by unless a test steps the tree or ticks an actor itself. Actors are known by their
// descriptor's id, which is also the index into descriptors.
class V35PopulationTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    Population* population = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        world->player->set_physics_process(false);
        game->state["era"] = 4;
        tree.service<QNTerrainState>().water_era = 4;
    }
    // The budget test picks other profiles; this puts the balanced one back.
    void TearDown() override { QNV151Performance::set_current(tree, QNV151Performance::BALANCED); }
    void build(bool nexus) {
        // The world's map key and the flag must name the same place, so both are set here and
        // nowhere else in the streaming tests.
        world->map_key = nexus ? "nexus" : "world";
        population = Population::build(*world, nexus);
        ASSERT_NE(population, nullptr);
    }
    void stand(float x, float z) { world->player->set_global_position({x, 0.2f, z}); }
    // A pass builds at most one actor, so n must be at least the number of actors a test waits
    // for.
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            population->stream();
        }
    }
    std::vector<std::string> actor_roles() const {
        std::vector<std::string> roles;
        for (const auto& [id, row] : population->active) {
            roles.push_back(row.role + std::to_string(id));
        }
        return roles;
    }
    int walkers() const {
        return static_cast<int>(std::count_if(population->active.begin(), population->active.end(),
                                              [](const auto& entry) { return !entry.second.service; }));
    }
    // Throws when the id is not streamed in, so tests assert active.contains first where that is
    // in question.
    Population::Actor& actor(int64_t id) { return population->active.at(id); }
    glm::vec3 at(int64_t id) { return actor(id).node->global_position(); }
    // The pointers lead into world->interactables and hold only until that list changes; fetch
    // them again after a further pass.
    std::vector<const NodeEntry*> entries(const std::string& type) const {
        std::vector<const NodeEntry*> out;
        for (const NodeEntry& entry : world->interactables) {
            if (engine::text_field(entry.data, "type") == type) {
                out.push_back(&entry);
            }
        }
        return out;
    }
};

// merchant and quest are the x and z of their homes. The two always close the list of residents,
// the quest giver last but one and the merchant last.
struct PlaceCase {
    bool nexus;
    size_t residents;
    std::vector<std::string> roles;
    glm::vec2 merchant;
    glm::vec2 quest;
};

// Before the two service characters every third resident, counted from id 0, is "civil" and the
// others are "pedestrian": in the city ids 0, 3, 6, 9 and 12.
const PlaceCase PLACES[] = {
    {true, 6, {"civil", "pedestrian", "pedestrian", "civil", "quest", "merchant"}, {-48, 22}, {53, 20}},
    {false,
     16,
     {"civil", "pedestrian", "pedestrian", "civil", "pedestrian", "pedestrian", "civil", "pedestrian", "pedestrian",
      "civil", "pedestrian", "pedestrian", "civil", "pedestrian", "quest", "merchant"},
     {-32, 27},
     {-26, 31}},
};

TEST_F(V35PopulationTest, EachPlaceHasItsResidentsRolesAndLoops) {
    for (const PlaceCase& c : PLACES) {
        SCOPED_TRACE(c.nexus ? "nexus" : "present");
        build(c.nexus);
        EXPECT_EQ(population->name, Population::NODE_NAME);
        EXPECT_EQ(population->get_parent(), world->zone.get());
        EXPECT_EQ(population->nexus, c.nexus);
        ASSERT_EQ(population->descriptors.size(), c.residents);
        for (size_t i = 0; i < c.residents; ++i) {
            const Population::Descriptor& d = population->descriptors[i];
            EXPECT_EQ(d.id, static_cast<int64_t>(i));
            EXPECT_EQ(d.role, c.roles[i]) << i;
            EXPECT_EQ(d.female, i % 2 == 0) << i;
            const glm::vec3 h = d.home;
            // The route is a rectangle of 4 m by 3 m that starts at home, goes along +x, then +z,
            // and back. Each corner takes its own height from ground, so exact equality holds only
            // if the route was built by the same calls.
            EXPECT_EQ(d.route[0], h);
            EXPECT_EQ(d.route[1], Population::ground(*world, h.x + 4.0f, h.z, c.nexus));
            EXPECT_EQ(d.route[2], Population::ground(*world, h.x + 4.0f, h.z + 3.0f, c.nexus));
            EXPECT_EQ(d.route[3], Population::ground(*world, h.x, h.z + 3.0f, c.nexus));
            if (c.nexus) {
                EXPECT_FLOAT_EQ(h.y, 0.17f);
            }
        }
        const glm::vec3 merchant = population->descriptors.back().home;
        const glm::vec3 quest = population->descriptors[c.residents - 2].home;
        EXPECT_EQ(glm::vec2(merchant.x, merchant.z), c.merchant);
        EXPECT_EQ(glm::vec2(quest.x, quest.z), c.quest);
        population->queue_free();
        // A step of no time carries out the queued deletion, so the next place is built without
        // the old population beside it.
        tree.step(0.0);
    }
}

struct BudgetCase {
    int profile;
    int walkers;
};

// Two walkers are allowed from profile 2 up, one below it.
const BudgetCase BUDGETS[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}};

TEST_F(V35PopulationTest, TheProfileCapsTheWalkersNearestFirstWhileServiceCharactersStay) {
    for (const BudgetCase& c : BUDGETS) {
        SCOPED_TRACE("profile " + std::to_string(c.profile));
        QNV151Performance::set_current(tree, c.profile);
        build(true);
        // Walkers 8, 3, 5 and 10 m from the player, the quest giver at 65 m and the merchant at 75 m.
        population->descriptors =
            Population::residents(*world, {{8, 0}, {3, 0}, {5, 0}, {10, 0}, {0, 65}, {75, 0}}, true);
        stand(0.0f, 0.0f);
        // At most three actors are wanted here, two walkers and the quest giver, so after eight
        // passes the cap decides who is active and not the rate of building.
        passes(8);
        EXPECT_EQ(population->max_active, c.walkers);
        EXPECT_EQ(walkers(), c.walkers);
        EXPECT_TRUE(population->active.contains(1)) << "the nearest walker";
        EXPECT_EQ(population->active.contains(2), c.walkers == 2) << "the second nearest";
        // Resident 0 stands 8 m away, third in line behind those at 3 m and 5 m, and so is left
        // out even with two walkers.
        EXPECT_FALSE(population->active.contains(0));
        EXPECT_TRUE(population->active.contains(4)) << "a service character within 70 m, beyond the crowd range";
        EXPECT_FALSE(population->active.contains(5)) << "the merchant beyond 70 m";
        population->queue_free();
        tree.step(0.0);
    }
}

TEST_F(V35PopulationTest, OneActorIsBuiltAPassAndThoseLeftBehindGoWithTheirEntries) {
    build(true);
    // Three metres from the merchant's home at (−48, 22), which puts him among the first two
    // built.
    stand(-45.0f, 22.0f);
    population->stream();
    EXPECT_EQ(population->active.size(), 1u);
    population->stream();
    EXPECT_EQ(population->active.size(), 2u);
    ASSERT_TRUE(population->active.contains(5));
    ASSERT_EQ(entries("v35_npc").size(), 1u);
    EXPECT_EQ(entries("v35_npc")[0]->node.get(), actor(5).node.get());

    // Building is limited to one actor a pass, but leaving is not: both actors go in this single
    // pass.
    stand(200.0f, 200.0f);
    population->stream();
    EXPECT_TRUE(population->active.empty());
    EXPECT_TRUE(entries("v35_npc").empty()) << "a service character is talked to only while streamed in";
}

TEST_F(V35PopulationTest, AnActorWhoseBodyIsGoneIsRebuilt) {
    build(true);
    stand(-48.0f, 22.0f);
    // The quest giver is about 101 m away, so no more than two walkers and the merchant can be
    // wanted, and three passes bring in all of them.
    passes(3);
    ASSERT_TRUE(population->active.contains(5));
    // Taking the body from its parent destroys it, as the next check shows. The row stays in
    // active with an empty reference, which is the state the pass has to notice.
    actor(5).node->get_parent()->remove_child(actor(5).node.get());
    ASSERT_EQ(actor(5).node.get(), nullptr);
    population->stream();
    ASSERT_TRUE(population->active.contains(5));
    ASSERT_NE(actor(5).node.get(), nullptr) << "built again in the same pass";
    // Exactly one entry: had the one for the lost body stayed in the list, there would be two.
    const auto shop = entries("v35_npc");
    ASSERT_EQ(shop.size(), 1u) << "the old entry went with the old body";
    EXPECT_EQ(shop[0]->node.get(), actor(5).node.get());
}

// id picks the character: 4 and 5 are the quest giver and merchant of the hub, 14 and 15 those of
// the city. In the city, era 2 changes the entry type for both but the label only for the quest
// giver; the entry's text stays the same.
struct ServiceCase {
    bool nexus;
    int era;
    int64_t id;
    const char* label;
    const char* type;
    const char* text;
};

const ServiceCase SERVICES[] = {
    {true, 0, 4, "! CONTRACTS", "v35_npc", "CONTRACTS"},
    {true, 0, 5, "⇄ MERCHANT", "v35_npc", "SHOP / TRADING"},
    {false, 4, 14, "! CONTRACTS", "v35_npc", "CONTRACTS"},
    {false, 4, 15, "⇄ MERCHANT", "v35_npc", "SHOP / TRADING"},
    {false, 2, 14, "ASTRA • FUTURE MISSIONS", "v37_future_npc", "CONTRACTS"},
    {false, 2, 15, "⇄ MERCHANT", "v37_future_npc", "SHOP / TRADING"},
};

TEST_F(V35PopulationTest, ServiceCharactersCarryTheirLabelAndEntry) {
    for (const ServiceCase& c : SERVICES) {
        SCOPED_TRACE(c.label + std::string(" era ") + std::to_string(c.era));
        // Set before building, since the label and the entry type depend on the era.
        game->state["era"] = c.era;
        build(c.nexus);
        const glm::vec3 home = population->descriptors[static_cast<size_t>(c.id)].home;
        stand(home.x, home.z);
        // In the city the two service characters live about 7 m apart, so up to four actors may be
        // wanted: both of them and two walkers. Four passes are enough whatever the order.
        passes(4);
        ASSERT_TRUE(population->active.contains(c.id));
        engine::Node3D* body = actor(c.id).node.get();
        EXPECT_EQ(body->name,
                  "V35_" + population->descriptors[static_cast<size_t>(c.id)].role + "_" + std::to_string(c.id));
        EXPECT_EQ(actor(c.id).node->get_collision_layer(), 0u);
        // The mask 9 is 1 + 8. It takes in layer 8, which the sweep test gives its car, and leaves
        // out the player's layer 2. With no layer of its own, an actor is not found by other
        // bodies' masks.
        EXPECT_EQ(actor(c.id).node->get_collision_mask(), 9u);
        const auto* label = body->find_child_of_type<engine::Label3D>(false);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, c.label);
        EXPECT_FLOAT_EQ(label->position().y, 2.4f);
        EXPECT_EQ(label->font_size, 16);
        EXPECT_FLOAT_EQ(label->visibility_range_end, 20.0f);
        // Looked up by body, not by type, because in the city both service characters carry the
        // same type.
        const auto found = std::find_if(world->interactables.begin(), world->interactables.end(),
                                        [body](const NodeEntry& e) { return e.node.get() == body; });
        ASSERT_NE(found, world->interactables.end());
        EXPECT_EQ(engine::text_field(found->data, "type"), c.type);
        EXPECT_EQ(engine::text_field(found->data, "role"), population->descriptors[static_cast<size_t>(c.id)].role);
        EXPECT_EQ(engine::text_field(found->data, "text"), c.text);
        population->queue_free();
        // Emptied by hand so that the next case searches only its own entries.
        world->interactables.clear();
        tree.step(0.0);
    }
}

TEST_F(V35PopulationTest, PresentDayResidentsWearTheirCivilianLook) {
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        game->state["era"] = present ? 4 : 2;
        build(false);
        stand(-38.0f, 26.0f);
        population->stream();
        ASSERT_TRUE(population->active.contains(0));
        // A reference figure made with the same civilian call that present-day residents are
        // expected to get. It is compared by material pointer, so the look has to share its
        // materials between figures.
        AvatarModel probe = QNAvatar::create(tree.root(), true, true);
        QNV48Visual::civilian(probe, 48);
        // The surface is found by the name of the mesh's own material, but the material returned
        // is the active one, which includes an override. If no surface matched, both sides would
        // be empty and equal, and the round for era 2 would fail.
        const auto trousers = [](const AvatarModel& m) {
            for (const auto& ref : m.body_meshes) {
                for (size_t s = 0; ref && ref->mesh && s < ref->mesh->surface_count(); ++s) {
                    if (ref->surface_material(s) && ref->surface_material(s)->resource_name == "Trousers") {
                        return ref->active_material(s);
                    }
                }
            }
            return std::shared_ptr<engine::Material>();
        };
        EXPECT_EQ(trousers(actor(0).model) == trousers(probe), present);
        EXPECT_FALSE(actor(0).model.pack->is_visible());
        EXPECT_EQ(actor(0).model.socket->get_child_count(), 0u) << "no weapon";
        // The probe hangs under the root and not under the population, so it is freed separately.
        probe.rig->queue_free();
        population->queue_free();
        tree.step(0.0);
    }
}

// ---- Walking, blocking and fleeing ----

class V35WalkTest : public V35PopulationTest {
protected:
    // Every walk test begins with the hub built but nobody streamed in; bring does that for the
    // resident it needs.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(V35PopulationTest::SetUp());
        build(true);
    }
    // Streams resident id in with the player beside it.
    Population::Actor& bring(int64_t id) {
        const glm::vec3 home = population->descriptors[static_cast<size_t>(id)].home;
        // About 8.5 m away on the diagonal: near enough to stream the resident in, and not in the
        // way of its route, which runs along +x and +z.
        stand(home.x - 6.0f, home.z - 6.0f);
        // One pass for each of the hub's six residents, so the order of building does not matter.
        passes(6);
        return actor(id);
    }
    void wall(const glm::vec3& centre, const glm::vec3& size) {
        QNVisual::collider(world->zone.get(), centre, size);
        // The step of no time puts the new collider in place before the next sweep without moving
        // any actor along.
        tree.step(0.0);
    }
    void ticks(Population::Actor& row, int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) {
            // Called directly, past the streaming, the pause check and the batching of the regular
            // step, so dt is exactly what the actor simulates.
            population->tick(row, dt);
        }
    }
};

TEST_F(V35WalkTest, AWalkerLoopsItsRouteAndPausesAtEachCorner) {
    Population::Actor& row = bring(0);
    // An actor starts at corner 0, its home, already heading for corner 1 and without a pause.
    EXPECT_EQ(row.next, 1);
    EXPECT_DOUBLE_EQ(row.wait, 0.0);
    const glm::vec3 start = row.node->global_position();
    ticks(row, 1);
    EXPECT_NEAR(glm::distance(row.node->global_position(), start), 1.05 * 0.1, 1e-3) << "walking pace";
    // With the tick before, 41 ticks of 0.105 m could cover 4.3 m, more than the 4 m leg. The
    // walker therefore arrives and spends the remaining ticks pausing, which is why wait is
    // checked as a range, above 1.5 s and up to 2.3 s, and not as one value.
    ticks(row, 40);
    EXPECT_EQ(row.next, 2) << "the first corner reached";
    EXPECT_LT(glm::distance(row.node->global_position(), row.route[1]), 0.25f);
    EXPECT_GT(row.wait, 1.5);
    EXPECT_LE(row.wait, 1.5 + 2 * 0.4) << "a pause of 1.5 s + 0.4 s for each corner number";
}

TEST_F(V35WalkTest, AWalkerBlockedOnBothSidesSkipsACornerAndWaits) {
    Population::Actor& row = bring(0);
    const glm::vec3 home = row.node->global_position();
    // Walls ahead (+x), to the left and to the right, leaving it no way along its loop.
    wall(home + glm::vec3(0.5f, 1.0f, 0.0f), {0.2f, 2.0f, 3.0f});
    wall(home + glm::vec3(0.0f, 1.0f, 0.5f), {3.0f, 2.0f, 0.2f});
    wall(home + glm::vec3(0.0f, 1.0f, -0.5f), {3.0f, 2.0f, 0.2f});
    // The step is 1.05 × 0.3 = 0.315 m while the near faces of the walls are 0.4 m from the
    // actor's centre. It is blocked only because the sweep has a width of its own.
    population->tick(row, 0.3);
    EXPECT_NEAR(glm::distance(row.node->global_position(), home), 0.0f, 1e-4f) << "it does not push into the wall";
    // The pause is set anew and the target moves on from corner 1 to 2, so the walker tries
    // another way after 0.6 s.
    EXPECT_DOUBLE_EQ(row.wait, 0.6);
    EXPECT_EQ(row.next, 2);
}

TEST_F(V35WalkTest, AWalkerBlockedAheadSideSteps) {
    Population::Actor& row = bring(0);
    const glm::vec3 home = row.node->global_position();
    wall(home + glm::vec3(0.5f, 1.0f, 0.0f), {0.2f, 2.0f, 3.0f});
    population->tick(row, 0.3);
    const glm::vec3 moved = row.node->global_position() - home;
    // Either side is a valid choice, so only the size of the step along z is checked: 0.315 m.
    EXPECT_NEAR(std::abs(moved.z), 0.3f * 1.05f, 1e-3f) << "one side step";
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
}

// distance is how far the danger stands from the actor. With creature set it is a wolf; otherwise
// it is the player, whose attack is under way when swing is set.
struct FleeCase {
    const char* what;
    int64_t id;
    bool creature;
    bool swing;
    float distance;
    bool flees;
};

// The cases lie on both sides of the two ranges, 12 m for a creature and 9 m for a swing. The
// service characters get dangers at 3 m, well inside either range, so only their role can keep
// them in place.
const FleeCase FLEES[] = {
    {"a wolf near a walker", 0, true, false, 6.0f, true},
    {"a wolf beyond 12 m", 0, true, false, 13.0f, false},
    {"a swing within 9 m", 1, false, true, 5.0f, true},
    {"a swing beyond 9 m", 1, false, true, 9.5f, false},
    {"the player walking by", 1, false, false, 3.0f, false},
    {"a wolf near the quest giver", 4, true, false, 3.0f, false},
    {"a swing near the merchant", 5, false, true, 3.0f, false},
};

TEST_F(V35WalkTest, WalkersFleeFromDangerAndServiceCharactersNever) {
    for (const FleeCase& c : FLEES) {
        SCOPED_TRACE(c.what);
        Population::Actor& row = bring(c.id);
        row.wait = 10.0; // a walker that would otherwise stand still
        const glm::vec3 home = row.node->global_position();
        // The danger lies toward −x, so flight must lead toward +x: 2.4 × 0.35 = 0.84 m.
        const glm::vec3 danger = home + glm::vec3(-c.distance, 0.0f, 0.0f);
        QNCreature* wolf = nullptr;
        if (c.creature) {
            wolf = dynamic_cast<QNCreature*>(world->spawn_creature("wolf", "v35_wolf", danger, -1, true));
            ASSERT_NE(wolf, nullptr);
            wolf->set_global_position(danger);
            // The player is moved well away so that only the wolf can be the cause, yet stays
            // within the 85 m beyond which actors are frozen.
            stand(home.x + 30.0f, home.z);
        } else {
            world->player->set_global_position(danger);
            world->player->attack_timer = c.swing ? 0.4f : 0.0f;
        }
        // Like wait above, think is set by hand, so that each case starts alike whatever earlier
        // ticks left in the row.
        row.think = 0.0;
        population->tick(row, 0.35);
        const glm::vec3 moved = row.node->global_position() - home;
        if (c.flees) {
            EXPECT_NEAR(moved.x, 2.4f * 0.35f, 1e-3f) << "away from the danger at the flight speed";
        } else {
            EXPECT_NEAR(glm::length(moved), 0.0f, 1e-4f);
        }
        world->player->attack_timer = 0.0f;
        if (wolf != nullptr) {
            // Dropped from the world's list at once, because queue_free leaves the node alive
            // until the step below and the next case must not meet this wolf.
            std::erase_if(world->enemies, [wolf](const auto& ref) { return ref.get() == wolf; });
            wolf->queue_free();
        }
        // The same actors serve several cases, so each one is put back to keep the distances of
        // the next true.
        row.node->set_global_position(home);
        tree.step(0.0);
    }
}

TEST_F(V35WalkTest, ActorsFarFromThePlayerAreFrozen) {
    Population::Actor& row = bring(0);
    const glm::vec3 home = row.node->global_position();
    // The two positions bracket a limit of 85 m: at 86 m half a second changes nothing, at 84 m
    // the actor walks.
    stand(home.x + 86.0f, home.z);
    population->tick(row, 0.5);
    EXPECT_EQ(row.node->global_position(), home);
    stand(home.x + 84.0f, home.z);
    population->tick(row, 0.5);
    EXPECT_NE(row.node->global_position(), home);
}

TEST_F(V35WalkTest, TheStepStreamsAndSimulatesOnlyWhilePlaying) {
    const glm::vec3 home = population->descriptors[0].home;
    stand(home.x - 3.0f, home.z);
    game->paused = true;
    // A whole second of steps, far more than the single one that brings the first actor in once
    // the pause ends.
    for (int i = 0; i < 60; ++i) {
        tree.step(1.0 / 60.0);
    }
    EXPECT_TRUE(population->active.empty()) << "paused";
    game->paused = false;
    tree.step(1.0 / 60.0);
    ASSERT_TRUE(population->active.contains(0)) << "the first pass at once";
    const glm::vec3 start = at(0);
    for (int i = 0; i < 60; ++i) {
        tree.step(1.0 / 60.0);
    }
    // The tolerance covers a batch not yet simulated when the second ends: 0.15 m is about 0.14 s
    // of walking.
    EXPECT_NEAR(glm::distance(at(0), start), 1.05f * 1.0f, 0.15f) << "a second of walking in batches";
    EXPECT_NE(actor(0).model.rig->rotation().y, 0.0f) << "turned toward its way";
}

TEST_F(V35WalkTest, ClearMotionSweepsAgainstWorldAndVehicles) {
    const glm::vec3 from{100.0f, 0.0f, 100.0f};
    // The empty place is checked first, so that the refusals below can only come from what is
    // added.
    EXPECT_TRUE(Population::clear_motion(*world, from, {2.0f, 0.0f, 0.0f}));
    // The near face is 1.4 m from the start: a motion of 2 m runs into it, while one of 1 m leaves
    // room for the width of the body.
    wall(from + glm::vec3(1.5f, 1.0f, 0.0f), {0.2f, 2.0f, 2.0f});
    EXPECT_FALSE(Population::clear_motion(*world, from, {2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Population::clear_motion(*world, from, {1.0f, 0.0f, 0.0f})) << "stops short of the wall";
    auto* car = QNVisual::collider(world->zone.get(), from + glm::vec3(0.0f, 1.0f, 1.5f), {2.0f, 2.0f, 0.2f});
    // One collider changes its layer in place, so between the two checks nothing differs but the
    // layer. A step follows each change so that the sweep sees it.
    car->set_collision_layer(8);
    tree.step(0.0);
    EXPECT_FALSE(Population::clear_motion(*world, from, {0.0f, 0.0f, 2.0f})) << "vehicles block";
    car->set_collision_layer(2);
    tree.step(0.0);
    EXPECT_TRUE(Population::clear_motion(*world, from, {0.0f, 0.0f, 2.0f})) << "the player's layer does not";
}

// ---- Talking ----

struct TalkCase {
    // The contracts board is the same on both maps; the merchant's menu depends on the map key,
    // with the market in the hub and the shop elsewhere.
    const char* role;
    const char* map;
    std::string menu;
};

const TalkCase TALKS[] = {
    {"quest", "world", "v34_contracts"},
    {"quest", "nexus", "v34_contracts"},
    {"merchant", "nexus", "v32_market"},
    {"merchant", "world", QNV8UI::MARKET},
};

TEST_F(V35PopulationTest, TalkingOpensTheBoardTheHubsMarketOrTheShop) {
    auto* ui = tree.root()->add_new<QNUI>();
    // interact is given nothing but the role, so it has to find the interface and the world
    // through the game. Both references are set here, and the scope below makes this tree the
    // current one for the calls.
    game->ui.reset(ui);
    game->world.reset(world);
    engine::SceneTree::Scope scope(tree);
    for (const TalkCase& c : TALKS) {
        SCOPED_TRACE(std::string(c.role) + " on " + c.map);
        world->map_key = c.map;
        Population::interact(c.role);
        EXPECT_EQ(ui->current_menu, c.menu);
        // Closed after each case, because the first two expect the same menu and the second could
        // otherwise pass on what the first left open.
        ui->clear_modal();
    }
}

} // namespace
