// Stand-in: V10Arena — the arena match service, as far as the music choice, the skills, the lava rule, the
// profile's own leaderboard row,
// the interact action, the spawn points and the staffs' spell requests and red effects read it, and the pose and action
// intake of the server, which takes every pose and only keeps what it was given; the local match's attacks are only
// recorded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "game/core/handoffs_standin.h"

class V10Arena : public engine::Node {
    BEHAVIOUR_CLASS(V10Arena, engine::Node)

    // A local arena match is running.
    bool local_active = false;
    // The local player's short id on the leaderboard, as a test lays it.
    std::string my_id;
    std::string _my_id() const { return my_id; }
    // The local match's attacks: weapon id, aim point and whether heavy.
    struct Attack {
        std::string weapon;
        glm::vec3 aim{0.0f};
        bool heavy = false;
    };
    std::vector<Attack> attacks;
    void request_attack(const std::string& id, const glm::vec3& aim, bool heavy) {
        standin_record(attacks, {id, aim, heavy});
    }
    // The current arena kind's spawn points; one open square here, unless a test lays others.
    std::vector<glm::vec3> spawns{{0.0f, 0.32f, 14.0f}};
    glm::vec3 map_spawn(int slot) const {
        if (spawns.empty()) {
            return {};
        }
        const auto count = static_cast<int>(spawns.size());
        return spawns[static_cast<size_t>(((slot % count) + count) % count)];
    }
    // Server: the scheduled match's arena kind ("red" for the red rift, else "castle"), its phase and the portal
    // point of its map, as a test lays them.
    std::string arena_kind = "castle";
    std::string phase = "idle";
    glm::vec3 portal{0.0f, 0.0f, 0.0f};
    glm::vec3 map_portal() const { return portal; }
    // Server: the peers on the roster of an open, running or finished match.
    std::set<int> roster;

    bool arena_peer(int peer) const { return roster.contains(peer); }

    // The kinds of arena asked to join, and the weapon pick-ups asked for in a match; only kept here.
    std::vector<std::string> join_requests;
    int pickups = 0;
    void request_join(const std::string& kind = "castle") { standin_record(join_requests, kind); }
    void pickup_nearby() { ++pickups; }

    // The classic spells asked of the match's server, with their targets; only kept here.
    struct SpellRequest {
        std::string id;
        glm::vec3 target{0.0f};
    };
    std::vector<SpellRequest> spell_requests;
    void request_spell(const std::string& id, const glm::vec3& target) { standin_record(spell_requests, {id, target}); }

    // The red staff's spell requests and beam aims sent to the server, and the red effects the server handed each
    // recipient; only kept here.
    std::vector<SpellRequest> red_requests;
    std::vector<glm::vec3> red_aims;
    void request_red_spell(const std::string& id, const glm::vec3& target) {
        standin_record(red_requests, {id, target});
    }
    void request_red_aim(const glm::vec3& target) { standin_record(red_aims, target); }
    struct RedEffect {
        int to = 0;
        std::string caster;
        std::string id;
        glm::vec3 origin{0.0f};
        glm::vec3 target{0.0f};
        std::string stage;
    };
    std::vector<RedEffect> red_effects;
    void _red_fx(int to, const std::string& caster, const std::string& id, const glm::vec3& origin,
                 const glm::vec3& target, const std::string& stage) {
        standin_record(red_effects, {to, caster, id, origin, target, stage});
    }

    // Server: an arena peer's pushed pose, checked and then kept as its roster position; each peer's last action
    // bits and yaw (every pose brings them, so only the last is kept), until the peer leaves.
    struct Action {
        int bits = 0;
        double yaw = 0.0;
    };
    std::map<int, glm::dvec3> accepted_poses;
    std::map<int, Action> actions;
    // Every pose is acceptable but those of the peers a test lists.
    std::set<int> refused_poses;
    bool accepts_pose(int peer, const glm::dvec3& /*position*/) const { return !refused_poses.contains(peer); }
    void accept_pose(int peer, const glm::dvec3& position) { accepted_poses[peer] = position; }
    void accept_action(int peer, int bits, double yaw) { actions[peer] = {bits, yaw}; }
    void forget(int peer) {
        accepted_poses.erase(peer);
        actions.erase(peer);
    }

    // Server: how long the running match has run, the roster's size limit, the peers identified to the arena and
    // the peers a Nexus entry asked to join, as a test lays and reads them.
    double running_seconds = 0.0;
    static constexpr size_t MAX_PLAYERS = 10;
    std::set<int> identified_peers;
    bool identified(int peer) const { return identified_peers.contains(peer); }
    std::vector<int> joined_matches;
    void join_match(int peer) { standin_record(joined_matches, peer); }
};
