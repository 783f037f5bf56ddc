// Map and instance keys of account records, peers and the local player, on a client and on the server.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"

using engine::Variant;

namespace {

// Checks how a player's map key and instance are derived: first from one account record, then for
// the peers of a session, last for the local player. A session only points at its tables, and its
// active and server flags decide which are read. On an active server a peer's map comes from the
// account found through peer_accounts; on a client it comes from the player's row. Where nothing
// names a map, the key is the world.
const Variant ENTERED{{"instance", "m1"}};

struct AccountCase {
    const char* name;
    Variant record;
    const char* key;
    const char* instance;
};

TEST(MapKeys, AccountRecordFollowsThePrecedenceOfItsModeRecords) {
    // A mode record is skipped when empty or null, and a mission record also when its instance is
    // empty. The instance comes from the record that wins: prison without one gives an empty
    // instance, though the flood record beside it holds m1. A ticket to a boss without a map of
    // its own, such as karnak, leaves the choice to v32_map. The map name "battle" counts for
    // nothing without a battle record.
    const AccountCase cases[] = {
        {"empty record", Variant::object(), "world", ""},
        {"colosseum over flood", Variant{{"v83_colosseum", {{"instance", "c7"}}}, {"v52_flood", {{"instance", "f2"}}}},
         "colosseum", "c7"},
        {"siege over prison", Variant{{"v83_siege", {{"instance", "s1"}}}, {"v55_escape", ENTERED}}, "castle_siege",
         "s1"},
        {"prison over flood", Variant{{"v55_escape", {{"checkpoint", 2}}}, {"v52_flood", ENTERED}}, "prison", ""},
        {"flood", Variant{{"v52_flood", {{"instance", 42}, {"layout", 53}}}}, "flood", "42"},
        {"battle over active mission", Variant{{"v49_battle", {{"slot", 1}}}, {"v43_mission", ENTERED}}, "battle", ""},
        {"active mission", Variant{{"v43_mission", ENTERED}}, "mission", "m1"},
        {"mission without instance", Variant{{"v43_mission", {{"instance", ""}, {"id", "x"}}}}, "world", ""},
        {"mission over return ticket", Variant{{"v43_mission", ENTERED}, {"v24_return", {{"id", "storm"}}}}, "mission",
         "m1"},
        {"sky ticket", Variant{{"v24_return", {{"id", "sky_zeus"}}}}, "sky", ""},
        {"lava ticket", Variant{{"v24_return", {{"id", "obby"}}}}, "lava", ""},
        {"arena ticket over hub", Variant{{"v24_return", {{"id", "v31_present_arena"}}}, {"v32_map", "nexus"}},
         "present_arena", ""},
        {"world raid ticket on hub", Variant{{"v24_return", {{"id", "karnak"}}}, {"v32_map", "nexus"}}, "nexus", ""},
        {"world raid ticket on world", Variant{{"v24_return", {{"id", "karnak"}}}, {"v32_map", "world"}}, "world", ""},
        {"battle map name without record", Variant{{"v32_map", "battle"}, {"v49_battle", Variant::object()}}, "world",
         ""},
        {"empty records are no modes",
         Variant{{"v83_colosseum", Variant::object()}, {"v83_siege", nullptr}, {"v32_map", "nexus"}}, "nexus", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QNV26Maps::for_account(c.record), c.key) << c.name;
        EXPECT_EQ(QNV26Maps::record_instance(c.record), c.instance) << c.name;
    }
}

TEST(MapKeys, BossMapsAreTheSkyCourseTheSeparateMapsOrTheWorld) {
    // An id outside the sky, storm and lava cases, the empty one included, means the world.
    const std::pair<const char*, const char*> cases[] = {
        {"sky_hades", "sky"}, {"sky_poseidon", "sky"}, {"sky_zeus", "sky"}, {"storm", "storm"},
        {"obby", "lava"},     {"bastion", "world"},    {"karnak", "world"}, {"", "world"},
    };
    for (const auto& [id, key] : cases) {
        EXPECT_EQ(QNV26Maps::for_boss(id), key) << id;
    }
}

TEST(MapKeys, TablesCoverEverySeparateMap) {
    EXPECT_EQ(QNV26Maps::scene("nexus"), "scenes/worlds/nexus");
    EXPECT_EQ(QNV26Maps::scene("world"), "");
    EXPECT_EQ(QNV26Maps::title("school"), "ESCAPE • ȘCOALA CEASORNICARULUI");
    EXPECT_EQ(QNV26Maps::title("mission"), "");
    // Walking the table itself makes a separate map added without a scene or a title fail here.
    for (const auto& row : QNV26Maps::SEPARATE) {
        EXPECT_FALSE(QNV26Maps::scene(row.to).empty()) << row.to;
        EXPECT_FALSE(QNV26Maps::title(row.to).empty()) << row.to;
    }
}

// One client and one server view of the same three peers.
class PeerKeys : public ::testing::TestWithParam<bool> {
protected:
    // Peer 2's row says nexus while its account says colosseum, so a result shows which source was
    // read. In the rows, peers 3, 4 and 5 share map and era, and only the instance sets 4 apart.
    std::map<int, Variant> players{
        {2, Variant{{"map", "nexus"}, {"instance", ""}, {"era", 0}}},
        {3, Variant{{"map", "battle"}, {"instance", "b1"}, {"era", 2.0}}},
        {4, Variant{{"map", "battle"}, {"instance", "b2"}, {"era", 2}}},
        {5, Variant{{"map", "battle"}, {"instance", "b1"}, {"era", 2}}},
    };
    std::map<int, std::string> peer_accounts{{2, "id2"}, {3, "id3"}, {4, "id4"}, {5, "id5"}};
    Variant accounts{
        {"id2", {{"v83_colosseum", {{"instance", "c9"}}}, {"v32_map", "nexus"}}},
        {"id3", {{"v49_battle", {{"instance", "b1"}, {"slot", 0}}}}},
        {"id4", {{"v49_battle", {{"instance", "b2"}}}}},
        {"id5", {{"v49_battle", {{"slot", 3}}}, {"v43_mission", {{"instance", "m5"}}}}},
    };

