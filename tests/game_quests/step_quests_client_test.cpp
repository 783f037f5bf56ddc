// The step quests as the client shows and plays them: the quest modal by progress and marker, its action solo
// (the rule on the solo state, checked in the loaded world) and online (only the request), tracking, the
// markers an era load places, the city directory and the liner's chests.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/localization.h"
#include "game/geometry/visual.h"
#include "game/online/v9_world.h"
#include "game/player/player.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// The notice expected when a step is accepted without closing the quest. Closing steps answer with
// a text that names the reward, so their tests compare another string.
const std::string STEP_DONE = "Etapă îndeplinită • urmărește indicatorul auriu";

// Loads a playing world, adds the UI to it and then works as a player would: a test opens a menu
// with a quest function, reads its rows through body, clicks through press, and looks at
// last_notice, changes and the flags for the outcome. Those two, like game, world and tree, come
// from the base fixture.
class StepQuestsClient : public testing_env::PlayingWorldTest {
protected:
    // Points at the node SetUp adds under the tree root. The fixture never deletes it.
    QNUI* ui = nullptr;

    // The fatal-failure check ends SetUp when the base could not build the world, since the lines
    // after it use world and game at once.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        world->map_key = "world";
        // The zone has no floor: the player stays where a test puts it.
        world->player->set_physics_process(false);
        // The air, museum and works quests belong to era 5. A test that needs another era, as the
        // castle does with era 1, changes it itself.
        game->state["era"] = 5;
        // With no flags each quest starts at progress 0 and none is tracked.
        game->state["flags"] = Variant::object();
    }

    // The quest tables hold doubles and nodes hold floats, so the point is narrowed here. Position
    // checks must narrow the expected value the same way.
    void stand_at(const glm::dvec3& p) { world->player->set_global_position(glm::vec3(p)); }
    // Takes the whole flag name, such as v29_air_step. It writes past the quest rule, so no
    // experience, items or tracking come with the progress it sets.
    void progress(const std::string& flag, int64_t at) { game->state["flags"][flag] = at; }

    // The quest object of a key as the era load leaves it: a node with a mesh, its key and interaction type.
    void place_object(const std::string& key, const glm::dvec3& p) {
        // The node hangs under the zone, while interactables gets only a reference to it plus its
        // entry. An action of the castle family names the object it misses by this same key, for
        // example v29:air:0.
        auto* node = world->zone->add_new<engine::Node3D>("Object");
        node->set_global_position(glm::vec3(p));
        node->add_new<engine::MeshInstance3D>()->mesh = QNVisual::shape("box");
        node->set_meta("quest_object_id", key);
        node->set_meta("interaction", "v29_quest");
        world->interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", "v29_quest"}}});
    }

    // The source texts of the open menu's labels or buttons, in order.
    std::vector<std::string> body(bool buttons) const {
        // The result is empty both for a closed menu and for one without such rows, so callers
        // also check current_menu when the difference matters.
        std::vector<std::string> out;
        if (!ui->body) {
            return out;
        }
        // Looks at direct children only. A label or button nested in another container would not
        // be listed.
        for (const auto& child : ui->body->get_children()) {
            if (buttons ? child->is<engine::Button>() : child->is<engine::Label>()) {
                out.push_back(engine::find<Localization>()->source_text(child.get()));
            }
        }
        return out;
    }
    // Clicks the first button whose source text equals the caption, so the match does not hang on
    // the chosen language. A missing menu or button is recorded as a non-fatal failure, and the
    // test carries on with its next line.
    void press(const std::string& caption) {
        if (!ui->body) {
            ADD_FAILURE() << "no menu open for " << caption;
            return;
        }
        for (const auto& child : ui->body->get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get());
                b != nullptr && engine::find<Localization>()->source_text(b) == caption) {
                // Return straight after the click: the action can close the modal, whose children
                // this loop is walking.
                b->press();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption << " in " << ui->current_menu;
    }
    // Reads the state anew on each call, so a check after an action sees the new flags and not an
    // earlier copy.
    const Variant& flags() const { return game->state["flags"]; }
};

