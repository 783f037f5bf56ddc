// The server's login, accounts and disconnects, and the client's resume store: who a peer is, what a first
// login makes, taking over a silent connection, the refusals, every undo of a failed login, and what is kept
// out of other players' sight.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/config_file.h"
#include "engine/core/crypto.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v64_sessions.h"
#include "game/online/v66_network.h"
#include "game/online/v71_durable.h"
#include "game/root/singletons.h"
#include "game/server_ops/v43_identity.h"
#include "game/server_ops/v56_central_standin.h"
#include "game/vehicles/v26_mounts.h"
#include "tests/game_online/auth_host.h"
#include "tests/support/fake_storage.h"
#include "tests/support/game_process.h"

using engine::Variant;
using testing_env::AuthTest;
using testing_env::device_token;

namespace {

// The type test comes first, so get is not asked for a string when the field is missing or holds
// something else. Capitals fail too, since the accepted characters are 0-9 and a-f.
bool is_hex64(const Variant& value) {
    return value.is_string() && value.get<std::string>().size() == 64 &&
           value.get<std::string>().find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string read_text(const std::filesystem::path& file) {
    std::string text;
    engine::read_file(file, text);
    return text;
}

TEST_F(AuthTest, AFirstLoginMakesTheAccountUnderTheTokenDigestOnTheNexusAndWritesItBeforeTheProfile) {
    const std::string token = device_token(1);
    arrive(2, "Ana");
    login(2, token);

    // The ledger key is the SHA-256 of the token, not the token itself, so the tests have to hash
    // a token before they can look its account up.
    const std::string id = engine::sha256_hex(token);
    ASSERT_EQ(world->peer_accounts[2], id);
    const Variant& account = world->accounts[id];
    EXPECT_EQ(account["coins"], 200);
    EXPECT_EQ(account["weapon"], "sword");
    EXPECT_EQ(account["last_message"], "Profil online pregătit.");
    EXPECT_EQ(account["inventory"]["wood"], 80);
    EXPECT_EQ(account["inventory"]["herb"], 0) << "every item of the game data starts at 0";
    EXPECT_EQ(account["equipped"]["helmet"], "gear_0_helmet_rare");
    EXPECT_EQ(account["v32_map"], "nexus");
    EXPECT_EQ(account["era"], 0);
    EXPECT_EQ(account["v32_last_world"], (Variant{{"era", 0}, {"position", Variant::array({-21, 1, 15})}}));
    EXPECT_EQ(account["display_name"], "Ana");
    EXPECT_TRUE(is_hex64(account["v42_resume_secret"]));
    EXPECT_EQ(world->profiles_sent, std::vector<int>{2});
    EXPECT_EQ(world->world_snapshots_sent, std::vector<int>{2}) << "the world the player joins";

    // Read back from the file rather than from memory. The position compared below would differ if
    // the account were written first and moved to its arrival place afterwards.
    const Variant on_file = on_disk(main_file());
    ASSERT_TRUE(on_file.is_object());
    EXPECT_EQ(on_file["accounts"][id]["v42_resume_secret"], account["v42_resume_secret"]);
    EXPECT_EQ(on_file["accounts"][id]["position"], account["position"]) << "placed before it is written";
    EXPECT_EQ(network->players[2]["era"], 0);
    // back() makes this a check of order as well: the warp has to be the last broadcast of the
    // login, not just one among them.
    EXPECT_EQ(network->broadcasts.back().method, "_warp_player");
}

// A takeover needs both the right secret and enough silence. The table breaks one condition at a
// time, and the last row meets both.
TEST_F(AuthTest, ASecondLoginOfALiveAccountNeedsItsResumeSecretAndThirtySecondsOfSilence) {
    struct Case {
        const char* name;
        bool right_secret;
        bool any_secret;
        int64_t silence_ms;
        bool takes_over;
    };
    // The first two rows wait 60000 ms, twice the limit, so the secret alone decides them. The
    // last two carry the right secret, so the single millisecond between 29999 and 30000 decides,
    // which also fixes the limit as inclusive.
    const Case cases[] = {
        {.name = "no secret", .right_secret = false, .any_secret = false, .silence_ms = 60000, .takes_over = false},
        {.name = "wrong secret", .right_secret = false, .any_secret = true, .silence_ms = 60000, .takes_over = false},
        {.name = "still active", .right_secret = true, .any_secret = true, .silence_ms = 29999, .takes_over = false},
        {.name = "silent 30 s", .right_secret = true, .any_secret = true, .silence_ms = 30000, .takes_over = true},
    };
    int next_peer = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The token number is taken before next_peer moves on: case one uses token 10 with peers
        // 10 and 11, case two token 12 with peers 12 and 13. Peers bound by earlier cases stay in
        // the ledger, so each case needs an account and ids of its own.
        const std::string token = device_token(next_peer);
        const int old_peer = next_peer++;
        const int new_peer = next_peer++;
        arrive(old_peer);
        // Silence is counted from the peer's last activity. Setting it to the present tick makes
        // the advance below the exact length of the silence.
        production->activity[old_peer] = clock->ticks_msec();
        login(old_peer, token);
        ASSERT_TRUE(bound(old_peer));
        // Copied by value before the takeover, because the old peer's slot cannot be relied on
        // afterwards and the new slot has to be compared with this id.
        const std::string old_session = tree->service<V64Sessions>().slots.at(old_peer).session_id;
        advance_ms(c.silence_ms);

        arrive(new_peer);
        // The secret exists only after the first login has made the account, so it is read here
        // and not prepared with the case.
        const std::string secret = engine::text_field(account_of(token), "v42_resume_secret");
        // Three outcomes: an empty string when no secret is offered, the stored one when it is
        // right, and otherwise another token, so that the wrong secret is refused for its value
        // and not for being absent.
        const std::string resume = !c.any_secret ? "" : c.right_secret ? secret : device_token(99);
        login(new_peer, token, resume);

        EXPECT_EQ(bound(new_peer), c.takes_over);
        EXPECT_EQ(bound(old_peer), !c.takes_over);
        if (c.takes_over) {
            EXPECT_EQ(world->peer_accounts[new_peer], engine::sha256_hex(token));
            EXPECT_FALSE(network->players.contains(old_peer)) << "the old connection is dropped";
            EXPECT_EQ(tree->service<V64Sessions>().slots.at(new_peer).session_id, old_session)
                << "the new slot takes the old session id back";
            EXPECT_TRUE(tree->service<V66Network>().reservations.empty()) << "the reservation is used up";
            // The whole list is searched because the takeover also sends other broadcasts. The
            // test asks that the removal was sent, not where it stands among them.
            bool removed = false;
            for (const auto& call : network->broadcasts) {
                removed = removed || (call.method == "_remove_player" && call.args == Variant::array({old_peer}));
            }
            EXPECT_TRUE(removed);
        } else {
            EXPECT_EQ(last_refusal(new_peer), "This account is already connected. Close the other session first.");
        }
    }
}

TEST_F(AuthTest, RefusedAndRepeatedLoginsLeaveTheLedgerAsItWas) {
    // A repeated login of a bound peer only sends the profile again.
    arrive(2);
    login(2, device_token(1));
    const Variant before = world->accounts;
    // The count catches a write that changes nothing. Comparing the accounts alone would miss a
    // repeated login that saves the same ledger again.
    const int writes = world->persists;
    login(2, device_token(1));
    EXPECT_EQ(world->profiles_sent, (std::vector<int>{2, 2}));
    EXPECT_EQ(world->persists, writes);
    EXPECT_EQ(world->accounts, before);

    // A bound peer naming another account is ignored.
    login(2, device_token(2));
    // A size of 1 shows that the second token did not even leave an unused account behind, and the
    // next line that the binding did not move to it.
    EXPECT_EQ(world->accounts.size(), 1u);
    EXPECT_EQ(world->peer_accounts[2], engine::sha256_hex(device_token(1)));

    // A passport that does not pass is denied, the session stays.
    arrive(3);
    // The token is well formed and the tier is what gets refused. Unlike a login whose write
    // fails, this refusal keeps the peer's row in network->players.
    send(3, Variant::array({device_token(3), Variant{{"tier", 9}}, "", Variant::object()}));
    EXPECT_EQ(last_refusal(3), "Progres de campanie invalid. Încarcă salvarea individuală în V20.");
    EXPECT_TRUE(network->players.contains(3));
    EXPECT_FALSE(bound(3));
}

TEST_F(AuthTest, ThePersonalServerTakesFiveHundredAccountsAndStillLetsThemIn) {
    // 499 accounts are put in directly, under the same digests a login would compute. The login of
    // token 1 then makes number 500, token 2 would be number 501 and is refused, and token 1000,
    // the one made at i = 0, finds its account and is not counted as new.
    for (int i = 0; i < 499; ++i) {
        world->accounts[engine::sha256_hex(device_token(1000 + i))] = world->new_account();
    }
    arrive(2);
    login(2, device_token(1));
    ASSERT_TRUE(bound(2)) << "the 500th account";
    arrive(3);
    login(3, device_token(2));
    EXPECT_EQ(last_refusal(3), "Serverul a atins limita de profiluri.");
    EXPECT_FALSE(world->accounts.contains(engine::sha256_hex(device_token(2))));
    arrive(4);
    login(4, device_token(1000));
    EXPECT_TRUE(bound(4)) << "an existing account still logs in";
}

TEST_F(AuthTest, ADownedAccountGetsUpAndRidesNothing) {
    const std::string token = device_token(1);
    // Placing the account under the token's digest before the peer arrives makes the login take
    // the path of an existing account, so the fields set below are what it has to repair.
    account_of(token) = world->new_account();
    account_of(token)["hp"] = 3.0;
    account_of(token)["v36_downed"] = true;
    account_of(token)["v26_mount_id"] = "ancient_camel";
    account_of(token)["v33_vehicle_id"] = "car_1";
    account_of(token)["v48_seat"] = 2;
    arrive(2);
    login(2, token);
    ASSERT_TRUE(bound(2));
    const Variant& account = account_of(token);
    EXPECT_EQ(account["hp"], 100.0);
    // The downed flag is erased as a key, while the ride fields below stay in the account with
    // empty values: an empty string for the mount and the vehicle, 0 for the seat.
    EXPECT_FALSE(account.contains("v36_downed"));
    EXPECT_EQ(account["v26_mount_id"], "");
    EXPECT_EQ(account["v33_vehicle_id"], "");
    EXPECT_EQ(account["v48_seat"], 0);
}

// The failure comes after the login has already changed the ledger in memory, so each change has
// to be taken back: a new account disappears, and an existing one returns to exactly what it was.
TEST_F(AuthTest, AFailedWriteUndoesTheLoginAndStopsTheSession) {
    struct Case {
        const char* name;
        bool existing;
    };
    for (const Case c : {Case{"new account", false}, Case{"existing account", true}}) {
        SCOPED_TRACE(c.name);
        const std::string token = device_token(c.existing ? 1 : 2);
        if (c.existing) {
            // The account holds just two fields, one of them the downed flag that a login clears.
            // Any default filled in or flag removed before the failed write would show in the
            // comparison with accounts_before.
            account_of(token) = Variant{{"coins", 7}, {"v36_downed", true}};
        }
        // A value of its own in the market lets the comparison tell a restored market from one
        // that was reset to empty.
        world->v38_market["serial"] = 4;
        const Variant accounts_before = world->accounts;
        const Variant market_before = world->v38_market;
        // Returning false from the step hook makes the write fail. It is removed again after the
        // login, so that the next case starts without the fault and sets its own.
        world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        const int peer = c.existing ? 2 : 3;
        arrive(peer);
        login(peer, token);
        world->persist_faults.at_step = nullptr;

        EXPECT_EQ(last_refusal(peer), "Autentificare oprită. Salvarea serverului nu este disponibilă.");
        EXPECT_EQ(world->accounts, accounts_before);
        EXPECT_EQ(world->v38_market, market_before);
        EXPECT_FALSE(bound(peer));
        EXPECT_FALSE(network->players.contains(peer)) << "the session ends";
        // Neither list is cleared between the cases, so empty here means that no failed login so
        // far has sent a profile or a world snapshot.
        EXPECT_TRUE(world->profiles_sent.empty());
        EXPECT_TRUE(world->world_snapshots_sent.empty());
    }
}

TEST_F(AuthTest, ADisconnectStoresTheAccountOnFootAndUnbindsThePeer) {
    const std::string token = device_token(1);
    arrive(2);
    login(2, token);
    account_of(token)["v26_mount_id"] = "medieval_bay";
    account_of(token)["v33_vehicle_id"] = "car_1";
    account_of(token)["v48_seat"] = 1;
    account_of(token)["coins"] = 321;
    // Set by hand so that there is an entry to lose. Without it the check after the disconnect
    // would pass even if nothing were erased.
    world->last_request[2] = 5;

    // The signal is raised directly, as the transport would on a lost connection. The test saves
    // nothing after changing the coins to 321, so finding 321 on disk shows that the disconnect
    // itself wrote.
    network->multiplayer.peer_disconnected.emit(2);

    EXPECT_FALSE(bound(2));
    EXPECT_FALSE(world->last_request.contains(2));
    const Variant stored = on_disk(main_file())["accounts"][engine::sha256_hex(token)];
    EXPECT_EQ(stored["coins"], 321);
    EXPECT_EQ(stored["v26_mount_id"], "");
    EXPECT_EQ(stored["v33_vehicle_id"], "");
    EXPECT_EQ(stored["v48_seat"], 0);
}

TEST_F(AuthTest, AProductionDisconnectWhoseTicketIsRefusedWritesAtOnce) {
    // Production whose durable queue is full: it takes no ticket.
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    // Attaching the storage turns this host into a production server, whose ledger is saved
    // through calls to /save and not to the local file.
    storage->attach(*production);
    const std::string token = device_token(1);
    arrive(2);
    login(2, token);
    ASSERT_TRUE(bound(2));
    account_of(token)["coins"] = 9;
    auto* durable = tree->find<V71Durable>();
    // The queue is filled by pushing empty entries straight into the vector, so no real ticket has
    // to be made. At MAX_PENDING the disconnect's own ticket is refused and it has to save
    // directly.
    while (durable->pending.size() < V71Durable::MAX_PENDING) {
        durable->pending.push_back({});
    }
    // The baseline is taken after the login, whose saves must not count. The disconnect then has
    // to add exactly one.
    const size_t writes = storage->calls("/save").size();

    network->multiplayer.peer_disconnected.emit(2);

    ASSERT_EQ(storage->calls("/save").size(), writes + 1);
    EXPECT_EQ(storage->ledger()["accounts"][engine::sha256_hex(token)]["coins"], 9);
    EXPECT_FALSE(bound(2));
}

TEST_F(AuthTest, ANexusArrivalOnTopOfAnotherPlayerGoesToASpawnPoint) {
    struct Case {
        const char* name;
        double other_z;
        bool moved;
    };
    // The arriving player's stored place has z 4.0, and x and y are equal for both, so the
    // distance is the difference in z: 5.5 gives 1.5 m and counts as on top, 5.7 gives 1.7 m and
    // does not.
    const Case cases[] = {{"1.5 m away", 5.5, true}, {"1.7 m away", 5.7, false}};
    int peer = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = device_token(peer);
        // The offset of 100 keeps the two tokens apart: the cases use tokens 2 and 102, then 4 and
        // 104.
        const std::string second = device_token(peer + 100);
        arrive(peer);
        login(peer, first);
        ASSERT_EQ(account_of(first)["v32_map"], "nexus");
        // The other player is moved in the network's row and not in the account, since the arrival
        // is checked against where players stand now.
        network->players[peer]["position"] = Variant::array({3.0, 0.17, c.other_z});

        account_of(second) = world->new_account();
        account_of(second)["v32_map"] = "nexus";
        account_of(second)["v42_safe"] = Variant{{"map", "nexus"}, {"position", Variant::array({3.0, 0.17, 4.0})}};
        arrive(peer + 1);
        login(peer + 1, second);
        ASSERT_TRUE(bound(peer + 1));
        const glm::vec3 placed = engine::to_vec3(account_of(second)["position"]);
        // This runs after the login, when the arriving peer is already bound. With two peers bound
        // the index is 2 - 1 = 1, the same number the login has to use for the results to match.
        const glm::vec3 spawn = network->spawn_point(static_cast<int>(world->peer_accounts.size()) - 1, peer + 1);
        if (c.moved) {
            EXPECT_EQ(placed, spawn);
        } else {
            EXPECT_NEAR(placed.x, 3.0, 1e-6);
            EXPECT_NEAR(placed.z, 4.0, 1e-6);
        }
        // Both peers leave before the next case. Otherwise they would still stand in the nexus and
        // raise the size of peer_accounts, from which the spawn index is computed.
        network->multiplayer.peer_disconnected.emit(peer);
        network->multiplayer.peer_disconnected.emit(peer + 1);
        peer += 2;
    }
}

