// Astra's future-era missions: the terminals, the claims with their costs and rewards, the era check that comes
// first, and the missions modal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/player/player.h"
#include "game/quests/v37_future.h"
#include "game/ui/ui.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Runs the missions as plain rules on a player record, then in a playing world through the menu
// and the built terminals. apply() takes the record, an action id and the player's position; it
// answers with an empty text when done and otherwise with the refusal. Terminals add to a list of
// signals, claims read that list or the inventory, and a paid mission is remembered so that it
// pays once. The places come from the same ground function the world uses, here called without a
// scene tree.
glm::dvec3 ground(const glm::dvec2& place) {
    return glm::dvec3(QNV18Catalog::ground(nullptr, QNV37Future::ERA, place.x, place.y));
}
const glm::dvec3 HQ = ground(QNV37Future::HQ);
// Terminals count from 0, so beacon_1 is the second of three.
glm::dvec3 beacon(size_t i) {
    return ground(QNV37Future::BEACONS[i]);
}

// Puts the record in era 2 and makes sure coins exist, 0 when none were given, so rewards can be
// read as exact sums.
Variant future(Variant more = Variant::object()) {
    more["era"] = 2;
    more["coins"] = engine::int_field(more, "coins");
    return more;
}

TEST(V37Future, EveryActionAwayFromTheFutureEraIsRefusedFirst) {
    // The first record is in era 2 but on the Nexus map, so the era number alone does not open the
    // missions.
    const std::vector<std::pair<const char*, Variant>> places = {
        {"the Nexus", Variant{{"era", 2}, {"v32_map", "nexus"}}},
        {"another era", Variant{{"era", 4}}},
        {"no era", Variant::object()},
    };
    for (const auto& [name, record] : places) {
        // The id "nothing" belongs to no mission, yet it gets the era answer too, so the era is
        // checked before the id.
        for (const char* id : {"beacon_0", "signal", "relay", "nothing"}) {
            SCOPED_TRACE(std::string(name) + " " + id);
            Variant a = record;
            // Terminal ids are tried at a terminal and the others at the headquarters, so distance
            // cannot be the reason for the refusal.
            EXPECT_EQ(QNV37Future::apply(a, id, id[0] == 'b' ? beacon(0) : HQ), "Disponibil în Epoca Viitor.");
            EXPECT_EQ(a, record);
        }
    }
}

