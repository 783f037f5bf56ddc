// Stand-in: QNRift — a rift portal node; only its error look is kept.
#pragma once

#include "engine/scene3d/node3d.h"

class QNRift : public engine::Node3D {
    BEHAVIOUR_CLASS(QNRift, engine::Node3D)

    // The red, unstable look of the breach.
    bool error_rift = false;
};
