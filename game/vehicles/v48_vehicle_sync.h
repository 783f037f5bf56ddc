// QNV48VehicleSync — other players in the shared present-era vehicles: which vehicle and seat a remote peer
// occupies by the shared vehicle rows, and its figure placed in that seat, turned with the vehicle.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "game/online/online.h"

class QNV33Present;
class QNV33Vehicle;

namespace QNV48VehicleSync {

// A peer's seat: the vehicle and 0 the driver, 1 to 3 a passenger seat; empty when it occupies none.
struct Link {
    engine::NodeRef<QNV33Vehicle> vehicle;
    std::string id;
    int seat = 0;
    bool empty() const { return id.empty() || vehicle.get() == nullptr; }
    // Tells one seat of one vehicle from another.
    std::string text() const { return empty() ? "" : id + ":" + std::to_string(seat); }
};

// The first vehicle of the shared rows, in their order, that the manager holds and the peer drives (seat 0) or
// rides in (passenger i at seat i + 1); empty without a manager or a seat.
Link occupant(int peer, const QNV33Present* manager);
// Places the remote's node at its seat in the vehicle's model frame and turns its figure with the vehicle.
void attach(QNOnline::RemoteRecord& remote, const Link& link);
// The seated pose of the remote's seat for its animated frames.
void seated_pose(QNOnline::RemoteRecord& remote, const Link& link);

} // namespace QNV48VehicleSync
