// The era scenery build over the real terrain: what each small era holds and in which order, the same zone from
// two builds, the tufts kept off the stream and the rift corner, the district eras and the industrial one, a
// ticket dying in the forest, and the instanced batches with their rock bodies and navigation marks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/multimesh_instance_3d.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/creatures/v35_population.h"
#include "game/districts/ancient_standin.h"
#include "game/root/singletons.h"
#include "game/scenery/scenery.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v11_world.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

// The forest tests compare this label both with the recorded step labels and with the phase of the
// running transition.
const std::string STEP = QNScenery::STEP;

// Every reading of this clock costs the time set, so the forest's slices run out of their 8 ms.
class WorkClock final : public engine::Clock {
public:
    // At 3000 a reading the clock moves 3 ms, so the third reading after a slice began is already
    // 9 ms on, past its 8 ms. At the default 0 time stands still and no slice runs out.
    int64_t ticks_usec() const override { return now_ += per_read; }
    // A fixed base makes the wall time the same on every run, whatever the machine's own date.
    int64_t unix_time_ms() const override { return 1'767'225'600'000 + now_ / 1000; }
    // Sleeping returns at once and only moves the clock, so a test can also use it to let time
    // pass.
    void sleep_usec(int64_t usec) override { now_ += usec; }
    int64_t per_read = 0;

private:
    // Mutable because the const reading itself moves the time on.
    mutable int64_t now_ = 0;
};

// Turns a task with a result into the plain one that spawn is given here. The optional stays empty
// until the task ends, which is how drive tells a running task from one that returned false.
engine::Task<void> run(engine::Task<bool> task, std::optional<bool>& result) {
    result = co_await std::move(task);
}

std::string text_of(const glm::vec3& v) {
    std::ostringstream out;
    // Six significant digits keep float noise out of the dumps: 123.4567 and 123.4568 both print
    // as 123.457.
    out.precision(6);
    out << v.x << "," << v.y << "," << v.z;
    return out.str();
}

// Every node below, with its place in the world and the instances of its batch; of the game's own nodes (rifts,
// creatures), which animate themselves, only where they stand.
void dump(const engine::Node& node, std::ostringstream& out) {
    out << node.name;
    if (const auto* spatial = dynamic_cast<const engine::Node3D*>(&node)) {
        // World transforms are used, so a node moved under another parent prints the same place as
        // long as it stays where it was.
        const engine::Transform3D& t = spatial->global_transform();
        out << " @" << text_of(t.origin) << " s" << text_of(t.scale());
    }
    if (const auto* batch = dynamic_cast<const engine::MultiMeshInstance3D*>(&node); batch && batch->multimesh) {
        // These origins are relative to the batch node, whose own place is already on the line.
        // Rotation and scale of the single instances are not part of the dump.
        for (int i = 0; i < batch->multimesh->instance_count(); ++i) {
            out << " [" << text_of(batch->multimesh->instance_transform(i).origin) << "]";
        }
    }
    out << "\n";
    if (node.is_behaviour()) {
        return;
    }
    // Children are written in tree order, so two zones with the same nodes added in another
    // sequence give different text.
    for (const auto& child : node.get_children()) {
        dump(*child, out);
    }
}

// A parent comes before its children, which makes the first match in label() the earliest one in
// tree order.
void collect_labels(const engine::Node& node, std::vector<const engine::Label3D*>& out) {
    if (const auto* label = dynamic_cast<const engine::Label3D*>(&node)) {
        out.push_back(label);
    }
    for (const auto& child : node.get_children()) {
        collect_labels(*child, out);
    }
}

