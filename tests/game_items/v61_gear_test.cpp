// Astral gear: the level an id needs and the gate on it, the astral protection, equipping a whole set, the
// activity notes and the event drop on an injected ledger, configuration and byte source.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/items/v15_equipment.h"
#include "game/items/v61_gear.h"
#include "game/items/v68_consumables.h"
#include "tests/game_items/astral_sets.h"

using engine::Variant;
namespace G = QNV61Gear;

namespace {

// What the account wears before a set goes on. A refused equip_set has to leave it as it is, and a
// successful one has to replace both pieces.
const Variant STARTER_WORN{{"torso", "gear_0_torso_rare"}, {"helmet", "gear_0_helmet_rare"}};

} // namespace

TEST(AstralLevels, TierAndRequiredLevelOfIds) {
    const struct {
        int64_t level;
        int64_t tier;
    } tiers[] = {{1, 50}, {12, 50}, {49, 50}, {59, 50}, {60, 60}, {67, 60}, {90, 90}, {99, 90}, {-5, 50}};
    // Levels round down to the ten below and are held between 50 and 90: 67 gives 60, 12 gives 50
    // and 99 gives 90.
    for (const auto& c : tiers) {
        EXPECT_EQ(G::tier_for(c.level), c.tier) << c.level;
    }
    const struct {
        const char* id;
        int64_t level;
    } ids[] = {
        {"gear_v61_80_boots", 80},
        {"gear_v83_40_shield", 40},
        {"v61_astral_blade_60", 60},
        {"gear_4_torso_legendary", 1},
        {"sword", 1},
        {"v61_astral_blade_", 1},
        {"gear_v61_x_boots", 1},
        {"gear_v61_99999999999999999999_boots", 1},
        {"gear_v61_5000_boots", 1000},
    };
    // The number is read from the id, with v61 and v83 gear alike. When there are no digits in its
    // place, or too many to fit an integer, the requirement falls back to 1; a number that fits
    // but is far too high stops at 1000.
    for (const auto& c : ids) {
        EXPECT_EQ(G::required(c.id), c.level) << c.id;
    }
}

TEST(AstralLevels, TheGateReadsTheRecordsLevel) {
    const struct {
        Variant record;
        const char* id;
        bool allowed;
    } cases[] = {
        {{{"level", 59}}, "gear_v61_60_torso", false},       {{{"level", 60}}, "gear_v61_60_torso", true},
        {Variant::object(), "gear_4_torso_legendary", true}, {Variant::object(), "v61_astral_blade_50", false},
        {{{"level", "99"}}, "v61_astral_blade_50", false},   {{{"level", 1e300}}, "v61_astral_blade_90", true},
    };
    // A level stored as text does not count, so 99 in quotes fails the gate for 50. A missing
    // level is enough for ordinary ids, whose requirement is 1.
    for (const auto& c : cases) {
        EXPECT_EQ(G::can_equip(c.record, c.id), c.allowed) << c.record << " " << c.id;
    }
    EXPECT_EQ(G::equip_required({}, "gear_v61_60_torso"), 60);
}

TEST(AstralProtection, ASetAddsUpByTheLevelAndUpgrades) {
    const Variant& catalog = QNV15Equipment::catalog();
    double level_90 = 0.0;
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        level_90 += G::protection(engine::field(catalog, G::gear_id(90, slot)), 3);
    }
    EXPECT_NEAR(level_90, 0.764, 1e-9);
    // Protection is the slot's weight times the sum of a level part and an upgrade part: 0.34 ×
    // 0.60 = 0.204 for a level 50 torso without upgrades, 0.18 × (0.67 + 0.024) = 0.12492 for a
    // level 70 helmet at upgrade 9. A shield adds 0, and so does a slot the rule does not know,
    // such as cape.
    EXPECT_NEAR(G::protection(engine::field(catalog, "gear_v61_50_torso"), 0), 0.34 * 0.60, 1e-9);
    EXPECT_NEAR(G::protection(engine::field(catalog, "gear_v61_70_helmet"), 9), 0.18 * (0.67 + 0.024), 1e-9);
    EXPECT_EQ(G::protection(engine::field(catalog, "gear_v61_90_shield"), 3), 0.0);
    EXPECT_EQ(G::protection(Variant{{"slot", "cape"}, {"required_level", 90}}, 3), 0.0);
}

