// Player construction on the world root: the placement rules, the recipe choice, the preview's snapping,
// placing solo and online, removing, damage, repair, the build mode's guards, and what stored rows become.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/core/task.h"
#include "engine/packed/scene_loader.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/courses/v30_escape_standin.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/root/singletons.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"
#include "tests/support/zone_effects.h"

using engine::Variant;

namespace {

// Compared whole with the last notice, so a change to the game's wording has to be made here as
// well.
constexpr const char* REMOVED = "Construcție demontată. Resurse recuperate.";
constexpr const char* NOTHING_TO_REMOVE = "Apropie-te de o construcție proprie.";
constexpr const char* DESTROYED = "Construcția a fost distrusă. Materialele depuse în alte lăzi rămân salvate.";

// Turns a task with a bool result into one without, so that it can be spawned on the tree. The
// result is written through the reference, so the optional has to outlive the task. It stays empty
// until the task ends, which lets a caller tell a load still running from one that returned false.
engine::Task<void> run(engine::Task<bool> task, std::optional<bool>& result) {
    result = co_await std::move(task);
}

// Everything is public because the rule table's lambdas work on a ConstructionTest reference. A
// test body belongs to a derived class, and C++ would not let it reach protected members through a
// reference to the base.
class ConstructionTest : public ::testing::Test {
public:
    // Declared ahead of the tree: members are built in order and destroyed in reverse, so the
    // directory is there before the game's services start and goes after they have gone.
    testing_env::UserDir user_dir;
    // Time moves only when a test advances this clock. The tree's options copy the pointer, so the
    // clock has to be declared before the tree.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, clock}};
    Game* game = nullptr;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    std::vector<std::string> notices;
    // Counts the game's changed signals. Tests compare it before and after a call to see that
    // exactly one was sent.
    int changes = 0;
    // In the flat middle of the map, where the terrain surface lies at 0.
    const glm::vec3 home_spot{5.0f, 0.0f, 10.0f};

    void SetUp() override {
        singletons::add_all(tree);
        game = tree.find<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->data_error.empty()) << game->data_error;
        world = tree.root()->add_new<QNWorld>(); // the title zone: no ground colliders
        game->started = true;
        game->state["era"] = 0;
        player = world->player.get();
        ASSERT_NE(player, nullptr);
        // With both kinds of processing off, the player stays exactly where stand() puts it while
        // the tree is stepped, so the distances in the tests hold.
        player->set_physics_process(false);
        player->set_process(false);
        stand(home_spot, 0.0f);
        // Connected last, so notices and changes sent while the services and the world were being
        // set up are not counted.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        game->changed.connect([this] { ++changes; });
    }

    // Back to an empty site: no rows, pieces, obstacles, rifts or extra colliders, the first era.
    void reset() {
        rows() = Variant::array();
        for (StructureEntry& s : world->structures) {
            if (s.node) {
                s.node->queue_free();
            }
        }
        world->structures.clear();
        world->obstacles.clear();
        world->interactables.clear();
        for (auto& node : extras) {
            if (node) {
                node->queue_free();
            }
        }
        extras.clear();
        game->state["era"] = 0;
        stand(home_spot, 0.0f);
        // The nodes above are only queued for freeing. A step of no length lets that happen, so
        // the colliders of one case do not block the placement tried in the next.
        tree.step(0.0);
    }
    // Nodes a case adds by itself. They are not in the world's structures, so reset() can only
    // find and free them through this list.
    std::vector<engine::NodeRef<engine::Node>> extras;
    void solid_box(const glm::vec3& centre, const glm::vec3& size) {
        extras.emplace_back(QNVisual::collider(world->zone.get(), centre, size));
    }

