// The mentor chains on the solo state: the repair of damaged saves, the objective lines, accepting and the three
// hand-ins with their pay, the Legendary prize and the tracking, the chronicle touch, the renegades and the waypoint
// of the mentors built into an era.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/quests/v15_quests.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Fixture for the mentor chains on a solo game. Progress is a step from -1 (not accepted) to 3
// (finished) plus a relic flag, held under the chain's number as text. Tests write that record
// straight into the state, then call the QNV15Quests functions or build() the mentors and check
// what follows.
class MentorChainsTest : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    // ensure() comes last, so the chain records exist before a test changes them.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        game->ui.reset(ui);
        QNV15Quests::ensure(*game);
    }
    // Replaces the whole record, so the relic goes back to false unless it is passed again.
    void at_step(int64_t chain, int64_t step, bool relic = false) {
        game->state["v15_quests"][std::to_string(chain)] = Variant{{"step", step}, {"relic", relic}};
    }
    void in_era(int era) { game->state["era"] = era; }
    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    int64_t xp() const { return engine::int_field(game->state, "xp"); }
    int64_t held(const std::string& item) const { return records::held(game->state, item); }
    void kill(const std::string& id) { records::list_at(game->state, "dead").push_back(id); }
    // The mentor chains built into the current era, as the era load does.
    QNV15Quests* build() {
        // The step, the dead and the era must be set before this point, because setup() decides
        // from them which mentors and renegades to place.
        auto* mentors = world->zone->add_new<QNV15Quests>();
        world->v15_quests.reset(mentors);
        mentors->setup(*world);
        return mentors;
    }
};

TEST_F(MentorChainsTest, DamagedSavesAreRepaired) {
    struct Case {
        const char* name;
        std::function<void(Variant&)> damage;
        std::function<bool(const Variant&)> repaired;
    };
    const auto chain = [](const Variant& s, int i) {
        // The result is a copy and not a reference into the state, so it can be compared freely
        // after the repair.
        return engine::field(engine::field(s, "v15_quests"), std::to_string(i));
    };
    const std::vector<Case> cases = {
        {"a list for the chains",
         [](Variant& s) {
             s["v15_quests"] = Variant::array({1, 2});
         },
         [&](const Variant& s) { return engine::int_field(chain(s, 4), "step", 99) == -1; }},
        {"a step of 7",
         [](Variant& s) {
             // Steps are clamped to -1..3, so 7 becomes 3, a finished chain, and -4 in the next
             // case becomes -1.
             s["v15_quests"]["2"] = Variant{{"step", 7}};
         },
         [&](const Variant& s) { return engine::int_field(chain(s, 2), "step") == 3; }},
        {"a step of -4",
         [](Variant& s) {
             s["v15_quests"]["2"] = Variant{{"step", -4}};
         },
         [&](const Variant& s) { return engine::int_field(chain(s, 2), "step") == -1; }},
        {"a step as text",
         [](Variant& s) {
             // A step stored as text is not parsed: "2" becomes -1, not 2. The repair works field
             // by field, so the sound relic flag beside it is kept.
             s["v15_quests"]["5"] = Variant{{"step", "2"}, {"relic", true}};
         },
         [&](const Variant& s) {
             return engine::int_field(chain(s, 5), "step") == -1 && engine::bool_field(chain(s, 5), "relic");
         }},
        {"a record that is a number", [](Variant& s) { s["v15_quests"]["0"] = 3; },
         [&](const Variant& s) {
             return chain(s, 0) == Variant{{"step", -1}, {"relic", false}};
         }},
        {"tracking 12", [](Variant& s) { s["v15_tracking"] = 12; },
         [](const Variant& s) { return engine::int_field(s, "v15_tracking") == 9; }},
        {"tracking as text", [](Variant& s) { s["v15_tracking"] = "x"; },
         [](const Variant& s) { return engine::int_field(s, "v15_tracking") == -1; }},
        {"stats a list", [](Variant& s) { s["v15_stats"] = Variant::array(); },
         [](const Variant& s) {
             return engine::field(s, "v15_stats") == Variant{{"kills", 0}, {"crafted", 0}, {"upgrades", 0}};
         }},
        {"a huge counter",
         [](Variant& s) {
             // Counters are held between 0 and 1,000,000: 5e12 drops to the upper bound and -3
             // rises to 0.
             s["v15_stats"] = Variant{{"kills", 5e12}, {"crafted", -3}};
         },
         [](const Variant& s) {
             const Variant& stats = engine::field(s, "v15_stats");
             return engine::int_field(stats, "kills") == 1'000'000 && engine::int_field(stats, "crafted") == 0;
         }},
        {"achievements a map", [](Variant& s) { s["v15_achievements"] = Variant::object(); },
         [](const Variant& s) { return engine::field(s, "v15_achievements") == Variant::array(); }},
    };
    for (const Case& c : cases) {
        // The first ensure() restores what the previous case erased, since several cases write to
        // a chain inside the container. The second one is the repair under test.
        QNV15Quests::ensure(*game);
        c.damage(game->state);
        QNV15Quests::ensure(*game);
        EXPECT_TRUE(c.repaired(game->state)) << c.name << ": " << game->state.dump();
        game->state.erase("v15_quests");
        game->state.erase("v15_stats");
    }
}