TEST(AstralCatalogue, EveryLevelHasItsSevenRows) {
    for (const int64_t level : G::LEVELS) {
        for (const std::string_view slot : QNV15Equipment::SLOTS) {
            const Variant& row = engine::field(QNV15Equipment::catalog(), G::gear_id(level, slot));
            EXPECT_EQ(engine::text_field(row, "slot"), slot);
            EXPECT_EQ(engine::int_field(row, "required_level"), level);
            EXPECT_TRUE(engine::bool_field(row, "v61"));
        }
    }
    EXPECT_EQ(engine::text_field(engine::field(QNV15Equipment::catalog(), "gear_v61_50_helmet"), "name"),
              "Astral Vanguard • Coif • Lv.50");
}

TEST(AstralSet, RefusalsChangeNothing) {
    const Variant owner{{"level", 70}, {"gear", astral_sets::owned(50)}, {"equipped", STARTER_WORN}};
    Variant short_one = owner;
    short_one["gear"] = astral_sets::owned(50, "gloves");
    Variant novice = owner;
    novice["level"] = 45;
    // The level must be an integer in type as well as in value: 50.0, the text 50 and true are all
    // refused. The last row asks for set 80, of which the owner has nothing, and still gets the
    // level message, so the level is checked before ownership.
    const struct {
        const char* name;
        Variant account;
        Variant level;
        std::string refusal;
    } cases[] = {
        {"not a set level", owner, 55, "Invalid armor set."},
        {"level as text", owner, "50", "Invalid armor set."},
        {"level as real", owner, 50.0, "Invalid armor set."},
        {"no level", owner, Variant(), "Invalid armor set."},
        {"level as bool", owner, true, "Invalid armor set."},
        {"huge level", owner, 1e300, "Invalid armor set."},
        {"not a number", owner, std::numeric_limits<double>::quiet_NaN(), "Invalid armor set."},
        {"six of seven", short_one, 50, "You do not own the complete armor set."},
        {"level too low", novice, 50, QNV68Consumables::level_message(50)},
        {"a set above the level", owner, 80, QNV68Consumables::level_message(80)},
    };
    for (const auto& c : cases) {
        // equip_set works on a copy; comparing that with the original shows that no slot was
        // changed before the refusal.
        Variant account = c.account;
        EXPECT_EQ(G::equip_set(account, c.level), c.refusal) << c.name;
        EXPECT_EQ(account, c.account) << c.name;
    }
}

TEST(AstralSet, TheSevenPiecesAreWornOnAnAccountAndInTheSoloState) {
    Variant account{{"level", 50}, {"gear", astral_sets::owned(50)}, {"equipped", STARTER_WORN}};
    EXPECT_EQ(G::equip_set(account, 50), "");
    // The solo state keeps its gear and worn pieces under v15_gear and v15_equipped. equip_set has
    // to find the right pair of fields by itself and, as the last line checks, must not add the
    // account's equipped to a solo state.
    Variant solo{{"level", 55}, {"v15_gear", astral_sets::owned(50)}, {"v15_equipped", Variant::object()}};
    EXPECT_EQ(G::equip_set(solo, 50), "");
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        EXPECT_EQ(engine::text_field(account["equipped"], slot), G::gear_id(50, slot));
        EXPECT_EQ(engine::text_field(solo["v15_equipped"], slot), G::gear_id(50, slot));
    }
    EXPECT_FALSE(solo.contains("equipped"));
}

