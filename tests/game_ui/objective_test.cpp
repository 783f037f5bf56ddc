// QNUI's objective line: the story stage's text, replaced in a fixed order by every source that applies, the
// last one winning.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/v26_london_standin.h"
#include "game/items/economy.h"
#include "game/quests/adventure.h"
#include "game/quests/v102_events.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v39_hud.h"
#include "game/ui/ui.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Lays out game states and checks which single text QNUI::resolve_objective returns for them. The
// fixture builds an idle world, a QNUI and the courses and raids the line can read from, and
// reset() brings them to a baseline where only the story stage speaks. sources() lists set-ups in
// order of precedence together with their texts, and the tests apply them one at a time or piled
// up. The sources share game->state, the world's node slots and one static text, so the loops that
// switch sources on call reset() before each round.
class ObjectiveTest : public testing_env::GameTreeTest {
public:
    // The cases' set-ups reach the tree and the game through the fixture.
    using GameTreeTest::game;
    using GameTreeTest::tree;
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;

    // The tree takes ownership through the unique_ptr given to add_autoload; these pointers only
    // observe the nodes so that cases can set their fields.
    V23Obby* lava = nullptr;
    V25Sky* sky = nullptr;
    V31School* school = nullptr;
    V55Escape* prison = nullptr;
    V52Flood* flood = nullptr;

    void SetUp() override {
        // A fatal failure inside the base SetUp only leaves that function. The wrapper makes this
        // one return too, before the tree or the game is used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        lava = tree.add_autoload(std::make_unique<V23Obby>());
        sky = tree.add_autoload(std::make_unique<V25Sky>());
        tree.add_autoload(std::make_unique<V30Escape>());
        school = tree.add_autoload(std::make_unique<V31School>());
        prison = tree.add_autoload(std::make_unique<V55Escape>());
        flood = tree.add_autoload(std::make_unique<V52Flood>());
        // Has to come last, as it writes through world, lava, sky, school and game, all of which
        // must be set by then.
        reset();
    }
    // Clears again after the test because QNV26London::step_text is static and would carry its
    // text into the next test in the process.
    void TearDown() override { reset(); }
    // No source on: the story's last stage, era 0, the open world.
    void reset() {
        QNV26London::step_text.clear();
        game->state["v15_tracking"] = -1;
        game->state["v18_tracking"] = "";
        // The loop holds pointers to the world's own slots, so reset() empties them in place. The
        // nodes that controller() added under world->zone are not removed here; they just stop
        // being the world's current controllers.
        for (engine::NodeRef<engine::Node>* slot :
             {&world->adventure, &world->ancient, &world->present, &world->v102_events}) {
            slot->reset();
        }
        // The status texts stay as they were. An inactive course does not show its status, which
        // the "idle sky course" case checks, so clearing the flags is enough.
        lava->active = sky->active = school->active = false;
        // The prison and flood objectives need no clearing of their own: with the map key back at
        // "world" they are not read.
        world->map_key = "world";
        // Tests that check whether a source applies compare the result with stage_text(9), so this
        // number and theirs must change together.
        game->state["stage"] = 9;
        game->state["era"] = 0;
        game->state["adventure"] = Variant::object();
        game->state["v15_tracking"] = -1;
        // The key is removed, not zeroed, so the baseline has no seal record at all. A record
        // whose steps are all 0 is a case of its own, "seal quest not begun".
        game->state.erase("v8");
        // Replacing the whole object drops the v29 and v30 tracking, their step counters and the
        // building flags in one go.
        game->state["flags"] = Variant::object();
    }
    // The air quest at its third step, and the works quest at its second: both of the industrial era.
    static constexpr const char* AIR_LINE = "FALIA AVIATORILOR • 1920 • Etapa 3/5 • Activează radioul din hangar";
    static constexpr const char* WORKS_LINE =
        "INDUSTRIALĂ • CARTIERUL SUB PRESIUNE • Etapa 2/4 • Ridică piesa de la atelier";
    // Takes the state as a parameter because it is applied to the solo save and also to the
    // profile from the server. The step is shown as stored, so 3 reads "Etapa 3/5".
    static void track_air(Variant& s) {
        s["era"] = 5;
        s["flags"]["v29_tracking"] = "air";
        s["flags"]["v29_air_step"] = 3;
    }
    static void track_works(Variant& s) {
        s["era"] = 5;
        s["flags"]["v30_tracking"] = "works";
        s["flags"]["v30_works_step"] = 2;
    }
    // Adds a new T under the world's zone and points the slot at it, so the latest call wins. T
    // appears only in the return type and must be named by the caller, who gets the node back to
    // set its fields.
    template <typename T> T* controller(engine::NodeRef<engine::Node>& slot) {
        auto* node = world->zone->add_new<T>();
        slot.reset(node);
        return node;
    }
    // Reads the expected text from the same game data the UI uses, so a reworded stage does not
    // break the tests.
    std::string stage_text(int stage) { return engine::to_text(game->data["objectives"][stage]); }

