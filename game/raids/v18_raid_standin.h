// Stand-in: V18Raid — the raid sites, as far as the interact action asks: the rules panels asked for are only
// recorded; so are the action bits the server hands it and the peers' combat rows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/online/handoffs_standin.h"

class V18Raid : public engine::Node {
    BEHAVIOUR_CLASS(V18Raid, engine::Node)

    std::vector<std::string> rules_shown;
    void show_rules(const std::string& raid) { rules_shown.push_back(raid); }

    // Server: each peer's last action bits, until the peer leaves.
    std::map<int, int> actions;
    void accept_action(int peer, int bits) { actions[peer] = bits; }
    void forget(int peer) { actions.erase(peer); }

    // Server: each peer's raid combat row, dropped when the peer leaves.
    std::map<int, engine::Variant> combat;

    // A login: the peers sent the raid state, in order.
    std::vector<int> states_sent;
    void send_state(int peer) { states_sent.push_back(peer); }

    // Server: the raid contracts handed over.
    StandinHandoffs handoffs;
    std::string contract_accept(engine::Variant& /*account*/, const std::string& id) {
        return handoffs.take({{"op", "contract_accept"}, {"id", id}});
    }
};