TEST_F(AuthTest, MalformedLoginsAreIgnored) {
    // Wrapping 0 in 40 pairs of brackets gives 81 characters and 40 levels. That is below both
    // limits passed to parse_json, so the value can be built here and it is the login that has to
    // turn it away.
    std::string nested = "0";
    for (int i = 0; i < 40; ++i) {
        nested = "[" + nested + "]";
    }
    Variant deep;
    engine::parse_json(nested, deep, {size_t{1} << 20, 64});
    struct Case {
        const char* name;
        Variant args;
    };
    const Variant proof = passport();
    // Apart from the call without arguments, each row spoils one thing in a call that is otherwise
    // well formed, so a row that got through would point to the one check that let it pass.
    const Case cases[] = {
        {"token not text", Variant::array({42, proof})},
        {"token too short", Variant::array({"abc123", proof})},
        {"token in capitals", Variant::array({std::string(64, 'A'), proof})},
        {"proof not a dictionary", Variant::array({device_token(1), "tier"})},
        {"resume not text", Variant::array({device_token(1), proof, Variant::array({1}), Variant::object()})},
        {"solo not a dictionary", Variant::array({device_token(1), proof, "", 5})},
        {"too many arguments", Variant::array({device_token(1), proof, "", Variant::object(), 1})},
        {"huge solo", Variant::array({device_token(1), proof, "", Variant{{"pad", std::string(60000, 'x')}}})},
        {"deep solo", Variant::array({device_token(1), proof, "", Variant{{"deep", deep}}})},
        {"no arguments", Variant::array()},
    };
    int peer = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrive(peer);
        send(peer, c.args);
        EXPECT_FALSE(bound(peer));
        EXPECT_TRUE(world->accounts.empty());
        EXPECT_TRUE(network->players.contains(peer)) << "ignored, not answered";
        ++peer;
    }
    // A peer that never said hello has no row and is not taken either.
    login(99, device_token(1));
    EXPECT_FALSE(bound(99));
    // The list is not cleared in the loop, so this covers all the calls above: a malformed login
    // gets no refusal message, unlike a well-formed one that is turned down.
    EXPECT_TRUE(world->login_refusals.empty());
}

