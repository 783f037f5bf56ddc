// The sector population: plans and their ids, the open-position rules, streaming within the balanced profile,
// streamed creatures and resources with the save's memory of them, and the activity pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/creature.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/present_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/player/player.h"
#include "game/quests/v18_content.h"
#include "game/root/singletons.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v57_population.h"
#include "game/world/population.h"
#include "game/world/population_save.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v17_nature.h"
#include "game/world/waters.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/support/game_tree.h"
#include "tests/support/test_env.h"

using engine::Variant;
using Cell = QNPopulation::Cell;
using Entry = QNPopulation::SectorPlanEntry;

namespace {

// Length in seconds of the frames the tests step through the tree; 300 of them make the 5 s a
// killed creature's body gets to disappear.
constexpr double FRAME = 1.0 / 60.0;

// A clock that moves on by a set step every time it is read, so that a pass can be made to look slow.
class SteppingClock final : public engine::Clock {
public:
    // The time moves first and is then returned, so two reads in a row differ by exactly step.
    // With step at 0 the clock stands still and no pass can run out of time.
    int64_t ticks_usec() const override { return now_ += step; }
    // A constant wall clock keeps the runs repeatable; neither step nor sleep_usec moves it.
    int64_t unix_time_ms() const override { return 1'767'225'600'000; }
    // Sleeping only adds to the counter, so code that waits on this clock returns at once instead
    // of blocking the thread.
    void sleep_usec(int64_t usec) override { now_ += usec; }
    // May be changed while the tree runs, since the fixture keeps its own pointer to the clock it
    // hands over. Put it back to 0 once the slow pass is done, or the following frames look slow
    // too.
    int64_t step = 0;

private:
    // Mutable because ticks_usec is const in the interface and still has to move the time.
    mutable int64_t now_ = 0;
};

// A started solo game on era 0's terrain with a prepared grid and a population over the idle world root.
class PopulationTest : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    // Has to be declared before tree, whose initialiser reads it; members are built in the order
    // of their declaration.
    std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock}};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    // Stays null until the end of SetUp. use_era checks for that, because it is called once before
    // the population exists.
    QNPopulation* population = nullptr;

    // The singletons come first because Game is looked up among them, and the world must exist
    // before its grid can be prepared. The population gets w and era by hand instead of through
    // setup(), so it begins with no reservations, no loaded sectors and an empty queue, and each
    // test decides when to refresh.
    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        game->started = true;
        world = testing_env::add_idle_world(tree);
        // With its physics off the player stays exactly where stand_at puts it, which the distance
        // checks rely on.
        world->player->set_physics_process(false);
        world->reset_nav(true);
        use_era(0);
        population = world->zone->add_new<QNPopulation>();
        population->w = world;
        population->era = 0;
    }
    // The reserved flags and the table of defeated creatures are static and outlive the fixture,
    // so without this one test's changes would reach the next test in the same process.
    void TearDown() override { reset_standins(); }
    // Also called after each row of the open-position table, where the reserved flags have to fall
    // back before the next row runs.
    void reset_standins() {
        QNAncient::reserved_everywhere = false;
        QNPresent::reserved_everywhere = false;
        QNV59CreatureBrain::runtime_defeated().clear();
        QNV151Performance::set_current(tree, QNV151Performance::BALANCED);
    }

    // Switches terrain, save state and population together. The lattice cache is emptied so that
    // nothing computed for the former era is read again. The population's plans are not touched:
    // they are keyed by sector alone, so a test that has already planned a sector must clear them
    // itself.
    void use_era(int era) {
        tree.service<QNTerrainState>().water_era = era;
        tree.service<QNTerrainState>().lattice_cache.clear();
        game->state["era"] = era;
        if (population != nullptr) {
            population->era = era;
        }
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    double world_time() const { return engine::float_field(game->state, "world_time"); }
    void set_world_time(double t) { game->state["world_time"] = t; }

    // Refreshes at the point and materialises everything queued.
    void settle_at(const glm::vec3& p) {
        stand_at(p);
        population->refresh();
        // refresh only fills the queue; pump makes the nodes. The limit is the queue's length at
        // the time of the call, for example pump(40) for 40 entries, and the loop goes on if a
        // pass stops early.
        while (!population->pending.empty()) {
            population->pump(static_cast<int>(population->pending.size()));
        }
    }
    // Every other planned creature within the 9 x 9 sectors around the entry was killed long ago and stays away,
    // so that the entry alone takes one of the profile's creature slots.
    void only_creature(const Entry& kept) {
        // Replaces the whole list of the dead, so deaths recorded earlier are lost. No return time
        // is written for these ids, and that is what keeps them away at whatever world time the
        // test sets.
        Variant& dead = game->state["dead"];
        dead = Variant::array();
        // Offsets -4 to 4 on both axes give the 81 sectors around the entry's own.
        for (int64_t dx = -4; dx <= 4; ++dx) {
            for (int64_t dz = -4; dz <= 4; ++dz) {
                for (const Entry& entry : population->plan({kept.chunk.x + dx, kept.chunk.z + dz})) {
                    if (entry.actor && entry.id != kept.id) {
                        dead.push_back(entry.id);
                    }
                }
            }
        }
    }
    // A sector near the origin quarter whose plan holds a creature, and that creature's entry.
    Entry creature_entry(Cell from = {3, 3}) {
        // Looks through 6 x 6 sectors, x first, and returns the first creature found. The default
        // start {3, 3} has its centre at (112, 112), well outside the 48 m round the origin where
        // no creature is planned.
        for (int64_t x = from.x; x < from.x + 6; ++x) {
            for (int64_t z = from.z; z < from.z + 6; ++z) {
                for (const Entry& entry : population->plan({x, z})) {
                    if (entry.actor) {
                        return entry;
                    }
                }
            }
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the caller goes on with an empty entry.
        ADD_FAILURE() << "no creature planned near the sector";
        return {};
    }
    // Uses find rather than operator[], which would insert an entry for an unknown id and change
    // the number of actors the tests count.
    QNCreature* live(const std::string& id) {
        const auto found = population->actors.find(id);
        return found != population->actors.end() ? found->second.get() : nullptr;
    }
    // A creature made directly in the zone and listed as an enemy, as the other spawners leave one.
    QNCreature* creature_at(const std::string& id, const glm::vec3& p, bool aggro = false) {
        // The creature goes into the zone and the enemy list but not into population->actors. A
        // test that wants it treated as streamed has to add it there itself.
        auto made = std::make_unique<QNCreature>();
        made->kind = "raptor";
        made->id = id;
        made->set_position(p);
        QNCreature* creature = world->zone->add(std::move(made));
        creature->aggro = aggro;
        world->enemies.emplace_back(creature);
        return creature;
    }
    // The pointer leads into world->interactables, so it holds only until that list changes. Read
    // what is needed before the next settle_at.
    const NodeEntry* resource_entry(const std::string& id) const {
        for (const NodeEntry& entry : world->interactables) {
            if (engine::text_field(entry.data, "id") == id) {
                return &entry;
            }
        }
        return nullptr;
    }
    // Counts by the tag on the nodes themselves, which gives a figure independent of
    // population->resource_count to compare it with.
    int streamed_resources() const {
        return static_cast<int>(
            std::count_if(world->interactables.begin(), world->interactables.end(),
                          [](const NodeEntry& entry) { return entry.node && entry.node->has_meta("streamed"); }));
    }
};

// ---------------------------------------------------------------------------------------------------------
// Plans

TEST_F(PopulationTest, SlotIdsNameEraSectorAndSlot) {
    EXPECT_EQ(QNPopulation::slot_id(0, {-3, 2}, 4), "v81_0_-3_2_4");
    EXPECT_EQ(QNPopulation::slot_id(5, {10, -9}, 6), "v81_5_10_-9_6");
    // Sectors are 32 m wide and the index is rounded down: -0.5 / 32 gives -1 where cutting off
    // would give 0, and 64 / 32 gives 2, so a point on a border belongs to the sector that begins
    // there.
    EXPECT_EQ(QNPopulation::cell_for({-0.5f, 0.0f, 64.0f}), (Cell{-1, 2}));
    // The centre lies at index * 32 + 16 on each axis: -3 * 32 + 16 = -80 and 2 * 32 + 16 = 80.
    EXPECT_EQ(QNPopulation::center({-3, 2}), glm::vec3(-80.0f, 0.0f, 80.0f));
    // Every entry of a planned sector carries its own slot's id, in slot order, resources before the creature.
    const std::vector<Entry>& entries = population->plan({-3, 2});
    ASSERT_FALSE(entries.empty());
    int last = -1;
    for (const Entry& entry : entries) {
        // Reads the slot from the last character of the id, which works as long as slots have a
        // single digit.
        const int slot = entry.id.back() - '0';
        EXPECT_EQ(entry.id, QNPopulation::slot_id(0, {-3, 2}, slot));
        // Strictly rising, not consecutive: a slot that found no place leaves a hole in the
        // numbers.
        EXPECT_GT(slot, last);
        last = slot;
        EXPECT_EQ(entry.actor, slot == QNPopulation::CREATURE_SLOT) << entry.id;
        EXPECT_EQ(entry.chunk, (Cell{-3, 2}));
        // Bounds the distance by the diagonal of a 13 m offset on each axis, about 18.4 m. Sectors
        // reach 16 m from their centre, so a 13 m offset leaves 3 m to the border.
        EXPECT_NEAR(QNTerrain::flat_distance(entry.pos, QNPopulation::center({-3, 2})), 0.0, 13.0 * std::sqrt(2.0));
    }
}

TEST_F(PopulationTest, ASlotWithoutAPlaceLeavesAGap) {
    // Only two small patches of the sector stay open on the grid.
    const Cell cell{4, -3};
    const glm::vec3 c = QNPopulation::center(cell);
    // The centre is (144, -80). Closing 20 m to each side covers the sector's own 16 m and also
    // the grid points just outside it that open_position probes.
    world->nav.fill_solid_region({static_cast<int>(c.x) - 20, static_cast<int>(c.z) - 20},
                                 {static_cast<int>(c.x) + 20, static_cast<int>(c.z) + 20});
    for (const glm::vec2 patch : {glm::vec2{-8.0f, -8.0f}, glm::vec2{8.0f, 8.0f}}) {
        // The last argument false opens the points again. Each patch reaches only 3 m from its
        // middle, and the grid is probed 2 m around a position, so little room is left for an
        // entry.
        world->nav.fill_solid_region({static_cast<int>(c.x + patch.x) - 3, static_cast<int>(c.z + patch.y) - 3},
                                     {static_cast<int>(c.x + patch.x) + 3, static_cast<int>(c.z + patch.y) + 3}, false);
    }
    // Slots 0 and 1 find no place in 64 tries, slot 2 does, and the patches are then too close to it or too
    // small for the rest: one entry, under slot 2's id and item.
    const std::vector<Entry>& entries = population->plan(cell);
    // Fatal, because the next two lines read entries[0].
    ASSERT_EQ(entries.size(), 1u);
    // The id ends in 2 although this is the only entry. Slots are never renumbered, so what the
    // save remembers under an id keeps meaning the same slot.
    EXPECT_EQ(entries[0].id, "v81_0_4_-3_2");
    EXPECT_EQ(entries[0].item, "gold_ore");
    // With the whole sector shut nothing is planned at all.
    world->nav.fill_solid_region({-200, -200}, {200, 200});
    // Another sector is asked for because plans are kept per sector. {-2, 5} spans x -64 to -32
    // and z 160 to 192, entirely inside the closed region.
    EXPECT_TRUE(population->plan({-2, 5}).empty());
}

TEST_F(PopulationTest, APlanIsTheSameForTheSameWorldAndComesBackUnchanged) {
    // Taken as a copy, so the comparison below has its own values whatever later happens to the
    // population's table.
    const std::vector<Entry> first = population->plan({2, -4});
    ASSERT_GE(first.size(), 3u);
    // A second population over the same world state plans the same entries.
    auto* other = world->zone->add_new<QNPopulation>();
    // The second population has its own table of plans, so it has to work the entries out again
    // instead of handing back the first one's.
    other->w = world;
    other->era = 0;
    const std::vector<Entry>& again = other->plan({2, -4});
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].id, first[i].id);
        EXPECT_EQ(again[i].pos, first[i].pos);
        EXPECT_EQ(again[i].item, first[i].item);
        EXPECT_EQ(again[i].kind, first[i].kind);
    }
    // Walking away and back gives the same resources at the same places.
    const glm::vec3 home = QNPopulation::center({2, -4}) + glm::vec3(0.0f, 1.0f, 0.0f);
    settle_at(home);
    std::vector<std::pair<std::string, glm::vec3>> before;
    for (const auto& ref : population->chunks.at({2, -4}).resources) {
        before.emplace_back(ref->name, ref->global_position());
    }
    ASSERT_FALSE(before.empty());
    // 300 m is far beyond the keep radius, so the sector is dropped and its resources have to be
    // made anew on the way back.
    settle_at(home + glm::vec3(300.0f, 0.0f, 0.0f));
    ASSERT_FALSE(population->chunks.contains({2, -4}));
    tree.step(FRAME);
    settle_at(home);
    std::vector<std::pair<std::string, glm::vec3>> after;
    for (const auto& ref : population->chunks.at({2, -4}).resources) {
        after.emplace_back(ref->name, ref->global_position());
    }
    // Compares names, positions and order together; exact equality of the positions holds because
    // they come from the same plan entries.
    EXPECT_EQ(after, before);
}

