// The world map view as it records onto the canvas (cells, shelters, enemies, rifts, the player and his
// heading), its point and cell rules, and the map screen built from laid states in a headless tree.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/quests/adventure.h"
#include "game/quests/map_fog.h"
#include "game/ui/map_view.h"
#include "game/ui/ui.h"
#include "game/ui/v16_profile.h"
#include "game/world/furnishing.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::CanvasCommand;
using engine::Color;
using engine::Variant;

namespace {

// Compares red, green and blue within 0.001 and leaves alpha out. The slack is needed because
// expected colours are worked out in double and then cut to float, which need not match the view's
// own result bit for bit.
bool same(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

TEST(MapViewRules, MapPointsSpanTheFrameAndLeaveItOffTheGrid) {
    const glm::vec2 size(424.0f, 474.0f);
    struct Case {
        glm::vec3 p;
        glm::vec2 want;
    };
    // A margin of 12 pixels on each side leaves 400 by 450 for a world of 680 by 656. x = -680
    // gives 12 + (-680 + 340) / 680 * 400 = -188, so points off the grid are not clamped here. The
    // height, 5 in the second row, plays no part.
    const Case cases[] = {
        {{-340.0f, 0.0f, -328.0f}, {12.0f, 12.0f}},
        {{340.0f, 5.0f, 328.0f}, {412.0f, 462.0f}},
        {{0.0f, 0.0f, 0.0f}, {212.0f, 237.0f}},
        {{-680.0f, 0.0f, 0.0f}, {-188.0f, 237.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 got = QNMapView::map_point(c.p, size);
        EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.p.x << "," << c.p.z;
        EXPECT_NEAR(got.y, c.want.y, 1e-3f) << c.p.x << "," << c.p.z;
    }
}

TEST(MapViewRules, APointOffTheGridIsTestedAgainstTheNearestEdgeCell) {
    struct Case {
        glm::vec3 p;
        int cell;
    };
    // Cells are 8 units wide, 85 to a row, counted from x = -340 and z = -328. The origin gives
    // column 340 / 8 = 42 and row 328 / 8 = 41, so 41 * 85 + 42 = 3527. x = -332.1 is 7.9 in and
    // stays in column 0, -331.9 is 8.1 in and falls in column 1.
    const Case cases[] = {
        {{-340.0f, 0.0f, -328.0f}, 0},  {{-332.1f, 0.0f, -328.0f}, 0},      {{-331.9f, 0.0f, -328.0f}, 1},
        {{-340.0f, 0.0f, -320.0f}, 85}, {{-900.0f, 0.0f, -900.0f}, 0},      {{900.0f, 0.0f, 900.0f}, 85 * 82 - 1},
        {{900.0f, 0.0f, -328.0f}, 84},  {{0.0f, 0.0f, 0.0f}, 41 * 85 + 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNMapView::cell_of(c.p), c.cell) << c.p.x << "," << c.p.z;
    }
    // Explored cells are lists of cell numbers, kept under the era's number as text. Cell 84 ends
    // the first row and 3527 is the origin's cell.
    Variant state{{"era", 2}, {"explored", {{"2", Variant::array({84, 3527})}, {"0", Variant::array({0})}}}};
    EXPECT_TRUE(QNMapView::known(state, {1000.0f, 0.0f, -1000.0f})) << "clamped onto cell 84";
    EXPECT_TRUE(QNMapView::known(state, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(QNMapView::known(state, {-340.0f, 0.0f, -328.0f})) << "cell 0 is explored in another era only";
    state["era"] = 0;
    EXPECT_TRUE(QNMapView::known(state, {-340.0f, 0.0f, -328.0f}));
    // A value of the wrong type counts as nothing explored, so known() returns false instead of
    // failing.
    state["explored"] = "broken";
    EXPECT_FALSE(QNMapView::known(state, {-340.0f, 0.0f, -328.0f}));
}

TEST(MapViewRules, ExploredCellsTakeTheEraColourByHeightWaterOrTheCrater) {
    struct Case {
        int era;
        double h;
        double water;
        glm::vec2 centre;
        Color want;
    };
    const Color base0 = Color::hex("416c3e");
    // Moves each channel towards white by the share k, and a negative k darkens. The rows use
    // 0.012 per unit of height: 20 gives 0.24, -10 gives -0.12 and 3 gives 0.036.
    const auto lit = [](const Color& c, double k) {
        return Color(static_cast<float>(c.r + (1.0 - c.r) * k), static_cast<float>(c.g + (1.0 - c.g) * k),
                     static_cast<float>(c.b + (1.0 - c.b) * k), 1.0f);
    };
    // A water level of -1000 lies far below the ground and so leaves it dry. Ground at 1 under
    // water at 2 takes the water colour, ground at 3 keeps its height tint, and in the crater the
    // crater's colour wins over water. The last centre is outside the crater and is tinted by
    // height again.
    const Case cases[] = {
        {0, 0.0, -1000.0, {0.0f, 0.0f}, base0},
        {0, 20.0, -1000.0, {0.0f, 0.0f}, lit(base0, 0.24)},
        {0, -10.0, -1000.0, {0.0f, 0.0f}, lit(base0, -0.12)},
        {3, 0.0, -1000.0, {0.0f, 0.0f}, Color::hex("b69c60")},
        {5, 0.0, -1000.0, {0.0f, 0.0f}, Color::hex("8b816b")},
        {0, 1.0, 2.0, {0.0f, 0.0f}, QNMapView::WATER},
        {0, 3.0, 2.0, {0.0f, 0.0f}, lit(base0, 0.036)},
        {0, 1.0, 2.0, {150.0f, 100.0f}, QNMapView::CRATER_COLOUR},
        {0, 1.0, -1000.0, {152.1f, 94.0f}, lit(base0, 0.012)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(QNMapView::cell_colour(c.era, c.h, c.water, c.centre), c.want))
            << "era " << c.era << " h " << c.h << " at " << c.centre.x << "," << c.centre.y;
    }
}

// Sets up an idle world with a player at the origin in era 0, and the interface, on a 1280 by 720
// canvas. Tests lay out nodes and state before they open a view, because a shelter whose cell is
// explored later shows only when the map is opened again.
class MapViewTest : public testing_env::GameTreeTest {
protected:
    QNUI* ui = nullptr;
    Localization* loc = nullptr;
    QNWorld* world = nullptr;
    QNPlayer* player = nullptr;
    engine::Canvas canvas;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        loc = tree.find<Localization>();
        tree.service<engine::Gui>().set_content_scale_size({1280, 720});
        tree.set_view_size({1280, 720});
        world = testing_env::add_idle_world(tree);
        player = world->add_new<QNPlayer>();
        world->player = player;
        player->set_global_position({0.0f, 0.0f, 0.0f});
        player->yaw = 0.0f;
        game->state["era"] = 0;
        ui = tree.root()->add_new<QNUI>();
        tree.step(0.016);
        game->started = true;
    }

    // Adds another view and leaves earlier ones in the tree, so a later record() holds the
    // commands of them all. The size is set before the first frame, which keeps that frame from
    // working out a picture for some other size.
    QNMapView* open_view() {
        auto* view = tree.root()->add_new<QNMapView>();
        view->shell = ui;
        view->set_position({0.0f, 0.0f});
        view->set_size({424.0f, 474.0f});
        tree.step(0.0);
        return view;
    }
    std::vector<CanvasCommand> record() {
        canvas.clear();
        tree.service<engine::Gui>().record(canvas);
        return canvas.commands();
    }
    // A negative radius matches any radius. Otherwise it must be exactly equal, while the colour
    // has the slack of same().
    static size_t count(const std::vector<CanvasCommand>& all, CanvasCommand::Kind kind, const Color& colour,
                        float radius = -1.0f) {
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const CanvasCommand& c) {
            return c.kind == kind && same(c.color, colour) && (radius < 0.0f || c.shape_radius == radius);
        }));
    }
    static size_t dots(const std::vector<CanvasCommand>& all, const char* hex, float radius) {
        return count(all, CanvasCommand::Kind::Circle, Color::hex(hex), radius);
    }
    engine::Node3D* place(const glm::vec3& at) {
        auto* node = world->add_new<engine::Node3D>();
        node->set_global_position(at);
        return node;
    }
    QNCreature* enemy(const glm::vec3& at) {
        auto* body = world->add_new<QNCreature>();
        body->set_global_position(at);
        world->enemies.emplace_back(body);
        return body;
    }
    void explore(const glm::vec3& at) { QNMapFog::reveal(game->state, at); }
};

TEST_F(MapViewTest, ANewEraIsAllDarkYetShowsThePlayerHisHeadingTheObjectivesAndTheRifts) {
    game->state["v151_rifts"] =
        Variant{{"0", Variant::array({Variant{{"position", Variant::array({100, 2, 50})}, {"label", "JURASSIC"}}})}};
    QNMapView* view = open_view();
    const auto all = record();
    // 85 columns by 82 rows make 6970 cells, and each must be dark, even those under the player
    // and the rift.
    EXPECT_EQ(count(all, CanvasCommand::Kind::Rect, QNMapView::UNEXPLORED), size_t(85 * 82));
    EXPECT_EQ(dots(all, "a6ffe2", 8.0f), 1u);
    EXPECT_EQ(dots(all, "68ffe0", 8.0f), 1u) << "a crossed rift shows even in the dark";
    EXPECT_EQ(count(all, CanvasCommand::Kind::Arc, Color::hex("dcfff7"), 11.0f), 1u);
    const glm::vec2 me = QNMapView::map_point({0.0f, 0.0f, 0.0f}, view->get_size());
    const auto heading = std::find_if(all.begin(), all.end(), [](const CanvasCommand& c) {
        return c.kind == CanvasCommand::Kind::Line && same(c.color, Color::white()) && c.width == 3.0f;
    });
    ASSERT_NE(heading, all.end());
    EXPECT_NEAR(heading->from.x, me.x, 1e-3f);
    EXPECT_NEAR(heading->to.x, me.x, 1e-3f);
    // The canvas y grows downwards, so 24 less is 24 pixels up: the player at the origin sits at
    // (212, 237) and the line ends at (212, 213).
    EXPECT_NEAR(heading->to.y, me.y - 24.0f, 1e-3f) << "heading 0 points up the map";
}

TEST_F(MapViewTest, ShelterAndEnemiesNeedAnExploredCellAndEnemiesTheirNearness) {
    world->home_points.push_back(
        {engine::NodeRef<engine::Node3D>(place({-200.0f, 0.0f, 200.0f})), Variant{{"id", "cave_home"}, {"uid", "h1"}}});
    // Each enemy tests one condition: 10 away and alive is drawn, 25 away is too far although its
    // cell gets explored below, and 12 away is near enough but dead. x = 10 lies in column 43 and
    // the origin in 42, so a reveal has to reach beyond its own cell.
    enemy({10.0f, 0.0f, 0.0f});
    enemy({-25.0f, 0.0f, 0.0f});
    QNCreature* dead = enemy({0.0f, 0.0f, 12.0f});
    dead->dead = true;
    explore({0.0f, 0.0f, 0.0f});
    explore({-25.0f, 0.0f, 0.0f});
    auto all = record();
    open_view();
    all = record();
    EXPECT_EQ(dots(all, "f3c976", 7.0f), 0u) << "the shelter's cell is not explored";
    EXPECT_EQ(dots(all, "db7960", 2.5f), 1u) << "only the live enemy within 20 m";

    explore({-200.0f, 0.0f, 200.0f});
    // The first view is still in the tree and is recorded too. One dot in all therefore means that
    // it kept its old picture and only the new view shows the shelter.
    open_view();
    all = record();
    EXPECT_EQ(dots(all, "f3c976", 7.0f), 1u) << "drawn once the player has walked past and the map reopens";
}

TEST_F(MapViewTest, ThePictureIsWorkedOutOncePerSizeNotEveryFrame) {
    QNMapView* view = open_view();
    for (int frame = 0; frame < 5; ++frame) {
        record();
    }
    EXPECT_EQ(view->builds(), 1u);
    view->set_size({600.0f, 500.0f});
    record();
    record();
    EXPECT_EQ(view->builds(), 2u);
}

class MapScreenTest : public MapViewTest {
protected:
    // Lists the texts of the open modal, parents before children, or nothing when there is no
    // modal. They are read through source_text() because the expected strings are the Romanian
    // ones.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        collect(ui->modal.get(), out);
        return out;
    }
    void collect(engine::Node* node, std::vector<std::string>& out) const {
        if (node == nullptr) {
            return;
        }
        if (dynamic_cast<engine::Label*>(node) != nullptr || dynamic_cast<engine::Button*>(node) != nullptr) {
            out.push_back(loc->source_text(node));
        }
        for (const auto& child : node->get_children()) {
            collect(child.get(), out);
        }
    }
    bool shows(const std::string& text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::string era_name() const { return engine::to_text(engine::field(game->data, "eras").at(0)); }
};

TEST_F(MapScreenTest, TheWorldMapShowsTheExploredShareTheLegendAndListedShelters) {
    Variant cells = Variant::array();
    // The grid has 6970 cells, so 697 of them are exactly 10 percent.
    for (int i = 0; i < 697; ++i) {
        cells.push_back(i);
    }
    game->state["explored"] = Variant{{"0", cells}};
    // Both homes below stand in the world, but only h1 is in this list, and the travel buttons go
    // by the list.
    game->state["shelters"] = Variant::array({"h1"});
    world->home_points.push_back(
        {engine::NodeRef<engine::Node3D>(place({-200.4f, 0.0f, 200.6f})), Variant{{"id", "cave_home"}, {"uid", "h1"}}});
    world->home_points.push_back(
        {engine::NodeRef<engine::Node3D>(place({50.0f, 0.0f, 60.0f})), Variant{{"id", "cave_home"}, {"uid", "h2"}}});
    ui->show_map();
    EXPECT_EQ(ui->current_menu, "map");
    EXPECT_TRUE(shows("HARTA EXPLORATORULUI"));
    EXPECT_TRUE(shows(era_name() + " • 10% descoperit"));
    EXPECT_TRUE(shows("Verde: tu • Auriu: adăpost • Turcoaz: falie • Roșu: arenă • Violet: misiuni"));
    EXPECT_NE(ui->modal->find_child("V54MapFirst"), nullptr);
    size_t travels = 0;
    for (const std::string& t : texts()) {
        travels += t.starts_with("CĂLĂTOREȘTE: ") ? 1 : 0;
    }
    EXPECT_EQ(travels, 1u) << "the home not yet among the shelters has no travel button";
    EXPECT_FALSE(shows("MISIUNI • ORAȘ / TITANIC")) << "the city quests belong to eras 4 and 5";
}

TEST_F(MapScreenTest, TheTravelButtonTakesThePlayerToTheShelterAndClosesTheMap) {
    auto* adventure = world->add_new<QNAdventure>();
    adventure->attach(*world, 0);
    world->adventure = adventure;
    game->state["shelters"] = Variant::array({"h1"});
    world->home_points.push_back(
        {engine::NodeRef<engine::Node3D>(place({-200.0f, 0.0f, 200.0f})), Variant{{"id", "cave_home"}, {"uid", "h1"}}});
    ui->show_map();
    engine::Button* travel = nullptr;
    std::vector<engine::Node*> stack{ui->modal.get()};
    // Walks the modal with an explicit stack and stops at the first button that has the travel
    // prefix. Only one shelter is listed, so the order of the walk does not matter.
    while (!stack.empty() && travel == nullptr) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<engine::Button*>(n);
            b != nullptr && loc->source_text(b).starts_with("CĂLĂTOREȘTE: ")) {
            travel = b;
        }
        for (const auto& child : n->get_children()) {
            stack.push_back(child.get());
        }
    }
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(loc->source_text(travel), "CĂLĂTOREȘTE: " + QNFurnishing::title("cave_home") + " (-200, 200)");
    // The label is checked before this call because the press closes the map that holds the
    // button; travel is not used afterwards.
    travel->press();
    EXPECT_EQ(ui->current_menu, "");
    const glm::vec3 arrival = glm::vec3(-200.0f, 0.0f, 200.0f) + QNAdventure::ARRIVAL_OFFSET;
    EXPECT_LT(glm::distance(player->global_position(), arrival), 0.01f);
}

