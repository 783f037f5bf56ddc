// The castle, air, museum and city step quests and the liner's chests: one table of steps run on the solo
// state and on an account record, the refusals that leave the record untouched, and the one-stack cap.
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "tests/support/test_env.h"

using engine::Variant;
using QNV29Quests::Quest;
using QNV29Quests::Where;

namespace {

// Picks the quest table, the apply function and the flag prefix together: Castle is v29 with the
// castle, air and museum quests, City is v30.
enum class Family { Castle, City };

// Tries step `at` from position p. An empty answer means the step was accepted and s changed;
// otherwise it is the refusal text.
std::string step(Family family, Variant& s, const std::string& id, int64_t at, const glm::dvec3& p,
                 const Where& where) {
    return family == Family::Castle ? QNV29Quests::apply(s, id, at, p, where) : QNV30Quests::apply(s, id, at, p, where);
}

// Only for ids that the family's table holds. Cases with an unknown id call find themselves and
// handle the null.
const Quest& quest(Family family, const std::string& id) {
    const Quest* q = QNV29Quests::find(family == Family::Castle ? QNV29Quests::quests() : QNV30Quests::quests(), id);
    EXPECT_NE(q, nullptr) << id;
    return *q;
}

// Runs each test twice, with true for the solo state and false for an account record, so both must
// obey the same step rules.
class StepQuestsTest : public ::testing::TestWithParam<bool> {
protected:
    // Holds the manifest, so it has to last as long as where, which keeps a path into it.
    testing_env::TempDir dir;
    // Passed to every quest step tried: it tells which kind of record is changed and where the
    // manifest of quest objects is read from.
    Where where;

