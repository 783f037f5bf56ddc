// The real dedicated server relaying a thrown charge on loopback: the first player throws TNT from the game, both
// players' worlds show the charge (only the thrower's own copy harmful), and the thrower's account, as the profile
// and the ledger file say, holds one charge fewer.
#include <gtest/gtest.h>

#include <string>

#include "game/creatures/tnt.h"
#include "game/world/v18_catalog.h"
#include "tests/e2e/two_players.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

constexpr int64_t ERA = 0;
constexpr float SPOT_X = 20.0f;
constexpr float SPOT_Z = 20.0f;

class TntThrow : public testing_env::TwoPlayerServerTest {
protected:
    OnlineDevice& thrower() { return *a; }
    OnlineDevice& watcher() { return *b; }

    // Both stand on the same spot of the open world; the thrower holds TNT and three charges.
    Variant account(OnlineDevice& device) override {
        Variant made = device.ledger().new_account();
        const glm::vec3 p = QNV18Catalog::ground(&device.tree(), ERA, SPOT_X, SPOT_Z);
        made["era"] = ERA;
        made["v32_map"] = "world";
        made["position"] = Variant::array({p.x, p.y, p.z});
        made["v53_campaign_linked"] = true;
        if (&device == a.get()) {
            made["weapons"] = Variant::array({"sword", "tnt"});
            made["weapon"] = "tnt";
            made["inventory"]["tnt_charge"] = 3;
        }
        return made;
    }
    static QNTNT* charge_in(OnlineDevice& device) {
        QNWorld* world = device.world();
        engine::Node3D* zone = world != nullptr ? world->zone.get() : nullptr;
        return zone != nullptr ? zone->find_child_of_type<QNTNT>() : nullptr;
    }
    static int64_t charges(const Variant& record) {
        return engine::int_field(engine::field(record, "inventory"), "tnt_charge");
    }
};

TEST_F(TntThrow, OnePlayersChargeReachesTheOtherAndCostsTheThrowerOne) {
    thrower().play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter(thrower(), "world"));
    watcher().play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter(watcher(), "world"));
    ASSERT_EQ(charges(thrower().ledger().profile), 3);
    const int64_t watched = charges(watcher().ledger().profile);

    bool thrown = false;
    thrower().in_home([&] {
        const engine::SceneTree::Scope current(thrower().tree());
        QNPlayer* player = thrower().world()->player.get();
        ASSERT_NE(player, nullptr);
        thrown = player->throw_tnt();
    });
    ASSERT_TRUE(thrown) << "the profile's charges are the game's";
    EXPECT_EQ(charge_in(thrower()), nullptr) << "online nothing is spawned before the server relays it";

    bool seen_here = false;
    bool seen_there = false;
    ASSERT_TRUE(run_until([&] {
        if (const QNTNT* mine = charge_in(thrower()); mine != nullptr && !seen_here) {
            seen_here = true;
            EXPECT_TRUE(mine->deals_damage);
        }
        if (const QNTNT* theirs = charge_in(watcher()); theirs != nullptr && !seen_there) {
            seen_there = true;
            EXPECT_FALSE(theirs->deals_damage) << "only the thrower's own copy harms";
        }
        return seen_here && seen_there && charges(thrower().ledger().profile) == 2;
    })) << server->err();
    const Variant written = ledger();
    EXPECT_EQ(charges(engine::field(engine::field(written, "accounts"), thrower().account_id())), 2);
    EXPECT_EQ(charges(engine::field(engine::field(written, "accounts"), watcher().account_id())), watched);
}

} // namespace
