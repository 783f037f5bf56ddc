// The animal form's bite on a server: the `_bite` call as the transport brings it, each refusal (which spends
// nothing), a bite that reaches no boss (which spends its cooldown and stamina), and a bite in front of a raid boss
// within reach, committed through the raid damage.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_magic.h"
#include "game/creatures/v22_progress.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v20_bastion_standin.h"
#include "tests/game_online/request_host.h"

namespace {

using engine::Variant;
using testing_env::BOB;

// BOB (peer 7) wears the bear he owns, stands at the origin facing -z and fights inside the Bastion, whose boss stands
// 3 m ahead of him.
class BiteServerTest : public testing_env::RequestHostTest {
protected:
    // Borrowed from the fixture's tree and looked up again in SetUp for each test; the tests never
    // free them.
    V22Magic* magic = nullptr;
    V18Raid* raid = nullptr;

    void SetUp() override {
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // wrapper the lookups below would run on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        magic = tree->find<V22Magic>();
        ASSERT_NE(magic, nullptr);
        raid = &tree->service<V18Raid>();
        // Owning and wearing are separate fields and the bite needs both, so each can be broken by
        // itself in the refusal cases.
        account(BOB)["v22_forms"] = Variant::array({"bear"});
        account(BOB)["v22_form"] = "bear";
        network->players[REMOTE]["yaw"] = 0.0;
        // The other raids stand 30 m away, far beyond the bear's reach.
        for (const std::string_view id : V18Raid::SELECTED) {
            world->raids[std::string(id)] =
                Variant{{"hp", 500.0}, {"max_hp", 500.0}, {"pos", Variant::array({0.0, 0.0, -30.0})}};
        }
        world->raids["bastion"]["pos"] = Variant::array({0.0, 0.0, -3.0});
        raid->insiders.insert(std::to_string(REMOTE) + ":bastion");
        // The flag is static and outlives a test, so it is reset here and in TearDown; a blocked
        // line left over would stop bites in later tests.
        QNV20Bastion::lines_blocked = false;
    }
    void TearDown() override { QNV20Bastion::lines_blocked = false; }