    void SetUp() override {
        where.solo = GetParam();
        where.check.manifest = dir.path() / "manifest.json";
        // Mark the objects of both tables as validated, so that a refusal in these tests comes
        // from the rule being tried and not from a missing object.
        Variant validated = Variant::object();
        for (const Quest& q : QNV29Quests::quests()) {
            // Index 0 is the acceptance. The closing step, whose number equals the step count,
            // gets no key: the castle has 5 steps and keys 0 to 4, yet its step 5 is accepted.
            for (size_t i = 0; i < q.steps.size(); ++i) {
                validated[QNV32QuestObjects::key(29, q.id, static_cast<int64_t>(i))] = true;
            }
        }
        for (const Quest& q : QNV30Quests::quests()) {
            for (size_t i = 0; i < q.steps.size(); ++i) {
                validated[QNV32QuestObjects::key(30, q.id, static_cast<int64_t>(i))] = true;
            }
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any step can read it.
        std::ofstream(where.check.manifest) << Variant{{"validated", validated}}.dump();
    }
    // A fresh solo state or account record in an era.
    static Variant record(int64_t era) {
        // Amounts start at zero, so the checks can name exact totals. There is no gear field,
        // which means a gear reward has to create it.
        return Variant{{"era", era},
                       {"level", 1},
                       {"xp", 0},
                       {"coins", 0},
                       {"flags", Variant::object()},
                       {"inventory", Variant::object()},
                       {"quest_items", Variant::object()},
                       {"weapons", Variant::array()}};
    }
    // The two kinds of record keep gear under different names, so checks on gear must go through
    // this.
    std::string gear_key() const { return where.solo ? "v15_gear" : "gear"; }
    // Does the quest's steps from the current progress up to (not including) progress `until`.
    void walk(Family family, Variant& s, const std::string& id, int64_t until) {
        // Every step is tried at its own point, so distance cannot refuse it, but the record must
        // already be in the quest's era. A failed step ends only this walk and not the calling
        // test.
        const Quest& q = quest(family, id);
        // Starts from the saved progress. With `until` 5 a fresh castle record takes steps 0 to 4
        // and is left ready for the closing step.
        for (int64_t at = QNV29Quests::progress(s, q, family == Family::Castle ? "v29_" : "v30_"); at < until; ++at) {
            ASSERT_EQ(step(family, s, id, at, QNV29Quests::point(q, at), where), "") << id << " step " << at;
        }
    }
};

// One tried step: the record is brought to `done`, changed by `before`, and then `at` is tried at
// the step's point moved by `offset`.
struct StepCase {
    std::string name;
    Family family;
    std::string id;
    int64_t era;
    int64_t done;                         // steps done before the tried one
    std::function<void(Variant&)> before; // changes to the record before the tried step
    int64_t at;                           // the tried step; -2: the progress
    glm::dvec3 offset;                    // from the step's point
    // Empty when the step must be accepted. With a refusal text the record must also stay exactly
    // as it was.
    std::string answer;
    // Runs only after an accepted step and may be null. The second argument is the name of the
    // gear field for this kind of record.
    std::function<void(const Variant&, const std::string& gear)> check;
};

TEST_P(StepQuestsTest, StepsAdvanceRecordAndPayOnce) {
    const auto none = [](Variant&) {};
    // Builds a check that a quest item is or is not in the record. Key and held are captured by
    // value because the check runs after this call has returned.
    const auto item = [](const std::string& key, bool held) {
        return [key, held](const Variant& s, const std::string&) {
            EXPECT_EQ(s["quest_items"].contains(key), held) << key;
        };
    };
    // The far cases pin the reach of each family from both sides: 4.4 m is near enough for the
    // castle quests and too far for the city ones, and 4.6 m is too far for the castle ones as
    // well.
    const std::vector<StepCase> cases{
        {"castle acceptance",
         Family::Castle,
         "castle",
         1,
         0,
         none,
         -2,
         {},
         "",
         [](const Variant& s, const std::string&) {
             // The acceptance counts as a step too: it leaves an item under its object key, pays
             // 20 experience and starts tracking the quest.
             EXPECT_EQ(s["quest_items"], (Variant{{"v29:castle:0", 1}}));
             EXPECT_EQ(s["xp"], 20);
             EXPECT_EQ(s["flags"]["v29_castle_step"], 1);
             EXPECT_EQ(s["flags"]["v29_tracking"], "castle");
         }},
        {"castle closing",
         Family::Castle,
         "castle",
         1,
         5,
         none,
         -2,
         {},
         "",
         [](const Variant& s, const std::string& gear) {
             // Closing takes away the items gathered on the way.
             EXPECT_TRUE(s["quest_items"].empty());
             // Steps 0 to 4 pay 20 each and the closing pays 80, 180 in all.
             EXPECT_EQ(s["xp"], 20 * 5 + 80);
             EXPECT_EQ(s["coins"], 260);
             EXPECT_EQ(s["inventory"]["crystal"], 8);
             // The piece is given at level 0, so the value 0 here means owned and not missing.
             EXPECT_EQ(s[gear]["gear_2_torso_epic"], 0);
             EXPECT_EQ(s["flags"]["v29_castle_step"], 6);
         }},
        {"castle piece kept at its level",
         Family::Castle,
         "castle",
         1,
         5,
         [](Variant& s) {
             // Both gear fields are set, since the same case runs on both kinds of record and
             // reads just one of them.
             s["gear"]["gear_2_torso_epic"] = 2;
             s["v15_gear"]["gear_2_torso_epic"] = 2;
         },
         -2,
         {},
         "",
         [](const Variant& s, const std::string& gear) {
             // A piece already held keeps its level 2 and is not reset to 0, while the coins and
             // crystals are still paid.
             EXPECT_EQ(s[gear]["gear_2_torso_epic"], 2);
             EXPECT_EQ(s["coins"], 260);
             EXPECT_EQ(s["inventory"]["crystal"], 8);
         }},
        {"step skipped",
         Family::Castle,
         "castle",
         1,
         1,
         none,
         2,
         {},
         "Urmează etapa curentă, fără a sări obiectivele.",
         nullptr},
        {"castle 4.6 m away",
         Family::Castle,
         "castle",
         1,
         1,
         none,
         -2,
         {4.6, 0, 0},
         "Apropie-te de obiectivul etapei.",
         nullptr},
        {"castle 4.4 m away", Family::Castle, "castle", 1, 1, none, -2, {0, 0, 4.4}, "", nullptr},
        {"city 4.4 m away", Family::City, "works", 5, 1, none, -2, {4.4, 0, 0}, "Apropie-te de obiectiv.", nullptr},
        {"city skipped", Family::City, "works", 5, 1, none, 3, {}, "Urmează etapa curentă.", nullptr},
        {"castle from another era", Family::Castle, "castle", 5, 0, none, -2, {}, "Revino în epoca misiunii.", nullptr},
        {"after the reward", Family::Castle, "museum", 5, 5, none, -2, {}, "Recompensa a fost deja primită.", nullptr},
        {"air weapon once, ammo always",
         Family::Castle,
         "air",
         5,
         5,
         [](Variant& s) { s["weapons"] = Variant::array({"v29_aeronaut_legendary"}); },
         -2,
         {},
         "",
         [](const Variant& s, const std::string&) {
             // The weapon is not added a second time, but its ammunition is paid all the same.
             EXPECT_EQ(s["weapons"], Variant::array({"v29_aeronaut_legendary"}));
             EXPECT_EQ(s["inventory"]["ammo"], 300);
         }},
        {"air weapon given",
         Family::Castle,
         "air",
         5,
         5,
         none,
         -2,
         {},
         "",
         [](const Variant& s, const std::string&) {
             EXPECT_EQ(s["weapons"], Variant::array({"v29_aeronaut_legendary"}));
         }},
        {"titanic closing",
         Family::City,
         "titanic",
         5,
         7,
         none,
         -2,
         {},
         "",
         [](const Variant& s, const std::string&) {
             // Seven steps at 20, numbered 0 to 6, and 80 for the closing make 220.
             EXPECT_EQ(s["xp"], 20 * 7 + 80);
             EXPECT_EQ(s["coins"], 400);
             EXPECT_EQ(s["inventory"]["ammo"], 240);
             EXPECT_EQ(s["weapons"], Variant::array({"v30_ocean_legendary"}));
             EXPECT_EQ(s["flags"]["v30_titanic_step"], 8);
         }},
        {"works pick-up recorded", Family::City, "works", 5, 2, none, -2, {}, "", item("v30:works:2", true)},
        {"works delivery not recorded", Family::City, "works", 5, 3, none, -2, {}, "", item("v30:works:3", false)},
        {"stacks stop at the cap",
         Family::City,
         "present_grid",
         4,
         4,
         [](Variant& s) {
             // One stack near the cap and one already above it, to tell stopping at the cap from
             // cutting down to it.
             s["inventory"] = Variant{{"ammo", 9990}, {"crystal", 12000}};
         },
         -2,
         {},
         "",
         [](const Variant& s, const std::string&) {
             // 9990 plus the reward stops at 9999.
             EXPECT_EQ(s["inventory"]["ammo"], 9999);
             // A stack above the cap gains nothing, but it is not lowered to 9999 either.
             EXPECT_EQ(s["inventory"]["crystal"], 12000);
         }},
        {"unknown castle-family quest", Family::Castle, "nowhere", 1, 0, none, 0, {}, "Misiune invalidă.", nullptr},
        {"unknown city quest", Family::City, "nowhere", 5, 0, none, 0, {}, "Misiune necunoscută.", nullptr},
        {"castle position not finite",
         Family::Castle,
         "castle",
         1,
         0,
         none,
         -2,
         {std::numeric_limits<double>::quiet_NaN(), 0, 0},
         "Misiune invalidă.",
         nullptr},
        {"city position not finite",
         Family::City,
         "works",
         5,
         0,
         none,
         -2,
         {0, std::numeric_limits<double>::infinity(), 0},
         "Misiune necunoscută.",
         nullptr},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Variant s = record(c.era);
        if (c.done > 0) {
            // Steps are refused outside the quest's era, so the record visits that era for the
            // walk and gets the case's own era back before the tried step.
            s["era"] = quest(c.family, c.id).era;
            walk(c.family, s, c.id, c.done);
            s["era"] = c.era;
        }
        // Runs after the walk, so the earlier steps cannot alter what the case sets up.
        c.before(s);
        // Taken after all preparation, so any difference found later comes from the tried step
        // alone.
        const Variant kept = s;
        // Looked up without the quest helper, because two cases use ids that no table holds.
        const Quest* q =
            QNV29Quests::find(c.family == Family::Castle ? QNV29Quests::quests() : QNV30Quests::quests(), c.id);
        // The position belongs to the step really due, not to the one tried. In "step skipped" the
        // player stands at step 1 and asks for step 2, so the order of steps is what refuses it.
        // Unknown quests have no point and use the origin.
        const glm::dvec3 at = (q != nullptr ? QNV29Quests::point(*q, c.done) : glm::dvec3(0.0)) + c.offset;
        EXPECT_EQ(step(c.family, s, c.id, c.at == -2 ? c.done : c.at, at, where), c.answer);
        if (c.answer.empty()) {
            if (c.check) {
                c.check(s, gear_key());
            }
        } else {
            // Comparing the whole record catches a refusal that pays or records something before
            // it answers.
            EXPECT_EQ(s, kept);
        }
    }
}

// The quest has 7 steps, so the acceptance, six objectives and the closing make 8 accepted
// actions, numbered 0 to 7.
TEST_P(StepQuestsTest, TitanicTakesEightAcceptedActions) {
    Variant s = record(5);
    int accepted = 0;
    // Goes well past the end: tries 8 to 19 must all be refused, or the reward could be taken more
    // than once.
    for (int64_t at = 0; at < 20; ++at) {
        const Quest& q = quest(Family::City, "titanic");
        if (QNV30Quests::apply(s, "titanic", at, QNV29Quests::point(q, at), where).empty()) {
            ++accepted;
        }
    }
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(QNV30Quests::apply(s, "titanic", 8, {-222.0, 1.52, 237.0}, where), "Recompensa a fost deja primită.");
}

// The names follow the parameter, so a failing test shows at once which kind of record broke.
INSTANTIATE_TEST_SUITE_P(SoloAndAccount, StepQuestsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Solo" : "Account"; });

// What both families should show for one record. An empty line together with no target means that
// the family has nothing to follow.
struct TrackCase {
    std::string name;
    Variant record;
    std::string castle_line;
    std::optional<glm::dvec3> castle_target;
    std::string city_line;
    std::optional<glm::dvec3> city_target;
};

// The line and the target are worked out from the record alone, with no loaded world. Progress 3
// of air gives "Etapa 3/5" and the third objective's point, while progress 0 and the closing step
// 5 both lead to the guide.
TEST(TrackingTest, TheTrackedQuestGivesItsLineAndNextPoint) {
    // Era and flags are enough here; the rest of a full record is left out.
    const auto tracking = [](int64_t era, Variant flags) { return Variant{{"era", era}, {"flags", flags}}; };
    // A tracked quest goes silent when it is finished, belongs to another era or has an unknown
    // id, even though its tracking flag is still set.
    const std::vector<TrackCase> cases{
        {"air at progress 3", tracking(5, {{"v29_tracking", "air"}, {"v29_air_step", 3}}),
         "FALIA AVIATORILOR • 1920 • Etapa 3/5 • Activează radioul din hangar", glm::dvec3(-253.0, 1.52, -234.0), "",
         std::nullopt},
        {"not accepted", tracking(5, {{"v29_tracking", "air"}}), "FALIA AVIATORILOR • 1920 • Acceptă misiunea",
         glm::dvec3(-190.0, 1.52, -169.0), "", std::nullopt},
        {"closing step at the guide", tracking(5, {{"v29_tracking", "air"}, {"v29_air_step", 5}}),
         "FALIA AVIATORILOR • 1920 • Etapa 5/5 • Revino la comandant • cadou Legendary",
         glm::dvec3(-190.0, 1.52, -169.0), "", std::nullopt},
        {"finished", tracking(5, {{"v29_tracking", "air"}, {"v29_air_step", 6}}), "", std::nullopt, "", std::nullopt},
        {"another era", tracking(1, {{"v29_tracking", "air"}, {"v29_air_step", 3}}), "", std::nullopt, "",
         std::nullopt},
        {"unknown id", tracking(5, {{"v29_tracking", "zeppelin"}}), "", std::nullopt, "", std::nullopt},
        {"both families", tracking(5, {{"v29_tracking", "museum"}, {"v30_tracking", "works"}, {"v30_works_step", 2}}),
         "LUVRU • CRONICA REGĂSITĂ • Acceptă misiunea", glm::dvec3(233.0, 1.52, -115.0),
         "INDUSTRIALĂ • CARTIERUL SUB PRESIUNE • Etapa 2/4 • Ridică piesa de la atelier",
         glm::dvec3(-55.0, 1.52, -60.0)},
        {"no flags", Variant{{"era", 5}}, "", std::nullopt, "", std::nullopt},
    };
    for (const TrackCase& c : cases) {
        // Both families are asked about the same record, so a quest tracked in one must not show
        // up in the other.
        EXPECT_EQ(QNV29Quests::line(c.record), c.castle_line) << c.name;
        EXPECT_EQ(QNV29Quests::target(c.record), c.castle_target) << c.name;
        EXPECT_EQ(QNV30Quests::line(c.record), c.city_line) << c.name;
        EXPECT_EQ(QNV30Quests::target(c.record), c.city_target) << c.name;
    }
}

struct SurpriseCase {
    std::string name;
    int64_t era;
    std::string id;
    glm::dvec3 offset;
    // How often the chest is tried on the same record; 2 tests that it does not pay again.
    int times;
    std::string answer; // of the last try
    // The whole inventory expected, so an extra item fails the case as well.
    Variant inventory;
    int64_t coins;
};

// An unknown chest gets the same answer as a wrong era, while a position that is not a number is
// refused as too far away.
TEST(SurprisesTest, ChestsOpenOnceNearbyOnTheLiner) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reach lies between 3.2 m, where the mail chest opens, and 3.4 m, where the cabin one is
    // refused.
    const std::vector<SurpriseCase> cases{
        {"cabin", 5, "cabin_secret", {}, 1, "", Variant{{"crystal", 3}}, 0},
        {"cabin twice", 5, "cabin_secret", {}, 2, "Ai descoperit deja această surpriză.", Variant{{"crystal", 3}}, 0},
        {"mail", 5, "mail_secret", {3.2, 0, 0}, 1, "", Variant{{"ammo", 20}}, 80},
        {"engine", 5, "engine_secret", {}, 1, "", Variant{{"ammo", 20}, {"metal", 15}}, 0},
        {"from the present", 4, "cabin_secret", {}, 1, "Revino pe Titanic.", Variant::object(), 0},
        {"unknown chest", 5, "attic_secret", {}, 1, "Revino pe Titanic.", Variant::object(), 0},
        {"too far", 5, "cabin_secret", {0, 0, 3.4}, 1, "Apropie-te de cufăr.", Variant::object(), 0},
        {"not finite", 5, "cabin_secret", {nan, 0, 0}, 1, "Apropie-te de cufăr.", Variant::object(), 0},
    };
    for (const SurpriseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The record has no flags at first, yet an opened chest must still be remembered in it, as
        // the second try in "cabin twice" shows.
        Variant s{{"era", c.era}, {"coins", 0}, {"inventory", Variant::object()}};
        // Used only for an id that is not in the table. The known chests replace it with their own
        // position just below.
        glm::dvec3 chest(-188.0, 5.88, 277.8);
        for (const QNV30Quests::Surprise& row : QNV30Quests::surprises()) {
            if (row.id == c.id) {
                chest = row.chest;
            }
        }
        std::string answer;
        // All tries share one record and only the last answer is kept. In "cabin twice" the first
        // pays 3 crystals and the second is refused, so the inventory holds 3 and not 6.
        for (int i = 0; i < c.times; ++i) {
            answer = QNV30Quests::surprise_apply(s, c.id, chest + c.offset);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(s["inventory"], c.inventory);
        EXPECT_EQ(s["coins"], c.coins);
    }
}

} // namespace
