// The Industrial town's rules: its ground and kept-free areas with the landmarks' ones, the chapter migration of
// older saves, and the Engineer's mission.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v29_content.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Reads the completion mark from the flags, where both migrate() and the mission's complete()
// leave it.
bool complete(const Variant& s) {
    return engine::bool_field(engine::field(s, "flags"), "v25_industrial_complete");
}

int64_t schema(const Variant& s) {
    return engine::int_field(engine::field(s, "flags"), "v25_progress_schema");
}

} // namespace

// The expected heights are rounded to at most five decimals, hence the tolerance of 1e-4, far
// looser than the 1e-9 used for the landmarks' ground below.
TEST(V25IndustrialGround, HeightsOfTheTownHarbourAndCliff) {
    const struct {
        double x, z, height;
    } cases[] = {
        {0, 0, 1.4},         // the town's flat
        {65, 256, -4.2},     // the floor of the harbour basin
        {0, -314, 11.62657}, // hills, the shore's blend toward the sea, then the whole cliff
        {100, 100, 1.4},     // inside the hills' ellipse
        {-200, 330, -5.0},   // beyond the shore, out at sea
        {240, 0, 2.63308},   // up the outer hills
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(QNV25Industrial::terrain_height(c.x, c.z), c.height, 1e-4) << c.x << ", " << c.z;
    }
}

// The points are tested at height 0, below the town's flat at 1.4. The two villages are expected
// to be free ground, although homes 20 to 31 stand around those points.
TEST(V25IndustrialGround, KeptFreeAreas) {
    const struct {
        const char* name;
        double x, z;
        bool kept;
    } cases[] = {
        {"the rail loop", 170, 110, true},
        {"the station stop", 0, 86, true},
        {"just outside the town centre", 0, 60, false},
        {"the depot", -122, 160, true},
        {"the aerodrome", -224, -208, true},
        {"a boss arena", 132, 202, true},
        {"a factory", -108, 65, true},
        {"the clock tower", 44, -118, true},
        {"the dock warehouse", 94, 197, true},
        {"the steam port", 65, 240, true},
        {"the balloon", 88, -28, true},
        {"a village", -200, -110, false},
        {"the other village", 191, 193, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV25Industrial::reserved({c.x, 0.0, c.z}), c.kept) << c.name;
    }
}

// The era decides as much as the place: the point (-224, -208) is kept in era 5 but free in eras 1
// and 4, and the castle's point is kept in era 1 but free in era 5. Along z = 230 the liner
// harbour holds x = -200 and has ended by -146 on one side and -302 on the other.
TEST(V29ContentRules, LandmarksKeepTheirGroundFreeOnlyInTheirEra) {
    const struct {
        const char* name;
        int era;
        double x, z;
        bool kept;
    } cases[] = {
        {"the aerodrome", 5, -224, -208, true},
        {"the laboratory", 5, 200, 28, true},
        {"the aerodrome's place in the Medieval era", 1, -224, -208, false},
        {"the liner harbour", 5, -200, 230, true},
        {"the liner harbour's east edge", 5, -146, 230, false},
        {"the liner harbour's west edge", 5, -302, 230, false},
        {"Paris", 5, 200, -150, true},
        {"the castle", 1, -144, -178, true},
        {"the castle's place in the Industrial era", 5, -144, -178, false},
        {"the Present", 4, -224, -208, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV29Content::reserved(c.era, {c.x, 0.0, c.z}), c.kept) << c.name;
    }
}

