// V9World — the ledger's side the rest of the game sees through Ledger: the account a signed-in peer is bound to.
#include "game/online/v9_world.h"

engine::Variant* V9World::account(int peer) {
    const auto bound = peer_accounts.find(peer);
    if (bound == peer_accounts.end() || !accounts.contains(bound->second)) {
        return nullptr;
    }
    return &accounts[bound->second];
}
