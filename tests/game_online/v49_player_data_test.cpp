// Public player state on a personal host: ALICE is the host's own player (peer 1), BOB the remote peer 7. The
// host's own side merges every published record, so the rows show what a client ends up with.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/core/records.h"
#include "game/items/v47_progress.h"
#include "game/online/v49_player_data.h"
#include "tests/game_online/auth_host.h"
#include "tests/game_online/request_host.h"

using engine::Variant;

namespace {

using testing_env::ALICE;
using testing_env::BOB;

// Keeps two logs, one of the records the network signals and one of the peers whose public data
// changed, so a test can tell a publish that sent something from one that only raised the counter.
class PlayerDataTest : public testing_env::RequestHostTest {
protected:
    V49PlayerData* data = nullptr;
    std::vector<std::pair<int, Variant>> sent;
    std::vector<int> changes;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequestHostTest::SetUp());
        data = &tree->service<V49PlayerData>();
        network->player_data.connect(network->life(),
                                     [this](int peer, const Variant& value) { sent.emplace_back(peer, value); });
        data->changed.connect(data->life(), [this](int peer) { changes.push_back(peer); });
    }
    // Picks out the records about one peer, since the log also takes those about others, in the
    // order they were sent.
    std::vector<Variant> sent_for(int peer) const {
        std::vector<Variant> out;
        for (const auto& [to, value] : sent) {
            if (to == peer) {
                out.push_back(value);
            }
        }
        return out;
    }
    // Returns a reference, so tests change the live row through it; without an argument it is the
    // remote player's.
    Variant& row(int peer = REMOTE) { return network->players[peer]; }
};

// ------------------------------------------------------------------------------------------------ public state

TEST_F(PlayerDataTest, ThePublicStateComesFromTheAccountAndTheRowAndLeavesPrivateDataOut) {
    account(BOB)["hp"] = 64.5;
    // Three points past the threshold of level 7, so the level must come out as 7. The row's own
    // claim of 90 further down must have no influence on it.
    account(BOB)["xp"] = QNV47Progress::threshold(7) + 3;
    account(BOB)["v47_progress_schema"] = 1;
    account(BOB)["era"] = 2;
    account(BOB)["v49_battle"] = Variant{{"match", "m1"}};
    account(BOB)["v42_resume_secret"] = "secret";
    row()["mana"] = 40.0;
    row()["weapon"] = 3;
    row()["action"] = 5;
    row()["appearance"] = Variant{{"gender", "female"}};
    row()["join_phase"] = "LOADING_SCENE";
    row()["level"] = 90; // what a client might claim
    // Building the state copies the current serial without raising it; only publishing counts up.
    data->serial = 11;

    const Variant state = data->public_state(REMOTE);
    EXPECT_EQ(state["player_id"], account(BOB)["player_id"]);
    EXPECT_EQ(state["level"], 7) << "the level the progression rules read from the account's xp";
    EXPECT_EQ(state["xp"], QNV47Progress::threshold(7) + 3);
    EXPECT_EQ(state["hp"], 64.5);
    EXPECT_EQ(state["mana"], 40.0);
    EXPECT_EQ(state["weapon"], 3);
    EXPECT_EQ(state["action"], 5);
    EXPECT_EQ(state["appearance"], (Variant{{"gender", "female"}}));
    EXPECT_EQ(state["era"], 2);
    EXPECT_EQ(state["battle"], (Variant{{"match", "m1"}}));
    EXPECT_EQ(state["trade_items"], Variant::object());
    EXPECT_EQ(state["serial"], 11);
    // The generation is taken from the session slot of the peer, not from its row, so the slot has
    // to exist for this check.
    EXPECT_EQ(state["scene_generation"], sessions->slots.at(REMOTE).generation);
    EXPECT_EQ(state["join_phase"], "LOADING_SCENE");
    // The account and the row hold far more than is public. A key added to public_state goes out
    // to other players, so the private ones are listed here by name.
    for (const char* secret : {"inventory", "coins", "v42_resume_secret", "gear", "seq", "weapons"}) {
        EXPECT_FALSE(state.contains(secret)) << secret;
    }
}