class SceneryBuild : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    // Declared before the tree because the tree's initialiser below takes it; members are built in
    // declaration order.
    std::shared_ptr<WorkClock> clock = std::make_shared<WorkClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{.user_args = {}, .headless = true, .clock = clock}};
    Game* game = nullptr;
    V47Rifts* rifts = nullptr;
    QNWorld* world = nullptr;

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        // Checked before anything is built, so that a failure to load the game data is reported as
        // such and not as missing scenery.
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        rifts = tree.find<V47Rifts>();
        world = tree.root()->add_new<QNWorld>();
        game->started = true;
    }

    // An empty zone with empty lists, as the load leaves it for the scenery.
    void fresh_zone(int era) {
        // The world holds state beside the nodes, so replacing the zone alone is not enough:
        // entries, spawns, step counts and the grid of an earlier build would leak into the next.
        // The save's loot is left as it is, and a test that builds twice has to clear it.
        if (engine::Node3D* old = world->zone.get()) {
            old->queue_free();
        }
        world->zone = world->add_new<engine::Node3D>("Zone");
        world->interactables.clear();
        world->enemies.clear();
        world->spawn_registry = Variant::object();
        world->v56_spawns = Variant::object();
        world->step_labels.clear();
        world->npc.reset();
        world->reset_nav(true);
        game->state["era"] = era;
        // The terrain keeps its own era for the water, so it must follow the saved one or the
        // ground would be cut for another era.
        tree.service<QNTerrainState>().water_era = era;
        // One frame passes before the build, after the old zone was queued for removal.
        tree.step(1.0 / 60.0);
    }

    // Runs the task to its end or for at most 3000 frames, 50 seconds of game time. A task that
    // hangs returns an empty optional, which equals neither true nor false, so each check on the
    // result catches it.
    std::optional<bool> drive(engine::Task<bool> task, const std::function<void()>& each_frame = {}) {
        std::optional<bool> result;
        engine::spawn(tree, world, run(std::move(task), result));
        for (int frame = 0; frame < 3000 && !result; ++frame) {
            // The hook runs before the step, so what it changes is seen by the task in that same
            // frame.
            if (each_frame) {
                each_frame();
            }
            tree.step(1.0 / 60.0);
        }
        return result;
    }
    // The zone is renewed before the task is created, so a test can build repeatedly and judge
    // each result alone.
    std::optional<bool> build(int era, int64_t ticket = 0, const std::function<void()>& each_frame = {}) {
        fresh_zone(era);
        return drive(QNScenery::build(*world, era, ticket), each_frame);
    }

    // Puts the rifts into a running transition and returns its generation as the ticket. Raising
    // the generation again makes the ticket stale, which is how a test cancels a build. The huge
    // timeout keeps a clock that jumps from ending the transition by itself.
    int64_t open_ticket() {
        rifts->transition_in_progress = true;
        rifts->generation += 1;
        rifts->started_ms = clock->ticks_msec();
        rifts->timeout_ms = 1'000'000'000;
        return rifts->generation;
    }

    std::string zone_dump() const {
        std::ostringstream out;
        dump(*world->zone.get(), out);
        return out.str();
    }
    // The order of world->interactables is kept, so the results can be compared with a list
    // written in the order of laying.
    std::vector<Variant> entries(const std::string& type) const {
        std::vector<Variant> out;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == type) {
                out.push_back(e.data);
            }
        }
        return out;
    }
    std::vector<const engine::Label3D*> labels() const {
        std::vector<const engine::Label3D*> out;
        collect_labels(*world->zone.get(), out);
        return out;
    }
    const engine::Label3D* label(const std::string& text) const {
        const auto* localization = tree.find<Localization>();
        for (const engine::Label3D* l : labels()) {
            // The localization's source text is compared, not the displayed one, so the tables can
            // hold the original strings.
            if (localization->source_text(l) == text) {
                return l;
            }
        }
        return nullptr;
    }
    // The count covers the time since fresh_zone, which clears the labels.
    size_t steps(const std::string& label) const {
        return static_cast<size_t>(std::count(world->step_labels.begin(), world->step_labels.end(), label));
    }
    // Looks only at direct children of the zone, so a node of this name deeper in the tree is not
    // found.
    std::vector<engine::Node*> named(const std::string& name) const {
        std::vector<engine::Node*> out;
        for (const auto& child : world->zone->get_children()) {
            if (child->name == name) {
                out.push_back(child.get());
            }
        }
        return out;
    }
    // The landmark roots of that title: the first keeps it, later ones are numbered beside it ("Title2", ...).
    std::vector<engine::Node*> gathered(const std::string& title) const {
        std::vector<engine::Node*> out;
        for (const auto& child : world->zone->get_children()) {
            // What follows the title, or "-" for another name, which fails both tests below.
            // "Title" leaves nothing and "Title2" leaves "2", so both match; "TitleDoor" and
            // "Title02" do not.
            const std::string_view rest = std::string_view(child->name).substr(0, title.size()) == title
                                              ? std::string_view(child->name).substr(title.size())
                                              : std::string_view("-");
            if (rest.empty() || (rest.find_first_not_of("0123456789") == std::string_view::npos && rest[0] != '0')) {
                out.push_back(child.get());
            }
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------------------
// What each small era holds.

struct Sign {
    const char* text;
    int size;
};
// dest is the number of the era the rift leads to, and the title is the sign that hangs at it.
struct Rift {
    int dest;
    const char* title;
};
struct Station {
    const char* type;
    const char* title;
};
// The id is the key in the world's spawn registry, under which the kind is looked up.
struct Creature {
    const char* id;
    const char* kind;
};

// One row drives all the small-era tests. The era also picks the cave guard and the harbour, so it
// must stay between 0 and 2.
struct EraContent {
    const char* name;
    int era;
    std::vector<const char*> resources; // in the order they are laid
    std::vector<Station> stations;
    std::vector<Rift> rifts;
    std::vector<Creature> creatures;
    std::vector<Sign> signs;
};

// The texts are matched whole, line breaks and accents included. Resources and rifts are compared
// in order, so a new one belongs at its place in the sequence; the village's resources come first
// and the four of the caves, whose ids end in the era, last.
const EraContent ERA_CONTENTS[] = {
    {"prehistoric",
     0,
     {"wood_a", "wood_b", "stone_a", "stone_b", "metal_a", "fiber_a", "food_a", "food_b", "v11_ore_0_0",
      "v11_crystal_0_0", "v11_ore_1_0", "v11_crystal_1_0"},
     {{"academy", "Tabăra exploratorilor"}},
     {{3, "STABLE RIFT\nJurassic → Antichitate"}},
     {{"j_herb", "triceratops"}, {"j_boss", "trex"}, {"j_roamer", "raptor"}},
     {{"PEȘTERA ECOUTURILOR →", 27}, {"Pietrele plutesc. Timpul nu mai curge la fel.", 22}}},
    {"medieval",
     1,
     {"v_food", "v_wood", "v_stone", "v11_ore_0_1", "v11_crystal_0_1", "v11_ore_1_1", "v11_crystal_1_1"},
     {{"shop", "Atelierul Rovuvariv"}, {"academy", "Academia Dragonului"}},
     {{5, "FALIA STABILĂ\nMedieval → Industrială"}, {3, "ÎNAPOI ÎN ANTICHITATE"}},
     {{"v_dragon", "dragon"}},
     {{"ROVUVARIV", 44}, {"Pietrele plutesc. Timpul nu mai curge la fel.", 22}, {"MARA\nPăstrătoarea satului", 24}}},
    {"future",
     2,
     {"f_metal", "f_food", "v11_ore_0_2", "v11_crystal_0_2", "v11_ore_1_2", "v11_crystal_1_2"},
     {{"terminal", "Terminal Meridian"}, {"academy", "Academia Tech"}},
     {{4, "ÎNAPOI ÎN PREZENT"}},
     {{"f_robot", "robot"}, {"f_guard", "robot"}},
     {{"MERIDIAN / TEMPORAL RESEARCH", 32}}},
};

// GoogleTest calls this to print the parameter, which it would otherwise show as raw bytes.
void PrintTo(const EraContent& c, std::ostream* out) {
    *out << c.name;
}

class SmallEra : public SceneryBuild, public ::testing::WithParamInterface<EraContent> {};

TEST_P(SmallEra, HoldsItsResourcesStationsRiftsCreaturesAndSigns) {
    const EraContent& c = GetParam();
    // The result is an optional, so this fails both for a cancelled build and for one that never
    // finished.
    ASSERT_EQ(build(c.era), true);
    EXPECT_EQ(steps(STEP), 1u);

    std::vector<std::string> resources;
    size_t cluster_resources = 0;
    for (const Variant& e : entries("resource")) {
        const std::string id = engine::text_field(e, "id");
        // Cluster resources are counted apart because their number depends on how many clusters
        // the era gets; the others must match the table exactly.
        if (id.starts_with("v11_frontier_res_")) {
            ++cluster_resources;
        } else {
            resources.push_back(id);
        }
    }
    EXPECT_EQ(resources, std::vector<std::string>(c.resources.begin(), c.resources.end()));
    EXPECT_EQ(cluster_resources % 3, 0u) << "three at each frontier cluster";
    // Twelve means at least four clusters of three.
    EXPECT_GE(cluster_resources, 12u);
    for (const Station& s : c.stations) {
        const auto found = entries(s.type);
        // Fatal, since the next line reads the first element.
        ASSERT_EQ(found.size(), 1u) << s.type;
        EXPECT_EQ(engine::text_field(found[0], "text"), s.title);
        EXPECT_NE(label(s.title), nullptr) << s.title;
    }
    const auto rifts_found = entries("rift");
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(rifts_found.size(), c.rifts.size());
    for (size_t i = 0; i < c.rifts.size(); ++i) {
        EXPECT_EQ(engine::int_field(rifts_found[i], "dest"), c.rifts[i].dest);
        EXPECT_NE(label(c.rifts[i].title), nullptr) << c.rifts[i].title;
    }
    for (const Creature& cr : c.creatures) {
        EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, cr.id), "kind"), cr.kind) << cr.id;
    }
    for (const Sign& s : c.signs) {
        const engine::Label3D* sign = label(s.text);
        ASSERT_NE(sign, nullptr) << s.text;
        EXPECT_EQ(sign->font_size, s.size) << s.text;
    }
    // The two deep caves, then the frontier clusters of the era.
    EXPECT_NE(world->zone->find_child("V11MountainCave", false), nullptr);
    EXPECT_NE(world->zone->find_child("V11GalleryCave", false), nullptr);
    // Indexed by the era, so the order of the names matters: alpha_raptor for 0, guardian for 1,
    // heavy_sentinel for 2.
    const char* const guards[] = {"alpha_raptor", "guardian", "heavy_sentinel"};
    EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, QNV11Caves::guard_id(1, c.era)), "kind"),
              guards[c.era]);
    EXPECT_NE(label(QNV11World::cluster_label(c.era)), nullptr);
    EXPECT_NE(label(QNV11World::PAD_LABEL), nullptr);
    // The expedition port of era 0 and the sea port of era 1.
    for (int port = 0; port < 3; ++port) {
        // Each harbour is looked for in each era, so one standing in the wrong era fails as well.
        // In era 1 only ReleaseHarbor_1 may exist; era 2 expects none.
        EXPECT_EQ(world->zone->find_child("ReleaseHarbor_" + std::to_string(port), false) != nullptr,
                  port == c.era && port < 2)
            << port;
    }
}

