// The shared vehicle rows' reader: wire arrays of six to eight values and dictionaries, with the free seats and
// the local stamp filled in, and every malformed row read as nothing; the broadcast's rows kept as dictionaries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/online/v33_social_standin.h"
#include "game/online/v33_vehicle_state.h"

namespace {

using engine::Variant;
using QNV33VehicleState::Record;

// Pushes hand-written vehicle rows through the reader and compares the resulting records, then
// sends a whole broadcast through the social state that stores rows by vehicle name. A row is read
// as a unit: one bad required value loses the row, while a bad passenger or a fractional owner
// only falls back to 0. NOW stands for the receiver's clock and must show up as the stamp exactly
// when the row brings none.
constexpr int64_t NOW = 987654;

// Builds one wire row. A nested array counts as a single value, so a list of passengers is the
// seventh element however many seats it names.
Variant row(std::vector<Variant> values) {
    Variant out = Variant::array();
    for (Variant& v : values) {
        out.push_back(std::move(v));
    }
    return out;
}

TEST(VehicleStateRow, WellShapedRowsReadWithTheirDefaults) {
    struct Case {
        const char* name;
        Variant row;
        std::array<int, 3> passengers;
        int64_t stamp;
        int owner;
    };
    // The order on the wire is x, y, z, yaw, owner, wheelie, passengers, stamp; the reader goes by
    // position, so a value moved here changes its meaning.
    const Variant full = row({1.0, 2.0, 3.0, 0.5, 7, 1700000000.5, Variant::array({0, 9, 4}), 1234});
    // Seats keep their index: {"9", -3, 2} reads as {0, 0, 2}, with the 2 still in the third seat.
    // The dictionary case is first read with a clock of 0, but its stamp 1234 travels in the row,
    // so neither 0 nor NOW may appear.
    const std::vector<Case> cases = {
        {"eight values", full, {0, 9, 4}, 1234, 7},
        {"six values: free seats, the local clock", row({1.0, 2.0, 3.0, 0.5, 7, 1700000000.5}), {0, 0, 0}, NOW, 7},
        {"seven values: the local clock",
         row({1.0, 2.0, 3.0, 0.5, 7, 1700000000.5, Variant::array({5})}),
         {5, 0, 0},
         NOW,
         7},
        {"a dictionary", QNV33VehicleState::to_dictionary(*QNV33VehicleState::read(full, 0)), {0, 9, 4}, 1234, 7},
        {"an owner that is no peer id reads as nobody", row({1.0, 2.0, 3.0, 0.5, 7.5, 0.0}), {0, 0, 0}, NOW, 0},
        {"a passenger that is text is a free seat",
         row({1.0, 2.0, 3.0, 0.5, 7, 0.0, Variant::array({"9", -3, 2}), 5}),
         {0, 0, 2},
         5,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Record> r = QNV33VehicleState::read(c.row, NOW);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->p, glm::dvec3(1.0, 2.0, 3.0));
        EXPECT_DOUBLE_EQ(r->yaw, 0.5);
        EXPECT_EQ(r->owner, c.owner);
        EXPECT_EQ(r->passengers, c.passengers);
        EXPECT_EQ(r->stamp, c.stamp);
    }
}

TEST(VehicleStateRow, MalformedRowsReadAsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Variant row;
    };
    // The owner's type decides how much is lost: 7.5 is a number and reads as nobody, but the text
    // "7" rejects the row. 1e300 is finite as a double and is refused because it does not fit a
    // float.
    const std::vector<Case> cases = {
        {"null", Variant()},
        {"a number", Variant(4)},
        {"text", Variant("1,2,3,0,0,0")},
        {"five values", row({1.0, 2.0, 3.0, 0.5, 7})},
        {"an empty array", Variant::array()},
        {"a coordinate as text", row({"1", 2.0, 3.0, 0.5, 7, 0.0})},
        {"a NaN coordinate", row({nan, 2.0, 3.0, 0.5, 7, 0.0})},
        {"an infinite yaw", row({1.0, 2.0, 3.0, inf, 7, 0.0})},
        {"beyond a float", row({1e300, 2.0, 3.0, 0.5, 7, 0.0})},
        {"an owner as text", row({1.0, 2.0, 3.0, 0.5, "7", 0.0})},
        {"a wheelie as a bool", row({1.0, 2.0, 3.0, 0.5, 7, true})},
        {"a stamp as text", row({1.0, 2.0, 3.0, 0.5, 7, 0.0, Variant::array({0, 0, 0}), "5"})},
        {"a dictionary without a position", Variant{{"yaw", 0.0}, {"owner", 0}, {"wheelie", 0.0}}},
        {"a dictionary with a short position",
         Variant{{"p", Variant::array({1.0, 2.0})}, {"yaw", 0.0}, {"owner", 0}, {"wheelie", 0.0}}},
        {"a dictionary with a text yaw",
         Variant{{"p", Variant::array({1.0, 2.0, 3.0})}, {"yaw", "up"}, {"owner", 0}, {"wheelie", 0.0}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(QNV33VehicleState::read(c.row, NOW).has_value()) << c.name;
        // Dictionaries are left out of this check because the broadcast path keeps them as they
        // came, even when fields are missing, as the next test shows.
        if (!c.row.is_object()) {
            EXPECT_TRUE(QNV33VehicleState::received(c.row, NOW).is_null()) << c.name;
        }
    }
}

TEST(VehicleStateRow, TheSocialStateKeepsDictionariesAndDropsWhatReadsAsNothing) {
    V33Social social;
    // Has no owner or wheelie and carries an unknown key, so equality afterwards shows that
    // dictionaries are neither completed nor trimmed.
    const Variant as_dictionary{{"p", Variant::array({4.0, 5.0, 6.0})}, {"yaw", 1.0}, {"extra", "kept"}};
    social.receive_vehicles(Variant{{"meridian_car", row({1.0, 2.0, 3.0, 0.5, 7, 0.0})},
                                    {"meridian_bike", row({1.0, 2.0})},
                                    {"aurora_yacht", as_dictionary}},
                            NOW);
    ASSERT_TRUE(social.vehicle_states.is_object());
    // Three rows went in; the bike's two-value array reads as nothing and its key is dropped with
    // it.
    EXPECT_EQ(social.vehicle_states.size(), 2u);
    EXPECT_EQ(social.vehicle_states["aurora_yacht"], as_dictionary) << "copied unchanged";
    const Variant& car = social.vehicle_states["meridian_car"];
    // The car came as six values, so the stored dictionary already holds the filled-in seats and
    // stamp.
    EXPECT_EQ(car["passengers"], Variant::array({0, 0, 0}));
    EXPECT_EQ(engine::to_int(car["stamp"]), NOW);
    EXPECT_EQ(engine::to_int(car["owner"]), 7);
    // Replaces the two rows held from the first broadcast; a bad broadcast empties the table
    // instead of leaving old vehicles in it.
    social.receive_vehicles(Variant::array({1, 2}), NOW);
    EXPECT_TRUE(social.vehicle_states.is_object());
    EXPECT_TRUE(social.vehicle_states.empty()) << "a broadcast that is no dictionary holds no rows";
}

} // namespace
