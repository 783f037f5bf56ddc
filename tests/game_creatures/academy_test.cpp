// The academy's lessons (reach, exam, cost, rewards, the lesson weapons, the online request), its quests over
// the four modes, and every magic element item, on a player standing on a flat floor.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/creatures/academy.h"
#include "game/online/v9_world.h"
#include "game/world/population_save.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

// Every test starts from the state set by fresh, with the player standing at the academy's
// position. The table-driven tests call fresh again for each row, so one row's rewards, quests and
// defeats do not leak into the next.
class AcademyTest : public testing_env::PlayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        fresh();
        stand(at_professor(0.0f));
    }

    // The offset runs along x from the academy's position: 0 is close enough for a lesson, 7.5 is
    // too far.
    static glm::vec3 at_professor(float off) { return QNAcademy::POSITION + glm::vec3(off, 0.0f, 0.0f); }

    // Resets just the fields named here. Health, mana and the player's position stay as they were,
    // so a test that depends on them must set them itself.
    void fresh() {
        Variant& s = game->state;
        s["learned_spells"] = 0;
        s["spell"] = "fire";
        s["spell_practice"] = Variant::object();
        s["inventory"] = Variant::object();
        // Two weapons are owned from the start, so a weapon count of 3 in the tests below means
        // that one was gained. The sword is in hand so that the first lesson's switch to the staff
        // shows.
        s["weapons"] = Variant::array({"staff", "sword"});
        s["weapon"] = "sword";
        s["coins"] = 0;
        s["flags"] = Variant::object();
        s["gear_levels"] = Variant::object();
        s["v7_quests"] = Variant::object();
        // Defeats are cleared along with the quests, because the quest table defeats creatures
        // under the same ids in every row.
        s["dead"] = Variant::array();
        s["defeats"] = 0;
        s["armors"] = Variant::array();
        s["armor"] = "";
        s["xp"] = 0;
        s["level"] = 1;
        notices.clear();
    }

    // An item that is not in the backpack reads as 0, so the tests can also use this to show that
    // nothing was given.
    int64_t held(const std::string& id) const { return engine::int_field(game->state["inventory"], id); }
    int64_t learned() const { return engine::int_field(game->state, "learned_spells"); }
    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    int64_t xp() const { return engine::int_field(game->state, "xp"); }
    // Gives an empty string when there was no notice, so a comparison fails cleanly instead of
    // reading the back of an empty list.
    std::string last() const { return notices.empty() ? "" : notices.back(); }
    bool owns(const std::string& id) const {
        for (const auto& w : game->state["weapons"]) {
            if (w == id) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(AcademyTest, ALessonAskedFromTooFarIsRefusedSoloAndOnline) {
    stand(at_professor(7.5f));
    EXPECT_FALSE(QNAcademy::learn(*game));
    EXPECT_EQ(last(), QNAcademy::TOO_FAR);
    EXPECT_EQ(learned(), 0);

    // Reach is tested before the server is asked, so the refusal online is the same. The notices
    // are cleared first; otherwise the solo refusal's text could satisfy the second check.
    ASSERT_NO_FATAL_FAILURE(go_online());
    notices.clear();
    EXPECT_FALSE(QNAcademy::learn(*game));
    EXPECT_EQ(last(), QNAcademy::TOO_FAR);
    EXPECT_EQ(learned(), 0);
}

TEST_F(AcademyTest, LessonsAreExaminedPaidAndRewarded) {
    ASSERT_TRUE(QNAcademy::learn(*game)) << "the first lesson is free";
    EXPECT_EQ(learned(), 1);
    EXPECT_EQ(game->state["spell"], "fire");
    EXPECT_EQ(game->state["weapon"], "staff");
    EXPECT_EQ(held("cristal_mana"), 2);
    EXPECT_EQ(coins(), 15);
    EXPECT_EQ(last(), "Lecția 1 / 7 • Flacără învățată • +2 cristale de mana");
    const int64_t xp_after_one = xp();
    EXPECT_EQ(xp_after_one, 25);

    notices.clear();
    // The player lacks both the practice and the crystals here, and the notice names the exam:
    // practice is tested before the price.
    EXPECT_FALSE(QNAcademy::learn(*game));
    EXPECT_EQ(last(), QNAcademy::EXAM) << "fire was never cast";

    // With one cast recorded the exam passes and the missing price becomes the reason. The refusal
    // leaves the lesson count at 1.
    game->state["spell_practice"]["fire"] = 1;
    EXPECT_FALSE(QNAcademy::learn(*game));
    EXPECT_EQ(last(), "Pentru lecția următoare: 2 × Cristal roșu");
    EXPECT_EQ(learned(), 1);

    // Two of the three red crystals are taken, leaving 1. The rewards add to the first lesson's: 2
    // + 2 mana crystals and 15 + 15 coins.
    game->state["inventory"]["crystal_red"] = 3;
    ASSERT_TRUE(QNAcademy::learn(*game));
    EXPECT_EQ(held("crystal_red"), 1);
    EXPECT_EQ(learned(), 2);
    EXPECT_EQ(game->state["spell"], "ice");
    EXPECT_EQ(held("cristal_mana"), 4);
    EXPECT_EQ(coins(), 30);
    EXPECT_EQ(last(), "Lecția 2 / 7 • Îngheț învățată • +2 cristale de mana");
}

TEST_F(AcademyTest, LessonsThreeToSevenCostTheirColours) {
    struct Case {
        int lesson;
        const char* crystal;
    };
    // The price runs through the colours in turn: blue, green and red for lessons three to five,
    // then blue and green again.
    for (const Case c : {Case{3, "crystal_blue"}, Case{4, "crystal_green"}, Case{5, "crystal_red"},
                         Case{6, "crystal_blue"}, Case{7, "crystal_green"}}) {
        fresh();
        game->state["learned_spells"] = c.lesson - 1;
        // ORDER counts from zero and the exam is on the spell of the lesson before. For lesson 3
        // that is ORDER[1], the second lesson's spell.
        game->state["spell_practice"][std::string(QNAcademy::ORDER[c.lesson - 2])] = 1;
        // Exactly the price is held, so 0 left over shows that two were taken, no more and no
        // fewer.
        game->state["inventory"][c.crystal] = 2;
        EXPECT_TRUE(QNAcademy::learn(*game)) << c.lesson;
        EXPECT_EQ(held(c.crystal), 0) << c.lesson;
        EXPECT_EQ(learned(), c.lesson);
    }
}

TEST_F(AcademyTest, TheEighthLessonFailsSilentlyAndAGrantNotAboveTheCountChangesNothing) {
    // Practice and crystals are supplied, so that the refusal can be put down to the seven lessons
    // already learned. Unlike the other refusals it gives no notice.
    game->state["learned_spells"] = 7;
    game->state["spell_practice"]["blink"] = 5;
    game->state["inventory"]["crystal_red"] = 9;
    EXPECT_FALSE(QNAcademy::learn(*game));
    EXPECT_TRUE(notices.empty());

    fresh();
    game->state["learned_spells"] = 3;
    // Comparing the whole state catches a stray coin, item or weapon as well as a changed lesson
    // count. The two grants cover a lesson equal to the count and one below it.
    const Variant before = game->state;
    QNAcademy::grant_lesson(*game, 3);
    QNAcademy::grant_lesson(*game, 2);
    EXPECT_EQ(game->state, before);
    EXPECT_TRUE(notices.empty());
}

TEST_F(AcademyTest, TheLessonWeaponsComeOnceAndNotToARifleOwner) {
    // Owned weapons are added to the staff and sword from fresh. Gained lists the weapons the
    // grant should add, and items gives the amounts held afterwards, where 0 means that nothing
    // was given.
    struct Case {
        const char* name;
        int lesson;
        std::vector<std::string> owned;
        std::vector<std::string> gained;
        std::map<std::string, int64_t> items;
    };
    const std::vector<Case> cases = {
        {"mace at three", 3, {}, {"mace"}, {}},
        {"no second mace", 3, {"mace"}, {}, {}},
        {"chainsaw with its oil at five", 5, {}, {"chainsaw"}, {{"ulei_ferastrau", 60}}},
        {"a chainsaw owner gets no oil", 5, {"chainsaw"}, {}, {{"ulei_ferastrau", 0}}},
        {"rifle, rounds and seal at seven", 7, {}, {"rifle"}, {{"sigiliu_academiei", 1}}},
        {"a rifle owner gets none of the three",
         7,
         {"rifle"},
         {},
         {{"sigiliu_academiei", 0}, {"ammo", 0}, {"arrow", 0}}},
        {"nothing at four", 4, {}, {}, {}},
    };
    for (const Case& c : cases) {
        fresh();
        // The count is set one below the lesson, because a grant at or below the count does
        // nothing. Calling grant_lesson directly passes by the exam and the price, so no practice
        // or crystals are needed.
        game->state["learned_spells"] = c.lesson - 1;
        for (const std::string& id : c.owned) {
            game->state["weapons"].push_back(id);
        }
        // Taken after the owned weapons are added. In the second mace row it is 3 and must still
        // be 3 after the grant.
        const size_t before = game->state["weapons"].size();
        QNAcademy::grant_lesson(*game, c.lesson);
        EXPECT_EQ(game->state["weapons"].size(), before + c.gained.size()) << c.name;
        for (const std::string& id : c.gained) {
            // Beyond the player's progress an era weapon stands in; either way one weapon is gained.
            EXPECT_TRUE(owns(id) || game->state["weapons"].size() > before) << c.name << " " << id;
        }
        for (const auto& [id, count] : c.items) {
            EXPECT_EQ(held(id), count) << c.name << " " << id;
        }
        // The 120 rounds may come as ammo or as arrows, so their sum is checked. The empty owned
        // list singles out the row where the rifle is really given; the rifle owner's row expects
        // 0 of both.
        if (c.lesson == 7 && c.owned.empty()) {
            EXPECT_EQ(held("ammo") + held("arrow"), 120) << c.name;
        }
    }
}

TEST_F(AcademyTest, OnlineTheServerIsAskedAndNothingChangesHere) {
    ASSERT_NO_FATAL_FAILURE(go_online());
    // One lesson is learned but no spell practised, which solo would fail the exam. Online, true
    // means that the request was made; the lesson, its price and its rewards are not applied
    // locally.
    game->state["learned_spells"] = 1;
    const Variant before = game->state;
    EXPECT_TRUE(QNAcademy::learn(*game)) << "no exam here: the server decides";
    EXPECT_EQ(game->state, before);
}

TEST_F(AcademyTest, QuestsOfEveryModeAcceptThenHandInWhenReady) {
    // The before_ready text serves twice: as the notice when a hand-in is tried too early and as
    // the quest's description at that moment.
    struct Case {
        const char* name;
        int index;
        std::function<void(Variant&)> make_ready;
        std::string before_ready;
    };
    const std::vector<Case> cases = {
        {"lessons", 0, [](Variant& s) { s["learned_spells"] = 7; }, "Învață toate cele 7 vrăji la Ilar."},
        {"gather", 1, [](Variant& s) { s["inventory"]["fier_meteoric"] = 5; }, "Adu 3 × Fier meteoric • în rucsac: 1."},
        {"hunt", 3,
         [this](Variant&) {
             game->defeated("after_1", "deer");
             game->defeated("after_2", "deer");
         },
         "Învinge 2 adversari după acceptare: 0 / 2."},
        {"explore", 4, [](Variant& s) { s["flags"]["v7_waterfall"] = true; },
         "Explorează cascada de la (−122, 26), apoi revino la Neris."},
    };
    for (const Case& c : cases) {
        fresh();
        // One piece of iron is below the three that the gather quest needs, and it is the 1 quoted
        // in that row's text.
        game->state["inventory"]["fier_meteoric"] = 1;
        // Creatures defeated before acceptance do not count.
        for (const char* id : {"before_1", "before_2", "before_3"}) {
            // Three earlier defeats are more than the hunt's two, so counting them by mistake
            // would make the quest ready at once.
            game->defeated(id, "deer");
        }
        // The same call drives the whole quest: the first accepts it, one made too early is
        // refused with the progress text, one made when ready hands it in, and any after that is
        // refused.
        EXPECT_TRUE(QNAcademy::quest_action(*game, c.index)) << c.name;
        EXPECT_EQ(last(), "Misiune acceptată: " + std::string(QNAcademy::QUESTS[c.index].title)) << c.name;
        EXPECT_FALSE(QNAcademy::quest_action(*game, c.index)) << c.name;
        EXPECT_EQ(last(), c.before_ready) << c.name;
        EXPECT_EQ(QNAcademy::description(*game, c.index), c.before_ready) << c.name;

        c.make_ready(game->state);
        // Read after the row is made ready, so that the differences below come from the hand-in
        // alone and not from anything the defeats brought.
        const int64_t coins_before = coins();
        const int64_t xp_before = xp();
        EXPECT_TRUE(QNAcademy::quest_action(*game, c.index)) << c.name;
        EXPECT_EQ(last(), QNAcademy::FINISHED) << c.name;
        EXPECT_EQ(coins(), coins_before + 40) << c.name;
        EXPECT_EQ(xp(), xp_before + 50) << c.name;
        EXPECT_TRUE(engine::bool_field(QNAcademy::quest_status(*game, c.index), "done")) << c.name;
        EXPECT_EQ(QNAcademy::description(*game, c.index), "Încheiată • recompensa a fost acordată.") << c.name;
        // A finished quest is refused although its condition still holds, so the reward cannot be
        // collected twice.
        EXPECT_FALSE(QNAcademy::quest_action(*game, c.index)) << c.name << ": done";
    }
}

TEST_F(AcademyTest, AHandInTakesExactlyWhatIsNeededAndGivesThreeOfEachReward) {
    game->state["inventory"]["fier_meteoric"] = 5;
    // Accepting takes nothing and does not complete the quest, even with the iron already in the
    // backpack; the second call is the hand-in.
    ASSERT_TRUE(QNAcademy::quest_action(*game, 1));
    ASSERT_TRUE(QNAcademy::quest_action(*game, 1));
    // Three taken from five, then three given back as the second reward.
    EXPECT_EQ(held("fier_meteoric"), 5);
    EXPECT_EQ(held("os_titan"), 3);

    fresh();
    game->state["inventory"]["metal"] = 9;
    ASSERT_TRUE(QNAcademy::quest_action(*game, 2));
    ASSERT_TRUE(QNAcademy::quest_action(*game, 2));
    // Six of the nine metal are taken and none comes back as a reward here.
    EXPECT_EQ(held("metal"), 3);
    EXPECT_EQ(held("ulei_ferastrau"), 3);
}

TEST_F(AcademyTest, AHuntCountsOnlyDefeatsAfterAcceptance) {
    // Four defeats would already cover the three required, yet the description starts at 0 / 3
    // even before the quest is accepted.
    for (const char* id : {"a", "b", "c", "d"}) {
        game->defeated(id, "deer");
    }
    EXPECT_EQ(QNAcademy::description(*game, 6), "Învinge 3 adversari după acceptare: 0 / 3.");
    ASSERT_TRUE(QNAcademy::quest_action(*game, 6));
    // Six creatures are down by the second of these, but the tally reads 2 because the first four
    // came before acceptance.
    game->defeated("e", "deer");
    game->defeated("f", "deer");
    EXPECT_EQ(QNAcademy::description(*game, 6), "Învinge 3 adversari după acceptare: 2 / 3.");
    EXPECT_FALSE(QNAcademy::quest_action(*game, 6));
    game->defeated("g", "deer");
    EXPECT_TRUE(QNAcademy::quest_action(*game, 6));
    EXPECT_EQ(held("cenusa_fenix"), 3);
}

TEST_F(AcademyTest, AHuntKeepsItsCountWhenTheDefeatedComeBack) {
    game->defeated("before", "deer");
    ASSERT_TRUE(QNAcademy::quest_action(*game, 3));
    game->defeated("river_1", "deer");
    // The population revives its creatures once their time is up; the hunt's tally stays.
    population_save::revive(game->state, "river_1");
    // Reviving a creature from before acceptance must not lower the tally either. It stays at 1,
    // so it cannot simply be the number of creatures now dead less those dead at acceptance.
    population_save::revive(game->state, "before");
    EXPECT_EQ(QNAcademy::description(*game, 3), "Învinge 2 adversari după acceptare: 1 / 2.");
    game->defeated("river_1", "deer"); // the revived creature, defeated again
    EXPECT_EQ(QNAcademy::description(*game, 3), "Învinge 2 adversari după acceptare: 2 / 2.");
    EXPECT_TRUE(QNAcademy::quest_action(*game, 3));
}

// Every element of the game data's table, by what it does with one of it in the backpack.
TEST_F(AcademyTest, EveryElementTakesItsEffectOrIsKept) {
    // Used is both the expected return value and whether the item is consumed. Setup runs on a
    // fresh state, and effect inspects the state after the use.
    struct Case {
        const char* id;
        std::function<void(Variant&)> setup;
        bool used;
        std::function<bool(const Variant&)> effect;
        std::string notice; // empty: "Activat: " and the name
    };
    // A weapon without an entry in gear_levels reads as level 0, which the row for the seal used
    // too early relies on.
    const auto level = [](const Variant& s, const char* w) { return engine::int_field(s["gear_levels"], w); };
    const auto flag = [](const char* f) { return [f](const Variant& s) { return engine::bool_field(s["flags"], f); }; };
    const auto none = [](Variant&) {};
    // Elements whose effect depends on the state have a row for each outcome. For example,
    // os_titan adds a weapon when no mace is owned, but raises the mace to level 1 when one is.
    // Where a weapon already has level 3, the level stays at 3 and the item is still used up.
    const std::vector<Case> cases = {
        {"cristal_mana", [](Variant& s) { s["mana"] = 80.0; }, true,
         [](const Variant& s) { return s["mana"] == 100.0; }, ""},
        {"roua_elfica", [](Variant& s) { s["hp"] = 10.0; }, true, [](const Variant& s) { return s["hp"] == 55.0; }, ""},
        {"aur_vechi", none, true, [](const Variant& s) { return s["coins"] == 25; }, ""},
        {"lemn_astral", [](Variant& s) { s["gear_levels"]["staff"] = 3; }, true,
         [level](const Variant& s) { return level(s, "staff") == 3; }, ""},
        {"fier_meteoric", [](Variant& s) { s["gear_levels"]["sword"] = 3; }, true,
         [level](const Variant& s) { return level(s, "sword") == 3; }, ""},
        {"os_titan", none, true, [](const Variant& s) { return s["weapons"].size() == 3 && s["gear_levels"].empty(); },
         ""},
        {"os_titan", [](Variant& s) { s["weapons"].push_back("mace"); }, true,
         [level](const Variant& s) { return level(s, "mace") == 1; }, ""},
        {"runa_automatului", [](Variant& s) { s["weapons"].push_back("rifle"); }, true,
         [level](const Variant& s) { return level(s, "rifle") == 1; }, ""},
        {"runa_automatului", none, true,
         [](const Variant& s) {
             // Two weapons at the start make 3 the sign of one gained. Its 30 rounds are summed
             // over both kinds, since either may be given.
             return s["weapons"].size() == 3 &&
                    engine::int_field(s["inventory"], "ammo") + engine::int_field(s["inventory"], "arrow") == 30;
         },
         ""},
        {"piatra_lunii", none, true,
         [](const Variant& s) {
             // Any of the three armours is accepted, but it must be the one worn and also the
             // single one owned.
             const std::string armour = engine::text_field(s, "armor");
             return (armour == "knight" || armour == "bronze" || armour == "leather") && s["armors"].size() == 1 &&
                    s["armors"][0] == armour;
         },
         ""},
        {"miez_furtuna", none, true, flag("v7_miez_furtuna"), ""},
        {"inima_ghetii", none, true, flag("v7_inima_ghetii"), ""},
        {"solz_lava", none, true, flag("v7_solz_lava"), ""},
        {"pana_grifon", none, true, flag("v7_pana_grifon"), ""},
        {"amuleta_cascadei", none, true, flag("v7_amuleta_cascadei"), ""},
        {"tesatura_umbrei", none, true, flag("v7_tesatura_umbrei"), ""},
        {"cenusa_fenix", none, true, flag("v7_rebirth"), ""},
        {"samanta_vietii", none, true,
         [](const Variant& s) { return engine::int_field(s["inventory"], "lemn_astral") == 2; }, ""},
        {"sigiliu_academiei", [](Variant& s) { s["learned_spells"] = 6; }, false,
         [level](const Variant& s) { return level(s, "staff") == 0; }, std::string(QNAcademy::SEAL_EARLY)},
        {"sigiliu_academiei", [](Variant& s) { s["learned_spells"] = 7; }, true,
         [level](const Variant& s) { return level(s, "staff") == 3; }, ""},
        {"stea_cazuta", none, true, [level](const Variant& s) { return level(s, "sword") == 3; }, ""},
        {"firul_timpului", none, true,
         [](const Variant& s) {
             // The flag set here is what makes a second use fail: the next row starts with it set
             // and expects no coins and the item kept.
             return s["coins"] == 100 && engine::int_field(s["inventory"], "stea_cazuta") == 2 &&
                    engine::bool_field(s["flags"], "v7_secret");
         },
         ""},
        {"firul_timpului", [](Variant& s) { s["flags"]["v7_secret"] = true; }, false,
         [](const Variant& s) { return s["coins"] == 0; }, std::string(QNAcademy::SECRET_FOUND)},
        {"ulei_ferastrau", none, false, [](const Variant&) { return true; }, std::string(QNAcademy::MATERIAL)},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        fresh();
        // Health is set here because fresh leaves it alone. It comes before the setup, so a row
        // can still override it, as the one that starts at 10 does.
        game->state["hp"] = 100.0;
        c.setup(game->state);
        game->state["inventory"][c.id] = 1;
        const bool used = QNAcademy::use_element(*game, c.id);
        EXPECT_EQ(used, c.used) << c.id;
        // An element that is refused must stay in the backpack, and one that takes effect is used
        // up.
        EXPECT_EQ(held(c.id), c.used ? 0 : 1) << c.id;
        EXPECT_TRUE(c.effect(game->state)) << c.id << ": " << game->state.dump();
        // The name is read from the game data, so renaming an item there does not break this
        // check.
        const std::string name = engine::text_field(game->data["items"], c.id);
        EXPECT_EQ(last(), c.notice.empty() ? "Activat: " + name : c.notice) << c.id;
        covered.insert(c.id);
    }
    // Guards the table itself: an element added to the game data without a row above fails here by
    // its id.
    for (const auto& [id, row] : game->data["v7_elements"].items()) {
        EXPECT_TRUE(covered.count(id)) << id << " has no row here";
    }
}

TEST_F(AcademyTest, AnElementNotHeldFailsSilentlyAndAManaCrystalIsKeptOnline) {
    // The backpack is empty, so the use is refused without a notice, unlike the refusals for an
    // element that is held.
    EXPECT_FALSE(QNAcademy::use_element(*game, "aur_vechi"));
    EXPECT_TRUE(notices.empty());

    ASSERT_NO_FATAL_FAILURE(go_online());
    game->state["inventory"]["cristal_mana"] = 1;
    // The same 80 mana that the crystal raises to 100 in solo play. Online the use is refused with
    // its own notice, and both the crystal and the mana stay as they are.
    game->state["mana"] = 80.0;
    EXPECT_FALSE(QNAcademy::use_element(*game, "cristal_mana"));
    EXPECT_EQ(last(), QNAcademy::ONLINE_MANA);
    EXPECT_EQ(held("cristal_mana"), 1);
    EXPECT_EQ(game->state["mana"], 80.0);
}

} // namespace
