// Profile schema 32 on account records: the player id forms, the schema keys, discovered rifts, legendary
// weapons, the one-time hub relocation, and the hub and era rules built on them.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "game/core/v32_profile.h"
#include "game/items/v47_progress.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;

namespace {

// Runs QNV32Profile::ensure on account records of many shapes and checks what it adds, repairs and
// leaves alone. ensure changes the record in place: it fills missing keys, tidies the discovered
// eras and extends them from the visited list and the passport, gathers legendary weapons and
// moves a hub record once. Running it on its own result must change nothing more. The last tests
// cover nexus, allowed and award, which work on the same fields.
const std::string IDENTITY = "0123456789abcdef0123456789abcdef"
                             "fedcba9876543210fedcba9876543210";
const QNV32Profile::Context DEVICE{.player_name = "Ana", .public_id = "vmn_device0000000000000000000000000"};
const QNV32Profile::Context NO_CREDENTIAL{.player_name = "Ana", .public_id = ""};

// Takes the record by value, so the caller's copy is untouched and calls can be nested to run the
// schema twice. An empty identity stands for a client.
Variant ensured(Variant s, std::string_view identity = "", const QNV32Profile::Context& ctx = DEVICE) {
    QNV32Profile::ensure(s, identity, ctx);
    return s;
}

// A passport that has opened the first `tier + 1` eras of the unlock order.
Variant passport_tier(int tier) {
    return Variant{{"tier", tier}, {"source", "test"}};
}

TEST(ProfileSchema, PlayerIdComesFromTheIdentityOnTheServerAndTheDeviceOnAClient) {
    // Only the first 32 of the identity's 64 characters go into the id, after the vmn_ prefix.
    EXPECT_EQ(ensured(Variant::object(), IDENTITY)["player_id"], "vmn_" + IDENTITY.substr(0, 32));
    EXPECT_EQ(ensured(Variant::object())["player_id"], DEVICE.public_id);
    EXPECT_EQ(ensured(Variant::object(), "", NO_CREDENTIAL)["player_id"], "");
    // An id once given is kept, even an empty one, whoever runs the schema later.
    EXPECT_EQ(ensured(ensured(Variant::object(), "", NO_CREDENTIAL), IDENTITY)["player_id"], "");
    EXPECT_EQ(ensured(Variant{{"player_id", "vmn_old"}}, IDENTITY)["player_id"], "vmn_old");
}

TEST(ProfileSchema, MissingKeysGetTheirDefaultsAndPresentOnesStay) {
    const Variant s = ensured(Variant{{"display_name", "Mihai"}, {"personal_storage", {{"wood", 4}}}});
    EXPECT_EQ(s["display_name"], "Mihai");
    EXPECT_EQ(s["personal_storage"], Variant({{"wood", 4}}));
    EXPECT_EQ(ensured(Variant::object())["display_name"], "Ana");
    EXPECT_EQ(s["v32_schema"], 32);
    EXPECT_EQ(s["v32_map"], "world");
    EXPECT_EQ(s["v32_nexus_quest"], 0);
    EXPECT_EQ(s["discovered_rifts"], Variant::array({0}));
    EXPECT_EQ(s["v32_legendary"], Variant::array());
    EXPECT_EQ(s["quest_items"], Variant::object());
    EXPECT_EQ(s["auth_links"], Variant::object());
    EXPECT_DOUBLE_EQ(engine::to_float(s["mana"]), 100.0);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["v41_nexus_layout"], 1);
}

TEST(ProfileSchema, DiscoveredRiftsBecomeWholeErasEachOnce) {
    // Eras run from 0 to 5, and the order of first appearance is kept. 3.0 and 3 are one era, the
    // text "1" is read as 1 and 7 is dropped; 5.9 is cut to 5, after which the text "5" is a
    // duplicate. An empty list stays empty, while a value that is no list is replaced by era 0
    // alone.
    const std::pair<Variant, Variant> cases[] = {
        {Variant::array({0.0, 3.0, 3, 7, "1"}), Variant::array({0, 3, 1})},
        {Variant::array({-1, 5.9, "x", nullptr, true, Variant::array({2}), "5"}), Variant::array({5})},
        {Variant::array(), Variant::array()},
        {Variant("4"), Variant::array({0})},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(ensured(Variant{{"discovered_rifts", given}})["discovered_rifts"], expected) << given.dump();
    }
}