    // Sends the call as an encoded packet from peer 7, so the argument checks ahead of server_bite
    // run too.
    void bite(const Variant& args) {
        const auto packet = engine::net::encode_call(V22Magic::SINGLETON, "_bite", args);
        network->multiplayer.deliver(REMOTE, 0, packet.data(), packet.size());
    }
    double hp() { return engine::float_field(world->raids["bastion"], "hp"); }
    // Answers -1 where the peer has no row or the row has no stamina, which keeps "nothing stored"
    // apart from a real 0.
    double stamina() const {
        const auto row = raid->combat.find(REMOTE);
        return row != raid->combat.end() ? engine::float_field(row->second, "stamina", -1.0) : -1.0;
    }
    bool clock_set() const { return magic->clocks.contains("bite:" + std::to_string(REMOTE)); }
};

// Each case breaks one condition of an otherwise valid bite and expects a plain false, with
// health, clocks, stamina and the count of persists as the request found them.
TEST_F(BiteServerTest, ARefusedBiteSpendsNothing) {
    struct Case {
        std::string name;
        std::function<void()> setup;
        std::string id;
    };
    auto* arena = tree->find<V10Arena>();
    ASSERT_NE(arena, nullptr);
    const std::vector<Case> cases{
        {"unknown form", [] {}, "ghost"},
        {"not worn", [this] { account(BOB)["v22_form"] = ""; }, "bear"},
        {"another form worn", [this] { account(BOB)["v22_form"] = "tiger"; }, "bear"},
        {"not owned", [this] { account(BOB)["v22_forms"] = Variant::array(); }, "bear"},
        {"cooling down", [this] { magic->clocks["bite:" + std::to_string(REMOTE)] = tree->clock().ticks_msec() + 400; },
         "bear"},
        {"under 8 stamina",
         [this] {
             // Half a point below the price of 8.
             raid->combat[REMOTE] = Variant{{"stamina", 7.5}};
         },
         "bear"},
        {"PvP match", [arena] { arena->roster.insert(REMOTE); }, "bear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant account_before = account(BOB);
        // Wipes the clock, stamina row or match entry that the previous case may have left, so one
        // case's obstacle cannot refuse the next.
        magic->clocks.clear();
        raid->combat.erase(REMOTE);
        arena->roster.clear();
        c.setup();
        // Read after setup, because some cases plant a clock or a stamina row themselves; the
        // baseline is what the refused bite found.
        const auto clocks = magic->clocks;
        const double stamina_before = stamina();
        const int persists = world->persists;
        EXPECT_FALSE(magic->server_bite(REMOTE, c.id));
        EXPECT_EQ(hp(), 500.0);
        EXPECT_EQ(magic->clocks, clocks);
        EXPECT_EQ(stamina(), stamina_before);
        EXPECT_EQ(world->persists, persists);
        account(BOB) = account_before;
    }
    arena->roster.clear();
}

// The return value says whether a boss was bitten, while cooldown and stamina are spent in either
// case.
TEST_F(BiteServerTest, ABiteReachesOnlyABossInFrontWithinReach) {
    struct Case {
        std::string name;
        Variant boss;
        bool blocked;
        bool bitten;
    };
    // The bear reaches 3.0 m; a boss up to 3.5 m away in front (dot at least .15) is bitten.
    const std::vector<Case> cases{
        {"ahead", Variant::array({0.0, 0.0, -3.0}), false, true},
        {"at the slack", Variant::array({0.0, 0.0, -3.45}), false, true},
        {"too far", Variant::array({0.0, 0.0, -3.6}), false, false},
        {"beside", Variant::array({3.0, 0.0, -0.3}), false, false},
        {"behind", Variant::array({0.0, 0.0, 2.0}), false, false},
        {"walled off", Variant::array({0.0, 0.0, -3.0}), true, false},
    };
    // The boss "beside" is near enough, at about 3.01 m, but its dot is 0.3 / 3.01, or about .10,
    // so the angle alone rules it out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->raids["bastion"]["hp"] = 500.0;
        world->raids["bastion"]["pos"] = c.boss;
        QNV20Bastion::lines_blocked = c.blocked;
        // Without this the clock set by the previous case would refuse the bite. The erased
        // stamina row counts as a full 100, from which the expected price is taken.
        magic->clocks.clear();
        raid->combat.erase(REMOTE);
        EXPECT_EQ(magic->server_bite(REMOTE, "bear"), c.bitten);
        EXPECT_EQ(hp(), c.bitten ? 500.0 - QNV22Progress::damage("bear") : 500.0);
        EXPECT_TRUE(clock_set()) << "a bite spends its cooldown whatever it reaches";
        EXPECT_EQ(stamina(), 100.0 - QNV22Forms::BITE_STAMINA);
    }
    QNV20Bastion::lines_blocked = false;
}

// First come argument lists of the wrong length or type, then three well-formed bites around the
// cooldown.
TEST_F(BiteServerTest, TheTransportHandsOnOnlyOneTextAndTheCooldownHolds) {
    for (const Variant& args :
         std::vector<Variant>{Variant::array(), Variant::array({3}), Variant::array({"bear", "bear"}),
                              Variant::array({Variant::array({"bear"})})}) {
        SCOPED_TRACE(engine::to_text(args));
        bite(args);
        // Even a bite that hits nothing sets the clock, so an unset clock shows that the call was
        // dropped before it became a bite.
        EXPECT_FALSE(clock_set());
        EXPECT_EQ(hp(), 500.0);
    }
    bite(Variant::array({"bear"}));
    EXPECT_EQ(hp(), 500.0 - QNV22Progress::damage("bear"));
    // The clock has not moved since the first bite, so this one is refused and the health stays.
    bite(Variant::array({"bear"}));
    EXPECT_EQ(hp(), 500.0 - QNV22Progress::damage("bear")) << "within the cooldown";
    advance_ms(960);
    bite(Variant::array({"bear"}));
    EXPECT_EQ(hp(), 500.0 - 2.0 * QNV22Progress::damage("bear"));
    // Three well-formed bites were sent but two were paid for: the one refused within the cooldown
    // cost no stamina.
    EXPECT_EQ(stamina(), 100.0 - 2.0 * QNV22Forms::BITE_STAMINA) << "the stand-in's row does not regain";
}

} // namespace
