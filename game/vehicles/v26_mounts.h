// QNV26Mounts — the stables of the Medieval, Ancient and Industrial eras ("V26Stables", the world's mounts
// manager): mounting, riding and dismounting the era's horses and camel, solo at once and online through the
// server's requests, whose rules (mutate, and the profile's snapshot and owners) live here too.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/vehicles/v26_horse.h"

class QNPlayer;
class QNWorld;
struct AvatarModel;
namespace engine {
class SceneTree;
}

class QNV26Mounts : public engine::Node {
    BEHAVIOUR_CLASS(QNV26Mounts, engine::Node)

    struct Spawn {
        const char* id;
        int era;
        glm::dvec3 position;
    };
    static std::span<const Spawn> spawns();
    // The spawn of an id, or null.
    static const Spawn* spawn_of(const std::string& id);

    static constexpr double SEAT = 1.30;
    static constexpr double MOUNT_REACH = 3.5;
    static constexpr double SERVER_MOUNT_REACH = 3.6;
    static constexpr double SERVER_DISMOUNT_REACH = 4.0;
    static constexpr double GROUND_TOLERANCE = 0.75;
    static constexpr double FOOTPRINT_MARGIN = 0.4;
    static constexpr double FALL_LIMIT = -6.0;
    static constexpr double SYNC_EVERY = 0.3;
    static constexpr double CLEAR_NORMAL = 0.66;
    static constexpr uint32_t FOOT_MASK = 13;
    static constexpr float SETTLE_REACH = 3.0f;

    // The last known position of each mount id, process-wide: a personal host's server and its own client share
    // it. A solo dismount writes it, and the server while a peer rides (its pose less the seat). Tests that move
    // mounts reset it.
    static inline std::map<std::string, glm::dvec3> positions;

    engine::NodeRef<QNWorld> world;
    std::map<std::string, engine::NodeRef<QNV26Horse>> horses;
    // The id of the mount the local player rides, "" on foot.
    std::string current;
    double sync_clock = 0.0;

    // Builds the stable of the era in the world's zone: each mount, its sign and its interact entry, then the
    // profile's mount state online.
    void setup(QNWorld& w, int era);
    bool riding() const;
    // The ridden body, or null on foot.
    QNV26Horse* ridden() const;
    // Whether the ridden mount stands on its floor (a jump press asks).
    bool on_floor() const;
    bool mount(const std::string& id);
    bool dismount();
    // The first clear standing point around the ridden mount, if any.
    std::optional<glm::vec3> standing_point() const;
    void ride_tick(QNPlayer& player, double dt);
    // Online: takes the profile's mount for the local player.
    void sync_profile();
    void _process(double delta) override;

    // The seated pose of a figure; arms free of the reins when arms is set.
    static void ride_pose(AvatarModel& m, bool arms = true);
    static double seat_height(const std::string& id);
    // The stick a rider steers with: touch plus the platform's keys, then the first pad's left stick, each sum
    // held to length 1 (a vehicle's driver steers with it too).
    static glm::vec2 ride_input(const QNPlayer& player);

    // Server: id -> [x, y, z] of every mount, and id -> peer of each connected rider.
    static engine::Variant snapshot();
    static engine::Variant owners(engine::SceneTree* tree);
    // Server: "v26_mount" and "v26_dismount" of the peer's account; "" or the refusal.
    std::string mutate(int peer, engine::Variant& account, const std::string& kind, const engine::Variant& data);

private:
    QNPlayer* player() const;
    bool online() const;
    void place(QNV26Horse& horse, const glm::dvec3& at);
    // Stands a mount on the ground found within SETTLE_REACH above or below it (a spawn may sit a little off
    // the era's ground); left where it is over no ground.
    void settle(QNV26Horse& horse);
    void frame_online(double delta);
    void name_entries();
    void leave(QNPlayer& player, const glm::vec3& at);

    // Online: the point of the dismount asked for, where the player stands once the profile confirms it.
    std::optional<glm::vec3> requested_point;
};