TEST_F(PopulationTest, NoCreatureIsPlannedNearTheOriginOrInATown) {
    // Indices -3 to 2 cover -96 to 96 m on both axes, which holds the whole 48 m circle and a belt
    // outside it.
    for (int64_t x = -3; x <= 2; ++x) {
        for (int64_t z = -3; z <= 2; ++z) {
            for (const Entry& entry : population->plan({x, z})) {
                if (entry.actor) {
                    EXPECT_GE(QNTerrain::flat_distance(entry.pos, glm::vec3(0.0f)), 48.0) << entry.id;
                }
            }
        }
    }
    // Beyond the origin's gap the towns of the eras keep creatures out too: era 4's wide one round the origin,
    // era 1's castle and era 2's city, while their sectors still plan resources and the open land creatures.
    for (const int era : {1, 2, 4}) {
        use_era(era);
        // The table is keyed by sector without the era, so the former era's entries would
        // otherwise be returned for this one.
        population->plans.clear();
        int in_town = 0;
        int town_resources = 0;
        int outside = 0;
        // Together the two ranges cover x from -320 to 320 and z from -288 to 288.
        for (int64_t x = -10; x <= 9; ++x) {
            for (int64_t z = -9; z <= 8; ++z) {
                for (const Entry& entry : population->plan({x, z})) {
                    const bool urban = QNV57Population::urban(era, entry.pos);
                    in_town += entry.actor && urban ? 1 : 0;
                    // Only resources beyond 48 m count, so that what is found belongs to a town
                    // and not just to the gap round the origin.
                    town_resources += !entry.actor && urban && glm::length(entry.pos) > 48.0f ? 1 : 0;
                    outside += entry.actor && !urban ? 1 : 0;
                }
            }
        }
        // The zero carries weight only along with the two counts below: the towns were planned, as
        // their resources show, and creatures were planned outside them.
        EXPECT_EQ(in_town, 0) << "era " << era;
        EXPECT_GT(town_resources, 0) << "era " << era;
        EXPECT_GT(outside, 0) << "era " << era;
    }
}

