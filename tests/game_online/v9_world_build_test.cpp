// The shared world's kinds on the server: what each accepts, what it refuses and that a refusal changes nothing.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online/v9_world.h"
#include "game/quests/v34_progress.h"
#include "game/world/terrain_state.h"
#include "game/world/v16_building.h"
#include "game/world/v18_catalog.h"
#include "tests/game_online/mutate_host.h"

namespace {

using engine::Variant;
using testing_env::ALICE;
using testing_env::BOB;

// On a refusal mutate answers with one of these texts, on success with an empty string. The tests
// compare the whole answer, so a changed word or diacritic in the server's message fails them.
// Several rules share PLACE_REFUSED, so a case for one of them has to keep the others met.
const std::string INVALID_BUILD = "Construcție invalidă sau limită atinsă.";
const std::string INVALID_PLACE_ERA = "Epocă sau poziție invalidă.";
const std::string INVALID_ROOF = "Contur invalid pentru acoperiș.";
const std::string PLACE_REFUSED = "Loc ocupat, pantă prea mare sau prea departe.";
const std::string SERVER_SHORT = "Resurse insuficiente pe server.";
const std::string GONE = "Construcția nu mai există.";
const std::string COME_CLOSER = "Apropie-te de construcție.";
const std::string NO_DOOR = "Construcția nu are ușă.";
const std::string OWNER_ONLY = "Doar proprietarul poate demonta.";
const std::string REPAIR_REFUSED = "Reparare: 4 lemn, 3 piatră și o construcție deteriorată.";
const std::string NOT_STORAGE = "Acesta nu este un depozit.";
const std::string BAD_COUNT = "Cantitate invalidă.";
const std::string STORAGE_FULL = "Resurse insuficiente sau depozit plin.";
const std::string NO_RESERVE = "Apropie-te de o rezervă online marcată.";
const std::string RESERVE_TAKEN = "Rezerva a fost deja colectată; se reface în 5 minute.";

// The era of the requests, of the placed rows and of the player unless a case says otherwise; ERA
// + 1 serves as the wrong one.
constexpr int64_t ERA = 1;

// The cases' lambdas change the fixture, so its parts are public.
class SharedWorldTest : public testing_env::MutateTest {
public:
    using MutateTest::account;
    using MutateTest::world;
    // Filled by SetUp. Requests and placed rows use the same point, so place() puts a building
    // exactly where build_data() asks for one.
    glm::dvec3 spot{0.0};

