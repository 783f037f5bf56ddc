// The economy's own request wire on a personal host: the guards and sequence numbers of a request, its rate
// limit, the marketplace's listing, buying and returns, the merchant, the rollback of a failed save, and the
// personal views with their digest, paging and filters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "tests/game_online/request_host.h"

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

namespace {

// Drives the economy of one host with two players, where `OWN` acts for `ALICE` and `REMOTE` for
// `BOB`, and checks the answers together with the accounts and the market they leave behind.
// Requests enter by one of two paths: `deliver` sends an encoded packet through the network layer,
// while `ask` calls `handle` directly with the next free number and returns the answer's text.
// Tests of numbering, spacing and packet size use `deliver` because they must choose the number
// and the moment themselves; the trading tests use `ask`. Both paths end in `economy->replies`,
// which the tests read back. Time moves only where a test or `ask` calls `advance_ms`, so a
// request's place in the spacing window is exact.
class EconomyWire : public testing_env::RequestHostTest {
protected:
    V38Economy* economy = nullptr;
    const std::string legendary = QNV15Equipment::item_id(3, "boots", "Legendary");
    const std::string mythic = QNV15Equipment::item_id(2, "helmet", "Mythic");

    // The base fixture has to be up first, since the tree, the accounts and the network players
    // used here come from it. Both players start in the nexus because listing is refused
    // elsewhere, and a test that needs another map overwrites `v32_map` itself.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        economy = tree->find<V38Economy>();
        ASSERT_NE(economy, nullptr);
        for (const std::string& id : {ALICE, BOB}) {
            account(id)["v32_map"] = "nexus";
            account(id)["display_name"] = id == ALICE ? "Ana" : "Bob";
        }
        // The merchant checks distance, and from this spot its trades go through. The merchant
        // test later moves the player away to get the refusal.
        network->players[REMOTE]["position"] = Variant::array({-8.0, 0.17, -16.0});
    }
    // `_request` of a peer as the transport brings it.
    void deliver(int peer, int64_t seq, const std::string& kind, const Variant& data = Variant::object()) {
        const auto packet = engine::net::encode_call("V38Economy", "_request", Variant::array({seq, kind, data}));
        network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
    }
    // Filters by peer and keeps the order of arrival, so `back()` is the newest answer to that
    // peer. The result is a copy and has to be fetched again after each delivery.
    std::vector<V38Economy::Reply> replies_to(int peer) const {
        std::vector<V38Economy::Reply> out;
        for (const V38Economy::Reply& r : economy->replies) {
            if (r.peer == peer) {
                out.push_back(r);
            }
        }
        return out;
    }
    // Reads 0 for an account that has no number recorded yet, so the first request of such an
    // account carries 1.
    int64_t economy_seq(const std::string& id) { return engine::int_field(account(id), "v38_seq", 0); }
    // The next request of the peer's account, past the spacing window; the message of its answer ("" on
    // success).
    std::string ask(int peer, const std::string& kind, const Variant& data = Variant::object()) {
        // 200 ms is enough to clear the spacing window, so calls in a row are never refused as too
        // fast.
        advance_ms(200);
        const std::string& id = world->peer_accounts[peer];
        const size_t before = economy->replies.size();
        economy->handle(peer, economy_seq(id) + 1, kind, data);
        // A dropped request adds no reply. Without this check the previous answer would be read as
        // the answer to this one, and an empty string would look like success.
        if (economy->replies.size() == before) {
            return "<no answer>";
        }
        const V38Economy::Reply& last = economy->replies.back();
        return last.ok ? "" : last.message;
    }
    std::string list(int peer, const std::string& kind, const std::string& item, int64_t price, int64_t qty = 1) {
        return ask(peer, "list", Variant{{"kind", kind}, {"item", item}, {"qty", qty}, {"price", price}});
    }
    // Gives the id of the first row, or "" on an empty market. Tests with a single listing use it
    // because the host picks the id.
    std::string first_listing() const {
        for (const auto& [id, row] : world->v38_market["listings"].items()) {
            return id;
        }
        return "";
    }
};

