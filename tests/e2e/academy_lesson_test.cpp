// The real dedicated server teaching the academy's second lesson on loopback: a player who has cast fire and
// holds the red crystals asks Ilar and gets the lesson, written to the ledger and announced; a player who never
// cast fire asks too and nothing comes back to it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json.h"
#include "game/creatures/academy.h"
#include "game/world/v18_catalog.h"
#include "tests/e2e/local_server.h"
#include "tests/e2e/online_device.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

constexpr int64_t ERA = 0;

class AcademyLesson : public testing_env::LocalServerTest {
protected:
    testing_env::TempDir first_home;
    testing_env::TempDir second_home;
    std::unique_ptr<OnlineDevice> taught;
    std::unique_ptr<OnlineDevice> untried;

    void SetUp() override {
        taught = std::make_unique<OnlineDevice>(first_home.path());
        untried = std::make_unique<OnlineDevice>(second_home.path());
        ASSERT_TRUE(write_ledger());
        ASSERT_NO_FATAL_FAILURE(LocalServerTest::SetUp());
    }
    void TearDown() override {
        untried.reset();
        taught.reset();
    }

    // One lesson taken, standing beside Ilar with two red crystals; fire cast once when practised.
    Variant account(OnlineDevice& device, bool practised) {
        Variant made = device.ledger().new_account();
        const glm::vec3 p = QNV18Catalog::ground(&device.tree(), ERA, QNAcademy::POSITION.x, QNAcademy::POSITION.z);
        made["era"] = ERA;
        made["v32_map"] = "world";
        made["position"] = Variant::array({p.x, p.y, p.z});
        made["v53_campaign_linked"] = true;
        made["learned_spells"] = 1;
        made["spell"] = "fire";
        made["inventory"]["crystal_red"] = 2;
        made["spell_practice"] = practised ? Variant{{"fire", 1}} : Variant::object();
        return made;
    }
    bool write_ledger() {
        const Variant ledger{{"schema", V9World::SCHEMA},
                             {"seed", 515151},
                             {"revision", 0},
                             {"accounts", Variant{{taught->account_id(), account(*taught, true)},
                                                  {untried->account_id(), account(*untried, false)}}},
                             {"structures", Variant::object()},
                             {"gathered", Variant::object()},
                             {"claimed", Variant::object()},
                             {"raids", Variant::object()}};
        return engine::write_atomic(server_dir.path() / V9World::LEDGER_FILE, engine::to_json(ledger));
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    bool run_until(const std::function<bool()>& done) {
        return testing_env::run_devices_until({taught.get(), untried.get()}, done, std::chrono::seconds(60));
    }
    void enter_world(OnlineDevice& device) {
        ASSERT_TRUE(run_until([&] { return device.join_complete(); })) << server->err();
        ASSERT_EQ(device.world()->map_key, "world");
    }
    static int64_t lessons(OnlineDevice& device) {
        return engine::int_field(device.ledger().profile, "learned_spells");
    }
    static bool ask_ilar(OnlineDevice& device) {
        bool asked = false;
        device.in_home([&] { asked = QNAcademy::learn(*device.tree().autoload<Game>()); });
        return asked;
    }
};

TEST_F(AcademyLesson, TheServerTeachesThePractisedPlayerAndAnswersTheOtherWithNothing) {
    taught->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(*taught));
    untried->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(*untried));
    ASSERT_EQ(lessons(*taught), 1);

    std::vector<std::pair<int, int>> heard;
    untried->network().lesson_learned.connect([&](int peer, int count) { heard.emplace_back(peer, count); });
    ASSERT_TRUE(ask_ilar(*untried)) << "online the server decides";
    ASSERT_TRUE(ask_ilar(*taught));

    ASSERT_TRUE(run_until([&] { return lessons(*taught) == 2 && !heard.empty(); })) << server->err();
    const Variant& profile = taught->ledger().profile;
    EXPECT_EQ(profile["spell"], "ice");
    EXPECT_EQ(engine::int_field(profile["inventory"], "crystal_red"), 0);
    EXPECT_EQ(engine::int_field(profile["inventory"], "cristal_mana"), 2);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{taught->id(), 2}}));
    EXPECT_TRUE(run_until([&] {
        return engine::int_field(taught->tree().autoload<Game>()->state, "learned_spells") == 2;
    })) << "the notice grants the lesson on the client too";

    EXPECT_EQ(lessons(*untried), 1);
    const Variant written = ledger();
    EXPECT_EQ(engine::int_field(written["accounts"][taught->account_id()], "learned_spells"), 2);
    EXPECT_EQ(engine::int_field(written["accounts"][untried->account_id()], "learned_spells"), 1);
    EXPECT_EQ(engine::int_field(written["accounts"][untried->account_id()]["inventory"], "crystal_red"), 2);
}

} // namespace