    // Runs once from the test framework and again for each row of the two tables below, which
    // brings the era, the seq and the inventory back to known values. The seq of 4 is why a new
    // building's name ends in _5.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MutateTest::SetUp());
        account["era"] = ERA;
        account["seq"] = 4;
        account["inventory"] = Variant{{"wood", 500}, {"stone", 500}, {"metal", 50}};
        // The defaults every request puts in first, so that what a rule changes is all that differs.
        QNV34Progress::ensure(account);
        // The player is put on the spot itself, so reach is met from the start and a case that
        // tests distance has to move the player away.
        spot = free_spot();
        stand(spot);
    }
    // Moves the player, then writes the era into its row in the network's player list, since a
    // player in the wrong era is refused however near it stands. Leaving out the second argument
    // brings the player back to ERA.
    void stand(const glm::dvec3& at, int64_t era = ERA) {
        stand_at(at);
        tree->find<V7Network>()->players[PEER]["era"] = era;
    }
    // A ground point of the era where a wall may stand.
    glm::dvec3 free_spot() {
        // Tries a grid of 20 by 20 points, 7 m apart, row by row: i = 0 gives (40, -60), i = 19
        // gives (173, -60) and i = 20 starts the next row at (40, -53). The first point that
        // passes is taken.
        for (int i = 0; i < 400; ++i) {
            const double x = 40.0 + 7.0 * (i % 20);
            const double z = -60.0 + 7.0 * (i / 20);
            // The height is read from the ground at x and z, so the wall that is tried rests on
            // the terrain.
            const glm::dvec3 p(QNV18Catalog::ground(tree.get(), ERA, x, z));
            const Variant row{{"id", "wall"}, {"era", ERA}, {"pos", Variant::array({p.x, p.y, p.z})}, {"rotation", 0}};
            // The last argument is an empty object, so no row of world->structures takes part in
            // the search.
            if (QNV18Catalog::place_ok(tree->service<QNTerrainState>(), row, Variant::object())) {
                return p;
            }
        }
        // A non-fatal failure, because the fatal macros cannot be used in a function that returns
        // a value. The test goes on from the origin but is already marked as failed.
        ADD_FAILURE() << "no free ground in era " << ERA;
        return glm::dvec3(0.0);
    }
    Variant pos(const glm::dvec3& offset = glm::dvec3(0.0)) const {
        return Variant::array({spot.x + offset.x, spot.y + offset.y, spot.z + offset.z});
    }
    // With the id of a wall this request is accepted as it stands; the bad cases each start from
    // it and spoil one thing.
    Variant build_data(const std::string& id) const {
        return Variant{{"id", id}, {"era", ERA}, {"pos", pos()}, {"rotation", 0}};
    }
    // What the kinds may pay from or give to; the gates before them normalise the rest of the account.
    Variant possessions() const {
        // Builds a new value at each call, so what was taken before a request stays as it was
        // while the account changes, and the two can be compared whole.
        return Variant{{"inventory", engine::field(account, "inventory")}, {"coins", engine::field(account, "coins")}};
    }
    int64_t held(const std::string& item) const { return engine::int_field(account["inventory"], item); }
    // A placed row of a building of this owner at the spot.
    Variant& place(const std::string& uid, const std::string& id, const std::string& owner = ALICE) {
        // Written straight into the ledger's rows, with no check and no payment. The uid is both
        // key and field, and a row already under it is replaced. hp equals max_hp, so a case that
        // needs damage has to lower hp itself.
        world->structures[uid] = Variant{{"uid", uid},
                                         {"id", id},
                                         {"era", ERA},
                                         {"pos", pos()},
                                         {"rotation", 0},
                                         {"cost", Variant{{"wood", 8}}},
                                         {"owner", owner},
                                         {"hp", 300.0},
                                         {"max_hp", 300.0},
                                         {"open", false},
                                         {"storage", Variant::object()}};
        // The reference leads to the stored row, so a case can edit it in place, as place("w1",
        // "wall")["hp"] = 120.0 does.
        return world->structures[uid];
    }
};

// A house of 12 x 6 foundation cells centred on the spot, walled all round at the floor's surface; the full roof
// over it stands 2.6 m above that surface.
struct House {
    // At 3 m a cell the house is 36 m by 18 m, and the roof over it has 72 cells.
    static constexpr int WIDTH = 12;
    static constexpr int LENGTH = 6;
    static constexpr double CELL = 3.0;
    glm::dvec3 centre{0.0};

    // Walls and roof are measured from the foundation's upper surface, not from the ground, so
    // their heights follow a change of the foundation's thickness.
    double level() const { return centre.y + QNV16Building::top("foundation"); }
    glm::dvec3 cell(int i, int j) const {
        // With even counts the centre falls between cells: cell (0, 0) lies at (-16.5, -7.5) from
        // it and cell (11, 5) at (16.5, 7.5). The division has to be by 2.0, as a whole-number
        // division would give 5 instead of 5.5 and shift the house by 1.5 m in x.
        return centre + glm::dvec3((i - (WIDTH - 1) / 2.0) * CELL, 0.0, (j - (LENGTH - 1) / 2.0) * CELL);
    }
    // Walls along the north and south edges face z; those along the west and east edges are turned.
    std::vector<Variant> rows() const {
        std::vector<Variant> out;
        const auto add = [&](const std::string& id, const glm::dvec3& p, int rotation) {
            // The number is the count of rows so far over both kinds, so no two uids are equal:
            // foundation_0 to foundation_71, then wall_72 to wall_107. A repeated uid would
            // overwrite a row once the house is put into the ledger.
            out.push_back(Variant{{"uid", id + "_" + std::to_string(out.size())},
                                  {"id", id},
                                  {"era", ERA},
                                  {"pos", Variant::array({p.x, p.y, p.z})},
                                  {"rotation", rotation}});
        };
        for (int i = 0; i < WIDTH; ++i) {
            for (int j = 0; j < LENGTH; ++j) {
                add("foundation", cell(i, j), 0);
            }
        }
        // The walls stand on the outer edge of the border cells, half a cell beyond their centres:
        // at x = -18 and 18 and at z = -9 and 9 from the middle of the house.
        const double half = CELL / 2.0;
        for (int i = 0; i < WIDTH; ++i) {
            const glm::dvec3 c = cell(i, 0);
            add("wall", {c.x, level(), c.z - half}, 0);
            add("wall", {c.x, level(), cell(i, LENGTH - 1).z + half}, 0);
        }
        for (int j = 0; j < LENGTH; ++j) {
            const glm::dvec3 c = cell(0, j);
            add("wall", {c.x - half, level(), c.z}, 1);
            add("wall", {cell(WIDTH - 1, j).x + half, level(), c.z}, 1);
        }
        return out;
    }
    Variant roof_data() const {
        // The roof is a single row placed by its centre, with its outline given in cells, so width
        // and length must match the foundations for its edges to lie over the walls.
        return Variant{
            {"id", "roof_full"}, {"era", ERA},     {"pos", Variant::array({centre.x, level() + 2.6, centre.z})},
            {"rotation", 0},     {"width", WIDTH}, {"length", LENGTH}};
    }
};