    // At yaw 0 the player faces negative z, the direction in which ahead() measures.
    void stand(const glm::vec3& at, float yaw) {
        player->set_global_position(at);
        player->yaw = yaw;
    }
    // A reference into the live state: assigning to rows() replaces the list in the save itself,
    // not a copy.
    Variant& rows() { return records::list_at(game->state, "structures"); }
    Variant& inventory() { return records::object_at(game->state, "inventory"); }
    int64_t held(const std::string& item) { return engine::int_field(engine::field(game->state, "inventory"), item); }
    // An unknown id records a failure but does not stop the test, which goes on with recipe 0.
    // Look at this message first when later checks fail too.
    int recipe(const std::string& id) {
        const Variant& list = game->data["recipes"];
        for (size_t i = 0; i < list.size(); ++i) {
            if (engine::text_field(list[i], "id") == id) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no recipe " << id;
        return 0;
    }
    // The uid is made from the id, x and z: a tower at ahead(3) gets test_tower_5.000000_7.000000.
    // Two rows with the same id and the same x and z share a uid, whatever their height or
    // rotation, so entry() and saved() would return the first. Hit points are left out for
    // add_structure to complete.
    static Variant row(const std::string& id, const glm::vec3& pos, int rotation = 0) {
        return Variant{{"id", id},
                       {"era", 0},
                       {"pos", engine::from_vec3(pos)},
                       {"rotation", rotation},
                       {"uid", "test_" + id + "_" + std::to_string(pos.x) + "_" + std::to_string(pos.z)}};
    }
    // A stored piece: in the save and built, as an era load leaves it.
    void stored(const Variant& r) {
        // The row goes into the save first because add_structure also completes the saved copy,
        // filling in hit points that are missing.
        rows().push_back(r);
        world->add_structure(r);
    }
    // A bare node listed as an interactable of type rift is enough for the rule that keeps pieces
    // away from rifts. It goes into extras so that reset() frees it.
    void rift_at(const glm::vec3& pos) {
        auto* node = world->zone->add_new<engine::Node3D>("Rift");
        node->set_global_position(pos);
        extras.emplace_back(node);
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", "rift"}}});
    }
    // Tops the save up to a total of count, including rows already there. The walls are only rows,
    // with no built piece, and lie at x = 300, so they weigh on the row limit and not on the
    // overlap checks.
    void fill_rows(size_t count) {
        for (size_t i = rows().size(); i < count; ++i) {
            rows().push_back(row("wall", {300.0f, 0.0f, static_cast<float>(i)}));
        }
    }
    // Build mode on the recipe, with plenty to pay.
    void build(const std::string& id) {
        inventory()["wood"] = 500;
        inventory()["stone"] = 500;
        inventory()["fiber"] = 500;
        world->recipe_index = recipe(id);
        // Sets the mode directly instead of calling toggle_building, so the guards of that method
        // play no part in tests about placing.
        world->building = true;
        world->build_cooldown = 0.0;
        // Also works out build_position and build_valid, which tests read straight after this
        // helper.
        world->refresh_ghost();
    }
    // Points into the world's list, so the pointer is good only until a piece is added or removed.
    // Null means that no built piece has the uid.
    const StructureEntry* entry(const std::string& uid) {
        for (const StructureEntry& e : world->structures) {
            if (engine::text_field(e.data, "uid") == uid) {
                return &e;
            }
        }
        return nullptr;
    }
    // The same search in the save. Checking both this and entry() shows that the world and the
    // save agree.
    const Variant* saved(const std::string& uid) {
        for (const Variant& r : rows()) {
            if (engine::text_field(r, "uid") == uid) {
                return &r;
            }
        }
        return nullptr;
    }
    // An empty result means that no notice was sent, which the silent guards of build mode are
    // tested by.
    std::string last_notice() const { return notices.empty() ? "" : notices.back(); }
    // With home_spot at z = 10, ahead(3) is (5, 0, 7). It measures from home_spot, not from where
    // the player stands now.
    glm::vec3 ahead(float metres) const { return home_spot + glm::vec3(0.0f, 0.0f, -metres); }
};

// ---------------------------------------------------------------------------------------------------------
// Placement rules

struct RuleCase {
    const char* name;
    // Runs after reset() and before the position is worked out, so it may add pieces, change the
    // era or move the player.
    std::function<void(ConstructionTest&)> arrange;
    const char* id;
    glm::vec3 offset; // from the player
    int rotation;
    bool valid;
};

// Adds nothing to the fixture; it gives the rule table a suite name of its own to filter by.
class PlacementRules : public ConstructionTest {};

TEST_F(PlacementRules, EachRuleRefusesWhatItNames) {
    const auto none = [](ConstructionTest&) {};
    // The offset counts from home_spot, while a case's own offset counts from the player. The two
    // agree as long as the arrangement does not move the player.
    const auto tower_at = [](glm::vec3 offset) {
        return [offset](ConstructionTest& t) { t.stored(row("tower", t.home_spot + offset)); };
    };
    // The limit is on rows already saved: with 219 one more piece may go in, with 220 none, and
    // that holds for a module and a foundation as well as for a tower.
    const auto rows_220 = [](ConstructionTest& t) { t.fill_rows(220); };
    const auto rows_219 = [](ConstructionTest& t) { t.fill_rows(219); };
    // Puts a piece at the very spot the case then tries, a full overlap. What is tested is
    // therefore which ids a new piece may share its place with: a tower may with a foundation, an
    // upper floor, a roof or a home, but not with a wall.
    const auto piece_under = [](const char* id) {
        return [id](ConstructionTest& t) { t.stored(row(id, t.home_spot + glm::vec3(0.0f, 0.0f, -20.0f))); };
    };
    // 2 m wide: a tower 3 m wide keeps clear beyond 1 + 0.45 × 3 m.
    const auto obstacle = [](ConstructionTest& t) {
        t.world->obstacles.push_back({t.home_spot + glm::vec3(0.0f, 0.0f, -20.0f), glm::vec3(2.0f), {}});
    };
    // Most limits are tested by a pair of cases, one just on each side, so a changed constant
    // shows up as one failing row. No case fills the inventory: the cost is tested with the
    // preview instead. An unturned tower needs about 4 m to a rift, more than 0.7 of its 3 m
    // width, so a minimum applies there; turned, 0.7 × 12 = 8.4 m lies between the 8.3 and 8.5 of
    // its two cases.
    const std::vector<RuleCase> cases = {
        {"bed 1.1 m away", none, "bed", {0.0f, 0.0f, -1.1f}, 0, false},
        {"bed 1.2 m away", none, "bed", {0.0f, 0.0f, -1.2f}, 0, true},
        {"bed on a solid box",
         [](ConstructionTest& t) { t.solid_box(t.home_spot + glm::vec3(0.0f, 0.5f, -3.0f), glm::vec3(0.5f)); },
         "bed",
         {0.0f, 0.0f, -3.8f},
         0,
         false},
        {"tower 3 m beside a tower", tower_at({0.0f, 0.0f, -20.0f}), "tower", {3.0f, 0.0f, -20.0f}, 0, true},
        {"tower 2.8 m beside a tower", tower_at({0.0f, 0.0f, -20.0f}), "tower", {2.8f, 0.0f, -20.0f}, 0, false},
        // Neighbours may overlap by 0.12 m: 2.9 m apart is clear, 2.85 m is not.
        {"tower 2.9 m beside a tower", tower_at({0.0f, 0.0f, -20.0f}), "tower", {2.9f, 0.0f, -20.0f}, 0, true},
        {"tower 2.85 m beside a tower", tower_at({0.0f, 0.0f, -20.0f}), "tower", {2.85f, 0.0f, -20.0f}, 0, false},
        {"tower on a foundation", piece_under("foundation"), "tower", {0.0f, 0.0f, -20.0f}, 0, true},
        {"tower on an upper floor", piece_under("floor_upper"), "tower", {0.0f, 0.0f, -20.0f}, 0, true},
        {"tower under a roof", piece_under("roof"), "tower", {0.0f, 0.0f, -20.0f}, 0, true},
        {"tower over a home", piece_under("cavehome"), "tower", {0.0f, 0.0f, -20.0f}, 0, true},
        {"foundation on a foundation", piece_under("foundation"), "foundation", {0.0f, 0.0f, -20.0f}, 0, false},
        {"tower through a wall", piece_under("wall"), "tower", {0.0f, 0.0f, -20.0f}, 0, false},
        {"tower 2.3 m beside a world obstacle", obstacle, "tower", {2.3f, 0.0f, -20.0f}, 0, false},
        {"tower 2.4 m beside a world obstacle", obstacle, "tower", {2.4f, 0.0f, -20.0f}, 0, true},
        {"tower 219 rows", rows_219, "tower", {0.0f, 0.0f, -20.0f}, 0, true},
        {"tower 220 rows", rows_220, "tower", {0.0f, 0.0f, -20.0f}, 0, false},
        // Beside the player, on flat dry ground wide enough for a castle.
        {"module 219 rows", rows_219, "castle5", {-15.0f, 0.0f, 0.0f}, 0, true},
        {"module 220 rows", rows_220, "castle5", {-15.0f, 0.0f, 0.0f}, 0, false},
        {"foundation 220 rows", rows_220, "foundation", {0.0f, 0.0f, -20.0f}, 0, false},
        {"lamp outside its eras", none, "lamp", {0.0f, 0.0f, -5.0f}, 0, false},
        {"lamp in its era",
         [](ConstructionTest& t) { t.game->state["era"] = 2; },
         "lamp",
         {0.0f, 0.0f, -5.0f},
         0,
         true},
        {"tower at the map edge",
         [](ConstructionTest& t) {
             // The tower is tried at x = 318 + 4.5 = 322.5, which is refused. The next case tries
             // 318 + 3.5 = 321.5, which is allowed, so the edge for a tower lies between the two.
             t.stand({318.0f, 0.0f, 0.0f}, 0.0f);
         },
         "tower",
         {4.5f, 0.0f, 0.0f},
         0,
         false},
        {"tower inside the map edge",
         [](ConstructionTest& t) {
             t.stand({318.0f, 0.0f, 0.0f}, 0.0f);
         },
         "tower",
         {3.5f, 0.0f, 0.0f},
         0,
         true},
        {"tower 3.9 m from a rift",
         [](ConstructionTest& t) { t.rift_at(t.home_spot + glm::vec3(0.0f, 0.0f, -23.9f)); },
         "tower",
         {0.0f, 0.0f, -20.0f},
         0,
         false},
        {"tower 4.1 m from a rift",
         [](ConstructionTest& t) { t.rift_at(t.home_spot + glm::vec3(0.0f, 0.0f, -24.1f)); },
         "tower",
         {0.0f, 0.0f, -20.0f},
         0,
         true},
        // Turned, the tower is 12 m wide: a rift keeps 0.7 of that away.
        {"turned tower 8.3 m from a rift",
         [](ConstructionTest& t) { t.rift_at(t.home_spot + glm::vec3(0.0f, 0.0f, -28.3f)); },
         "tower",
         {0.0f, 0.0f, -20.0f},
         1,
         false},
        {"turned tower 8.5 m from a rift",
         [](ConstructionTest& t) { t.rift_at(t.home_spot + glm::vec3(0.0f, 0.0f, -28.5f)); },
         "tower",
         {0.0f, 0.0f, -20.0f},
         1,
         true},
        {"home 6 m away", none, "cavehome", {0.0f, 0.0f, -6.0f}, 0, false},
        {"home 6.2 m away", none, "cavehome", {0.0f, 0.0f, -6.2f}, 0, true},
        {"bed at a non-finite point", none, "bed", {NAN, 0.0f, -3.0f}, 0, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(*this);
        // Read after the arrangement, because the map edge cases move the player first.
        const glm::vec3 at = player->global_position() + c.offset;
        // In the last case x is not a number. Comparisons with such a value are false, so a rule
        // of the form "closer than the limit" would let it through; the point has to be refused
        // for itself.
        EXPECT_EQ(world->valid_placement(c.id, at, c.rotation), c.valid);
    }
}

TEST_F(ConstructionTest, SelectRecipeWrapsBothWays) {
    const auto count = static_cast<int64_t>(game->data["recipes"].size());
    // The third case expects index 3, which exists only if there are more than three recipes.
    ASSERT_GT(count, 3);
    struct Case {
        int64_t index;
        int64_t selected;
    };
    // Worked with 10 recipes: -1 gives 9, 10 gives 0, 23 gives 3 and -11 gives 9. The % operator
    // of C++ keeps the sign of a negative index, so a plain remainder would give -1 for the first
    // and last of these.
    for (const Case& c : std::vector<Case>{{-1, count - 1}, {count, 0}, {2 * count + 3, 3}, {-count - 1, count - 1}}) {
        const int before = changes;
        world->select_recipe(c.index);
        EXPECT_EQ(world->recipe_index, c.selected) << c.index;
        EXPECT_EQ(changes, before + 1);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The preview

TEST_F(ConstructionTest, ThePreviewSnapsToItsGridAheadOfThePlayer) {
    struct Case {
        const char* id;
        float yaw;
        double grid;
        // Distance in metres from the player to the point aimed at, before snapping. It grows with
        // the size of the piece.
        double reach;
    };
    for (const Case& c : std::vector<Case>{{"bed", 0.3f, 0.25, 2.5},
                                           {"tower", 0.3f, 1.5, 4.6},
                                           {"cavehome", 1.1f, 1.5, 7.5},
                                           {"villa", 1.1f, 1.5, 11.0}}) {
        SCOPED_TRACE(c.id);
        stand(home_spot, c.yaw);
        build(c.id);
        ASSERT_NE(world->ghost.get(), nullptr);
        const glm::vec3 p = world->build_position;
        // std::remainder gives the signed distance to the nearest multiple of the grid, so a value
        // a hair below a grid line reads as almost 0. A plain modulo would read it as almost a
        // whole step.
        EXPECT_NEAR(std::remainder(p.x, c.grid), 0.0, 1e-4);
        EXPECT_NEAR(std::remainder(p.z, c.grid), 0.0, 1e-4);
        // For the bed at yaw 0.3 the aim is x = 5 - 2.5 × 0.2955 = 4.26 and z = 10 - 2.5 × 0.9553
        // = 7.61. The nearest lines of the 0.25 grid are 4.25 and 7.5, both within the half step
        // of 0.125 allowed below.
        const glm::vec3 aim = home_spot + glm::vec3(-std::sin(c.yaw), 0.0f, -std::cos(c.yaw)) * float(c.reach);
        EXPECT_LE(std::abs(p.x - aim.x), c.grid / 2.0 + 1e-4);
        EXPECT_LE(std::abs(p.z - aim.z), c.grid / 2.0 + 1e-4);
        const double ground = QNTerrain::surface_height(tree.service<QNTerrainState>(), p.x, p.z);
        // The height comes from the terrain under the snapped point, not under the player, plus a
        // lift of 6 cm.
        EXPECT_NEAR(p.y, ground + 0.06, 1e-4);
        EXPECT_EQ(world->ghost->position(), p);
        // The player's yaw moves the ghost but does not turn it; only the build rotation does.
        EXPECT_NEAR(world->ghost->rotation().y, 0.0f, 1e-6);
    }
}

TEST_F(ConstructionTest, SmallPiecesStandOnTheFloorUnderThem) {
    // A floor 1.2 m up under the player's aim: the bed stands on it, 4 cm above.
    QNVisual::collider(world->zone.get(), home_spot + glm::vec3(0.0f, 1.1f, -2.5f), {6.0f, 0.2f, 6.0f});
    // The floor is centred at 1.1 m and 0.2 m thick, so its top is at 1.2 m and the bed is
    // expected at 1.24. The player is raised to just above the same floor.
    stand(home_spot + glm::vec3(0.0f, 1.3f, 0.0f), 0.0f);
    build("bed");
    EXPECT_NEAR(world->build_position.y, 1.24f, 1e-4);
    // The tower's aim, 4.6 m ahead and snapped to z = 6, still lies over this floor, which reaches
    // from z = 4.5 to 10.5. Its height of 0.06 therefore shows that the floor is ignored, not
    // missed.
    build("tower");
    EXPECT_NEAR(world->build_position.y, 0.06f, 1e-4) << "other pieces keep to the terrain";
}

TEST_F(ConstructionTest, AStoreyPieceWithNoRowToPlaceHidesItsGhost) {
    // Away from any floor a stair still shows where it would stand, refused; a full roof has no plan to show.
    const struct {
        const char* id;
        bool shown;
    } cases[] = {{"stairs_upper", true}, {"roof_full", false}, {"v31_stairs_turn", true}};
    for (const auto& [id, shown] : cases) {
        // Starts each case from a ghost that is shown and valid, so a hidden or refused ghost must
        // be the work of the second build() and not left over from the case before.
        build("tower");
        ASSERT_TRUE(world->build_valid);
        build(id);
        ASSERT_NE(world->ghost.get(), nullptr) << id;
        EXPECT_EQ(world->ghost->is_visible(), shown) << id;
        EXPECT_FALSE(world->build_valid) << id;
        world->place_building();
        EXPECT_TRUE(world->structures.empty()) << id;
    }
}

TEST_F(ConstructionTest, TheGhostIsTintedByValidityAndTurnsWithTheRotation) {
    build("tower");
    // The box hangs one level further down, so the tint has to reach all the way into the ghost
    // and not just its direct children.
    auto* inner = world->ghost->add_new<engine::Node3D>();
    auto* mesh = QNVisual::box(inner, {}, glm::vec3(1.0f), engine::Color::hex("ffffff"));
    // The box was added after build() had refreshed the ghost, so another update is needed to tint
    // it.
    world->update_ghost();
    EXPECT_TRUE(world->build_valid);
    EXPECT_EQ(mesh->material_override, QNVisual::mat(engine::Color::hex("63dfba"), 0.2f, 0.40f));
    inventory()["wood"] = 0;
    world->update_ghost();
    EXPECT_FALSE(world->build_valid) << "not affordable";
    EXPECT_EQ(mesh->material_override, QNVisual::mat(engine::Color::hex("ed6c69"), 0.2f, 0.40f));
    world->rotate_building();
    // No update_ghost call comes between the two lines: rotate_building itself has to turn the
    // ghost, by a quarter turn for each step.
    EXPECT_NEAR(world->ghost->rotation().y, 1.5707964f, 1e-5) << "turned at once";
}

// ---------------------------------------------------------------------------------------------------------
// Placing

TEST_F(ConstructionTest, PlacingSoloPaysSavesAndRecordsTheRow) {
    struct Case {
        bool skilled;
        int64_t wood_paid;
        int64_t stone_paid;
        double cooldown;
    };
    // The build skill takes a quarter off: 24 wood becomes 18, and 10 stone becomes 7.5, which is
    // paid as 8. It also shortens the wait before the next piece from 0.65 to 0.25.
    for (const Case& c : std::vector<Case>{{false, 24, 10, 0.65}, {true, 18, 8, 0.25}}) {
        SCOPED_TRACE(c.skilled);
        game->state["skills"] = c.skilled ? Variant::array({"build"}) : Variant::array();
        rows() = Variant::array();
        world->structures.clear();
        // The first pass sets this flag. Without erasing it, the check in the second pass would
        // succeed even if placing had not set it again.
        records::object_at(game->state, "flags").erase("tower");
        build("tower");
        world->place_building();
        ASSERT_EQ(world->structures.size(), 1u) << last_notice();
        EXPECT_EQ(held("wood"), 500 - c.wood_paid);
        EXPECT_EQ(held("stone"), 500 - c.stone_paid);
        ASSERT_EQ(rows().size(), 1u);
        const Variant& r = rows()[0];
        EXPECT_EQ(r["id"], "tower");
        EXPECT_EQ(r["era"], 0);
        EXPECT_EQ(engine::to_vec3(r["pos"]), world->build_position);
        EXPECT_EQ(r["rotation"], 0);
        // The row keeps the price really paid, with the skill counted in, and removing a piece
        // gives back what its row says. A row with the full price would hand a skilled player more
        // than was spent.
        EXPECT_EQ(r["cost"], (Variant{{"wood", c.wood_paid}, {"stone", c.stone_paid}}));
        EXPECT_TRUE(engine::text_field(r, "uid").starts_with("build_")) << r["uid"];
        EXPECT_EQ(r["hp"], 300.0);
        EXPECT_EQ(r["max_hp"], 300.0);
        EXPECT_EQ(r["v29_height"], true);
        // The world's copy of the row has to equal the saved one field by field, with the uid and
        // hit points already filled in.
        EXPECT_EQ(world->structures[0].data, r);
        EXPECT_TRUE(engine::bool_field(game->state["flags"], "tower"));
        EXPECT_DOUBLE_EQ(world->build_cooldown, c.cooldown);
        world->place_building();
        EXPECT_EQ(world->structures.size(), 1u) << "cooling down";
        EXPECT_TRUE(game->save_requested());
    }
}

TEST_F(ConstructionTest, TheFoundationAfterTheWallMovesTheStoryOn) {
    game->state["stage"] = 1;
    // The wall's flag is set beforehand, so the foundation is the second of the two pieces. The
    // story has to move on whichever of them comes last.
    records::object_at(game->state, "flags")["wall"] = true;
    build("foundation");
    world->place_building();
    EXPECT_EQ(engine::int_field(game->state, "stage"), 2);
}

TEST_F(ConstructionTest, AnInvalidPreviewIsRefusedWithAMessage) {
    build("tower");
    // The wood goes after build() has already judged the preview valid. The refusal shows that
    // place_building judges again and does not rely on that earlier result.
    inventory()["wood"] = 0;
    world->place_building();
    EXPECT_EQ(last_notice(), "Loc ocupat sau resurse insuficiente. Mută previzualizarea.");
    EXPECT_TRUE(world->structures.empty());
}

TEST_F(ConstructionTest, SoloUidsStayUniqueAcrossRuns) {
    // A save from a longer run: its stamps are beyond this run's clock.
    struct Case {
        std::vector<std::string> uids;
        // The highest stamp among the rows of the case; the new uid has to carry a greater one.
        int64_t above;
    };
    // A uid reads build_, a stamp, then the number of rows before placing. With stamps 5000000 and
    // 9000000 in the save, the new one must be above 9000000 and end in _2. The stamp of the v21
    // row counts too, so the prefix makes no difference.
    for (const Case& c :
         std::vector<Case>{{{}, -1}, {{"build_5000000_0"}, 5000000}, {{"build_5000000_0", "v21_9000000_1"}, 9000000}}) {
        rows() = Variant::array();
        world->structures.clear();
        for (size_t i = 0; i < c.uids.size(); ++i) {
            Variant r = row("wall", {200.0f, 0.0f, static_cast<float>(i * 5)});
            r["uid"] = c.uids[i];
            rows().push_back(r);
        }
        // The clock moves by a single millisecond, far below the saved stamps, so a uid taken from
        // the clock alone would fail the check.
        clock->advance_usec(1000);
        build("tower");
        world->place_building();
        ASSERT_EQ(rows().size(), c.uids.size() + 1);
        const std::string uid = engine::text_field(rows().back(), "uid");
        long long first = 0;
        long long second = 0;
        ASSERT_EQ(std::sscanf(uid.c_str(), "build_%lld_%lld", &first, &second), 2) << uid;
        EXPECT_GT(first, c.above) << uid;
        EXPECT_EQ(second, static_cast<long long>(c.uids.size())) << uid;
        for (size_t i = 0; i < c.uids.size(); ++i) {
            EXPECT_NE(uid, c.uids[i]);
        }
    }
}

TEST_F(ConstructionTest, ANewUidSkipsWhatARemovedHomeLeftBehind) {
    struct Case {
        const char* name;
        const char* section;
        // Added to the uid to form the key left behind: a home's door state is kept under the uid
        // followed by _door, the others under the uid itself.
        const char* suffix;
    };
    for (const Case& c : std::vector<Case>{{"nothing left", "", ""},
                                           {"door flag", "flags", ""},
                                           {"home door state", "flags", "_door"},
                                           {"store", "storage", ""},
                                           {"raid count", "raids", ""}}) {
        SCOPED_TRACE(c.name);
        rows() = Variant::array();
        world->structures.clear();
        // Empties all three sections in every case, so only the entry planted below can make the
        // expected uid unavailable.
        for (const char* section : {"flags", "storage", "raids"}) {
            game->state[section] = Variant::object();
        }
        clock->advance_usec(5000);
        // With no rows the stamp is this run's clock.
        const std::string fresh = "build_" + std::to_string(tree.clock().ticks_msec()) + "_0";
        if (*c.section != '\0') {
            // Plants something under the uid that would come next. If the new piece took that uid,
            // it would inherit the old door state, store or raid count. The value is a plain true
            // even for a store, so the key being there is what counts.
            records::object_at(game->state, c.section)[fresh + c.suffix] = true;
        }
        build("tower");
        world->place_building();
        ASSERT_EQ(rows().size(), 1u);
        const std::string uid = engine::text_field(rows()[0], "uid");
        // The case with nothing left proves that the uid was predicted correctly. Without it the
        // other cases could pass just because the guess was wrong.
        if (*c.section == '\0') {
            EXPECT_EQ(uid, fresh);
        } else {
            EXPECT_NE(uid, fresh);
        }
    }
}

class OnlineConstruction : public ConstructionTest {
protected:
    void go_online() {
        auto* network = tree.find<V7Network>();
        // A port found free can be taken by another program before the server binds it, so hosting
        // is tried up to five times, each time on a new port.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            const int port = testing_env::free_udp_port();
            ASSERT_GT(port, 0);
            // The variable is set only for this pass of the loop and is put back when the pass
            // ends.
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(port));
            network->host_game(false);
        }
        ASSERT_TRUE(network->active());
        // Set by hand, because no profile exchange is waited for in these tests.
        tree.find<V9World>()->profile_ready = true;
    }
};

TEST_F(OnlineConstruction, PlacingSendsOneBuildRequestAndBuildsNothing) {
    build("tower");
    // An ASSERT inside a helper only leaves the helper. The wrapper makes the test stop here if
    // hosting failed.
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    world->place_building();
    ASSERT_EQ(ledger->sent.size(), 1u);
    EXPECT_EQ(ledger->sent[0].kind, "build");
    EXPECT_EQ(
        ledger->sent[0].data,
        (Variant{{"id", "tower"}, {"era", 0}, {"pos", engine::from_vec3(world->build_position)}, {"rotation", 0}}));
    // Online the client changes nothing by itself: no piece, no row and no payment. Only the
    // cooldown starts, as it does solo.
    EXPECT_TRUE(world->structures.empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(held("wood"), 500);
    EXPECT_DOUBLE_EQ(world->build_cooldown, 0.65);

    // With the cooldown cleared, the request still waiting for its answer is the one thing left to
    // hold back a second one.
    world->build_cooldown = 0.0;
    world->place_building();
    EXPECT_EQ(ledger->sent.size(), 1u) << "one request waits at a time";
}

TEST_F(OnlineConstruction, RemovingAndRepairingOnlineAskTheServer) {
    Variant r = row("tower", ahead(3.0f));
    r["hp"] = 100.0;
    stored(r);
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    EXPECT_TRUE(world->repair_nearest());
    // Settles the repair request. Since only one request may wait at a time, the removal below
    // would otherwise not be sent.
    ledger->confirm_pending(engine::int_field(ledger->pending, "seq")); // its profile arrived
    world->remove_building();
    ASSERT_EQ(ledger->sent.size(), 2u);
    EXPECT_EQ(ledger->sent[0].kind, "repair");
    EXPECT_EQ(ledger->sent[0].data, (Variant{{"uid", r["uid"]}}));
    EXPECT_EQ(ledger->sent[1].kind, "remove");
    EXPECT_EQ(ledger->sent[1].data, (Variant{{"uid", r["uid"]}}));
    EXPECT_EQ(world->structures.size(), 1u);
    world->damage_structure(r["uid"], 50.0);
    EXPECT_EQ(world->structures[0].data["hp"], 100.0) << "damage is the server's";
}

// ---------------------------------------------------------------------------------------------------------
// Removing, damage and repair

TEST_F(ConstructionTest, RemovingAChestGivesBackItsStoreAndItsCost) {
    // Starting from nothing makes the sums plain: 2 wood from the store and 6 from the cost give
    // 8, and the 3 gold come from the store alone.
    inventory()["wood"] = 0;
    inventory()["gold"] = 0;
    Variant chest = row("chest", ahead(3.0f));
    chest["cost"] = Variant{{"wood", 6}};
    stored(chest);
    const std::string uid = chest["uid"];
    records::object_at(game->state, "storage")[uid] = Variant{{"gold", 3}, {"wood", 2}};
    ASSERT_EQ(world->interactables.size(), 1u);
    EXPECT_EQ(world->interactables[0].data, (Variant{{"type", "chest"}, {"id", uid}, {"text", "Deschide lada"}}));

    world->remove_building();
    EXPECT_EQ(held("gold"), 3);
    EXPECT_EQ(held("wood"), 8);
    // The store has to go with the chest, or its contents would stay in the save after being
    // handed back.
    EXPECT_FALSE(engine::has_field(game->state["storage"], uid));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(world->structures.empty());
    EXPECT_TRUE(world->interactables.empty());
    EXPECT_EQ(last_notice(), REMOVED);
    EXPECT_TRUE(game->save_requested());
}

TEST_F(ConstructionTest, RemovingReachesJustUnderSixMetres) {
    struct Case {
        float distance;
        bool removed;
    };
    // The limit itself is out of reach: exactly 6 m is refused, 5.9 m is accepted.
    for (const Case& c : std::vector<Case>{{6.0f, false}, {5.9f, true}}) {
        rows() = Variant::array();
        world->structures.clear();
        stored(row("tower", ahead(c.distance)));
        world->remove_building();
        EXPECT_EQ(world->structures.empty(), c.removed) << c.distance;
        EXPECT_EQ(last_notice(), c.removed ? REMOVED : NOTHING_TO_REMOVE) << c.distance;
    }
}

TEST_F(ConstructionTest, EighteenAHitShowsTheHitPointsAndTheSeventeenthDestroys) {
    const Variant home = row("lodge", ahead(4.0f));
    stored(home);
    const std::string uid = home["uid"];
    // 300 hit points last 16 hits of 18: 300 - 288 = 12. The seventeenth would leave -6, which is
    // shown as 0.
    world->damage_structure(uid, 18.0);
    ASSERT_EQ(testing_env::floating_texts(*world).size(), 1u);
    EXPECT_EQ(testing_env::floating_texts(*world)[0].text, "LOCUINȚĂ 282 / 300");
    EXPECT_EQ(testing_env::floating_texts(*world)[0].pos, ahead(4.0f) + glm::vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ((*saved(uid))["hp"], 282.0) << "the save's row keeps in step";
    for (int hit = 2; hit <= 16; ++hit) {
        world->damage_structure(uid, 18.0);
    }
    ASSERT_NE(entry(uid), nullptr);
    EXPECT_EQ(testing_env::floating_texts(*world).back().text, "LOCUINȚĂ 12 / 300");
    world->damage_structure(uid, 18.0);
    EXPECT_EQ(testing_env::floating_texts(*world).back().text, "LOCUINȚĂ 0 / 300");
    // The piece has to go from the world and from the save. A row left behind would bring the
    // building back at the next load.
    EXPECT_EQ(entry(uid), nullptr);
    EXPECT_EQ(saved(uid), nullptr);
    EXPECT_EQ(last_notice(), DESTROYED);
}

TEST_F(ConstructionTest, RepairCostsWoodAndStoneBySkill) {
    struct Case {
        const char* skill;
        int64_t wood;
        int64_t stone;
        bool repaired;
        const char* notice;
    };
    // Without the skill a repair costs 4 wood and 3 stone, with it 3 and 2. Each failing case is
    // short of one material by a single unit, and the notice names the price for that player.
    for (const Case& c : std::vector<Case>{{"", 4, 3, true, "Construcție reparată."},
                                           {"", 3, 3, false, "Repair: 4 wood and 3 stone."},
                                           {"siege_master", 3, 2, true, "Construcție reparată."},
                                           {"siege_master", 3, 1, false, "Repair: 3 wood and 2 stone."}}) {
        SCOPED_TRACE(std::string(c.skill) + " " + std::to_string(c.wood) + "/" + std::to_string(c.stone));
        rows() = Variant::array();
        world->structures.clear();
        game->state["skills"] = Variant::array({c.skill});
        inventory()["wood"] = c.wood;
        inventory()["stone"] = c.stone;
        Variant r = row("tower", ahead(5.0f));
        // Only hp is given. The missing max_hp is completed to 300, which is the value a repair
        // brings the piece back to.
        r["hp"] = 120.0;
        stored(r);
        EXPECT_EQ(world->repair_nearest(), c.repaired);
        EXPECT_EQ(last_notice(), c.notice);
        // The player holds exactly the price, so a repair leaves 0. A refused repair must take
        // nothing, not even the material there was enough of.
        EXPECT_EQ(held("wood"), c.repaired ? 0 : c.wood);
        EXPECT_EQ(held("stone"), c.repaired ? 0 : c.stone);
        EXPECT_EQ(world->structures[0].data["hp"], c.repaired ? 300.0 : 120.0);
        EXPECT_EQ((*saved(r["uid"]))["hp"], c.repaired ? 300.0 : 120.0);
    }
}

TEST_F(ConstructionTest, OfTwoDamagedPiecesTheFirstPlacedIsRepaired) {
    // The far tower is 8.5 m away and the other about 4.5 m, the root of 4² + 2². Both are in
    // range, and the far one is repaired because it was stored first: repair_nearest goes by the
    // order of the pieces, not by distance.
    Variant far = row("tower", ahead(8.5f));
    far["hp"] = 100.0;
    Variant near = row("tower", ahead(2.0f) + glm::vec3(4.0f, 0.0f, 0.0f));
    near["hp"] = 100.0;
    stored(far);
    stored(near);
    inventory()["wood"] = 10;
    inventory()["stone"] = 10;
    EXPECT_TRUE(world->repair_nearest());
    EXPECT_EQ(entry(far["uid"])->data["hp"], 300.0);
    EXPECT_EQ(entry(near["uid"])->data["hp"], 100.0);

    rows() = Variant::array();
    world->structures.clear();
    stored(row("tower", ahead(2.0f)));
    EXPECT_FALSE(world->repair_nearest()) << "nothing damaged";
    EXPECT_EQ(last_notice(), "Apropie-te de o construcție deteriorată.");
}

// ---------------------------------------------------------------------------------------------------------
// Build mode

TEST_F(ConstructionTest, BuildModeTogglesWithItsGhostUnlessAGuardHolds) {
    world->recipe_index = recipe("tower");
    world->toggle_building();
    EXPECT_TRUE(world->building);
    EXPECT_NE(world->ghost.get(), nullptr);
    EXPECT_EQ(changes, 1);
    world->toggle_building();
    EXPECT_FALSE(world->building);
    EXPECT_EQ(world->ghost.get(), nullptr);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Lifts the guard again, so that each one is tested alone.
        std::function<void()> undo;
        const char* notice;
    };
    auto* escape = tree.find<V30Escape>();
    if (escape == nullptr) {
        escape = tree.add_autoload(std::make_unique<V30Escape>());
    }
    auto* arena = tree.find<V10Arena>();
    // The first two guards explain themselves with a notice; pausing and the arena refuse without
    // a word.
    const std::vector<Case> cases = {
        {"nexus", [&] { world->map_key = "nexus"; }, [&] { world->map_key = "world"; },
         "Construcțiile personale se amplasează în epoci."},
        {"course", [&] { escape->active = true; }, [&] { escape->active = false; },
         "Construcția este disponibilă după ieșirea din OBBY."},
        {"paused", [&] { game->paused = true; }, [&] { game->paused = false; }, ""},
        {"arena", [&] { arena->local_active = true; }, [&] { arena->local_active = false; }, ""},
    };
    for (const Case& c : cases) {
        // Cleared for every case, or the notice of an earlier guard would be taken for one sent by
        // a silent guard.
        notices.clear();
        c.arrange();
        world->toggle_building();
        EXPECT_FALSE(world->building) << c.name;
        EXPECT_EQ(last_notice(), c.notice) << c.name;
        c.undo();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Stored rows

TEST_F(ConstructionTest, ABedAndAClosedOrOpenDoorGetTheirInteractionsAndLeafState) {
    const Variant bed = row("bed", ahead(3.0f));
    stored(bed);
    ASSERT_EQ(world->interactables.size(), 1u);
    EXPECT_EQ(world->interactables[0].data, (Variant{{"type", "rest"}, {"id", bed["uid"]}, {"text", "Odihnește-te"}}));

    for (const bool open : {false, true}) {
        // The two doors stand at different distances because row() makes the uid from the
        // position. At one spot they would share a uid, and with it the flag.
        Variant door = row("door", ahead(open ? 10.0f : 14.0f));
        // A door's open state is a flag under its uid. It has to be set before add_structure,
        // which gives the leaf its starting angle from it.
        records::object_at(game->state, "flags")[door["uid"].get<std::string>()] = open;
        rows().push_back(door);
        world->add_structure(door);
        const StructureEntry* e = entry(door["uid"]);
        ASSERT_NE(e, nullptr);
        engine::Node3D* leaf = dynamic_cast<engine::Node3D*>(e->node->find_child("DoorLeaf", true));
        ASSERT_NE(leaf, nullptr) << "the furniture kit's door has its leaf";
        EXPECT_EQ(e->node->get_meta("door_open"), open);
        EXPECT_NEAR(leaf->rotation().y, open ? 1.5707964f : 0.0f, 1e-5);
    }
}

TEST_F(ConstructionTest, BadRowsNeverCrashAndUnbuildableOnesStayInTheSave) {
    struct Case {
        const char* name;
        Variant row;
        bool built;
    };
    const Variant pos = engine::from_vec3(ahead(20.0f));
    // A roof is limited by side and by area: 13 by 1 fails on its side alone, 9 by 9 fails with
    // 81, and 6 by 12 passes with 72. A bad position or roof size prevents building, while an
    // unknown id, an odd rotation or fields of the wrong type still give a piece.
    const std::vector<Case> cases = {
        {"not a map", Variant::array({1, 2}), false},
        {"no position", Variant{{"id", "wall"}, {"uid", "a"}}, false},
        {"two numbers", Variant{{"id", "wall"}, {"uid", "b"}, {"pos", Variant::array({1.0, 2.0})}}, false},
        {"text in the position", Variant{{"id", "wall"}, {"uid", "c"}, {"pos", Variant::array({1.0, "x", 2.0})}},
         false},
        {"huge position", Variant{{"id", "wall"}, {"uid", "d"}, {"pos", Variant::array({1e300, 0.0, 0.0})}}, false},
        {"roof 13 wide", Variant{{"id", "roof_full"}, {"uid", "e"}, {"pos", pos}, {"width", 13}, {"length", 1}}, false},
        {"roof 9 by 9", Variant{{"id", "roof_full"}, {"uid", "f"}, {"pos", pos}, {"width", 9}, {"length", 9}}, false},
        {"roof without size", Variant{{"id", "roof_full"}, {"uid", "g"}, {"pos", pos}}, false},
        {"roof 6 by 12", Variant{{"id", "roof_full"}, {"uid", "h"}, {"pos", pos}, {"width", 6}, {"length", 12}}, true},
        {"unknown id, odd rotation", Variant{{"id", "spaceship"}, {"uid", "i"}, {"pos", pos}, {"rotation", -7}}, true},
        {"wrong types", Variant{{"id", 5}, {"uid", 7}, {"pos", pos}, {"rotation", "x"}, {"hp", "full"}}, true},
    };
    for (const Case& c : cases) {
        rows() = Variant::array({c.row});
        world->structures.clear();
        world->add_structure(c.row);
        EXPECT_EQ(world->structures.size(), c.built ? 1u : 0u) << c.name;
        // The row stays whether it was built or not, so loading a save does not delete what could
        // not be shown.
        EXPECT_EQ(rows().size(), 1u) << c.name;
    }
}

TEST_F(ConstructionTest, ARowIsCompletedInTheWorldAndInTheSave) {
    struct Case {
        const char* name;
        // Null stands for a row without the two hit point fields.
        Variant hp;
        double read;
    };
    const Variant pos = engine::from_vec3(ahead(20.0f));
    // Only finite numbers are kept. Missing values, text, infinity and not-a-number are all read
    // as 300, while a damaged piece keeps its 42.
    for (const Case& c : std::vector<Case>{{"none", nullptr, 300.0},
                                           {"text", "x", 300.0},
                                           {"infinite", std::numeric_limits<double>::infinity(), 300.0},
                                           {"not a number", std::nan(""), 300.0},
                                           {"damaged", 42.0, 42.0}}) {
        Variant r{{"id", "wall"}, {"era", 0}, {"pos", pos}, {"rotation", 1}};
        if (!c.hp.is_null()) {
            r["hp"] = c.hp;
            r["max_hp"] = c.hp;
        }
        rows() = Variant::array({r});
        world->structures.clear();
        world->add_structure(r);
        ASSERT_EQ(world->structures.size(), 1u) << c.name;
        const Variant& built = world->structures[0].data;
        // A row without a uid gets one from its own era, position and id. The same row therefore
        // gets the same uid however often it is loaded, and anything stored under that uid stays
        // attached.
        const std::string uid = "0_" + engine::to_json(pos) + "_wall";
        EXPECT_EQ(built["uid"], uid) << c.name;
        EXPECT_EQ(built["hp"], c.read) << c.name;
        EXPECT_EQ(built["max_hp"], c.read) << c.name;
        EXPECT_EQ(rows()[0]["uid"], uid) << c.name;
        EXPECT_EQ(rows()[0]["hp"], c.read) << c.name;
    }
}

TEST_F(ConstructionTest, LoadingAnEraLeavesBuildModeAndBuildsTheErasRows) {
    build("tower");
    ASSERT_TRUE(world->building);
    // Two rows of the era being loaded and one of the next, which must stay unbuilt.
    rows() = Variant::array({row("tower", {40.0f, 0.0f, 40.0f}), row("wall", {50.0f, 0.0f, 40.0f}),
                             Variant{{"id", "bench"}, {"era", 1}, {"pos", engine::from_vec3({60.0f, 0.0f, 40.0f})}}});
    std::optional<bool> result;
    engine::spawn(tree, world, run(world->load_era(0, 0), result));
    // The load is spread over frames, so the loop drives it until the result is there. The bound
    // of 3000 frames, 48 seconds on the clock, makes a load that hangs fail instead of running for
    // ever.
    for (int frame = 0; frame < 3000 && !result; ++frame) {
        clock->advance_usec(16000);
        if (auto* loader = tree.find<engine::SceneLoader>()) {
            // Waits for the loader's background work in each frame, so the number of frames needed
            // does not depend on the speed of the machine.
            loader->wait_for_worker();
        }
        tree.step(1.0 / 60.0);
    }
    // Fails both when the load never ended and when it ended with false.
    ASSERT_TRUE(result.has_value() && *result);
    EXPECT_FALSE(world->building);
    EXPECT_EQ(world->ghost.get(), nullptr);
    ASSERT_EQ(world->structures.size(), 2u) << "only the era's rows";
    // The pieces are built in the order of the saved rows, the order that repair_nearest then goes
    // by.
    EXPECT_EQ(world->structures[0].data["id"], "tower");
    EXPECT_EQ(world->structures[1].data["id"], "wall");
}

} // namespace