TEST_F(PopulationTest, HostileSlotsFarOutMayTurnIntoDireWolves) {
    use_era(1);
    int near = 0;
    int far = 0;
    int wolves = 0;
    for (int64_t x = -9; x <= 9; ++x) {
        for (int64_t z = -8; z <= 8; ++z) {
            // Sectors with an even x + z are peaceful and are left out here. Comparing with 0 also
            // works for negative sums: -3 % 2 is -1 in C++, not 1.
            if ((x + z) % 2 == 0) {
                continue;
            }
            for (const Entry& entry : population->plan({x, z})) {
                if (!entry.actor) {
                    continue;
                }
                // Repeats the species choice with the number the plan uses, x * 7 + z * 13, and
                // the last argument false for a hostile slot. Any difference from it must then be
                // the change into a dire wolf.
                const std::string chosen = QNV17Nature::species(1, entry.pos, x * 7 + z * 13, false);
                // Up to 85 m from the origin the chosen species must stand; beyond that a slot may
                // hold either the choice or a wolf.
                if (glm::length(entry.pos) <= 85.0f) {
                    ++near;
                    EXPECT_EQ(entry.kind, chosen) << entry.id;
                } else {
                    ++far;
                    wolves += entry.kind == "dire_wolf" ? 1 : 0;
                    EXPECT_TRUE(entry.kind == "dire_wolf" || entry.kind == chosen) << entry.id;
                }
            }
        }
    }
    ASSERT_GT(near, 0);
    // With more than 40 slots a single one moves the share by less than 2.5 percentage points, so
    // the band below does not hang on one entry.
    ASSERT_GT(far, 40);
    const double share = static_cast<double>(wolves) / far;
    EXPECT_GT(share, 0.12);
    EXPECT_LT(share, 0.38);
    // Peaceful slots keep the species choice wherever they lie.
    for (const Entry& entry : population->plan({6, 4})) {
        if (entry.actor) {
            // 6 + 4 is even, so the sector is peaceful; its number is 6 * 7 + 4 * 13 = 94 and the
            // last argument is true.
            EXPECT_EQ(entry.kind, QNV17Nature::species(1, entry.pos, 6 * 7 + 4 * 13, true));
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Open positions

TEST_F(PopulationTest, OpenPositionRefusesByEachRuleInTurn) {
    // OPEN is an open point of era 0 away from every fixed place; each row changes one thing.
    const glm::vec3 OPEN = {-60.0f, 0.0f, -100.0f};
    const glm::vec3 CAVE = {-147.0f, 0.0f, -6.5f}; // on cave 0's mouth path
    // The rows that expect a refusal at OPEN prove something only if the point is open beforehand,
    // so the test stops here if it is not.
    ASSERT_TRUE(population->open_position(OPEN));
    // arrange makes the row's one change, then p is asked about with or without spacing, and open
    // is the expected answer.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        glm::vec3 p;
        bool spacing;
        bool open;
    };
    // Captures the flag by reference, so it is set when the row runs and not while the table is
    // being built. The flags passed in are static and outlive the closures.
    auto flag = [](bool& f) { return [&f] { f = true; }; };
    // Changes only the population's era and leaves the terrain at era 0, so the ground under p
    // stays the same and only the rules that depend on the era can change the answer.
    auto era = [this](int e) { return [this, e] { population->era = e; }; };
    auto both = [](std::function<void()> a, std::function<void()> b) {
        return [a, b] {
            a();
            b();
        };
    };
    // The node is made when the row runs. Building it along with the table would place every row's
    // home before the first check.
    auto home_at = [this](glm::vec3 p) {
        return [this, p] {
            auto* node = world->zone->add_new<engine::Node3D>("Home");
            node->set_global_position(p);
            world->home_points.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"id", "hut"}}});
        };
    };
    // The number in a name is the rule being tried. Most refusals are paired with a row just past
    // the limit that must be open: a home 15.5 m away refuses and one 16.5 m away does not, which
    // pins the 16 m. In rule 12 the reservation lies at z -95.5, in sector row -3, while OPEN at z
    // -100 is in row -4, so the neighbouring sector has to be searched as well.
    const std::vector<Case> cases = {
        {"1 the era's missions and sites", era(1), {180.0f, 0.0f, -75.0f}, true, false},
        {"1 ... only in the site's era", [] {}, {180.0f, 0.0f, -75.0f}, true, true},
        {"2 the ancient districts in era 3", both(era(3), flag(QNAncient::reserved_everywhere)), OPEN, true, false},
        {"2 ... only in era 3", flag(QNAncient::reserved_everywhere), OPEN, true, true},
        {"2 the present city in era 4", both(era(4), flag(QNPresent::reserved_everywhere)), OPEN, true, false},
        {"3 a cave's reserve before era 3", [] {}, CAVE, true, false},
        {"3 ... not from era 3", era(3), CAVE, true, true},
        {"4 the era's harbour", [] {}, {150.0f, 0.0f, 243.0f}, true, false},
        {"4 ... only its own era's", era(1), {150.0f, 0.0f, 243.0f}, true, true},
        {"4 a route: 25 m from a build pad", [] {}, {-245.0f, 0.0f, 155.0f}, true, false},
        {"4 ... 28 m away", [] {}, {-245.0f, 0.0f, 152.0f}, true, true},
        {"4 a route: a bridge line",
         [] {},
         {static_cast<float>(QNTerrain::river_x(-82.0)) + 40.0f, 0.0f, -82.0f},
         true,
         false},
        {"4 ... beyond its band",
         [] {},
         {static_cast<float>(QNTerrain::river_x(-82.0)) + 40.0f, 0.0f, -90.0f},
         true,
         true},
        {"5 within 23 m of a build pad", [] {}, {0.0f, 0.0f, 221.5f}, true, false},
        {"5 ... and beyond the route's 27 m", [] {}, {0.0f, 0.0f, 216.5f}, true, true},
        {"6 within 25 m of the terrace", [] {}, {228.0f, 0.0f, -3.5f}, true, false},
        {"6 ... beyond it", [] {}, {228.0f, 0.0f, -2.5f}, true, true},
        {"7 beyond x 318", [] {}, {-318.5f, 0.0f, 0.0f}, true, false},
        {"7 ... within it", [] {}, {-317.5f, 0.0f, 0.0f}, true, true},
        {"7 beyond z 302", [] {}, {-200.0f, 0.0f, 302.5f}, true, false},
        {"7 below z -290", [] {}, {-200.0f, 0.0f, -290.5f}, true, false},
        {"8 in a lake", [] {}, {-185.0f, 0.0f, -45.0f}, true, false},
        {"10 within 16 m of a home", home_at(OPEN + glm::vec3(15.5f, 0.0f, 0.0f)), OPEN, true, false},
        {"10 ... beyond it", home_at(OPEN + glm::vec3(16.5f, 0.0f, 0.0f)), OPEN, true, true},
        {"11 a solid grid point 2 m off",
         [this, OPEN] { world->nav.set_point_solid(static_cast<int>(OPEN.x) + 2, static_cast<int>(OPEN.z) - 2); }, OPEN,
         true, false},
        {"11 ... one between the probes",
         [this, OPEN] { world->nav.set_point_solid(static_cast<int>(OPEN.x) + 1, static_cast<int>(OPEN.z)); }, OPEN,
         true, true},
        {"11 no grid", [this] { world->nav.reset(); }, OPEN, true, false},
        {"12 a reservation kept in the next sector",
         [this, OPEN] { population->reserve(OPEN + glm::vec3(0.0f, 0.0f, 4.5f), 4.8); }, OPEN, true, false},
        {"12 ... ignored without spacing",
         [this, OPEN] { population->reserve(OPEN + glm::vec3(0.0f, 0.0f, 4.5f), 4.8); }, OPEN, false, true},
        {"12 ... out of its radius", [this, OPEN] { population->reserve(OPEN + glm::vec3(0.0f, 0.0f, 4.5f), 4.4); },
         OPEN, true, true},
    };
    for (const Case& c : cases) {
        // Runs before the question is put, since the change has to be in place when open_position
        // reads the world.
        c.arrange();
        EXPECT_EQ(population->open_position(c.p, c.spacing), c.open) << c.name;
        // From here to the end of the loop everything a row may have changed goes back, so that
        // each row starts from the same world. The grid is rebuilt last: rows close points in it,
        // and one takes it away altogether.
        reset_standins();
        population->era = 0;
        population->exclusions.clear();
        world->home_points.clear();
        world->reset_nav(true);
    }
}

