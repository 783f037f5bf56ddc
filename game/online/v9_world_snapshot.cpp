// The world snapshot: the server sends its buildings, reserves and loot claims after a login and after each
// change of the shared world; the client keeps the newest of the world it is in.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/net/multiplayer.h"
#include "game/core/game_context.h"
#include "game/online/v9_world.h"

using engine::Variant;

namespace {

constexpr const char* SINGLETON = "V9World";

} // namespace

void V9World::send_snapshot(int peer) {
    if (world_snapshots_sent.size() >= SENT_KEPT) {
        world_snapshots_sent.erase(world_snapshots_sent.begin());
    }
    world_snapshots_sent.push_back(peer);
    if (peer == engine::net::SERVER_ID) {
        // The arguments are copies: the host's own client tables are these tables.
        _snapshot(seed, Variant(structures), Variant(gathered), Variant(claimed), revision);
        return;
    }
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    const std::vector<int> peers = network->multiplayer.get_peers();
    if (std::find(peers.begin(), peers.end(), peer) != peers.end()) {
        network->multiplayer.call(peer, SINGLETON, "_snapshot",
                                  Variant::array({seed, structures, gathered, claimed, revision}));
    }
}

void V9World::_snapshot(int64_t new_seed, const Variant& buildings, const Variant& resources, const Variant& loot,
                        int64_t new_revision) {
    if (new_seed == seed && new_revision < revision) {
        return;
    }
    seed = new_seed;
    revision = new_revision;
    structures = buildings.is_object() ? buildings : Variant::object();
    gathered = resources.is_object() ? resources : Variant::object();
    claimed = loot.is_object() ? loot : Variant::object();
    refresh_world();
}

void V9World::connect_snapshot() {
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return;
    }
    engine::net::CallConfig config;
    config.authority = engine::net::Authority::server;
    config.max_bytes = SNAPSHOT_MAX_BYTES;
    network->multiplayer.register_call(SINGLETON, "_snapshot", config, [this](int /*sender*/, const Variant& args) {
        if (is_server() || !args.is_array() || args.size() < 4 || args.size() > 5) {
            return;
        }
        const int64_t new_revision = args.size() == 5 ? engine::clamped_int(args[4], 0, INT64_MAX, 0) : 0;
        _snapshot(engine::clamped_int(args[0], 0, MAX_SEED, 0), args[1], args[2], args[3], new_revision);
    });
}
