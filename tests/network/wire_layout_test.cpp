// A client written from docs/protocol.md alone: a bare ENet peer whose packets are built byte by byte, speaking
// to the real add-on hosting on loopback. It pins the packet kinds, the id packet, the call header and key, the
// MessagePack argument array, the caps and the nesting limit as a peer of another make would meet them.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "tests/support/ports.h"
#include "tests/support/test_env.h"

using engine::Variant;

namespace {

using Bytes = std::vector<uint8_t>;

// --- A MessagePack writer of its own, so the layout is the document's and not the codec's.

void put(Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

void put_text(Bytes& out, const std::string& text) {
    if (text.size() < 32) {
        out.push_back(static_cast<uint8_t>(0xa0 | text.size()));
    } else if (text.size() < 256) {
        put(out, {0xd9, static_cast<uint8_t>(text.size())});
    } else {
        put(out, {0xda, static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())});
    }
    out.insert(out.end(), text.begin(), text.end());
}

void put_double(Bytes& out, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(0xcb);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// [kind 1] [key length] [key "V7Network/name"] [arguments].
Bytes call_packet(const std::string& name, const Bytes& arguments) {
    const std::string key = "V7Network/" + name;
    Bytes out{0x01, static_cast<uint8_t>(key.size())};
    out.insert(out.end(), key.begin(), key.end());
    out.insert(out.end(), arguments.begin(), arguments.end());
    return out;
}

struct Hello {
    int protocol = 20;     // positive fixint
    int game_version = 83; // positive fixint
    std::string name = "Ana";
    std::string pad;       // an extra key the server ignores, to reach a size
    int look_depth = 0;    // an `appearance` of this many nested maps ({"a": {"a": ... {}}})
    bool binary = false;   // a binary value under `pad`
    bool trailing = false; // a byte after the argument array
};

// The hello's argument block: one array holding one map.
Bytes hello_arguments(const Hello& h) {
    const uint8_t pairs = static_cast<uint8_t>(4 + (h.pad.empty() && !h.binary ? 0 : 1) + (h.look_depth > 0 ? 1 : 0));
    Bytes out{0x91, static_cast<uint8_t>(0x80 | pairs)};
    put_text(out, "protocol");
    out.push_back(static_cast<uint8_t>(h.protocol));
    put_text(out, "game_version");
    out.push_back(static_cast<uint8_t>(h.game_version));
    put_text(out, "build");
    put(out, {0xcd, 0x20, 0x6d}); // 8301 as uint16, big-endian
    put_text(out, "name");
    put_text(out, h.name);
    if (h.binary) {
        put_text(out, "pad");
        put(out, {0xc4, 0x01, 0x00});
    } else if (!h.pad.empty()) {
        put_text(out, "pad");
        put_text(out, h.pad);
    }
    if (h.look_depth > 0) {
        put_text(out, "appearance");
        for (int level = 1; level < h.look_depth; ++level) {
            out.push_back(0x81);
            put_text(out, "a");
        }
        out.push_back(0x80);
    }
    if (h.trailing) {
        out.push_back(0xc0);
    }
    return out;
}

// The pose's argument block: [[x, y, z], yaw, action, stamp, serial].
Bytes pose_arguments(double x, double y, double z, double yaw, uint8_t action, uint16_t stamp, uint8_t serial) {
    Bytes out{0x95, 0x93};
    put_double(out, x);
    put_double(out, y);
    put_double(out, z);
    put_double(out, yaw);
    out.push_back(action);
    put(out, {0xcd, static_cast<uint8_t>(stamp >> 8), static_cast<uint8_t>(stamp)});
    out.push_back(serial);
    return out;
}

struct Packet {
    int channel;
    Bytes bytes;
};

// A bare ENet peer: four channels, connect data 0, nothing of the engine's transport.
class BareClient {
public:
    BareClient() { host_ = enet_host_create(nullptr, 1, engine::net::CHANNELS, 0, 0); }
    ~BareClient() {
        if (host_ != nullptr) {
            enet_host_destroy(host_);
        }
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    bool connect(uint16_t port) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer_ = host_ != nullptr ? enet_host_connect(host_, &address, engine::net::CHANNELS, 0) : nullptr;
        return peer_ != nullptr;
    }
    void service() {
        ENetEvent event;
        while (host_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.push_back(
                    {event.channelID, Bytes(event.packet->data, event.packet->data + event.packet->dataLength)});
                enet_packet_destroy(event.packet);
            }
        }
    }
    void send(int channel, const Bytes& bytes, enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE) {
        enet_peer_send(peer_, static_cast<enet_uint8>(channel), enet_packet_create(bytes.data(), bytes.size(), flags));
        enet_host_flush(host_);
    }
    // The argument block of the first call named `key` received, decoded; nothing when none came.
    std::optional<Variant> call(const std::string& key) const {
        for (const Packet& p : received) {
            if (p.bytes.size() >= 2 + key.size() && p.bytes[0] == 0x01 && p.bytes[1] == key.size() &&
                std::equal(key.begin(), key.end(), p.bytes.begin() + 2)) {
                return engine::net::decode_args(p.bytes.data() + 2 + key.size(), p.bytes.size() - 2 - key.size(), {});
            }
        }
        return std::nullopt;
    }

    bool connected = false;
    bool disconnected = false;
    std::vector<Packet> received;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

// A dedicated add-on with its default rules (protocol 20, minimum game version 81) on a free loopback port.
struct Server {
    std::unique_ptr<engine::SceneTree> tree = std::make_unique<engine::SceneTree>();
    V7Network* net = tree->add_autoload(std::make_unique<V7Network>());

    bool host() {
        for (int attempt = 0; attempt < 5 && !net->active(); ++attempt) {
            testing_env::ScopedEnv env("VMN_SERVER_PORT", std::to_string(testing_env::free_udp_port()));
            net->host_game(true);
        }
        return net->active();
    }
    // Steps the server and the client until the condition holds, for at most 20 seconds.
    bool until(BareClient& client, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            tree->step(1.0 / 60.0);
            client.service();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// The id a server numbered the bare client with, from the first packet it received.
int id_of(const BareClient& client) {
    const Bytes& id = client.received.front().bytes;
    return static_cast<int>(id[1] | id[2] << 8 | id[3] << 16 | static_cast<uint32_t>(id[4]) << 24);
}

TEST(V7NetworkWire, AHandBuiltClientIsNumberedWelcomedRegisteredAndMoved) {
    Server server;
    ASSERT_TRUE(server.host());
    BareClient client;
    ASSERT_TRUE(client.connect(server.net->listen_port));
    ASSERT_TRUE(server.until(client, [&] { return !client.received.empty(); }));

    // The id packet comes first: kind 2 and the id as 4 bytes little-endian, on channel 0.
    const Packet& first = client.received.front();
    EXPECT_EQ(first.channel, 0);
    ASSERT_EQ(first.bytes.size(), 5u);
    EXPECT_EQ(first.bytes[0], 0x02);
    const int me = id_of(client);
    EXPECT_GE(me, 2);
    EXPECT_EQ(server.net->multiplayer.get_peers(), std::vector<int>{me});

    client.send(0, call_packet("_hello", hello_arguments({})));
    ASSERT_TRUE(server.until(client, [&] { return client.call("V7Network/_register_player").has_value(); }));
    const auto welcome = client.call("V7Network/_welcome");
    ASSERT_TRUE(welcome.has_value()) << "the welcome comes before the player's row";
    EXPECT_EQ(*welcome, Variant::array(
                            {Variant{{"server_version", 83}, {"server_id", ""}, {"challenge", ""}, {"auth_url", ""}}}));
    const Variant row = *client.call("V7Network/_register_player");
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[0], me);
    EXPECT_EQ(row[1], Variant::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(row[5], -1);
    EXPECT_EQ(row[6], "Ana");
    EXPECT_EQ(engine::int_field(server.net->players[me], "v83_build"), 8301);

    // A pose on channel 1, ENet's sequenced unreliable delivery: the document's example, byte for byte.
    const Bytes pose = call_packet("_pose", pose_arguments(1.5, 2.0, -3.25, 0.5, 3, 1000, 1));
    const Bytes documented = {0x01, 0x0f, 'V',  '7',  'N',  'e',  't',  'w',  'o',  'r',  'k',  '/',  '_',  'p',  'o',
                              's',  'e',  0x95, 0x93, 0xcb, 0x3f, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xcb, 0x40,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xcb, 0xc0, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0x00, 0xcb, 0x3f, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcd, 0x03, 0xe8, 0x01};
    EXPECT_EQ(pose, documented);
    client.send(1, pose, 0);
    ASSERT_TRUE(server.until(client, [&] { return engine::int_field(server.net->players[me], "pose_serial") == 1; }));
    const Variant& moved = server.net->players[me];
    EXPECT_EQ(engine::field(moved, "position"), Variant::array({1.5, 2.0, -3.25}));
    EXPECT_EQ(engine::float_field(moved, "yaw"), 0.5);
    EXPECT_EQ(engine::int_field(moved, "action"), 3);
    EXPECT_EQ(engine::int_field(moved, "pose_stamp"), 1000);
}

TEST(V7NetworkWire, ARefusedHelloGetsItsReasonAsAPacketOfItsOwnBeforeTheDisconnect) {
    struct Row {
        const char* what;
        Hello hello;
        std::string reason;
    };
    Hello other_protocol;
    other_protocol.protocol = 19;
    Hello too_old;
    too_old.game_version = 80;
    const std::vector<Row> rows = {
        {"another protocol", other_protocol, V7Network::PROTOCOL_REASON},
        {"below the minimum version", too_old, V7Network::UPDATE_REASON},
    };
    Server server;
    ASSERT_TRUE(server.host());
    for (const Row& row : rows) {
        BareClient client;
        ASSERT_TRUE(client.connect(server.net->listen_port)) << row.what;
        ASSERT_TRUE(server.until(client, [&] { return !client.received.empty(); })) << row.what;
        client.send(0, call_packet("_hello", hello_arguments(row.hello)));
        ASSERT_TRUE(server.until(client, [&] { return client.disconnected; })) << row.what;
        ASSERT_EQ(client.received.size(), 2u) << row.what << ": the id, then the reason alone";
        const Packet& reason = client.received.back();
        EXPECT_EQ(reason.channel, 0) << row.what;
        ASSERT_FALSE(reason.bytes.empty()) << row.what;
        EXPECT_EQ(reason.bytes[0], 0x03) << row.what;
        EXPECT_EQ(std::string(reason.bytes.begin() + 1, reason.bytes.end()), row.reason) << row.what;
        EXPECT_TRUE(server.net->players.empty()) << row.what;
    }
}

// Each row's hello goes first and a plain one named "second" right after it on the same channel: a first hello
// the server dropped unread leaves the row to the second.
TEST(V7NetworkWire, CallsOverTheirCapOrTheCodecsLimitsAreDroppedUnreadAndTheConnectionGoesOn) {
    struct Row {
        const char* what;
        Hello hello;
        size_t body; // the argument block's size to reach with `pad`, 0 to leave it as it is
        std::string name;
    };
    const auto named = [](int depth, bool binary, bool trailing) {
        Hello h;
        h.name = "first";
        h.look_depth = depth;
        h.binary = binary;
        h.trailing = trailing;
        return h;
    };
    const std::vector<Row> rows = {
        {"arguments at the cap", named(0, false, false), 3072, "first"},
        {"arguments one byte over the cap", named(0, false, false), 3073, "second"},
        {"sixteen levels, the argument array included", named(14, false, false), 0, "first"},
        {"seventeen levels", named(15, false, false), 0, "second"},
        {"a binary value", named(0, true, false), 0, "second"},
        {"a byte after the argument array", named(0, false, true), 0, "second"},
    };
    Server server;
    ASSERT_TRUE(server.host());
    for (const Row& row : rows) {
        Hello hello = row.hello;
        if (row.body != 0) {
            const size_t bare = hello_arguments(hello).size() + 1 + 3; // "pad" key, and a str16 header
            hello.pad = std::string(row.body - bare - 3, 'p');
            ASSERT_EQ(hello_arguments(hello).size(), row.body) << row.what;
        }
        BareClient client;
        ASSERT_TRUE(client.connect(server.net->listen_port)) << row.what;
        ASSERT_TRUE(server.until(client, [&] { return !client.received.empty(); })) << row.what;
        const int me = id_of(client);
        Hello second;
        second.name = "second";
        client.send(0, call_packet("_hello", hello_arguments(hello)));
        client.send(0, call_packet("_hello", hello_arguments(second)));
        ASSERT_TRUE(server.until(client, [&] { return server.net->players.count(me) != 0; })) << row.what;
        EXPECT_EQ(engine::text_field(server.net->players[me], "display_name"), row.name) << row.what;
        EXPECT_FALSE(client.disconnected) << row.what;
    }
}

} // namespace