    // One source of the objective line switched on: what it sets up and the text it should show.
    struct Source {
        std::string name;
        // Gets the fixture as an argument instead of capturing it, which lets the static sources()
        // build the list without an instance.
        std::function<void(ObjectiveTest&)> on;
        std::string text;
    };
    static std::vector<Source> sources();
};

// The order of the entries is the precedence under test: an entry put in the wrong place still
// passes alone but fails TheLastSourceThatAppliesWins. Several set-ups also write the era (seal
// quest 1, ancient chain 3, mentor 2, expedition 1, step quest 5), so in the piled-up run a later
// one moves the era the earlier ones were laid in.
std::vector<ObjectiveTest::Source> ObjectiveTest::sources() {
    return {
        {"building stage", [](ObjectiveTest& t) { t.game->state["stage"] = 1; }, "Construiește: Fundație ○ • Perete ○"},
        {"coast adventure",
         [](ObjectiveTest& t) {
             t.controller<QNAdventure>(t.world->adventure);
             t.game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", 2}};
         },
         "Învinge cei doi paznici și eliberează cercetașul."},
        {"seal quest",
         [](ObjectiveTest& t) {
             t.game->state["era"] = 1;
             // One counter per mission, where 3 means done: the first mission is finished and the
             // second stands at 2.
             t.game->state["v8"] = Variant{{"quest_steps", Variant::array({3, 2, 0, 0, 0})}};
             // Every guard of the second mission is down.
             Variant& dead = t.game->state["dead"] = Variant::array();
             // guard_id counts missions from 0, so 1 is the second mission, the one whose counter
             // is 2. With all MAX_GUARDS ids listed as dead the line asks for the return.
             for (int64_t j = 0; j < QNEconomy::MAX_GUARDS; ++j) {
                 dead.push_back(QNEconomy::guard_id(1, j));
             }
         },
         QNEconomy::RETURN_TEXT},
        {"ancient chain",
         [](ObjectiveTest& t) {
             t.game->state["era"] = 3;
             t.controller<QNAncientQuest>(t.world->ancient)->step_text = "Intră în templul Atenei";
         },
         "Intră în templul Atenei"},
        {"mentor",
         [](ObjectiveTest& t) {
             t.game->state["era"] = 2;
             // The mentor at index 8 belongs to era 2, set just above. A mentor of another era
             // gives no line.
             t.game->state["v15_tracking"] = 8;
         },
         "Vorbește cu mentorul pentru a începe cele trei misiuni."},
        {"expedition",
         [](ObjectiveTest& t) {
             t.game->state["era"] = 1;
             t.game->state["v18_tracking"] = "ivan";
         },
         "FORTĂREAȚA ROȘIE • Ivan • vorbește cu personajul marcat."},
        {"step quest", [](ObjectiveTest& t) { track_air(t.game->state); }, AIR_LINE},
        {"city quest", [](ObjectiveTest& t) { track_works(t.game->state); }, WORKS_LINE},
        {"world event",
         [](ObjectiveTest& t) {
             // The controller is created bare, so its pointer to the world is set by hand.
             t.controller<QNV102Events>(t.world->v102_events)->w = t.world;
             // The phase decides whether the event shows: "reward" gives a line, while the same
             // entry with "waiting" gives none in the era test.
             t.game->state["temporal"] = Variant{
                 {QNV102Events::key(0), Variant{{"phase", "reward"}, {"kind", "supply"}, {"id", "v102_event_0_2"}}}};
         },
         "RIFT SUPPLY DROP"},
        {"lava course",
         [](ObjectiveTest& t) {
             t.lava->active = true;
             t.lava->status = "LAVA • checkpoint 3 / 9";
         },
         "LAVA • checkpoint 3 / 9"},
        {"school course",
         [](ObjectiveTest& t) {
             t.school->active = true;
             t.school->status = "ȘCOALA • clasa 2";
         },
         "ȘCOALA • clasa 2"},
        {"hub",
         [](ObjectiveTest& t) {
             t.world->map_key = "nexus";
             // At step 1 the hub asks for the crystal. With the quest not begun it sends the
             // player to Lyra instead, as the special maps test expects.
             t.game->state["v32_nexus_quest"] = 1;
         },
         "TEMPORAL NEXUS • SAFE ZONE\nRecuperează cristalul de rezonanță • est, 56 / 21."},
    };
}