TEST_F(PlayerDataTest, MissingRowFieldsReadAsTheirDefaults) {
    // With the slot gone the generation has nothing to come from and reads 0. The row is then
    // replaced by one with a position only, while the account stays, because without an account
    // the state would be empty.
    sessions->release(REMOTE);
    row() = Variant{{"position", Variant::array({0, 0, 0})}};
    const Variant state = data->public_state(REMOTE);
    EXPECT_EQ(state["join_phase"], V49PlayerData::RESERVED);
    EXPECT_EQ(state["action"], 0);
    EXPECT_EQ(state["backpack"], "default");
    EXPECT_EQ(state["secondary_weapon"], "");
    EXPECT_EQ(state["scene_generation"], 0) << "no slot";
}

TEST_F(PlayerDataTest, APeerWithoutAccountOrRowHasNoPublicState) {
    // Peer 9 has a row but no account; the next step takes the row from a peer that has an
    // account. Either half missing gives an empty state.
    network->players[9] = Variant{{"display_name", "Nobody"}};
    EXPECT_TRUE(data->public_state(9).empty()) << "a row without an account";
    network->players.erase(REMOTE);
    EXPECT_TRUE(data->public_state(REMOTE).empty()) << "an account without a row";
    // The counter goes up before the state is built, so it reads 1 here although the empty state
    // is not sent.
    data->publish(REMOTE);
    EXPECT_EQ(data->serial, 1) << "the counter rises even when nothing is built";
    EXPECT_TRUE(sent.empty());
}

// ------------------------------------------------------------------------------------------------ publish

TEST_F(PlayerDataTest, TwoPushesWithoutAPublicChangeSendOneRecordAndTheSerialRisesByTwo) {
    // The comparison with the last published state has to leave the serial out, as it differs on
    // every push. Starting from 0, the first push sends serial 1, and the second raises the
    // counter to 2 and sends nothing.
    const int64_t before = data->serial;
    world->_send_profile(REMOTE);
    world->_send_profile(REMOTE);
    EXPECT_EQ(data->serial, before + 2);
    ASSERT_EQ(sent_for(REMOTE).size(), 1U);
    EXPECT_EQ(sent_for(REMOTE)[0]["serial"], before + 1);
    // The row keeps the serial of the last record merged, so after a push that sent nothing it
    // stays one behind the counter.
    EXPECT_EQ(row()["data_serial"], before + 1) << "the host's own side merged it";
}

