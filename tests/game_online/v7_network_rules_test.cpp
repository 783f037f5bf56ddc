// The game's answers to the network add-on, asked directly on a server tree with the game's services: which
// pushed poses are dropped and which move the account, the shared lists, central sign-in's challenge and where
// the server entries land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v68_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/creatures/v62_spell_combat.h"
#include "game/online/v7_network_rules.h"
#include "game/online/v7_server_entries_standin.h"
#include "game/online/v9_world.h"
#include "game/quests/v43_mission.h"
#include "game/raids/v18_raid_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/server_ops/v43_release.h"
#include "game/server_ops/v45_production.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/vehicles/v37_physics.h"
#include "game/vehicles/v46_elevator.h"
#include "game/world/v42_surface.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Shared by the tests as the signed-in peer. Its remainder by 6 is 5, so bind() gives it an
// account id of sixty-four 'f' letters.
constexpr int PEER = 5;
// A point in lava. One pose here costs less than 100 hp but at least 7, so the account's hp alone
// decides between the two lava cases.
constexpr glm::dvec3 CRATER{145, 18, 94};
// Differs from START on every axis, so a stored position shows at once whether a call moved the
// account.
constexpr glm::dvec3 MEADOW{3, 0.3, 4};
const Variant START = Variant::array({1.0, 0.3, 2.0});

// The members are public because the pose and respawn tables hold plain lambdas that take a
// RulesTest& and change its world, arena and accounts from outside the class.
class RulesTest : public testing_env::GameTreeTest {
public:
    using GameTreeTest::tree;
    V9World* world = nullptr;
    V10Arena* arena = nullptr;
    // Built on the base class's tree. As a member of the derived class it is destroyed before that
    // tree is.
    std::unique_ptr<V7NetworkRules> rules;

    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function, so this wrapper is
        // what stops the lookups below from running on a half-built tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        world = tree.find<V9World>();
        arena = tree.find<V10Arena>();
        rules = std::make_unique<V7NetworkRules>(tree);
        // The server's rules read the accounts only while this tree hosts the session.
        auto* network = tree.find<V7Network>();
        // A port reported free can be taken by another process before the host opens it, so each
        // of up to five attempts asks for a new one. The variable lives for one attempt only, and
        // the loop ends as soon as the network is active.
        for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            network->host_game(true);
        }
        ASSERT_TRUE(network->active());
        // The default account has no safe point, checkpoint, gear or battle. Tests that need one
        // of these add it themselves, and what they leave out is tested as missing.
        bind(PEER, Variant{{"era", 0}, {"hp", 100.0}, {"position", START}});
    }

    void bind(int peer, Variant account) {
        // An account id here is one letter repeated 64 times, chosen by the peer's remainder by 6:
        // peer 5 gives 'f', peer 7 gives 'b'. Peers bound in one test need different remainders,
        // because 5 and 11 would share one account.
        const std::string id(64, static_cast<char>('a' + peer % 6));
        world->peer_accounts[peer] = id;
        world->accounts[id] = std::move(account);
    }
    // Returns a reference into the world's table, so a test edits the stored account in place. The
    // peer must have been bound first, as at() throws for an unknown one.
    Variant& account(int peer = PEER) { return world->accounts[world->peer_accounts.at(peer)]; }
    // The peer has been falling from this height above MEADOW, which stands on the ground.
    void fell(int peer, double height) {
        auto& falls = tree.service<QNV37FallTables>();
        // The peak is an absolute height and not a distance: a 30 m fall onto MEADOW, at 0.3, is
        // stored as 30.3. The airborne flag goes with it to mark the fall as still under way.
        falls.peaks[peer] = MEADOW.y + height;
        falls.airborne[peer] = true;
    }
};