TEST_F(MentorChainsTest, AFreshStateHoldsTenUnacceptedChainsAndCountsMissionsDone) {
    for (int64_t i = 0; i < QNV15Quests::CHAINS; ++i) {
        EXPECT_EQ(QNV15Quests::state_of(*game, i), (Variant{{"step", -1}, {"relic", false}})) << i;
    }
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), -1);
    EXPECT_EQ(QNV15Quests::completed(*game), 0);
    // A step equals the number of missions handed in, so step 2 counts as two and -1 counts as
    // none. All ten chains at step 3 give 10 × 3 = 30.
    at_step(4, 2);
    EXPECT_EQ(QNV15Quests::completed(*game), 2);
    for (int64_t i = 0; i < QNV15Quests::CHAINS; ++i) {
        at_step(i, 3);
    }
    EXPECT_EQ(QNV15Quests::completed(*game), 30);
}

TEST_F(MentorChainsTest, TheObjectiveLineFollowsTheStep) {
    // The supply line shows what is held next to what is needed, here 4 of 6.
    game->state["inventory"]["fiber"] = 4;
    struct Case {
        int64_t step;
        bool relic;
        int kills;
        std::string line;
    };
    const std::string fiber = game->item_name("fiber");
    const std::vector<Case> cases = {
        {-1, false, 0, "Vorbește cu mentorul pentru a începe cele trei misiuni."},
        {0, false, 0, "1/3 • Provizii: adu 6 " + fiber + " mentorului (4 în rucsac)."},
        {1, false, 0, "2/3 • Recuperează cronica de la reper (-76, 75), apoi întoarce-te."},
        {1, true, 0, "2/3 • Cronica recuperată. Întoarce-te la mentor."},
        {2, true, 1, "3/3 • Învinge cei doi renegați de lângă reper (1/2), apoi revino."},
        {3, true, 2, "3/3 • Încheiat. Protecția Legendary este în colecția de haine."},
    };
    for (const Case& c : cases) {
        at_step(0, c.step, c.relic);
        // The cases share one state, so kills from an earlier row would otherwise be counted in
        // the next line.
        game->state["dead"] = Variant::array();
        for (int j = 0; j < c.kills; ++j) {
            kill(QNV15Quests::guard_id(0, j));
        }
        EXPECT_EQ(QNV15Quests::text(*game, 0), c.line);
    }
}

TEST_F(MentorChainsTest, AcceptingNeedsTheChainsEraAndSoloPlay) {
    in_era(1);
    EXPECT_FALSE(QNV15Quests::accept(*game, 0)) << "chain 0 belongs to era 0";
    in_era(0);
    // Ten chains are numbered 0 to 9, so 10 is the first index out of range.
    EXPECT_FALSE(QNV15Quests::accept(*game, 10));
    ASSERT_TRUE(QNV15Quests::accept(*game, 0));
    EXPECT_EQ(QNV15Quests::step(*game, 0), 0);
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), 0);
    EXPECT_FALSE(QNV15Quests::accept(*game, 0)) << "already accepted";
    // Chain 1 has not been accepted yet, and the era is the one in which chain 0 was accepted.
    in_era(0);
    ASSERT_NO_FATAL_FAILURE(go_online());
    EXPECT_FALSE(QNV15Quests::accept(*game, 1));
    EXPECT_FALSE(QNV15Quests::claim(*game, 0));
}

