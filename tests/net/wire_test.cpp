// The receive hook's datagram check: a fragment command announcing more fragments than a packet of the size
// limit can have is dropped before ENet reserves room for them; everything else goes on to ENet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <enet/enet.h>

#include "engine/net/wire.h"

namespace {

// Copies the object's bytes as they lie in memory, so callers convert multi-byte fields to network
// order first.
void put(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// The peer bits stay zero and only the flag varies. With a sent time the header is four bytes,
// without it two, so the first command starts at a different offset in each form.
std::vector<uint8_t> header(bool sent_time) {
    std::vector<uint8_t> out;
    const enet_uint16 peer = ENET_HOST_TO_NET_16(sent_time ? ENET_PROTOCOL_HEADER_FLAG_SENT_TIME : 0);
    put(out, &peer, sizeof peer);
    if (sent_time) {
        const enet_uint16 time = 0;
        put(out, &time, sizeof time);
    }
    return out;
}

void fragment(std::vector<uint8_t>& out, uint8_t command, uint32_t count, uint16_t length) {
    ENetProtocolSendFragment f{};
    f.header.command = command | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    f.dataLength = ENET_HOST_TO_NET_16(length);
    f.fragmentCount = ENET_HOST_TO_NET_32(count);
    // For a count of 1u << 20 and a length of 4 this is 4194304, which still fits 32 bits. Only
    // one fragment's payload is appended, so a huge announcement stays a small datagram.
    f.totalLength = ENET_HOST_TO_NET_32(count * length);
    put(out, &f, sizeof f);
    out.insert(out.end(), length, 0xab);
}

void reliable(std::vector<uint8_t>& out, uint16_t length) {
    ENetProtocolSendReliable r{};
    r.header.command = uint8_t(ENET_PROTOCOL_COMMAND_SEND_RELIABLE) | uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    r.dataLength = ENET_HOST_TO_NET_16(length);
    put(out, &r, sizeof r);
    out.insert(out.end(), length, 0x08); // bytes that would read as a fragment command if not skipped
}

struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    // True means the check hands the datagram on, which includes malformed ones that ENet itself
    // discards.
    bool passes;
};

TEST(NetWire, FragmentCountsBeyondTheLimitAreDropped) {
    constexpr size_t LIMIT = 8;
    std::vector<Case> cases;
    for (const bool sent_time : {false, true}) {
        for (const uint8_t command :
             {uint8_t(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT), uint8_t(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)}) {
            auto at = header(sent_time);
            fragment(at, command, LIMIT, 4);
            cases.push_back({"at the limit", at, true});
            auto over = header(sent_time);
            fragment(over, command, LIMIT + 1, 4);
            cases.push_back({"one over", over, false});
            auto huge = header(sent_time);
            fragment(huge, command, 1u << 20, 4);
            cases.push_back({"a million", huge, false});
        }
    }
    // The check has to step over the reliable command and its 40 payload bytes, then over a
    // fragment within the limit, before it meets the bad count. Looking at the first command alone
    // would pass this datagram.
    auto second = header(true);
    reliable(second, 40);
    fragment(second, ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, 3, 4);
    fragment(second, ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, 1u << 20, 4);
    cases.push_back({"the bad command behind good ones", second, false});
    auto plain = header(true);
    reliable(plain, 40);
    cases.push_back({"no fragment at all", plain, true});
    auto cut = header(true);
    fragment(cut, ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, 1u << 20, 4);
    // Header, command and payload make 4 + 24 + 4 = 32 bytes. Cutting 10 leaves 18 of the
    // command's 24, so there is no complete fragment command to judge.
    cut.resize(cut.size() - 10);
    cases.push_back({"a command cut short (ENet drops it)", cut, true});
    cases.push_back({"one byte", {0x00}, true});

    for (const Case& c : cases) {
        EXPECT_EQ(engine::net::wire::fragments_bounded(c.datagram.data(), c.datagram.size(), LIMIT), c.passes)
            << c.what;
    }
}

TEST(NetWire, TheFragmentLimitCoversEveryLegitimateSplit) {
    // With a 576 byte MTU the smallest fragment carries 576 - 4 - 24 = 548 bytes, so a 1024 byte
    // packet needs two and a 70000 byte packet 128. The bound may be looser than that, but must
    // stay under ENet's own maximum.
    for (const size_t limit : {size_t(1024), size_t(2048), size_t(70000), size_t(1) << 20}) {
        // The smallest fragment ENet makes at its smallest MTU.
        const size_t smallest =
            ENET_PROTOCOL_MINIMUM_MTU - sizeof(ENetProtocolHeader) - sizeof(ENetProtocolSendFragment);
        EXPECT_GE(engine::net::wire::max_fragments(limit), (limit + smallest - 1) / smallest) << limit;
        EXPECT_LT(engine::net::wire::max_fragments(limit), ENET_PROTOCOL_MAXIMUM_FRAGMENT_COUNT) << limit;
    }
}

} // namespace