// Ground takes the height the terrain would have and returns the one to use. In the aerodrome's
// blend, at 57 * 1.125 = 64.125 from the centre, a given 9.0 and the field's 1.4 meet halfway:
// (9.0 + 1.4) / 2 = 5.2. The Seine's bank lies midway between bed and city, (-2.2 + 1.4) / 2 =
// -0.4, whatever height is given. Outside a landmark, or in another era, the given height comes
// back unchanged.
TEST(V29ContentRules, GroundLevelledOrCarvedUnderTheLandmarks) {
    const struct {
        const char* name;
        int era;
        double x, z, given, height;
    } cases[] = {
        {"the aerodrome's centre", 5, -224, -208, 9.0, 1.4},
        {"past the aerodrome's blend", 5, -224 + 57 * 1.3, -208, 9.0, 9.0},
        {"halfway through the aerodrome's blend", 5, -224 + 57 * 1.125, -208, 9.0, 5.2},
        {"the Seine's bed", 5, 171, -150, 7.0, -2.2},
        {"the Seine's bank", 5, 179.5, -150, -3.0, -0.4},
        {"Paris beside the river", 5, 181, -150, 20.0, 1.4},
        {"the castle plateau", 1, -144, -178, 0.0, 6.0},
        {"the castle plateau, given another height", 1, -144, -178, 30.0, 6.0},
        {"the liner basin", 5, -200, 260, 1.4, -6.0},
        {"the liner quay", 5, -200, 230, 4.0, 1.4},
        {"Paris in the Medieval era", 1, 171, -150, 7.0, 7.0},
        {"the aerodrome in the Present", 4, -224, -208, 9.0, 9.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(QNV29Content::ground(c.era, c.x, c.z, c.given), c.height, 1e-9) << c.name;
    }
}

// A save is marked complete when its era is the number 4 or 2, or its visited list holds such a
// number; eras 0, 1, 3 and 5 don't count. Text doesn't count either: with era "4" and visited
// ["2"] the save stays unmarked. A schema stored as the text "25" isn't taken for a finished
// migration, so that save is still migrated and marked.
TEST(V25IndustrialMigrate, MarksTheChapterOnlyForSavesPastIt) {
    const struct {
        const char* name;
        Variant save;
        bool marked;
    } cases[] = {
        {"standing in the Present", Variant{{"era", 4}}, true},
        {"standing in the Future", Variant{{"era", 2}}, true},
        {"visited the Future", Variant{{"era", 0}, {"visited", Variant::array({0, 2})}}, true},
        {"visited the Future, standing in the Industrial era", Variant{{"era", 5}, {"visited", Variant::array({2})}},
         true},
        {"standing in the Industrial era", Variant{{"era", 5}, {"visited", Variant::array({0, 3, 1})}}, false},
        {"era as text", Variant{{"era", "4"}, {"visited", Variant::array({"2"})}}, false},
        {"visited as a number", Variant{{"era", 5}, {"visited", 4}}, false},
        {"flags that are no record", Variant{{"era", 4}, {"flags", Variant::array({1})}}, true},
        {"a schema saved as text", Variant{{"era", 4}, {"flags", Variant{{"v25_progress_schema", "25"}}}}, true},
        {"no era", Variant::object(), false},
    };
    for (const auto& c : cases) {
        // migrate() changes the save in place, so each case works on a copy.
        Variant s = c.save;
        QNV25Industrial::migrate(s);
        EXPECT_EQ(complete(s), c.marked) << c.name;
        // The schema is written whether or not the chapter is marked, even for a save without an
        // era; it is what stops a later migration from running.
        EXPECT_EQ(schema(s), 25) << c.name;
        EXPECT_FALSE(s.contains("v25_progress_schema")) << c.name << ": the mark stays in the flags";
    }
}

// One save goes through migrate() three times. The first call records the schema without marking
// the chapter, as era 5 isn't past it.
TEST(V25IndustrialMigrate, RunsOncePerSaveAndKeepsOtherFlags) {
    Variant s{{"era", 5}, {"flags", Variant{{"ancient_complete", true}}}};
    QNV25Industrial::migrate(s);
    EXPECT_FALSE(complete(s));

    // Either of these values would mark a save that hasn't been migrated; here the schema already
    // in the flags must win, or a player who moves on later would be given the chapter unearned.
    s["era"] = 4;
    s["visited"] = Variant::array({2, 4});
    QNV25Industrial::migrate(s);
    EXPECT_FALSE(complete(s)) << "a migrated save is left alone whatever its era and visits become";

    // Era and visits stay as they were, so the mark that now appears proves that the schema alone
    // held back the second call.
    s["flags"].erase("v25_progress_schema");
    QNV25Industrial::migrate(s);
    EXPECT_TRUE(complete(s));
    EXPECT_TRUE(engine::bool_field(engine::field(s, "flags"), "ancient_complete"));
}

// The list must not be turned into a record, nor gain flags or a schema.
TEST(V25IndustrialMigrate, AValueThatIsNoRecordIsLeftAsItIs) {
    Variant s = Variant::array({4});
    QNV25Industrial::migrate(s);
    EXPECT_EQ(s, Variant::array({4}));
}

// Counts the distinct whole numbers from 0 to 2. In [-1, 3, 99, 1] only 1 is left, so the count is
// 1; the text "0" and the boolean true aren't read as indices, and anything other than a list
// counts as 0.
TEST(V25IndustrialMission, StopsCountEachValidIndexOnce) {
    const struct {
        const char* name;
        Variant stops;
        int count;
    } cases[] = {
        {"none", Variant::array(), 0},
        {"one twice", Variant::array({1, 1}), 1},
        {"all three", Variant::array({2, 0, 1}), 3},
        {"out of range", Variant::array({-1, 3, 99, 1}), 1},
        {"not numbers", Variant::array({"0", true, Variant::object()}), 0},
        {"not a list", Variant{{"0", 0}}, 0},
        {"a number", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV25Industrial::stops(Variant{{"v25_industrial_stops", c.stops}}), c.count) << c.name;
    }
}

// Completion is looked at before acceptance: the last case has both flags set and gets the closing
// text. The middle case holds stop 0 twice, which still reads 1/3.
TEST(V25IndustrialMission, DescriptionFollowsTheMission) {
    const struct {
        Variant flags;
        std::string text;
    } cases[] = {
        {Variant::object(), "INDUSTRIALĂ • Vorbește cu Inginerul din piață."},
        {Variant{{"v25_industrial_started", true}, {"v25_industrial_stops", Variant::array({0, 0})}},
         "MOTORUL VIITORULUI • inspectează gara, portul și balonul: 1/3 • apoi revino la Inginer."},
        {Variant{{"v25_industrial_started", true}, {"v25_industrial_complete", true}},
         "INDUSTRIALĂ • Motorul viitorului încheiat • Falia spre Prezent este deschisă."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV25Industrial::description(c.flags), c.text);
    }
}

namespace {

// Gives each test an offline world with a UI, no mission flags and a known purse of 10 coins, from
// which the reward is worked out.
class V25IndustrialEngineer : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;
    void SetUp() override {
        // The base must be set up first, as the UI is added to its tree. The wrapper is needed
        // because a fatal failure inside the call returns only from that call and would let this
        // method run on.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        game->state["flags"] = Variant::object();
        game->state["coins"] = 10;
    }
    const Variant& flags() const { return game->state["flags"]; }
    // The source texts of the buttons under node, in tree order.
    void button_texts(engine::Node* node, std::vector<std::string>& out) const {
        // A parent is listed before its children, which gives the fixed order that the expected
        // lists are compared against.
        for (const auto& child : node->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get())) {
                out.push_back(tree.find<Localization>()->source_text(b));
            }
            button_texts(child.get(), out);
        }
    }
};

} // namespace