TEST_F(AuthTest, NoSecretReachesALogOrAnotherPlayer) {
    const std::string token = device_token(1);
    arrive(2);
    login(2, token);
    // Peer 3 has not arrived, so its login is ignored. The ignored path must not write the token
    // to a log either.
    send(3, Variant::array({token, passport()}));
    const std::string secret = engine::text_field(account_of(token), "v42_resume_secret");
    // An empty string is found at position 0 of any text, so with an empty secret the searches
    // below would all report a leak that is not there.
    ASSERT_FALSE(secret.empty());
    for (const auto& call : network->broadcasts) {
        const std::string text = engine::to_json(call.args);
        EXPECT_EQ(text.find(secret), std::string::npos) << call.method;
        EXPECT_EQ(text.find(token), std::string::npos) << call.method;
    }
    for (const auto& [peer, row] : network->players) {
        EXPECT_EQ(engine::to_json(row).find(secret), std::string::npos);
    }
    // The search is limited to log files because the saved ledger holds the resume secret on
    // purpose; scanning every file would find it there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine::user_data_dir())) {
        if (entry.path().extension() == ".log" || entry.path().extension() == ".jsonl") {
            const std::string text = read_text(entry.path());
            EXPECT_EQ(text.find(token), std::string::npos) << entry.path();
            EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
        }
    }
}

