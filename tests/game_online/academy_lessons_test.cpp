// The server's lesson rule on a dedicated server's tree: the granted lesson on the account, the row, the
// profile and the broadcast; every refusal and a failed write leave the account as it was and send nothing.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/creatures/academy.h"
#include "game/online/academy_lessons.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v9_world.h"
#include "game/root/singletons.h"
#include "tests/support/game_process.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

namespace {

using engine::Variant;

// Drives the rule directly on a hosting tree. The world and network pointers are plain views of
// nodes the tree owns, and both keep a record of what was sent, which the tests read instead of a
// real client.
class AcademyLessonsTest : public ::testing::Test {
protected:
    static constexpr int PEER = 6;
    // 64 characters, the length of the hash that keys an account.
    const std::string IDENTITY = std::string(64, 'd');
    testing_env::UserDir user_dir;
    engine::SceneTree tree{engine::SceneTreeOptions{{}, true, std::make_shared<engine::ManualClock>()}};
    V9World* world = nullptr;
    V7Network* network = nullptr;

    void SetUp() override {
        // The game data: the weapons' tiers.
        tree.add_autoload(std::make_unique<Game>(singletons::game_hooks()));
        world = tree.add_autoload(std::make_unique<V9World>());
        tree.add_autoload(std::make_unique<V33Social>());
        network = tree.add_autoload(std::make_unique<V7Network>());
        // The autoloads must be in the tree before hosting starts, and the ledger is prepared only
        // after it; the peer is bound last, to a world that is ready.
        ASSERT_TRUE(testing_env::host_on_free_port(*network));
        // The game's add-on rules prepare the ledger as hosting starts; these default ones do not.
        ASSERT_TRUE(world->prepare_host());
        // The rule is given a peer number and reaches the account through this binding, so a peer
        // without one has no account to teach.
        world->peer_accounts[PEER] = IDENTITY;
        // The peer's row as the add-on keeps it once the peer is welcomed.
        network->players[PEER] = Variant{{"spell_count", 1}};
        seed();
    }

    // An account with one lesson, fire cast once and the second lesson's crystals; nothing sent yet.
    void seed() {
        // The account is replaced whole, so nothing a previous case changed carries over. The
        // peer's row in the network table is not reset, which lets one check after several cases
        // catch a stray update.
        account() = Variant{{"learned_spells", 1},
                            {"spell", "fire"},
                            {"spell_practice", {{"fire", 1}}},
                            {"inventory", {{"crystal_red", 2}}},
                            {"weapons", Variant::array({"staff", "sword"})},
                            {"weapon", "sword"},
                            {"coins", 10},
                            {"xp", 0},
                            {"level", 1}};
        // Both records are emptied so that a later check sees just what the lesson itself sent.
        network->broadcasts.clear();
        world->profiles_sent.clear();
    }