TEST(ProfileSchema, VisitedErasAndThePassportAreDiscovered) {
    EXPECT_EQ(ensured(Variant{{"visited", Variant::array({0, 1})}})["discovered_rifts"], Variant::array({0, 1}));
    // A tier opens the eras up to its place in the order 0, 3, 1, 5, 4, 2, so tier 2 gives 0, 3
    // and 1. Tier 9 is held to the last place and -4 to the first.
    const std::pair<int, Variant> tiers[] = {
        {2, Variant::array({0, 3, 1})},
        {9, Variant::array({0, 3, 1, 5, 4, 2})},
        {-4, Variant::array({0})},
    };
    for (const auto& [tier, expected] : tiers) {
        EXPECT_EQ(ensured(Variant{{"v20_progress", passport_tier(tier)}})["discovered_rifts"], expected) << tier;
    }
}

TEST(ProfileSchema, ATamperedPassportTierOpensAtMostEveryEra) {
    const Variant all = Variant::array({0, 3, 1, 5, 4, 2});
    struct Case {
        const char* name;
        Variant tier;
        Variant discovered;
    };
    // Finite numbers are cut to a whole tier and held in range: 1.9 counts as tier 1, which opens
    // eras 0 and 3. Infinity, unlike 1e300, opens no more than tier 0 does, and so does text.
    const Case cases[] = {
        {.name = "int64 maximum", .tier = std::numeric_limits<int64_t>::max(), .discovered = all},
        {.name = "int64 minimum", .tier = std::numeric_limits<int64_t>::min(), .discovered = Variant::array({0})},
        {.name = "unsigned past int64", .tier = std::numeric_limits<uint64_t>::max(), .discovered = all},
        {.name = "huge float", .tier = 1e300, .discovered = all},
        {.name = "float truncates", .tier = 1.9, .discovered = Variant::array({0, 3})},
        {.name = "text", .tier = "5", .discovered = Variant::array({0})},
        {.name = "infinity", .tier = std::numeric_limits<double>::infinity(), .discovered = Variant::array({0})},
    };
    for (const Case& c : cases) {
        const Variant s{{"v20_progress", {{"tier", c.tier}, {"source", "test"}}}};
        EXPECT_EQ(ensured(s)["discovered_rifts"], c.discovered) << c.name;
    }
}

TEST(ProfileSchema, LegendaryWeaponsAreRememberedOnceAndNothingIsRemoved) {
    // The word "legendary" may stand at either end of the name, and the number 7 is passed over.
    // legendary_lost is not among the weapons yet stays remembered, ahead of the new finds.
    Variant s{{"weapons", Variant::array({"sword", "legendary_blade", "bow_legendary", 7})},
              {"v32_legendary", Variant::array({"legendary_lost"})}};
    for (int i = 0; i < 3; ++i) {
        QNV32Profile::ensure(s, "", DEVICE);
    }
    EXPECT_EQ(s["v32_legendary"], Variant::array({"legendary_lost", "legendary_blade", "bow_legendary"}));
    EXPECT_EQ(s["weapons"].size(), 4u);
}

TEST(ProfileSchema, RunningTwiceChangesNothingMore) {
    const Variant records[] = {
        Variant::object(),
        Variant{{"discovered_rifts", Variant::array({"2", 2.0, 9})},
                {"visited", Variant::array({4})},
                {"v32_map", "nexus"},
                {"v39_checkpoint", 3},
                {"v20_progress", passport_tier(1)},
                {"weapons", Variant::array({"legendary_x"})},
                {"xp", 12345},
                {"v47_progress_schema", 1}},
    };
    // The second record needs the list repair, the passport, the hub move and the weapon scan
    // together, so a step that fed another only on the next run would show.
    for (const auto& record : records) {
        const Variant once = ensured(record, IDENTITY);
        EXPECT_EQ(engine::canonical_json(ensured(once, IDENTITY)), engine::canonical_json(once)) << record.dump();
    }
}

