// Modular building: where a wall or floor snaps among the placed floors, the rule that refuses a taken or blocked
// slot, whether a balcony has a floor to hang from, and the build level with its three buttons.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/v16_building.h"
#include "game/world/v18_catalog.h"
#include "game/world/v25_building.h"
#include "game/world/v31_building.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// A placed piece: its id, position and quarter turns, and whether it carries the collider a built piece has.
struct Piece {
    std::string id;
    glm::vec3 pos{0.0f};
    // Quarter turns about y, not degrees: place() multiplies by 90, so 3 becomes 270 degrees on
    // the node, while the row keeps the plain 3.
    int rotation = 0;
    // Without a collider the piece still counts as a saved slot through its row, so a case can
    // test the slot rule apart from the physical overlap test.
    bool solid = false;
};

// SetUp leaves an idle world in era 1 with no saved rows and the player 6 m from the site. A test
// then fills world->structures through place(), sets the level and the player's position, and asks
// a building rule; the rules read all three, so they must be set before the call.
class Snapping : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    // Filled by the handler connected in SetUp, in the order the notices arrive; said() reads the
    // last one.
    std::vector<std::string> notices;
    // An open flat spot, off the 3 m grid so that a snapped slot never coincides with the terrain fallback.
    glm::vec3 site{6.7f, 0.0f, 9.4f};

    void SetUp() override {
        // The base fixture makes the tree and game used below, so a fatal failure there must end
        // this set-up too instead of running on with them missing.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        // With its physics step off, the player stays where stand_at() puts it, so the distance
        // and height cases measure from exactly that point.
        world->player->set_physics_process(false);
        game->state["era"] = 1;
        game->state["structures"] = Variant::array();
        // The expected heights take the site as level ground near 0; if the terrain changed here,
        // this stops the test with a clear cause instead of a series of wrong slots.
        ASSERT_NEAR(surface(site.x, site.z), 0.0, 0.05);
        // The same 0.06 m lift over the terrain appears in the expected terrain-grid positions
        // below, so a foundation at the site stands as high as one snapped to open ground.
        site.y = static_cast<float>(surface(site.x, site.z) + 0.06);
        // Standing on the ground well away from the site.
        stand_at(site + glm::vec3(0.0f, 0.0f, 6.0f));
    }

    double surface(double x, double z) { return QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z); }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }

    // A placed structure entry as the world lists it: a node at the position and its row; with its collider when
    // the piece is solid (the piece kit's boxes for a foundation and a wall, a 0.4 m rock for anything else).
    void place(const Piece& piece) {
        auto* node = world->zone->add_new<engine::Node3D>("Piece");
        node->set_global_position(piece.pos);
        node->set_rotation({0.0f, glm::radians(90.0f * static_cast<float>(piece.rotation)), 0.0f});
        if (piece.solid) {
            // The boxes start at the piece's own origin: a foundation fills y 0 to 0.24, so its
            // collider ends exactly where a wall on it begins; a wall fills 0 to 2.5. Any other id
            // becomes a cube from 0 to 0.4, whatever it is called.
            if (piece.id == "foundation") {
                QNVisual::collider(node, {0.0f, 0.12f, 0.0f}, {3.0f, 0.24f, 3.0f});
            } else if (piece.id == "wall") {
                QNVisual::collider(node, {0.0f, 1.25f, 0.0f}, {3.0f, 2.5f, 0.28f});
            } else {
                QNVisual::collider(node, {0.0f, 0.2f, 0.0f}, {0.4f, 0.4f, 0.4f});
            }
        }
        // The row takes its era from the game state at this moment, so a case that changes the era
        // must do so before placing its pieces.
        const Variant row{{"id", piece.id},
                          {"era", engine::int_field(game->state, "era")},
                          {"pos", engine::from_vec3(piece.pos)},
                          {"rotation", piece.rotation}};
        world->structures.push_back({engine::NodeRef<engine::Node3D>(node), row});
    }
    // Frees every placed piece and rift, colliders and all.
    void clear() {
        // The node lists are gathered in full before the first removal, so taking nodes out of the
        // tree never disturbs the containers being read. The entries are dropped last, since they
        // refer to the removed nodes.
        for (std::vector<engine::Node3D*> nodes :
             {placed_nodes(world->structures), placed_nodes(world->interactables)}) {
            for (engine::Node3D* node : nodes) {
                node->get_parent()->remove_child(node);
            }
        }
        world->structures.clear();
        world->interactables.clear();
    }
    // A template because structures and interactables may hold different entry types; it needs
    // just a `node` that tests as a bool and has get(). Entries without a node are skipped, as
    // they have nothing to remove.
    template <typename Entries> static std::vector<engine::Node3D*> placed_nodes(const Entries& entries) {
        std::vector<engine::Node3D*> nodes;
        for (const auto& entry : entries) {
            if (entry.node) {
                nodes.push_back(entry.node.get());
            }
        }
        return nodes;
    }
    void place_all(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces) {
            place(p);
        }
    }
    // Writes the meta that the rules read, with no bounds check: -1 is the automatic level, 0 the
    // ground storey, and 5 the highest storey the tests expect.
    void set_level(int level) { world->set_meta(std::string(QNV31Building::LEVEL_META), level); }
    // The fallback -99 is no level that a test wants, so a meta that is missing or holds no number
    // fails the comparison instead of passing for automatic or ground.
    int64_t level() { return engine::to_int(world->get_meta(std::string(QNV31Building::LEVEL_META)), -99); }
    std::string said() { return notices.empty() ? "" : notices.back(); }
};

