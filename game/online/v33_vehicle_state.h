// QNV33VehicleState — one shared vehicle's state as the client holds it (`vehicle_states` of V33Social): read
// from the wire's array [x, y, z, yaw, owner, wheelie, passengers, stamp] or from a dictionary, checked, and
// written back as the dictionary the social state keeps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace QNV33VehicleState {

// The fewest values a wire row holds: without passengers and stamp.
inline constexpr size_t MIN_VALUES = 6;

struct Record {
    glm::dvec3 p{0.0};
    double yaw = 0.0;
    int owner = 0;        // the driver's peer id; 0 nobody drives
    double wheelie = 0.0; // the real time (Unix seconds) the wheelie ends; 0 none
    std::array<int, 3> passengers{0, 0, 0};
    int64_t stamp = 0; // the server's milliseconds when sent
};

// A row of the wire (array) or of the held states (dictionary). Nothing when it is neither, when an array is
// shorter than MIN_VALUES, or when a number is text, not finite or beyond a float; a peer id that is no whole
// number in the peer range reads as 0. Without passengers they are free; without a stamp it is now_ms.
std::optional<Record> read(const engine::Variant& row, int64_t now_ms);
// The dictionary form {p, yaw, owner, wheelie, passengers, stamp}.
engine::Variant to_dictionary(const Record& record);
// The social state's form of a received row: an array converted, a dictionary copied unchanged; null for a row
// that reads as nothing.
engine::Variant received(const engine::Variant& row, int64_t now_ms);
// The held states of a broadcast's vehicles argument (id to row): each row received, those reading as nothing
// left out; no rows at all for anything but a dictionary.
engine::Variant states(const engine::Variant& rows, int64_t now_ms);

} // namespace QNV33VehicleState
