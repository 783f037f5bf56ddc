// The server's astral set and loadout kinds: the client's data refused by shape with the account unchanged,
// and a well-formed request reaching the rule on the account.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/localization.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;
using testing_env::MutateTest;

// Every ordered comparison with NaN is false, so a range check written as two rejections would let
// it through; the tables below feed it to both kinds.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class AstralGearKindsTest : public MutateTest {
protected:
    // Level 64 is above both set levels used below, but only the level 50 pieces are put into the
    // gear. A request for set 60 therefore fails on ownership. The base SetUp is wrapped because a
    // fatal failure inside it would otherwise return only from that function and let this one go
    // on.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MutateTest::SetUp());
        account["level"] = 64;
        account["gear"] = Variant::object();
        // A count of 0 still means owned: the set built from these entries can be put on below.
        for (const std::string_view slot : QNV15Equipment::SLOTS) {
            account["gear"][QNV61Gear::gear_id(50, slot)] = 0;
        }
        // The torso starts with an ordinary piece, so equipping the set has something visible to
        // replace.
        account["equipped"] = Variant{{"torso", "gear_0_torso_rare"}};
        account["weapon"] = "sword";
        account["weapons"] = Variant::array({"sword"});
        // The dispatcher's additive repairs of the account land with a first request.
        mutate("v61_equip_set");
    }
    // The account is copied before the request and compared whole afterwards, so a refusal that
    // had already written part of its change fails here. This relies on the request sent in SetUp;
    // without it the dispatcher's own repairs would count as a difference.
    void expect_refused(const std::string& kind, const Variant& data, const std::string& refusal) {
        const Variant before = account;
        EXPECT_EQ(mutate(kind, data), refusal) << data;
        EXPECT_EQ(account, before) << data;
    }
};

} // namespace

TEST_F(AstralGearKindsTest, TheSetKindTakesOnlyAnIntegerLevel) {
    // The type is checked as well as the value: 50.0 is refused although it equals 50, and true is
    // not taken for 1. The 55 is a proper integer but names no set.
    for (const Variant& data : {Variant::object(), Variant{{"level", "50"}}, Variant{{"level", 50.0}},
                                Variant{{"level", 55}}, Variant{{"level", true}}, Variant{{"level", 1e300}},
                                Variant{{"level", NaN}}, Variant{{"level", Variant::array({50})}}}) {
        expect_refused("v61_equip_set", data, "Invalid armor set.");
    }
    // 60 has the right shape, so it gets past the first refusal and is stopped by the ownership
    // rule. An empty string, as for 50, means success.
    EXPECT_EQ(mutate("v61_equip_set", Variant{{"level", 60}}), "You do not own the complete armor set.");
    EXPECT_EQ(mutate("v61_equip_set", Variant{{"level", 50}}), "");
    EXPECT_EQ(engine::text_field(account["equipped"], "torso"), "gear_v61_50_torso");
}

TEST_F(AstralGearKindsTest, TheLoadoutKindTakesATextProductAndABooleanEquip) {
    // Both fields must be present with the exact type. Neither the text "true" nor the number 1
    // passes for a boolean, and a null product is refused even when taking off.
    for (const Variant& data :
         {Variant::object(), Variant{{"equip", true}}, Variant{{"product", "astral_set_50"}},
          Variant{{"product", 7}, {"equip", true}}, Variant{{"product", "astral_set_50"}, {"equip", "true"}},
          Variant{{"product", "astral_set_50"}, {"equip", 1}}, Variant{{"product", "astral_set_50"}, {"equip", NaN}},
          Variant{{"product", Variant()}, {"equip", false}}}) {
        expect_refused("v823_loadout", data, "Invalid equipment action.");
    }
    // This request is well formed, so it gets the rule's own refusal, and the account must still
    // be untouched.
    expect_refused("v823_loadout", Variant{{"product", "astral_set_60"}, {"equip", true}}, "Armor unavailable.");
    EXPECT_EQ(mutate("v823_loadout", Variant{{"product", "astral_set_50"}, {"equip", true}}), "");
    EXPECT_EQ(engine::text_field(account["equipped"], "helmet"), "gear_v61_50_helmet");
    EXPECT_TRUE(engine::bool_field(account, "v15_gear_mode"));
    // Taking the set off falls back to the slot's gear_0 rare id. The fixture put on only a torso,
    // so this helmet is not a remembered earlier choice.
    EXPECT_EQ(mutate("v823_loadout", Variant{{"product", "astral_set_50"}, {"equip", false}}), "");
    EXPECT_EQ(engine::text_field(account["equipped"], "helmet"), "gear_0_helmet_rare");
}

TEST_F(AstralGearKindsTest, TheGearRefusalsHaveCatalogueRows) {
    auto* loc = tree->find<Localization>();
    ASSERT_NE(loc, nullptr);
    loc->load_catalogue();
    // The English refusal is itself the catalogue key, so rewording one in the rules without its
    // row would leave it untranslated. The last two texts are not provoked by the tests above.
    for (const char* text : {"Invalid armor set.", "You do not own the complete armor set.", "Armor unavailable.",
                             "Weapon unavailable.", "Standard weapon unavailable."}) {
        EXPECT_FALSE(engine::text_field(engine::field(loc->catalog, text), "ro").empty()) << text;
    }
}