TEST_F(RulesTest, WeaponsAreEveryGameDataWeaponSortedById) {
    const std::vector<std::string> weapons = rules->weapons();
    // The set supplies the sorted order and drops repeats, so the comparison checks the order of
    // the rules' list as well as its content.
    std::set<std::string> expected;
    for (const auto& [id, row] : engine::field(game->data, "weapons").items()) {
        expected.insert(id);
    }
    EXPECT_EQ(weapons, std::vector<std::string>(expected.begin(), expected.end()));
    // Spot checks by name. The comparison above would also pass if the data and the list were both
    // empty.
    for (const char* id : {"sword", "rifle", "red_staff"}) {
        EXPECT_NE(std::find(weapons.begin(), weapons.end(), id), weapons.end()) << id;
    }
    EXPECT_EQ(rules->spells(),
              (std::vector<std::string>{"fire", "ice", "lightning", "shield", "heal", "wave", "blink"}));
}

TEST_F(RulesTest, EndpointsAndReleaseNumbersAreTheGatesAndTheInvitationParsers) {
    struct Case {
        std::string text;
        std::string host;
        int port;
        bool usable;
    };
    // Three written forms lead to an address: plain host and port, a link whose query is ignored
    // for the address, and a prefixed base64 code. The empty text and port 99999, above the limit
    // of 65535, must each give an error text instead.
    const Case cases[] = {
        {"127.0.0.1:7001", "127.0.0.1", 7001, true},
        {"vmn://localhost:7002?v=20", "localhost", 7002, true},
        {"VMN-" + engine::base64_encode("10.1.2.3:7003"), "10.1.2.3", 7003, true},
        {"", "", 0, false},
        {"host:99999", "", 0, false},
    };
    for (const Case& c : cases) {
        const V7ServerRules::Endpoint e = rules->endpoint(c.text);
        EXPECT_EQ(e.error.empty(), c.usable) << c.text << ": " << e.error;
        // Host and port are compared for usable texts only. For a refused one the error text is
        // the whole answer, so its table values are fillers.
        if (c.usable) {
            EXPECT_EQ(e.host, c.host) << c.text;
            EXPECT_EQ(e.port, c.port) << c.text;
        }
    }
    EXPECT_EQ(rules->protocol_version(), QNV43Release::PROTOCOL_VERSION);
    EXPECT_EQ(rules->game_version(), QNV43Release::GAME_VERSION);
    EXPECT_EQ(rules->client_build(), QNV43Release::client_build());
    {
        // The inner braces end the override right after the check, so the raised minimum does not
        // reach the rest of the test.
        testing_env::ScopedEnv raised("VMN_MIN_GAME_VERSION", "95");
        EXPECT_EQ(rules->minimum_game_version(), 95);
    }
    // Compared with the game's own function and not with a literal, so the test holds the two
    // together even when the cleaning rule changes.
    EXPECT_EQ(rules->clean_name("  Ana  "), Game::clean_player_name("  Ana  "));
}

struct PoseCase {
    const char* name;
    // Runs on the live fixture after SetUp and before the pose is judged, so it can change the
    // account, the fall tables and the arena.
    std::function<void(RulesTest&)> setup;
    glm::dvec3 p;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoseCase. Without it a failure would print the case as raw bytes.
void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << c.name;
}

