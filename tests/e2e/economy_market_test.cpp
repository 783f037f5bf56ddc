// The real dedicated server and two headless game clients in the Nexus, on loopback: one lists an unequipped
// Legendary piece at 900 Chrono Coins through the economy's own requests, the other buys it, both players' views
// follow, and the purchase's log entry is still in the marketplace after the server restarts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"
#include "game/scenery/v32_nexus.h"
#include "tests/e2e/two_players.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

// Carries one sale from listing to purchase between two clients and a real server process, then
// restarts the server and reads the ledger again. The fixture seeds both accounts, ask sends a
// request and waits for its answer, and view reads the market state a client currently holds. A
// reply alone does not show that both clients have caught up, so the test also waits on their
// views before comparing numbers.
const std::string PIECE = QNV15Equipment::item_id(3, "boots", "Legendary");

class EconomyMarket : public testing_env::TwoPlayerServerTest {
protected:
    Variant account(OnlineDevice& device) override {
        Variant made = device.ledger().new_account();
        made["era"] = 0;
        made["v32_map"] = "nexus";
        made["position"] = engine::from_vec3(QNV32Nexus::spawn(0));
        made["discovered_rifts"] = Variant::array({0});
        made["v53_campaign_linked"] = true;
        made["coins"] = 2000;
        // Only the seller's account gets the piece, so finding it in the buyer's gear later shows
        // that it changed hands.
        if (&device == a.get()) {
            made["gear"][PIECE] = 0;
        }
        return made;
    }
    static V38Economy& economy(OnlineDevice& device) { return *device.tree().find<V38Economy>(); }
    // Sends one economy request and steps both devices until its answer.
    V38Economy::Reply ask(OnlineDevice& device, const std::string& kind, const Variant& data) {
        std::vector<V38Economy::Reply> answers;
        // Connected before the request goes out, so an early answer is not missed. The handler
        // does not compare seq with the request, so a device should have one request in flight at
        // a time.
        const auto connection = economy(device).replied.connect([&](int64_t seq, bool ok, const std::string& message) {
            answers.push_back({0, seq, ok, message});
        });
        int64_t seq = -1;
        device.in_home([&] { seq = economy(device).request(kind, data); });
        EXPECT_GT(seq, 0) << kind << " was not sent";
        // Without a positive sequence number nothing was sent, and waiting would only run out the
        // time limit.
        if (seq > 0) {
            run_until([&] { return !answers.empty(); });
        }
        // The handler refers to the local vector, so it must be gone before this function returns.
        economy(device).replied.disconnect(connection);
        EXPECT_FALSE(answers.empty()) << kind << " got no answer\n" << server->err();
        // A default reply avoids front() on an empty vector; the failure has already been recorded
        // above.
        return answers.empty() ? V38Economy::Reply{} : answers.front();
    }
    static const Variant& view(OnlineDevice& device) { return economy(device).state; }
    void restart_server() {
        // The old process goes first because the new one uses the same port and data folder.
        server.reset();
        std::vector<std::string> args{QUARNEL_BINARY, "--server"};
        server = std::make_unique<testing_env::Process>(
            args, testing_env::clean_start_env(server_dir.path(), work_dir.path(), port));
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(server->wait_for_output(
            [](const std::string& out) { return out.find("V10_SERVER_READY") != std::string::npos; }, START_LIMIT))
            << server->err();
    }
};

TEST_F(EconomyMarket, OnePlayerListsALegendaryPieceAndTheOtherBuysIt) {
    a->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter(*a, "nexus"));
    b->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter(*b, "nexus"));
    ASSERT_TRUE(run_until([&] { return !view(*a)["sellable"].empty() && !view(*b)["feed"].empty(); })) << server->err();

    const V38Economy::Reply listed =
        ask(*a, "list", Variant{{"kind", "gear"}, {"item", PIECE}, {"qty", 1}, {"price", 900}});
    ASSERT_TRUE(listed.ok) << listed.message;
    ASSERT_TRUE(run_until([&] { return view(*a)["mine"].size() == 1 && view(*b)["listings"].size() == 1; }))
        << server->err();
    const std::string id = engine::text_field(view(*b)["listings"][0], "id");
    EXPECT_FALSE(view(*b)["listings"][0].contains("owner"));

    const V38Economy::Reply bought = ask(*b, "buy", Variant{{"id", id}});
    ASSERT_TRUE(bought.ok) << bought.message;
    // The buyer pays the full price, 2000 - 900 = 1100, and the tax of 45 comes out of the
    // seller's share: 2000 + 900 - 45 = 2855.
    ASSERT_TRUE(run_until([&] {
        return view(*a)["mine"].empty() && view(*b)["listings"].empty() && view(*a)["coins"] == 2855 &&
               view(*b)["coins"] == 1100 && view(*a)["log"].size() == 1 && view(*b)["log"].size() == 1;
    })) << server->err();
    EXPECT_EQ(view(*b)["log"][0]["tax"], 45);
    EXPECT_TRUE(run_until([&] { return b->ledger().profile["gear"].contains(PIECE); }));

    // Both clients are closed before their server is replaced.
    b.reset();
    a.reset();
    ASSERT_NO_FATAL_FAILURE(restart_server());
    const Variant after = ledger();
    ASSERT_TRUE(after.is_object());
    const Variant& log = after["v38_market"]["log"];
    ASSERT_EQ(log.size(), 1u);
    // The same id as the listing ties this entry to the purchase made before the restart.
    EXPECT_EQ(log[0]["id"], id);
    EXPECT_EQ(log[0]["price"], 900);
}

} // namespace
