// ENet host of the network add-on.
#include "addons/network/v7_network.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <enet/enet.h>

namespace {

// ENet's global state is set up once per process and never torn down while a host may exist.
void ensure_enet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) {
            std::atexit(enet_deinitialize);
        }
    });
}

engine::Variant new_player_row() {
    return engine::Variant{{"position", engine::Variant::array({0.0, 0.0, 0.0})}, {"mana", 100.0}};
}

} // namespace

V7Network::~V7Network() {
    close();
}

const std::vector<std::string>& V7Network::WEAPONS() {
    static const std::vector<std::string> weapons = {"sword",        "axe",    "bow",    "staff",
                                                     "throwing_axe", "mace",   "scythe", "crossbow",
                                                     "red_staff",    "pistol", "rifle",  "laser"};
    return weapons;
}

int V7Network::configured_port() {
    const char* text = std::getenv("VMN_SERVER_PORT");
    if (text == nullptr || *text == '\0') {
        return DEFAULT_PORT;
    }
    int port = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, port);
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535) {
        return -1;
    }
    return port;
}

int V7Network::host_game(bool dedicated_host) {
    if (host_ != nullptr) {
        return ERR_ALREADY_HOSTING;
    }
    const int port = configured_port();
    if (port < 0) {
        return ERR_INVALID_PARAMETER;
    }
    ensure_enet();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    host_ = enet_host_create(&address, MAX_PEERS, CHANNELS, 0, 0);
    if (host_ == nullptr) {
        return ERR_CANT_CREATE;
    }
    listen_port = static_cast<uint16_t>(port);
    dedicated = dedicated_host;
    if (!dedicated) {
        players[1] = new_player_row();
    }
    set_process(true);
    return OK;
}

void V7Network::close() {
    if (host_ == nullptr) {
        return;
    }
    for (auto& [id, peer] : peers_) {
        enet_peer_disconnect_now(static_cast<ENetPeer*>(peer), 0);
    }
    peers_.clear();
    players.clear();
    enet_host_destroy(host_);
    host_ = nullptr;
    listen_port = 0;
    set_process(false);
}

void V7Network::_process(double) {
    if (host_ == nullptr) {
        return;
    }
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const int id = next_peer_id_++;
            event.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
            peers_[id] = event.peer;
            players[id] = new_player_row();
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const int id = static_cast<int>(reinterpret_cast<intptr_t>(event.peer->data));
            peers_.erase(id);
            players.erase(id);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            // Remote calls arrive with the online protocol; until then packets are dropped.
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
}