TEST_P(SmallEra, TwoBuildsLayTheSameZone) {
    const EraContent& c = GetParam();
    ASSERT_EQ(build(c.era), true);
    const std::string first = zone_dump();
    // The same save: the caves' loot chests, placed once per id, are rows of the save the first build added.
    game->state["loot"] = Variant::array();
    ASSERT_EQ(build(c.era), true);
    EXPECT_EQ(zone_dump(), first);
    // Two builds that stopped early could still be equal, so the dump must also hold a node known
    // to belong to a full build: the last of the sixteen towers in era 2, the grass in the others.
    EXPECT_NE(first.find(c.era == 2 ? "FutureTower_15" : "GrassTufts"), std::string::npos);
}

// The name becomes part of the test's name, so each row needs its own, made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Eras, SmallEra, ::testing::ValuesIn(ERA_CONTENTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneryBuild, MaraIsTheVillageKeeperAndTheWorldsNpc) {
    ASSERT_EQ(build(1), true);
    const auto keepers = entries("npc");
    ASSERT_EQ(keepers.size(), 1u);
    EXPECT_EQ(engine::text_field(keepers[0], "text"), "Vorbește cu Mara");
    ASSERT_TRUE(world->npc);
    const engine::Label3D* mara = label("MARA\nPăstrătoarea satului");
    ASSERT_NE(mara, nullptr);
    // The sign hangs on the figure itself, so it moves with her, 2.6 m above her origin.
    EXPECT_EQ(mara->get_parent(), world->npc.get());
    EXPECT_FLOAT_EQ(mara->position().y, 2.6f);
    for (const NodeEntry& e : world->interactables) {
        if (engine::text_field(e.data, "type") == "npc") {
            // The entry the player uses and the world's npc have to be the same node, or the talk
            // would belong to another figure.
            EXPECT_EQ(e.node.get(), world->npc.get());
        }
    }
    EXPECT_EQ(world->npc->global_position(), QNWorld::NPC_HOME);
}

