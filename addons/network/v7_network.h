// The network add-on: hosts and joins games over ENet and keeps the table of connected peers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/variant.h"

struct _ENetHost;

class V7Network : public engine::Node {
public:
    // Hosting error codes, returned by host_game.
    static constexpr int OK = 0;
    static constexpr int ERR_CANT_CREATE = 20;
    static constexpr int ERR_ALREADY_HOSTING = 22;
    static constexpr int ERR_INVALID_PARAMETER = 31;

    static constexpr uint16_t DEFAULT_PORT = 7777;
    static constexpr int MAX_PEERS = 100;
    static constexpr int CHANNELS = 4;

    BEHAVIOUR_CLASS(V7Network, Node)
    ~V7Network() override;

    // Opens a host on the port of VMN_SERVER_PORT (else 7777) for MAX_PEERS peers. A dedicated host takes
    // part without a local player. Returns OK or an error code, and opens nothing on error.
    int host_game(bool dedicated);
    void close();

    // The UDP port actually listened on, valid after a successful host_game.
    uint16_t listen_port = 0;
    bool dedicated = false;

    // True while a session is up: hosting, or connected to a server.
    bool active() const { return host_ != nullptr; }
    size_t peer_count() const { return peers_.size(); }

    // Peer to its live row: at least `position` [x, y, z] and `mana` (0..100); the game's rules also keep
    // their own live fields there. A personal host's own player is peer 1.
    std::map<int, engine::Variant> players;

    // The port host_game listens on: VMN_SERVER_PORT when it holds a valid port, else the default.
    static int configured_port();

    // Weapons the add-on can show on a remote player, by index.
    static const std::vector<std::string>& WEAPONS();
    // The local player's weapon and display name as announced to the others (-1: none listed).
    int chosen_weapon = -1;
    std::string local_name;
    void choose_weapon(int index) { chosen_weapon = index; }
    void rename_local_player(const std::string& name) { local_name = name; }

    // A remote call for every connected client. Nothing is sent yet: each call is recorded, in order.
    struct Call {
        std::string method;
        engine::Variant args;
    };
    std::vector<Call> broadcasts;
    void _broadcast(const std::string& method, engine::Variant args) {
        broadcasts.push_back({method, std::move(args)});
    }

protected:
    void _process(double delta) override;

private:
    _ENetHost* host_ = nullptr;
    std::map<int, void*> peers_;
    int next_peer_id_ = 2; // the server is peer 1
};