TEST(V37Future, TerminalsAndClaimsAnswerByPlaceAndProgress) {
    struct Case {
        const char* name;
        std::string id;
        glm::dvec3 at;
        Variant record;
        std::string answer;
    };
    // Metal is enough and one crystal is missing, so a single short material must refuse the claim
    // without taking the other.
    const Variant relay_short{{"inventory", {{"metal", 6}, {"crystal", 2}}}};
    const Variant two_signals{{"v37_future", {{"signals", {0, 2}}, {"claimed", Variant::array()}}}};
    // Holds food and fiber so that a repeated claim that still took materials would show as a
    // changed inventory.
    const Variant claimed{{"v37_future", {{"signals", Variant::array()}, {"claimed", {"supplies"}}}},
                          {"inventory", {{"food", 8}, {"fiber", 5}}}};
    // Only ids 0 to 2 name terminals, and the whole id must match, so beacon_1x is refused even at
    // terminal 1. A terminal answers from 3.9 m but not from 5 m, and Astra does not from 6 m.
    const std::vector<Case> cases = {
        {"beacon_3 at a terminal", "beacon_3", beacon(2), Variant::object(), "Apropie-te de semnal."},
        {"beacon_3 at the headquarters", "beacon_3", HQ, Variant::object(), "Apropie-te de semnal."},
        {"a malformed terminal id", "beacon_1x", beacon(1), Variant::object(), "Apropie-te de semnal."},
        {"a terminal from 5 m", "beacon_1", beacon(1) + glm::dvec3(5.0, 0.0, 0.0), Variant::object(),
         "Apropie-te de semnal."},
        {"a terminal", "beacon_1", beacon(1) + glm::dvec3(3.9, 0.0, 0.0), Variant::object(), ""},
        {"a claim from 6 m", "relay", HQ + glm::dvec3(0.0, 0.0, 6.0), Variant::object(),
         "Apropie-te de inginerul Astra."},
        {"an unknown mission", "rescue", HQ, Variant::object(), "Apropie-te de inginerul Astra."},
        {"signal with two terminals", "signal", HQ, two_signals,
         "Activează cele trei terminale: −58/64, 58/62, 50/−56."},
        {"relay a crystal short", "relay", HQ, relay_short, "Materiale necesare: metal 6, crystal 3"},
        {"supplies a second time", "supplies", HQ, claimed, "Misiune deja recompensată."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant a = future(c.record);
        const Variant inventory = engine::field(a, "inventory");
        EXPECT_EQ(QNV37Future::apply(a, c.id, c.at), c.answer);
        EXPECT_EQ(engine::field(a, "inventory"), inventory);
        EXPECT_EQ(engine::int_field(a, "coins"), 0);
    }
}

TEST(V37Future, TheThreeTerminalsOpenTheSignalRewardOnce) {
    Variant a = future(Variant{{"xp", 0}});
    // Terminal 2 is used twice; the repeat is answered as a success but adds nothing to the list.
    for (size_t i : {0u, 2u, 2u}) {
        ASSERT_EQ(QNV37Future::apply(a, "beacon_" + std::to_string(i), beacon(i)), "");
    }
    EXPECT_EQ(a["v37_future"]["signals"], Variant::array({0, 2})) << "a terminal counts once";
    EXPECT_EQ(QNV37Future::apply(a, "signal", HQ), "Activează cele trei terminale: −58/64, 58/62, 50/−56.");
    ASSERT_EQ(QNV37Future::apply(a, "beacon_1", beacon(1)), "");
    const double xp = engine::float_field(a, "xp");
    ASSERT_EQ(QNV37Future::apply(a, "signal", HQ), "");
    EXPECT_EQ(engine::int_field(a, "coins"), 90);
    EXPECT_GT(engine::float_field(a, "xp"), xp);
    EXPECT_EQ(QNV37Future::apply(a, "signal", HQ), "Misiune deja recompensată.");
    EXPECT_EQ(engine::int_field(a, "coins"), 90);
}

TEST(V37Future, AClaimTakesItsCostExactly) {
    // One metal above the cost shows that the claim takes 6 and not the whole stack.
    Variant a = future(Variant{{"inventory", {{"metal", 7}, {"crystal", 3}}}});
    ASSERT_EQ(QNV37Future::apply(a, "relay", HQ), "");
    EXPECT_EQ(records::held(a, "metal"), 1);
    EXPECT_EQ(records::held(a, "crystal"), 0);
    EXPECT_EQ(engine::int_field(a, "coins"), 65);
    EXPECT_EQ(a["v37_future"]["claimed"], Variant::array({"relay"}));
}

class V37FutureMenu : public testing_env::PlayingWorldTest {};

TEST_F(V37FutureMenu, AClaimedMissionsButtonIsDisabled) {
    auto* ui = tree.root()->add_new<QNUI>();
    game->state["v37_future"] = Variant{{"signals", Variant::array()}, {"claimed", {"supplies"}}};
    QNV37Future::menu();
    ASSERT_EQ(ui->current_menu, "v37_future");
    std::vector<bool> disabled;
    for (const auto& child : ui->body->get_children()) {
        if (auto* b = dynamic_cast<engine::Button*>(child.get())) {
            EXPECT_EQ(engine::find<Localization>()->source_text(b), "CLAIM / DELIVER");
            disabled.push_back(b->is_disabled());
        }
    }
    // Only the claimed mission, third in the list, is disabled. The other two stay enabled
    // although their needs are not met, since that is checked on the claim.
    EXPECT_EQ(disabled, (std::vector<bool>{false, false, true}));
}

TEST_F(V37FutureMenu, TheTerminalsStandOnTheGroundAndAnActivationIsSaved) {
    game->state["era"] = 2;
    world->map_key = "world";
    world->player->set_physics_process(false);
    world->interactables.clear();
    QNV37Future::build(*world);
    std::vector<std::string> kinds;
    for (const NodeEntry& entry : world->interactables) {
        // The engineer's entry has no id, so it reads as an empty text after the colon.
        kinds.push_back(engine::text_field(entry.data, "type") + ":" + engine::text_field(entry.data, "id"));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"v37_beacon:beacon_0", "v37_beacon:beacon_1", "v37_beacon:beacon_2",
                                               "v37_future_npc:"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(world->interactables[i].node->position(),
                  QNV18Catalog::ground(&tree, 2, QNV37Future::BEACONS[i].x, QNV37Future::BEACONS[i].y));
    }
    // The player stands on terminal 1, which is why beacon_1 succeeds and beacon_0 is refused
    // below.
    world->player->set_global_position(world->interactables[1].node->position());
    QNV37Future::activate("beacon_1");
    EXPECT_EQ(last_notice(), "Viitor • progres salvat / recompensă primită.");
    EXPECT_EQ(game->state["v37_future"]["signals"], Variant::array({1}));
    EXPECT_EQ(changes, 1);
    QNV37Future::activate("beacon_0");
    EXPECT_EQ(last_notice(), "Apropie-te de semnal.");
}

} // namespace