// The index 0 names a stop; interact() without an index speaks to the Engineer instead. A stop
// inspected too early leaves both the stops and the change counter at zero.
TEST_F(V25IndustrialEngineer, AStopBeforeAcceptanceChangesNothing) {
    QNV25Industrial::interact(*game, ui, 0);
    EXPECT_EQ(last_notice(), "Acceptă misiunea la Inginer înainte de inspecție.");
    EXPECT_EQ(QNV25Industrial::stops(flags()), 0);
    EXPECT_EQ(changes, 0);
}

// Follows the mission in its required order, and at each stage also tries the call that must be
// refused: completing before acceptance, accepting twice, completing after two stops and
// completing again.
TEST_F(V25IndustrialEngineer, AcceptInspectThreeStopsAndCompleteOnce) {
    EXPECT_FALSE(QNV25Industrial::complete(*game)) << "nothing to close before acceptance";
    ASSERT_TRUE(QNV25Industrial::accept(*game));
    EXPECT_FALSE(QNV25Industrial::accept(*game));
    QNV25Industrial::interact(*game, ui, 0);
    QNV25Industrial::interact(*game, ui, 0);
    EXPECT_EQ(last_notice(), "MOTORUL VIITORULUI • inspectează gara, portul și balonul: 1/3 • apoi revino la Inginer.");
    // The stored list is measured directly because stops() ignores repeats: it would answer 1 for
    // [0, 0] as well.
    EXPECT_EQ(flags()["v25_industrial_stops"].size(), 1u) << "the save keeps a stop once";
    QNV25Industrial::interact(*game, ui, 1);
    EXPECT_FALSE(QNV25Industrial::complete(*game)) << "two stops are not enough";
    QNV25Industrial::interact(*game, ui, 2);
    // The fixture sets only the coins, so metal and ammo are read just before the reward and
    // compared by difference.
    const int64_t metal = records::held(game->state, "metal");
    const int64_t ammo = records::held(game->state, "ammo");
    ASSERT_TRUE(QNV25Industrial::complete(*game));
    // The fixture's 10 coins plus the reward of 180.
    EXPECT_EQ(engine::int_field(game->state, "coins"), 190);
    EXPECT_EQ(records::held(game->state, "metal"), metal + 20);
    EXPECT_EQ(records::held(game->state, "ammo"), ammo + 36);
    EXPECT_EQ(last_notice(), "Motorul viitorului încheiat • +180 monede • falia spre Prezent este deschisă.");
    EXPECT_TRUE(engine::bool_field(flags(), "v25_industrial_complete"));
    EXPECT_FALSE(QNV25Industrial::complete(*game)) << "paid once";
    EXPECT_EQ(engine::int_field(game->state, "coins"), 190);
    // Once the mission is complete, inspecting a stop only repeats the closing description.
    QNV25Industrial::interact(*game, ui, 1);
    EXPECT_EQ(last_notice(), "INDUSTRIALĂ • Motorul viitorului încheiat • Falia spre Prezent este deschisă.");
}