// The button depends on how the marker used fits the progress. The guide, -1, offers the
// acceptance at progress 0 and the reward at the closing step, and an objective offers its action
// only when it is the current one. Other markers of a running quest offer tracking, and a finished
// quest has no button.
TEST_F(StepQuestsClient, TheMenuShowsTheStepsAndTheOneActionOfTheMarkerUsed) {
    struct Case {
        const char* name;
        bool city;
        const char* id;
        // 0 is not accepted, 1 to n is the current step, n + 1 is finished. The museum has 4
        // steps, so 5 means done.
        int64_t progress;
        // The marker the menu is opened from: -1 for the guide, otherwise the objective's number
        // counted from 1.
        int64_t at;
        std::vector<std::string> labels;
        std::vector<std::string> buttons;
    };
    // At progress 0 no row is marked as current, not even the first.
    const std::vector<std::string> air0{"○ 1. Adu combustibilul din depozit", "○ 2. Verifică biplanul de pe pistă",
                                        "○ 3. Activează radioul din hangar", "○ 4. Eliberează troliul zeppelinului",
                                        "○ 5. Revino la comandant • cadou Legendary"};
    // At progress 3 the rows before the third are ticked, the third has the arrow and the later
    // ones stay open.
    const std::vector<std::string> air3{"✓ 1. Adu combustibilul din depozit", "✓ 2. Verifică biplanul de pe pistă",
                                        "➜ 3. Activează radioul din hangar", "○ 4. Eliberează troliul zeppelinului",
                                        "○ 5. Revino la comandant • cadou Legendary"};
    // Takes the list by value, so adding the objective line leaves air0 and air3 as they are for
    // the other cases.
    auto with = [](std::vector<std::string> lines, const std::string& more) {
        lines.push_back(more);
        return lines;
    };
    // The objective line appears in the castle family when the marker cannot do the current step.
    // Progress 3 opened from marker 3 has no such line and offers the action, while from marker 1
    // it names step 3 and offers tracking. The city family leaves the line out.
    const std::vector<Case> cases{
        {"the guide before the acceptance", false, "air", 0, -1, air0, {"ACCEPTĂ MISIUNEA"}},
        {"an objective before the acceptance",
         false,
         "air",
         0,
         2,
         with(air0, "Obiectiv: Adu combustibilul din depozit"),
         {"URMĂREȘTE MISIUNEA"}},
        {"the current step's object", false, "air", 3, 3, air3, {"ÎNDEPLINEȘTE ETAPA"}},
        {"another step's object",
         false,
         "air",
         3,
         1,
         with(air3, "Obiectiv: Activează radioul din hangar"),
         {"URMĂREȘTE MISIUNEA"}},
        {"the guide at the closing step",
         false,
         "air",
         5,
         -1,
         {"✓ 1. Adu combustibilul din depozit", "✓ 2. Verifică biplanul de pe pistă",
          "✓ 3. Activează radioul din hangar", "✓ 4. Eliberează troliul zeppelinului",
          "➜ 5. Revino la comandant • cadou Legendary"},
         {"RIDICĂ RECOMPENSA"}},
        {"the guide mid-quest",
         false,
         "air",
         3,
         -1,
         with(air3, "Obiectiv: Activează radioul din hangar"),
         {"URMĂREȘTE MISIUNEA"}},
        {"a finished quest",
         false,
         "museum",
         5,
         -1,
         {"✓ 1. Cercetează galeria de vest", "✓ 2. Recuperează registrul din sala centrală",
          "✓ 3. Inspectează sculptura din galeria de est", "✓ 4. Predă registrul conservatorului",
          "ÎNCHEIAT • recompensa este în rucsac"},
         {}},
        {"a city objective follows without an objective line",
         true,
         "works",
         0,
         2,
         {"○ 1. Inspectează vana fabricii", "○ 2. Ridică piesa de la atelier",
          "○ 3. Livrează piesa mecanicului din gară", "○ 4. Revino la inspector"},
         {"URMĂREȘTE OBIECTIVUL"}},
        {"a finished city quest",
         true,
         "works",
         5,
         -1,
         {"✓ 1. Inspectează vana fabricii", "✓ 2. Ridică piesa de la atelier",
          "✓ 3. Livrează piesa mecanicului din gară", "✓ 4. Revino la inspector", "ÎNCHEIAT • recompensa salvată"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Close the previous case's modal, so that the rows read below can only come from this
        // one.
        ui->clear_modal();
        progress(std::string(c.city ? "v30_" : "v29_") + c.id + "_step", c.progress);
        if (c.city) {
            QNV30Quests::menu(c.id, c.at);
        } else {
            QNV29Quests::menu(c.id, c.at);
        }
        EXPECT_EQ(ui->current_menu, c.city ? "v30_quest" : "v29_quest");
        EXPECT_EQ(body(false), c.labels);
        EXPECT_EQ(body(true), c.buttons);
    }
    // Start from no open menu, otherwise the empty current_menu below would not prove that both
    // calls were refused.
    ui->clear_modal();
    // The ids are swapped on purpose: works is a city quest and air belongs to the castle family.
    QNV29Quests::menu("works");
    QNV30Quests::menu("air");
    EXPECT_EQ(ui->current_menu, "") << "each family opens only its own quests";
}

// Solo the button runs the rule on the solo state with the player's position, the object looked for in the
// loaded world; a refusal is the notice and leaves everything as it was.
TEST_F(StepQuestsClient, SoloTheActionAppliesTheStepAndTellsWhatCameOfIt) {
    // The guide's point comes from the quest table, so the test follows the table if the quest is
    // moved.
    const QNV29Quests::Quest& air = *QNV29Quests::find(QNV29Quests::quests(), "air");
    stand_at(air.guide);
    QNV29Quests::menu("air");
    press("ACCEPTĂ MISIUNEA");
    // The player stands right at the guide, so distance is not the reason for this refusal: the
    // object with index 0 is not in the world yet.
    EXPECT_EQ(last_notice(), "MISSING OBJECT • v29:air:0") << "no commander in the loaded world";
    // A refused step leaves the modal open, which is why the next two presses work without opening
    // it again.
    EXPECT_EQ(ui->current_menu, "v29_quest");
    EXPECT_EQ(changes, 0);

    place_object("v29:air:0", air.guide);
    // Just out of reach: the rule accepts 4.4 m for this family and refuses 4.6 m.
    stand_at(air.guide + glm::dvec3(4.6, 0.0, 0.0));
    press("ACCEPTĂ MISIUNEA");
    EXPECT_EQ(last_notice(), "Apropie-te de obiectivul etapei.");
    EXPECT_FALSE(engine::has_field(flags(), "v29_air_step"));

    stand_at(air.guide);
    press("ACCEPTĂ MISIUNEA");
    EXPECT_EQ(last_notice(), STEP_DONE);
    EXPECT_EQ(engine::int_field(flags(), "v29_air_step"), 1);
    EXPECT_EQ(engine::text_field(flags(), "v29_tracking"), "air");
    // The two refusals before it added nothing to the count.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ui->current_menu, "") << "the modal closes";
    EXPECT_TRUE(game->has_save()) << "saved silently";
    EXPECT_EQ(QNV29Quests::description(), "FALIA AVIATORILOR • 1920 • Etapa 1/5 • Adu combustibilul din depozit");

    struct Finish {
        const char* id;
        // The number of steps, which is also the progress at which the reward can be taken. Once
        // paid it becomes steps + 1: 6 for air, 5 for the museum.
        int64_t steps;
        std::string notice;
    };
    // Two closings in the same era, each with a notice of its own built around the reward.
    for (const Finish& f : std::vector<Finish>{{"air", 5, "Misiune încheiată • automat Legendary + 300 cartușe"},
                                               {"museum", 4, "Misiune încheiată • 220 monede + 6 cristale"}}) {
        SCOPED_TRACE(f.id);
        const QNV29Quests::Quest& quest = *QNV29Quests::find(QNV29Quests::quests(), f.id);
        // The closing step is taken back at the guide, so the object with index 0 serves it. No
        // object with the last step's number is needed.
        place_object(std::string("v29:") + f.id + ":0", quest.guide);
        // Jump to the closing step without walking the objectives. Only the notice and the
        // progress are checked here, not the rewards that the steps add up to.
        progress(std::string("v29_") + f.id + "_step", f.steps);
        stand_at(quest.guide);
        QNV29Quests::menu(f.id);
        press("RIDICĂ RECOMPENSA");
        EXPECT_EQ(last_notice(), f.notice);
        EXPECT_EQ(engine::int_field(flags(), std::string("v29_") + f.id + "_step"), f.steps + 1);
    }
    // The castle can be played only in era 1; from era 5 the step would be refused before any
    // reward.
    game->state["era"] = 1;
    const QNV29Quests::Quest& castle = *QNV29Quests::find(QNV29Quests::quests(), "castle");
    place_object("v29:castle:0", castle.guide);
    progress("v29_castle_step", 5);
    stand_at(castle.guide);
    // Calls the action directly instead of through a button. The 5 is the step being taken, and it
    // has to match the progress set above.
    QNV29Quests::advance("castle", 5);
    EXPECT_EQ(last_notice(), "Castelul Străjii • armură Epic, 260 monede și 8 cristale");
}

TEST_F(StepQuestsClient, OnlineTheActionOnlySendsTheRequest) {
    ASSERT_NO_FATAL_FAILURE(go_online(true));
    auto* ledger = tree.find<V9World>();
    // Online the menus read this profile and not the solo save, so it needs the era and empty
    // flags for the acceptance to be offered.
    ledger->profile = Variant{{"era", 5}, {"flags", Variant::object()}};
    struct Case {
        const char* kind;
        std::function<void()> open;
        std::string caption;
        // The exact payload expected. A quest sends its id and the step tried, 0 for the
        // acceptance, while a chest has no steps and sends its id alone.
        Variant data;
    };
    const std::vector<Case> cases{
        {"v29_quest", [] { QNV29Quests::menu("air"); }, "ACCEPTĂ MISIUNEA", Variant{{"id", "air"}, {"step", 0}}},
        {"v30_quest", [] { QNV30Quests::menu("titanic"); }, "ACCEPTĂ MISIUNEA",
         Variant{{"id", "titanic"}, {"step", 0}}},
        {"v30_surprise", [] { QNV30Quests::surprise_menu("mail_secret"); }, "DESCHIDE CUFĂRUL",
         Variant{{"id", "mail_secret"}}},
    };
    // The solo state before any request, compared at the end to show that none of the three
    // actions touched it.
    const Variant solo = game->state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case begins with no request pending, since the one before it has just sent its own.
        ledger->pending = Variant();
        c.open();
        press(c.caption);
        // Stop here when nothing was sent, because back() needs a list that is not empty.
        ASSERT_FALSE(ledger->sent.empty());
        EXPECT_EQ(ledger->sent.back().kind, c.kind);
        EXPECT_EQ(ledger->sent.back().data, c.data);
        EXPECT_EQ(ui->current_menu, "");
    }
    EXPECT_EQ(game->state, solo) << "the server applies it, not the client";
}

// Tracking changes the record the menus read: the solo save, or online only the profile copy.
TEST_F(StepQuestsClient, TrackingFollowsTheQuestInTheRecordItReads) {
    // Marker 2 of a quest not yet accepted offers tracking and not the acceptance, so this button
    // is there at progress 0.
    QNV29Quests::menu("air", 2);
    press("URMĂREȘTE MISIUNEA");
    EXPECT_EQ(engine::text_field(flags(), "v29_tracking"), "air");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ui->current_menu, "");
    // Tracking does not accept the quest. The progress is still 0, so the target is the guide, and
    // the line below asks for the acceptance.
    EXPECT_EQ(QNV29Quests::current_target(), glm::vec3(-190.0f, 1.52f, -169.0f)) << "the commander";
    EXPECT_EQ(QNV29Quests::description(), "FALIA AVIATORILOR • 1920 • Acceptă misiunea");

    QNV30Quests::track("works");
    EXPECT_EQ(engine::text_field(flags(), "v30_tracking"), "works");
    EXPECT_EQ(QNV30Quests::current_target(), glm::vec3(-14.0f, 1.52f, -53.0f));

    ASSERT_NO_FATAL_FAILURE(go_online(true));
    auto* ledger = tree.find<V9World>();
    // The profile has progress in the museum quest but tracks none, while the solo save still
    // tracks air. An empty target therefore shows that the solo save is not read online.
    ledger->profile = Variant{{"era", 5}, {"flags", Variant{{"v29_museum_step", 2}}}};
    EXPECT_EQ(QNV29Quests::current_target(), std::nullopt) << "the profile tracks nothing yet";
    QNV29Quests::track("museum");
    EXPECT_EQ(engine::text_field(engine::field(ledger->profile, "flags"), "v29_tracking"), "museum");
    EXPECT_EQ(engine::text_field(flags(), "v29_tracking"), "air") << "the solo save keeps its own";
    // The profile's progress is 2, so the target is the second objective and not the guide.
    EXPECT_EQ(QNV29Quests::current_target(), glm::vec3(233.0f, 1.52f, -140.0f));
}

