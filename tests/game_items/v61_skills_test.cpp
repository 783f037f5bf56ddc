// Skills: the record multipliers, the learning rule over the game data's rows, and the solo-only checks that
// stop while online or in an arena match.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/items/v19_progress.h"
#include "game/items/v61_skills.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace S = QNV61Skills;

namespace {

Variant learned(std::vector<const char*> ids) {
    Variant record{{"skills", Variant::array()}};
    for (const char* id : ids) {
        record["skills"].push_back(id);
    }
    return record;
}

// Rows as the game data holds them: one disabled, one without the flag.
const Variant DATA{{"skills", Variant::array({Variant{{"id", "herbalist"}, {"enabled", true}},
                                              Variant{{"id", "legend"}, {"enabled", false}}, Variant{{"id", "tracker"}},
                                              Variant{{"name", "no id"}}})}};

} // namespace

TEST(SkillMultipliers, AttacksGainTheirKindsAndTheBossBonus) {
    const struct {
        const char* name;
        std::vector<const char*> skills;
        const char* kind;
        bool boss;
        double damage;
    } cases[] = {
        {"melee blades against a boss", {"dual_blade", "raid_tactician"}, "melee", true, 116.0},
        {"tactician against a creature", {"dual_blade", "raid_tactician"}, "melee", false, 108.0},
        {"tracker leaves melee alone", {"tracker"}, "melee", true, 100.0},
        {"tracker on a projectile", {"tracker"}, "projectile", false, 108.0},
        {"rune keeper on magic", {"rune_keeper", "dual_blade"}, "magic", false, 108.0},
        {"every skill, one kind",
         {"dual_blade", "tracker", "rune_keeper", "raid_tactician"},
         "projectile",
         true,
         116.0},
        {"an unknown kind", {"dual_blade", "tracker", "rune_keeper"}, "thrown", false, 100.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(S::damage(learned(c.skills), 100.0, c.kind, c.boss), c.damage) << c.name;
    }
}

TEST(SkillMultipliers, GuardsHealingAndSpells) {
    const Variant both = learned({"party_guard", "boss_veteran"});
    EXPECT_DOUBLE_EQ(S::mitigation(both, 100.0, true), 90.25);
    EXPECT_DOUBLE_EQ(S::mitigation(both, 100.0), 95.0);
    EXPECT_DOUBLE_EQ(S::mitigation(learned({"boss_veteran"}), 100.0, true), 95.0);
    EXPECT_DOUBLE_EQ(S::mitigation(Variant::object(), 100.0, true), 100.0);
    EXPECT_DOUBLE_EQ(S::healing(learned({"herbalist"}), 35.0), 42.0);
    EXPECT_DOUBLE_EQ(S::healing(learned({"party_guard"}), 35.0), 35.0);
    EXPECT_DOUBLE_EQ(S::mana(learned({"spell_weaver"}), 50.0), 46.0);
    EXPECT_DOUBLE_EQ(S::mana(Variant{{"skills", "spell_weaver"}}, 50.0), 50.0) << "skills that are no list";
}

TEST(SkillMultipliers, TheSmithLowersOnlyTheCoinsRoundedUp) {
    const Variant smith = learned({"master_smith"});
    const struct {
        const char* name;
        Variant skilled;
        Variant cost;
        Variant expected;
    } cases[] = {
        {"45 coins", smith, Variant{{"coins", 45}, {"metal", 3}}, Variant{{"coins", 43}, {"metal", 3}}},
        {"one coin stays one", smith, Variant{{"coins", 1}}, Variant{{"coins", 1}}},
        {"20 coins exactly", smith, Variant{{"coins", 20}}, Variant{{"coins", 19}}},
        {"no coins", smith, Variant{{"metal", 3}}, Variant{{"metal", 3}}},
        {"without the skill", Variant::object(), Variant{{"coins", 45}}, Variant{{"coins", 45}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S::upgrade_cost(c.skilled, c.cost), c.expected) << c.name;
    }
}

TEST(SkillLearning, SpendsAPointOnALearnableRow) {
    Variant a{{"points", 2}, {"skills", Variant::array({"health"})}};
    EXPECT_EQ(S::learn(a, "herbalist", DATA), "");
    EXPECT_EQ(S::learn(a, "tracker", DATA), "") << "a row without the flag may be learned";
    EXPECT_EQ(a, (Variant{{"points", 0}, {"skills", Variant::array({"health", "herbalist", "tracker"})}}));

    Variant odd{{"points", 1}, {"skills", "herbalist"}};
    EXPECT_EQ(S::learn(odd, "herbalist", DATA), "");
    EXPECT_EQ(odd["skills"], Variant::array({"herbalist"})) << "skills that were no list become one";
}

TEST(SkillLearning, RefusalsChangeNothing) {
    const struct {
        const char* name;
        Variant account;
        std::string id;
    } cases[] = {
        {"no points", Variant{{"points", 0}}, "herbalist"},
        {"points as text", Variant{{"points", "3"}}, "herbalist"},
        {"negative points", Variant{{"points", -4}}, "herbalist"},
        {"a disabled row", Variant{{"points", 3}}, "legend"},
        {"an unknown id", Variant{{"points", 3}}, "no_such_skill"},
        {"an empty id", Variant{{"points", 3}}, ""},
        {"already learned", Variant{{"points", 3}, {"skills", Variant::array({"herbalist"})}}, "herbalist"},
    };
    for (const auto& c : cases) {
        Variant a = c.account;
        EXPECT_EQ(S::learn(a, c.id, DATA), "Skill unavailable or insufficient points.") << c.name;
        EXPECT_EQ(a, c.account) << c.name;
    }
    Variant none = Variant::array();
    EXPECT_EQ(S::learn(none, "herbalist", DATA), "Skill unavailable or insufficient points.");
}

class SoloSkills : public testing_env::GameTreeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->state["skills"] = Variant::array({"health", "vitality_2", "arcane_focus"});
    }
};

