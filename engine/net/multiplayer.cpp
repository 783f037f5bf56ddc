// The ENet transport: one host per Multiplayer, numbered peers and the receive path that drops what a peer
// may not send before a byte of its arguments is decoded.
#include "engine/net/multiplayer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>

#include <enet/enet.h>

#include "engine/core/log.h"
#include "engine/net/wire.h"

namespace engine::net {

namespace {

// Ids are never handed out twice in a process, whichever server hands them out.
std::atomic<int> next_client_id{2};

// Calls a client receives before its id arrives (they may overtake it on another channel) wait, up to this.
constexpr size_t MAX_EARLY = 128;
// How long a client waits for its id once ENet has connected: a host that answers ENet but never names the
// client is no server of ours.
constexpr std::chrono::seconds ID_WAIT{5};
// A frame reads at most this many events; a flood is read over the frames that follow, in order.
constexpr int MAX_EVENTS_PER_POLL = 1024;
// ENet's smallest fragment: the smallest MTU less its headers. A legitimate sender never needs more fragments
// than a packet of the limit split this small.
constexpr size_t MIN_FRAGMENT =
    ENET_PROTOCOL_MINIMUM_MTU - sizeof(ENetProtocolHeader) - sizeof(ENetProtocolSendFragment);

void ensure_enet() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) {
            std::atexit(enet_deinitialize);
        }
    });
}

// What the host's intercept hook checks of each received datagram.
struct Inbound {
    double loss = 0.0;
    std::mt19937 draw;
    size_t max_fragments = 1;
};

std::mutex inbound_mutex;
std::unordered_map<const ENetHost*, Inbound*> inbound_hosts;

uint16_t be16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return ENET_NET_TO_HOST_16(v);
}

uint32_t be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return ENET_NET_TO_HOST_32(v);
}

int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
    std::lock_guard lock(inbound_mutex);
    const auto it = inbound_hosts.find(host);
    if (it == inbound_hosts.end()) {
        return 0;
    }
    Inbound& in = *it->second;
    if (in.loss > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(in.draw) < in.loss) {
        return 1;
    }
    return wire::fragments_bounded(host->receivedData, host->receivedDataLength, in.max_fragments) ? 0 : 1;
}

