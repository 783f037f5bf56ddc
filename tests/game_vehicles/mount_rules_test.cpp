// The server's mount rules through the request path: who may mount which mount, where a rider may get off, the
// mount state every profile carries, and malformed requests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/variant.h"
#include "game/online/v9_world.h"
#include "game/vehicles/v26_mounts.h"
#include "game/world/terrain.h"
#include "game/world/v18_catalog.h"
#include "tests/game_online/ledger_host.h"

namespace {

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

// Replies are compared as whole texts, so a change of wording in the rules has to be made here
// too.
constexpr const char* UNAVAILABLE = "Cal indisponibil.";
constexpr const char* TOO_FAR = "Apropie-te de cal.";
constexpr const char* NOT_CLEAR = "Alege un loc liber pe sol pentru coborâre.";
constexpr const char* BUILT_OVER = "Locul este ocupat de o construcție.";
constexpr const char* BAD_POSITION = "Poziție invalidă.";
constexpr const char* NOT_RIDING = "Nu ești călare.";
constexpr const char* WRONG_MAP = "Caii sunt disponibili în lumea Medievală și Industrială.";

constexpr int A = 7;
constexpr int B = 8;
const glm::dvec3 BAY{-17.0, 0.25, 26.0};

// Both players start in era 1, riding nothing and one metre from the bay, so a plain mount request
// succeeds unless a test changes something.
class MountRulesTest : public testing_env::LedgerTest {
protected:
    V7Network* network = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
        QNV26Mounts::positions.clear();
        network = tree->find<V7Network>();
        for (const auto& [peer, id] : {std::pair{A, ALICE}, std::pair{B, BOB}}) {
            world->peer_accounts[peer] = id;
            world->accounts[id] = Variant{{"hp", 100.0}, {"era", 1}, {"inventory", Variant::object()}};
            stand(peer, BAY + glm::dvec3(1.0, 0.0, 0.0));
        }
    }
    void TearDown() override { QNV26Mounts::positions.clear(); }

    // This sets the position the network holds for the peer, from which reach is measured. The
    // position stored in the account is separate and is written when a request succeeds.
    void stand(int peer, const glm::dvec3& at) {
        network->players[peer] = Variant{{"position", Variant::array({at.x, at.y, at.z})}};
    }
    Variant& account(int peer) { return world->accounts[peer == A ? ALICE : BOB]; }
    // Requests go in through the world and not straight to the mount service, so the passing on of
    // the request kind is tested as well.
    std::string ask(int peer, const std::string& kind, const Variant& data) {
        return world->_mutate(peer, peer == A ? ALICE : BOB, account(peer), kind, data);
    }
    std::string mount(int peer, const Variant& id = "medieval_bay") { return ask(peer, "v26_mount", {{"id", id}}); }
    // The era's ground surface under a point.
    double surface(double x, double z) { return QNV18Catalog::ground(tree.get(), 1, x, z).y - QNTerrain::GROUND_LIFT; }
};

TEST_F(MountRulesTest, OneRiderPerMountWithinReach) {
    EXPECT_EQ(mount(A), "");
    EXPECT_EQ(engine::text_field(account(A), "v26_mount_id"), "medieval_bay");
    const glm::vec3 seated = engine::to_vec3(account(A)["position"]);
    // The rider is placed 1.30 above the mount, here 0.25 + 1.30 = 1.55.
    EXPECT_NEAR(seated.y, BAY.y + 1.30, 1e-4);
    // B stands as close to the bay as A does, so only the rider already on it can be the reason
    // for the refusal.
    EXPECT_EQ(mount(B), UNAVAILABLE) << "the second player to ask";
    EXPECT_EQ(QNV26Mounts::owners(tree.get()), (Variant{{"medieval_bay", A}}));
    // The grey is free but five metres away, beyond reach. Getting this reply and not the one
    // about distance shows that riding is checked first.
    EXPECT_EQ(mount(A, "medieval_grey"), UNAVAILABLE) << "already riding";

    struct Case {
        const char* name;
        double distance;
        Variant id;
        int era;
        std::string reply;
    };
    for (const Case& c :
         {Case{"within reach", 3.59, "medieval_grey", 1, ""},
          Case{"just out of reach", 3.61, "medieval_grey", 1, TOO_FAR},
          Case{"another era's mount", 1.0, "industrial_grey", 1, UNAVAILABLE},
          Case{"an unknown id", 1.0, "medieval_pony", 1, UNAVAILABLE},
          Case{"an id that is no text", 1.0, 42, 1, UNAVAILABLE}, Case{"no id", 1.0, nullptr, 1, UNAVAILABLE}}) {
        SCOPED_TRACE(c.name);
        // The first case succeeds and leaves B riding, which would turn the following replies into
        // refusals for the wrong reason.
        account(B)["v26_mount_id"] = "";
        account(B)["era"] = c.era;
        // B is moved along z only from the grey's starting place, so the offset is the distance
        // itself and the limit is pinned between 3.59 and 3.61.
        stand(B, glm::dvec3(-21.0, 0.25, 26.0) + glm::dvec3(0.0, 0.0, c.distance));
        EXPECT_EQ(mount(B, c.id), c.reply);
    }
    // B still stands one metre from where the grey started, so a rule that measured from the
    // starting place would accept this request.
    QNV26Mounts::positions["medieval_grey"] = {50.0, 0.25, 50.0};
    account(B)["v26_mount_id"] = "";
    EXPECT_EQ(mount(B, "medieval_grey"), TOO_FAR) << "the reach counts from the mount's last known place";
}