TEST_F(SceneryBuild, TheMedievalHousesAndCastleStandUnderTheirOwnRoots) {
    ASSERT_EQ(build(1), true);
    // The four roots share a title and are numbered after the first, so they are gathered by title
    // and not by exact name.
    const auto houses = gathered("V31MedievalHouse");
    ASSERT_EQ(houses.size(), 4u);
    // In the order of building, because each house is compared with the position of the same
    // index.
    const glm::vec3 at[] = {{-11, 0, -8}, {10, 0, -10}, {14, 0, 12}, {-12, 0, 15}};
    for (size_t i = 0; i < houses.size(); ++i) {
        auto* root = dynamic_cast<engine::Node3D*>(houses[i]);
        EXPECT_EQ(root->global_position(), at[i]);
        // The stair root kept its place in the world when it moved under the house.
        auto* access = dynamic_cast<engine::Node3D*>(root->find_child("V17HouseAccess", false));
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->global_position(), at[i]);
        EXPECT_NE(access->find_child("V17AccessibleStairs", false), nullptr);
    }
    const auto castles = named("V31MedievalCastle");
    ASSERT_EQ(castles.size(), 1u);
    auto* keep = dynamic_cast<engine::Node3D*>(castles[0]->find_child("RovuvarivAccessibleKeep", false));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->global_position(), glm::vec3(-4.0f, 0.10f, -43.0f));
    // get_meta returns a Variant, so it is wrapped in a one-field object to be read through
    // int_field.
    EXPECT_EQ(engine::int_field(Variant{{"f", keep->get_meta("v48_home_floors")}}, "f"), 3);
    // The two watch towers beside the castle gate, on the terrain, grouped with the castle.
    std::vector<engine::Node*> towers;
    // Only direct children of the castle root count, which shows that the towers were grouped
    // under it.
    for (const auto& child : castles[0]->get_children()) {
        if (child->name == "V101WatchTower") {
            towers.push_back(child.get());
        }
    }
    ASSERT_EQ(towers.size(), 2u);
    const glm::vec2 tower_at[] = {{-17.0f, -29.0f}, {9.0f, -29.0f}};
    for (size_t i = 0; i < towers.size(); ++i) {
        const glm::vec3 p = dynamic_cast<engine::Node3D*>(towers[i])->global_position();
        // The height is left out because it comes from the terrain; x and z must match exactly.
        EXPECT_EQ(glm::vec2(p.x, p.z), tower_at[i]);
    }
}

