// The astral gear on a running server: the event drop's entry reads the ledger and the production
// configuration, and a loadout that changes the held weapon tells the clients.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/items/v61_gear.h"
#include "tests/game_online/request_host.h"

namespace {

using engine::Variant;
using testing_env::BOB;

class GearServerTest : public testing_env::RequestHostTest {
protected:
    // Eleven eligible owners with accounts; "o10" scores most.
    Variant owners() {
        // The rows differ only in owner and score, running from 10 for o00 to 20 for o10, with
        // equal seconds. The names are padded to two digits. Level 72 is what leads to the tier 70
        // expected below.
        Variant rows = Variant::array();
        for (int i = 0; i < 11; ++i) {
            const std::string owner = (i < 10 ? "o0" : "o") + std::to_string(i);
            world->accounts[owner] = Variant{{"level", 72}, {"gear", Variant::object()}, {"weapons", {"sword"}}};
            rows.push_back(Variant{{"owner", owner}, {"score", 10.0 + i}, {"seconds", 30.0}});
        }
        return rows;
    }
};

} // namespace

TEST_F(GearServerTest, TheServersDrawReadsItsLedgerAndConfiguration) {
    const Variant rows = owners();
    // A chance of 1.0 makes a drop certain and 0.0 rules it out, so neither half depends on luck.
    // The value is changed between two draws on the same world, so it has to be read at each draw.
    production->config["v61_event_drop_chance"] = 1.0;
    const Variant won = QNV61Gear::event_drop(*world, "nexus:e1", rows, 1'800'000'000);
    EXPECT_EQ(engine::text_field(won, "winner"), "o10");
    EXPECT_EQ(engine::int_field(won, "tier"), 70);
    const std::string item = engine::text_field(won, "item");
    // Which tier 70 item falls is left open: any armour piece of that tier or the blade will do.
    EXPECT_TRUE(item.starts_with("gear_v61_70_") || item == "v61_astral_blade_70") << item;
    // The draw itself writes the prize to the winner's account; no later step delivers it.
    EXPECT_EQ(engine::text_field(world->accounts["o10"]["v61_last_drop"], "id"), item);

    production->config["v61_event_drop_chance"] = 0.0;
    // A draw without an item still leaves a receipt under its event id, so the ledger knows the
    // event was handled.
    EXPECT_EQ(engine::text_field(QNV61Gear::event_drop(*world, "nexus:e2", rows, 1'800'000'100), "item"), "");
    EXPECT_TRUE(world->accounts["o10"]["v61_event_receipts"].contains("nexus:e2"));
}

TEST_F(GearServerTest, ALoadoutThatChangesTheWeaponTellsTheClients) {
    // The account stores the weapon by name, but the network's player row stores its position in
    // this list, so the expected number is worked out from the list.
    const auto& listed = network->WEAPONS;
    const auto axe = std::find(listed.begin(), listed.end(), "axe");
    // Without this check a missing axe would give the list's size as its index, which is no weapon
    // at all.
    ASSERT_NE(axe, listed.end());
    // The axe has to be owned first, or the loadout would be refused.
    world->accounts[BOB]["weapons"] = Variant::array({"sword", "axe"});
    send(REMOTE, 1, "v823_loadout", Variant{{"product", "axe"}, {"equip", true}});
    // Calling back() on an empty list is undefined, so the test stops here if no reply came.
    ASSERT_FALSE(replies_to(REMOTE).empty());
    EXPECT_TRUE(replies_to(REMOTE).back().ok) << replies_to(REMOTE).back().message;
    EXPECT_EQ(engine::text_field(world->accounts[BOB], "weapon"), "axe");
    // The default of -1 can never equal a position in the list, so a row without the field fails
    // too.
    EXPECT_EQ(engine::int_field(network->players[REMOTE], "weapon", -1), axe - listed.begin());
}