// RulesTest already derives from the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class PoseRule : public RulesTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseRule, DropsOrTakesThePose) {
    GetParam().setup(*this);
    EXPECT_EQ(rules->accept_pose(PEER, GetParam().p), GetParam().accepted);
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Most refusals stand beside a case that differs in one fact and is accepted: the fall belongs to
// another peer, the lava meets 100 hp and not 7, the peer is not in the match or not on the battle
// map. The last argument turns case names into test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Poses, PoseRule,
    ::testing::Values(PoseCase{"plain_world_pose", [](RulesTest&) {}, MEADOW, true},
                      PoseCase{"not_finite", [](RulesTest&) {}, {0, NaN, 0}, false},
                      PoseCase{"fatal_fall", [](RulesTest& t) { t.fell(PEER, 30.0); }, MEADOW, false},
                      PoseCase{"another_peers_fatal_fall", [](RulesTest& t) { t.fell(PEER + 1, 30.0); }, MEADOW, true},
                      PoseCase{"lava_that_does_not_kill", [](RulesTest&) {}, CRATER, true},
                      PoseCase{"fatal_lava", [](RulesTest& t) { t.account()["hp"] = 7.0; }, CRATER, false},
                      PoseCase{"arena_match_rule",
                               [](RulesTest& t) {
                                   // Both entries are needed. The arena's refusal counts only for
                                   // a peer in its roster, as the next case shows by leaving the
                                   // roster empty.
                                   t.arena->roster.insert(PEER);
                                   t.arena->refused_poses.insert(PEER);
                               },
                               MEADOW, false},
                      PoseCase{"arena_rule_outside_the_match",
                               [](RulesTest& t) { t.arena->refused_poses.insert(PEER); }, MEADOW, true},
                      PoseCase{"battle_map_rule",
                               [](RulesTest& t) {
                                   // The account's battle entry is what puts the peer on the
                                   // battle map. The next case installs the same refusing service
                                   // without that entry, and the pose is taken.
                                   t.account()["v49_battle"] = Variant{{"instance", "b1"}};
                                   // The tree takes ownership of the new service and hands back a
                                   // pointer, which is used here to set the refusal before the
                                   // pose is judged.
                                   t.tree.add_autoload(std::make_unique<V49Battle>())->refused_poses.insert(PEER);
                               },
                               MEADOW, false},
                      PoseCase{"battle_rule_off_the_battle_map",
                               [](RulesTest& t) {
                                   t.tree.add_autoload(std::make_unique<V49Battle>())->refused_poses.insert(PEER);
                               },
                               MEADOW, true}),
    [](const ::testing::TestParamInfo<PoseCase>& info) { return std::string(info.param.name); });

TEST_F(RulesTest, AnArenaPeersTakenPoseBecomesItsRosterPosition) {
    arena->roster.insert(PEER);
    // An assertion that stops the test, because at() on the next line would throw if no pose had
    // been kept.
    ASSERT_TRUE(rules->accept_pose(PEER, MEADOW));
    EXPECT_EQ(arena->accepted_poses.at(PEER), MEADOW);
    arena->refused_poses.insert(PEER);
    // The refused pose is at another point than the accepted one, so an overwrite would show in
    // the check that follows.
    EXPECT_FALSE(rules->accept_pose(PEER, CRATER));
    EXPECT_EQ(arena->accepted_poses.at(PEER), MEADOW) << "a refused pose is not kept";
}

TEST_F(RulesTest, RecordPoseMovesOnlyASignedInAccountOutsideAnArenaMatch) {
    constexpr int OTHER = 7;
    // A second signed-in peer that differs from PEER by its place in the arena roster. Its account
    // must keep START while PEER's account moves.
    bind(OTHER, Variant{{"position", START}});
    arena->roster.insert(OTHER);
    rules->record_pose(PEER, MEADOW);
    rules->record_pose(OTHER, MEADOW);
    rules->record_pose(9, MEADOW); // signed in nowhere
    EXPECT_EQ(account(PEER)["position"], Variant::array({MEADOW.x, MEADOW.y, MEADOW.z}));
    EXPECT_EQ(account(OTHER)["position"], START);
    // Two accounts were bound, so a third would mean that recording a pose for unknown peer 9 had
    // created one.
    EXPECT_EQ(world->accounts.size(), 2u);
}

