// The real dedicated server and two headless game clients on the Nexus, on loopback: a pose into a division whose
// era the player has not opened never reaches the other player, and v39_hub to an open division moves the
// account before that division's gate and warps the player there for everyone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "tests/e2e/two_players.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

// Poses pushed by the test carry serials far above the client's own, so the client's later poses are dropped
// and only these move the player on the server.
constexpr int64_t SERIAL_BASE = 1'000'000'000;

class NexusDivisions : public testing_env::TwoPlayerServerTest {
protected:
    int64_t serial = SERIAL_BASE;

    // Both accounts stand on the Nexus plaza with only the first era opened.
    Variant account(OnlineDevice& device) override {
        Variant made = device.ledger().new_account();
        made["era"] = 0;
        made["v32_map"] = "nexus";
        made["position"] = engine::from_vec3(QNV32Nexus::spawn(0));
        made["discovered_rifts"] = Variant::array({0});
        made["v53_campaign_linked"] = true;
        return made;
    }
    void enter_nexus(OnlineDevice& device) { enter(device, "nexus"); }
    // A pose of the first player as its client sends it.
    void push(const glm::dvec3& p) {
        a->in_home([&] {
            a->network().multiplayer.call(1, "V7Network", "_pose", Variant::array({at(p), 0.0, 0, ++serial, serial}));
        });
    }
    // Where the second player's client last saw the first one.
    glm::dvec3 seen_by_b() {
        const auto row = b->network().players.find(a->id());
        if (row == b->network().players.end()) {
            return glm::dvec3(1e9);
        }
        return glm::dvec3(engine::to_vec3(engine::field(row->second, "position"), glm::vec3(1e9f)));
    }
    bool b_sees_a_at(const glm::dvec3& p) { return glm::distance(seen_by_b(), p) < 0.05; }
};

TEST_F(NexusDivisions, ALockedDivisionRefusesThePoseAndAnOpenOneTakesTheWarp) {
    a->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_nexus(*a));
    b->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_nexus(*b));

    // A step on the plaza reaches the other player.
    const glm::dvec3 plaza(0.0, 0.32, 30.0);
    push(plaza);
    ASSERT_TRUE(run_until([&] { return b_sees_a_at(plaza); })) << server->err();

    // Straight into the present era's division, still locked: dropped. The next step on the plaza arrives,
    // and the division's point was never seen in between.
    const glm::dvec3 locked(QNV39Nexus::spawn(4, 0));
    const glm::dvec3 next = plaza + glm::dvec3(0.5, 0.0, 0.0);
    std::vector<glm::vec3> seen;
    const auto watch = b->network().player_pose.connect([&](int peer, glm::vec3 p, double) {
        if (peer == a->id()) {
            seen.push_back(p);
        }
    });
    push(locked);
    push(next);
    ASSERT_TRUE(run_until([&] { return b_sees_a_at(next); })) << server->err();
    b->network().player_pose.disconnect(watch);
    for (const glm::vec3& p : seen) {
        EXPECT_GT(glm::distance(glm::dvec3(p), locked), 1.0) << "the locked pose was relayed";
    }

    // Travel to the open first division: the account stands before its gate and everyone sees the warp.
    const Reply hub = ask(*a, "v39_hub", Variant{{"era", 0}});
    ASSERT_TRUE(hub.ok) << hub.message;
    const glm::dvec3 gate(QNV39Nexus::approach(0, a->id()));
    EXPECT_TRUE(run_until([&] {
        return glm::distance(glm::dvec3(engine::to_vec3(engine::field(a->ledger().profile, "position"))), gate) < 0.01;
    })) << "the profile brings the account's new position";
    EXPECT_TRUE(run_until([&] { return b_sees_a_at(gate); })) << "the warp reaches the other player";

    // A locked era is refused with its requirement.
    const Reply refused = ask(*a, "v39_hub", Variant{{"era", 4}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.rfind("EPOCĂ BLOCATĂ • ", 0), 0u) << refused.message;
}

} // namespace
