// The economy at sign-in on a dedicated host: the account gets its task, login-cycle and collectible keys, and
// its legacy market listings come back once, written with the login.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/crypto.h"
#include "engine/core/variant.h"
#include "game/items/v38_economy.h"
#include "tests/game_online/auth_host.h"

using engine::Variant;
using testing_env::AuthTest;
using testing_env::device_token;

namespace {

// Listings name their owner by the hash of a device token, so the listings written here belong to
// the account that later signs in with that token.
class EconomySignIn : public AuthTest {
protected:
    const std::string token = device_token(1);
    const std::string owner = engine::sha256_hex(token);

    // Writes a resource listing straight into the market table, and an id used twice would replace
    // the earlier entry.
    void legacy_listing(const std::string& id, const std::string& item, int64_t qty) {
        world->v38_market["listings"][id] =
            Variant{{"owner", owner}, {"kind", "resource"}, {"item", item}, {"qty", qty}, {"price", 90}};
    }
};

TEST_F(EconomySignIn, TheLoginGivesTheEconomysKeysAndHandsLegacyListingsBackOnce) {
    account_of(token) = Variant{{"coins", 5}, {"inventory", {{"metal", 9990}, {"wood", 2}}}};
    legacy_listing("l1", "metal", 30);
    legacy_listing("l2", "wood", 4);
    // Another owner's listing must still be in the market after the login.
    world->v38_market["listings"]["l3"] =
        Variant{{"owner", "someone else"}, {"kind", "resource"}, {"item", "wood"}, {"qty", 1}};
    arrive(2);
    login(2, token);
    ASSERT_TRUE(bound(2));

    const Variant& account = account_of(token);
    const Variant& progress = account["v38_progress"];
    EXPECT_EQ(progress["day"], V38Economy::day());
    EXPECT_EQ(progress["daily"].size(), 3u);
    EXPECT_EQ(account["v38_login"], (Variant{{"last_day", -1}, {"cycle", 0}}));
    EXPECT_TRUE(account["v38_collectibles"].is_object());
    // A listing is never split: 30 metal do not fit on top of 9990, so the stock stays as it was
    // and the full 30 wait in the returns. The 4 wood do fit, and 2 becomes 6.
    EXPECT_EQ(account["inventory"]["metal"], 9990);
    EXPECT_EQ(account["inventory"]["wood"], 6) << "what fits comes back";
    ASSERT_EQ(account["v47_market_returns"].size(), 1u) << "30 metal on 9990 wait whole";
    EXPECT_EQ(account["v47_market_returns"][0]["qty"], 30);
    EXPECT_FALSE(world->v38_market["listings"].contains("l1"));
    EXPECT_FALSE(world->v38_market["listings"].contains("l2"));
    EXPECT_TRUE(world->v38_market["listings"].contains("l3"));

    // The signal ends peer 2's session so that the same token can sign in again as peer 3.
    network->multiplayer.peer_disconnected.emit(2);
    // This listing appears after the first login. It stays in the market, so the hand-back happens
    // once per account and not once per listing.
    legacy_listing("l4", "wood", 1);
    // A copy and not a reference, so that changes made by the second login would show.
    const Variant before = account_of(token);
    arrive(3);
    login(3, token);
    ASSERT_TRUE(bound(3));
    EXPECT_EQ(account_of(token)["inventory"], before["inventory"]) << "a second sign-in hands nothing back";
    EXPECT_EQ(account_of(token)["v47_market_returns"], before["v47_market_returns"]);
    EXPECT_TRUE(world->v38_market["listings"].contains("l4"));
}

} // namespace
