// The requests of the Nexus services, the contracts board and the future missions as the server takes them: the
// client's fields read strictly (a real count, a number for a flag), positions from the player table, and a
// refusal that leaves the account as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/world/v18_catalog.h"
#include "tests/game_online/mutate_host.h"

using engine::Variant;
using testing_env::ALICE;
using testing_env::MutateTest;

namespace {

// One request and its expected answer; an empty answer means the request is accepted.
struct RequestCase {
    const char* name;
    std::string kind;
    Variant data;
    std::string answer;
};

class NexusRequests : public MutateTest {
protected:
    // The map is read from the account but the position from the player table, so both must be set
    // for the player to stand in the Nexus.
    void at_nexus(const glm::dvec3& p) {
        account["v32_map"] = "nexus";
        stand_at(p);
    }
    // Calls prepare before every case, so an accepted request cannot help or hinder the next one.
    void run(const std::vector<RequestCase>& cases, const std::function<void()>& prepare) {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.name);
            prepare();
            // What every request adds first (the board's keys, the profile's) is not part of the answer.
            mutate("v99_normalise");
            // Adds the profile's keys ahead of the snapshot; otherwise a refusal would seem to
            // have changed the account.
            QNV32Profile::ensure(account, "");
            const Variant before = account;
            EXPECT_EQ(mutate(c.kind, c.data), c.answer);
            // An accepted request is meant to change the account, so just the refusals are
            // compared with the snapshot.
            if (!c.answer.empty()) {
                EXPECT_EQ(account, before);
            }
        }
    }
};

TEST_F(NexusRequests, StorageAndMarketFieldsAreReadAsSent) {
    const auto prepare = [this] {
        // Runs the fixture's set-up again for each case, which gives a new tree and ledger and not
        // only a new account.
        SetUp();
        at_nexus({0.0, 0.0, 0.0});
        account["coins"] = 100;
        // Five wood carried and one stored make the direction of a transfer visible: moving two
        // works as a deposit and fails as a withdrawal.
        account["inventory"] = Variant{{"wood", 5}};
        account["personal_storage"] = Variant{{"wood", 1}};
    };
    // Flags count only as a real true. Deposit sent as 1 is taken as a withdrawal, and two wood
    // cannot come out of a store of one, hence the refusal. A missing flag also withdraws, with a
    // count of one. In the same way buy sent as 1 sells a stone the player does not have, though
    // the 100 coins would have paid for it.
    run(
        {
            {"a count sent as a real",
             "v32_storage",
             {{"item", "wood"}, {"deposit", true}, {"count", 2.0}},
             "Invalid quantity."},
            {"a count sent as a text",
             "v32_storage",
             {{"item", "wood"}, {"deposit", true}, {"count", "2"}},
             "Invalid quantity."},
            {"a huge count",
             "v32_storage",
             {{"item", "wood"}, {"deposit", true}, {"count", 1e300}},
             "Invalid quantity."},
            {"no item", "v32_storage", {{"deposit", true}}, "Obiect necunoscut."},
            {"an item as a number", "v32_storage", {{"item", 7}, {"deposit", true}}, "Obiect necunoscut."},
            {"a number for deposit withdraws",
             "v32_storage",
             {{"item", "wood"}, {"deposit", 1}, {"count", 2}},
             "Transfer indisponibil."},
            {"missing deposit withdraws one", "v32_storage", {{"item", "wood"}}, ""},
            {"a deposit", "v32_storage", {{"item", "wood"}, {"deposit", true}, {"count", 5}}, ""},
            {"a number for buy sells", "v32_trade", {{"item", "stone"}, {"buy", 1}}, "Nu deții obiectul."},
            {"missing buy sells", "v32_trade", {{"item", "stone"}}, "Nu deții obiectul."},
            {"an item as a list",
             "v32_trade",
             {{"item", Variant::array({"wood"})}, {"buy", true}},
             "Obiect necunoscut."},
            {"a purchase", "v32_trade", {{"item", "stone"}, {"buy", true}}, ""},
        },
        prepare);
    prepare();
    // Four of the five carried wood move, leaving 1, and the store goes from 1 to 5.
    ASSERT_EQ(mutate("v32_storage", Variant{{"item", "wood"}, {"deposit", true}, {"count", 4}}), "");
    EXPECT_EQ(records::held(account, "wood"), 1);
    EXPECT_EQ(engine::int_field(account["personal_storage"], "wood"), 5);
}

TEST_F(NexusRequests, TheQuestStepTakesThePositionFromThePlayerTable) {
    const auto prepare = [this] {
        SetUp();
        at_nexus(QNV32QuestObjects::LYRA);
        // A position inside the account, which the rule must ignore in favour of the player table.
        account["position"] = Variant::array({56.0, 0.15, 21.0});
    };
    // A missing step is not read as 0, nor is the text "0"; step 1 is refused while step 0 has not
    // been taken.
    run(
        {
            {"no step", "v32_quest", Variant::object(), "Urmează etapa curentă."},
            {"a step as a text", "v32_quest", {{"step", "0"}}, "Urmează etapa curentă."},
            {"step 1 first", "v32_quest", {{"step", 1}}, "Urmează etapa curentă."},
            {"accepting at Lyra", "v32_quest", {{"step", 0}}, ""},
        },
        prepare);
    prepare();
    // Five units from Lyra is already too far, whatever position the account carries.
    stand_at(QNV32QuestObjects::LYRA + glm::dvec3(5.0, 0.0, 0.0));
    EXPECT_EQ(mutate("v32_quest", Variant{{"step", 0}}), "Apropie-te de obiectul sau NPC-ul misiunii.")
        << "the account's own position is not used";
}