TEST_F(MentorChainsTest, HandingInSuppliesTakesOnlyWhatIsRequiredAndPaysOnce) {
    in_era(3);
    at_step(3, 0);
    game->state["inventory"]["metal"] = 20;
    const int64_t coins_before = coins();
    // The mission needs 9, so 20 - 9 = 11 metal must remain. Taking the whole stack would show up
    // here.
    EXPECT_EQ(QNV15Quests::required(3), 9);
    ASSERT_TRUE(QNV15Quests::claim(*game, 3));
    EXPECT_EQ(held("metal"), 11);
    EXPECT_EQ(coins(), coins_before + 100);
    // The first claim moved the chain to step 1, where the relic is needed. The repeated call
    // therefore fails and takes neither metal nor coins, although 11 metal would cover another 9.
    EXPECT_FALSE(QNV15Quests::claim(*game, 3)) << "a quick second press finds the chronicle not yet found";
    EXPECT_EQ(coins(), coins_before + 100);
    EXPECT_EQ(held("metal"), 11);
    EXPECT_EQ(QNV15Quests::step(*game, 3), 1);

    in_era(4);
    at_step(6, 0);
    game->state["inventory"]["herb"] = 20;
    ASSERT_TRUE(QNV15Quests::claim(*game, 6));
    EXPECT_EQ(held("herb"), 5) << "15 of 20 taken for a tier-3 chain";
    game->state["inventory"]["herb"] = 14;
    // The successful claim moved the step on, so it is set back to 0; otherwise the refusal would
    // not be about the 14 herbs.
    at_step(6, 0);
    EXPECT_FALSE(QNV15Quests::claim(*game, 6)) << "one short";
    EXPECT_EQ(held("herb"), 14);
}

TEST_F(MentorChainsTest, TheThirdHandInPaysTheLegendaryAndKeepsAnOwnedPiecesLevel) {
    in_era(3);
    const std::string torso = QNV15Equipment::item_id(1, "torso", "Legendary");
    // The torso is already owned at level 2, and the prize must leave that level alone.
    game->state["v15_gear"][torso] = 2;
    at_step(3, 2, true);
    game->state["v15_tracking"] = 3;
    // Step and relic are in place, but the third mission also needs both renegades among the dead.
    EXPECT_FALSE(QNV15Quests::ready(*game, 3));
    kill(QNV15Quests::guard_id(3, 0));
    kill(QNV15Quests::guard_id(3, 1));
    const int64_t xp_before = xp();
    ASSERT_TRUE(QNV15Quests::claim(*game, 3));
    EXPECT_EQ(engine::int_field(game->state["v15_gear"], torso), 2);
    EXPECT_EQ(notices.back(), "LEGENDARY • " + engine::text_field(QNV15Equipment::row(torso), "name"));
    // An empty name would be added to the expected notice just as to the real one and could pass
    // the check above, so the name is tested on its own.
    EXPECT_NE(engine::text_field(QNV15Equipment::row(torso), "name"), "");
    EXPECT_EQ(QNV15Quests::step(*game, 3), 3);
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), -1) << "the tracked chain is done";
    EXPECT_EQ(xp(), xp_before + 105);

    // Another chain finished while chain 2 is tracked leaves the tracking alone; the boots are new.
    in_era(0);
    at_step(0, 2, true);
    game->state["v15_tracking"] = 2;
    kill(QNV15Quests::guard_id(0, 0));
    kill(QNV15Quests::guard_id(0, 1));
    ASSERT_TRUE(QNV15Quests::claim(*game, 0));
    EXPECT_EQ(engine::int_field(game->state, "v15_tracking"), 2);
    // The -1 default tells boots that were never granted from new boots at level 0.
    EXPECT_EQ(engine::int_field(game->state["v15_gear"], QNV15Equipment::item_id(0, "boots", "Legendary"), -1), 0);
}

