// Stand-in: V56Central — central sign-in, as far as the server's per-connection challenge and the client's copy
// of what the welcome announced; no ticket is asked for or redeemed.
#pragma once

#include <map>
#include <string>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V56Central : public engine::Node {
    BEHAVIOUR_CLASS(V56Central, engine::Node)

    // Client: the welcome's challenge, server id and central API address of this connection.
    std::string nonce;
    std::string server_id;
    std::string auth_url;

    // Server: peer to its challenge, 64 lowercase hexadecimal characters.
    std::map<int, std::string> nonces;

    // Server: a production server storing through the central service admits players only by central sign-in.
    bool required() const;
    // Server: the peer's challenge, made at the first call and kept until the peer leaves; "" when central
    // sign-in is not required, or when the system gives no random bytes.
    std::string challenge(int peer);
    // Server: the central API address announced with a challenge (the production setting "central_api_url").
    std::string central_address() const;
    // Server: the peer left; its challenge can no longer be redeemed.
    void forget(int peer) { nonces.erase(peer); }

    // The prefix of a refusal that stops the client's automatic reconnection.
    inline static const std::string AUTH_STOP = "Autentificare oprită.";
    // Client: {username, password} for the next sign-in, or empty for a device sign-in; emptied when the session
    // ends or fails to start.
    engine::Variant pending_login = engine::Variant::object();
    // Client: the central sign-in that ends by sending the ticket; only counted.
    int authentications = 0;
    void authenticate() { ++authentications; }
};
