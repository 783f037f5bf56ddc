// Multiplayer — a UDP server or client with numbered peers and named remote calls.
// The server is peer 1; clients get ids from 2 that a process never hands out twice. A call is registered on
// both sides under its singleton's name and its own, with who may send it, its channel, its delivery and the
// largest argument block accepted from a peer; the handler learns the sender from the transport alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace engine {
class MainQueue;
}

namespace engine::net {

inline constexpr int SERVER_ID = 1;
inline constexpr int CHANNELS = 4;

// Connection error codes.
inline constexpr int OK = 0;
inline constexpr int ERR_UNAVAILABLE = 2;
inline constexpr int ERR_CANT_CREATE = 20;
inline constexpr int ERR_ALREADY_IN_USE = 22;
inline constexpr int ERR_INVALID_PARAMETER = 31;

// Who may call: only the server (clients drop it from anyone else), or any peer (the server hears clients).
enum class Authority { server, any_peer };
enum class Delivery { reliable, unreliable, unreliable_ordered };

struct CallConfig {
    Authority authority = Authority::server;
    // The call also runs here when this side sends it to everyone or to itself (a personal host's peer 1).
    bool call_local = false;
    int channel = 0; // 0..3; each channel keeps its own order
    Delivery delivery = Delivery::reliable;
    // The largest encoded argument block this side accepts from a peer; larger packets are dropped unread.
    size_t max_bytes = 1024;
};

// `sender` is the peer the transport received the call from (this side's own id for a local call).
using Handler = std::function<void(int sender, const Variant& args)>;

// Limits of the bounded MessagePack pass run before any argument block is decoded.
struct DecodeLimits {
    size_t max_bytes = 1 << 20;
    int max_depth = 16;
    size_t max_items = 4096; // array and map entries, all levels together
};

// Arguments travel as one MessagePack array. Encoding never fails for a Variant array; decoding answers
// nothing (an empty optional) for anything malformed, over the limits, not an array, or holding binary or
// extension values.
std::vector<uint8_t> encode_args(const Variant& args);
std::optional<Variant> decode_args(const uint8_t* data, size_t size, const DecodeLimits& limits = {});
// The bytes one call takes on the wire, header included.
size_t encoded_size(const std::string& singleton, const std::string& name, const Variant& args);
// The packet `call` sends for that call (tests and tools build hostile packets from it).
std::vector<uint8_t> encode_call(const std::string& singleton, const std::string& name, const Variant& args);

class Multiplayer {
public:
    Multiplayer();
    ~Multiplayer();
    Multiplayer(const Multiplayer&) = delete;
    Multiplayer& operator=(const Multiplayer&) = delete;

    // Listens on the UDP port (0: any free port) for up to max_peers clients. OK or an error code.
    int host(uint16_t port, int max_peers);
    // Starts connecting to a server; the host name resolves on a worker thread and the outcome arrives through
    // `connected_to_server` or `connection_failed` during a later poll. OK, or an error code at once.
    int connect(const std::string& host, uint16_t port);
    // Drops every connection at once, without signals.
    void close();
    // Server: ends one client's connection, sending the reason first (the client's `server_disconnected`
    // carries it). Client: ends its own connection the same way (at once inactive; no signal follows here).
    // A connection that times out gives `server_disconnected("")`.
    void disconnect_peer(int peer, const std::string& reason);

    // Once per frame on the main thread: services the host, runs the handlers and emits the signals. One poll
    // takes what has arrived when it starts, at most poll_bound() events; the rest waits for the next poll, in
    // order. Answers the number of events taken.
    int poll();
    void set_poll_bound(int events);
    int poll_bound() const;
    // Sends what is queued, then waits up to usec for something to read: true as soon as a datagram arrives on
    // the host's socket (or events are left from a bounded poll), false when the time is up or there is no host.
    bool wait(int64_t usec);

    bool is_server() const;
    bool is_active() const; // hosting, or connected and given an id
    bool is_connecting() const;
    int get_unique_id() const; // 1 on the server, the assigned id on a client, 0 before
    std::vector<int> get_peers() const;
    uint16_t local_port() const;
    // The peer whose call is running; 0 outside a handler.
    int remote_sender() const;

    // Registers a call; both sides register the same calls. Re-registering a name replaces it.
    void register_call(const std::string& singleton, const std::string& name, const CallConfig& config,
                       Handler handler);
    // Sends a registered call: to one peer, or to every peer with 0 (from a client only the server is reached).
    // A call to this side's own id runs locally; call_local also runs it here when sent to everyone.
    // False for an unregistered call or one whose encoded arguments exceed its max_bytes.
    bool call(int peer, const std::string& singleton, const std::string& name, const Variant& args);

    Signal<int> peer_connected;
    Signal<int> peer_disconnected;
    Signal<> connected_to_server;
    Signal<std::string> connection_failed;
    Signal<std::string> server_disconnected;

    // Tests: drops this fraction of the datagrams this side receives, from a seeded draw.
    void set_incoming_loss(double fraction, uint32_t seed);
    // Tests and fuzzing: runs one packet through the receive path as if the transport had brought it from
    // `peer` on `channel` (on the server, peers that are not connected are taken as they come).
    void deliver(int peer, int channel, const uint8_t* data, size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::net