    // Looked up on each call, so a check reads the account as the ledger holds it after the rule
    // has run.
    Variant& account() { return world->accounts[IDENTITY]; }
    bool nothing_sent() const { return network->broadcasts.empty() && world->profiles_sent.empty(); }
};

TEST_F(AcademyLessonsTest, TheSecondLessonIsGrantedWrittenAndAnnounced) {
    // Preparing the host may already have written the ledger, so the count is compared with this
    // start value and not with 0.
    const int persists = world->persists;
    ASSERT_TRUE(academy_lessons::learn_next(tree, PEER));
    const Variant& a = account();
    EXPECT_EQ(a["learned_spells"], 2);
    EXPECT_EQ(a["spell"], "ice");
    // The seed holds exactly the two red crystals the lesson costs, so none are left; coins go
    // from 10 to 25, and the staff replaces the sword in hand.
    EXPECT_EQ(engine::int_field(a["inventory"], "crystal_red"), 0);
    EXPECT_EQ(engine::int_field(a["inventory"], "cristal_mana"), 2);
    EXPECT_EQ(a["coins"], 25);
    EXPECT_EQ(a["weapon"], "staff");
    // The seed starts at xp 0 and level 1, a sum of 1. The sum grows whether the reward stays as
    // xp or is turned into a level.
    EXPECT_GT(engine::int_field(a, "xp") + engine::int_field(a, "level"), 1);
    EXPECT_EQ(world->persists, persists + 1);
    EXPECT_EQ(network->players[PEER]["spell_count"], 2);
    // The profile goes to the learner alone, while the lesson is broadcast with the peer and the
    // new count of 2.
    ASSERT_EQ(world->profiles_sent, std::vector<int>{PEER});
    ASSERT_EQ(network->broadcasts.size(), 1u);
    EXPECT_EQ(network->broadcasts[0].method, "_show_lesson");
    EXPECT_EQ(network->broadcasts[0].args, Variant::array({PEER, 2}));
}

TEST_F(AcademyLessonsTest, ARefusalOrAFailedWriteSendsNothingAndKeepsTheAccount) {
    // The change spoils the seeded account in one way; the flag breaks the write instead and
    // leaves the account fit for the lesson.
    struct Case {
        const char* name;
        std::function<void(Variant&)> change;
        bool failing_write = false;
    };
    const std::vector<Case> cases = {
        {"fire never cast", [](Variant& a) { a["spell_practice"] = Variant::object(); }},
        {"short of crystals", [](Variant& a) { a["inventory"]["crystal_red"] = 1; }},
        {"all seven learned",
         [](Variant& a) {
             a["learned_spells"] = 7;
             a["spell_practice"]["blink"] = 3;
         }},
        {"the write fails", [](Variant&) {}, true},
    };
    for (const Case& c : cases) {
        seed();
        c.change(account());
        // Taken after the case's change, so the comparison shows what the rule did and not what
        // the case set up.
        const Variant before = account();
        if (c.failing_write) {
            // The hook answers false at every step of the verified write, so the lesson passes its
            // checks and then fails to be stored; the account must come back as it was.
            world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        EXPECT_FALSE(academy_lessons::learn_next(tree, PEER)) << c.name;
        EXPECT_EQ(account(), before) << c.name;
        EXPECT_TRUE(nothing_sent()) << c.name;
        // Cleared for the calls that follow, which would otherwise fail for the write and not for
        // their own reason.
        world->persist_faults = {};
    }
    EXPECT_FALSE(academy_lessons::learn_next(tree, PEER + 1)) << "no account";
    // Asked with count because indexing the table would itself add the row.
    EXPECT_EQ(network->players.count(PEER + 1), 0u);
    // The row was set once before the cases and never reseeded, so a 1 here covers every refusal
    // above.
    EXPECT_EQ(network->players[PEER]["spell_count"], 1);
}

// The lesson weapons by what the account has reached: its era's tier and its passport.
TEST_F(AcademyLessonsTest, TheLessonWeaponsFollowTheAccountsProgress) {
    // A lesson may hand over a different weapon from the one named. With "mace" named but not
    // given, the list must still grow by one and hold no mace; an empty name means the list must
    // not grow at all.
    struct Case {
        const char* name;
        int lesson;
        int64_t era;
        std::vector<std::string> owned;
        std::string named; // "" when none is named
        bool named_given;
        std::map<std::string, int64_t> items;
    };
    const std::vector<Case> cases = {
        {"the mace in the Ancient era", 3, 3, {}, "mace", true, {}},
        {"an era weapon instead of the mace before it", 3, 0, {}, "mace", false, {}},
        {"a mace owner gets nothing", 3, 3, {"mace"}, "", false, {}},
        {"no passport to the Industrial era: arrows",
         7,
         0,
         {},
         "rifle",
         false,
         {{"arrow", 120}, {"ammo", 0}, {"sigiliu_academiei", 1}}},
        {"a rifle owner gets none of the three",
         7,
         4,
         {"rifle"},
         "",
         false,
         {{"arrow", 0}, {"ammo", 0}, {"sigiliu_academiei", 0}}},
    };
    for (const Case& c : cases) {
        seed();
        Variant& a = account();
        a["era"] = c.era;
        // The account stands one lesson before the tested one, as the rule grants the next in
        // order.
        a["learned_spells"] = c.lesson - 1;
        // Lessons count from 1 and the order from 0, so the spell learned just before lesson 3 is
        // at index 1, and before lesson 7 at index 5. It needs one cast or the lesson is refused.
        const std::string last(QNAcademy::ORDER[static_cast<size_t>(c.lesson - 2)]);
        a["spell_practice"] = Variant{{last, 1}};
        // Two of each colour pay for either tested lesson. The inventory holds nothing else, so
        // the arrows, ammo and seal counted below come from the lesson.
        a["inventory"] = Variant{{"crystal_red", 2}, {"crystal_blue", 2}, {"crystal_green", 2}};
        for (const std::string& id : c.owned) {
            a["weapons"].push_back(id);
        }
        // Counted after the case's own weapons are added, so the difference is what the lesson
        // gave.
        const size_t before = a["weapons"].size();
        ASSERT_TRUE(academy_lessons::learn_next(tree, PEER)) << c.name;
        const Variant& weapons = account()["weapons"];
        EXPECT_EQ(weapons.size(), before + (c.named.empty() ? 0 : 1)) << c.name;
        if (!c.named.empty()) {
            EXPECT_EQ(std::find(weapons.begin(), weapons.end(), c.named) != weapons.end(), c.named_given) << c.name;
        }
        for (const auto& [id, count] : c.items) {
            // An item that was never added reads as 0, which lets the cases state that nothing was
            // given.
            EXPECT_EQ(engine::int_field(account()["inventory"], id), count) << c.name << " " << id;
        }
    }
}

// Goes in through the rules object the add-on calls instead of the function itself; the learned
// count is enough to show that the request arrived.
TEST_F(AcademyLessonsTest, TheAddOnsRequestReachesTheRule) {
    V7NetworkRules rules(tree);
    rules.learn_next_spell(PEER);
    EXPECT_EQ(account()["learned_spells"], 2);
}

} // namespace