TEST_F(MountRulesTest, ADismountNeedsARiderAFreePointOnTheGroundNearby) {
    const glm::dvec3 near = BAY + glm::dvec3(2.0, 0.0, 0.0);
    const double ground = surface(near.x, near.z);
    // Two equal walls stand ten metres to either side of the point, one in the rider's era and one
    // in era 2. Only the first may block a dismount.
    world->structures["hut"] =
        Variant{{"id", "wall"}, {"era", 1}, {"rotation", 0}, {"pos", Variant::array({near.x + 10.0, ground, near.z})}};
    world->structures["elsewhere"] =
        Variant{{"id", "wall"}, {"era", 2}, {"rotation", 0}, {"pos", Variant::array({near.x - 10.0, ground, near.z})}};
    const glm::vec3 wall = QNV18Catalog::extent("wall", 0);
    // Half the wall's width plus a margin of 0.4 is the distance from its centre at which a rider
    // may get off.
    const double edge = wall.x / 2.0 + 0.4;
    // The height is sampled again at the shifted point, so dy is the true offset from the ground
    // even where the terrain slopes.
    const auto at = [&](double dx, double dy) {
        return Variant::array({near.x + dx, surface(near.x + dx, near.z) + dy, near.z});
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Variant pos;
        double standing_dx;
        std::string reply;
    };
    // A position of the wrong shape gets a different reply from one with three entries that cannot
    // be used. In the two margin cases the player stands right at the edge, 0.05 from the point
    // asked for, so distance cannot be the cause. The point at the centre of the other era's wall
    // is accepted.
    for (const Case& c : {
             Case{"not riding", at(0, 0), 0, NOT_RIDING},
             Case{"no position", nullptr, 0, BAD_POSITION},
             Case{"two numbers", Variant::array({near.x, ground}), 0, BAD_POSITION},
             Case{"a text", "here", 0, BAD_POSITION},
             Case{"not finite", Variant::array({nan, ground, near.z}), 0, NOT_CLEAR},
             Case{"not a number", Variant::array({near.x, "up", near.z}), 0, NOT_CLEAR},
             Case{"0.8 m above the ground", at(0, 0.8), 0, NOT_CLEAR},
             Case{"0.8 m below the ground", at(0, -0.8), 0, NOT_CLEAR},
             Case{"too far from the player", at(4.5, 0), 0, NOT_CLEAR},
             Case{"inside a building's margin", at(10.0 - edge + 0.05, 0), 10.0 - edge, BUILT_OVER},
             Case{"just past the margin", at(10.0 - edge - 0.05, 0), 10.0 - edge, ""},
             Case{"by another era's building", at(-10.0, 0), -10.0, ""},
             Case{"a free point", at(0, 0.3), 0, ""},
         }) {
        SCOPED_TRACE(c.name);
        // A successful dismount clears the mount, so riding is set up again for each case.
        account(A)["v26_mount_id"] = std::string(c.name) == "not riding" ? "" : "medieval_bay";
        // The stored position is reset to a place no case asks for, so the check after a success
        // proves that this request wrote it.
        account(A)["position"] = Variant::array({0.0, 0.0, 0.0});
        stand(A, near + glm::dvec3(c.standing_dx, 0.0, 0.0));
        Variant data = Variant::object();
        if (!c.pos.is_null()) {
            data["pos"] = c.pos;
        }
        EXPECT_EQ(ask(A, "v26_dismount", data), c.reply);
        // A refused dismount must leave the rider mounted. The id may be empty only after a
        // success or where nobody was riding to begin with.
        EXPECT_EQ(engine::text_field(account(A), "v26_mount_id").empty(), c.reply.empty() || c.reply == NOT_RIDING);
        if (c.reply.empty()) {
            // The point is stored as sent: the free point 0.3 above the ground is not pulled down
            // to the surface.
            EXPECT_EQ(account(A)["position"], c.pos);
        }
    }
}

// The bay is free and within reach, so the map alone causes the first refusal. A is not riding
// either, yet the dismount gets the map reply, so the map is checked before the rider.
TEST_F(MountRulesTest, MountsAreOnlyOnTheWorldMap) {
    account(A)["v32_map"] = "nexus";
    EXPECT_EQ(mount(A), WRONG_MAP);
    EXPECT_EQ(ask(A, "v26_dismount", {{"pos", Variant::array({0, 0, 0})}}), WRONG_MAP);
}

TEST_F(MountRulesTest, TheProfileCarriesEveryMountsPlaceAndItsRiders) {
    const Variant snapshot = QNV26Mounts::snapshot();
    // The places were cleared in the setup, so the snapshot must fall back to the starting place
    // for mounts that have not moved.
    EXPECT_EQ(snapshot.size(), QNV26Mounts::spawns().size());
    EXPECT_EQ(snapshot["medieval_bay"], Variant::array({BAY.x, BAY.y, BAY.z}));
    // A ridden mount moves under its rider's pose.
    ASSERT_EQ(mount(A), "");
    // The pose is the rider's, so the mount ends up 1.30 lower, at 4.0 - 1.30 = 2.70. This undoes
    // the lift added on mounting.
    world->record_pose(A, {5.0, 4.0, -3.0});
    EXPECT_EQ(QNV26Mounts::snapshot()["medieval_bay"], Variant::array({5.0, 4.0 - 1.30, -3.0}));
    EXPECT_EQ(QNV26Mounts::owners(tree.get()), (Variant{{"medieval_bay", A}}));
    // The account still names the bay as its mount; only the connection is gone. Owners must be
    // worked out from connected players, or a rider who left would keep the mount taken.
    network->players.erase(A);
    EXPECT_EQ(QNV26Mounts::owners(tree.get()), Variant::object()) << "only connected riders own a mount";
}

} // namespace
