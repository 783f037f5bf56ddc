// Two headless game clients, each on a device of its own, and the real dedicated server started on loopback with
// a ledger that already holds their two accounts: the fixture of the runs where one player's play reaches the other.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "tests/e2e/local_server.h"
#include "tests/e2e/online_device.h"

namespace testing_env {

class TwoPlayerServerTest : public LocalServerTest {
protected:
    // The world seed of the ledger the server starts on.
    static constexpr int64_t SEED = 424242;

    TempDir first_home;
    TempDir second_home;
    std::unique_ptr<OnlineDevice> a;
    std::unique_ptr<OnlineDevice> b;

    // The account the device's player signs in to, as the server finds it in its ledger.
    virtual engine::Variant account(OnlineDevice& device) = 0;
    // The structures the ledger holds from the start.
    virtual engine::Variant structures() { return engine::Variant::object(); }
    // Work on the devices' trees before the ledger is written (finding free ground, say); false fails the set-up.
    virtual bool prepare() { return true; }

    void SetUp() override {
        a = std::make_unique<OnlineDevice>(first_home.path());
        b = std::make_unique<OnlineDevice>(second_home.path());
        ASSERT_TRUE(prepare());
        ASSERT_TRUE(write_ledger());
        ASSERT_NO_FATAL_FAILURE(LocalServerTest::SetUp());
    }
    void TearDown() override {
        b.reset();
        a.reset();
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    static engine::Variant at(const glm::dvec3& p) { return engine::Variant::array({p.x, p.y, p.z}); }

    bool run_until(const std::function<bool()>& done) {
        return run_devices_until({a.get(), b.get()}, done, std::chrono::seconds(60));
    }
    // Steps both devices until the device's join completes, on the map its profile names.
    void enter(OnlineDevice& device, const std::string& map) {
        ASSERT_TRUE(run_until([&] { return device.join_complete(); })) << server->err();
        ASSERT_EQ(device.world()->map_key, map);
    }
    // Sends one request and steps both devices until its reply; an empty reply when it never came.
    using Reply = RequestReply;
    Reply ask(OnlineDevice& device, const std::string& kind, const engine::Variant& data) {
        const Reply reply = ask_server({a.get(), b.get()}, device, kind, data);
        EXPECT_TRUE(reply.answered) << kind << " got no reply\n" << server->err();
        return reply;
    }

private:
    bool write_ledger() {
        const engine::Variant ledger{
            {"schema", V9World::SCHEMA},
            {"seed", SEED},
            {"revision", 0},
            {"accounts", engine::Variant{{a->account_id(), account(*a)}, {b->account_id(), account(*b)}}},
            {"structures", structures()},
            {"gathered", engine::Variant::object()},
            {"claimed", engine::Variant::object()},
            {"raids", engine::Variant::object()}};
        return engine::write_atomic(server_dir.path() / V9World::LEDGER_FILE, engine::to_json(ledger));
    }
};

} // namespace testing_env
