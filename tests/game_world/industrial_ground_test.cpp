// The Industrial era's ground and kept-free areas as the client and the dedicated server each compute them:
// the same heights (the server once stood the town's spawns at 0) and the same reserve.
#include <gtest/gtest.h>

#include "game/quests/v18_content.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"

namespace {

// Two tables of places run through the terrain heights and the reserve. The first asks for each
// height twice, from a terrain state built with false for the client and one built with true for
// the server; the second passes a point and an era number and expects a yes or a no.
struct Place {
    const char* name;
    double x, z, height;
};

} // namespace

TEST(IndustrialGround, ClientAndServerStandTheEraOnTheSameGround) {
    const Place places[] = {
        {"the town centre", 0, -25, 1.4},
        {"the Engineer", -8, 2, 1.4},
        {"the rift to the Present", 13, -12, 1.4},
        {"the station stop", 0, 86, 1.4},
        {"the harbour basin", 65, 256, -4.2},
        {"the aerodrome", -224, -208, 1.4},
        {"the Seine's bed", 171, -150, -2.2},
        {"the Seine's bank", 179.5, -150, -0.4},
        {"Paris", 181, -150, 1.4},
        {"the liner basin", -200, 260, -6.0},
        {"the far cliff", 0, -314, 11.62657},
    };
    QNTerrainState client(5, false);
    QNTerrainState server(5, true);
    for (const Place& p : places) {
        const double solo = QNTerrain::height_at(client, p.x, p.z);
        // The client is held to the table within 1e-4, and the server is compared with the
        // client's computed height and not with the table, so the two may not drift apart even
        // inside that margin.
        EXPECT_NEAR(solo, p.height, 1e-4) << p.name;
        EXPECT_DOUBLE_EQ(QNTerrain::height_at(server, p.x, p.z), solo) << p.name;
    }
}

TEST(IndustrialGround, TheEraWideReserveHoldsTheTownAndItsLandmarks) {
    const struct {
        const char* name;
        double x, z;
        int era;
        bool kept;
    } cases[] = {
        {"the rail loop", 170, 110, 5, true},
        {"the station stop", 0, 86, 5, true},
        {"just outside the town centre", 0, 60, 5, false},
        {"the aerodrome", -224, -208, 5, true},
        {"the laboratory", 200, 28, 5, true},
        {"the aerodrome's place in the Medieval era", -224, -208, 1, false},
        {"the castle", -144, -178, 1, true},
    };
    // The aerodrome's point is kept in era 5 and free in era 1, so the answer must depend on the
    // era passed as well as on the point.
    for (const auto& c : cases) {
        EXPECT_EQ(QNV18Content::reserved({c.x, 0.0, c.z}, c.era), c.kept) << c.name;
    }
}