TEST_F(MentorChainsTest, AChronicleCountsOnlyOnTheSecondMission) {
    in_era(1);
    QNV15Quests* mentors = build();
    const std::string other = "Această cronică face parte din misiunile lui Gareth • Maestrul armurier";
    // The chronicle is refused before acceptance, during the supply mission and after its own
    // mission has been handed in. The notices are cleared each time so that the text read belongs
    // to this call.
    for (int64_t step : {-1, 0, 2}) {
        at_step(5, step);
        notices.clear();
        mentors->chronicle(5);
        EXPECT_EQ(last_notice(), other) << step;
        EXPECT_FALSE(engine::bool_field(QNV15Quests::state_of(*game, 5), "relic")) << step;
    }
    // Step 1 is the only step at which the relic is recorded, and recording it makes the mission
    // ready to hand in.
    at_step(5, 1);
    mentors->chronicle(5);
    EXPECT_EQ(last_notice(), "Cronica a fost recuperată. Întoarce-te la mentor.");
    EXPECT_TRUE(QNV15Quests::ready(*game, 5));
}

TEST_F(MentorChainsTest, AnEraBuildsItsMentorsShrinesAndTheRenegadesOfTheThirdMission) {
    in_era(1);
    // Chain 4 is put on its third mission with one renegade already dead. The build must place the
    // other one and must not bring the dead one back.
    at_step(4, 2, true);
    kill(QNV15Quests::guard_id(4, 1));
    QNV15Quests* mentors = build();
    EXPECT_EQ(mentors->name, "LegacyMissionChains");
    EXPECT_EQ(mentors->entries.size(), 2u);
    EXPECT_EQ(mentors->shrines.size(), 2u);
    ASSERT_NE(world->zone->find_child("LegacyMentor_4"), nullptr);
    ASSERT_NE(world->zone->find_child("LegacyChronicle_5"), nullptr);
    EXPECT_EQ(world->zone->find_child("LegacyMentor_0"), nullptr) << "an era-0 mentor";
    // Era 1 has two mentors, those of chains 4 and 5, and each needs one interactable entry. A
    // missing or doubled entry would change the count.
    int mentor_rows = 0;
    for (const NodeEntry& e : world->interactables) {
        mentor_rows += engine::text_field(e.data, "type") == "v15_mentor" ? 1 : 0;
    }
    EXPECT_EQ(mentor_rows, 2);
    EXPECT_TRUE(world->spawn_registry.contains(QNV15Quests::guard_id(4, 0)));
    EXPECT_FALSE(world->spawn_registry.contains(QNV15Quests::guard_id(4, 1))) << "already defeated";
}

TEST_F(MentorChainsTest, TheWaypointLeadsToTheMentorOrTheShrine) {
    in_era(1);
    QNV15Quests* mentors = build();
    const glm::vec3 mentor = mentors->entries[4]->global_position();
    const glm::vec3 shrine = mentors->shrines[4]->global_position();
    EXPECT_EQ(mentors->target(), std::nullopt) << "nothing tracked";
    // A chain can be tracked while its mentor is not built in the current era. There is no node to
    // point to then, so the waypoint is empty.
    game->state["v15_tracking"] = 0;
    EXPECT_EQ(mentors->target(), std::nullopt) << "chain 0's mentor stands in era 0";
    game->state["v15_tracking"] = 4;
    struct Case {
        int64_t step;
        bool relic;
        glm::vec3 at;
    };
    // The waypoint leads to the shrine only at step 1 while the chronicle is still missing. Once
    // the relic is held, the same step leads back to the mentor.
    for (const Case& c : std::vector<Case>{
             {-1, false, mentor}, {0, false, mentor}, {1, false, shrine}, {1, true, mentor}, {3, true, mentor}}) {
        at_step(4, c.step, c.relic);
        EXPECT_EQ(mentors->target(), c.at) << c.step << " " << c.relic;
    }
}

TEST_F(MentorChainsTest, TheMentorModalAcceptsThenHandsIn) {
    in_era(0);
    QNV15Quests* mentors = build();
    mentors->dialogue(0);
    ASSERT_EQ(ui->current_menu, "legacy_quest");
    engine::Button* accept = engine::find_button_by_text(ui->body.get(), "ACCEPTĂ MISIUNILE");
    ASSERT_NE(accept, nullptr);
    accept->pressed.emit();
    EXPECT_EQ(QNV15Quests::step(*game, 0), 0);
    // The hand-in button is looked up only after the press, because the modal shows it once the
    // chain is accepted. It is present but disabled, as the supplies are still missing.
    engine::Button* hand_in = engine::find_button_by_text(ui->body.get(), "PREDARE / ÎNCHEIE MISIUNEA");
    ASSERT_NE(hand_in, nullptr);
    EXPECT_TRUE(hand_in->is_disabled()) << "no fibre yet";
}

} // namespace
