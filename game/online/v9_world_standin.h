// Stand-in: V9World — the online world ledger: the client's online profile and requests, the server's accounts.
// On the client: its copy of the online profile, whether it has arrived, and the requests it would send (kept
// here, answered by nobody); on the server: the signed-in peers' account ids and the shared-world constructions,
// and the account position each accepted pose moves.
#pragma once

#include <map>
#include <string>

#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/arena/v10_arena_standin.h"

class V9World : public engine::Node {
    BEHAVIOUR_CLASS(V9World, engine::Node)

    engine::Variant profile = engine::Variant::object();
    bool profile_ready = false;
    // The last measured round trip, in milliseconds.
    double ping_ms = 0.0;

    struct SentRequest {
        std::string kind;
        engine::Variant data;
    };
    std::vector<SentRequest> sent;
    int checkpoints_requested = 0;

    // Server: signed-in peer to its account id (the 64-hex identity that owns its constructions).
    std::map<int, std::string> peer_accounts;
    // Server: account id to its account record.
    engine::Variant accounts = engine::Variant::object();
    // Server: construction uid to its row {owner (account id), pos [x, y, z], hp (300 when whole), ...}.
    engine::Variant structures = engine::Variant::object();

    // Records the request; sent only once the online profile has arrived.
    bool request(const std::string& kind, const engine::Variant& data = engine::Variant::object()) {
        if (!profile_ready) {
            return false;
        }
        sent.push_back({kind, data});
        return true;
    }
    void request_checkpoint() { ++checkpoints_requested; }

    // Client: a construction or removal sent and not yet answered by a world update; only one waits at a time.
    bool construction_pending = false;
    // Asks the server to place a row {id, era, pos, rotation} (a storey piece: its whole previewed row).
    bool request_build(const engine::Variant& row) { return construction_request("build", row); }
    // Asks the server to take down the piece of this uid.
    bool request_remove(const std::string& uid) { return construction_request("remove", {{"uid", uid}}); }

    // Client: supply-node id to the node shown for it; emptied by every era load.
    std::map<std::string, engine::NodeRef<engine::Node>> supply_nodes;
    int supply_builds = 0;
    int world_refreshes = 0;
    // Adds the era's supply nodes near the player; only counted here.
    void build_supplies(engine::Node& /*world*/) { ++supply_builds; }
    // Brings the world's structures and supply nodes in line with the ledger; only counted here.
    void refresh_world() {
        ++world_refreshes;
        construction_pending = false;
    }

    // Server: the failure the next persist reports ("" = it succeeds), and how often the ledger was written.
    std::string persist_failure;
    int persists = 0;
    // Server: the peers sent their profile, in order.
    std::vector<int> profiles_sent;

    // Writes the whole ledger; "" on success. Only counted here.
    std::string persist() {
        ++persists;
        return persist_failure;
    }
    void _send_profile(int peer) { profiles_sent.push_back(peer); }

    // Server, for each pose the network add-on took: a signed-in peer outside an arena match moves its account.
    void record_pose(int peer, const glm::dvec3& at) {
        const auto bound = peer_accounts.find(peer);
        if (bound == peer_accounts.end() || !accounts.is_object() || !accounts.contains(bound->second)) {
            return;
        }
        const auto* arena = get_tree() != nullptr ? get_tree()->autoload<V10Arena>() : nullptr;
        if (arena != nullptr && arena->arena_peer(peer)) {
            return;
        }
        accounts[bound->second]["position"] = engine::Variant::array({at.x, at.y, at.z});
    }
    // Server, at a client's teardown: the peer is no longer signed in.
    void clear_client_state(int peer) { peer_accounts.erase(peer); }

private:
    bool construction_request(const std::string& kind, const engine::Variant& data) {
        if (construction_pending || !request(kind, data)) {
            return false;
        }
        construction_pending = true;
        return true;
    }
};