TEST_F(SceneryBuild, TheFutureTowersRiseFromTwelveToTwentyEightMetresOnTheirEllipse) {
    ASSERT_EQ(build(2), true);
    for (int i = 0; i < 16; ++i) {
        auto* tower = dynamic_cast<engine::Node3D*>(world->zone->find_child("FutureTower_" + std::to_string(i), false));
        ASSERT_NE(tower, nullptr) << i;
        // Sixteen towers stand 22.5 degrees apart on half axes of 43 m along x and 40 m along z.
        // Tower 0 is at (43, 0) and tower 4, at 90 degrees, at (0, 40).
        const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 16.0f;
        EXPECT_NEAR(tower->position().x, 43.0f * std::cos(a), 1e-3f);
        EXPECT_NEAR(tower->position().z, 40.0f * std::sin(a), 1e-3f);
        // The first child is the tower's block, so its y scale is the height. A block is centred
        // on its origin, so one 20 m high has to sit at y = 10.
        auto* body = dynamic_cast<engine::Node3D*>(tower->get_child(0));
        const float h = body->scale().y;
        EXPECT_GE(h, 12.0f);
        EXPECT_LE(h, 28.0f);
        EXPECT_FLOAT_EQ(body->position().y, h / 2.0f) << "standing on the ground";
        EXPECT_EQ(tower->find_child_of_type<engine::StaticBody3D>(), nullptr) << "a backdrop";
    }
}

// The blocking walls of the rift chamber, its tunnel and the research hall mark the grid; their floors, roofs
// and entrances leave the way in open.
struct GridCell {
    // The coordinates are cells of the navigation grid, and solid is what the finished build must
    // have left there.
    const char* what;
    int era;
    int x, z;
    bool solid;
};

const GridCell CHAMBER_AND_HALL[] = {
    {"the tunnel", 0, 15, -8, false},
    {"a tunnel wall", 0, 15, -11, true},
    {"the chamber", 1, 29, -8, false},
    {"the rift's place", 1, 31, -8, false},
    {"a chamber side wall", 1, 29, -12, true},
    {"the chamber's back wall", 1, 35, -8, true},
    {"the hall's floor", 2, 10, -9, false},
    {"the hall's entrance", 2, 10, -2, false},
    {"a front piece", 2, 3, -2, true},
    {"a side wall", 2, -1, -9, true},
    {"a rack", 2, 2, -12, true},
};

TEST_F(SceneryBuild, TheChamberAndTheHallBlockTheGridOnlyWithTheirWalls) {
    for (const int era : {0, 1, 2}) {
        ASSERT_EQ(build(era), true);
        for (const GridCell& c : CHAMBER_AND_HALL) {
            // The tunnel rows, listed under era 0, are checked in era 1 too, where the same tunnel
            // stands. The rows of eras 1 and 2 apply to their own era only.
            if (c.era == era || (c.era == 0 && era == 1)) {
                EXPECT_EQ(world->nav.is_point_solid(c.x, c.z), c.solid) << c.what << " in era " << era;
            }
        }
        // From outside, a way leads in to the rift (era 0) or to the hall's floor (era 2). In era 1 the house at
        // (10, -10) stands across the tunnel's mouth: the body squeezes past it (village_walk_test.cpp), the
        // grid's margins leave no route.
        if (era == 1) {
            continue;
        }
        const glm::vec3 from = era == 2 ? glm::vec3(10, 0, 8) : glm::vec3(-2, 0, -8);
        const glm::vec3 to = era == 2 ? glm::vec3(10, 0, -9) : glm::vec3(30, 0, -8);
        const std::vector<glm::vec3> way = world->route(from, to);
        ASSERT_FALSE(way.empty()) << era;
        // The end of the way is measured, since a route that is not empty could still stop short
        // of the goal.
        EXPECT_LT(glm::distance(way.back(), to), 0.5f) << era << " " << text_of(way.back());
    }
}

TEST_F(SceneryBuild, TheEraLoadLaysTheVillageThroughItsSceneryEntry) {
    game->state["era"] = 1;
    game->state["position"] = engine::from_vec3({-21.0f, 1.0f, 15.0f});
    game->state["stage"] = 6;
    // No fresh_zone here: load_era has to set up the zone itself, as part of a running transition.
    const int64_t ticket = open_ticket();
    // The clock does not move by itself at this setting, so each frame adds 16 ms for whatever the
    // load waits on.
    const auto loaded = drive(world->load_era(1, ticket), [this] { clock->sleep_usec(16000); });
    ASSERT_EQ(loaded, true);
    EXPECT_EQ(gathered("V31MedievalHouse").size(), 4u);
    EXPECT_EQ(named("V31MedievalCastle").size(), 1u);
    ASSERT_TRUE(world->npc);
    // The keeper has to belong to the new zone, so that she goes away with it at the next load.
    EXPECT_EQ(world->npc->get_parent(), world->zone.get());
    EXPECT_EQ(entries("npc").size(), 1u);
    EXPECT_GE(steps(STEP), 1u);
}