TEST_F(ObjectiveTest, WithoutAnySourceTheStageTextShows) {
    for (const int stage : {0, 2, 9}) {
        SCOPED_TRACE(stage);
        game->state["stage"] = stage;
        EXPECT_EQ(ui->resolve_objective(), stage_text(stage));
    }
    // A stage past the end of the objectives list gives an empty line, not a failure or the last
    // stage's text.
    game->state["stage"] = 99;
    EXPECT_EQ(ui->resolve_objective(), "");
}

TEST_F(ObjectiveTest, EachSourceAloneReplacesTheStageText) {
    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        reset();
        source.on(*this);
        EXPECT_EQ(ui->resolve_objective(), source.text);
    }
}

// Every source switched on after all the ones before it in the order: the latest wins each time.
TEST_F(ObjectiveTest, TheLastSourceThatAppliesWins) {
    const std::vector<Source> all = sources();
    // Starts at 1 because the first source alone is covered by the test above. Each round lays the
    // whole prefix again: last = 2 switches on the building stage, the coast adventure and the
    // seal quest, and expects the seal quest's text.
    for (size_t last = 1; last < all.size(); ++last) {
        SCOPED_TRACE(all[last].name);
        reset();
        for (size_t i = 0; i <= last; ++i) {
            all[i].on(*this);
        }
        EXPECT_EQ(ui->resolve_objective(), all[last].text);
    }
}

// The castle rows differ only in the step quest, so its win over "ivan" is isolated; the city rows
// run with and without a tracked expedition. That a city quest beats a step quest follows from
// their order in sources().
TEST_F(ObjectiveTest, StepQuestsWinOverTheExpeditionAndCityQuestsOverBoth) {
    // The castle quest and the Medieval sites share era 1; the present-day grid quest and the contracts era 4.
    struct Case {
        int era;
        bool step;
        std::string expedition;
        bool city;
        // "city" is a marker, not a text: the real line is computed by QNV30Quests::line once the
        // case has been laid.
        std::string shown;
    };
    const std::string castle = "CASTELUL STRĂJII • SIGILIUL REGATULUI • Acceptă misiunea";
    const std::string ivan = "FORTĂREAȚA ROȘIE • Ivan • vorbește cu personajul marcat.";
    for (const Case& c : std::vector<Case>{{1, true, "ivan", false, castle},
                                           {1, false, "ivan", false, ivan},
                                           {4, false, "bank", true, "city"},
                                           {4, false, "", true, "city"}}) {
        SCOPED_TRACE(c.shown);
        reset();
        game->state["era"] = c.era;
        if (c.step) {
            game->state["flags"]["v29_tracking"] = "castle";
        }
        game->state["v18_tracking"] = c.expedition;
        if (c.city) {
            game->state["flags"]["v30_tracking"] = "present_grid";
        }
        EXPECT_EQ(ui->resolve_objective(), c.shown == "city" ? QNV30Quests::line(game->state) : c.shown);
        if (c.city) {
            // Keeps the comparison above from passing on two empty strings.
            EXPECT_FALSE(QNV30Quests::line(game->state).empty());
        }
    }
}

// Online the line follows the profile the server sent, once it has arrived; the solo save tracks nothing here.
// Without a step quest the line names the online raid encounters, as the expeditions stay solo.
TEST_F(ObjectiveTest, OnlineTheStepQuestLineReadsTheArrivedProfile) {
    const std::string raids = "ONLINE • campanie individuală. RAID: Karnak / Dracula / Bastion; premii personale.";
    game->state["era"] = 5;
    ASSERT_NO_FATAL_FAILURE(go_online(false));
    auto* ledger = tree.find<V9World>();
    ledger->profile = Variant{{"era", 5}, {"flags", Variant::object()}};
    // The profile is filled before profile_ready is set, so the first check proves that the
    // content alone is not enough and the flag is what lets the line through.
    track_air(ledger->profile);
    EXPECT_EQ(ui->resolve_objective(), raids);
    ledger->profile_ready = true;
    EXPECT_EQ(ui->resolve_objective(), AIR_LINE);
    // The quest has five stages, so step 6 lies past the end and the line falls back to the raids.
    ledger->profile["flags"]["v29_air_step"] = 6;
    EXPECT_EQ(ui->resolve_objective(), raids) << "a finished quest has no line";
}

