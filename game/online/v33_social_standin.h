// Stand-in: V33Social — the social service, as far as the liquid rules ask: a peer's account in the ledger.
#pragma once

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V33Social : public engine::Node {
    BEHAVIOUR_CLASS(V33Social, engine::Node)

    // The ledger account of a signed-in peer (V9World's peer_accounts and accounts), or null when it has none.
    engine::Variant* account(int peer);
};