TEST_F(SharedWorldTest, AFullRoofOnAWalledHouseIsAcceptedAndCostsItsCells) {
    const House house{spot};
    // Empties the ledger's structures first, then adds the rows that keep lets through, so nothing
    // of an earlier house or roof is left when the next attempt is made.
    const auto raise = [&](const std::function<bool(const Variant&)>& keep) {
        world->structures = Variant::object();
        for (const Variant& row : house.rows()) {
            if (keep(row)) {
                world->structures[row["uid"].get<std::string>()] = row;
            }
        }
    };
    // The two walls that meet at the first cell's corner.
    const auto corner = [&](const Variant& row) {
        const glm::dvec3 p(QNV18Catalog::vector(row["pos"]));
        const glm::dvec3 c = house.cell(0, 0);
        // Both walls of cell (0, 0) are 1.5 m from its centre, while the next wall along is 3 m
        // across and 1.5 m out, about 3.35 m away. A limit of 2 m therefore takes exactly two. The
        // foundation at the centre itself is kept out by its id.
        return row["id"] == "wall" && std::hypot(p.x - c.x, p.z - c.z) < 2.0;
    };

    // Without the walls at one corner nothing carries that corner of the roof.
    raise([&](const Variant& row) { return !corner(row); });
    const Variant before = possessions();
    // 34 of the 36 walls and all the foundations are standing, so one open corner is enough for a
    // refusal.
    EXPECT_EQ(mutate("build", house.roof_data()), PLACE_REFUSED);
    EXPECT_EQ(possessions(), before);

    raise([](const Variant&) { return true; });
    const size_t standing = world->structures.size();
    // The same request as the refused one, with the same player and the same stock; only the two
    // corner walls have been added.
    ASSERT_EQ(mutate("build", house.roof_data()), "");
    ASSERT_EQ(world->structures.size(), standing + 1);
    // The name joins v18_, the first 16 characters of the owner's id and the request's number. It
    // still ends in 5 although a refused request came before it, so the refusal did not use up the
    // number.
    const Variant& roof = world->structures["v18_" + ALICE.substr(0, 16) + "_5"];
    EXPECT_EQ(roof["id"], "roof_full");
    EXPECT_EQ(roof["width"], 12);
    EXPECT_EQ(roof["length"], 6);
    // 72 cells at 4 wood and 1 stone each make 288 wood and 72 stone.
    EXPECT_EQ(roof["cost"], (Variant{{"wood", 288}, {"stone", 72}}));
    EXPECT_EQ(held("wood"), 500 - 288);
    EXPECT_EQ(held("stone"), 500 - 72);
}

// One row of the table of bad builds. change may spoil the request, the account, the ledger or the
// player's position; refusal is the exact text expected for it.
struct BuildCase {
    const char* name;
    std::function<void(Variant& data, SharedWorldTest& t)> change;
    std::string refusal;
};