// The IPv4 address of a name, resolved on the calling thread.
bool resolve_ipv4(const std::string& name, uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    bool ok = false;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

// The lookup a worker thread fills; shared so the Multiplayer may go while it runs.
struct Lookup {
    std::mutex mutex;
    bool done = false;
    bool ok = false;
    uint32_t address = 0;
};

enet_uint32 packet_flags(Delivery delivery) {
    switch (delivery) {
    case Delivery::reliable:
        return ENET_PACKET_FLAG_RELIABLE;
    case Delivery::unreliable:
        return ENET_PACKET_FLAG_UNSEQUENCED;
    case Delivery::unreliable_ordered:
        return 0; // ENet's sequenced unreliable: late packets are dropped, never reordered
    }
    return ENET_PACKET_FLAG_RELIABLE;
}

int peer_id_of(const ENetPeer* peer) {
    return static_cast<int>(reinterpret_cast<intptr_t>(peer->data));
}

// The text cut to at most max bytes, never inside a character.
std::string cut_utf8(const std::string& text, size_t max) {
    if (text.size() <= max) {
        return text;
    }
    size_t end = max;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xc0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

} // namespace

size_t wire::max_fragments(size_t packet_limit) {
    return packet_limit / MIN_FRAGMENT + 1;
}

// False when a fragment command of the datagram announces more fragments than a packet of the size limit can
// have: ENet itself accepts up to a million, and reserves a bitmap for them before any fragment is checked.
bool wire::fragments_bounded(const uint8_t* data, size_t size, size_t max_fragments) {
    if (size < sizeof(ENetProtocolHeader) - sizeof(enet_uint16)) {
        return true;
    }
    const uint16_t peer_id = be16(data);
    if ((peer_id & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) {
        return true; // no compressor is set, so ENet drops it
    }
    size_t pos = (peer_id & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                      : sizeof(ENetProtocolHeader) - 2;
    while (pos + sizeof(ENetProtocolCommandHeader) <= size) {
        const uint8_t command = data[pos] & ENET_PROTOCOL_COMMAND_MASK;
        if (command == ENET_PROTOCOL_COMMAND_NONE || command >= ENET_PROTOCOL_COMMAND_COUNT) {
            return true; // ENet stops reading here
        }
        const size_t length = enet_protocol_command_size(command);
        if (length == 0 || pos + length > size) {
            return true;
        }
        size_t payload = 0;
        switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            if (be32(data + pos + offsetof(ENetProtocolSendFragment, fragmentCount)) > max_fragments) {
                return false;
            }
            payload = be16(data + pos + offsetof(ENetProtocolSendFragment, dataLength));
            break;
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            payload = be16(data + pos + offsetof(ENetProtocolSendReliable, dataLength));
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            payload = be16(data + pos + offsetof(ENetProtocolSendUnreliable, dataLength));
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            payload = be16(data + pos + offsetof(ENetProtocolSendUnsequenced, dataLength));
            break;
        default:
            break;
        }
        pos += length + payload;
    }
    return true;
}

struct Multiplayer::Impl {
    struct Registered {
        CallConfig config;
        Handler handler;
    };
    struct Early {
        int channel;
        std::vector<uint8_t> bytes;
    };

    Multiplayer& self;
    ENetHost* host = nullptr;
    bool server = false;
    bool active = false;
    bool connecting = false;
    bool leaving = false; // a client that asked to disconnect: its end emits nothing
    std::optional<std::chrono::steady_clock::time_point> id_due; // a client connected through ENet, no id yet
    int id = 0;
    ENetPeer* server_peer = nullptr;
    std::map<int, ENetPeer*> peers;   // server: connected clients by id
    std::map<int, ENetPeer*> closing; // server: clients told to go, until their disconnect arrives
    std::string reason;               // client: what the server said before disconnecting
    std::shared_ptr<Lookup> lookup;
    uint16_t lookup_port = 0;
    std::vector<Early> early;
    std::map<std::string, Registered> calls;
    int sender = 0;
    uint64_t generation = 0;
    int poll_bound = MAX_EVENTS_PER_POLL;
    Inbound inbound;
    size_t incoming_limit = wire::SLACK;

    explicit Impl(Multiplayer& owner) : self(owner) {}

    // The largest packet this side accepts: the server hears any-peer calls, a client every call.
    void derive_limits() {
        size_t largest = 0;
        for (const auto& [key, reg] : calls) {
            if (server && reg.config.authority != Authority::any_peer) {
                continue;
            }
            largest = std::max(largest, wire::CALL_HEADER + key.size() + reg.config.max_bytes);
        }
        incoming_limit = std::max(largest, wire::MAX_REASON + wire::CALL_HEADER) + wire::SLACK;
        std::lock_guard lock(inbound_mutex);
        inbound.max_fragments = wire::max_fragments(incoming_limit);
        if (host != nullptr) {
            host->maximumPacketSize = incoming_limit;
            // One largest packet and a burst of small ones may wait for the one before them.
            host->maximumWaitingData = incoming_limit * 2;
        }
    }

    void attach(ENetHost* h, bool as_server) {
        host = h;
        server = as_server;
        host->intercept = intercept;
        {
            std::lock_guard lock(inbound_mutex);
            inbound_hosts[host] = &inbound;
        }
        derive_limits();
    }

    // Drops the host and every connection at once; nothing is emitted.
    void teardown() {
        if (host != nullptr) {
            for (auto* group : {&peers, &closing}) {
                for (auto& [pid, peer] : *group) {
                    peer->data = nullptr;
                    enet_peer_disconnect_now(peer, 0);
                }
            }
            if (server_peer != nullptr) {
                enet_peer_disconnect_now(server_peer, 0);
            }
            {
                std::lock_guard lock(inbound_mutex);
                inbound_hosts.erase(host);
            }
            enet_host_destroy(host);
        }
        host = nullptr;
        server = active = connecting = leaving = false;
        id = 0;
        server_peer = nullptr;
        peers.clear();
        closing.clear();
        reason.clear();
        lookup.reset();
        early.clear();
        id_due.reset();
        ++generation;
    }

    // Sends one packet to each peer; the packet goes once all its sends are done.
    void send(const std::vector<ENetPeer*>& to, int channel, enet_uint32 flags, const std::vector<uint8_t>& bytes) {
        if (host == nullptr || to.empty()) {
            return;
        }
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (packet == nullptr) {
            return;
        }
        // The limit guards what peers send here; what this side sends is bounded by its own calls.
        const size_t limit = host->maximumPacketSize;
        host->maximumPacketSize = std::max(limit, bytes.size());
        for (ENetPeer* peer : to) {
            enet_peer_send(peer, static_cast<enet_uint8>(channel), packet);
        }
        host->maximumPacketSize = limit;
        if (packet->referenceCount == 0) {
            enet_packet_destroy(packet);
        }
    }

    void send_reason(ENetPeer* peer, const std::string& text) {
        std::vector<uint8_t> bytes{wire::KIND_REASON};
        const std::string cut = cut_utf8(text, wire::MAX_REASON);
        bytes.insert(bytes.end(), cut.begin(), cut.end());
        send({peer}, 0, ENET_PACKET_FLAG_RELIABLE, bytes);
    }

    void run(const Handler& handler, int from, const Variant& args) {
        const Handler copy = handler; // a handler may re-register its own call
        const int previous = sender;
        sender = from;
        try {
            copy(from, args);
        } catch (const std::exception& e) {
            log_warning(std::string("net: a call handler failed: ") + e.what());
        }
        sender = previous;
    }

    // The receive path: the header is read and checked, and only a call this side accepts from this peer is
    // decoded and run.
    void receive(int from, int channel, const uint8_t* data, size_t size) {
        if (data == nullptr || size == 0) {
            return;
        }
        switch (data[0]) {
        case wire::KIND_CALL:
            receive_call(from, channel, data, size);
            return;
        case wire::KIND_ID:
            receive_id(from, data, size);
            return;
        case wire::KIND_REASON:
            if (!server && from == SERVER_ID && size - 1 <= wire::MAX_REASON && wire::valid_utf8(data + 1, size - 1)) {
                reason.assign(reinterpret_cast<const char*>(data + 1), size - 1);
            }
            return;
        default:
            return;
        }
    }

    void receive_id(int from, const uint8_t* data, size_t size) {
        if (server || active || host == nullptr || from != SERVER_ID || size != 5) {
            return;
        }
        const int assigned =
            static_cast<int>(static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
                             static_cast<uint32_t>(data[3]) << 16 | static_cast<uint32_t>(data[4]) << 24);
        if (assigned <= SERVER_ID) {
            return;
        }
        id = assigned;
        active = true;
        connecting = false;
        id_due.reset();
        const uint64_t gen = generation;
        self.connected_to_server.emit();
        std::vector<Early> waiting;
        waiting.swap(early);
        for (const Early& e : waiting) {
            if (gen != generation || !active) {
                return;
            }
            receive_call(SERVER_ID, e.channel, e.bytes.data(), e.bytes.size());
        }
    }

    void receive_call(int from, int channel, const uint8_t* data, size_t size) {
        if (channel < 0 || channel >= CHANNELS || size < wire::CALL_HEADER) {
            return;
        }
        const size_t key_length = data[1];
        if (key_length == 0 || size < wire::CALL_HEADER + key_length) {
            return;
        }
        const auto it = calls.find(std::string(reinterpret_cast<const char*>(data + 2), key_length));
        if (it == calls.end()) {
            return;
        }
        const CallConfig& config = it->second.config;
        if (server ? config.authority == Authority::server : from != SERVER_ID) {
            return;
        }
        const size_t body = size - wire::CALL_HEADER - key_length;
        if (channel != config.channel || body > config.max_bytes) {
            return;
        }
        if (!server && !active) {
            if (early.size() < MAX_EARLY) {
                early.push_back({channel, std::vector<uint8_t>(data, data + size)});
            }
            return;
        }
        DecodeLimits limits;
        limits.max_bytes = config.max_bytes;
        // Every entry takes at least one byte, so the call's own cap bounds its entries too; the default count
        // alone would refuse a large call that fits (a world's snapshot near its building limit).
        limits.max_items = std::max(limits.max_items, config.max_bytes);
        const auto args = decode_args(data + wire::CALL_HEADER + key_length, body, limits);
        if (!args) {
            return;
        }
        run(it->second.handler, from, *args);
    }

    void on_connect(ENetPeer* peer) {
        if (!server) {
            id_due = std::chrono::steady_clock::now() + ID_WAIT; // the client waits for its id
            return;
        }
        const int assigned = next_client_id.fetch_add(1);
        peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(assigned));
        peers[assigned] = peer;
        const uint32_t u = static_cast<uint32_t>(assigned);
        send({peer}, 0, ENET_PACKET_FLAG_RELIABLE,
             {wire::KIND_ID, static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
              static_cast<uint8_t>(u >> 24)});
        self.peer_connected.emit(assigned);
    }

    void on_disconnect(ENetPeer* peer) {
        if (server) {
            const int gone = peer_id_of(peer);
            peer->data = nullptr;
            if (peers.erase(gone) + closing.erase(gone) > 0) {
                self.peer_disconnected.emit(gone);
            }
            return;
        }
        const bool was_active = active;
        const bool asked = leaving;
        const std::string said = reason;
        server_peer = nullptr;
        teardown();
        if (asked) {
            return;
        }
        if (was_active) {
            self.server_disconnected.emit(said);
        } else {
            self.connection_failed.emit("the server did not answer");
        }
    }

    void on_receive(const ENetEvent& event) {
        const std::vector<uint8_t> bytes(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        int from = 0;
        if (server) {
            from = peer_id_of(event.peer);
            if (peers.count(from) == 0) {
                return; // unknown, or told to go
            }
        } else {
            if (event.peer != server_peer || leaving) {
                return;
            }
            from = SERVER_ID;
        }
        receive(from, event.channelID, bytes.data(), bytes.size());
    }

    void on_event(const ENetEvent& event) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            on_connect(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            on_disconnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            on_receive(event);
            break;
        default:
            break;
        }
    }

    // Hands a finished lookup to ENet, or reports its failure.
    void finish_lookup() {
        if (!lookup) {
            return;
        }
        bool ok = false;
        uint32_t address = 0;
        {
            std::lock_guard lock(lookup->mutex);
            if (!lookup->done) {
                return;
            }
            ok = lookup->ok;
            address = lookup->address;
        }
        lookup.reset();
        if (ok) {
            ENetAddress to{};
            to.host = address;
            to.port = lookup_port;
            server_peer = enet_host_connect(host, &to, CHANNELS, 0);
            if (server_peer != nullptr) {
                return;
            }
        }
        teardown();
        self.connection_failed.emit(ok ? "could not start the connection" : "the server's name was not found");
    }
};

Multiplayer::Multiplayer() : impl_(std::make_unique<Impl>(*this)) {}

Multiplayer::~Multiplayer() {
    impl_->teardown();
}

int Multiplayer::host(uint16_t port, int max_peers) {
    if (impl_->host != nullptr) {
        return ERR_ALREADY_IN_USE;
    }
    if (max_peers < 1 || max_peers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return ERR_INVALID_PARAMETER;
    }
    ensure_enet();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* h = enet_host_create(&address, static_cast<size_t>(max_peers), CHANNELS, 0, 0);
    if (h == nullptr) {
        return ERR_CANT_CREATE;
    }
    impl_->attach(h, true);
    impl_->id = SERVER_ID;
    impl_->active = true;
    return OK;
}

int Multiplayer::connect(const std::string& host, uint16_t port) {
    if (host.find(':') != std::string::npos) {
        return ERR_UNAVAILABLE; // this ENet speaks IPv4 only
    }
    if (host.empty() || port == 0) {
        return ERR_INVALID_PARAMETER;
    }
    if (impl_->host != nullptr) {
        if (!impl_->leaving) {
            return ERR_ALREADY_IN_USE;
        }
        enet_host_flush(impl_->host);
        impl_->teardown();
    }
    ensure_enet();
    ENetHost* h = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (h == nullptr) {
        return ERR_CANT_CREATE;
    }
    impl_->attach(h, false);
    impl_->connecting = true;
    auto lookup = std::make_shared<Lookup>();
    impl_->lookup = lookup;
    impl_->lookup_port = port;
    std::thread([lookup, name = host] {
        uint32_t address = 0;
        const bool ok = resolve_ipv4(name, address);
        std::lock_guard lock(lookup->mutex);
        lookup->ok = ok;
        lookup->address = address;
        lookup->done = true;
    }).detach();
    return OK;
}

void Multiplayer::close() {
    impl_->teardown();
}

void Multiplayer::disconnect_peer(int peer, const std::string& reason) {
    Impl& m = *impl_;
    if (m.host == nullptr) {
        return;
    }
    if (m.server) {
        const auto it = m.peers.find(peer);
        if (it == m.peers.end()) {
            return;
        }
        ENetPeer* p = it->second;
        m.peers.erase(it);
        m.closing[peer] = p;
        m.send_reason(p, reason);
        enet_peer_disconnect_later(p, 0);
        return;
    }
    if (m.leaving) {
        return;
    }
    if (m.server_peer == nullptr) {
        m.teardown(); // still looking the name up: nothing to tell anyone
        return;
    }
    if (m.active || m.server_peer->state == ENET_PEER_STATE_CONNECTED) {
        m.send_reason(m.server_peer, reason);
    }
    enet_peer_disconnect_later(m.server_peer, 0);
    m.leaving = true;
    m.active = false;
    m.connecting = false;
    m.id = 0;
    m.early.clear();
}

int Multiplayer::poll() {
    Impl& m = *impl_;
    if (m.host == nullptr) {
        return 0;
    }
    const uint64_t gen = m.generation;
    int taken = 0;
    try {
        m.finish_lookup();
        // One service reads the socket once; the events it queued (or a bounded poll left) are then taken
        // without reading again, so what keeps arriving waits for the next poll instead of stretching this one.
        ENetEvent event;
        int got = m.host != nullptr ? enet_host_service(m.host, &event, 0) : 0;
        while (got > 0) {
            ++taken;
            m.on_event(event);
            if (taken >= m.poll_bound || gen != m.generation || m.host == nullptr) {
                break;
            }
            got = enet_host_check_events(m.host, &event);
        }
        if (gen == m.generation && m.id_due && !m.active && !m.leaving &&
            std::chrono::steady_clock::now() > *m.id_due) {
            m.teardown();
            connection_failed.emit("the server gave no id");
            return taken;
        }
        if (gen == m.generation && m.host != nullptr) {
            enet_host_flush(m.host);
        }
    } catch (const std::exception& e) {
        log_warning(std::string("net: a packet could not be handled: ") + e.what());
    }
    return taken;
}

void Multiplayer::set_poll_bound(int events) {
    impl_->poll_bound = std::max(1, events);
}

int Multiplayer::poll_bound() const {
    return impl_->poll_bound;
}

bool Multiplayer::wait(int64_t usec) {
    Impl& m = *impl_;
    if (m.host == nullptr || usec <= 0) {
        return false;
    }
    enet_host_flush(m.host); // what the frame sent after its poll leaves now, not after the wait
    if (!enet_list_empty(&m.host->dispatchQueue)) {
        return true;
    }
    pollfd fd{};
    fd.fd = m.host->socket;
    fd.events = POLLIN;
    const timespec timeout{static_cast<time_t>(usec / 1'000'000), static_cast<long>(usec % 1'000'000) * 1000};
    return ppoll(&fd, 1, &timeout, nullptr) > 0 && (fd.revents & POLLIN) != 0;
}

bool Multiplayer::is_server() const {
    return impl_->host != nullptr && impl_->server;
}

bool Multiplayer::is_active() const {
    return impl_->active;
}

bool Multiplayer::is_connecting() const {
    return impl_->connecting;
}

int Multiplayer::get_unique_id() const {
    return impl_->active ? impl_->id : 0;
}

std::vector<int> Multiplayer::get_peers() const {
    std::vector<int> out;
    if (!impl_->active) {
        return out;
    }
    if (!impl_->server) {
        out.push_back(SERVER_ID);
        return out;
    }
    for (const auto& [pid, peer] : impl_->peers) {
        out.push_back(pid);
    }
    return out;
}

uint16_t Multiplayer::local_port() const {
    if (impl_->host == nullptr) {
        return 0;
    }
    ENetAddress address{};
    if (enet_socket_get_address(impl_->host->socket, &address) < 0) {
        return impl_->host->address.port;
    }
    return address.port;
}

int Multiplayer::remote_sender() const {
    return impl_->sender;
}

void Multiplayer::register_call(const std::string& singleton, const std::string& name, const CallConfig& config,
                                Handler handler) {
    const std::string key = wire::call_key(singleton, name);
    if (key.size() > wire::MAX_KEY) {
        log_warning("net: a call's name is too long to register: " + key);
        return;
    }
    CallConfig bounded = config;
    bounded.channel = std::clamp(config.channel, 0, CHANNELS - 1);
    impl_->calls[key] = {bounded, std::move(handler)};
    impl_->derive_limits();
}

bool Multiplayer::call(int peer, const std::string& singleton, const std::string& name, const Variant& args) {
    Impl& m = *impl_;
    const auto it = m.calls.find(wire::call_key(singleton, name));
    if (it == m.calls.end() || !m.active) {
        return false;
    }
    const CallConfig config = it->second.config;
    const std::vector<uint8_t> bytes = encode_call(singleton, name, args);
    if (bytes.empty() || bytes.size() - wire::CALL_HEADER - it->first.size() > config.max_bytes) {
        return false;
    }
    const bool to_self = peer == m.id;
    const bool to_all = peer == 0;
    std::vector<ENetPeer*> to;
    if (m.server) {
        if (to_all) {
            for (const auto& [pid, p] : m.peers) {
                to.push_back(p);
            }
        } else if (!to_self) {
            const auto found = m.peers.find(peer);
            if (found == m.peers.end()) {
                return false;
            }
            to.push_back(found->second);
        }
    } else if (to_all || peer == SERVER_ID) {
        to.push_back(m.server_peer);
    } else if (!to_self) {
        return false;
    }
    m.send(to, config.channel, packet_flags(config.delivery), bytes);
    if (to_self || (to_all && config.call_local)) {
        const Handler handler = it->second.handler;
        Variant local = args;
        if (local.is_null()) {
            local = Variant::array();
        } else if (!local.is_array()) {
            local = Variant::array({args});
        }
        m.run(handler, m.id, local);
    }
    return true;
}

void Multiplayer::set_incoming_loss(double fraction, uint32_t seed) {
    std::lock_guard lock(inbound_mutex);
    impl_->inbound.loss = std::clamp(fraction, 0.0, 1.0);
    impl_->inbound.draw.seed(seed);
}

void Multiplayer::deliver(int peer, int channel, const uint8_t* data, size_t size) {
    try {
        impl_->receive(peer, channel, data, size);
    } catch (const std::exception& e) {
        log_warning(std::string("net: a packet could not be handled: ") + e.what());
    }
}

} // namespace engine::net