TEST_F(EconomyWire, OversizedDataAndPeersWithoutAccountGetNoAnswer) {
    // The empty wrapper is 8 characters long, so a case of 2048 gets 2040 letters of filling and
    // lands exactly on the limit.
    const std::string prefix = "{\"x\":\"\"}";
    struct Case {
        const char* what;
        int peer;
        size_t json_chars;
        bool answered;
    };
    // This peer is a known player but has no entry among the accounts, which separates a missing
    // account from a missing player.
    network->players[9] = Variant{{"display_name", "Nobody"}};
    const Case cases[] = {
        {"2048 characters of JSON", REMOTE, 2048, true},
        {"2049 characters of JSON", REMOTE, 2049, false},
        {"a peer without account", 9, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        advance_ms(200);
        const size_t before = economy->replies.size();
        // The number is the right next one in each case, so a missing answer can't be blamed on
        // the sequence. The peer without account borrows Bob's number, and the check below shows
        // that his count doesn't move.
        const int64_t seq = economy_seq(BOB) + 1;
        const Variant data{{"x", std::string(c.json_chars - prefix.size(), 'a')}};
        ASSERT_EQ(engine::canonical_json(data).size(), c.json_chars);
        // Whether the claim itself succeeds doesn't matter here; a refusal is an answer too and
        // uses up the number.
        deliver(c.peer, seq, "weekly_claim", data);
        EXPECT_EQ(economy->replies.size() > before, c.answered);
        EXPECT_EQ(economy_seq(BOB), c.answered ? seq : seq - 1);
    }
}

TEST_F(EconomyWire, ThePvpMapsRefuseBeforeAnyCheckAndRecordNothing) {
    struct Case {
        const char* record;
        const char* text;
    };
    for (const Case& c :
         {Case{"v83_colosseum", V38Economy::COLOSSEUM_CLOSED}, Case{"v83_siege", V38Economy::SIEGE_CLOSED}}) {
        SCOPED_TRACE(c.record);
        account(BOB)[c.record] = Variant{{"id", "match_1"}};
        // An unknown kind would normally be answered with `UNKNOWN_KIND`. Getting the text of the
        // closed map instead proves that the map guard runs before the kind is looked at.
        EXPECT_EQ(ask(REMOTE, "no_such_kind"), c.text);
        EXPECT_EQ(economy_seq(BOB), 0);
        EXPECT_FALSE(account(BOB).contains("v38_last_message"));
        // Removed so that the next case meets only its own record.
        account(BOB).erase(c.record);
    }
}

TEST_F(EconomyWire, ARecordedNumberIsAnsweredFromTheRecordAndANumberTwoAheadIsIgnored) {
    // The account has to own the cosmetic before it can be switched on.
    account(BOB)["v38_collectibles"] = Variant{{QNV38Items::COSMETIC, 1}};
    deliver(REMOTE, 1, "cosmetic", Variant{{"id", QNV38Items::COSMETIC}});
    ASSERT_EQ(replies_to(REMOTE).size(), 1u);
    EXPECT_TRUE(replies_to(REMOTE).back().ok);
    EXPECT_TRUE(engine::bool_field(account(BOB), "v38_cosmetic"));

    advance_ms(500);
    deliver(REMOTE, 1, "cosmetic", Variant{{"id", QNV38Items::COSMETIC}});
    ASSERT_EQ(replies_to(REMOTE).size(), 2u);
    EXPECT_TRUE(replies_to(REMOTE).back().ok);
    // `CONFIRMED` tells an answer taken from the record from one given by running the request
    // again.
    EXPECT_EQ(replies_to(REMOTE).back().message, V38Economy::CONFIRMED);
    EXPECT_TRUE(engine::bool_field(account(BOB), "v38_cosmetic")) << "a resend is never applied twice";

    // The last recorded number is 1, so only 2 would be new. Number 3 leaves a gap and gets
    // neither an answer nor a record, which keeps 2 usable below.
    deliver(REMOTE, 3, "cosmetic", Variant{{"id", QNV38Items::COSMETIC}});
    EXPECT_EQ(replies_to(REMOTE).size(), 2u);
    EXPECT_EQ(economy_seq(BOB), 1);

    advance_ms(500);
    deliver(REMOTE, 2, "no_such_kind");
    EXPECT_EQ(replies_to(REMOTE).back().message, V38Economy::UNKNOWN_KIND);
    EXPECT_EQ(economy_seq(BOB), 2) << "a refused request uses up its number";
    advance_ms(500);
    deliver(REMOTE, 2, "no_such_kind");
    EXPECT_FALSE(replies_to(REMOTE).back().ok) << "a refusal is answered again as a refusal";
}

TEST_F(EconomyWire, ARequestTooSoonAfterTheLastIsRefusedAndItsNumberServesAgain) {
    deliver(REMOTE, 1, "no_such_kind");
    advance_ms(100);
    deliver(REMOTE, 2, "no_such_kind");
    EXPECT_EQ(replies_to(REMOTE).back().message, V38Economy::TOO_FAST);
    EXPECT_EQ(economy_seq(BOB), 1);
    // The accepted request is now 200 ms old, but the refused one only 100 ms. That this try
    // passes shows the window counts from the last accepted request, so a refusal for speed
    // doesn't extend it.
    advance_ms(100);
    deliver(REMOTE, 2, "no_such_kind");
    EXPECT_EQ(replies_to(REMOTE).back().message, V38Economy::UNKNOWN_KIND);
    EXPECT_EQ(economy_seq(BOB), 2);
}

TEST_F(EconomyWire, AViewFromAnotherPeerThanTheServerNeverReachesTheView) {
    // Taken as a copy before delivery, so that even one field taken over from the forged view
    // would show as a difference.
    const Variant before = economy->state;
    const auto packet =
        engine::net::encode_call("V38Economy", "_state", Variant::array({Variant{{"coins", 999}, {"pages", 1}}}));
    network->multiplayer.deliver(REMOTE, 0, packet.data(), packet.size());
    EXPECT_EQ(economy->state, before);
}

TEST_F(EconomyWire, ListingsTakeOneUnitAtAPriceFrom900To1000000) {
    struct Case {
        int64_t price;
        int64_t qty;
        const char* answer;
    };
    const Case cases[] = {{899, 1, V38Economy::BAD_LISTING},
                          {1'000'001, 1, V38Economy::BAD_LISTING},
                          {900, 2, V38Economy::BAD_LISTING},
                          {900, 1, ""},
                          {1'000'000, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Gear and listings are reset for each case, because an accepted listing takes the piece
        // out of the gear and would leave the next case nothing to sell.
        account(BOB)["gear"] = Variant{{legendary, 0}};
        world->v38_market["listings"] = Variant::object();
        EXPECT_EQ(list(REMOTE, "gear", legendary, c.price, c.qty), c.answer);
        // An accepted request must leave one listing and no piece in the gear, a refused one no
        // listing and the piece still there. Checking both sides catches an item that is lost or
        // doubled.
        EXPECT_EQ(world->v38_market["listings"].size(), std::string(c.answer).empty() ? 1u : 0u);
        EXPECT_EQ(account(BOB)["gear"].contains(legendary), !std::string(c.answer).empty());
    }
    // The row left over from the last case, the one at 1,000,000.
    const Variant& listing = world->v38_market["listings"][first_listing()];
    EXPECT_EQ(listing["owner"], BOB);
    EXPECT_EQ(listing["seller"], "Bob");
    EXPECT_EQ(listing["v47"], true);
    EXPECT_EQ(world->v38_market["serial"], 2) << "numbers count on over emptied listings";
}

TEST_F(EconomyWire, TheEleventhListingOfAPlayerIsRefused) {
    for (int i = 0; i < 10; ++i) {
        // The ten rows are written straight into the market, which avoids ten requests and ten
        // different pieces. They count against Bob through their `owner`.
        world->v38_market["listings"]["market_x" + std::to_string(i)] =
            Variant{{"owner", BOB}, {"kind", "bullion"}, {"item", "bullion"}, {"qty", 1}, {"v47", true}};
    }
    account(BOB)["gear"] = Variant{{legendary, 0}};
    EXPECT_EQ(list(REMOTE, "gear", legendary, 900), V38Economy::TOO_MANY);
    EXPECT_TRUE(account(BOB)["gear"].contains(legendary));
}

TEST_F(EconomyWire, BuyingMovesThePriceLessTheFeeAndLogsTheTax) {
    account(BOB)["gear"] = Variant{{legendary, 2}};
    ASSERT_EQ(list(REMOTE, "gear", legendary, 900), "");
    const std::string id = first_listing();
    // Coins are set after the listing, so the sums below come from the purchase alone.
    account(ALICE)["coins"] = 1000;
    account(BOB)["coins"] = 100;
    EXPECT_EQ(ask(OWN, "buy", Variant{{"id", id}}), "");
    EXPECT_EQ(account(ALICE)["coins"], 100);
    // The tax on 900 is 45, or 5 percent, so the seller receives 855 on top of his 100. The buyer
    // pays the full 900 of her 1000.
    EXPECT_EQ(account(BOB)["coins"], 955);
    EXPECT_EQ(account(ALICE)["gear"][legendary], 2) << "the piece keeps its upgrade";
    EXPECT_TRUE(world->v38_market["listings"].empty());
    const Variant& entry = world->v38_market["log"][0];
    EXPECT_EQ(entry["price"], 900);
    EXPECT_EQ(entry["tax"], 45);
    EXPECT_EQ(entry["buyer_key"], ALICE);
    EXPECT_EQ(entry["seller_key"], BOB);
    // The first purchase removed the row, so the same id can't be bought or charged twice.
    EXPECT_EQ(ask(OWN, "buy", Variant{{"id", id}}), V38Economy::GONE);
}

TEST_F(EconomyWire, AFailedPurchaseChangesNothing) {
    account(BOB)["gear"] = Variant{{legendary, 0}};
    ASSERT_EQ(list(REMOTE, "gear", legendary, 900), "");
    const std::string id = first_listing();
    struct Case {
        const char* what;
        int64_t buyer_coins;
        int64_t seller_coins;
        bool buyer_owns;
        int buyer;
        const char* answer;
    };
    const Case cases[] = {
        {"the seller would pass the cap", 5000, 999'200, false, OWN, V38Economy::NO_FUNDS},
        {"the buyer is short", 899, 0, false, OWN, V38Economy::NO_FUNDS},
        {"the buyer owns the piece", 5000, 0, true, OWN, V38Economy::CANNOT_RECEIVE},
        {"the seller buys his own", 5000, 0, false, REMOTE, V38Economy::OWN_LISTING},
    };
    // One listing serves all four cases, because a refused purchase leaves it standing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account(ALICE)["coins"] = c.buyer_coins;
        account(ALICE)["gear"] = c.buyer_owns ? Variant{{legendary, 0}} : Variant::object();
        account(BOB)["coins"] = c.seller_coins;
        // The profile push gives accounts their derived keys first; only the request may change them after.
        for (const int peer : {OWN, REMOTE}) {
            world->_send_profile(peer);
        }
        // Full copies taken after the profile push and right before the request, so any difference
        // found later was made by the request.
        const Variant accounts = world->accounts;
        const Variant market = world->v38_market;
        EXPECT_EQ(ask(c.buyer, "buy", Variant{{"id", id}}), c.answer);
        for (const std::string& who : {ALICE, BOB}) {
            Variant was = accounts[who];
            Variant now = world->accounts[who];
            for (Variant* a : {&was, &now}) {
                // A refused request still records its number and its answer. These three keys are
                // taken out of both copies, and everything else must match exactly.
                for (const char* key : {"v38_seq", "v38_last_ok", "v38_last_message"}) {
                    a->erase(key);
                }
            }
            EXPECT_EQ(now, was) << who;
        }
        EXPECT_EQ(world->v38_market, market);
    }
}

TEST_F(EconomyWire, MarketKindsNeedTheNexusButClaimsDoNot) {
    account(BOB)["v32_map"] = "world";
    account(BOB)["gear"] = Variant{{legendary, 0}};
    EXPECT_EQ(list(REMOTE, "gear", legendary, 900), V38Economy::NEXUS_ONLY);
    // The daily tasks have to exist before progress can be written into the first of them. A
    // progress of 1 is enough for that task to be claimed.
    V38Economy::ensure(account(BOB));
    account(BOB)["v38_progress"]["daily"][0]["progress"] = 1;
    const std::string task = engine::text_field(account(BOB)["v38_progress"]["daily"][0], "id");
    // Bob is still on the `world` map here, the same place where his listing was just refused.
    EXPECT_EQ(ask(REMOTE, "daily_claim", Variant{{"id", task}}), "");
    EXPECT_TRUE(account(BOB)["v38_progress"]["daily"][0]["claimed"].get<bool>());
}

TEST_F(EconomyWire, TheMerchantTradesOnlyBasicsInSmallLots) {
    struct Case {
        const char* item;
        int64_t qty;
        bool buy;
        const char* answer;
    };
    // The refusals cover a lot that is too large, an empty lot, an item the merchant won't buy and
    // one it won't sell. Wood can only be sold to it, as the sale below shows.
    const Case cases[] = {{"medical_supplies", 100, true, V38Economy::BASICS_ONLY},
                          {"medical_supplies", 0, true, V38Economy::BASICS_ONLY},
                          {"food", 1, false, V38Economy::BASICS_ONLY},
                          {"wood", 1, true, V38Economy::BASICS_ONLY},
                          {"medical_supplies", 10, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.qty));
        // Coins and goods are reset for each case, so the totals after the loop reflect only the
        // last one, the purchase that succeeds: 500 - 180 = 320.
        account(BOB)["coins"] = 500;
        account(BOB)["inventory"] = Variant{{"wood", 80}, {"food", 5}};
        EXPECT_EQ(ask(REMOTE, "merchant", Variant{{"item", c.item}, {"qty", c.qty}, {"buy", c.buy}}), c.answer);
    }
    EXPECT_EQ(account(BOB)["coins"], 320) << "10 medical supplies cost 180 coins";
    EXPECT_EQ(account(BOB)["inventory"]["medical_supplies"], 10);

    // With no `buy` field the request counts as a sale. 30 wood bring 30 coins, so 320 becomes 350
    // and 80 wood become 50.
    EXPECT_EQ(ask(REMOTE, "merchant", Variant{{"item", "wood"}, {"qty", 30}}), "");
    EXPECT_EQ(account(BOB)["coins"], 350);
    EXPECT_EQ(account(BOB)["inventory"]["wood"], 50);

    network->players[REMOTE]["position"] = Variant::array({30.0, 0.17, 30.0});
    // Bob still has 50 wood and sold some a moment ago, so only the distance can cause this
    // refusal.
    EXPECT_EQ(ask(REMOTE, "merchant", Variant{{"item", "wood"}, {"qty", 1}}), V38Economy::TOO_FAR);
}

TEST_F(EconomyWire, AReturnGivesWhatFitsAndKeepsTheRest) {
    account(BOB)["inventory"] = Variant{{"metal", 9980}};
    account(BOB)["v47_market_returns"] =
        Variant::array({Variant{{"kind", "resource"}, {"item", "metal"}, {"qty", 50}}});
    EXPECT_EQ(ask(REMOTE, "return_item", Variant{{"index", 0}}), "");
    // The stack holds 9999, so only 19 of the 50 fit on top of 9980 and the other 31 stay in the
    // entry.
    EXPECT_EQ(account(BOB)["inventory"]["metal"], 9999);
    EXPECT_EQ(account(BOB)["v47_market_returns"][0]["qty"], 31);
    // With the stack full nothing can move, so the request is refused and the entry stays. Index 1
    // lies past the only entry and is answered as gone.
    EXPECT_EQ(ask(REMOTE, "return_item", Variant{{"index", 0}}), V38Economy::CANNOT_RECEIVE);
    EXPECT_EQ(ask(REMOTE, "return_item", Variant{{"index", 1}}), V38Economy::GONE);
}

TEST_F(EconomyWire, AFailedSaveRestoresBothAccountsTheMarketAndTheNumber) {
    account(BOB)["gear"] = Variant{{legendary, 0}};
    ASSERT_EQ(list(REMOTE, "gear", legendary, 900), "");
    account(ALICE)["coins"] = 1000;
    // Unlike the test of refused purchases, nothing is stripped from these copies. A failed save
    // must also take back the recorded number and answer, so the buyer's next request can use the
    // same number.
    const Variant accounts = world->accounts;
    const Variant market = world->v38_market;
    // Makes the write fail at its first step. The purchase itself is valid, with 1000 coins
    // against a price of 900, so the failed save is the only reason for the refusal.
    world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
    EXPECT_EQ(ask(OWN, "buy", Variant{{"id", first_listing()}}), V38Economy::SAVE_FAILED);
    // Lifted at once so that later saves on this host work again.
    world->persist_faults.at_step = nullptr;
    EXPECT_EQ(world->accounts, accounts);
    EXPECT_EQ(world->v38_market, market);
}

TEST_F(EconomyWire, APublicationEqualToTheLastSentIsNotSentAgain) {
    // Sets the baseline: whatever was sent before, the view last sent to this peer now matches the
    // account.
    economy->publish(OWN);
    const int64_t sent = economy->views_sent;
    economy->publish(OWN);
    EXPECT_EQ(economy->views_sent, sent);
    account(ALICE)["coins"] = 321;
    economy->publish(OWN);
    EXPECT_EQ(economy->views_sent, sent + 1);
    // The host's own peer receives its view too, so what was published to it can be read from
    // `state`.
    EXPECT_EQ(economy->state["coins"], 321);
}

TEST_F(EconomyWire, OutsideTheNexusAViewHasNoMarketButStillProgressFeedAndCoins) {
    account(BOB)["gear"] = Variant{{legendary, 0}};
    ASSERT_EQ(list(REMOTE, "gear", legendary, 900), "");
    // Listing took the legendary boots out of the gear, so another piece is needed for `sellable`
    // to have an entry.
    account(BOB)["gear"] = Variant{{mythic, 0}};
    const Variant inside = economy->view_of(REMOTE, account(BOB));
    EXPECT_EQ(inside["listings"].size(), 1u);
    EXPECT_EQ(inside["mine"].size(), 1u);
    EXPECT_EQ(inside["sellable"].size(), 1u);
    // `owner` holds the seller's account id, which must not go out to other players. Bob's own
    // rows reach him through `mine`.
    EXPECT_FALSE(inside["listings"][0].contains("owner"));
    account(BOB)["v32_map"] = "world";
    const Variant outside = economy->view_of(REMOTE, account(BOB));
    EXPECT_TRUE(outside["listings"].empty());
    EXPECT_TRUE(outside["mine"].empty());
    EXPECT_TRUE(outside["sellable"].empty());
    EXPECT_EQ(outside["progress"]["daily"].size(), 3u);
    // `seen` is kept on the account's progress but left out of the view.
    EXPECT_FALSE(outside["progress"].contains("seen"));
    EXPECT_EQ(outside["progress"]["login"]["next"], 1);
    EXPECT_EQ(outside["feed"].size(), 4u);
    EXPECT_EQ(outside["coins"], account(BOB)["coins"]);
}

TEST_F(EconomyWire, AViewFilterOutsideTheListsIsAllAndThePageIsClamped) {
    for (int i = 0; i < 30; ++i) {
        world->v38_market["listings"]["market_" + std::to_string(i)] =
            Variant{{"owner", ALICE}, {"kind", "bullion"},     {"item", "bullion"},   {"qty", 1},
                    {"v47", true},    {"category", "Bullion"}, {"rarity", "Bullion"}, {"created", i}};
    }
    advance_ms(300);
    economy->_view(REMOTE, Variant{{"category", "Boats"}, {"rarity", "Ultra"}, {"page", 250}});
    // The stored page is only limited to 100, because the number of pages depends on the market at
    // the time. `view_of` then limits it to the last page that exists.
    EXPECT_EQ(economy->filters[REMOTE], (Variant{{"category", "All"}, {"rarity", "All"}, {"page", 100}}));
    const Variant view = economy->view_of(REMOTE, account(BOB));
    EXPECT_EQ(view["pages"], 2);
    // Pages count from 0. 30 listings make a full page of 24 and a second one of 6, so 100 ends up
    // at page 1.
    EXPECT_EQ(view["page"], 1);
    EXPECT_EQ(view["listings"].size(), 6u);
    // The first page holds `created` 29 down to 6, so the second begins with 5.
    EXPECT_EQ(view["listings"][0]["created"], 5) << "newest first";

    economy->_view(REMOTE, Variant{{"category", "Weapons"}});
    EXPECT_EQ(economy->filters[REMOTE]["page"], 100) << "a view request within 250 ms is dropped";
    advance_ms(300);
    economy->_view(REMOTE, Variant{{"category", "Weapons"}});
    EXPECT_EQ(economy->view_of(REMOTE, account(BOB))["listings"].size(), 0u);
    // An empty result still counts as one page, so the page number has a valid value even with
    // nothing to show.
    EXPECT_EQ(economy->view_of(REMOTE, account(BOB))["pages"], 1);
}

} // namespace
