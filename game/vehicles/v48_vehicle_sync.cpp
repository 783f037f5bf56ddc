// QNV48VehicleSync — remote peers seated in the shared vehicles.
#include "game/vehicles/v48_vehicle_sync.h"

#include <optional>

#include "engine/core/scene_tree.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v33_vehicle_state.h"
#include "game/vehicles/v33_present.h"
#include "game/vehicles/v34_driving.h"
#include "game/vehicles/v35_vehicle.h"
#include "game/vehicles/v41_facing.h"

namespace QNV48VehicleSync {

Link occupant(int peer, const QNV33Present* manager) {
    const auto* social = manager != nullptr ? engine::find<V33Social>(*manager) : nullptr;
    // Peer 0 is turned away here, so a seat entry that holds 0 can never match it.
    if (social == nullptr || peer == 0 || !social->vehicle_states.is_object()) {
        return {};
    }
    for (const auto& [id, row] : social->vehicle_states.items()) {
        QNV33Vehicle* v = manager->vehicle(id);
        const std::optional<QNV33VehicleState::Record> state = QNV33VehicleState::read(row, 0);
        // A row that cannot be read, or whose vehicle the manager does not hold, is passed over;
        // later rows are still searched.
        if (v == nullptr || !state) {
            continue;
        }
        if (state->owner == peer) {
            return {v, id, 0};
        }
        for (size_t i = 0; i < state->passengers.size(); ++i) {
            if (state->passengers[i] == peer) {
                // Seat 0 is the driver, so passengers count from 1: with passengers 7 and 9, peer
                // 9 is found at i = 1 and gets seat 2.
                return {v, id, static_cast<int>(i) + 1};
            }
        }
    }
    return {};
}

void attach(QNOnline::RemoteRecord& remote, const Link& link) {
    QNV33Vehicle* v = link.vehicle.get();
    engine::Node3D* node = remote.node.get();
    engine::Node3D* frame = v != nullptr ? v->model_root.get() : nullptr;
    if (link.empty() || node == nullptr || frame == nullptr) {
        return;
    }
    // Only seats 1 to 3 have a passenger origin; the driver's place depends on the vehicle kind
    // and the figure's gender.
    const glm::vec3 origin = link.seat >= 1 && link.seat <= 3 ? QNV35Vehicle::passenger_origin(link.seat)
                                                              : QNV35Vehicle::seat_origin(v->kind, remote.gender);
    // The origin is given in the model frame, so the frame's global transform carries it into the
    // world and the seat follows the vehicle's place and turn.
    node->set_global_position(frame->global_transform().xform(origin));
    QNV41Facing::seated(remote.model, *frame);
}

void seated_pose(QNOnline::RemoteRecord& remote, const Link& link) {
    if (QNV33Vehicle* v = link.vehicle.get(); v != nullptr && !link.empty()) {
        QNV34Driving::remote_rider(remote, *v, link.seat);
    }
}

} // namespace QNV48VehicleSync
