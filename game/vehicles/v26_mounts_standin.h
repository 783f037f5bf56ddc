// Stand-in: QNV26Mounts — the era's horses and camels, as far as the interact action asks it, a mounted
// player's step is the mount's, a jump press reads whether it stands (set by hand) and a remote rider sits on its
// mount (the pose only counted).
#pragma once

#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class QNPlayer;
struct AvatarModel;

class QNV26Mounts : public engine::Node {
    BEHAVIOUR_CLASS(QNV26Mounts, engine::Node)

    // Server: mount id to last position, and to its rider's peer; none tracked yet.
    engine::Variant snapshot() const { return engine::Variant::object(); }
    engine::Variant owners() const { return engine::Variant::object(); }

    bool on_mount = false;
    int dismounts = 0;
    int ride_ticks = 0;
    std::vector<std::string> mounts;

    bool riding() const { return on_mount; }
    // Whether the ridden mount stands on its floor (set by hand: no mount moves yet).
    bool mount_on_floor = true;
    bool on_floor() const { return mount_on_floor; }
    void dismount() {
        on_mount = false;
        ++dismounts;
    }
    void mount(const std::string& id) { standin_record(mounts, id); }
    void ride_tick(QNPlayer& /*player*/, double /*dt*/) { ++ride_ticks; }

    // Mount id to its last known position; the server moves a ridden one under its rider.
    std::map<std::string, glm::dvec3> positions;
    // The rider's height above the mount's root.
    static double seat_height(const std::string& id) { return id.find("camel") != std::string::npos ? 1.80 : 1.30; }
    // A rider's pose on its mount (free arms: it may still fight); only counted.
    static inline int rider_poses = 0;
    static void rider_pose(AvatarModel& /*m*/, bool /*free_arms*/) { ++rider_poses; }

    // Server: the request kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}, {"data", data}});
    }
};