// Between acceptance and the third stop the modal has no button at all, and none again after
// completion, so neither accepting nor finishing can be chosen out of turn.
TEST_F(V25IndustrialEngineer, TheModalOffersOnlyTheNextStep) {
    const struct {
        const char* name;
        Variant flags;
        std::vector<std::string> buttons;
    } cases[] = {
        {"not accepted", Variant::object(), {"ACCEPTĂ MISIUNEA"}},
        {"two stops", Variant{{"v25_industrial_started", true}, {"v25_industrial_stops", Variant::array({0, 2})}}, {}},
        {"three stops",
         Variant{{"v25_industrial_started", true}, {"v25_industrial_stops", Variant::array({0, 1, 2})}},
         {"ÎNCHEIE • DESCHIDE FALIA SPRE PREZENT"}},
        {"complete", Variant{{"v25_industrial_complete", true}}, {}},
    };
    for (const auto& c : cases) {
        game->state["flags"] = c.flags;
        // Drops the previous case's modal before the next one opens, so that the buttons collected
        // belong to the current flags alone.
        ui->clear_modal();
        QNV25Industrial::interact(*game, ui);
        ASSERT_NE(ui->body.get(), nullptr) << c.name;
        std::vector<std::string> shown;
        button_texts(ui->body.get(), shown);
        EXPECT_EQ(shown, c.buttons) << c.name;
    }
}

// Both ways in are tried online, a stop and the Engineer; neither may start the mission or raise
// the change counter.
TEST_F(V25IndustrialEngineer, OnlineTheMissionOnlyRefuses) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNV25Industrial::interact(*game, ui, 0);
    EXPECT_EQ(last_notice(),
              "Misiunea Inginerului se desfășoară în campania individuală. În online poți explora epoca deblocată.");
    QNV25Industrial::interact(*game, ui);
    EXPECT_FALSE(engine::bool_field(flags(), "v25_industrial_started"));
    EXPECT_EQ(changes, 0);
}