// Compares axis by axis to 1 mm, so a failure shows which axis is off; exact equality would break
// on the float sums in the expected positions.
void expect_near(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// ---------------------------------------------------------------------------------------------------------
// Snapping

TEST_F(Snapping, ModularPiecesTakeTheBestSlotOfTheFloorsNearTheAim) {
    const glm::vec3 f = site;
    const glm::vec3 surface_of_f = f + glm::vec3(0.0f, 0.24f, 0.0f);
    // An upper floor's row stands at the foundation's walking surface, not at its own: its walking
    // surface is 2.65 m higher, which is why a wall on it is expected at upper + 2.65.
    const glm::vec3 upper = surface_of_f;
    const glm::vec3 yard = f + glm::vec3(0.0f, 0.0f, 6.0f);
    struct Case {
        std::string name;
        std::vector<Piece> placed;
        std::string id;
        glm::vec3 aim;
        int rotation;
        // With -1 the player's height chooses between storeys; with 0 or more, the storey counted
        // from the lowest foundation does.
        int level;
        glm::vec3 player;
        glm::vec3 want;
    };
    // For a wall aimed at (0.5, 2.5) from the foundation's middle, the edges at z 1.5 and -1.5 are
    // 1.12 m and 4.03 m away, so the first wins. Turned a quarter it can take just the edges at x
    // 1.5 and -1.5, 2.69 m and 3.20 m away. With no slot, the aim is rounded to the 3 m grid:
    // (7.2, 11.9) gives (6, 12), while the expected height is sampled at the aim itself.
    const std::vector<Case> cases = {
        {"a wall 1 m beside a foundation, on its nearer edge",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         0,
         -1,
         surface_of_f + glm::vec3(0.0f, 0.0f, 4.0f),
         surface_of_f + glm::vec3(0.0f, 0.0f, 1.5f)},
        {"the far edge when aimed past it",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, -2.5f),
         0,
         -1,
         surface_of_f + glm::vec3(0.0f, 0.0f, 4.0f),
         surface_of_f + glm::vec3(0.0f, 0.0f, -1.5f)},
        {"a quarter-turned wall at the same aim, on a side edge",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         1,
         -1,
         surface_of_f + glm::vec3(0.0f, 0.0f, 4.0f),
         surface_of_f + glm::vec3(1.5f, 0.0f, 0.0f)},
        {"a wall turned three quarters, on the other side edge",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(-2.5f, 0.0f, 0.5f),
         3,
         -1,
         surface_of_f + glm::vec3(0.0f, 0.0f, 4.0f),
         surface_of_f + glm::vec3(-1.5f, 0.0f, 0.0f)},
        {"a foundation 2 m beside another, on the neighbouring cell",
         {{"foundation", f}},
         "foundation",
         f + glm::vec3(2.0f, 0.0f, 0.0f),
         0,
         -1,
         yard,
         f + glm::vec3(3.0f, 0.0f, 0.0f)},
        {"a foundation more than 6 m from every floor, on the terrain grid",
         {{"foundation", f}},
         "foundation",
         f + glm::vec3(0.0f, 0.0f, 10.0f),
         0,
         -1,
         yard,
         {6.0f, static_cast<float>(surface(f.x, f.z + 10.0) + 0.06), 18.0f}},
        {"a wall beside a wall and nothing else, on the terrain grid",
         {{"wall", surface_of_f + glm::vec3(0.0f, 0.0f, 1.5f)}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         0,
         -1,
         yard,
         {6.0f, static_cast<float>(surface(f.x + 0.5, f.z + 2.5) + 0.06), 12.0f}},
        {"an upper floor over a foundation, 0.24 above its row",
         {{"foundation", f}},
         "floor_upper",
         f + glm::vec3(0.5f, 0.0f, 0.4f),
         0,
         -1,
         yard,
         upper},
        {"a roof over a foundation's cell",
         {{"foundation", f}},
         "roof",
         f + glm::vec3(-0.7f, 0.0f, 0.2f),
         0,
         -1,
         yard,
         upper},
        {"a balcony one cell out in front of a foundation, its top level with the floor",
         {{"foundation", f}},
         "v25_balcony",
         f + glm::vec3(0.3f, 0.0f, -2.6f),
         0,
         -1,
         yard,
         f + glm::vec3(0.0f, 0.0f, -3.0f)},
        {"a balcony turned a quarter faces -x",
         {{"foundation", f}},
         "v25_balcony",
         f + glm::vec3(-2.6f, 0.0f, 0.3f),
         1,
         -1,
         yard,
         f + glm::vec3(-3.0f, 0.0f, 0.0f)},
        {"of two edges in one place, the one nearer the player's height",
         {{"foundation", f}, {"foundation", f + glm::vec3(3.0f, 1.0f, 0.0f)}},
         "wall",
         f + glm::vec3(1.4f, 0.0f, 0.3f),
         1,
         -1,
         surface_of_f + glm::vec3(3.0f, 1.0f, 0.0f),
         surface_of_f + glm::vec3(1.5f, 1.0f, 0.0f)},
        {"of two balcony slots as near, the one whose top is level with the player's floor",
         {{"foundation", f}, {"foundation", f + glm::vec3(3.0f, 0.24f, 0.0f)}},
         "v25_balcony",
         f + glm::vec3(1.5f, 0.0f, -3.0f),
         0,
         -1,
         surface_of_f,
         f + glm::vec3(0.0f, 0.0f, -3.0f)},
        {"from the yard at the automatic level, the foundation's edge",
         {{"foundation", f}, {"floor_upper", upper}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         0,
         -1,
         yard,
         surface_of_f + glm::vec3(0.0f, 0.0f, 1.5f)},
        {"from the yard at level 1, the upper floor's edge",
         {{"foundation", f}, {"floor_upper", upper}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         0,
         1,
         yard,
         upper + glm::vec3(0.0f, 2.65f, 1.5f)},
        {"at level 1, a foundation's edge right at the aim lies outside the storey's heights",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(0.2f, 0.0f, 1.5f),
         0,
         1,
         yard,
         {6.0f, static_cast<float>(surface(f.x + 0.2, f.z + 1.5) + 0.06), 12.0f}},
        {"at level 1 with no upper floor, nothing offers a slot",
         {{"foundation", f}},
         "wall",
         f + glm::vec3(0.5f, 0.0f, 2.5f),
         0,
         1,
         yard,
         {6.0f, static_cast<float>(surface(f.x + 0.5, f.z + 2.5) + 0.06), 12.0f}},
    };
    for (const Case& c : cases) {
        // Pieces left from the case before would offer slots of their own, so each case starts
        // from an empty world.
        clear();
        place_all(c.placed);
        set_level(c.level);
        stand_at(c.player);
        expect_near(QNV16Building::snap(*world, c.id, c.aim, c.rotation), c.want, c.name);
    }
}

// A foundation is in reach so that the search has a slot to weigh: distances from NaN compare
// false with everything, and the aim must come back rather than an arbitrary slot or grid cell.
TEST_F(Snapping, AnAimThatIsNotANumberStaysAsItIs) {
    place({"foundation", site});
    const glm::vec3 lost{NAN, 0.0f, 1.0f};
    // NaN differs even from itself, so an equality check could never pass here.
    EXPECT_TRUE(std::isnan(QNV16Building::snap(*world, "wall", lost, 0).x));
}

// ---------------------------------------------------------------------------------------------------------
// The modular placement rule

TEST_F(Snapping, TheModularRuleRefusesTakenBlockedAndForbiddenSlots) {
    const glm::vec3 f = site;
    // The middle of the foundation's +z edge at the height of its walking surface, the same slot
    // that snapping gives a wall there.
    const glm::vec3 edge = f + glm::vec3(0.0f, 0.24f, 1.5f);
    struct Case {
        std::string name;
        std::vector<Piece> placed;
        std::string id;
        glm::vec3 pos;
        int rotation;
        bool ok;
        int era = 1;
        // How many rows the saved state already holds; they have no nodes and no position, so they
        // count towards the limit without taking a slot.
        size_t rows = 0;
        std::optional<glm::vec3> rift = std::nullopt;
        // More than 20 m from the site, so the distance to the player decides nothing unless a
        // case moves the player.
        glm::vec3 player{0.0f, 1.0f, 30.0f};
    };
    // The two distances are measured differently. A player 1.1 m aside and 2 m up is about 2.3 m
    // away in a straight line and still blocks the wall, so height does not count; the rift
    // offsets are purely vertical, 3.9 m refused and 4.1 m allowed, so there it does. The rock 0.3
    // m behind fills z 0.1 to 0.5 from the edge: the wall's test box stays short of 0.1 and the
    // bunker's goes past it.
    const std::vector<Case> cases = {
        {"a wall on a free edge", {{"wall", edge}}, "wall", edge - glm::vec3(0.0f, 0.0f, 3.0f), 0, true},
        {"a second wall in a taken slot", {{"wall", edge}}, "wall", edge + glm::vec3(0.2f, 0.1f, 0.0f), 0, false},
        {"a wall 0.3 m along the slot", {{"wall", edge}}, "wall", edge + glm::vec3(0.3f, 0.0f, 0.0f), 0, true},
        {"a wall 0.45 m above the slot", {{"wall", edge}}, "wall", edge + glm::vec3(0.0f, 0.45f, 0.0f), 0, true},
        {"a window in a wall's slot", {{"wall", edge}}, "window", edge, 0, false},
        {"a floor in a wall's slot", {{"wall", edge}}, "foundation", edge, 0, true},
        {"a wall in a floor's slot", {{"foundation", edge}}, "wall", edge, 0, true},
        {"a second foundation in a taken cell",
         {{"foundation", f}},
         "foundation",
         f + glm::vec3(0.1f, 0.f, 0.f),
         0,
         false},
        {"an upper floor over a foundation (slabs 2.7 m apart)",
         {{"foundation", f}},
         "floor_upper",
         f + glm::vec3(0.0f, 0.24f, 0.0f),
         0,
         true},
        {"an upper floor level with a roof's slab",
         {{"roof", f}},
         "floor_upper",
         f + glm::vec3(0.0f, 0.1f, 0.0f),
         0,
         false},
        {"a wall on a solid foundation's edge", {{"foundation", f, 0, true}}, "wall", edge, 0, true},
        {"a foundation beside a solid one",
         {{"foundation", f, 0, true}},
         "foundation",
         f + glm::vec3(3.0f, 0, 0),
         0,
         true},
        {"a foundation into a solid wall", {{"wall", edge, 0, true}}, "foundation", edge, 0, false},
        {"a wall whose length runs into a rock",
         {{"rock", edge + glm::vec3(1.0f, 0.9f, 0.0f), 0, true}},
         "wall",
         edge,
         0,
         false},
        {"the same wall turned a quarter, clear of it",
         {{"rock", edge + glm::vec3(1.0f, 0.9f, 0.0f), 0, true}},
         "wall",
         edge,
         1,
         true},
        {"a wall over a low rock below its test box",
         {{"rock", edge - glm::vec3(0.0f, 0.2f, 0.0f), 0, true}},
         "wall",
         edge,
         0,
         true},
        {"a bunker's deeper box meets a rock 0.3 m behind",
         {{"rock", edge + glm::vec3(0.0f, 0.9f, 0.3f), 0, true}},
         "bunker",
         edge,
         0,
         false},
        {"a wall's thin box passes the same rock",
         {{"rock", edge + glm::vec3(0.0f, 0.9f, 0.3f), 0, true}},
         "wall",
         edge,
         0,
         true},
        {"a glass wall in the Medieval era", {}, "glass_wall", edge, 0, false, 1},
        {"a glass wall in the Future", {}, "glass_wall", edge, 0, true, 2},
        {"a glass floor in the Present", {}, "glass_floor", f, 0, true, 4},
        {"a glass roof in the Stone Age", {}, "glass_roof", f, 0, false, 0},
        {"a wall with 219 rows saved", {}, "wall", edge, 0, true, 1, 219},
        {"a wall with 220 rows saved", {}, "wall", edge, 0, false, 1, 220},
        {"a foundation with 220 rows saved", {}, "foundation", f, 0, false, 1, 220},
        {"beyond x 322", {}, "wall", {322.5f, edge.y, 0.0f}, 0, false},
        {"beyond z -306", {}, "foundation", {0.0f, 0.0f, -306.5f}, 0, false},
        {"a wall 1.1 m from the player", {}, "wall", edge, 0, false, 1, 0, std::nullopt, edge + glm::vec3(1.1f, 2, 0)},
        {"a wall 1.2 m from the player", {}, "wall", edge, 0, true, 1, 0, std::nullopt, edge + glm::vec3(1.2f, 2, 0)},
        {"a wall 3.9 m from a rift", {}, "wall", edge, 0, false, 1, 0, edge + glm::vec3(0.0f, 3.9f, 0.0f)},
        {"a wall 4.1 m from a rift", {}, "wall", edge, 0, true, 1, 0, edge + glm::vec3(0.0f, 4.1f, 0.0f)},
        {"a position that is not a number", {}, "wall", {NAN, 0.0f, 0.0f}, 0, false},
    };
    for (const Case& c : cases) {
        clear();
        // Set before place_all(), because the placed rows copy the era, and before valid(),
        // because glass pieces depend on it.
        game->state["era"] = c.era;
        // clear() empties the world's lists but not the saved state, so the rows of a 219 or 220
        // case would otherwise carry over into the next one.
        game->state["structures"] = Variant::array();
        for (size_t k = 0; k < c.rows; ++k) {
            // The rows belong to era 0 while those cases play in era 1: the limit of 220 counts
            // the saved rows of other eras as well.
            game->state["structures"].push_back(Variant{{"id", "wall"}, {"era", 0}});
        }
        place_all(c.placed);
        if (c.rift) {
            auto* rift = world->zone->add_new<engine::Node3D>("Rift");
            rift->set_global_position(*c.rift);
            // A rift is known by the type in its row, and its distance is taken from where it
            // stands, so the entry needs both a node and a row.
            world->interactables.push_back({engine::NodeRef<engine::Node3D>(rift), Variant{{"type", "rift"}}});
        }
        stand_at(c.player);
        EXPECT_EQ(QNV16Building::valid(*world, c.id, c.pos, c.rotation), c.ok) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Balcony support

TEST_F(Snapping, ABalconyHangsClearOfTheGroundFromAFloorBehindIt) {
    const QNTerrainState& terrain = tree.service<QNTerrainState>();
    constexpr int era = 1;
    // Heights are counted from the terrain of the row's own era, so the clearance cases hold
    // whatever that surface is at the site.
    const double ground = QNTerrain::era_surface_height(terrain, era, site.x, site.z);
    const auto balcony = [&](double above, int rotation = 0) {
        return Variant{{"id", "v25_balcony"},
                       {"era", era},
                       {"pos", Variant::array({site.x, ground + above, site.z})},
                       {"rotation", rotation}};
    };
    // A floor row whose walking surface lies `rise` above the balcony's top, one cell away along `step`.
    const auto floor = [&](const std::string& id, double above, glm::vec3 step, double rise = 0.0, int in_era = 1) {
        // Taking off the piece's own top lines up the walking surfaces rather than the rows. For a
        // top of 0.24 and `above` 1.2 the row lands at ground + 1.2, level with the balcony's row;
        // a piece with a higher top gets a correspondingly lower row.
        const double y = ground + above + 0.24 + rise - QNV16Building::top(id);
        return Variant{{"id", id}, {"era", in_era}, {"pos", Variant::array({site.x + step.x, y, site.z + step.z})}};
    };
    // An unturned balcony faces -z, so the floor it hangs from lies one cell away at +z.
    const glm::vec3 back{0.0f, 0.0f, 3.0f};
    struct Case {
        std::string name;
        Variant row;
        std::vector<Variant> rows;
        bool ok;
    };
    // Each limit is held between two cases: the clearance above the terrain between 0.9 m and 1.2
    // m, the height difference to the floor between 0.15 m and 0.2 m. Turning moves the place of
    // the floor with the balcony: +z, +x, -z, -x for 0 to 3 quarter turns.
    const std::vector<Case> cases = {
        {"1.2 m above the terrain with a foundation behind", balcony(1.2), {floor("foundation", 1.2, back)}, true},
        {"0.9 m above the terrain with a foundation behind", balcony(0.9), {floor("foundation", 0.9, back)}, false},
        {"1.2 m up with nothing behind", balcony(1.2), {}, false},
        {"1.2 m up with the foundation in front", balcony(1.2), {floor("foundation", 1.2, -back)}, false},
        {"an upper floor behind", balcony(3.0), {floor("floor_upper", 3.0, back)}, true},
        {"a glass floor behind", balcony(1.2), {floor("glass_floor", 1.2, back)}, true},
        {"another balcony behind", balcony(1.2), {floor("v25_balcony", 1.2, back)}, true},
        {"a wall behind", balcony(1.2), {floor("wall", 1.2, back)}, false},
        {"the floor 0.15 m higher", balcony(1.2), {floor("foundation", 1.2, back, 0.15)}, true},
        {"the floor 0.2 m higher", balcony(1.2), {floor("foundation", 1.2, back, 0.2)}, false},
        {"the floor 0.2 m to the side",
         balcony(1.2),
         {floor("foundation", 1.2, back + glm::vec3(0.2f, 0.0f, 0.0f))},
         false},
        {"the floor of another era", balcony(1.2), {floor("foundation", 1.2, back, 0.0, 2)}, false},
        {"turned a quarter, the floor at +x", balcony(1.2, 1), {floor("foundation", 1.2, {3.0f, 0.0f, 0.0f})}, true},
        {"turned a quarter, the floor at +z", balcony(1.2, 1), {floor("foundation", 1.2, back)}, false},
        {"turned three quarters, the floor at -x",
         balcony(1.2, 3),
         {floor("foundation", 1.2, {-3.0f, 0.0f, 0.0f})},
         true},
        {"turned twice, the floor at -z", balcony(1.2, 2), {floor("foundation", 1.2, -back)}, true},
        {"a position that is not three numbers",
         Variant{{"id", "v25_balcony"}, {"era", era}, {"pos", Variant::array({site.x, "high", site.z})}},
         {floor("foundation", 1.2, back)},
         false},
    };
    for (const Case& c : cases) {
        Variant rows = Variant::object();
        for (size_t k = 0; k < c.rows.size(); ++k) {
            // The rule takes the rows as an object keyed by uid, not a list, so each row gets a
            // key of its own.
            rows["r" + std::to_string(k)] = c.rows[k];
        }
        EXPECT_EQ(QNV25Building::supported_balcony(terrain, c.row, rows), c.ok) << c.name;
    }
    // A ledger that is null instead of an object must give false, not an error.
    EXPECT_FALSE(QNV25Building::supported_balcony(terrain, balcony(1.2), Variant()));
}

// ---------------------------------------------------------------------------------------------------------
// The build level

TEST_F(Snapping, ShiftingTheLevelStaysWithinTheStoreysAndSaysTheNewOne) {
    // The house: its lowest foundation, a higher one within 18 m and a lower one further away, which is not
    // the house the player builds on.
    const glm::vec3 lowest = site;
    // The player will stand at z + 2, so the third foundation, at z - 17, is 19 m away and must
    // not count. If it did, the reference would drop by 3 m and 2.7 m above the floor would read
    // as 5.7 m: storey 2 instead of 1, and the step up would end on 3 instead of 2.
    place_all({{"foundation", lowest},
               {"foundation", lowest + glm::vec3(6.0f, 1.5f, 0.0f)},
               {"foundation", lowest + glm::vec3(0.0f, -3.0f, -17.0f)}});
    const float floor = lowest.y + 0.24f;
    struct Case {
        std::string name;
        int level;
        int delta;
        // The player's height over the lowest foundation's walking surface; it matters just for
        // the cases that start from the automatic level.
        float above;
        int want;
    };
    // From automatic, the storey comes from height / 2.65. At 2.7 m that is 1, so up gives 2. Two
    // metres below the floor counts as storey 0, so up gives 1. Forty metres up is about storey
    // 15, and one down is still held to 5; bounding it before the step would give 4.
    const std::vector<Case> cases = {
        {"up from level 5", 5, 1, 0.0f, 5},
        {"down from level 0", 0, -1, 0.0f, 0},
        {"up from level 2", 2, 1, 0.0f, 3},
        {"up from the automatic level 2.7 m above the lowest foundation", -1, 1, 2.7f, 2},
        {"down from the automatic level on the ground storey", -1, -1, 0.0f, 0},
        {"up from the automatic level below the foundations", -1, 1, -2.0f, 1},
        {"down from the automatic level far above the house", -1, -1, 40.0f, 5},
    };
    for (const Case& c : cases) {
        set_level(c.level);
        stand_at({lowest.x, floor + c.above, lowest.z + 2.0f});
        QNV31Building::shift(*world, c.delta);
        EXPECT_EQ(level(), c.want) << c.name;
        // The notice comes even when a bound holds the level: the second case stays on 0, yet the
        // last text must change from the 5 of the first case.
        EXPECT_EQ(said(), "Construcție • ETAJ " + std::to_string(c.want)) << c.name;
    }
}

TEST_F(Snapping, TheLevelReferenceIsThePlayersHeightOrAStoreyOverTheLowestFoundation) {
    place({"foundation", site});
    const double floor = site.y + 0.24;
    // 1.7 m above the site, clearly apart from the floor's 0.24, so the cases can tell a reference
    // taken from the player from one taken from the foundation.
    const glm::vec3 player = site + glm::vec3(0.0f, 1.7f, 5.0f);
    stand_at(player);
    struct Case {
        std::string name;
        int level;
        glm::vec3 point;
        double want;
    };
    // The 18 m are measured from the point asked about, not from the player: in the last case the
    // player is 5 m from the foundation, yet the point at 18.1 m finds none and falls back to the
    // player's height. At 17.9 m level 2 gives floor + 5.3.
    const std::vector<Case> cases = {
        {"automatic", -1, site, player.y},
        {"level 0 near the house", 0, site + glm::vec3(10.0f, 0, 0), floor},
        {"level 2 near the house", 2, site + glm::vec3(0.0f, 0, 17.9f), floor + 2 * 2.65},
        {"level 2 with no foundation within 18 m", 2, site + glm::vec3(18.1f, 0, 0), player.y},
    };
    for (const Case& c : cases) {
        set_level(c.level);
        EXPECT_NEAR(QNV31Building::level_reference(*world, c.point), c.want, 1e-4) << c.name;
    }
}

TEST_F(Snapping, AutoReturnsToTheAutomaticLevel) {
    // Starting from a chosen level shows that the call itself writes -1.
    set_level(3);
    QNV31Building::automatic(*world);
    EXPECT_EQ(level(), -1);
    EXPECT_EQ(said(), "Etaj automat • după podeaua pe care stai");
}

TEST_F(Snapping, TheBuildLevelTextsHaveEnglishRows) {
    Localization* localization = engine::find<Localization>();
    ASSERT_NE(localization, nullptr);
    localization->load_catalogue();
    // The sources must match what the game says character for character, including the long minus
    // sign on the button. The first one already has its number filled in, as shift() sends it, so
    // the lookup has to answer for finished text.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Construcție • ETAJ 4", "Building • FLOOR 4"},
        {"Etaj automat • după podeaua pe care stai", "Automatic floor • follows the floor you stand on"},
        {"ETAJ −", "FLOOR −"},
        {"AUTO", "AUTO"},
        {"ETAJ +", "FLOOR +"},
    };
    for (const auto& [source, english] : rows) {
        EXPECT_EQ(localization->t(source), english) << source;
    }
}

TEST_F(Snapping, TheControlsAreThreeButtonsInARowThatChangeTheLevel) {
    tree.set_view_size({1280, 720});
    auto* ui = tree.root()->add_new<QNUI>();
    tree.step(0.016);
    auto* parent = ui->add_new<engine::VBoxContainer>();
    QNV31Building::controls(*ui, parent);
    ASSERT_EQ(parent->get_child_count(), 1);
    auto* row = dynamic_cast<engine::HBoxContainer*>(parent->get_child(0));
    ASSERT_NE(row, nullptr);
    struct Want {
        std::string text;
        glm::vec2 size;
        int level_after;
    };
    // Pressed in order from level 3: down, back to automatic on the ground storey, up.
    const std::vector<Want> wants = {
        {"ETAJ −", {110.0f, 42.0f}, 2}, {"AUTO", {100.0f, 42.0f}, -1}, {"ETAJ +", {110.0f, 42.0f}, 1}};
    // Fatal on a wrong count, because the loop below asks for a child at each index of the wanted
    // list.
    ASSERT_EQ(row->get_child_count(), static_cast<int>(wants.size()));
    // The presses build on each other: 3 goes down to 2, AUTO stores -1, and the last press starts
    // from automatic. With no foundation placed and the player on the ground that counts as storey
    // 0, so it ends on 1.
    set_level(3);
    for (size_t k = 0; k < wants.size(); ++k) {
        auto* press = dynamic_cast<engine::Button*>(row->get_child(static_cast<int>(k)));
        ASSERT_NE(press, nullptr);
        // The caption is read from the tooltip, which holds the untranslated source text.
        EXPECT_EQ(press->tooltip_text, wants[k].text);
        EXPECT_EQ(press->get_custom_minimum_size(), wants[k].size) << wants[k].text;
        press->press();
        EXPECT_EQ(level(), wants[k].level_after) << wants[k].text;
    }
}

} // namespace