TEST_F(SharedWorldTest, ABuildIsPlacedPaidAndNamedByItsOwnerAndRequest) {
    ASSERT_EQ(mutate("build", build_data("wall")), "");
    const std::string uid = "v18_" + ALICE.substr(0, 16) + "_5";
    ASSERT_TRUE(world->structures.contains(uid));
    const Variant& row = world->structures[uid];
    EXPECT_EQ(row["owner"], ALICE);
    // The cost is kept in the row because a later remove pays back from there.
    EXPECT_EQ(row["cost"], (Variant{{"wood", 8}}));
    EXPECT_EQ(row["hp"], 300.0);
    EXPECT_EQ(row["max_hp"], 300.0);
    EXPECT_EQ(row["v29_height"], true);
    EXPECT_EQ(row["open"], false);
    // 500 wood at the start less the 8 of the cost.
    EXPECT_EQ(held("wood"), 492);
}

TEST_F(SharedWorldTest, EveryBadBuildIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<BuildCase> cases{
        {"unknown recipe", [](Variant& d, SharedWorldTest&) { d["id"] = "moon_base"; }, INVALID_BUILD},
        {"pos of two",
         [](Variant& d, SharedWorldTest&) {
             // The position is judged in two steps with two answers. A value that is not an array
             // of three is an invalid build; an array of three whose entries are not finite
             // numbers gets the text about era and position instead, as two later cases show.
             d["pos"] = Variant::array({1.0, 2.0});
         },
         INVALID_BUILD},
        {"pos a text", [](Variant& d, SharedWorldTest&) { d["pos"] = "here"; }, INVALID_BUILD},
        {"rotation 4", [](Variant& d, SharedWorldTest&) { d["rotation"] = 4; }, INVALID_BUILD},
        {"rotation -1", [](Variant& d, SharedWorldTest&) { d["rotation"] = -1; }, INVALID_BUILD},
        {"rotation 1.5", [](Variant& d, SharedWorldTest&) { d["rotation"] = 1.5; }, INVALID_BUILD},
        {"rotation a text", [](Variant& d, SharedWorldTest&) { d["rotation"] = "1"; }, INVALID_BUILD},
        {"the 241st building in an empty era",
         [](Variant&, SharedWorldTest& t) {
             // The rows are of era 5 and the request is for era 1, so the limit counts the
             // buildings of all eras together. They need no position or owner, since their number
             // alone brings the refusal.
             for (int i = 0; i < 240; ++i) {
                 t.world->structures["other_" + std::to_string(i)] = Variant{{"era", 5}, {"id", "wall"}};
             }
         },
         INVALID_BUILD},
        {"pos not finite", [nan](Variant& d, SharedWorldTest&) { d["pos"][1] = nan; }, INVALID_PLACE_ERA},
        {"pos of texts", [](Variant& d, SharedWorldTest&) { d["pos"][0] = "1"; }, INVALID_PLACE_ERA},
        {"another era", [](Variant& d, SharedWorldTest&) { d["era"] = ERA + 1; }, INVALID_PLACE_ERA},
        {"no era", [](Variant& d, SharedWorldTest&) { d.erase("era"); }, INVALID_PLACE_ERA},
        {"a recipe of other eras", [](Variant& d, SharedWorldTest&) { d["id"] = "fridge"; }, INVALID_PLACE_ERA},
        {"roof 9 x 9",
         [](Variant& d, SharedWorldTest&) {
             // Neither side is longer than the 12 cells accepted as a width for the full roof, but
             // 81 cells is more than the 72 of that roof.
             d["id"] = "roof_full";
             d["width"] = 9;
             d["length"] = 9;
         },
         INVALID_ROOF},
        {"roof 13 x 1",
         [](Variant& d, SharedWorldTest&) {
             // Only 13 cells in all, so it is the side of 13 that is refused here and not the
             // area.
             d["id"] = "roof_full";
             d["width"] = 13;
             d["length"] = 1;
         },
         INVALID_ROOF},
        {"roof of width 0",
         [](Variant& d, SharedWorldTest&) {
             d["id"] = "roof_full";
             d["width"] = 0;
             d["length"] = 4;
         },
         INVALID_ROOF},
        {"roof without an outline", [](Variant& d, SharedWorldTest&) { d["id"] = "roof_full"; }, INVALID_ROOF},
        {"roof 12 x 6 without walls under it",
         [](Variant& d, SharedWorldTest&) {
             // This outline is an accepted one, so the request gets past the outline rule and
             // fails on the place: there are no walls to carry it.
             d["id"] = "roof_full";
             d["width"] = 12;
             d["length"] = 6;
         },
         PLACE_REFUSED},
        {"too far", [](Variant&, SharedWorldTest& t) { t.stand(t.spot + glm::dvec3(9.5, 0.0, 0.0)); }, PLACE_REFUSED},
        {"standing in another era", [](Variant&, SharedWorldTest& t) { t.stand(t.spot, ERA + 1); }, PLACE_REFUSED},
        {"on an occupied place", [](Variant&, SharedWorldTest& t) { t.place("taken", "wall"); }, PLACE_REFUSED},
        {"high in the air, the player beside it",
         [](Variant& d, SharedWorldTest& t) {
             // The player is lifted by the same 60 m as the wall. Left on the ground it would be
             // out of reach, and the case would no longer show that a wall without support is
             // refused.
             d["pos"][1] = d["pos"][1].get<double>() + 60.0;
             t.stand(t.spot + glm::dvec3(0.0, 60.0, 0.0));
         },
         PLACE_REFUSED},
        {"not affordable", [](Variant&, SharedWorldTest& t) { t.account["inventory"]["wood"] = 7; }, SERVER_SHORT},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for each case; otherwise the 7 wood or the changed position of one case
        // would decide the next.
        SetUp();
        Variant data = build_data("wall");
        c.change(data, *this);
        // Both copies are taken after the case has made its changes, so the comparison sees only
        // what the request did.
        const Variant account_before = possessions();
        const Variant structures_before = world->structures;
        EXPECT_EQ(mutate("build", data), c.refusal);
        EXPECT_EQ(possessions(), account_before);
        EXPECT_EQ(world->structures, structures_before);
    }
}

