// Stand-in: QNV36Visual — the distance detail of other players' figures, as far as the remote players ask: the
// three distance bands and their animation intervals, the backpack, plates and rift aura hidden beyond the first
// band (the aura shown again only where the rig's `v38_aura_on` says it is on), and the co-op poses only counted.
#pragma once

#include "engine/core/variant.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/player/avatar.h"

namespace QNV36Visual {
inline int lod(double distance) {
    return distance < 35.0 ? 0 : distance < 80.0 ? 1 : 2;
}
inline double interval(int level) {
    return level <= 0 ? 0.033 : level == 1 ? 0.12 : 0.5;
}
inline void details(AvatarModel& m, int level) {
    if (engine::Node3D* pack = m.pack.get()) {
        pack->set_visible(level == 0);
    }
    for (auto& plate : m.plates) {
        if (engine::MeshInstance3D* p = plate.get()) {
            p->set_visible(level == 0);
        }
    }
    if (engine::Node3D* rig = m.rig.get()) {
        if (auto* aura = dynamic_cast<engine::Node3D*>(rig->find_child("V38Aura", false))) {
            aura->set_visible(level == 0 && engine::to_bool(rig->get_meta("v38_aura_on")));
        }
    }
}
inline void restore_details(AvatarModel& m) {
    details(m, 0);
}
inline int peer_poses = 0;
inline void peer_pose(int /*peer*/, AvatarModel& /*m*/) {
    ++peer_poses;
}
} // namespace QNV36Visual