TEST_F(AuthTest, CentralTicketsAreCheckedBeforeTheStorageServiceIsAsked) {
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->attach(*production);
    production->config = Variant{{"storage_backend", "central"}};
    V56Central& central = tree->service<V56Central>();
    const std::string owner = device_token(7);
    struct Case {
        const char* name;
        std::string ticket;
        Variant reply;
        std::string refusal;
        bool binds;
    };
    const Case cases[] = {
        {"not 64 hex", "short", Variant::object(), "Autentificare oprită. Tichet de autentificare invalid.", false},
        {"not redeemed", device_token(8), Variant{{"ok", false}}, "Autentificarea centrală a expirat. Reconectează-te.",
         false},
        {"redeemed", device_token(9), Variant{{"ok", true}, {"owner", owner}}, "", true},
    };
    int peer = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrive(peer);
        central.nonces[peer] = device_token(50);
        // An empty reply means that nothing is queued for /auth/ticket, since a ticket of the
        // wrong form has to be refused before the service is asked.
        if (!c.reply.empty()) {
            storage->queue("/auth/ticket", c.reply);
        }
        if (c.binds) {
            // A login that makes a new account on a central server also reserves a display name.
            // The name in the reply, Ana#1, is the one the account must end up with.
            storage->queue("/identity/name", Variant{{"ok", true}, {"display_name", "Ana#1"}});
        }
        world->_central_auth(peer, c.ticket, "", Variant::object());
        EXPECT_EQ(last_refusal(peer), c.refusal);
        EXPECT_EQ(bound(peer), c.binds);
        if (c.binds) {
            // The owner from the reply is the account key as it stands. It is not hashed again,
            // unlike the device token of a personal login, and it is not the ticket.
            EXPECT_EQ(world->peer_accounts[peer], owner) << "the verified owner is the account";
            EXPECT_EQ(world->accounts[owner]["display_name"], "Ana#1");
            EXPECT_FALSE(central.nonces.contains(peer)) << "a nonce is used once";
        }
        ++peer;
    }
    // The device-token login is closed on such a server.
    arrive(20);
    login(20, device_token(1));
    EXPECT_FALSE(bound(20));
}

