// The online ledger as the rest of the game sees it (Ledger): the tree finds the V9World by it, the client's
// profile is the one the ledger holds, and a peer's account is the record it is bound to, or none.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/variant.h"
#include "game/core/ledger.h"
#include "game/online/v9_world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

class LedgerView : public testing_env::GameTreeTest {
protected:
    V9World* world = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = tree.find<V9World>();
        ASSERT_NE(world, nullptr);
    }
};

TEST_F(LedgerView, TheTreeFindsTheOnlineLedgerAndItsProfile) {
    Ledger* ledger = tree.find<Ledger>();
    ASSERT_EQ(ledger, static_cast<Ledger*>(world));
    EXPECT_FALSE(ledger->client_profile_ready());
    world->profile = Variant{{"seq", 4}, {"coins", 7}};
    world->profile_ready = true;
    EXPECT_TRUE(ledger->client_profile_ready());
    EXPECT_EQ(ledger->client_profile(), world->profile);
}

TEST_F(LedgerView, APeersAccountIsTheRecordItIsBoundToOrNone) {
    const std::string held(64, 'a');
    const std::string missing(64, 'b');
    world->accounts = Variant{{held, Variant{{"coins", 3}}}};
    world->peer_accounts = {{2, held}, {3, missing}};
    struct Case {
        int peer;
        bool found;
    };
    for (const Case& c : {Case{2, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.peer);
        Variant* account = static_cast<Ledger*>(world)->account(c.peer);
        ASSERT_EQ(account != nullptr, c.found);
        if (account != nullptr) {
            (*account)["coins"] = 5;
            EXPECT_EQ(world->accounts[held]["coins"], 5);
        }
    }
    EXPECT_FALSE(world->accounts.contains(missing));
}

// The remembered place of an id is only a hint: whatever happened to the table, the record found is the one
// the id names now.
TEST_F(LedgerView, AnAccountIsFoundByItsIdHoweverTheTableChangedSinceTheLastLookUp) {
    const auto id = [](char c) { return std::string(64, c); };
    struct Case {
        const char* name;
        std::function<void(Variant&)> change;
        char asked;
        int64_t coins; // -1: none held
    };
    const Case cases[] = {
        {"unchanged", [](Variant&) {}, 'c', 3},
        {"an earlier account removed", [&](Variant& t) { t.erase(id('a')); }, 'c', 3},
        {"the asked one removed", [&](Variant& t) { t.erase(id('c')); }, 'c', -1},
        {"an account added",
         [&](Variant& t) {
             t[id('d')] = Variant{{"coins", 4}};
         },
         'd', 4},
        {"the table replaced in another order",
         [&](Variant& t) {
             t = Variant{{id('c'), Variant{{"coins", 9}}}, {id('a'), Variant{{"coins", 1}}}};
         },
         'c', 9},
        {"the table emptied", [](Variant& t) { t = Variant::object(); }, 'c', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->accounts = Variant{
            {id('a'), Variant{{"coins", 1}}}, {id('b'), Variant{{"coins", 2}}}, {id('c'), Variant{{"coins", 3}}}};
        ASSERT_NE(world->find_account(id('c')), nullptr);
        ASSERT_NE(world->find_account(id('a')), nullptr);
        c.change(world->accounts);
        const Variant* found = world->find_account(std::string(64, c.asked));
        ASSERT_EQ(found != nullptr, c.coins >= 0);
        if (found != nullptr) {
            EXPECT_EQ(engine::int_field(*found, "coins"), c.coins);
            EXPECT_EQ(found, &world->accounts[std::string(64, c.asked)]) << "the record itself";
        }
    }
}

} // namespace