TEST_F(SoloSkills, TheSoloSkillsStopInAnArenaMatchAndOnline) {
    EXPECT_FALSE(QNV19Progress::active(*game, "endurance_2")) << "not learned";
    EXPECT_TRUE(QNV19Progress::active(*game, "vitality_2"));
    EXPECT_DOUBLE_EQ(QNV19Progress::mana_cost(*game, 50.0), 45.0);

    tree.find<V10Arena>()->local_active = true;
    EXPECT_FALSE(QNV19Progress::active(*game, "vitality_2"));
    EXPECT_DOUBLE_EQ(QNV19Progress::mana_cost(*game, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(game->max_hp(), 125.0) << "health keeps acting";

    tree.find<V10Arena>()->local_active = false;
    ASSERT_NO_FATAL_FAILURE(go_online());
    EXPECT_FALSE(QNV19Progress::active(*game, "arcane_focus"));
    EXPECT_DOUBLE_EQ(QNV19Progress::mana_cost(*game, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(game->max_hp(), 125.0) << "health keeps acting";
}

TEST_F(SoloSkills, AvailabilityReadsTheGameDataRow) {
    game->data = DATA;
    EXPECT_TRUE(QNV19Progress::available(*game, "herbalist"));
    EXPECT_TRUE(QNV19Progress::available(*game, "tracker"));
    EXPECT_FALSE(QNV19Progress::available(*game, "legend"));
    EXPECT_FALSE(QNV19Progress::available(*game, "health")) << "no row";
}

TEST_F(SoloSkills, EverySkillWithAnEffectHasALearnableRow) {
    for (const char* id :
         {"health",       "vitality_2",     "athlete",         "endurance_2", "steady_breath", "beast_rider",
          "damage",       "parry",          "aerial",          "marksman",    "slider",        "build",
          "pet_master",   "arcane_focus",   "spring_affinity", "field_medic", "dual_blade",    "tracker",
          "rune_keeper",  "raid_tactician", "spell_weaver",    "herbalist",   "party_guard",   "boss_veteran",
          "master_smith", "siege_master",   "reviver"}) {
        EXPECT_TRUE(QNV19Progress::available(*game, id)) << id;
    }
}