TEST(ProfileSchema, HubRecordsMoveOnceToTheirDivisionOrThePlaza) {
    const auto plaza = engine::from_vec3(QNV32Nexus::spawn(0));
    struct Case {
        const char* name;
        Variant record;
        Variant position;
    };
    // Only an era already open sends the record to its division. With checkpoint 3 it is the
    // passport of tier 1 that opens era 3, so the passport has to count before the place is
    // chosen.
    const Case cases[] = {
        {"checkpoint era locked", Variant{{"v32_map", "nexus"}, {"v39_checkpoint", 4}}, plaza},
        {"checkpoint era discovered",
         Variant{{"v32_map", "nexus"}, {"v39_checkpoint", 4}, {"discovered_rifts", Variant::array({0, 4})}},
         engine::from_vec3(QNV39Nexus::spawn(4, 0))},
        {"checkpoint era opened by the passport",
         Variant{{"v32_map", "nexus"}, {"v39_checkpoint", 3}, {"v20_progress", passport_tier(1)}},
         engine::from_vec3(QNV39Nexus::spawn(3, 0))},
        {"no checkpoint", Variant{{"v32_map", "nexus"}}, plaza},
        {"not on the hub", Variant{{"v32_map", "world"}, {"position", Variant::array({1, 2, 3})}},
         Variant::array({1, 2, 3})},
    };
    for (const auto& c : cases) {
        Variant s = c.record;
        QNV32Profile::ensure(s, "", DEVICE);
        EXPECT_EQ(s["position"], c.position) << c.name;
        EXPECT_EQ(s["v41_nexus_layout"], 1) << c.name;
        // Once relocated, a record stays where play puts it.
        s["position"] = Variant::array({5, 0, 5});
        // The v41_nexus_layout mark stops a second move; without it this call would send hub
        // records back to their spawn.
        QNV32Profile::ensure(s, "", DEVICE);
        EXPECT_EQ(s["position"], Variant::array({5, 0, 5})) << c.name;
    }
}

TEST(ProfileSchema, DivisionSpawnLiesFifteenMetresInsideTowardsTheCentre) {
    const glm::vec3 p = QNV39Nexus::spawn(0, 0);
    EXPECT_NEAR(p.z, -95.0f, 1e-4);
    EXPECT_NEAR(p.y, 0.32f, 1e-4);
    EXPECT_NEAR(p.x, 8.1f, 1e-4);
    EXPECT_NEAR(QNV32Nexus::spawn(0).z, 22.0f, 1e-4);
    // Index 0 stands at z 22 and index 25 at 25 × cos 0.1, about 24.88.
    EXPECT_NEAR(QNV32Nexus::spawn(25).z, 25.0f * std::cos(0.1f), 1e-3);
}

TEST(ProfileSchema, NexusKeepsTheFirstOpenWorldPlace) {
    Variant s{{"era", 3.0}, {"position", Variant::array({10, 1, -4})}, {"v26_mount_id", "horse_2"}};
    QNV32Profile::nexus(s, 0, DEVICE);
    // The next call finds the record already on the hub and must not store this position over the
    // open-world one, which is why the two differ.
    s["position"] = Variant::array({0, 0, 0});
    QNV32Profile::nexus(s, 0, DEVICE);
    EXPECT_EQ(s["v32_last_world"], Variant({{"era", 3}, {"position", Variant::array({10, 1, -4})}}));
    EXPECT_EQ(s["v32_map"], "nexus");
    EXPECT_EQ(s["era"], 0);
    EXPECT_EQ(s["v26_mount_id"], "");
    EXPECT_EQ(s["position"], engine::from_vec3(QNV32Nexus::spawn(0)));
}

TEST(ProfileSchema, AllowedIsTheDiscoveredListOrThePassport) {
    Variant solo{{"discovered_rifts", Variant::array({0, 5})}};
    EXPECT_TRUE(QNV32Profile::allowed(solo, 5, DEVICE)) << "discovered although the campaign is at tier 0";
    EXPECT_FALSE(QNV32Profile::allowed(solo, 3, DEVICE));
    Variant account{{"v20_progress", passport_tier(1)}, {"discovered_rifts", Variant::array()}};
    // Tier 1 opens eras 0 and 3, so era 3 passes even with an empty list, while era 1 waits for
    // tier 2.
    EXPECT_TRUE(QNV32Profile::allowed(account, 3, DEVICE));
    EXPECT_FALSE(QNV32Profile::allowed(account, 1, DEVICE));
}

TEST(ProfileSchema, AwardAddsWholeExperience) {
    Variant s{{"xp", 0}, {"level", 1}, {"v47_progress_schema", 1}};
    // The fraction is dropped, and the return value is the whole amount credited.
    EXPECT_EQ(QNV32Profile::award(s, 10.9), 10);
    EXPECT_EQ(engine::to_int(s["xp"]), 10);
}

} // namespace