TEST_F(RulesTest, ChallengeOnlyWhenSignInIsCentralAndForgottenWhenThePeerLeaves) {
    EXPECT_EQ(rules->challenge(PEER), "") << "not a production server";
    auto* production = tree.find<V45Production>();
    production->production = true;
    // Production alone is not enough. The challenge stays empty until the storage backend is the
    // central one as well.
    production->config = Variant{{"storage_backend", "file"}};
    EXPECT_EQ(rules->challenge(PEER), "") << "stores without the central service";
    production->config = Variant{{"storage_backend", "central"}, {"central_api_url", "https://id.example"}};
    const std::string first = rules->challenge(PEER);
    // Sixty-four lowercase hex digits, the length of 32 bytes. The size is asserted first because
    // all_of also holds for an empty string.
    ASSERT_EQ(first.size(), 64u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(rules->challenge(PEER), first) << "kept for the connection";
    // This peer was never bound to an account, so a challenge is given before any sign-in. It must
    // also differ from the one PEER holds.
    EXPECT_NE(rules->challenge(PEER + 1), first);
    EXPECT_EQ(rules->central_address(), "https://id.example");
    // Clearing must remove both the sign-in and the stored challenge. If the challenge stayed, the
    // next connection with the same peer id would be handed the old one.
    rules->clear_client_state(PEER);
    EXPECT_FALSE(world->peer_accounts.contains(PEER));
    EXPECT_FALSE(tree.service<V56Central>().nonces.contains(PEER));
    EXPECT_NE(rules->challenge(PEER), first) << "a new connection gets a new challenge";
}

TEST_F(RulesTest, WelcomeFieldsLandOnTheClientsSignInService) {
    // The three values are all different, so a mix-up between the fields would fail the checks.
    rules->welcomed(std::string(64, 'f'), "EU-02", "https://id.example");
    const V56Central& central = tree.service<V56Central>();
    EXPECT_EQ(central.nonce, std::string(64, 'f'));
    EXPECT_EQ(central.server_id, "EU-02");
    EXPECT_EQ(central.auth_url, "https://id.example");
}

TEST_F(RulesTest, SpawnPointIsTheAccountsNexusCheckpointSpawn) {
    constexpr int SLOT = 3;
    account()["v39_checkpoint"] = 0;
    // Both expected points come from the same nexus function the answer is compared with, once
    // with the checkpoint and once with an empty account. The slot is the same throughout, so only
    // the account makes the difference.
    const glm::vec3 checkpoint = QNV39Nexus::restore_spawn(account(), SLOT);
    const glm::vec3 plaza = QNV39Nexus::restore_spawn(Variant::object(), SLOT);
    ASSERT_NE(checkpoint, plaza) << "the checkpoint must lead elsewhere for this to show anything";
    EXPECT_EQ(rules->spawn_point(SLOT, PEER), checkpoint);
    EXPECT_EQ(rules->spawn_point(SLOT, 9), plaza) << "a peer without an account";
}

TEST_F(RulesTest, OwnedAppearanceIsTheAccountsLook) {
    EXPECT_EQ(rules->owned_appearance(9), Variant::object());
    account()["gender"] = "female";
    account()["equipped"] = Variant{{"helmet", "gear_0_helmet_rare"}, {"boots", "gear_1_boots_epic"}};
    // One item is within the level limit, one far above it and one is owned but not worn. The
    // answer keeps level 2, lowers 99 to 3 and leaves the unworn torso out of the levels.
    account()["gear"] = Variant{{"gear_0_helmet_rare", 2}, {"gear_1_boots_epic", 99}, {"gear_2_torso_rare", 1}};
    account()["v15_gear_mode"] = false;
    EXPECT_EQ(rules->owned_appearance(PEER), (Variant{{"gender", "female"},
                                                      {"equipped", account()["equipped"]},
                                                      {"levels", {{"gear_0_helmet_rare", 2}, {"gear_1_boots_epic", 3}}},
                                                      {"mode", false}}));
    // With the fields gone, the look falls back to "male" and to a gear mode that is on. The mode
    // was false before, so true can only be the default.
    account().erase("gender");
    account().erase("v15_gear_mode");
    const Variant plain = rules->owned_appearance(PEER);
    EXPECT_EQ(plain["gender"], "male");
    EXPECT_EQ(plain["mode"], true);
}

TEST_F(RulesTest, ActionsAndTimersLastUntilThePeerLeaves) {
    auto* raid = tree.add_autoload(std::make_unique<V18Raid>());
    // The action call carries only the bits. The yaw comes from the network's row for the peer, so
    // the row has to be filled before the action is accepted.
    tree.find<V7Network>()->players[PEER]["yaw"] = 1.25;
    rules->accept_action(PEER, 37);
    arena->roster.insert(PEER);
    ASSERT_TRUE(rules->accept_pose(PEER, MEADOW));
    ASSERT_TRUE(arena->actions.contains(PEER));
    // The same 37 must reach both the arena and the raid unchanged, so neither service sees a
    // filtered set of bits.
    EXPECT_EQ(arena->actions.at(PEER).bits, 37);
    EXPECT_EQ(arena->actions.at(PEER).yaw, 1.25) << "the yaw of the peer's row";
    EXPECT_EQ(raid->actions, (std::map<int, int>{{PEER, 37}}));
    // Planted by hand, as no lava is touched in this test. Clearing the peer has to reach this
    // table as well as the arena and raid records.
    tree.service<QNV42DamageTimes>().last_ms[PEER] = 5;
    rules->clear_client_state(PEER);
    EXPECT_FALSE(tree.service<QNV42DamageTimes>().last_ms.contains(PEER))
        << "a reused peer id starts without a lava timer";
    EXPECT_FALSE(arena->actions.contains(PEER));
    EXPECT_FALSE(arena->accepted_poses.contains(PEER));
    EXPECT_TRUE(raid->actions.empty());
}

TEST_F(RulesTest, ALongRunningServerKeepsOnlyTheLatestEntriesAndCharges) {
    tree.add_autoload(std::make_unique<V49Battle>())->fighting.insert(PEER);
    // Ten rounds more than the list holds. Recoveries carry a new peer number each round and
    // throws a new x, so the last element tells which round it came from: the final one is LIMIT +
    // 9.
    for (size_t i = 0; i < V7ServerEntries::LIMIT + 10; ++i) {
        rules->center_recovery(PEER + static_cast<int>(i));
        // PEER is fighting in the battle arena, so the throw goes to the arena's charges and adds
        // nothing to the entries. Otherwise the last entry would belong to PEER.
        rules->throw_tnt(PEER, {static_cast<double>(i), 0, 0}, {0, 1, 0});
    }
    const auto& entries = tree.service<V7ServerEntries>().received;
    ASSERT_EQ(entries.size(), V7ServerEntries::LIMIT);
    EXPECT_EQ(entries.back().peer, PEER + static_cast<int>(V7ServerEntries::LIMIT + 9));
    const auto& placed = tree.service<V68ArenaCharges>().placed;
    ASSERT_EQ(placed.size(), V68ArenaCharges::LIMIT);
    // The loop is sized by the entries' limit, so this value holds as long as both limits are
    // equal.
    EXPECT_EQ(placed.back().at.x, static_cast<double>(V68ArenaCharges::LIMIT + 9));
}

TEST_F(RulesTest, ServerEntriesAreKeptPerTreeAndThrowsReachTheArena) {
    rules->center_recovery(PEER);
    rules->spell_cast(PEER, 2, MEADOW);
    // Cancelling a ride ends the peer's ticket of that lift only.
    auto& lifts = tree.service<QNV46ServerLifts>();
    // The ticket is planted directly, keyed by peer and naming its lift. A cancel has to match
    // that name as well as the peer.
    lifts.tickets[PEER] = {"Skyscraper_10", {-24, 2.29, -19.4}, {-24, 34.49, -19.4}, 0.0};
    rules->cancel_elevator(PEER, "Skyscraper_16");
    EXPECT_TRUE(lifts.tickets.contains(PEER)) << "another lift's cancel";
    rules->cancel_elevator(PEER, "Skyscraper_10");
    EXPECT_FALSE(lifts.tickets.contains(PEER));
    std::vector<std::string> kinds;
    for (const auto& entry : tree.service<V7ServerEntries>().received) {
        EXPECT_EQ(entry.peer, PEER) << entry.kind;
        kinds.push_back(entry.kind);
    }
    // Only the recovery is left in the list. The spell went to the combat rules and the cancels
    // were settled on the lift tickets, so neither adds an entry.
    EXPECT_EQ(kinds, (std::vector<std::string>{"center_recovery"}));
    const auto& heard = tree.service<QNV62SpellCombat>().requests;
    ASSERT_EQ(heard.size(), 1u) << "the cast goes to the staffs' combat rules";
    EXPECT_EQ(heard[0].peer, PEER);
    EXPECT_EQ(heard[0].index, 2);
    // A second, empty tree has its own instance of the service, so one server's entries do not
    // show up in another tree in the same process.
    engine::SceneTree other;
    EXPECT_TRUE(other.service<V7ServerEntries>().received.empty());

    // A battle-arena fighter's charge is the arena's to place and show.
    tree.add_autoload(std::make_unique<V49Battle>())->fighting.insert(PEER);
    // False is returned although this charge is placed, so the result does not tell whether the
    // throw was taken. The second throw, with a NaN in its speed, is the one dropped, which leaves
    // one charge.
    EXPECT_FALSE(rules->throw_tnt(PEER, MEADOW, {0, 4, -9}));
    EXPECT_FALSE(rules->throw_tnt(PEER, MEADOW, {0, NaN, 1}));
    const auto& placed = tree.service<V68ArenaCharges>().placed;
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].peer, PEER);
    EXPECT_EQ(placed[0].at, MEADOW);
    EXPECT_EQ(placed[0].speed, glm::dvec3(0, 4, -9));
}

