// QNV48DetailLOD — a group of small details (car interiors, drivers, home furniture) shown only near the
// player, and hidden while occupied.
#pragma once

#include "engine/scene3d/node3d.h"

class QNV48DetailLOD : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNV48DetailLOD)

public:
    QNV48DetailLOD() : engine::Node3D(std::string(CLASS_NAME)) {}
    explicit QNV48DetailLOD(std::string title) : engine::Node3D(std::move(title)) {}

    static constexpr const char* OCCUPIED = "v48_occupied";
    static constexpr double CHECK_PERIOD = 0.25;
    // Near mode ends beyond LEAVE m and starts again within ENTER m.
    static constexpr double LEAVE = 70.0;
    static constexpr double ENTER = 60.0;

    double check_clock = 0.0;
    bool near = true;

protected:
    void _ready() override;
    void _process(double delta) override;
};
