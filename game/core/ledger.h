// Ledger — what the game outside the online folder asks of the online account ledger: a client's requests and
// its copy of the profile, a server's accounts, writes and profile pushes. V9World implements it, so the rules
// of lower folders reach the ledger without the online folder's headers.
#pragma once

#include <string>

#include "engine/core/variant.h"

class Ledger {
public:
    virtual ~Ledger() = default;

    // Client: numbers the request after the profile's `seq` and sends it; false (and says why) without a
    // profile or connection, or while another one waits for its profile.
    virtual bool request(const std::string& kind, const engine::Variant& data = engine::Variant::object()) = 0;
    // Client: the last profile accepted in this session, and whether one arrived.
    virtual const engine::Variant& client_profile() const = 0;
    virtual bool client_profile_ready() const = 0;
    // Server: the record of the account a signed-in peer is bound to, or null when it is bound to none held.
    virtual engine::Variant* account(int peer) = 0;
    // Server: writes the ledger now; false on failure, on a client and without a prepared ledger.
    virtual bool persist() = 0;
    // Server: builds the peer's profile and sends it to its owner.
    virtual void send_profile(int peer) = 0;
};