// The point a respawn answers with: an arena fighter's match spawn, the account's safe ground elsewhere; the
// Colosseum and the Castle Siege keep the call for their own return.
TEST_F(RulesTest, ARespawnIsAnsweredWithTheAuthoritativePoint) {
    const glm::vec3 first{40.0f, 0.32f, 0.0f};
    const glm::vec3 second{-40.0f, 0.32f, 0.0f};
    // The answer lies 0.06 above the stored safe position: a height of 0.3 becomes 0.36.
    const glm::dvec3 safe = MEADOW + glm::dvec3(0, 0.06, 0);
    struct Case {
        const char* name;
        std::function<void(RulesTest&)> setup;
        // Empty means that nothing is broadcast and the call is kept as a "respawn" entry instead.
        std::optional<glm::dvec3> answer;
        bool account_moves;
    };
    const Case cases[] = {
        {"world: the last safe ground", [](RulesTest&) {}, safe, true},
        {"arena fighter: its match spawn",
         [&](RulesTest& t) {
             t.arena->spawns = {first, second};
             // A fighter's spawn follows its place in the roster. Peer 2 comes before peer 5, so
             // PEER is second and gets the second point.
             t.arena->roster = {2, PEER};
         },
         glm::dvec3(second), false},
        {"colosseum",
         [](RulesTest& t) {
             t.account()["v83_colosseum"] = Variant{{"instance", "c1"}};
         },
         std::nullopt, false},
        {"castle siege",
         [](RulesTest& t) {
             t.account()["v83_siege"] = Variant{{"instance", "s1"}};
         },
         std::nullopt, false},
    };
    auto* network = tree.find<V7Network>();
    for (const Case& c : cases) {
        // All cases share one tree, so each round starts from a fresh account and empty lists. A
        // leftover broadcast or entry would break the counts of one below.
        account() = Variant{{"era", 0},
                            {"hp", 100.0},
                            {"position", START},
                            {"v42_safe", {{"map", "world"}, {"era", 0}, {"position", {MEADOW.x, MEADOW.y, MEADOW.z}}}}};
        arena->roster.clear();
        arena->accepted_poses.clear();
        network->broadcasts.clear();
        tree.service<V7ServerEntries>().received.clear();
        c.setup(*this);
        rules->respawn(PEER);
        if (c.answer.has_value()) {
            ASSERT_EQ(network->broadcasts.size(), 1u) << c.name;
            EXPECT_EQ(network->broadcasts[0].method, "_show_respawn") << c.name;
            const Variant& args = network->broadcasts[0].args;
            EXPECT_EQ(args[0], PEER) << c.name;
            // The position passes through single precision, so values such as 0.36 are compared
            // within a small distance and not for equality.
            EXPECT_NEAR(glm::distance(glm::dvec3(engine::to_vec3(args[1])), *c.answer), 0.0, 1e-5) << c.name;
            EXPECT_TRUE(tree.service<V7ServerEntries>().received.empty()) << c.name;
        } else {
            EXPECT_TRUE(network->broadcasts.empty()) << c.name;
            ASSERT_EQ(tree.service<V7ServerEntries>().received.size(), 1u) << c.name;
            EXPECT_EQ(tree.service<V7ServerEntries>().received[0].kind, "respawn") << c.name;
        }
        // START takes the same conversion as the stored position, so an untouched account compares
        // exactly equal.
        const glm::dvec3 stored(engine::to_vec3(account()["position"]));
        EXPECT_EQ(stored != glm::dvec3(engine::to_vec3(START)), c.account_moves) << c.name;
        if (c.account_moves) {
            EXPECT_NEAR(glm::distance(stored, *c.answer), 0.0, 1e-5) << c.name;
        }
    }
    EXPECT_EQ(arena->accepted_poses.size(), 0u) << "the last case had no fighter";
    network->broadcasts.clear();
    rules->respawn(9);
    EXPECT_TRUE(network->broadcasts.empty()) << "a peer without an account";
}

