// QNV49Building — whole-building distance control: a structure root hidden beyond a profile distance, and the
// detail parts under it nearer still. Hiding draws nothing; the bodies below stay.
#pragma once

#include <vector>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV49Building : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV49Building, engine::Node3D)

    static constexpr const char* NAME = "V49CompleteBuilding";
    static constexpr const char* SHELL = "v49_complete_shell";
    static constexpr const char* DETAIL = "detail_range";
    static constexpr const char* REDISTRIBUTED = "V48Redistributed";
    static constexpr double CHECK_PERIOD = 0.35;
    static constexpr float UNRANGED = 160.0f;
    // Building drawn below min(LIMIT, 160 + 25p) m, details below 35 + 12p m, for profile index p.
    static constexpr double LIMIT = 360.0;
    static double building_limit(int profile);
    static double detail_limit(int profile);

    // Gives the root its controller once; null when it had one (or no root).
    static QNV49Building* prepare(engine::Node* root);
    // Ranges the root's geometry and lists its detail parts, from node down.
    void collect(engine::Node& node, bool detail = false);

    double distance_limit = LIMIT;
    double clock = 0.0;
    std::vector<engine::NodeRef<engine::Node3D>> details;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    QNWorld* world_root() const;
};