TEST_F(ObjectiveTest, EraBoundSourcesApplyOnlyInTheirEra) {
    struct Case {
        std::string name;
        int era;
        std::function<void(ObjectiveTest&)> on;
        bool applies;
    };
    const std::vector<Case> cases{
        {"coast adventure in era 3", 3,
         [](ObjectiveTest& t) {
             t.controller<QNAdventure>(t.world->adventure);
             t.game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", 1}};
         },
         false},
        {"untracked coast adventure", 0, [](ObjectiveTest& t) { t.controller<QNAdventure>(t.world->adventure); },
         false},
        {"seal quest not begun", 1,
         [](ObjectiveTest& t) {
             t.game->state["v8"] = Variant{{"quest_steps", Variant::array({0, 0, 0, 0, 0})}};
         },
         false},
        {"seal quest with the portal ready", 1,
         [](ObjectiveTest& t) {
             // All five missions at 3 leave nothing to ask for, so the stage text returns.
             t.game->state["v8"] = Variant{{"quest_steps", Variant::array({3, 3, 3, 3, 3})}};
         },
         false},
        {"seal quest in era 0", 0,
         [](ObjectiveTest& t) {
             // The first mission is under way here, so the era alone keeps the line away.
             t.game->state["v8"] = Variant{{"quest_steps", Variant::array({1, 0, 0, 0, 0})}};
         },
         false},
        {"present chain in era 3", 3,
         [](ObjectiveTest& t) { t.controller<QNPresentQuest>(t.world->present)->step_text = "Banca"; }, false},
        {"present chain in era 4", 4,
         [](ObjectiveTest& t) { t.controller<QNPresentQuest>(t.world->present)->step_text = "Banca"; }, true},
        {"London chain in era 5", 5, [](ObjectiveTest&) { QNV26London::step_text = "Livrează la gară"; }, true},
        {"mentor of another era", 0, [](ObjectiveTest& t) { t.game->state["v15_tracking"] = 6; }, false},
        {"no mentor tracked", 4, [](ObjectiveTest& t) { t.game->state["v15_tracking"] = -1; }, false},
        {"idle world event", 0,
         [](ObjectiveTest& t) {
             t.controller<QNV102Events>(t.world->v102_events)->w = t.world;
             t.game->state["temporal"] = Variant{
                 {QNV102Events::key(0), Variant{{"phase", "waiting"}, {"kind", "supply"}, {"id", "v102_event_0_2"}}}};
         },
         false},
        {"idle sky course", 0, [](ObjectiveTest& t) { t.sky->status = "CER"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Set after reset(), which puts the era back to 0, and before the case's own set-up.
        game->state["era"] = c.era;
        c.on(*this);
        // A source counts as applying when the line is anything other than the text of stage 9;
        // the exact wording is not checked here.
        EXPECT_EQ(ui->resolve_objective() != stage_text(9), c.applies) << ui->resolve_objective();
    }
}

TEST_F(ObjectiveTest, TheBuildingStageTicksItsPieces) {
    game->state["stage"] = 1;
    // The wall flag is still absent at this point, and an absent flag reads as not built.
    game->state["flags"]["foundation"] = true;
    EXPECT_EQ(ui->resolve_objective(), "Construiește: Fundație ✓ • Perete ○");
    game->state["flags"]["wall"] = true;
    EXPECT_EQ(ui->resolve_objective(), "Construiește: Fundație ✓ • Perete ✓");
}

TEST_F(ObjectiveTest, TheCoastAdventureAsksForTheGuideOutsideItsQuestStages) {
    controller<QNAdventure>(world->adventure);
    // Stages 0 and 4 lie on either side of the quest stages, and both send the player back to the
    // guide.
    for (const int64_t stage : {0, 4}) {
        SCOPED_TRACE(stage);
        game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", stage}};
        EXPECT_EQ(ui->resolve_objective(), "Găsește-o pe Lyra, ghidul epocii, în nord-vest.");
    }
    game->state["adventure"] = Variant{{"tracked", true}, {"chain_0", 3}};
    EXPECT_EQ(ui->resolve_objective(), "Apără cuibul și recuperează oul.");
}

TEST_F(ObjectiveTest, EachSpecialMapShowsItsOwnObjective) {
    prison->objective = "Checkpoint 4 / 14";
    flood->objective = "Boss • 300 HP";
    struct Case {
        std::string key;
        std::string text;
    };
    for (const Case& c :
         std::vector<Case>{{"prison", "Checkpoint 4 / 14"},
                           {"flood", "Boss • 300 HP"},
                           {"mission", "ONLINE MISSION • Guards: 0 / 4"},
                           {"nexus", "TEMPORAL NEXUS • SAFE ZONE\nVorbește cu Lyra lângă spawn • misiune de început."},
                           {"world", stage_text(9)}}) {
        SCOPED_TRACE(c.key);
        // Only the map key changes between rounds. The prison and flood texts stay set throughout,
        // so the key alone selects which one shows.
        world->map_key = c.key;
        EXPECT_EQ(ui->resolve_objective(), c.text);
    }
}

TEST_F(ObjectiveTest, RefreshWritesTheObjectiveIntoThePanel) {
    track_works(game->state);
    ui->refresh_objective();
    // Compares the label's source text, so the check does not depend on the language shown.
    EXPECT_EQ(engine::find<Localization>()->source_text(ui->objective.get()), WORKS_LINE);
}

} // namespace