TEST_F(AuthTest, MaintenanceAndAFailedNameReservationTurnALoginAway) {
    const auto storage = std::make_shared<testing_env::FakeStorage>();
    storage->attach(*production);
    production->maintenance = true;
    arrive(2);
    // The login is otherwise valid, so maintenance alone turns it away, and it has to do so before
    // an account is made.
    world->_authenticate(2, device_token(1), passport(), "", Variant::object());
    EXPECT_TRUE(last_refusal(2).starts_with("SERVER MAINTENANCE")) << last_refusal(2);
    EXPECT_TRUE(world->accounts.empty());

    production->maintenance = false;
    production->config = Variant{{"storage_backend", "central"}};
    storage->queue("/identity/name", Variant{{"ok", false}});
    arrive(3);
    // Token and passport are empty and a sixth argument is given, as this is a login on a central
    // server. It gets as far as the name reservation, whose refusal then has to undo the account
    // already made.
    world->_authenticate(3, "", Variant::object(), "", Variant::object(), device_token(4));
    EXPECT_EQ(last_refusal(3), "Autentificare oprită. Numele jucătorului nu a putut fi rezervat. Încearcă din nou.");
    EXPECT_TRUE(world->accounts.empty()) << "the new account is taken back";
    EXPECT_FALSE(bound(3));
}