// One request of any kind with its preparation and its outcome. An empty refusal means success,
// and check is then run to look at the result.
struct KindCase {
    const char* name;
    std::function<void(SharedWorldTest& t)> setup;
    std::string kind;
    Variant data;
    std::string refusal;
    // Does nothing unless a case supplies it. Refused cases need none, because the loop itself
    // compares the state before and after.
    std::function<void(SharedWorldTest& t)> check = [](SharedWorldTest&) {};
};

TEST_F(SharedWorldTest, TheBuildingKindsCheckReachOwnershipAndAmounts) {
    const auto chest = [](SharedWorldTest& t) { t.place("c1", "chest"); };
    const std::vector<KindCase> cases{
        {"remove by its owner",
         [](SharedWorldTest& t) {
             Variant& row = t.place("w1", "wall");
             // Coins in the cost go back to the account's coins, not into the inventory.
             row["cost"] = Variant{{"wood", 8}, {"coins", 30}};
             // The stored goods return to the owner along with the cost. 500 stone and 9990 more
             // would be 10490, which stops at 9999; herb starts at 0 and ends at 4.
             row["storage"] = Variant{{"stone", 9990}, {"herb", 4}};
         },
         "remove", Variant{{"uid", "w1"}}, "",
         [](SharedWorldTest& t) {
             EXPECT_FALSE(t.world->structures.contains("w1"));
             EXPECT_EQ(t.held("wood"), 508);
             EXPECT_EQ(t.held("stone"), 9999) << "capped";
             EXPECT_EQ(t.held("herb"), 4);
             EXPECT_EQ(engine::int_field(t.account, "coins"), 30);
         }},
        {"remove by another", [](SharedWorldTest& t) { t.place("w1", "wall", BOB); }, "remove", Variant{{"uid", "w1"}},
         OWNER_ONLY},
        {"remove of a row without owner", [](SharedWorldTest& t) { t.place("w1", "wall").erase("owner"); }, "remove",
         Variant{{"uid", "w1"}}, OWNER_ONLY},
        {"remove of a gone building", {}, "remove", Variant{{"uid", "w1"}}, GONE},
        {"remove from afar",
         [](SharedWorldTest& t) {
             // The player owns this wall, so distance is the only reason left for the refusal.
             t.place("w1", "wall");
             t.stand(t.spot + glm::dvec3(7.5, 0.0, 0.0));
         },
         "remove", Variant{{"uid", "w1"}}, COME_CLOSER},
        {"door opens through its leaf", [](SharedWorldTest& t) { t.place("d1", "door", BOB); }, "door",
         Variant{{"uid", "d1_door"}, {"open", true}}, "",
         [](SharedWorldTest& t) { EXPECT_EQ(t.world->structures["d1"]["open"], true); }},
        {"door closes when not said", [](SharedWorldTest& t) { t.place("h1", "lodge")["open"] = true; }, "door",
         Variant{{"uid", "h1"}}, "", [](SharedWorldTest& t) { EXPECT_EQ(t.world->structures["h1"]["open"], false); }},
        {"door of a wall", [](SharedWorldTest& t) { t.place("w1", "wall"); }, "door", Variant{{"uid", "w1"}}, NO_DOOR},
        {"repair", [](SharedWorldTest& t) { t.place("w1", "wall")["hp"] = 120.0; }, "repair", Variant{{"uid", "w1"}},
         "",
         [](SharedWorldTest& t) {
             // Repair goes to full strength in one request, from 120 to 300, for 4 wood and 3
             // stone whatever the damage.
             EXPECT_EQ(t.world->structures["w1"]["hp"], 300.0);
             EXPECT_EQ(t.held("wood"), 496);
             EXPECT_EQ(t.held("stone"), 497);
         }},
        {"repair as a siege master",
         [](SharedWorldTest& t) {
             t.place("w1", "wall")["hp"] = 120.0;
             // The skill takes one off each material: 3 wood and 2 stone are paid instead of 4 and
             // 3.
             t.account["skills"] = Variant::array({"siege_master"});
         },
         "repair", Variant{{"uid", "w1"}}, "",
         [](SharedWorldTest& t) {
             EXPECT_EQ(t.held("wood"), 497);
             EXPECT_EQ(t.held("stone"), 498);
         }},
        {"repair of a whole building", [](SharedWorldTest& t) { t.place("w1", "wall"); }, "repair",
         Variant{{"uid", "w1"}}, REPAIR_REFUSED},
        {"repair without wood",
         [](SharedWorldTest& t) {
             // The wall is plainly damaged and stone is plentiful, so the 3 wood against the 4
             // needed decides.
             t.place("w1", "wall")["hp"] = 1.0;
             t.account["inventory"]["wood"] = 3;
         },
         "repair", Variant{{"uid", "w1"}}, REPAIR_REFUSED},
        {"deposit", chest, "storage", Variant{{"uid", "c1"}, {"item", "wood"}, {"count", 100}}, "",
         [](SharedWorldTest& t) {
             // The request has no deposit field, and a missing one means putting in; taking out
             // has to be asked for with deposit set to false.
             EXPECT_EQ(t.held("wood"), 400);
             EXPECT_EQ(t.world->structures["c1"]["storage"]["wood"], 100);
         }},
        {"take out",
         [](SharedWorldTest& t) {
             t.place("c1", "fridge")["storage"] = Variant{{"food", 5}};
         },
         "storage", Variant{{"uid", "c1"}, {"item", "food"}, {"count", 5}, {"deposit", false}}, "",
         [](SharedWorldTest& t) {
             EXPECT_EQ(t.held("food"), 5);
             // An item taken out to the last piece stays in the storage with a count of 0.
             EXPECT_EQ(t.world->structures["c1"]["storage"]["food"], 0);
         }},
        {"storage of a wall", [](SharedWorldTest& t) { t.place("w1", "wall"); }, "storage",
         Variant{{"uid", "w1"}, {"item", "wood"}, {"count", 1}}, NOT_STORAGE},
        {"count 0", chest, "storage", Variant{{"uid", "c1"}, {"item", "wood"}, {"count", 0}}, BAD_COUNT},
        {"count 1001", chest, "storage", Variant{{"uid", "c1"}, {"item", "wood"}, {"count", 1001}}, BAD_COUNT},
        {"no count", chest, "storage", Variant{{"uid", "c1"}, {"item", "wood"}}, BAD_COUNT},
        {"unknown item", chest, "storage", Variant{{"uid", "c1"}, {"item", "unobtainium"}, {"count", 1}}, BAD_COUNT},
        {"more than held", chest, "storage", Variant{{"uid", "c1"}, {"item", "metal"}, {"count", 51}}, STORAGE_FULL},
        {"storage over 9999",
         [](SharedWorldTest& t) {
             // 9950 and 50 make 10000, one above the limit. The player holds 500 wood, so the
             // storage is what refuses, and it refuses the whole amount instead of taking the 49
             // that would fit.
             t.place("c1", "chest")["storage"] = Variant{{"wood", 9950}};
         },
         "storage", Variant{{"uid", "c1"}, {"item", "wood"}, {"count", 50}}, STORAGE_FULL},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A case may leave setup empty, and calling an empty std::function throws.
        if (c.setup) {
            c.setup(*this);
        }
        // Taken after the setup, so the rows and amounts it prepared count as the state that a
        // refusal must leave alone.
        const Variant account_before = possessions();
        const Variant structures_before = world->structures;
        EXPECT_EQ(mutate(c.kind, c.data), c.refusal);
        if (c.refusal.empty()) {
            c.check(*this);
        } else {
            EXPECT_EQ(possessions(), account_before);
            EXPECT_EQ(world->structures, structures_before);
        }
    }
}

