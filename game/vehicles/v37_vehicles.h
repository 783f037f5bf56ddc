// QNV37Vehicles — the present era's yacht and the sea it sails on: the colliders that close the sea beyond the
// map's edge, the yacht model and its helm pose. The sea's extent and the era's bounds are in
// v33_vehicle_tables.h, shared with the server.
#pragma once

#include "engine/scene3d/node3d.h"
#include "game/geometry/avatar_model.h"
#include "game/vehicles/v33_vehicle_tables.h"

class QNWorld;

namespace QNV37Vehicles {

// Adds the sea floor, its side walls and its end wall to the world's zone.
void sea_build(QNWorld& w);
// The yacht model under root (forward -z).
void yacht(engine::Node3D* root);
// The helm pose of the yacht's driver in the yacht's model frame.
void pose(AvatarModel& model, engine::Node3D& node, engine::Node3D& frame);

} // namespace QNV37Vehicles