TEST_F(RulesTest, ARecoveryIsKeptOnlyNearTheServersSafePoint) {
    account()["v42_safe"] = Variant{{"map", "world"}, {"era", 0}, {"position", {MEADOW.x, MEADOW.y, MEADOW.z}}};
    const glm::dvec3 safe = MEADOW + glm::dvec3(0, 0.06, 0);
    struct Case {
        const char* name;
        glm::dvec3 claim;
        glm::dvec3 kept;
    };
    // Half a unit inside and outside the reach, so the test follows the constant if it changes.
    const glm::dvec3 near = safe + glm::dvec3(V7NetworkRules::RECOVERY_REACH - 0.5, 0, 0);
    const glm::dvec3 far = safe + glm::dvec3(V7NetworkRules::RECOVERY_REACH + 0.5, 0, 0);
    for (const Case& c : {Case{"near", near, near}, Case{"far", far, safe}, Case{"not finite", {NaN, 0, 0}, safe}}) {
        // Two cases in a row expect the same safe point. Without this reset the second could pass
        // on the result of the first.
        account()["position"] = START;
        rules->safe_recovery(PEER, c.claim);
        EXPECT_NEAR(glm::distance(glm::dvec3(engine::to_vec3(account()["position"])), c.kept), 0.0, 1e-5) << c.name;
    }
    arena->roster.insert(PEER);
    arena->spawns = {{40.0f, 0.32f, 0.0f}};
    account()["position"] = START;
    // The claim plays no part for a fighter. The arena's first spawn is taken, as PEER is alone in
    // the roster, and the account stays at START.
    rules->safe_recovery(PEER, far);
    EXPECT_EQ(account()["position"], START) << "a fighter's roster takes it";
    EXPECT_NEAR(glm::distance(arena->accepted_poses.at(PEER), glm::dvec3(40.0, 0.32, 0.0)), 0.0, 1e-5);
}