// The door steps and the hall's entrance: the -z end rises by the angle, over a collider of the box's own size.
TEST_F(SceneryBuild, ARampRisesTowardsMinusZOverItsOwnCollider) {
    fresh_zone(2);
    engine::Node3D* ramp =
        QNScenery::ramp(*world, {3.0f, 1.0f, 2.0f}, {2.0f, 0.2f, 4.0f}, 30.0f, engine::Color::white());
    ASSERT_NE(ramp, nullptr);
    const engine::Transform3D& t = ramp->global_transform();
    // The points are the two ends of the 4 m length in the ramp's own space. The node must carry
    // no scale, or they would miss its ends.
    EXPECT_NEAR(t.xform({0.0f, 0.0f, -2.0f}).y - t.xform({0.0f, 0.0f, 2.0f}).y, 2.0f, 1e-4f) << "4 m × sin 30°";
    const auto* body = ramp->find_child_of_type<engine::StaticBody3D>();
    ASSERT_NE(body, nullptr);
    const auto* shape = body->find_child_of_type<engine::CollisionShape3D>();
    const auto box = std::dynamic_pointer_cast<engine::BoxShape3D>(shape->get_shape());
    ASSERT_NE(box, nullptr);
    // The collider holds the full size itself, so it does not depend on a scaled node.
    EXPECT_EQ(box->get_size(), glm::vec3(2.0f, 0.2f, 4.0f));
    // Comparing the raised end in the world shows that the body is tilted with the ramp and not
    // left flat beneath it.
    EXPECT_LT(glm::distance(body->global_transform().xform({0.0f, 0.0f, -2.0f}), t.xform({0.0f, 0.0f, -2.0f})), 1e-4f);
}

// ---------------------------------------------------------------------------------------------------------
// Grass tufts.

class Tufts : public SceneryBuild, public ::testing::WithParamInterface<int> {};

