// Random requests and profiles against the mount rules: whatever a peer sends or a profile holds, the server's
// rules answer with one of their texts and keep the account's mount a known id or none, and a client's stable
// keeps its mounts at finite places and its rider on a mount it has.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v26_mounts.h"
#include "tests/game_online/ledger_host.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

// Known mount ids are mixed with other texts. Drawing from a short list makes real ids turn up
// often, so requests get past the id lookup and reach the later rules.
const char* const TEXTS[] = {
    "medieval_bay", "medieval_grey", "ancient_camel", "industrial_port", "", "camel", "grey", "x"};
// These are field names that requests and profiles use, together with mount ids, so random objects
// often carry a field the code reads, holding a value of the wrong kind.
const char* const KEYS[] = {"id",           "pos",          "v26_mount_id", "v26_horses", "v26_horse_owners",
                            "medieval_bay", "medieval_grey"};

// The depth bounds the recursion: at zero only kinds 0 to 5 can be drawn, which are plain values,
// and each array or object passes on one less. Texts and arrays own two kinds each, so they come
// up more often than the others.
Variant random_value(std::mt19937& rng, int depth) {
    std::uniform_int_distribution<int> kind(0, depth > 0 ? 8 : 5);
    switch (kind(rng)) {
    case 0:
        return nullptr;
    case 1:
        return rng() % 2 == 0;
    case 2:
        // The generator yields 0 to 2^32 - 1, so the shift gives the full signed 32-bit range,
        // negative numbers included.
        return static_cast<int64_t>(rng()) - (int64_t{1} << 31);
    case 3: {
        // Ordinary coordinates stand beside NaN, infinity and 1e300, which is finite as a double
        // but too large for a float. A finiteness check made before narrowing would let that last
        // one through.
        const double picks[] = {0.0,
                                -6.5,
                                3.6,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                26.0,
                                -17.0,
                                0.25};
        return picks[rng() % std::size(picks)];
    }
    case 4:
    case 5:
        return TEXTS[rng() % std::size(TEXTS)];
    case 6:
    case 7: {
        Variant a = Variant::array();
        // Zero to four elements, so arrays of the three a position needs come up along with
        // shorter and longer ones.
        const int n = static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            a.push_back(random_value(rng, depth - 1));
        }
        return a;
    }
    default: {
        Variant o = Variant::object();
        const int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) {
            // A key drawn twice overwrites its earlier value, so the object may end up with fewer
            // than n fields.
            o[KEYS[rng() % std::size(KEYS)]] = random_value(rng, depth - 1);
        }
        return o;
    }
    }
}

class MountRandomRules : public testing_env::LedgerTest {};

TEST_F(MountRandomRules, AnyRequestGetsOneOfTheRulesTexts) {
    const std::set<std::string> replies = {"",
                                           "Cal indisponibil.",
                                           "Apropie-te de cal.",
                                           "Nu ești călare.",
                                           "Poziție invalidă.",
                                           "Alege un loc liber pe sol pentru coborâre.",
                                           "Locul este ocupat de o construcție.",
                                           "Caii sunt disponibili în lumea Medievală și Industrială."};
    // The mount places are static and shared by all tests in the process. They are cleared here
    // and again at the end, so that mounts moved by one test do not stay moved for the next.
    QNV26Mounts::positions.clear();
    auto& mounts = tree->service<QNV26Mounts>();
    auto* network = tree->find<V7Network>();
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(26);
    world->peer_accounts[7] = testing_env::ALICE;
    for (int i = 0; i < 3000; ++i) {
        Variant& account = world->accounts[testing_env::ALICE];
        // The account starts afresh every 50 requests, with an era from 0 to 5. In between its
        // state carries over, so a mount accepted in one round can be followed by a dismount in a
        // later one.
        if (i % 50 == 0) {
            account = Variant{{"era", static_cast<int>(rng() % 6)}, {"v26_mount_id", ""}};
        }
        network->players[7] = Variant{{"position", random_value(rng, 1)}};
        const std::string kind = rng() % 2 == 0 ? "v26_mount" : "v26_dismount";
        const std::string reply = mounts.mutate(7, account, kind, random_value(rng, 3));
        ASSERT_EQ(replies.count(reply), 1u) << reply;
        const std::string riding = engine::text_field(account, "v26_mount_id");
        ASSERT_TRUE(riding.empty() || QNV26Mounts::spawn_of(riding) != nullptr) << riding;
        if (reply.empty()) {
            // The NaN default makes an unreadable position fail the check below. An accepted
            // request must therefore leave a readable, finite position in the account, which
            // starts without one.
            const glm::vec3 at = engine::to_vec3(account["position"], glm::vec3(NAN));
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
    }
    QNV26Mounts::positions.clear();
}

class MountRandomProfiles : public testing_env::PlayerTest {};

TEST_F(MountRandomProfiles, AnyProfileLeavesTheStableSound) {
    QNV26Mounts::positions.clear();
    ASSERT_NO_FATAL_FAILURE(go_online());
    auto* ledger = tree.find<V9World>();
    auto* stables = zone->add_new<QNV26Mounts>();
    world->v26_mounts = stables;
    stables->setup(*world, 1);
    stand();
    std::mt19937 rng(97);
    for (int i = 0; i < 1500; ++i) {
        Variant profile = random_value(rng, 3);
        // Half the rounds keep a wholly random profile. The other half use the three mount fields
        // with random contents, and half of those give the grey a place of exactly three plain
        // values, which gets past a check of the length alone.
        if (rng() % 2 == 0) {
            Variant places = random_value(rng, 3);
            if (rng() % 2 == 0) {
                places = Variant{{"medieval_grey",
                                  Variant::array({random_value(rng, 0), random_value(rng, 0), random_value(rng, 0)})}};
            }
            profile = Variant{{"v26_mount_id", random_value(rng, 1)},
                              {"v26_horses", places},
                              {"v26_horse_owners", random_value(rng, 2)}};
        }
        ledger->profile = profile;
        // Putting the clock at its interval lets the single step below take in the new profile;
        // otherwise most rounds would end before a sync.
        stables->sync_clock = QNV26Mounts::SYNC_EVERY;
        steps(1);
        // The stable is kept across all rounds, so this also covers a mount ridden under one
        // profile and absent from the next.
        ASSERT_TRUE(stables->current.empty() || stables->horses.count(stables->current) == 1) << stables->current;
        for (const auto& [id, horse] : stables->horses) {
            const glm::vec3 at = horse->global_position();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << id;
        }
    }
    QNV26Mounts::positions.clear();
}

} // namespace
