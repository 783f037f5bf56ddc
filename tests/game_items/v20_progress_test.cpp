// The campaign passport: what a save's milestones make of it, its strict check, the tier it earns, the era
// access of a save and of an account, the locked eras' texts and the import into an account.
#include <cctype>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/items/v20_progress.h"
#include "game/online/online.h"
#include "game/world/v18_catalog.h"
#include "tests/support/game_tree.h"

using engine::Variant;
namespace P = QNV20Progress;

namespace {

// A passport that passes the check: every milestone done, the Present one included.
Variant complete() {
    // The numbers sit at the top of their ranges: the cases below show stage 10, ancient step 7,
    // present step 8 and an archivist step of 4 being refused. Changing one field therefore breaks
    // or lowers exactly one thing.
    return Variant{
        {"stage", 9},      {"ancient", true},   {"ancient_step", 6}, {"medieval", Variant::array({3, 3, 3, 3, 3})},
        {"present", true}, {"present_step", 7}, {"industrial", true}};
}

// Takes the passport by value, so the change stays in this copy and calls can be nested. A key
// that is missing gets added, which is how the cases build a passport with an extra key.
Variant with(Variant proof, const std::string& key, const Variant& value) {
    proof[key] = value;
    return proof;
}

// Removes the key from its own copy. Dropping "industrial" gives the six-key passport that the
// check still accepts.
Variant without(Variant proof, const std::string& key) {
    proof.erase(key);
    return proof;
}

// The name has two uses: it labels a failing case and, after the generator below has cleaned it,
// becomes part of the test's name. Names must stay distinct after that cleaning, because
// GoogleTest refuses duplicate parameter names.
struct CheckCase {
    const char* name;
    Variant proof;
    bool valid;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to live in the same
// namespace as CheckCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class PassportCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PassportCheck, AcceptsOnlyTheExactShape) {
    EXPECT_EQ(P::valid(GetParam().proof), GetParam().valid);
}

// Comparisons with NaN are false, so a check that merely asks whether the stage is below 0 or
// above 9 would let it through. The "stage not finite" case holds the check to refusing it
// explicitly.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Counting keys is not enough to pass. Seven keys or six without "industrial" are accepted, while
// five or eight are refused, and so are seven when "extra" stands in for "industrial". Types are
// strict too: 3.0 and 4.0 count as whole numbers, but a boolean is no number and 1 is no boolean.
INSTANTIATE_TEST_SUITE_P(
    Passports, PassportCheck,
    ::testing::Values(
        CheckCase{.name = "complete", .proof = complete(), .valid = true},
        CheckCase{.name = "older client without industrial", .proof = without(complete(), "industrial"), .valid = true},
        CheckCase{.name = "whole reals count as whole", .proof = with(complete(), "stage", 3.0), .valid = true},
        CheckCase{.name = "five keys", .proof = without(without(complete(), "industrial"), "present"), .valid = false},
        CheckCase{.name = "an eighth key", .proof = with(complete(), "extra", 1), .valid = false},
        CheckCase{.name = "industrial not a boolean", .proof = with(complete(), "industrial", 1), .valid = false},
        CheckCase{.name = "stage 4 as a real", .proof = with(complete(), "stage", 4.0), .valid = true},
        CheckCase{.name = "stage not whole", .proof = with(complete(), "stage", 3.5), .valid = false},
        CheckCase{.name = "stage a boolean", .proof = with(complete(), "stage", true), .valid = false},
        CheckCase{.name = "ancient step a boolean", .proof = with(complete(), "ancient_step", false), .valid = false},
        CheckCase{.name = "archivist step a boolean",
                  .proof = with(complete(), "medieval", Variant::array({3, 3, true, 3, 3})),
                  .valid = false},
        CheckCase{.name = "seven keys without industrial",
                  .proof = with(without(complete(), "industrial"), "extra", true),
                  .valid = false},
        CheckCase{.name = "stage above 9", .proof = with(complete(), "stage", 10), .valid = false},
        CheckCase{.name = "stage negative", .proof = with(complete(), "stage", -1), .valid = false},
        CheckCase{.name = "stage as text", .proof = with(complete(), "stage", "3"), .valid = false},
        CheckCase{.name = "stage not finite", .proof = with(complete(), "stage", NaN), .valid = false},
        CheckCase{.name = "ancient step above 6", .proof = with(complete(), "ancient_step", 7), .valid = false},
        CheckCase{.name = "present step above 7", .proof = with(complete(), "present_step", 8), .valid = false},
        CheckCase{.name = "ancient not a boolean", .proof = with(complete(), "ancient", 1), .valid = false},
        CheckCase{.name = "present not a boolean", .proof = with(complete(), "present", "yes"), .valid = false},
        CheckCase{.name = "four archivist steps",
                  .proof = with(complete(), "medieval", Variant::array({3, 3, 3, 3})),
                  .valid = false},
        CheckCase{.name = "archivist step above 3",
                  .proof = with(complete(), "medieval", Variant::array({3, 3, 4, 3, 3})),
                  .valid = false},
        CheckCase{.name = "archivist step not whole",
                  .proof = with(complete(), "medieval", Variant::array({3, 3, 2.5, 3, 3})),
                  .valid = false},
        CheckCase{.name = "medieval not a list", .proof = with(complete(), "medieval", 15), .valid = false},
        CheckCase{.name = "not a dictionary", .proof = Variant::array({1, 2, 3, 4, 5, 6}), .valid = false}),
    [](const auto& info) {
        // GoogleTest allows just letters, digits and underscores in a parameter name, so "stage
        // above 9" becomes "stage_above_9".
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast matters because isalnum has undefined behaviour for a negative char other
            // than EOF.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace

// Milestones are weighed in campaign order and the first one that fails fixes the tier, whatever
// comes after it. With archivist steps 3, 3, 3, 2, 3 the stage and the Ancient chapter pass and
// Medieval fails, so the tier is 2 although industrial and present are both done. An invalid
// passport earns 0. Without the industrial key, the present milestone decides between 3 and 5.
TEST(PassportTier, TheFirstUnmetMilestoneDecides) {
    const struct {
        const char* name;
        Variant proof;
        int tier;
    } cases[] = {
        {"invalid", with(complete(), "stage", 10), 0},
        {"beginning not finished", with(complete(), "stage", 2), 0},
        {"ancient chapter open", with(complete(), "ancient", false), 1},
        {"ancient steps short", with(complete(), "ancient_step", 5), 1},
        {"an archivist mission short", with(complete(), "medieval", Variant::array({3, 3, 3, 2, 3})), 2},
        {"industrial and present both open", with(with(complete(), "industrial", false), "present", false), 3},
        {"industrial done, present open", with(complete(), "present", false), 4},
        {"present done but steps short", with(complete(), "present_step", 6), 4},
        {"everything", complete(), 5},
        {"present done on an older client", without(complete(), "industrial"), 5},
        {"older client, present open", with(without(complete(), "industrial"), "present", false), 3},
    };
    // The row's name is streamed because all rows share one expectation, and the two numbers alone
    // would not say which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(P::tier(c.proof), c.tier) << c.name;
    }
}

TEST(PassportOfASave, ReadsTheMilestonesAndOnlyExactTrueFlags) {
    // The milestones come from three places in a save: the stage at the top, the chapter flags
    // under "flags" and the archivist steps under "v8". The number 1 in present_complete is there
    // on purpose, to show that a truthy value is not taken for true.
    const Variant save{{"stage", 4},
                       {"flags", Variant{{"ancient_complete", true},
                                         {"ancient_step", 6},
                                         {"present_complete", 1},
                                         {"present_step", 3},
                                         {"v25_industrial_complete", true}}},
                       {"v8", Variant{{"quest_steps", Variant::array({3, 3, 1, 0, 0})}}}};
    // present_complete turns into false while present_step keeps its 3, so the flag and the step
    // are read independently. The industrial entry comes from the flag v25_industrial_complete.
    const Variant expected{
        {"stage", 4},       {"ancient", true},   {"ancient_step", 6}, {"medieval", Variant::array({3, 3, 1, 0, 0})},
        {"present", false}, {"present_step", 3}, {"industrial", true}};
    EXPECT_EQ(P::passport(save), expected);
    EXPECT_TRUE(P::valid(P::passport(save)));
    // Stage 4 and the finished Ancient chapter give two tiers, and the third archivist step, 1
    // instead of 3, stops the count there.
    EXPECT_EQ(P::tier(P::passport(save)), 2);
}

TEST(PassportOfASave, AFreshSaveHasAnInvalidPassportForLackOfArchivistSteps) {
    // With no "v8" record there are no five archivist steps to copy, so the strict check fails and
    // the tier falls to 0. Era 0 has to stay open all the same, or a new player could enter
    // nothing.
    const Variant passport = P::passport(Variant::object());
    EXPECT_FALSE(P::valid(passport));
    EXPECT_EQ(P::tier(passport), 0);
    EXPECT_TRUE(P::solo_allows(Variant::object(), 0)) << "the Prehistoric era is always open";
}

TEST(EraAccess, TierTOpensTheFirstTPlusOneErasOfTheOrder) {
    // Tier 2 opens Prehistoric, Ancient and Medieval.
    const Variant account{{"v20_progress", Variant{{"tier", 2}}}};
    // The order of the campaign is 0, 3, 1, 5, 4, 2, which is not the order of the era numbers.
    // Tier 2 reaches positions 0 to 2 of it, so comparing era numbers with the tier would give
    // wrong answers for 3 and 2.
    for (int era : {0, 3, 1}) {
        EXPECT_TRUE(P::allows(account, era)) << era;
    }
    // Eras 5, 4 and 2 come later in the order. 6 and -1 are not in it at all and must be refused,
    // not treated as some position.
    for (int era : {5, 4, 2, 6, -1}) {
        EXPECT_FALSE(P::allows(account, era)) << era;
    }
}

TEST(EraAccess, TheStoredTierIsClampedAndDefaultsToZero) {
    EXPECT_EQ(P::stored_tier(Variant::object()), 0);
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", Variant{{"tier", 99}}}}), 5);
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", Variant{{"tier", -4}}}}), 0);
    // A record that is plain text is no dictionary, so it gives tier 0 even though its text looks
    // like a valid tier.
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", "5"}}), 0);
    // Access goes through the clamped tier: 99 counts as 5, which opens era 2, the last of the
    // order.
    EXPECT_TRUE(P::allows(Variant{{"v20_progress", Variant{{"tier", 99}}}}, 2));
}

TEST(EraAccess, ASaveIsJudgedByItsOwnCampaignUnlessItIsAUnifiedCharacter) {
    // Stage 3 finishes the beginning and nothing marks the Ancient chapter as done, so the
    // campaign earns tier 1. The five zeros are needed: without them the passport would be invalid
    // and the tier 0.
    Variant save{{"stage", 3}, {"v8", Variant{{"quest_steps", Variant::array({0, 0, 0, 0, 0})}}}};
    save["v20_progress"] = Variant{{"tier", 5}};
    EXPECT_EQ(P::solo_tier(save), 1) << "a stored tier counts only for a unified character";
    EXPECT_TRUE(P::solo_allows(save, 3));
    EXPECT_FALSE(P::solo_allows(save, 1));

    // From here the result is the higher of the earned tier, 1, and the stored tier after clamping
    // to 0..5. So 5 gives 5, 40 gives 5 and 0 gives 1.
    save["v65_unified"] = true;
    EXPECT_EQ(P::solo_tier(save), 5);
    EXPECT_TRUE(P::solo_allows(save, 2));

    save["v20_progress"] = Variant{{"tier", 40}};
    EXPECT_EQ(P::solo_tier(save), 5) << "clamped";
    save["v20_progress"] = Variant{{"tier", 0}};
    EXPECT_EQ(P::solo_tier(save), 1) << "a lower stored tier never lowers the earned one";
}

// The text for an era names the milestone that opens it, so the row of era 3 speaks of the
// beginning and that of era 1 of the Ancient chapter. Era 0 is never locked and shares the general
// text with numbers that are no era.
TEST(EraAccess, EachLockedEraSaysWhatOpensIt) {
    const struct {
        int era;
        const char* requirement;
    } cases[] = {
        {0, "Epocă indisponibilă."},
        {3, "Încheie începutul aventurii Jurassic și descoperă Peștera ecourilor."},
        {1, "Încheie Clepsidra celor trei regate în Antichitate."},
        {5, "Încheie cele 5 misiuni ale Arhivarului în Medieval."},
        {4, "Încheie Motorul viitorului la Inginer, în epoca Industrială."},
        {2, "Încheie misiunile Rețelei Meridian în Prezent."},
        {6, "Epocă indisponibilă."},
        {-1, "Epocă indisponibilă."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::requirement(c.era), c.requirement) << c.era;
        // The locked message must be the prefix followed by the very same requirement, so the two
        // texts cannot drift apart.
        EXPECT_EQ(P::locked_message(c.era), std::string("EPOCĂ BLOCATĂ • ") + c.requirement) << c.era;
    }
    // Even the top tier opens nothing outside the order, while era 0 needs no stored record.
    EXPECT_FALSE(P::allows(Variant{{"v20_progress", Variant{{"tier", 5}}}}, 7));
    EXPECT_TRUE(P::allows(Variant::object(), 0));
}

namespace {

// A passport whose campaign earns the given tier.
Variant earning(int tier) {
    // Each result is a valid passport, the one of tier 0 included. That lets earning(0) go through
    // an import successfully without raising anything, which the tests below use to watch the
    // other effects of an import.
    switch (tier) {
    case 0:
        return with(complete(), "stage", 2);
    case 1:
        return with(complete(), "ancient", false);
    case 2:
        return with(complete(), "medieval", Variant::array({3, 3, 3, 3, 0}));
    case 3:
        return with(with(complete(), "industrial", false), "present", false);
    case 4:
        return with(complete(), "present", false);
    default:
        return complete();
    }
}

// The account has no v25_progress_schema, so an import treats its tier as one of the older
// numbering. Tests that do not want the renumbering set that key to 25 themselves.
Variant imported(int tier) {
    return Variant{{"era", 0}, {"v20_progress", Variant{{"tier", tier}, {"source", "local_campaign_import"}}}};
}

} // namespace

TEST(PassportImport, RaisesTheTierAndKeepsTheProofThatEarnedIt) {
    Variant account{{"era", 0}};
    // The first import creates the whole record: tier, source and the proof itself. It also stamps
    // the schema, so the new tier is not mistaken for an old one at the next import.
    ASSERT_TRUE(P::import_progress(account, earning(2)));
    EXPECT_EQ(account["v20_progress"],
              (Variant{{"tier", 2}, {"source", "local_campaign_import"}, {"proof", earning(2)}}));
    EXPECT_EQ(account["v25_progress_schema"], 25);
    ASSERT_TRUE(P::import_progress(account, earning(4)));
    EXPECT_EQ(P::stored_tier(account), 4);
    // The import still returns true for these passports, since they are valid. True means the
    // passport was accepted, not that the tier rose.
    for (int lower : {4, 1, 0}) {
        ASSERT_TRUE(P::import_progress(account, earning(lower)));
        EXPECT_EQ(account["v20_progress"]["proof"], earning(4)) << "a passport of tier " << lower << " changes nothing";
    }
}

// Stored tiers 3 and 4 move up by one, 5 stays at the top and lower ones are kept. The passport is
// compared after that step: a stored 3 becomes 4, and a passport of tier 3 then leaves it at 4.
TEST(PassportImport, AnOlderTierOfThreeOrMoreIsRenumberedOnceThenOnlyRises) {
    const struct {
        const char* name;
        int stored;
        int proof;
        int after;
    } cases[] = {
        {"tier 3 becomes 4", 3, 0, 4},
        {"tier 4 becomes 5", 4, 0, 5},
        {"tier 5 stays 5", 5, 0, 5},
        {"tier 2 is kept", 2, 0, 2},
        {"the passport raises the renumbered tier", 3, 5, 5},
        {"a lower passport never lowers the renumbered tier", 3, 3, 4},
    };
    for (const auto& c : cases) {
        Variant account = imported(c.stored);
        ASSERT_TRUE(P::import_progress(account, earning(c.proof))) << c.name;
        EXPECT_EQ(P::stored_tier(account), c.after) << c.name;
        // The second import with the same passport proves the stamp works. Without it a stored 3
        // would become 4 in the first call and 5 in the second.
        ASSERT_TRUE(P::import_progress(account, earning(c.proof))) << c.name;
        EXPECT_EQ(P::stored_tier(account), c.after) << c.name << ": the renumbering runs once";
    }
    Variant renumbered = imported(3);
    renumbered["v25_progress_schema"] = 25;
    ASSERT_TRUE(P::import_progress(renumbered, earning(0)));
    EXPECT_EQ(P::stored_tier(renumbered), 3) << "an account already renumbered";
}

TEST(PassportImport, AnInvalidPassportOrARecordThatIsNoDictionaryChangesNothing) {
    // Tier 3 with no schema is chosen because any renumbering would show as a 4. The passport must
    // therefore be checked before the account is touched.
    const Variant before = imported(3);
    Variant account = before;
    EXPECT_FALSE(P::import_progress(account, with(complete(), "stage", 3.5)));
    EXPECT_FALSE(P::import_progress(account, Variant::array()));
    EXPECT_EQ(account, before) << "not even the renumbering";
    // Here the passport is fine and the account is the wrong shape, so the refusal has to come
    // before anything is written into the list.
    Variant list = Variant::array({1});
    EXPECT_FALSE(P::import_progress(list, complete()));
    EXPECT_EQ(list, Variant::array({1}));
}

TEST(PassportImport, AnAccountInAnEraItMayNotEnterArrivesInTheFurthestOpenOne) {
    Variant account = imported(1);
    account["v25_progress_schema"] = 25;
    // Tier 1 opens eras 0 and 3, and era 2 is the last of the order. The account is therefore
    // moved to 3, and its old position is replaced because it belongs to another era's ground.
    account["era"] = 2;
    account["position"] = Variant::array({5.0, 6.0, 7.0});
    ASSERT_TRUE(P::import_progress(account, earning(0)));
    EXPECT_EQ(account["era"], 3) << "position 1 of the order";
    const glm::vec3 at = engine::to_vec3(account["position"]);
    // The expected height is taken from the catalogue's own ground function, so the test follows
    // the terrain if it changes. The arrival point lies 0.2 above it.
    const glm::vec3 ground = QNV18Catalog::ground(nullptr, 3, -21.0, 15.0);
    EXPECT_FLOAT_EQ(at.x, -21.0f);
    EXPECT_NEAR(at.y, ground.y + 0.2f, 1e-5);
    EXPECT_FLOAT_EQ(at.z, 15.0f);

    // Tier 2 adds era 1, so the era must be judged by the tier after the import. Judged by the old
    // tier 1, the account would be moved away.
    account["era"] = 1;
    ASSERT_TRUE(P::import_progress(account, earning(2)));
    EXPECT_EQ(account["era"], 1) << "an era the new tier opens is kept";

    Variant damaged = imported(5);
    damaged["v25_progress_schema"] = 25;
    damaged["era"] = 98;
    ASSERT_TRUE(P::import_progress(damaged, earning(0)));
    // Which era replaces 98 is left open here. What counts is that it is another one and that the
    // account may enter it.
    EXPECT_NE(damaged["era"], 98) << "a damaged era is no era the account may enter";
    EXPECT_TRUE(P::allows(damaged, engine::int_field(damaged, "era")));
}

TEST(EraAccess, AUnifiedSaveKeepsTheHigherImportedTier) {
    // The stage alone earns tier 1, as the Ancient flag is missing, while the imported record says
    // 4. For a unified save the higher of the two wins.
    Variant save{{"stage", 3}, {"v65_unified", true}, {"v20_progress", Variant{{"tier", 4}}}};
    save["v8"] = Variant{{"quest_steps", Variant::array({0, 0, 0, 0, 0})}};
    EXPECT_EQ(P::tier(P::passport(save)), 1);
    EXPECT_EQ(P::solo_tier(save), 4);
}

namespace {

class CurrentPassport : public testing_env::GameTreeTest {
protected:
    // A borrowed pointer: the tree's root owns the node. It is kept so that the tests can switch
    // the session on and off.
    QNOnline* online = nullptr;

    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone. This macro stops
        // here as well, before tree and game are used.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        online = tree.root()->add(std::make_unique<QNOnline>());
        game->online = online;
        // Stage 2 marks the solo state, so that the 9 written later tells the working copy apart
        // from it.
        game->state["stage"] = 2;
    }
};

} // namespace

TEST_F(CurrentPassport, IsTheSoloStateSetAsideWhileASessionRuns) {
    EXPECT_EQ(P::current_passport(&tree)["stage"], 2) << "no session: the solo state";
    // The solo state is set aside before the session flag goes up and before the working state
    // changes. In the other order the copy would already hold stage 9.
    online->saved_state = game->state;
    online->in_session = true;
    game->state["stage"] = 9;
    EXPECT_EQ(P::current_passport(&tree)["stage"], 2) << "online the working copy is the server's profile";
    // With the session over, the live state counts again even though saved_state still holds stage
    // 2. The flag decides, not whether a copy exists.
    online->in_session = false;
    EXPECT_EQ(P::current_passport(&tree)["stage"], 9);
    // A null tree is allowed and gives the passport of an empty save.
    EXPECT_EQ(P::current_passport(nullptr), P::passport(Variant::object()));
}

TEST_F(CurrentPassport, EveryEraTextHasACatalogueRow) {
    auto* loc = tree.find<Localization>();
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue();
    // Era 6 is no era of the order and brings in the general text, so that one is covered too.
    for (int era : {0, 3, 1, 5, 4, 2, 6}) {
        for (const std::string& text : {P::requirement(era), P::locked_message(era)}) {
            // The catalogue is looked up by the whole Romanian text, so the locked message needs a
            // row of its own beside the bare requirement. Changing either text without its row
            // leaves the English empty and fails here.
            EXPECT_FALSE(engine::text_field(engine::field(loc->catalog, text), "en").empty()) << text;
        }
    }
}