TEST_F(AuthTest, ASessionServiceRefusalUnbindsButKeepsTheWrittenAccount) {
    // A live session slot of the same account under a peer the ledger no longer binds.
    tree->service<V64Sessions>().account_peers[engine::sha256_hex(device_token(1))] = 9;
    arrive(2);
    login(2, device_token(1));
    // The ledger's own refusal of a live account goes on to ask for the other session to be
    // closed. This shorter text shows that the ledger let the login pass and the session service
    // refused it, after the account had been written.
    EXPECT_EQ(last_refusal(2), "This account is already connected.");
    EXPECT_FALSE(bound(2));
    EXPECT_TRUE(on_disk(main_file())["accounts"].contains(engine::sha256_hex(device_token(1))));
}

TEST_F(AuthTest, APoseMovesTheAccountAndWhatItRides) {
    struct Case {
        const char* mount;
        double seat;
    };
    const std::string token = device_token(1);
    arrive(2);
    login(2, token);
    // positions is a static member, shared by all tests of the process, so entries left by another
    // test are removed first.
    QNV26Mounts::positions.clear();
    for (const Case c : {Case{"ancient_camel", 1.80}, Case{"medieval_bay", 1.30}}) {
        SCOPED_TRACE(c.mount);
        account_of(token)["v26_mount_id"] = c.mount;
        world->record_pose(2, {5.0, 4.0, -3.0});
        EXPECT_EQ(account_of(token)["position"], Variant::array({5.0, 4.0, -3.0}));
        // The mount is placed below the rider by its seat height: 4.0 - 1.80 = 2.20 for the camel
        // and 4.0 - 1.30 = 2.70 for the horse.
        EXPECT_NEAR(QNV26Mounts::positions[c.mount].y, 4.0 - c.seat, 1e-9);
    }
    account_of(token)["v33_vehicle_id"] = "car_1";
    world->record_pose(2, {6.0, 4.0, -3.0});
    // One entry, although peer 2 has sent three poses: the two in the loop came before the account
    // had a vehicle.
    EXPECT_EQ(tree->find<V33Social>()->vehicle_moves, std::vector<int>{2});

    world->record_pose(3, {1.0, 1.0, 1.0});
    EXPECT_EQ(world->accounts.size(), 1u) << "an unbound peer moves nothing";
}