TEST_F(MapScreenTest, TheExploredShareIsCutToAWholeNumberAndBounded) {
    struct Case {
        int cells;
        int percent;
    };
    // The share is cells * 100 / 6970 with the fraction dropped: 69 gives 0.99 and so 0, 70 gives
    // 1.004 and so 1. 9000 would give 129 and is held at 100.
    const Case cases[] = {{0, 0}, {69, 0}, {70, 1}, {697, 10}, {6970, 100}, {9000, 100}};
    for (const Case& c : cases) {
        Variant cells = Variant::array();
        for (int i = 0; i < c.cells; ++i) {
            cells.push_back(i);
        }
        game->state["explored"] = Variant{{"0", cells}};
        EXPECT_EQ(QNUI::explored_percent(game->state), c.percent) << c.cells;
    }
}

// The world's map_key decides what show_map() opens: the private arena gets a card under the menu
// name map, while the nexus opens a menu of its own. The calls follow one another without closing,
// so each has to replace what the one before showed.
TEST_F(MapScreenTest, OtherMapsShowACardAndTheNexusItsOwnMap) {
    world->map_key = "v43_private";
    ui->show_map();
    EXPECT_EQ(ui->current_menu, "map");
    EXPECT_TRUE(shows(era_name()));
    EXPECT_TRUE(shows("Învinge Gardianul Furtunii, apoi folosește EXIT."));
    EXPECT_TRUE(shows("Hartă de arenă independentă • EXIT revine la lumea de origine"));

    world->map_key = "colosseum";
    ui->show_map();
    EXPECT_TRUE(shows("COLOSSEUM OF EPOCHS"));

    world->map_key = "nexus";
    ui->show_map();
    EXPECT_EQ(ui->current_menu, "v39_map");
}

TEST_F(MapScreenTest, TheCompanionsScreenIsTheProfileOnItsCompanionsTab) {
    ui->show_companions();
    EXPECT_EQ(ui->current_menu, "v16_profile");
    // The menu name alone does not tell which tab is open, so the tab is read from the metadata
    // kept on the modal.
    EXPECT_EQ(engine::to_text(ui->modal->get_meta("v16_tab")), "companions");
}

} // namespace
