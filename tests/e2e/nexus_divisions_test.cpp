// The real dedicated server and two headless game clients on the Nexus, on loopback: a pose into a division whose
// era the player has not opened never reaches the other player, and v39_hub to an open division moves the
// account before that division's gate and warps the player there for everyone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "tests/e2e/local_server.h"
#include "tests/e2e/online_device.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

constexpr int64_t SEED = 424242;
// Poses pushed by the test carry serials far above the client's own, so the client's later poses are dropped
// and only these move the player on the server.
constexpr int64_t SERIAL_BASE = 1'000'000'000;

class NexusDivisions : public testing_env::LocalServerTest {
protected:
    testing_env::TempDir first_home;
    testing_env::TempDir second_home;
    std::unique_ptr<OnlineDevice> a;
    std::unique_ptr<OnlineDevice> b;
    int64_t serial = SERIAL_BASE;

    void SetUp() override {
        a = std::make_unique<OnlineDevice>(first_home.path());
        b = std::make_unique<OnlineDevice>(second_home.path());
        ASSERT_TRUE(write_ledger());
        ASSERT_NO_FATAL_FAILURE(LocalServerTest::SetUp());
    }
    void TearDown() override {
        b.reset();
        a.reset();
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    static Variant at(const glm::dvec3& p) { return Variant::array({p.x, p.y, p.z}); }

    // Both accounts stand on the Nexus plaza with only the first era opened.
    Variant account(OnlineDevice& device) {
        Variant made = device.ledger().new_account();
        made["era"] = 0;
        made["v32_map"] = "nexus";
        made["position"] = engine::from_vec3(QNV32Nexus::spawn(0));
        made["discovered_rifts"] = Variant::array({0});
        made["v53_campaign_linked"] = true;
        return made;
    }
    bool write_ledger() {
        const Variant ledger{{"schema", V9World::SCHEMA},
                             {"seed", SEED},
                             {"revision", 0},
                             {"accounts", Variant{{a->account_id(), account(*a)}, {b->account_id(), account(*b)}}},
                             {"structures", Variant::object()},
                             {"gathered", Variant::object()},
                             {"claimed", Variant::object()},
                             {"raids", Variant::object()}};
        return engine::write_atomic(server_dir.path() / V9World::LEDGER_FILE, engine::to_json(ledger));
    }

    bool run_until(const std::function<bool()>& done) {
        return testing_env::run_devices_until({a.get(), b.get()}, done, std::chrono::seconds(60));
    }
    void enter_nexus(OnlineDevice& device) {
        ASSERT_TRUE(run_until([&] { return device.join_complete(); })) << server->err();
        ASSERT_EQ(device.world()->map_key, "nexus");
    }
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

    using Reply = testing_env::RequestReply;
    Reply ask(OnlineDevice& device, const std::string& kind, const Variant& data) {
        const Reply reply = testing_env::ask_server({a.get(), b.get()}, device, kind, data);
        EXPECT_TRUE(reply.answered) << kind << " got no reply\n" << server->err();
        return reply;
    }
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