TEST_F(PopulationTest, OpenPositionRefusesWaterHeightAndSlopeOfTheTerrain) {
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    // Scan a strip for points that only the ground refuses and check each against the ground's rule.
    int wet = 0;
    int steep = 0;
    // Steps of 7 and 11 m give 86 x 52 = 4472 points over the map.
    for (float x = -300.0f; x <= 300.0f; x += 7.0f) {
        for (float z = -280.0f; z <= 290.0f; z += 11.0f) {
            const glm::vec3 p{x, 0.0f, z};
            const double h = QNTerrain::surface_height(terrain, x, z);
            // Ground less than 0.45 m above the water level counts as wet, so a low shore is
            // refused as well as the water itself.
            const bool water = h < QNWaters::water_level(tree, {x, h, z}) + 0.45;
            const bool high = h > 27.0;
            double rise = 0.0;
            for (const glm::vec2 d : {glm::vec2{2, 0}, glm::vec2{-2, 0}, glm::vec2{0, 2}, glm::vec2{0, -2}}) {
                // Takes the largest height difference to the four points 2 m away, up or down. The
                // limit of 1.65 over 2 m is a slope of about 40 degrees.
                rise = std::max(rise, std::abs(QNTerrain::surface_height(terrain, x + d.x, z + d.y) - h));
            }
            if (water || high || rise > 1.65) {
                // Checks one direction only: where the ground refuses, open_position must refuse.
                // A point the ground accepts may still be closed by another rule, so nothing is
                // expected of it. Passing false leaves reservations out.
                EXPECT_FALSE(population->open_position(p, false)) << x << ", " << z;
                wet += water ? 1 : 0;
                steep += rise > 1.65 ? 1 : 0;
            }
        }
    }
    // Without these two counts the loop would also pass on a strip that is dry and flat
    // throughout. One point may count in both.
    EXPECT_GT(wet, 0);
    EXPECT_GT(steep, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Streaming at the balanced profile

TEST_F(PopulationTest, ASectorLoadsWithinLoadStaysWithinKeepAndUnloadsBeyond) {
    const Cell cell{1, 1};
    const glm::vec3 c = QNPopulation::center(cell);
    // A unit vector, so the factor it is multiplied by is the distance in metres from the sector's
    // centre.
    const glm::vec3 away = glm::normalize(glm::vec3(1.0f, 0.0f, 0.3f));
    // 90 m lies between the load radius and the keep radius: too far to load the sector, yet near
    // enough to keep one already loaded.
    stand_at(c + away * 90.0f);
    population->refresh();
    EXPECT_FALSE(population->chunks.contains(cell)) << "90 m away on arrival";
    // The walk starts at 70 m, where the sector loads, and then refreshes every metre up to 99 m.
    // At 90 m it passes the distance that did not load the sector on arrival, and this time the
    // sector stays.
    for (float d = 70.0f; d <= 99.0f; d += 1.0f) {
        stand_at(c + away * d);
        population->refresh();
        EXPECT_TRUE(population->chunks.contains(cell)) << d << " m away after walking out from 70 m";
    }
    stand_at(c + away * 101.0f);
    population->refresh();
    EXPECT_FALSE(population->chunks.contains(cell)) << "beyond 100 m";
    EXPECT_LE(population->chunks.size(), 25u);
}

// A caller may name the sector by the loaded table's own key, which the unload erases on its way.
TEST_F(PopulationTest, UnloadingBySectorKeyLeavesNothingBehind) {
    population->refresh();
    // Makes only part of the queue, so that unloading meets both finished nodes and entries still
    // waiting; the two assertions below confirm that there are loaded sectors and a rest in the
    // queue.
    population->pump(8);
    ASSERT_FALSE(population->chunks.empty());
    ASSERT_FALSE(population->pending.empty());
    while (!population->chunks.empty()) {
        // Starts again from begin() on each turn, because the erased element leaves its iterator
        // invalid.
        population->unload(population->chunks.begin()->first);
    }
    EXPECT_EQ(population->resource_count, 0);
    EXPECT_TRUE(population->pending.empty()) << "no entry waits for a sector that left";
}

TEST_F(PopulationTest, NoSectorBeyondTheMapLoads) {
    for (const glm::vec3 p : {glm::vec3{325.0f, 0.0f, 0.0f}, glm::vec3{-325.0f, 0.0f, 300.0f},
                              glm::vec3{0.0f, 0.0f, -310.0f}, glm::vec3{329.0f, 0.0f, 313.0f}}) {
        stand_at(p);
        population->refresh();
        ASSERT_FALSE(population->chunks.empty());
        for (const auto& [cell, record] : population->chunks) {
            const glm::vec3 c = QNPopulation::center(cell);
            // Centres lie at 32 m steps, so the outermost one allowed is 9 * 32 + 16 = 304 on both
            // axes; the next, 336, is past either limit.
            EXPECT_LE(std::abs(c.x), 330.0f);
            EXPECT_LE(std::abs(c.z), 314.0f);
        }
    }
}

TEST_F(PopulationTest, AtMostTwoEntriesMaterialiseAFrameAndFewerWhenSlow) {
    stand_at({-70.0f, 1.0f, -100.0f});
    population->refresh();
    // Leaves enough entries for all the passes below, so that no count is small merely because the
    // queue ran dry.
    ASSERT_GT(population->pending.size(), 10u);
    // The queue is nearest first.
    for (size_t i = 1; i < population->pending.size(); ++i) {
        EXPECT_LE(QNTerrain::flat_distance(population->pending[i - 1].pos, world->player->global_position()),
                  QNTerrain::flat_distance(population->pending[i].pos, world->player->global_position()));
    }
    // Resources and creatures count together, since the limit is on entries of either sort.
    auto made = [this] { return population->resource_count + static_cast<int>(population->actors.size()); };
    int before = made();
    population->pump();
    // The clock stands still here, so only the limit on entries ends the pass, and pump() without
    // an argument makes the same two as pump(2).
    EXPECT_EQ(made() - before, 2);
    before = made();
    population->pump(2);
    EXPECT_EQ(made() - before, 2);
    // A pass that has used more than the profile's microseconds after one entry stops there.
    clock->step = QNV151Performance::PROFILES[2].pump_us + 1;
    before = made();
    population->pump(2);
    EXPECT_EQ(made() - before, 1);
    // Has to go back to 0 before the frame below, or the whole tree would run on the jumping
    // clock.
    clock->step = 0;
    // The frame runs the same pass.
    before = made();
    tree.step(FRAME);
    // An upper bound only: the frame must not exceed the two entries, but how many it makes is
    // left open.
    EXPECT_LE(made() - before, 2);
}

TEST_F(PopulationTest, ResourcesStopAtTheProfilesCapAndRefusedOnesWaitForTheirSectorToLoadAgain) {
    // Small steps around a square keep the sectors behind loaded within the keep radius, 25 sectors in all, more
    // than the resources the cap lets live.
    for (const glm::vec2 p : {glm::vec2{-40, -100}, glm::vec2{-20, -100}, glm::vec2{-20, -80}, glm::vec2{-40, -80}}) {
        settle_at({p.x, 1.0f, p.y});
        EXPECT_LE(population->resource_count, 120);
        // The population's counter must match the tagged nodes in the world after every move,
        // through loading and unloading alike.
        EXPECT_EQ(streamed_resources(), population->resource_count);
    }
    ASSERT_EQ(population->chunks.size(), 25u);
    ASSERT_EQ(population->resource_count, 120);
    // A loaded sector that got fewer resources than its plan holds keeps that many while it stays loaded.
    Cell refused{};
    bool found = false;
    for (const auto& [cell, record] : population->chunks) {
        // Creatures are left out of the planned number, because the cap in question and
        // record.resources concern resources alone.
        const auto planned = std::count_if(population->plans.at(cell).begin(), population->plans.at(cell).end(),
                                           [](const Entry& entry) { return !entry.actor; });
        if (static_cast<long>(record.resources.size()) < planned) {
            refused = cell;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    const size_t had = population->chunks.at(refused).resources.size();
    // Drops a sector other than the one being watched: the first in the table, or the second if
    // the first is the watched one. That brings the count below the cap, so there is room again.
    population->unload(population->chunks.begin()->first == refused ? std::next(population->chunks.begin())->first
                                                                    : population->chunks.begin()->first);
    ASSERT_LT(population->resource_count, 120);
    population->refresh();
    while (!population->pending.empty()) {
        population->pump(8);
    }
    ASSERT_TRUE(population->chunks.contains(refused));
    // Room alone does not bring the refused resources back. An entry that was turned down is not
    // queued again while its sector stays loaded.
    EXPECT_EQ(population->chunks.at(refused).resources.size(), had);
    // Unloaded and loaded again, it is planned in afresh.
    population->unload(refused);
    const glm::vec3 c = QNPopulation::center(refused);
    settle_at({c.x, 1.0f, c.z});
    EXPECT_GT(population->chunks.at(refused).resources.size(), had);
}

// ---------------------------------------------------------------------------------------------------------
// Creatures

TEST_F(PopulationTest, AKilledCreatureReturnsAfterItsTimeWithThePlayerAwayAtFullHealth) {
    const Entry entry = creature_entry();
    const glm::vec3 near = entry.pos + glm::vec3(10.0f, 1.0f, 0.0f);
    const glm::vec3 away = entry.pos + glm::vec3(40.0f, 1.0f, 0.0f);
    // Keeps other creatures from taking the profile's slots, so that if the entry stays away it is
    // because of its own death.
    only_creature(entry);
    set_world_time(1000.0);
    settle_at(near);
    QNCreature* creature = live(entry.id);
    ASSERT_NE(creature, nullptr);
    EXPECT_TRUE(creature->has_meta("streamed"));
    EXPECT_NE(std::find_if(world->enemies.begin(), world->enemies.end(),
                           [creature](const auto& ref) { return ref.get() == creature; }),
              world->enemies.end());
    creature->hit(1e6);
    // Fatal, because the rest of the test is about the record this death leaves in the save.
    ASSERT_TRUE(population_save::dead(game->state, entry.id));
    for (int i = 0; i < 300; ++i) {
        tree.step(FRAME);
    }
    ASSERT_EQ(live(entry.id), nullptr) << "the body has gone";
    struct Step {
        const char* name;
        double time;
        glm::vec3 at;
        bool back;
    };
    // The rows share one world, so their order counts: the creature returns in the last, and a row
    // after that would find it alive. With death at world time 1000, 1359 is too early and 1361
    // late enough; the second row shows that time alone does not do it while the player stands 10
    // m away.
    for (const Step& s :
         {Step{"before its time, away", 1359.0, away, false}, Step{"after its time, near", 1361.0, near, false},
          Step{"after its time, 40 m away", 1361.0, away, true}}) {
        set_world_time(s.time);
        settle_at(s.at);
        EXPECT_EQ(live(entry.id) != nullptr, s.back) << s.name;
    }
    creature = live(entry.id);
    ASSERT_NE(creature, nullptr);
    EXPECT_DOUBLE_EQ(creature->hp, creature->max_hp());
    // Both records have to go with the return, or the living creature would be held for dead at
    // its next load.
    EXPECT_FALSE(population_save::dead(game->state, entry.id));
    EXPECT_FALSE(population_save::regen(game->state, entry.id).has_value());
}

TEST_F(PopulationTest, ACreatureThatLeftWoundedComesBackNoHealthier) {
    const Entry entry = creature_entry();
    settle_at(entry.pos + glm::vec3(5.0f, 1.0f, 0.0f));
    QNCreature* creature = live(entry.id);
    ASSERT_NE(creature, nullptr);
    // Set directly instead of through hit(), so nothing but the health changes.
    creature->hp = 7.0;
    settle_at(entry.pos + glm::vec3(80.0f, 1.0f, 0.0f));
    EXPECT_EQ(live(entry.id), nullptr) << "removed beyond 77 m";
    // The health is kept by id in the population, since the creature itself leaves the zone.
    EXPECT_DOUBLE_EQ(population->sleeping_hp.at(entry.id), 7.0);
    tree.step(FRAME);
    settle_at(entry.pos + glm::vec3(5.0f, 1.0f, 0.0f));
    creature = live(entry.id);
    ASSERT_NE(creature, nullptr);
    EXPECT_DOUBLE_EQ(creature->hp, 7.0);
    // A cooling-down creature does not come back at all.
    settle_at(entry.pos + glm::vec3(80.0f, 1.0f, 0.0f));
    tree.step(FRAME);
    // A different memory from the save's list of the dead: the creature was not killed here and
    // stays away because of its cool-down alone. The fixture empties that table after the test.
    QNV59CreatureBrain::mark_defeated(*game, entry.id);
    settle_at(entry.pos + glm::vec3(5.0f, 1.0f, 0.0f));
    EXPECT_EQ(live(entry.id), nullptr);
}

TEST_F(PopulationTest, ALowerProfileRemovesCalmUnhurtCreaturesFarthestFirst) {
    // Six streamed creatures around the player: the farthest chases the player and the next one is hurt.
    const glm::vec3 at{-70.0f, 1.0f, -100.0f};
    stand_at(at);
    std::vector<std::string> ids;
    // They stand in a row 5, 10, 15, 20, 25 and 30 m from the player; number 5 chases.
    for (int i = 0; i < 6; ++i) {
        const std::string id = "streamed_" + std::to_string(i);
        QNCreature* creature =
            creature_at(id, at + glm::vec3(5.0f + 5.0f * static_cast<float>(i), -1.0f, 0.0f), i == 5);
        // Entering it in the table is what makes the population count it as one of its own.
        population->actors[id] = creature;
        ids.push_back(id);
    }
    live(ids[4])->hp = live(ids[4])->max_hp() - 1.0;
    // refresh only queues the planned creatures, and since pump is not called none of them joins
    // the table. The counts below are therefore of these six alone.
    population->refresh();
    EXPECT_EQ(population->actors.size(), 6u) << "the balanced profile has room for them";
    QNV151Performance::set_current(tree, 0);
    population->refresh();
    // The expected survivors are worked out for three slots, so the profile's number is checked as
    // a premise.
    ASSERT_EQ(QNV151Performance::PROFILES[0].creatures, 3);
    EXPECT_EQ(population->actors.size(), 3u);
    for (size_t i = 0; i < ids.size(); ++i) {
        // Going inwards, 5 is passed over because it chases and 4 because it is hurt, then 3, 2
        // and 1 are removed. That leaves 0, 4 and 5, which fills the three slots.
        const bool kept = i == 0 || i == 4 || i == 5;
        EXPECT_EQ(live(ids[i]) != nullptr, kept) << ids[i];
    }
    EXPECT_EQ(population->sleeping_hp.count(ids[3]), 1u) << "a removed one remembers its health";
}

TEST_F(PopulationTest, TheActivityPassWakesTheNearestAndTheCriticalFirst) {
    QNV151Performance::set_current(tree, 0);
    const int budget = QNV151Performance::PROFILES[0].awake;
    stand_at({0.0f, 1.0f, 0.0f});
    struct Case {
        std::string id;
        float distance;
        bool aggro;
        bool thinks;
        bool drawn;
        bool labelled;
    };
    std::vector<Case> cases;
    // The bots and the quest guard make exactly the budget, at 50 and 55 m. The plain creatures
    // then show who still thinks when it is used up: the one at 10 m and the chaser at 30 m do,
    // the one at 20 m does not.
    for (int i = 0; i < budget - 1; ++i) {
        cases.push_back({"arena_bot_" + std::to_string(i), 50.0f, false, true, true, false});
    }
    cases.push_back({"v15_quest_guard", 55.0f, false, true, true, false});
    cases.push_back({"plain_near", 10.0f, false, true, true, true});
    cases.push_back({"plain_mid", 20.0f, false, false, true, false});
    cases.push_back({"plain_chaser", 30.0f, true, true, true, false});
    cases.push_back({"plain_far", 70.0f, false, false, true, false});
    cases.push_back({"plain_out_of_sight", 85.0f, false, false, false, false});
    std::vector<QNCreature*> made;
    for (size_t i = 0; i < cases.size(); ++i) {
        // An angle of 0.3 radians per index spreads the creatures round the player without
        // changing their distances.
        const float a = 0.3f * static_cast<float>(i);
        made.push_back(creature_at(
            cases[i].id, {cases[i].distance * std::cos(a), 0.0f, cases[i].distance * std::sin(a)}, cases[i].aggro));
    }
    // At 5 m it is nearer than all the others. If the dead were counted, it would raise the number
    // of thinkers expected below.
    QNCreature* dead = creature_at("plain_dead", {5.0f, 0.0f, 0.0f});
    dead->dead = true;
    population->update_activity();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(made[i]->is_physics_processing(), cases[i].thinks) << cases[i].id;
        EXPECT_EQ(made[i]->is_visible(), cases[i].drawn) << cases[i].id;
        // Fatal, because the next line goes through the title.
        ASSERT_NE(made[i]->title.get(), nullptr);
        EXPECT_EQ(made[i]->title->is_visible(), cases[i].labelled) << cases[i].id;
    }
    // Budget - 1 bots and the guard, plus plain_near and plain_chaser: with a budget of 4 that
    // would be 3 + 1 + 2 = 6. The limit is therefore not a hard one.
    EXPECT_EQ(population->active_ai, budget + 2);
}

// ---------------------------------------------------------------------------------------------------------
// Resources

TEST_F(PopulationTest, AGatheredResourceReturnsWithFullChargesAfterItsTime) {
    const Cell cell{-3, -4};
    const glm::vec3 c = QNPopulation::center(cell);
    const std::vector<Entry>& entries = population->plan(cell);
    ASSERT_FALSE(entries.empty());
    const Entry entry = entries.front();
    // Resources come before the creature in a plan, so the front entry is one unless no resource
    // found a place.
    ASSERT_FALSE(entry.actor);
    set_world_time(500.0);
    // Written straight into the save: no charges left, and a return due at world time 740.
    game->state["depleted"] = Variant{{entry.id, 0}};
    game->state["regen"] = Variant{{entry.id, 740.0}};
    struct Step {
        const char* name;
        double time;
        int64_t left;
    };
    // At 739 the resource still stands there, with 0 of 5 charges; the time itself counts as
    // reached, so 740 gives all 5 back.
    for (const Step& s : {Step{"before its time", 739.0, 0}, Step{"at its time", 740.0, 5}, Step{"later", 900.0, 5}}) {
        set_world_time(s.time);
        settle_at({c.x, 1.0f, c.z});
        const NodeEntry* shown = resource_entry(entry.id);
        ASSERT_NE(shown, nullptr) << s.name;
        EXPECT_EQ(engine::int_field(shown->data, "left", -1), s.left) << s.name;
        EXPECT_EQ(engine::int_field(shown->data, "capacity", -1), 5) << s.name;
        // Leaves the sector after every row, so that the next one makes the resource anew from the
        // save. The pointer in shown must not be used after this line.
        settle_at({c.x + 400.0f, 1.0f, c.z});
        ASSERT_EQ(resource_entry(entry.id), nullptr) << s.name << ": unloaded";
        tree.step(FRAME);
    }
    // Growing back removes the id from both tables rather than storing a full count, so an
    // untouched resource and a regrown one look the same in the save.
    EXPECT_FALSE(engine::has_field(engine::field(game->state, "depleted"), entry.id));
    EXPECT_FALSE(engine::has_field(engine::field(game->state, "regen"), entry.id));
}

TEST_F(PopulationTest, AStreamedResourceIsTaggedWithItsLabelHiddenAndElementsGiveLess) {
    const Cell cell{-3, -4};
    const glm::vec3 c = QNPopulation::center(cell);
    settle_at({c.x, 1.0f, c.z});
    const Variant& elements = engine::field(game->data, "v7_elements");
    int seen = 0;
    for (const Entry& entry : population->plan(cell)) {
        if (entry.actor) {
            continue;
        }
        const NodeEntry* shown = resource_entry(entry.id);
        ASSERT_NE(shown, nullptr) << entry.id;
        ++seen;
        EXPECT_TRUE(shown->node->has_meta("streamed"));
        const bool element = engine::has_field(elements, entry.item);
        // An item listed in the element table gives 2 and any other gives 5.
        EXPECT_EQ(engine::int_field(shown->data, "amount"), element ? 2 : 5) << entry.id;
        auto* label = dynamic_cast<engine::Node3D*>(shown->node->find_child("ResourceLabel", false));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->is_visible());
    }
    // Without it the loop would pass on a plan that held only a creature.
    EXPECT_GT(seen, 0);
}

TEST_F(PopulationTest, HandPlacedResourcesInWaterMoveOutAndThoseInCavesStay) {
    // A stone in the middle of a lake, one in a cave and a cave ore.
    const glm::vec3 lake{-185.0f, 0.0f, -45.0f};
    ASSERT_TRUE(QNWaters::is_wet(tree, {lake.x, 0.0, lake.z}));
    world->resource("lake_stone", "stone", lake, 1, 3);
    // It lies 1 m from the lake stone and is to stay where it is, so here the id decides and not
    // the place.
    world->resource("v11_ore_1", "stone", lake + glm::vec3(1.0f, 0.0f, 0.0f), 1, 3);
    population->repair_legacy_resources();
    const glm::vec3 moved = resource_entry("lake_stone")->node->global_position();
    // The first open point of the rings, in ring and angle order.
    glm::vec3 expected = lake;
    bool found = false;
    // Four rings of twelve points, 30 degrees apart, starting on the x axis: the first is 7 m from
    // the stone at (-178, -45).
    for (const double radius : {7.0, 12.0, 18.0, 26.0}) {
        // found ends the inner loop and keeps the wider rings from being looked at as well.
        for (int k = 0; k < 12 && !found; ++k) {
            const double a = k * 2.0 * M_PI / 12.0;
            const glm::vec3 p = lake + glm::vec3(std::cos(a) * radius, 0.0, std::sin(a) * radius);
            // Compared on the plane, because the height comes from the ground at the new place and
            // not from the lake.
            if (QNTerrain::flat_distance(p, moved) < 0.01) {
                found = true;
                expected = p;
            } else {
                EXPECT_FALSE(population->open_position(p)) << "an earlier ring point was open";
            }
        }
    }
    ASSERT_TRUE(found) << "moved onto a ring point";
    QNTerrainState& terrain = tree.service<QNTerrainState>();
    // The stone is set 0.015 m into the ground at the point it moved to.
    EXPECT_NEAR(moved.y, QNTerrain::surface_height(terrain, expected.x, expected.z) - 0.015, 1e-3);
    EXPECT_FALSE(population->open_position(moved + glm::vec3(1.0f, 0.0f, 0.0f))) << "its new place is reserved";
    EXPECT_EQ(resource_entry("v11_ore_1")->node->global_position(), lake + glm::vec3(1.0f, 0.0f, 0.0f));
    // Inside a cave nothing moves, not even in height.
    const glm::vec3 cave{-147.0f, 8.0f, -70.0f};
    world->resource("cave_stone", "stone", cave, 1, 3);
    population->repair_legacy_resources();
    // This id is an ordinary one, unlike the ore's, so it is the position in the cave that keeps
    // the stone in place. The height of 8 is compared too, which shows that it is not put on the
    // terrain's surface.
    EXPECT_EQ(resource_entry("cave_stone")->node->global_position(), cave);
}

// ---------------------------------------------------------------------------------------------------------
// The save

TEST_F(PopulationTest, TheSavesMemoryReadsAnyShapeWithoutThrowing) {
    struct Case {
        const char* name;
        Variant state;
        bool dead;
        bool has_regen;
        int64_t charges;
    };
    const std::string id = "v81_0_1_1_6";
    // Anything that is not of the expected kind reads as if nothing were stored: not dead, no
    // time, and the 5 charges passed as the default. Numbers are taken but bounded, so 1e300
    // becomes 1'000'000 and -2.7 is cut towards zero to -2.
    const std::vector<Case> cases = {
        {"well formed", Variant{{"dead", {id}}, {"regen", {{id, 12.5}}}, {"depleted", {{id, 0}}}}, true, true, 0},
        {"empty", Variant::object(), false, false, 5},
        {"not an object", Variant::array({1, 2}), false, false, 5},
        {"dead a text", Variant{{"dead", id}}, false, false, 5},
        {"dead of numbers", Variant{{"dead", {1, 2.5, nullptr}}}, false, false, 5},
        {"regen a list", Variant{{"regen", {id}}}, false, false, 5},
        {"regen time a text", Variant{{"regen", {{id, "soon"}}}}, false, false, 5},
        {"regen time a flag", Variant{{"regen", {{id, true}}}}, false, false, 5},
        {"charges a text", Variant{{"depleted", {{id, "none"}}}}, false, false, 5},
        {"charges huge", Variant{{"depleted", {{id, 1e300}}}}, false, false, 1'000'000},
        {"charges a float", Variant{{"depleted", {{id, -2.7}}}}, false, false, -2},
    };
    for (const Case& c : cases) {
        // A copy, because revive and grow_back change the state they are given.
        Variant state = c.state;
        EXPECT_EQ(population_save::dead(state, id), c.dead) << c.name;
        EXPECT_EQ(population_save::regen(state, id).has_value(), c.has_regen) << c.name;
        EXPECT_EQ(population_save::depleted(state, id, 5), c.charges) << c.name;
        EXPECT_NO_THROW(population_save::revive(state, id)) << c.name;
        EXPECT_NO_THROW(population_save::grow_back(state, id)) << c.name;
        // Afterwards the id must be gone from both records, whatever shape they had before.
        EXPECT_FALSE(population_save::dead(state, id)) << c.name;
        EXPECT_FALSE(population_save::regen(state, id).has_value()) << c.name;
    }
    // Bringing one back or growing one back leaves every other id as it was.
    const std::string other = "v81_0_1_1_7";
    Variant both{{"dead", {id, other, 3}}, {"regen", {{id, 12.5}, {other, 14.0}}}, {"depleted", {{id, 0}, {other, 1}}}};
    population_save::revive(both, id);
    population_save::grow_back(both, id);
    EXPECT_TRUE(population_save::dead(both, other));
    // Only the one id is taken out; the order stays, and so does the 3, which is no id at all.
    EXPECT_EQ(both["dead"], Variant::array({other, 3}));
    EXPECT_EQ(population_save::regen(both, other), std::optional<double>(14.0));
    EXPECT_EQ(population_save::depleted(both, other, 5), 1);
    // A dead creature whose time is malformed stays away; streaming over such a save never throws.
    const Entry entry = creature_entry();
    game->state["dead"] = Variant::array({entry.id});
    game->state["regen"] = Variant{{entry.id, "later"}};
    game->state["depleted"] = "none";
    // Late enough that any ordinary return time would have passed, and 40 m is a distance at which
    // a creature may come back. What holds it away is the time that cannot be read.
    set_world_time(1e9);
    EXPECT_NO_THROW(settle_at(entry.pos + glm::vec3(40.0f, 1.0f, 0.0f)));
    EXPECT_EQ(live(entry.id), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Set-up

TEST_F(PopulationTest, SetUpReservesAroundTheErasEntriesAndStartsStreaming) {
    // Has to stand before setup() runs, which reserves the ground around what is already there.
    world->station("workbench", "Banc", {-60.0f, 0.0f, -100.0f});
    stand_at({-60.0f, 1.0f, -100.0f});
    population->setup(*world, 0);
    EXPECT_FALSE(population->open_position({-60.0f, 0.0f, -97.0f}));
    // The same point is open once spacing is ignored, so it was the reservation that closed it and
    // not the grid or the terrain.
    EXPECT_TRUE(population->open_position({-60.0f, 0.0f, -97.0f}, false));
    EXPECT_FALSE(population->chunks.empty());
    // setup() already runs one pass of two entries itself, before the first frame.
    EXPECT_EQ(population->resource_count + static_cast<int>(population->actors.size()), 2);
    // The frame refreshes every 0.4 s and materialises two entries a frame while the game runs.
    game->paused = true;
    const int before = population->resource_count;
    tree.step(FRAME);
    // While the game is paused the frame makes nothing, although entries are still waiting.
    EXPECT_EQ(population->resource_count, before);
    game->paused = false;
    tree.step(FRAME);
    EXPECT_GT(population->resource_count + static_cast<int>(population->actors.size()), 2);
}

TEST_F(PopulationTest, TheWorldRootsRowMakesTheErasPopulationInTheZone) {
    use_era(1);
    stand_at({-60.0f, 1.0f, -100.0f});
    // The row hands back a more general pointer; the cast also checks that the node really is a
    // population. It stands in the zone beside the fixture's own, which plays no part here.
    auto* made = dynamic_cast<QNPopulation*>(zone_builders::population_setup(*world, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_parent(), world->zone.get());
    EXPECT_EQ(made->era, 1);
    EXPECT_FALSE(made->chunks.empty());
    size_t planned = 0;
    for (const auto& [cell, entries] : made->plans) {
        for (const Entry& entry : entries) {
            // The era is part of the id, so this shows that it was set before the first sector was
            // planned.
            EXPECT_TRUE(entry.id.starts_with("v81_1_")) << entry.id;
            ++planned;
        }
    }
    // Makes sure the loop above had entries to look at.
    EXPECT_GT(planned, 0u);
}

} // namespace