    bool server() const { return GetParam(); }
    QNV26Maps::Session session() const {
        QNV26Maps::Session s;
        s.active = true;
        s.server = server();
        // Pointers, so a test may change the fixture's tables after taking the session and the
        // next query sees it.
        s.players = &players;
        s.peer_accounts = &peer_accounts;
        s.accounts = &accounts;
        return s;
    }
};

TEST_P(PeerKeys, TheServerReadsTheAccountAndAClientTheAddOnRow) {
    const auto s = session();
    EXPECT_EQ(QNV26Maps::multiplayer_server(s), server());
    EXPECT_EQ(QNV26Maps::peer_key(s, 2), server() ? "colosseum" : "nexus");
    EXPECT_EQ(QNV26Maps::instance(s, 2), server() ? "c9" : "");
    EXPECT_EQ(QNV26Maps::peer_key(s, 3), "battle");
    EXPECT_EQ(QNV26Maps::instance(s, 3), "b1");
    // A battle record without an instance of its own falls back to the mission's.
    EXPECT_EQ(QNV26Maps::instance(s, 5), server() ? "m5" : "b1");
    // On the client peer 2 stands on the hub, which is safe; the server places it in the
    // colosseum, which is not.
    EXPECT_EQ(QNV32Profile::safe(s, 2), !server());
}

TEST_P(PeerKeys, PeersWithoutRowOrAccountStandOnTheWorldInEraZero) {
    auto s = session();
    EXPECT_EQ(QNV26Maps::peer_key(s, 9), "world");
    EXPECT_EQ(QNV26Maps::instance(s, 9), "");
    players[8] = Variant::object();
    players[7] = Variant{{"map", "nexus"}};
    EXPECT_EQ(QNV26Maps::peer_key(s, 8), "world");
    EXPECT_TRUE(QNV26Maps::same(s, 8, 9));
    // Peer 7 has a row but no account, so the server also goes by the row here.
    EXPECT_TRUE(QNV32Profile::safe(s, 7));
}

TEST_P(PeerKeys, SamePlaceNeedsMapEraAndInstance) {
    auto s = session();
    EXPECT_FALSE(QNV26Maps::same(s, 3, 4)) << "same battle map and era, other instance";
    EXPECT_TRUE(QNV26Maps::same(s, 3, 3));
    // Both sources are changed because the client compares the row's instance and the server the
    // account's.
    players[4]["instance"] = "b1";
    accounts["id4"]["v49_battle"]["instance"] = "b1";
    EXPECT_TRUE(QNV26Maps::same(s, 3, 4)) << "integer and float eras are the same era";
    // Only the row changes, and the answer turns on the server as well: the era is read from the
    // row in both views.
    players[4]["era"] = 3;
    EXPECT_FALSE(QNV26Maps::same(s, 3, 4));
}

INSTANTIATE_TEST_SUITE_P(ClientAndServer, PeerKeys, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "server" : "client"; });

TEST(MapKeys, TheServerCountsARowClaimAsNothingAgainstTheAccount) {
    std::map<int, Variant> players{{2, Variant{{"map", "nexus"}}}};
    std::map<int, std::string> peer_accounts{{2, "id2"}};
    const Variant accounts{{"id2", {{"v83_colosseum", {{"instance", "c1"}}}}}};
    QNV26Maps::Session s{
        .active = true, .server = true, .players = &players, .peer_accounts = &peer_accounts, .accounts = &accounts};
    EXPECT_EQ(QNV26Maps::peer_key(s, 2), "colosseum");
    // The server flag is still set, but it counts only together with active.
    s.active = false;
    EXPECT_EQ(QNV26Maps::peer_key(s, 2), "nexus") << "without an active session the rows decide";
}

TEST(MapKeys, LocalRecordIsTheOnlineProfileOnlyOnceItArrived) {
    const Variant solo{{"v32_map", "nexus"}};
    const Variant profile{{"v49_battle", {{"instance", "b4"}}}};
    // The profile pointer is already set, but until profile_ready is true it is ignored and the
    // solo record is used.
    QNV26Maps::Session s{.active = true, .profile = &profile, .profile_ready = false};
    EXPECT_EQ(QNV26Maps::local_key(s, solo), "nexus");
    s.profile_ready = true;
    EXPECT_EQ(QNV26Maps::local_key(s, solo), "battle");
    EXPECT_EQ(QNV26Maps::local_instance(s, solo), "b4");
    // Leaving the session returns to the solo record, even with a ready profile still attached.
    s.active = false;
    EXPECT_EQ(QNV26Maps::local_key(s, solo), "nexus");
    EXPECT_EQ(QNV26Maps::local_instance(s, solo), "");
}

} // namespace
