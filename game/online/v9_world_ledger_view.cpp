// V9World — the ledger's side the rest of the game sees through Ledger: the account a signed-in peer is bound to.
#include "game/online/v9_world.h"

#include <cstddef>
#include <string>
#include <utility>

engine::Variant* V9World::account(int peer) {
    const auto bound = peer_accounts.find(peer);
    return bound == peer_accounts.end() ? nullptr : find_account(bound->second);
}

const engine::Variant* V9World::find_account(const std::string& id) const {
    if (!accounts.is_object()) {
        return nullptr;
    }
    // The table keeps its keys in order, so its own search reads every key before the one asked for.
    const auto& table = accounts.get_ref<const engine::Variant::object_t&>();
    const auto known = account_places.find(id);
    if (known != account_places.end() && known->second < table.size()) {
        const auto& entry = *(table.begin() + static_cast<std::ptrdiff_t>(known->second));
        if (entry.first == id) {
            return &entry.second;
        }
    }
    const auto found = table.find(id);
    if (found == table.end()) {
        return nullptr;
    }
    if (account_places.size() > 2 * table.size()) {
        account_places.clear();
    }
    account_places[id] = static_cast<size_t>(found - table.begin());
    return &found->second;
}

engine::Variant* V9World::find_account(const std::string& id) {
    return const_cast<engine::Variant*>(std::as_const(*this).find_account(id));
}