// Marker 0 is the guide and marker i is objective i. The closing step happens at the guide and
// gets no marker of its own, so there are as many markers as steps: air has 5 steps, giving the
// guide and objectives 1 to 4.
TEST_F(StepQuestsClient, MarkersStandAtTheGuideAndTheObjectivesWithTheirEntries) {
    struct Case {
        bool city;
        const char* id;
        const char* prefix;
        size_t entries;
    };
    for (const Case& c : std::vector<Case>{{false, "air", "V29Quest_", 5},
                                           {false, "castle", "V29Quest_", 5},
                                           {true, "titanic", "V30Quest_", 7},
                                           {true, "present_grid", "V30Quest_", 4}}) {
        SCOPED_TRACE(c.id);
        // Drop the entries already there, so the count below covers this quest alone.
        world->interactables.clear();
        const auto& table = c.city ? QNV30Quests::quests() : QNV29Quests::quests();
        const QNV29Quests::Quest& quest = *QNV29Quests::find(table, c.id);
        if (c.city) {
            QNV30Quests::markers(*world, c.id);
        } else {
            QNV29Quests::markers(*world, c.id);
        }
        ASSERT_EQ(world->interactables.size(), c.entries) << "the guide and every objective but the last";
        for (size_t i = 0; i < c.entries; ++i) {
            const NodeEntry& e = world->interactables[i];
            ASSERT_TRUE(e.node);
            EXPECT_EQ(e.node->name, std::string(c.prefix) + c.id + "_" + std::to_string(i));
            // Steps are numbered from 1 but stored from 0, hence the i - 1. Marker 2 stands at
            // steps[1].
            const glm::dvec3 at = i == 0 ? quest.guide : quest.steps[i - 1].point;
            EXPECT_EQ(e.node->global_position(), glm::vec3(at));
            const std::string text = i == 0 ? quest.title : quest.steps[i - 1].text;
            // The step in the entry is the value the quest menu takes as its marker, so the guide
            // must carry -1 and not 0.
            EXPECT_EQ(e.data, (Variant{{"type", c.city ? "v30_quest" : "v29_quest"},
                                       {"id", c.id},
                                       {"step", i == 0 ? int64_t{-1} : static_cast<int64_t>(i)},
                                       {"text", text}}));
            const auto* label = dynamic_cast<const engine::Label3D*>(e.node->find_child("Label", false));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, text);
        }
    }
    // Each family ignores the other's ids, so after the clear nothing may be added.
    world->interactables.clear();
    QNV29Quests::markers(*world, "titanic");
    QNV30Quests::markers(*world, "castle");
    EXPECT_TRUE(world->interactables.empty());
}

