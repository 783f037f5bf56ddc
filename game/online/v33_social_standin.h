// Stand-in: V33Social — the social service, as far as the liquid rules ask (a peer's account in the ledger), the
// aim assist (the client's shared enemy rows) and the vehicles (the client's shared vehicle rows, set by a test or
// taken from a broadcast's vehicles by the rows' reader).
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/online/v33_vehicle_state.h"

class V33Social : public engine::Node {
    BEHAVIOUR_CLASS(V33Social, engine::Node)
    // Client: network id to shared enemy row ({"hp", "max_hp", "era", "map", "pos": [x, y, z], ...}).
    engine::Variant enemy_states = engine::Variant::object();
    // Client: vehicle id to shared vehicle row ({"p", "yaw", "owner", "wheelie", "passengers", "stamp"}).
    engine::Variant vehicle_states = engine::Variant::object();
    void receive_vehicles(const engine::Variant& rows, int64_t now_ms) {
        vehicle_states = QNV33VehicleState::states(rows, now_ms);
    }
    // Client: the peer ids of the local player's party, in party order (the radar draws those on the same map).
    std::vector<int> party;
    // Server: the parties a test sets, keyed by leader; the vehicle owners, passengers and positions as one value
    // a request backs up and puts back.
    std::map<int, std::vector<int>> parties;
    // The members of the party the peer leads or belongs to, in party order.
    std::vector<int> members(int peer) const {
        if (const auto found = parties.find(peer); found != parties.end()) {
            return found->second;
        }
        for (const auto& [leader, party] : parties) {
            if (std::find(party.begin(), party.end(), peer) != party.end()) {
                return party;
            }
        }
        return {};
    }
    // The leader of the party the peer leads or belongs to; 0 without one.
    int leader(int peer) const {
        for (const auto& [lead, party] : parties) {
            if (lead == peer || std::find(party.begin(), party.end(), peer) != party.end()) {
                return lead;
            }
        }
        return 0;
    }
    engine::Variant vehicles = engine::Variant::object();
    engine::Variant vehicle_backup() const { return vehicles; }
    void restore_vehicles(const engine::Variant& saved) { vehicles = saved; }

    // The ledger account of a signed-in peer (V9World's peer_accounts and accounts), or null when it has none.
    engine::Variant* account(int peer);

    // Server, per recorded pose: the peers whose driven vehicle was moved, in order.
    std::vector<int> vehicle_moves;
    void record_vehicle(int peer, engine::Variant& /*account*/, double /*yaw*/) { standin_record(vehicle_moves, peer); }

    // Server: the request kinds handed over.
    StandinHandoffs handoffs;
    std::string transaction(int peer, engine::Variant& /*account*/, const std::string& kind,
                            const engine::Variant& data) {
        return handoffs.take({{"op", "transaction"}, {"peer", peer}, {"kind", kind}, {"data", data}});
    }
};
