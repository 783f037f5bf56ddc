// Stand-in: V36Coop — party co-op, as far as the interact action asks it: the flags are set by nobody yet, and
// requests are only kept.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V36Coop : public engine::Node {
    BEHAVIOUR_CLASS(V36Coop, engine::Node)

    bool interact_consumed = false;
    bool downed = false;
    int downed_peer = 0;
    std::vector<std::string> requests;

    // True once per press that a hold action used.
    bool consume_interact() {
        const bool consumed = interact_consumed;
        interact_consumed = false;
        return consumed;
    }
    bool local_downed() const { return downed; }
    int nearest_downed() const { return downed_peer; }
    void request(const std::string& kind) { standin_record(requests, kind); }
    // Client: the requests sent with data (the activity finder's joins), kept with it.
    std::vector<engine::Variant> request_data;
    void request(const std::string& kind, const engine::Variant& data) {
        standin_record(requests, kind);
        standin_record(request_data, data);
    }

    // Server: downed peers and co-operative rift event members (set by a test), and the party quests handed over.
    std::set<int> downed_peers;
    std::set<int> event_peers;
    bool is_downed(int peer) const { return downed_peers.contains(peer); }
    bool event_member(int peer) const { return event_peers.contains(peer); }
    // Server: a peer is free on foot unless downed or listed by a test (in a vehicle, on a mount, in a match).
    std::set<int> busy_peers;
    bool usable(int peer) const { return !is_downed(peer) && !busy_peers.contains(peer); }
    // Server: the Nexus rift event as a test lays it ({"kind", "v39_era"}; empty while none runs), whether its
    // cooldown is over, the shared enemy table and the event serial. A join from a feed adds the peer to the
    // participants (event_peers) unless a test refuses it; the party quest accepted and the states published are
    // recorded.
    engine::Variant event = engine::Variant::object();
    bool cooldown_over = true;
    bool event_active() const { return !event.empty(); }
    // Server: the Unix second before which no new event starts, and the members counted as its participants.
    int64_t next_event = 0;
    size_t participants() const { return event_peers.size(); }
    engine::Variant enemies = engine::Variant::object();
    int64_t serial = 0;
    std::map<int, std::string> join_refusals;
    std::string feed_join(int peer, const std::string& kind) {
        if (const auto refused = join_refusals.find(peer); refused != join_refusals.end()) {
            return refused->second;
        }
        if (event.empty()) {
            event = engine::Variant{{"kind", kind}};
            ++serial;
        }
        event_peers.insert(peer);
        return "";
    }
    std::set<int> party_quest_peers;
    void accept_party_quest(int peer) { party_quest_peers.insert(peer); }
    int publishes = 0;
    void publish() { ++publishes; }
    StandinHandoffs handoffs;
    std::string transaction(engine::Variant& /*account*/, const std::string& kind) {
        return handoffs.take({{"op", "transaction"}, {"kind", kind}});
    }
};