TEST_F(SharedWorldTest, AReserveRegrowsAfterFiveMinutesAndFollowsTheBooster) {
    const Variant& reserves = QNV18Catalog::resources(ERA);
    ASSERT_FALSE(reserves.empty());
    // The first reserve of the era serves as the sample. Its item, amount and position are read
    // from the catalogue, so the test holds when those numbers are tuned.
    const Variant reserve = reserves.begin().value();
    const std::string id = engine::text_field(reserve, "id");
    const std::string item = engine::text_field(reserve, "item");
    const int64_t amount = engine::int_field(reserve, "amount");
    const glm::dvec3 at(QNV18Catalog::vector(reserve["pos"]));

    // 5 m is out of reach, while the 4 m used further down is within it, so the limit lies between
    // the two.
    stand(at + glm::dvec3(5.0, 0.0, 0.0));
    EXPECT_EQ(mutate("gather", Variant{{"id", id}}), NO_RESERVE) << "out of reach";
    // The player stands right on the reserve, which leaves the era as the only reason. The next
    // call of stand puts the era back.
    stand(at, ERA + 1);
    EXPECT_EQ(mutate("gather", Variant{{"id", id}}), NO_RESERVE) << "another era";
    stand(at + glm::dvec3(4.0, 0.0, 0.0));
    EXPECT_EQ(mutate("gather", Variant{{"id", "v18_supply_9_0_0"}}), NO_RESERVE) << "no such reserve";

    const int64_t before = held(item);
    // Read before the request and cut to whole seconds, the unit in which the ledger keeps the
    // time.
    const int64_t t = clock->unix_time_ms() / 1000;
    ASSERT_EQ(mutate("gather", Variant{{"id", id}}), "");
    EXPECT_EQ(held(item), before + amount);
    // What is stored is the moment the reserve is back, not the moment it was taken.
    EXPECT_EQ(engine::int_field(world->gathered, id), t + 300);

    // One second short of the five minutes, so the reserve is still refused and the stock stays
    // the same.
    clock->advance_usec(299'000'000);
    EXPECT_EQ(mutate("gather", Variant{{"id", id}}), RESERVE_TAKEN);
    EXPECT_EQ(held(item), before + amount);

    // This completes 300 seconds, and the request at exactly that moment is accepted: the bound
    // belongs to the open side.
    clock->advance_usec(1'000'000);
    // A value of 0.5 adds half to the amount. It runs for 600 seconds from now, so it is still in
    // force when the reserve is taken.
    account["v68_boosters"] = Variant{
        {"resource", Variant{{"value", 0.5}, {"until", static_cast<double>(clock->unix_time_ms()) / 1000.0 + 600.0}}}};
    ASSERT_EQ(mutate("gather", Variant{{"id", id}}), "");
    // The first gathering was without the booster and the second with it. The boosted part is
    // rounded, not cut: an amount of 5 would give 7.5 and count as 8.
    EXPECT_EQ(held(item), before + amount + std::llround(amount * 1.5));
}

} // namespace