TEST(AstralActivity, TheFirstHitStaysTheLatestMoves) {
    Variant encounter = Variant::object();
    G::record_hit(encounter, "alice", 100);
    G::record_hit(encounter, "bob", 105);
    G::record_hit(encounter, "alice", 130);
    G::record_hit(encounter, "", 140);
    EXPECT_EQ(encounter["v61_activity"],
              (Variant{{"alice", {{"first", 100}, {"last", 130}}}, {"bob", {{"first", 105}, {"last", 105}}}}));
}

namespace {

constexpr int64_t NOW = 1'800'000'000;

// A ledger of named accounts at a level, evidence rows for them, and bytes handed out as queued.
class EventDropTest : public ::testing::Test {
protected:
    // The context points at accounts and config instead of copying them, so a test may change them
    // between draws, and a context must not outlive its test.
    Variant accounts = Variant::object();
    Variant config = Variant::object();
    std::string bytes;
    int byte_calls = 0;

    G::DropContext context() {
        G::DropContext ctx;
        ctx.server = true;
        ctx.accounts = &accounts;
        ctx.config = &config;
        // Each call starts again at the front of bytes and hands out fewer than asked for when
        // bytes is short. The count shows whether a refusal came before any randomness was used.
        ctx.random_bytes = [this](size_t n) {
            ++byte_calls;
            return bytes.substr(0, n);
        };
        return ctx;
    }
    // Owners "p00".."p<n-1>" with accounts, each scoring its index + 1 over 60 seconds.
    Variant evidence(int n, int64_t level = 55) {
        // Besides building the rows, this overwrites the accounts of the same owners, receipts
        // included. Anything a test adds to one of those accounts has to be added after this call.
        Variant rows = Variant::array();
        for (int i = 0; i < n; ++i) {
            const std::string owner = name(i);
            accounts[owner] = Variant{{"level", level}, {"gear", Variant::object()}, {"weapons", {"sword"}}};
            rows.push_back(Variant{{"owner", owner}, {"score", i + 1.0}, {"seconds", 60.0}});
        }
        return rows;
    }
    // The padding keeps the identities in numeric order when they are sorted as text, which
    // matters for the tie between equal scores.
    static std::string name(int i) { return (i < 10 ? "p0" : "p") + std::to_string(i); }
    // Eight bytes: the draw's four, then the pick's four, little-endian.
    static std::string draw_bytes(uint32_t draw, uint32_t pick) {
        std::string out;
        // Lowest byte first: 999 is 0x3E7, so it goes out as E7 03 00 00.
        for (const uint32_t v : {draw, pick}) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
            }
        }
        return out;
    }
};

} // namespace