TEST_F(RulesTest, ARecoveryInsideAPrivateRunTakesTheArenasSpawnInstead) {
    account()["v42_safe"] = Variant{{"map", "world"}, {"era", 0}, {"position", {MEADOW.x, MEADOW.y, MEADOW.z}}};
    // Puts the account into a private run. Its stored safe point still belongs to the world map,
    // so a recovery must not lead there.
    QNV43Mission::enter(account(), 0, MEADOW);
    account()["position"] = Variant::array({4.0, 0.17, 4.0});
    // The network row is moved together with the account, so both place the peer inside the run
    // when it asks to recover.
    tree.find<V7Network>()->players[PEER]["position"] = Variant::array({4.0, 0.17, 4.0});
    rules->safe_recovery(PEER, MEADOW);
    EXPECT_LT(glm::distance(glm::dvec3(engine::to_vec3(account()["position"])), QNV43Mission::SPAWN), 1e-5);
    // An emptied mission entry ends the run. The same peer is then answered by the ordinary rule
    // again, with a claim that lies exactly on the safe point.
    account()["v43_mission"] = Variant::object();
    account()["position"] = START;
    rules->safe_recovery(PEER, MEADOW + glm::dvec3(0, 0.06, 0));
    EXPECT_NE(account()["position"], START) << "without a run the server's own point serves";
}

} // namespace