TEST_F(StepQuestsClient, TheDirectoryListsTheCityQuestsOfTheSoloEra) {
    struct Case {
        int64_t era;
        std::vector<std::string> buttons;
        // Only the number of labels is checked, so their wording can change without breaking the
        // test.
        size_t labels;
    };
    for (const Case& c :
         std::vector<Case>{{1, {}, 0},
                           {4, {"PREZENT • PULSUL ORAȘULUI"}, 0},
                           {5, {"TITANIC • MANIFESTUL ATLANTICULUI", "INDUSTRIALĂ • CARTIERUL SUB PRESIUNE"}, 1}}) {
        SCOPED_TRACE(c.era);
        game->state["era"] = c.era;
        // Opened again over the previous era's directory without closing it. The exact list below
        // also shows that no old rows stay behind.
        QNV30Quests::directory(*ui);
        EXPECT_EQ(ui->current_menu, "v30_directory");
        EXPECT_EQ(body(true), c.buttons);
        EXPECT_EQ(body(false).size(), c.labels);
    }
    // The last case leaves the era 5 directory open, and this click depends on it, so that case
    // must stay last.
    press("TITANIC • MANIFESTUL ATLANTICULUI");
    EXPECT_EQ(ui->current_menu, "v30_quest");
    EXPECT_EQ(body(true), std::vector<std::string>{"ACCEPTĂ MISIUNEA"}) << "the guide's choices";
}