// What decides is whether the public state differs, not whether the account was touched: arrows
// and coins are absent from that state, so changing them sends nothing.
TEST_F(PlayerDataTest, OnlyAPublicChangeIsPublishedAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool sends;
    };
    const std::vector<Case> cases = {
        {"spending ammunition", [this] { account(BOB)["inventory"]["arrow"] = 3; }, false},
        {"coins", [this] { account(BOB)["coins"] = 5; }, false},
        {"hit points", [this] { account(BOB)["hp"] = 12.0; }, true},
        {"a new level", [this] { account(BOB)["xp"] = QNV47Progress::threshold(3); }, true},
        {"the held weapon", [this] { row()["weapon"] = 4; }, true},
        {"the backpack", [this] { account(BOB)["backpack"] = "wings"; }, true},
        {"the join phase", [this] { row()["join_phase"] = "JOIN_COMPLETE"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This publish sets the baseline. The cases share one account and row and leave their
        // changes in place, so without it a case could send because of the state it started from.
        data->publish(REMOTE);
        sent.clear();
        c.change();
        data->publish(REMOTE);
        EXPECT_EQ(sent_for(REMOTE).size(), c.sends ? 1U : 0U);
    }
}

TEST_F(PlayerDataTest, ASessionStartOrALeavingPlayerForgetsWhatWasPublished) {
    data->publish(REMOTE);
    ASSERT_EQ(sent_for(REMOTE).size(), 1U);
    // A new session clears what was remembered as published, so the same unchanged state is sent a
    // second time. Otherwise clients of the new session would get nothing until something changed.
    network->session_started.emit(true);
    data->publish(REMOTE);
    EXPECT_EQ(sent_for(REMOTE).size(), 2U) << "the first publish of a session always sends";

    // Leaving drops the remembered record and also reports the peer as changed, so listeners learn
    // of a departure through the same signal as of an update.
    network->player_left.emit(REMOTE);
    EXPECT_FALSE(data->published.contains(REMOTE));
    EXPECT_EQ(changes.back(), REMOTE);
}

TEST_F(PlayerDataTest, AJoiningPeerIsGivenTheStateOfEverySignedInPlayer) {
    // The flag is set when a record is merged, so clearing it first shows which rows received one.
    row(OWN).erase("data_ready");
    row(REMOTE).erase("data_ready");
    network->players[9] = Variant{{"display_name", "Nobody"}}; // no account
    // The receiver is the host itself, which is why the result can be read from the host's own
    // rows. Peer 9 is passed over for lack of an account.
    data->send_existing(OWN);
    EXPECT_EQ(row(OWN)["data_ready"], true);
    EXPECT_EQ(row(REMOTE)["data_ready"], true);
    EXPECT_FALSE(network->players[9].contains("data_ready"));
}

// ------------------------------------------------------------------------------------------------ merge

TEST_F(PlayerDataTest, TheMergeGuardsKeepANewerRecord) {
    // The held fields are laid over a plain row, then the record arrives; merged says whether it
    // may overwrite them.
    struct Case {
        const char* name;
        Variant held; // the row's fields before
        Variant record;
        bool merged;
    };
    // Three guards apply. A serial below the one held is refused, while an equal one passes. A
    // lower generation is refused however high its serial, as with 50 against 2. At the same
    // generation a completed join can't go back to loading, but generation 5 after 4 may, because
    // it is a new load.
    const std::vector<Case> cases = {
        {"a first record", Variant::object(), {{"serial", 0}, {"scene_generation", 1}, {"level", 4}}, true},
        {"an older serial", {{"data_serial", 8}}, {{"serial", 7}, {"scene_generation", 1}, {"level", 4}}, false},
        {"the same serial", {{"data_serial", 8}}, {{"serial", 8}, {"scene_generation", 1}, {"level", 4}}, true},
        {"generation 3 after 4",
         {{"data_serial", 2}, {"scene_generation", 4}},
         {{"serial", 50}, {"scene_generation", 3}, {"level", 4}},
         false},
        {"loading at the generation of a complete join",
         {{"data_serial", 2}, {"scene_generation", 4}, {"join_phase", "JOIN_COMPLETE"}},
         {{"serial", 3}, {"scene_generation", 4}, {"join_phase", "LOADING_SCENE"}, {"level", 4}},
         false},
        {"loading at a higher generation",
         {{"data_serial", 2}, {"scene_generation", 4}, {"join_phase", "JOIN_COMPLETE"}},
         {{"serial", 3}, {"scene_generation", 5}, {"join_phase", "LOADING_SCENE"}, {"level", 4}},
         true},
        {"complete at the same generation",
         {{"data_serial", 2}, {"scene_generation", 4}, {"join_phase", "LOADING_SCENE"}},
         {{"serial", 3}, {"scene_generation", 4}, {"join_phase", "JOIN_COMPLETE"}, {"level", 4}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row starts at level 1 and every record carries level 4, so the level alone tells
        // whether the merge took place.
        row() = Variant{{"display_name", "Bob"}, {"level", 1}};
        for (const auto& [key, value] : c.held.items()) {
            row()[key] = value;
        }
        // A refused record must leave the whole row alone, not just the level, so all of it is
        // kept for comparison.
        const Variant before = row();
        changes.clear();
        data->_state(REMOTE, c.record);
        if (c.merged) {
            EXPECT_EQ(row()["level"], 4);
            EXPECT_EQ(row()["data_serial"], c.record["serial"]);
            EXPECT_EQ(row()["data_ready"], true);
            EXPECT_EQ(row()["scene_generation"], c.record["scene_generation"]);
            // Exactly one change is reported for a merge and, in the other branch, none for a
            // refusal.
            EXPECT_EQ(changes, std::vector<int>{REMOTE});
        } else {
            EXPECT_EQ(row(), before);
            EXPECT_TRUE(changes.empty());
        }
    }
}

TEST_F(PlayerDataTest, ARecordForAnUnknownPlayerMakesNoRow) {
    // A merge only fills rows that exist. If it made them, a record arriving after its player had
    // left would bring that player back into the list.
    data->_state(42, Variant{{"serial", 1}, {"scene_generation", 1}});
    EXPECT_FALSE(network->players.contains(42));
    EXPECT_TRUE(changes.empty());
}

// ------------------------------------------------------------------------------------------------ campaign

TEST(PlayerDataCampaign, TheSoloStateBecomesACampaignRecord) {
    // The solo state uses other names than the record: v15_gear becomes gear, v15_equipped becomes
    // equipped and the bullion is lifted out of v8. A renamed solo key would silently turn into a
    // default.
    const Variant state{{"xp", QNV47Progress::threshold(12)},
                        {"v47_progress_schema", 1},
                        {"skills", Variant::array({"dash"})},
                        {"points", 4},
                        {"v15_gear", {{"gear_1_boots_rare", 2}}},
                        {"v15_equipped", {{"boots", "gear_1_boots_rare"}}},
                        {"weapons", Variant::array({"sword", "bow"})},
                        {"weapon", "bow"},
                        {"inventory", {{"wood", 3}}},
                        {"coins", 150000},
                        {"v8", {{"bullion", 7}}},
                        {"gender", "female"},
                        {"v42_resume_secret", "never"}};
    const Variant record = V49PlayerData::campaign(state);
    EXPECT_EQ(record["level"], 12);
    EXPECT_EQ(record["xp"], QNV47Progress::threshold(12));
    EXPECT_EQ(record["skills"], state["skills"]);
    EXPECT_EQ(record["points"], 4);
    EXPECT_EQ(record["gear"], state["v15_gear"]);
    EXPECT_EQ(record["equipped"], state["v15_equipped"]);
    EXPECT_EQ(record["weapon"], "bow");
    // The amount goes through as it is; limits are applied later, when an account is started from
    // the record.
    EXPECT_EQ(record["coins"], 150000);
    EXPECT_EQ(record["bullion"], 7);
    EXPECT_EQ(record["gender"], "female");
    // The record is built from chosen keys, so a secret in the state does not travel with it.
    EXPECT_FALSE(record.contains("v42_resume_secret"));

    // An empty state still gives a complete record with starting values, here level 1 with one
    // point, a shield and a sword.
    const Variant fresh = V49PlayerData::campaign(Variant::object());
    EXPECT_EQ(fresh["level"], 1);
    EXPECT_EQ(fresh["points"], 1);
    EXPECT_EQ(fresh["shield"], true);
    EXPECT_EQ(fresh["weapon"], "sword");
    EXPECT_EQ(fresh["coins"], 0);
    EXPECT_EQ(fresh["bullion"], 0);
    EXPECT_EQ(fresh["gender"], "male");
}

class CampaignLoginTest : public testing_env::AuthTest {
protected:
    // Runs a whole login as peer 2, with the campaign carried in the login data. The result refers
    // into the world's accounts, so it must not be used after they are replaced.
    Variant& log_in(const Variant& campaign) {
        arrive(2, "Ana");
        login(2, testing_env::device_token(1), "", Variant{{"v49_campaign", campaign}});
        return account_of(testing_env::device_token(1));
    }
};

// Coins are held between 0 and 1000000: 5000000 is cut to the top and -20 raised to 0. A missing
// amount gives 200, which is not the same as a sent 0.
TEST_F(CampaignLoginTest, ANewAccountOnAPersonalHostStartsFromTheCampaignWithinBounds) {
    struct Case {
        const char* name;
        Variant coins;
        int64_t imported;
    };
    const std::vector<Case> cases = {
        {"150000 coins", 150000, 150000},
        {"more than a million", 5000000, 1000000},
        {"negative", -20, 0},
        {"missing", Variant(), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case logs in with the same device token, so the account, the peer's link to it and
        // its session slot must all go first. Left in place, the login would find the earlier
        // account and the campaign would not be imported again.
        world->accounts = Variant::object();
        world->peer_accounts.clear();
        tree->service<V64Sessions>().release(2);
        Variant campaign{{"level", 20}, {"gender", "female"}, {"bullion", 50000}};
        // Null in the table means that the key is left out of the campaign, not that a null is
        // sent.
        if (!c.coins.is_null()) {
            campaign["coins"] = c.coins;
        }
        const Variant& account = log_in(campaign);
        EXPECT_EQ(account["coins"], c.imported);
        // 50000 bullion is above the limit in every row, so each login also checks that cap.
        EXPECT_EQ(account["bullion"], V49PlayerData::MAX_BULLION);
        EXPECT_EQ(account["gender"], "female");
        EXPECT_EQ(account["v49_campaign_imported"], true);
    }
}

// The level is limited to 1 to 99 first, and xp is then fitted between that level's threshold and
// one below the next. A campaign at level 10 with the xp of level 40 ends at threshold(11) - 1, so
// xp can't lift the account past the level it was given.
TEST_F(CampaignLoginTest, LevelAndXpAreHeldToTheLevelsRange) {
    using QNV47Progress::threshold;
    struct Case {
        const char* name;
        Variant level;
        Variant xp;
        int64_t want_level;
        int64_t want_xp;
    };
    const std::vector<Case> cases = {
        {"xp within the level", 10, threshold(10) + 5, 10, threshold(10) + 5},
        {"xp below the level", 10, 0, 10, threshold(10)},
        {"xp past the next level", 10, threshold(40), 10, threshold(11) - 1},
        {"missing xp", 10, Variant(), 10, threshold(10)},
        {"level above 99", 400, 1, 99, threshold(99)},
        {"level below 1", -3, Variant(), 1, threshold(1)},
    };
    Variant account = world->new_account();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // bootstrap writes into the account it is handed, so each case gets a fresh copy and does
        // not build on the last one's level.
        Variant into = account;
        Variant source{{"level", c.level}};
        if (!c.xp.is_null()) {
            source["xp"] = c.xp;
        }
        // The import is called directly with the bare campaign, with no login around it, so the
        // result depends only on the account and the source.
        tree->service<V49PlayerData>().bootstrap(into, "id", source);
        EXPECT_EQ(into["level"], c.want_level);
        EXPECT_EQ(into["xp"], c.want_xp);
    }
}

// Each list in the source mixes good and bad entries, to show that a bad entry is dropped or
// limited by itself while the rest of the campaign is still taken.
TEST_F(CampaignLoginTest, OnlyKnownGearWeaponsAndItemsAreTaken) {
    Variant account = world->new_account();
    // Starting from a known list makes the outcome exact: the bow is added behind the sword, while
    // the unknown name and the number 5 are left out.
    account["weapons"] = Variant::array({"sword"});
    const Variant source{{"gear", {{"gear_0_boots_rare", 9}, {"made_up", 1}}},
                         {"equipped", {{"boots", "gear_0_boots_rare"}, {"helmet", "gear_0_boots_rare"}}},
                         {"weapons", Variant::array({"bow", "no_such_gun", 5})},
                         {"weapon", "bow"},
                         {"inventory", {{"wood", 20000}, {"gold_bars", 5}, {"stone", -4}}}};
    // With the slot emptied beforehand, a helmet found afterwards could only have come from the
    // source, which tries to put boots there.
    account["equipped"].erase("helmet");
    tree->service<V49PlayerData>().bootstrap(account, "id", source);
    EXPECT_EQ(account["v53_campaign_linked"], true) << "the campaign's extras follow";
    // Level 9 is brought down to the maximum and the piece is kept; a limit on the value is no
    // reason to refuse the gear.
    EXPECT_EQ(account["gear"]["gear_0_boots_rare"], V49PlayerData::MAX_GEAR_LEVEL);
    EXPECT_FALSE(account["gear"].contains("made_up"));
    EXPECT_EQ(account["equipped"]["boots"], "gear_0_boots_rare");
    EXPECT_FALSE(account["equipped"].contains("helmet")) << "boots are no helmet";
    EXPECT_EQ(account["weapons"], (Variant::array({"sword", "bow"})));
    EXPECT_EQ(account["weapon"], "bow");
    // Known items are limited at both ends, 20000 wood to the maximum and -4 stone to 0, whereas
    // an unknown item gets no entry at all.
    EXPECT_EQ(account["inventory"]["wood"], records::MAX_ITEM_COUNT);
    EXPECT_EQ(account["inventory"]["stone"], 0);
    EXPECT_FALSE(account["inventory"].contains("gold_bars"));
}

// A refusal covers the whole campaign: the account must equal a new one in every field, with no
// part of the source applied before the check failed.
TEST_F(CampaignLoginTest, ABadOrUnwelcomeCampaignLeavesTheAccountAsItWas) {
    struct Case {
        const char* name;
        Variant source;
        bool production;
    };
    const Variant rich{{"coins", 150000}, {"level", 50}, {"gender", "female"}};
    // The padding alone is as long as the limit, so the keys, quotes and other values around it
    // are certain to take the JSON text over it.
    Variant oversized = rich;
    oversized["pad"] = std::string(V49PlayerData::CAMPAIGN_CHARS, 'x');
    // The first row uses a campaign that is otherwise good, so only the production flag can be the
    // reason for refusing it. The other two run with the flag off and fail by their content.
    const std::vector<Case> cases = {
        {"a production server", rich, true},
        {"not a dictionary", Variant::array({1, 2}), false},
        {"over 30000 characters of JSON", oversized, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        production->production = c.production;
        const Variant fresh = world->new_account();
        // One new account is made per case and copied, so the comparison is not disturbed by
        // values that could differ between two new accounts.
        Variant account = fresh;
        tree->service<V49PlayerData>().bootstrap(account, "id", c.source);
        EXPECT_EQ(account, fresh) << "nor are its extras imported";
    }
    production->production = false;
}

} // namespace
