// QNV34Progress on the server: a present-era pickup counted for the picker and its party members nearby, and the
// end of a present-era temporal invasion counted for the participants still near its point.
#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/ledger.h"
#include "game/core/v26_maps.h"
#include "game/online/v33_social_standin.h"
#include "game/quests/v34_progress.h"

using engine::Variant;

namespace QNV34Progress {

namespace {

glm::dvec3 position_of(const Variant& row) {
    return glm::dvec3(engine::to_vec3(engine::field(row, "position")));
}

} // namespace

// Nothing here tests the era of the pickup, so the caller must pass only those made in the present
// era. An empty result means that a service or the picker's player row was absent, or that no
// account was found.
std::vector<int> pickup(engine::SceneTree& tree, int peer, const std::string& item, int64_t amount) {
    auto* network = tree.find<V7Network>();
    auto* ledger = tree.find<Ledger>();
    std::vector<int> counted;
    if (network == nullptr || ledger == nullptr || !network->players.contains(peer)) {
        return counted;
    }
    const QNV26Maps::Session session = QNV26Maps::session(tree);
    const glm::dvec3 at = position_of(network->players.at(peer));
    // The picker is seeded first, which fixes the order of the result; the member != peer test
    // below then keeps it from being counted twice when the party list includes it.
    std::vector<int> peers{peer};
    if (auto* social = tree.find<V33Social>()) {
        for (const int member : social->members(peer)) {
            // A member without a player row is skipped, and the row is tested before its position
            // is read. Exactly 35 m still counts.
            const auto row = network->players.find(member);
            if (member != peer && row != network->players.end() && QNV26Maps::same(session, peer, member) &&
                glm::distance(position_of(row->second), at) <= PARTY_REACH_M) {
                peers.push_back(member);
            }
        }
    }
    for (const int each : peers) {
        // A peer without an account is left out of the result, even when it is the picker.
        if (Variant* account = ledger->account(each)) {
            progress(*account, item, amount);
            counted.push_back(each);
        }
    }
    return counted;
}

std::vector<int> invasion_end(engine::SceneTree& tree, const glm::dvec3& point, const std::vector<int>& participants) {
    auto* network = tree.find<V7Network>();
    auto* ledger = tree.find<Ledger>();
    std::vector<int> counted;
    if (network == nullptr || ledger == nullptr) {
        return counted;
    }
    for (const int peer : participants) {
        const auto row = network->players.find(peer);
        // Written as a negated <= so that a NaN distance is rejected too; 65 m exactly is still in
        // reach.
        if (row == network->players.end() || !(glm::distance(position_of(row->second), point) <= INVASION_REACH_M)) {
            continue;
        }
        Variant* account = ledger->account(peer);
        // Era and map are read from the account, not from the player row that gave the position.
        if (account != nullptr && eras::current(*account) == PRESENT_ERA &&
            QNV26Maps::for_account(*account) == "world") {
            progress(*account, "rift");
            counted.push_back(peer);
        }
    }
    return counted;
}

} // namespace QNV34Progress