TEST_F(NexusRequests, BoardRequestsNeedTheBoardButTheMedkit) {
    const auto prepare = [this] {
        SetUp();
        at_nexus(QNV34Progress::NEXUS_BOARD);
        // Below full health, so the medkit has something to heal and is not refused for that.
        account["hp"] = 80.0;
        account["inventory"] = Variant{{"modern_medkit", 1}};
    };
    // These cases stand at the board, so the refusals come from the id or the kind and not from
    // the distance. The text "boss" is refused like an id that is missing or sent as a number.
    run(
        {
            {"no id", "v34_contract_accept", Variant::object(), "Contract necunoscut."},
            {"an id as a number", "v34_contract_accept", {{"id", 1}}, "Contract necunoscut."},
            {"boss", "v34_contract_accept", {{"id", "boss"}}, "Contract necunoscut."},
            {"another board kind", "v34_contract_cancel", {{"id", "port"}}, "Acțiune necunoscută."},
            {"a craft without id", "v34_craft", Variant::object(), "Rețetă necunoscută."},
            {"accepting", "v34_contract_accept", {{"id", "port"}}, ""},
            {"the medkit", "v34_medkit", Variant::object(), ""},
        },
        prepare);
    prepare();
    // Seven units away is out of the board's reach. The contract is refused from there, while the
    // medkit works and brings health from 80 to 100.
    stand_at(QNV34Progress::NEXUS_BOARD + glm::dvec3(7.0, 0.0, 0.0));
    EXPECT_EQ(mutate("v34_contract_accept", Variant{{"id", "port"}}), "Apropie-te de panoul de contracte / crafting.");
    EXPECT_EQ(mutate("v34_medkit"), "");
    EXPECT_DOUBLE_EQ(engine::float_field(account, "hp"), 100.0);
}

TEST_F(NexusRequests, TheCooldownRunsOnTheServersClock) {
    at_nexus(QNV34Progress::NEXUS_BOARD);
    // The contract is put in as active with a progress of 2, which is enough to claim it without
    // playing it through.
    account["v34_contracts"] = Variant{{"port", {{"active", true}, {"progress", 2}}}};
    ASSERT_EQ(mutate("v34_contract_claim", Variant{{"id", "port"}}), "");
    // The claim starts a wait of 600 seconds on the injected clock; after 30 of them the answer
    // must name the 570 that remain.
    clock->advance_seconds(30.0);
    EXPECT_EQ(mutate("v34_contract_accept", Variant{{"id", "port"}}), "Contractul revine peste 570 secunde.");
}

TEST_F(NexusRequests, FutureMissionsAskForTheFutureEraFirst) {
    // Worked out once, on the first tree, and captured by value, because prepare replaces the tree
    // each time it runs.
    const glm::dvec3 hq(QNV18Catalog::ground(tree.get(), 2, QNV37Future::HQ.x, QNV37Future::HQ.y));
    const auto prepare = [this, hq] {
        SetUp();
        account["era"] = 2;
        // The record is present but empty: no signal found and nothing claimed, so the mission can
        // be asked for but not finished.
        account["v37_future"] = Variant{{"signals", Variant::array()}, {"claimed", Variant::array()}};
        stand_at(hq);
    };
    // A missing id and a number both end in the engineer's message, even at the headquarters. The
    // beacon is refused for distance, while "signal" gets as far as the terminals, none of which
    // has been activated.
    run(
        {
            {"no id", "v37_future_quest", Variant::object(), "Apropie-te de inginerul Astra."},
            {"an id as a number", "v37_future_quest", {{"id", 3}}, "Apropie-te de inginerul Astra."},
            {"beacon_3", "v37_future_quest", {{"id", "beacon_3"}}, "Apropie-te de semnal."},
            {"signal without terminals",
             "v37_future_quest",
             {{"id", "signal"}},
             "Activează cele trei terminale: −58/64, 58/62, 50/−56."},
        },
        prepare);
    prepare();
    // The same request from the same spot is now refused for the map alone, before the terminals
    // are looked at.
    account["v32_map"] = "nexus";
    EXPECT_EQ(mutate("v37_future_quest", Variant{{"id", "signal"}}), "Disponibil în Epoca Viitor.");
    // The map is cleared so that it cannot be the cause of the second refusal; this time the
    // account is of era 4 and has no record of the future missions.
    account.erase("v32_map");
    account.erase("v37_future");
    account["era"] = 4;
    EXPECT_EQ(mutate("v37_future_quest", Variant{{"id", "signal"}}), "Disponibil în Epoca Viitor.");
    // A refused request must not create the record as a side effect.
    EXPECT_FALSE(account.contains("v37_future"));
}

