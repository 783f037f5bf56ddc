// V7NetworkRules — the game's answers to the network add-on: the shared weapon and spell lists, the release
// numbers, the invitation parser, central sign-in, and the server's checks of what clients push, routed to the
// rules of the map each peer plays on. It reads the tree's services at call time, so services added after it
// are found.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "addons/network/v7_server_rules.h"

namespace engine {
class SceneTree;
}

class V7NetworkRules : public V7ServerRules {
public:
    explicit V7NetworkRules(engine::SceneTree& tree) : tree_(tree) {}

    Endpoint endpoint(const std::string& text) const override;

    int protocol_version() const override;
    int game_version() const override;
    int client_build() const override;
    int minimum_game_version() const override;

    // Every weapon id of the game data, sorted by id, so both sides agree without sending the list.
    std::vector<std::string> weapons() const override;
    // The academy's learning order.
    std::vector<std::string> spells() const override;
    std::string clean_name(const std::string& name) const override;

    std::string server_id() const override;
    std::string challenge(int peer) override;
    std::string central_address() const override;
    void welcomed(const std::string& nonce, const std::string& server_id, const std::string& auth_url) override;
    void profile(const engine::Variant& value) override;

    // A fatal fall, a fatal lava hit, a Nexus pose through a fence or into a locked division, or the rule of an
    // arena match or of the battle map drops the pose.
    bool accept_pose(int peer, const glm::dvec3& position) override;
    void record_pose(int peer, const glm::dvec3& position) override;
    void clear_client_state(int peer) override;
    void hosting_started() override;
    // The ledger's numbered requests read in one frame are applied together and made durable by one write.
    void hold_calls() override;
    void frame_calls_read() override;
    void session_ending() override;
    std::string place(int peer) const override;
    void accept_action(int peer, int bits) override;
    glm::vec3 spawn_point(int slot, int peer) override;
    // {gender, equipped, levels, mode} of the peer's account; empty for a peer without one.
    engine::Variant owned_appearance(int peer) override;

    // The authoritative point after a death: an arena fighter's match spawn, else the account's safe ground;
    // every client is told. The Colosseum and the Castle Siege keep the call for their own return.
    void respawn(int peer) override;
    // A recovery the client made: kept when within RECOVERY_REACH of the server's own safe point, else that
    // point; the account (or the arena roster) and the client take it.
    void safe_recovery(int peer, const glm::dvec3& position) override;
    static constexpr double RECOVERY_REACH = 12.0;
    void center_recovery(int peer) override;
    void learn_next_spell(int peer) override;
    void spell_cast(int peer, int index, const glm::dvec3& target) override;
    // A battle-arena fighter's charge is the arena's to place, pay and show (false: nothing relayed); any other
    // finite throw, at most one per peer every TNT_LOCK_MS, costs the account one "tnt_charge", committed before it
    // is relayed (true). A refused throw changes nothing.
    bool throw_tnt(int peer, const glm::dvec3& start, const glm::dvec3& velocity) override;
    static constexpr int64_t TNT_LOCK_MS = 1250;
    void cancel_elevator(int peer, const std::string& id) override;

private:
    bool take_tnt_charge(int peer);

    engine::SceneTree& tree_;
    // The monotonic millisecond of each peer's last relayed throw, until the peer leaves.
    std::map<int, int64_t> tnt_thrown_ms_;
};