TEST_F(AuthTest, EraAccessFollowsTheBoundAccount) {
    arrive(2);
    login(2, device_token(1));
    EXPECT_TRUE(world->can_access(2, 0));
    EXPECT_FALSE(world->can_access(2, 2)) << "a fresh account has not opened the last era";
    // Era 0 is open to the fresh account of peer 2, so peer 3 is refused for having no account and
    // not because of the era.
    EXPECT_FALSE(world->can_access(3, 0)) << "no account";
}

using PersonalHost = testing_env::LedgerTest;

TEST_F(PersonalHost, APersonalHostSignsItsOwnPlayerInUnderItsLocalOwner) {
    tree->step(0.0);
    auto* network = tree->find<V7Network>();
    // A port that was free when asked for can be taken by another program before it is bound, so
    // hosting is tried up to five times, each with a new port.
    for (int attempt = 0; attempt < 5 && !network->active(); ++attempt) {
        testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
        network->host_game(false);
    }
    ASSERT_TRUE(network->active());
    // The host's own sign-in is completed by the next frame, not by host_game itself. The host is
    // peer 1.
    tree->step(0.0);
    ASSERT_TRUE(world->peer_accounts.contains(1));
    EXPECT_EQ(world->peer_accounts[1], QNV43Identity::local_owner(V9World::token()));
    EXPECT_EQ(world->profiles_sent, std::vector<int>{1});
    EXPECT_EQ(world->world_snapshots_sent, std::vector<int>{1});
}

// The client's side: the resume secret of a server, kept per address, port and token.
class ResumeStore : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so with the directory declared before the tree it
    // still exists while the tree shuts down.
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    V9World* world = nullptr;
    V7Network* network = nullptr;
    void SetUp() override {
        singletons::add_all(tree);
        world = tree.find<V9World>();
        network = tree.find<V7Network>();
        // No connection is made in these tests. resume_key reads the address and port from here,
        // so both have to be set before a secret is stored.
        network->connected_address = "203.0.113.5";
        network->connected_port = 7777;
    }
    std::filesystem::path file() const { return engine::user_path(V9World::RESUME_FILE); }
};