TEST_F(NexusRequests, APickupCountsForThePartyMembersNearThePicker) {
    struct Member {
        int peer;
        std::string identity;
        glm::dvec3 at;
        int64_t era;
        bool counts;
    };
    const glm::dvec3 picker{100.0, 0.0, 100.0};
    // Each member who is not counted fails in one way: the second is 40 units off where 30 is near
    // enough, the third is near but of era 3, and the fourth stands on the picker's spot but is
    // left out of the party.
    const std::vector<Member> members = {
        {8, std::string(64, 'c'), picker + glm::dvec3(30.0, 0.0, 0.0), 4, true},
        {9, std::string(64, 'd'), picker + glm::dvec3(40.0, 0.0, 0.0), 4, false},
        {10, std::string(64, 'e'), picker + glm::dvec3(5.0, 0.0, 0.0), 3, false},
        {11, std::string(64, 'f'), picker, 4, false},
    };
    const Variant supply{{"supply", {{"active", true}, {"electronics", 0}, {"mechanical_parts", 0}}}};
    auto* network = tree->find<V7Network>();
    // Gives a peer all that the pickup looks at: its binding to an account, the account with the
    // contract, and its row with position, era and map.
    const auto place = [&](int peer, const std::string& identity, const glm::dvec3& at, int64_t era) {
        world->peer_accounts[peer] = identity;
        world->accounts[identity] = Variant{{"era", era}, {"v34_contracts", supply}};
        network->players[peer] =
            Variant{{"position", Variant::array({at.x, at.y, at.z})}, {"era", era}, {"map", "world"}};
    };
    place(PEER, ALICE, picker, 4);
    std::vector<int> party{PEER};
    for (const Member& m : members) {
        place(m.peer, m.identity, m.at, m.era);
        if (m.peer != 11) {
            party.push_back(m.peer);
        }
    }
    // The party is filed under the picker's peer, with the picker itself in the list.
    tree->service<V33Social>().parties[PEER] = party;
    // Returns the peers whose contract moved, with the picker first.
    EXPECT_EQ(QNV34Progress::pickup(*tree, PEER, "electronics", 2), (std::vector<int>{PEER, 8}));
    const auto counted = [&](const std::string& identity) {
        return engine::int_field(world->accounts[identity]["v34_contracts"]["supply"], "electronics");
    };
    EXPECT_EQ(counted(ALICE), 2);
    for (const Member& m : members) {
        EXPECT_EQ(counted(m.identity), m.counts ? 2 : 0) << m.peer;
    }
    QNV34Progress::pickup(*tree, PEER, "electronics", 2);
    // 2 and 2 would make 4, but the count stops at 3.
    EXPECT_EQ(counted(ALICE), 3) << "a second pickup counts only up to 3";
    // Without a row the picker has no position to measure from, so the pickup counts for nobody,
    // the picker included.
    network->players.erase(PEER);
    EXPECT_TRUE(QNV34Progress::pickup(*tree, PEER, "electronics", 1).empty()) << "a picker off the player table";
}

TEST_F(NexusRequests, AnInvasionsEndCountsForTheParticipantsStillNearItsPoint) {
    struct Participant {
        int peer;
        std::string identity;
        glm::dvec3 at;
        int64_t era;
        bool counts;
    };
    const glm::dvec3 point{-40.0, 0.0, 60.0};
    // The reach is wider than for a pickup: 64 units from the point still counts and 66 does not.
    // The third stands on the point itself and is left out for its era.
    const std::vector<Participant> participants = {
        {PEER, ALICE, point + glm::dvec3(64.0, 0.0, 0.0), 4, true},
        {8, std::string(64, 'c'), point + glm::dvec3(0.0, 0.0, 66.0), 4, false},
        {9, std::string(64, 'd'), point, 3, false},
    };
    const Variant rift{{"rift", {{"active", true}, {"progress", 0}}}};
    auto* network = tree->find<V7Network>();
    std::vector<int> peers;
    for (const Participant& p : participants) {
        world->peer_accounts[p.peer] = p.identity;
        world->accounts[p.identity] = Variant{{"era", p.era}, {"v34_contracts", rift}};
        // The row carries no era, so the one that rules out the third participant has to come from
        // the account.
        network->players[p.peer] = Variant{{"position", Variant::array({p.at.x, p.at.y, p.at.z})}};
        peers.push_back(p.peer);
    }
    // A participant who has left: no account and no row. It must be passed over without stopping
    // the count for the others.
    peers.push_back(12);
    EXPECT_EQ(QNV34Progress::invasion_end(*tree, point, peers), std::vector<int>{PEER});
    for (const Participant& p : participants) {
        // A counted end adds one to the progress; for the others it must still be 0, which shows
        // that the returned list and the accounts agree.
        EXPECT_EQ(engine::int_field(world->accounts[p.identity]["v34_contracts"]["rift"], "progress"), p.counts ? 1 : 0)
            << p.peer;
    }
}

} // namespace