TEST_P(Tufts, StayOffTheStreamAndTheRiftCornerInPairsOfCones) {
    ASSERT_EQ(build(GetParam()), true);
    auto* grass = dynamic_cast<engine::MultiMeshInstance3D*>(world->zone->find_child("GrassTufts", false));
    ASSERT_NE(grass, nullptr);
    const engine::MultiMesh& cones = *grass->multimesh;
    // The count is not fixed, because tufts that fall on forbidden ground are missing: at most 60
    // pairs, and more than 20 must remain.
    ASSERT_GT(cones.instance_count(), 40);
    ASSERT_LE(cones.instance_count(), 120);
    ASSERT_EQ(cones.instance_count() % 2, 0);
    // Each tuft is two neighbouring instances, left then right, so the loop moves in twos and a
    // changed order would break the pairs.
    for (int i = 0; i < cones.instance_count(); i += 2) {
        const glm::vec3 left = grass->global_transform().xform(cones.instance_transform(i).origin);
        const glm::vec3 right = grass->global_transform().xform(cones.instance_transform(i + 1).origin);
        EXPECT_NEAR(right.x - left.x, 0.18f, 1e-4f);
        EXPECT_NEAR(left.y, 0.24f, 1e-4f);
        const glm::vec3 centre = (left + right) / 2.0f;
        // The stream runs along z = -18 and needs 4 m on each side, so no tuft's centre may lie
        // between -22 and -14.
        EXPECT_GE(std::abs(centre.z + 18.0f), 4.0f) << text_of(centre);
        // Both conditions together mark the corner; a tuft at x = 25 is fine as long as z is not
        // below 0.
        EXPECT_FALSE(centre.x > 19.0f && centre.z < 0.0f) << text_of(centre);
        EXPECT_GE(centre.x, -35.0f);
        EXPECT_LE(centre.x, 35.0f);
        EXPECT_GE(centre.z, -32.0f);
        EXPECT_LE(centre.z, 33.0f);
    }
    EXPECT_EQ(grass->find_child_of_type<engine::StaticBody3D>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Eras, Tufts, ::testing::Values(0, 1));

// ---------------------------------------------------------------------------------------------------------
// The other eras, and a ticket that dies.

struct OtherEra {
    const char* name;
    int era;
    // How often the scenery's step label is recorded during the build: twice for the ancient era,
    // once for the other two.
    size_t scenery_steps;
    // Whether the era's district builder brings its townspeople.
    bool townspeople;
};

void PrintTo(const OtherEra& c, std::ostream* out) {
    *out << c.name;
}

class OtherEras : public SceneryBuild, public ::testing::WithParamInterface<OtherEra> {};

TEST_P(OtherEras, GetTheTerrainAndOnlyWhatTheirDistrictBuildersBuild) {
    const OtherEra& c = GetParam();
    fresh_zone(c.era);
    // The terrain alone is the yardstick. What the full build adds is checked and taken out again
    // below, until the two dumps must be equal.
    ASSERT_EQ(drive(QNTerrain::build(*world, c.era, 0)), true);
    const std::string terrain_only = zone_dump();

    ASSERT_EQ(build(c.era), true);
    auto* townspeople = dynamic_cast<QNV35Population*>(world->zone->find_child(QNV35Population::NODE_NAME, false));
    ASSERT_EQ(townspeople != nullptr, c.townspeople);
    if (townspeople != nullptr) {
        EXPECT_FALSE(townspeople->nexus);
        // One descriptor for each home, so the population grows with that table.
        EXPECT_EQ(townspeople->descriptors.size(), QNV35Population::PRESENT_HOMES.size());
        // Taken out of the zone so that the dump can be compared; the pointer is not used after
        // this.
        world->zone->remove_child(townspeople);
    }
    // The ancient districts stand their pyramid for the summit armour above it.
    engine::Node* pyramid = world->zone->find_child(QNAncient::PYRAMID, false);
    ASSERT_EQ(pyramid != nullptr, c.era == 3);
    if (pyramid != nullptr) {
        world->zone->remove_child(pyramid);
    }
    // Anything else that the scenery had added to these eras would show up here by name and place.
    EXPECT_EQ(zone_dump(), terrain_only);
    EXPECT_EQ(steps(STEP), c.scenery_steps);
    EXPECT_TRUE(world->interactables.empty());
    EXPECT_TRUE(world->spawn_registry.empty());
    EXPECT_EQ(world->zone->find_child("V11MountainCave", false), nullptr);
    EXPECT_EQ(label(QNV11World::PAD_LABEL), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Eras, OtherEras,
                         ::testing::Values(OtherEra{"ancient", 3, 2, false}, OtherEra{"present", 4, 1, true},
                                           OtherEra{"industrial", 5, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ForestCancel : public SceneryBuild, public ::testing::WithParamInterface<int> {};

TEST_P(ForestCancel, ATicketDyingInTheForestLeavesNoContentOfTheEra) {
    const int era = GetParam();
    // At 3 ms a reading the forest gives way after a few of them, so it lasts several frames and
    // there is a moment to cancel in.
    clock->per_read = 3000;
    const int64_t ticket = open_ticket();
    int forest_frames = 0;
    const auto result = build(era, ticket, [&] {
        // The scenery's own step is done and the forest is taking its slices.
        if (steps(STEP) == 1 && rifts->phase == STEP && ++forest_frames == 3) {
            rifts->generation += 1;
        }
    });
    // It must be false: an empty result would mean that the build never noticed and ran out of
    // frames.
    EXPECT_EQ(result, false);
    EXPECT_EQ(forest_frames, 3) << "the ticket died in the forest";
    // Entries, spawns, grass and caves come after the forest, so none of them may exist when it is
    // cut short.
    EXPECT_TRUE(world->interactables.empty());
    EXPECT_TRUE(world->spawn_registry.empty());
    EXPECT_TRUE(world->enemies.empty());
    EXPECT_EQ(world->zone->find_child("GrassTufts", false), nullptr);
    EXPECT_EQ(world->zone->find_child("V11MountainCave", false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Eras, ForestCancel, ::testing::Values(0, 1));

TEST_F(SceneryBuild, ALiveTicketThroughTheSlicingForestCompletesTheEra) {
    clock->per_read = 3000;
    const int64_t ticket = open_ticket();
    ASSERT_EQ(build(0, ticket), true);
    // Spreading the forest over frames must not lose or repeat anything; the first twelve are
    // those of the prehistoric row in the table.
    EXPECT_EQ(entries("resource").size(), 12u + 15u) << "the village's eight, the caves' four, the clusters' fifteen";
}

// ---------------------------------------------------------------------------------------------------------
// Batches.

engine::Transform3D placed(glm::vec3 at, glm::vec3 scale, float yaw = 0.0f) {
    // The yaw is in radians around the vertical axis.
    return engine::Transform3D::from(at, glm::angleAxis(yaw, glm::vec3(0, 1, 0)), scale);
}

class Batch : public SceneryBuild {
protected:
    engine::Node3D* parent = nullptr;
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so without this macro
        // the lines below would go on with a world that may be null.
        ASSERT_NO_FATAL_FAILURE(SceneryBuild::SetUp());
        fresh_zone(0);
        parent = world->zone->add_new<engine::Node3D>("Site");
        // An older sibling, so that the tests can see that new nodes are appended after it and
        // count from one child.
        parent->add_new<engine::Node3D>("Earlier");
    }
};

TEST_F(Batch, AnEmptyListAddsNothing) {
    for (const char* kind : {"rock", "cylinder"}) {
        EXPECT_EQ(QNScenery::batch(parent, kind, {}, engine::Color::white()), nullptr);
        EXPECT_EQ(parent->get_child_count(), 1u) << kind;
    }
}

TEST_F(Batch, TheNodeStandsAtTheMeanOriginAndKeepsEachInstanceWhereItWasAsked) {
    const std::vector<engine::Transform3D> logs = {placed({10, 0, 4}, {0.5f, 3, 0.5f}, 0.3f),
                                                   placed({14, 2, 8}, {0.5f, 4, 0.5f}), placed({12, 1, 0}, {1, 1, 1})};
    auto* node = QNScenery::batch(parent, "cylinder", logs, engine::Color::hex("6b4a2f"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(parent->get_children().back().get(), node);
    // The mean of the three origins: 36 / 3 = 12, 3 / 3 = 1 and 12 / 3 = 4.
    EXPECT_EQ(node->position(), glm::vec3(12, 1, 4));
    ASSERT_EQ(node->multimesh->instance_count(), 3);
    for (int i = 0; i < 3; ++i) {
        const engine::Transform3D seen = node->transform() * node->multimesh->instance_transform(i);
        // The centre alone would miss a lost rotation or scale, so a corner of the unit shape is
        // compared too.
        for (const glm::vec3 corner : {glm::vec3(0.0f), glm::vec3(0.5f, 0.5f, -0.5f)}) {
            EXPECT_LT(glm::distance(seen.xform(corner), logs[static_cast<size_t>(i)].xform(corner)), 1e-4f) << i;
        }
    }
    EXPECT_EQ(parent->find_child_of_type<engine::StaticBody3D>(), nullptr) << "only rocks collide";
}

TEST_F(Batch, RocksGetOneBodyEachSharingOneShapeAndMarkTheGridUnderThem) {
    const std::vector<engine::Transform3D> rocks = {
        placed({40, 0.5f, 40}, {6, 2, 6}, 0.7f), placed({60, 0.4f, 40}, {2, 1, 3}), placed({50, 0.2f, 70}, {1, 1, 1})};
    auto* node = QNScenery::batch(parent, "rock", rocks, engine::Color::hex("77746c"));
    ASSERT_NE(node, nullptr);
    // The earlier child, three bodies and the batch itself.
    ASSERT_EQ(parent->get_child_count(), 1u + 3u + 1u);
    EXPECT_EQ(parent->get_children().back().get(), node) << "the batch comes last, after its bodies";
    std::shared_ptr<engine::Shape3D> shared;
    for (size_t i = 0; i < rocks.size(); ++i) {
        // Index 0 is the earlier child, so the bodies start at 1, in the order of the rocks.
        auto* body = dynamic_cast<engine::StaticBody3D*>(parent->get_child(1 + i));
        ASSERT_NE(body, nullptr) << i;
        for (const glm::vec3 corner : {glm::vec3(0.5f, 0.5f, 0.5f), glm::vec3(-0.5f, 0.2f, 0.4f)}) {
            EXPECT_LT(glm::distance(body->global_transform().xform(corner), rocks[i].xform(corner)), 1e-4f)
                << "under the full transform, scale included";
        }
        const auto* shape = body->find_child_of_type<engine::CollisionShape3D>();
        ASSERT_NE(shape, nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<engine::ConvexPolygonShape3D>(shape->get_shape()), nullptr);
        if (i == 0) {
            shared = shape->get_shape();
        }
        // One shape can serve all the rocks because the size lies in each body's transform and not
        // in the shape.
        EXPECT_EQ(shape->get_shape(), shared);
    }
    // 0.85 × 6 = 5.1 m across (the full 6 m would take cells 36 and 44 too), widened by the grid's margin: cells 37 …
    // 43 along x for the first rock.
    struct Cell {
        int x, z;
        bool solid;
    };
    // The second rock is 0.85 × 3 = 2.55 m long in z, so its edge is at 41.275: the margin takes
    // in cell 42 but not 44. The smallest ends at 50.425 and leaves 52 free.
    for (const Cell c : {Cell{40, 40, true}, Cell{37, 40, true}, Cell{43, 40, true}, Cell{36, 40, false},
                         Cell{44, 40, false}, Cell{60, 38, true}, Cell{60, 42, true}, Cell{60, 44, false},
                         Cell{50, 70, true}, Cell{52, 70, false}, Cell{50, 55, false}}) {
        EXPECT_EQ(world->nav.is_point_solid(c.x, c.z), c.solid) << c.x << ", " << c.z;
    }
}

} // namespace
