// A world ledger in a tree with every game autoload, one signed-in peer standing in the players table, and the
// request-kind stand-ins emptied before each test.
#pragma once

#include <functional>
#include <string>

#include "addons/network/v7_network.h"
#include "game/battle/v49_battle_standin.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v27_arena_standin.h"
#include "game/courses/v51_activities_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/scenery/v39_nexus.h"
#include "tests/game_online/ledger_host.h"

namespace testing_env {

// The account here is the fixture's own record, passed to each request directly; it is not stored
// in the world's accounts. A test may call SetUp again to begin afresh, since that builds a new
// tree and refills every member.
class MutateTest : public LedgerTest {
protected:
    static constexpr int PEER = 7;
    engine::Variant account = engine::Variant::object();
    V36Coop* coop = nullptr;
    V34Trade* trade = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        coop = tree->add_autoload(std::make_unique<V36Coop>());
        trade = tree->add_autoload(std::make_unique<V34Trade>());
        // These records are static and outlive the tree, so without the reset one test would see
        // what another handed over.
        for (StandinHandoffs* handoffs : {&QNV24Return::handoffs, &QNV27Arena::handoffs, &QNV51Activities::handoffs}) {
            *handoffs = {};
        }
        QNV33Content::ITEMS.clear();
        world->peer_accounts[PEER] = ALICE;
        stand_at({1.0, 2.0, 3.0}, 0.5);
        account = engine::Variant{{"hp", 100.0}, {"era", 1}, {"inventory", engine::Variant::object()}};
    }
    // Replaces the peer's whole row, so keys set on it earlier are gone, not just the position.
    void stand_at(const glm::dvec3& at, double yaw = 0.0) {
        tree->find<V7Network>()->players[PEER] =
            engine::Variant{{"position", engine::Variant::array({at.x, at.y, at.z})}, {"yaw", yaw}};
    }
    // Sends one request as the signed-in peer and returns the answer: empty when it was accepted,
    // otherwise the refusal's text. Changes land in the fixture's account.
    std::string mutate(const std::string& kind, const engine::Variant& data = engine::Variant::object()) {
        return world->_mutate(PEER, ALICE, account, kind, data);
    }
    template <typename T> T& node() { return tree->service<T>(); }
};

} // namespace testing_env