// Unlike a quest step, trying a chest closes its modal even when refused, so the menu is opened
// anew before each try.
TEST_F(StepQuestsClient, AChestOpensOnceAndSaysSo) {
    const QNV30Quests::Surprise& cabin = *QNV30Quests::find_surprise("cabin_secret");
    // A little too far: a chest opens from 3.2 m and is refused at 3.4 m.
    stand_at(cabin.chest + glm::dvec3(3.4, 0.0, 0.0));
    QNV30Quests::surprise_menu("cabin_secret");
    EXPECT_EQ(ui->current_menu, "v30_surprise");
    press("DESCHIDE CUFĂRUL");
    EXPECT_EQ(last_notice(), "Apropie-te de cufăr.");
    EXPECT_EQ(ui->current_menu, "") << "closed in both cases";
    EXPECT_EQ(changes, 0);

    stand_at(cabin.chest);
    // The loaded state may already hold crystals, so the gain of 3 is measured from here.
    const int64_t crystal = engine::int_field(game->state["inventory"], "crystal");
    // Counted before opening, since the effect shows up as new children of the zone.
    const size_t effects = world->zone->get_child_count();
    QNV30Quests::surprise_menu("cabin_secret");
    press("DESCHIDE CUFĂRUL");
    EXPECT_EQ(last_notice(), "Surpriza este în rucsac.");
    EXPECT_EQ(engine::int_field(game->state["inventory"], "crystal"), crystal + 3);
    EXPECT_EQ(changes, 1);
    EXPECT_GT(world->zone->get_child_count(), effects) << "the gold burst";

    // A chest already opened still has a menu, but with the found text in place of the button.
    QNV30Quests::surprise_menu("cabin_secret");
    EXPECT_EQ(body(false), std::vector<std::string>{"DESCOPERIT ✓ • salvat în profil"});
    EXPECT_TRUE(body(true).empty());
    // Without this the menu of the cabin chest would still be open and hide whether the unknown id
    // opened one.
    ui->clear_modal();
    QNV30Quests::surprise_menu("no_such_chest");
    EXPECT_EQ(ui->current_menu, "");
}

} // namespace
