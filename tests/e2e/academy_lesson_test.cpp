// The real dedicated server teaching the academy's second lesson on loopback: a player who has cast fire and
// holds the red crystals asks Ilar and gets the lesson, written to the ledger and announced; a player who never
// cast fire asks too and nothing comes back to it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/creatures/academy.h"
#include "game/world/v18_catalog.h"
#include "tests/e2e/two_players.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

constexpr int64_t ERA = 0;

// The first player has cast fire since its first lesson; the second never has.
class AcademyLesson : public testing_env::TwoPlayerServerTest {
protected:
    OnlineDevice& taught() { return *a; }
    OnlineDevice& untried() { return *b; }

    // One lesson taken, standing beside Ilar with two red crystals; fire cast once when practised.
    Variant account(OnlineDevice& device) override {
        const bool practised = &device == a.get();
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
    void enter_world(OnlineDevice& device) { enter(device, "world"); }
    static int64_t lessons(OnlineDevice& device) {
        return engine::int_field(device.ledger().profile, "learned_spells");
    }
    static bool ask_ilar(OnlineDevice& device) {
        bool asked = false;
        device.in_home([&] { asked = QNAcademy::learn(*device.tree().find<Game>()); });
        return asked;
    }
};

TEST_F(AcademyLesson, TheServerTeachesThePractisedPlayerAndAnswersTheOtherWithNothing) {
    taught().play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(taught()));
    untried().play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(untried()));
    ASSERT_EQ(lessons(taught()), 1);

    std::vector<std::pair<int, int>> heard;
    untried().network().lesson_learned.connect([&](int peer, int count) { heard.emplace_back(peer, count); });
    ASSERT_TRUE(ask_ilar(untried())) << "online the server decides";
    ASSERT_TRUE(ask_ilar(taught()));

    ASSERT_TRUE(run_until([&] { return lessons(taught()) == 2 && !heard.empty(); })) << server->err();
    const Variant& profile = taught().ledger().profile;
    EXPECT_EQ(profile["spell"], "ice");
    EXPECT_EQ(engine::int_field(profile["inventory"], "crystal_red"), 0);
    EXPECT_EQ(engine::int_field(profile["inventory"], "cristal_mana"), 2);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{taught().id(), 2}}));
    EXPECT_TRUE(run_until([&] {
        return engine::int_field(taught().tree().find<Game>()->state, "learned_spells") == 2;
    })) << "the notice grants the lesson on the client too";

    EXPECT_EQ(lessons(untried()), 1);
    const Variant written = ledger();
    EXPECT_EQ(engine::int_field(written["accounts"][taught().account_id()], "learned_spells"), 2);
    EXPECT_EQ(engine::int_field(written["accounts"][untried().account_id()], "learned_spells"), 1);
    EXPECT_EQ(engine::int_field(written["accounts"][untried().account_id()]["inventory"], "crystal_red"), 2);
}

} // namespace