TEST_F(EventDropTest, ElevenEligibleOwnersDrawForTheTopScorer) {
    // The draw counts modulo 10,000: 10,999 becomes 999, which is also the number kept in the
    // receipt.
    bytes = draw_bytes(10'000 + 999, 2); // draw 999 < 1000 at the default chance; the third candidate
    const Variant rows = evidence(11);
    const Variant result = G::event_drop(context(), "raid:r1:1", rows, NOW);
    EXPECT_EQ(result, (Variant{{"winner", "p10"}, {"item", "gear_v61_50_torso"}, {"tier", 50}, {"participants", 11}}));
    const Variant& winner = accounts["p10"];
    EXPECT_EQ(winner["gear"], (Variant{{"gear_v61_50_torso", 0}}));
    EXPECT_EQ(
        winner["v61_event_receipts"]["raid:r1:1"],
        (Variant{{"time", NOW}, {"participants", 11}, {"tier", 50}, {"draw", 999}, {"item", "gear_v61_50_torso"}}));
    EXPECT_EQ(winner["v61_last_drop"],
              (Variant{{"id", "gear_v61_50_torso"}, {"tier", 50}, {"event", "raid:r1:1"}, {"time", NOW}}));
    EXPECT_FALSE(accounts["p09"].contains("v61_event_receipts"));
    // One draw per winner and event.
    EXPECT_EQ(G::event_drop(context(), "raid:r1:1", rows, NOW + 5), Variant::object());
    // One call delivers both numbers, and the receipt stops the repeat before any bytes are asked
    // for.
    EXPECT_EQ(byte_calls, 1);
}

TEST_F(EventDropTest, TooFewEligibleOwnersDrawNothing) {
    bytes = draw_bytes(0, 0);
    // Ten eligible owners are too few and eleven are enough, so spoiling a single row of eleven
    // has to stop the draw.
    const auto with = [&](int n, const std::function<void(Variant&)>& change) {
        Variant rows = evidence(n);
        change(rows);
        return rows;
    };
    const struct {
        const char* name;
        Variant rows;
    } cases[] = {
        {"ten owners", evidence(10)},
        {"one at 11.9 seconds", with(11, [](Variant& r) { r[3]["seconds"] = 11.9; })},
        {"one scoring 0", with(11, [](Variant& r) { r[3]["score"] = 0.0; })},
        {"one without an account", with(11, [](Variant& r) { r[3]["owner"] = "stranger"; })},
        {"one twice", with(11, [](Variant& r) { r[3]["owner"] = "p04"; })},
        {"one with an empty identity", with(11, [](Variant& r) { r[3]["owner"] = ""; })},
        {"a score not a number", with(11, [](Variant& r) { r[3]["score"] = "9"; })},
        {"seconds infinite", with(11, [](Variant& r) { r[3]["seconds"] = std::numeric_limits<double>::infinity(); })},
    };
    for (const auto& c : cases) {
        const Variant before = accounts;
        EXPECT_EQ(G::event_drop(context(), "present:e1", c.rows, NOW), Variant::object()) << c.name;
        EXPECT_EQ(accounts, before) << c.name;
    }
    EXPECT_EQ(byte_calls, 0);
    EXPECT_EQ(G::event_drop(context(), "", evidence(11), NOW), Variant::object());
    G::DropContext client = context();
    client.server = false;
    EXPECT_EQ(G::event_drop(client, "present:e1", evidence(11), NOW), Variant::object());
    // Five bytes are fewer than the eight a draw needs. The draw is dropped without a receipt, so
    // the event is not used up for the winner.
    bytes = "short";
    EXPECT_EQ(G::event_drop(context(), "present:e1", evidence(11), NOW), Variant::object());
    EXPECT_FALSE(accounts["p10"].contains("v61_event_receipts"));
}

TEST_F(EventDropTest, ALaterRowReplacesAndEqualTopScoresGoToTheFirstIdentity) {
    bytes = draw_bytes(0, 0);
    Variant rows = evidence(12);
    // With the row appended below, p03, p10 and p11 share the top score of 50, and p03 comes first
    // by identity.
    rows[10]["score"] = 50.0;
    rows[11]["score"] = 50.0;
    rows.push_back(Variant{{"owner", "p03"}, {"score", 50.0}, {"seconds", 20.0}});
    EXPECT_EQ(engine::text_field(G::event_drop(context(), "nexus:n1", rows, NOW), "winner"), "p03");
    // This row replaces p03's 50 with 1; if the best row or the sum counted, p03 would win again.
    // That leaves p10 and p11 level at 50, and p10 comes first.
    rows.push_back(Variant{{"owner", "p03"}, {"score", 1.0}, {"seconds", 20.0}});
    EXPECT_EQ(engine::text_field(G::event_drop(context(), "nexus:n2", rows, NOW), "winner"), "p10");
}

TEST_F(EventDropTest, TheChanceDecidesAndAnOwnerOfEverythingStillGetsAReceipt) {
    const struct {
        const char* name;
        Variant chance;
        uint32_t draw;
        bool wins;
    } cases[] = {
        {"default, just under", Variant(), 999, true},
        {"default, at the bar", Variant(), 1000, false},
        {"always", 1.0, 9999, true},
        {"above one", 7.5, 9999, true},
        {"never", 0.0, 0, false},
        {"below zero", -1.0, 0, false},
        {"text falls back", "1.0", 1000, false},
        {"half", 0.5, 4999, true},
    };
    // A draw wins when it is below chance × 10,000: 0.5 sets the bar at 5,000, so 4,999 wins,
    // while the default loses at 1,000. Chances outside 0 to 1 are held to that range. The text
    // 1.0 is not read as a number; if it were, its draw of 1,000 would win.
    for (const auto& c : cases) {
        accounts = Variant::object();
        config = c.chance.is_null() ? Variant::object() : Variant{{"v61_event_drop_chance", c.chance}};
        bytes = draw_bytes(c.draw, 7); // the last of eight candidates: the blade
        const Variant result = G::event_drop(context(), "raid:r2:1", evidence(11, 93), NOW);
        EXPECT_EQ(engine::text_field(result, "item"), c.wins ? "v61_astral_blade_90" : "") << c.name;
        EXPECT_EQ(accounts["p10"]["weapons"].size(), c.wins ? 2u : 1u) << c.name;
        EXPECT_EQ(accounts["p10"].contains("v61_last_drop"), c.wins) << c.name;
        // A lost draw leaves a receipt too, with the number drawn, so the same event cannot be
        // drawn again for that winner.
        EXPECT_EQ(engine::int_field(accounts["p10"]["v61_event_receipts"]["raid:r2:1"], "draw"),
                  static_cast<int64_t>(c.draw))
            << c.name;
    }
    // Owning all eight: a receipt without an item, the last drop as it was.
    accounts = Variant::object();
    Variant rows = evidence(11, 90);
    // Set after evidence(), which gives p10 a new account. With the seven pieces and the blade
    // owned, no candidate is left, and even a certain chance yields an empty item.
    accounts["p10"]["gear"] = astral_sets::owned(90);
    accounts["p10"]["weapons"] = Variant::array({"sword", "v61_astral_blade_90"});
    accounts["p10"]["v61_last_drop"] = Variant{{"id", "gear_v61_80_boots"}, {"event", "old"}};
    config = Variant{{"v61_event_drop_chance", 1.0}};
    bytes = draw_bytes(0, 0);
    EXPECT_EQ(G::event_drop(context(), "raid:r3:1", rows, NOW),
              (Variant{{"winner", "p10"}, {"item", ""}, {"tier", 90}, {"participants", 11}}));
    EXPECT_EQ(engine::text_field(accounts["p10"]["v61_event_receipts"]["raid:r3:1"], "item"), "");
    EXPECT_EQ(accounts["p10"]["v61_last_drop"], (Variant{{"id", "gear_v61_80_boots"}, {"event", "old"}}));
}

TEST_F(EventDropTest, TheReceiptPastTheCapPushesOutTheOldest) {
    Variant rows = evidence(11);
    Variant receipts = Variant::object();
    // The times rise with the index, so old:0 is the oldest. The key new sorts before the old:
    // keys, so dropping the first key instead of the earliest time would lose the receipt just
    // written.
    for (size_t i = 0; i < G::RECEIPTS_KEPT; ++i) {
        receipts["old:" + std::to_string(i)] = Variant{{"time", static_cast<int64_t>(i)}};
    }
    accounts["p10"]["v61_event_receipts"] = receipts;
    bytes = draw_bytes(9999, 0);
    G::event_drop(context(), "new", rows, NOW);
    const Variant& kept = accounts["p10"]["v61_event_receipts"];
    EXPECT_EQ(kept.size(), G::RECEIPTS_KEPT);
    EXPECT_FALSE(kept.contains("old:0"));
    EXPECT_TRUE(kept.contains("old:1"));
    EXPECT_TRUE(kept.contains("new"));
}
