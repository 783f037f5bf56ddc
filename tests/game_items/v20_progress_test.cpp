// The campaign passport: what a save's milestones make of it, its strict check, the tier it earns and the era
// access of a save and of an account.
#include <cctype>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/items/v20_progress.h"

using engine::Variant;
namespace P = QNV20Progress;

namespace {

// A passport that passes the check: every milestone done, the Present one included.
Variant complete() {
    return Variant{
        {"stage", 9},      {"ancient", true},   {"ancient_step", 6}, {"medieval", Variant::array({3, 3, 3, 3, 3})},
        {"present", true}, {"present_step", 7}, {"industrial", true}};
}

Variant with(Variant proof, const std::string& key, const Variant& value) {
    proof[key] = value;
    return proof;
}

Variant without(Variant proof, const std::string& key) {
    proof.erase(key);
    return proof;
}

struct CheckCase {
    const char* name;
    Variant proof;
    bool valid;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class PassportCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PassportCheck, AcceptsOnlyTheExactShape) {
    EXPECT_EQ(P::valid(GetParam().proof), GetParam().valid);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Passports, PassportCheck,
    ::testing::Values(
        CheckCase{.name = "complete", .proof = complete(), .valid = true},
        CheckCase{.name = "older client without industrial", .proof = without(complete(), "industrial"), .valid = true},
        CheckCase{.name = "whole reals count as whole", .proof = with(complete(), "stage", 3.0), .valid = true},
        CheckCase{.name = "five keys", .proof = without(without(complete(), "industrial"), "present"), .valid = false},
        CheckCase{.name = "an eighth key", .proof = with(complete(), "extra", 1), .valid = false},
        CheckCase{.name = "industrial not a boolean", .proof = with(complete(), "industrial", 1), .valid = false},
        CheckCase{.name = "stage not whole", .proof = with(complete(), "stage", 2.5), .valid = false},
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
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::tier(c.proof), c.tier) << c.name;
    }
}

TEST(PassportOfASave, ReadsTheMilestonesAndOnlyExactTrueFlags) {
    const Variant save{{"stage", 4},
                       {"flags", Variant{{"ancient_complete", true},
                                         {"ancient_step", 6},
                                         {"present_complete", 1},
                                         {"present_step", 3},
                                         {"v25_industrial_complete", true}}},
                       {"v8", Variant{{"quest_steps", Variant::array({3, 3, 1, 0, 0})}}}};
    const Variant expected{
        {"stage", 4},       {"ancient", true},   {"ancient_step", 6}, {"medieval", Variant::array({3, 3, 1, 0, 0})},
        {"present", false}, {"present_step", 3}, {"industrial", true}};
    EXPECT_EQ(P::passport(save), expected);
    EXPECT_TRUE(P::valid(P::passport(save)));
    EXPECT_EQ(P::tier(P::passport(save)), 2);
}

TEST(PassportOfASave, AFreshSaveHasAnInvalidPassportForLackOfArchivistSteps) {
    const Variant passport = P::passport(Variant::object());
    EXPECT_FALSE(P::valid(passport));
    EXPECT_EQ(P::tier(passport), 0);
    EXPECT_TRUE(P::solo_allows(Variant::object(), 0)) << "the Prehistoric era is always open";
}

TEST(EraAccess, TierTOpensTheFirstTPlusOneErasOfTheOrder) {
    // Tier 2 opens Prehistoric, Ancient and Medieval.
    const Variant account{{"v20_progress", Variant{{"tier", 2}}}};
    for (int era : {0, 3, 1}) {
        EXPECT_TRUE(P::allows(account, era)) << era;
    }
    for (int era : {5, 4, 2, 6, -1}) {
        EXPECT_FALSE(P::allows(account, era)) << era;
    }
}

TEST(EraAccess, TheStoredTierIsClampedAndDefaultsToZero) {
    EXPECT_EQ(P::stored_tier(Variant::object()), 0);
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", Variant{{"tier", 99}}}}), 5);
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", Variant{{"tier", -4}}}}), 0);
    EXPECT_EQ(P::stored_tier(Variant{{"v20_progress", "5"}}), 0);
    EXPECT_TRUE(P::allows(Variant{{"v20_progress", Variant{{"tier", 99}}}}, 2));
}

TEST(EraAccess, ASaveIsJudgedByItsOwnCampaignUnlessItIsAUnifiedCharacter) {
    Variant save{{"stage", 3}, {"v8", Variant{{"quest_steps", Variant::array({0, 0, 0, 0, 0})}}}};
    save["v20_progress"] = Variant{{"tier", 5}};
    EXPECT_EQ(P::solo_tier(save), 1) << "a stored tier counts only for a unified character";
    EXPECT_TRUE(P::solo_allows(save, 3));
    EXPECT_FALSE(P::solo_allows(save, 1));

    save["v65_unified"] = true;
    EXPECT_EQ(P::solo_tier(save), 5);
    EXPECT_TRUE(P::solo_allows(save, 2));

    save["v20_progress"] = Variant{{"tier", 40}};
    EXPECT_EQ(P::solo_tier(save), 5) << "clamped";
    save["v20_progress"] = Variant{{"tier", 0}};
    EXPECT_EQ(P::solo_tier(save), 1) << "a lower stored tier never lowers the earned one";
}