TEST_F(ResumeStore, TheSecretIsKeptUserOnlyUnderTheServerAndTokenDigest) {
    const std::string secret = device_token(5);
    world->resume_secrets[world->resume_key()] = secret;
    world->cache_resume();

    EXPECT_EQ(world->resume_key(), "203.0.113.5:7777:" + engine::sha256_hex(V9World::token()));
    engine::ConfigFile store;
    ASSERT_EQ(store.load(file()), "");
    EXPECT_EQ(store.get_value("sessions", world->resume_key()), secret);
    for (const auto& path : {file(), std::filesystem::path(file().string() + ".bak")}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    // Both files are equal after the very first save. A backup that held the previous version
    // would have nothing to offer when the first file is damaged, as happens below.
    EXPECT_EQ(read_text(file().string() + ".bak"), read_text(file())) << "the backup is the new file";
    EXPECT_EQ(world->cached_resume(), secret);

    // An unclosed section and a control character make the file unreadable as a config, while the
    // backup is left as it was.
    std::ofstream(file(), std::ios::trunc) << "[sessions\n\x01";
    EXPECT_EQ(world->cached_resume(), secret) << "a damaged file falls back to the backup";

    network->connected_port = 7778;
    EXPECT_EQ(world->cached_resume(), "") << "another server has no secret stored";
}

TEST_F(ResumeStore, OnlyAWholeSecretIsStored) {
    world->resume_secrets[world->resume_key()] = "abc";
    world->cache_resume();
    EXPECT_FALSE(engine::file_exists(file()));
    // The short value is still in resume_secrets, so the empty answer also shows that
    // cached_resume reads what was stored and not the map.
    EXPECT_EQ(world->cached_resume(), "");
}

// A server tree and a game client tree on loopback: the client's own login path.
class LoopbackLogin : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree server{engine::SceneTreeOptions{{"--server"}, true, {}}};
    engine::SceneTree client{engine::SceneTreeOptions{{}, true, {}}};
    V7Network* server_network = nullptr;
    V7Network* client_network = nullptr;
    V9World* ledger = nullptr;

    void SetUp() override {
        singletons::add_all(server);
        singletons::add_all(client);
        server_network = server.find<V7Network>();
        client_network = client.find<V7Network>();
        ledger = server.find<V9World>();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a server that is not listening.
        ASSERT_TRUE(testing_env::host_on_free_port(*server_network));
    }
    bool step_until(const std::function<bool()>& done) {
        return testing_env::step_trees_until({&server, &client}, done);
    }
};

TEST_F(LoopbackLogin, AClientOffersTheSecretItKeptForThisServerAndTakesItsPlaceBack) {
    const std::string id = engine::sha256_hex(V9World::token());
    const std::string secret = device_token(3);
    const std::string address = "127.0.0.1:" + std::to_string(server_network->listen_port);
    engine::ConfigFile store;
    // The key is written out by hand in the form address, port and token digest. Both trees run in
    // one process and share the user directory, so the client finds the file when it joins.
    store.set_value("sessions", address + ":" + engine::sha256_hex(V9World::token()), secret);
    ASSERT_EQ(store.save(engine::user_path(V9World::RESUME_FILE)), "");

    // The account is still bound to a connection that went silent long ago.
    constexpr int STALE = 77;
    ledger->accounts[id] = ledger->new_account();
    ledger->accounts[id]["v42_resume_secret"] = secret;
    ledger->peer_accounts[STALE] = id;
    server_network->players[STALE] = Variant{{"display_name", "Ana"}};
    // The last activity is put GRACE_MS into the past, so the old connection has been silent for
    // exactly the time a takeover needs, without the test having to wait.
    server.find<V45Production>()->activity[STALE] = server.clock().ticks_msec() - V66Network::GRACE_MS;

    ASSERT_EQ(client_network->join_game(address), V7Network::OK);
    // The client learns its id only once it is connected, so the id is read anew at each call and
    // not stored.
    const auto mine = [&] { return client_network->multiplayer.get_unique_id(); };
    ASSERT_TRUE(step_until([&] { return mine() > 1 && ledger->peer_accounts.contains(mine()); }));
    EXPECT_EQ(ledger->peer_accounts[mine()], id);
    EXPECT_FALSE(ledger->peer_accounts.contains(STALE));
    EXPECT_FALSE(server_network->players.contains(STALE));
    client_network->leave_game();
}

TEST_F(LoopbackLogin, AClientThatSignsInIsSentTheWorldAlreadyStanding) {
    ledger->structures["v18_standing"] = Variant{{"uid", "v18_standing"}, {"id", "wall"}, {"era", 0}};
    // The test takes a client seed other than 0 as the sign that the world has arrived. With a
    // server seed of 0 it would wait in vain.
    ASSERT_NE(ledger->seed, 0);
    V9World* mine = client.find<V9World>();
    ASSERT_EQ(client_network->join_game("127.0.0.1:" + std::to_string(server_network->listen_port)), V7Network::OK);
    ASSERT_TRUE(step_until([&] { return mine->seed != 0; }));
    EXPECT_EQ(mine->seed, ledger->seed);
    // No further step is made after the seed arrives, so the buildings have to come together with
    // it.
    EXPECT_EQ(mine->structures, ledger->structures);
    client_network->leave_game();
}

} // namespace
