// The argument codec: values come back as they went, and the bounded pass refuses hostile bytes before the
// MessagePack parser sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/multiplayer.h"

using engine::Variant;
using engine::net::decode_args;
using engine::net::DecodeLimits;
using engine::net::encode_args;

namespace {

// Builds arrays inside one another. The innermost array [1] counts as the first level, so the loop
// starts at 1: nested(3) wraps twice and gives [[[1]]]. A depth of 1 or less gives just [1].
Variant nested(int depth) {
    Variant v = Variant::array({1});
    for (int i = 1; i < depth; ++i) {
        v = Variant::array({v});
    }
    return v;
}

TEST(NetCodec, ValuesComeBackAsTheyWent) {
    const std::vector<Variant> cases = {
        Variant::array(),
        Variant::array({1, -1, int64_t(1) << 40, -(int64_t(1) << 40), 1.5, 0.1, true, false, nullptr}),
        Variant::array({"text", "ăîșț", std::string(70000, 'x')}),
        Variant::array({Variant::array({1, Variant::array({2, Variant::array({3})})})}),
        Variant::array({Variant{{"b", 1}, {"a", Variant::array({1, 2})}, {"", Variant::object()}}}),
        Variant::array({Variant(std::vector<int>(300, 7))}),
        nested(16),
    };
    for (const Variant& args : cases) {
        const std::vector<uint8_t> bytes = encode_args(args);
        DecodeLimits limits;
        // Entries are counted over all containers together, so the case with 300 numbers needs
        // 301: one for the outer array and 300 for the inner. The cap of 1000 leaves the limit out
        // of what this test can fail on.
        limits.max_items = 1000;
        const auto back = decode_args(bytes.data(), bytes.size(), limits);
        ASSERT_TRUE(back.has_value()) << args.dump();
        EXPECT_EQ(*back, args) << args.dump();
        // Keys keep the order they were added in.
        EXPECT_EQ(back->dump(), args.dump());
    }
}

TEST(NetCodec, ArgumentsThatAreNoArrayTravelAsOne) {
    // Each pair is what the caller hands over and what the other end reads. Null becomes an empty
    // array, while any other value that is no array, an object included, is wrapped as the single
    // element.
    const std::vector<std::pair<Variant, Variant>> cases = {
        {Variant(), Variant::array()},
        {Variant(5), Variant::array({5})},
        {Variant{{"a", 1}}, Variant::array({Variant{{"a", 1}}})},
    };
    for (const auto& [given, sent] : cases) {
        const std::vector<uint8_t> bytes = encode_args(given);
        const auto back = decode_args(bytes.data(), bytes.size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, sent);
    }
}

// One row for both the refusal and the acceptance tables. `what` only labels a failure, and an
// empty `{}` for the limits means the defaults of DecodeLimits.
struct Refusal {
    const char* what;
    std::vector<uint8_t> bytes;
    DecodeLimits limits;
};

DecodeLimits items_limit(size_t n) {
    DecodeLimits l;
    l.max_items = n;
    return l;
}

// Leaves the other limits at their defaults. The case nested a hundred thousand deep is 100,001
// bytes long, so it raises this cap to 1 << 20; that way the depth is what gets it refused, not
// the size.
DecodeLimits bytes_limit(size_t n) {
    DecodeLimits l;
    l.max_bytes = n;
    return l;
}

// 0x91 opens an array of one element and 0xc0 is nil, so deep_bytes(2) is 91 91 c0, or [[nil]].
// The result is depth + 1 bytes long. The tables use 16 and 17, the two sides of the default
// nesting limit.
std::vector<uint8_t> deep_bytes(int depth) {
    std::vector<uint8_t> out(static_cast<size_t>(depth), 0x91);
    out.push_back(0xc0);
    return out;
}

TEST(NetCodec, HostileBytesAreRefused) {
    // Apart from the cases about limits, each row breaks one rule of the format or of what
    // arguments may hold. The entry limit sums over containers: 0x93 announces three and the 0x92
    // inside it two more, which makes 5 against a limit of 4.
    const std::vector<Refusal> cases = {
        {"empty", {}, {}},
        {"nesting deeper than the limit", deep_bytes(17), {}},
        {"nesting a hundred thousand deep", deep_bytes(100000), bytes_limit(1 << 20)},
        {"str8 longer than the bytes", {0x91, 0xd9, 0x10, 'a'}, {}},
        {"str32 of four gigabytes", {0x91, 0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}, {}},
        {"fixstr longer than the bytes", {0x91, 0xa5, 'a', 'b'}, {}},
        {"array32 of four billion", {0x91, 0xdd, 0xff, 0xff, 0xff, 0xff, 0xc0}, {}},
        {"array16 longer than the bytes", {0xdc, 0x00, 0x05, 0xc0, 0xc0}, {}},
        {"map32 of four billion", {0x91, 0xdf, 0xff, 0xff, 0xff, 0xff, 0xa0, 0xc0}, {}},
        {"map with one value missing", {0x91, 0x81, 0xa1, 'k'}, {}},
        {"more entries than the limit", {0x93, 0x92, 0xc0, 0xc0, 0xc0, 0xc0}, items_limit(4)},
        {"more bytes than the limit", {0x93, 0xc0, 0xc0, 0xc0}, bytes_limit(3)},
        {"bin8", {0x91, 0xc4, 0x01, 0x00}, {}},
        {"bin32", {0x91, 0xc6, 0x00, 0x00, 0x00, 0x01, 0x00}, {}},
        {"fixext1", {0x91, 0xd4, 0x01, 0x00}, {}},
        {"ext8", {0x91, 0xc7, 0x01, 0x01, 0x00}, {}},
        {"the unused type byte", {0x91, 0xc1}, {}},
        {"array cut short", {0x92, 0x01}, {}},
        {"float64 cut short", {0x91, 0xcb, 0x00, 0x00, 0x00}, {}},
        {"str16 length cut short", {0x91, 0xda, 0x00}, {}},
        {"bytes after the array", {0x90, 0x00}, {}},
        {"a number, not an array", {0x01}, {}},
        {"a map, not an array", {0x81, 0xa1, 'k', 0x01}, {}},
        {"a text, not an array", {0xa1, 'a'}, {}},
        {"a map key that is a number", {0x91, 0x81, 0x01, 0x02}, {}},
        {"a map key that is an array", {0x91, 0x81, 0x90, 0x02}, {}},
        {"a text that is not UTF-8", {0x91, 0xa1, 0xff}, {}},
        {"an overlong UTF-8 form", {0x91, 0xa2, 0xc0, 0xaf}, {}},
        {"a UTF-16 surrogate", {0x91, 0xa3, 0xed, 0xa0, 0x80}, {}},
        {"a map key that is not UTF-8", {0x91, 0x81, 0xa1, 0xfe, 0x01}, {}},
    };
    for (const Refusal& c : cases) {
        // The row without bytes passes a length of 0, for which data() may be null, so the decoder
        // has to look at the length before the pointer.
        EXPECT_FALSE(decode_args(c.bytes.data(), c.bytes.size(), c.limits).has_value()) << c.what;
    }
}

// The edges of the limits are inside them, so the refusals above are the limits and not an accident.
TEST(NetCodec, ValuesAtTheLimitsAreAccepted) {
    // These are the neighbours of the refused rows. 0x93 and 0x91 announce 3 + 1 = 4 entries
    // against a limit of 4, and 92 c0 c0 is exactly 3 bytes against a limit of 3.
    const std::vector<Refusal> cases = {
        {"nesting at the limit", deep_bytes(16), {}},
        {"entries at the limit", {0x93, 0x91, 0xc0, 0xc0, 0xc0}, items_limit(4)},
        {"bytes at the limit", {0x92, 0xc0, 0xc0}, bytes_limit(3)},
        {"a text filling the bytes", {0x91, 0xa2, 0xc3, 0xa2}, {}},
        {"a four-byte character", {0x91, 0xa4, 0xf0, 0x9f, 0x98, 0x80}, {}},
        {"str32 of its true length", {0x91, 0xdb, 0x00, 0x00, 0x00, 0x01, 'a'}, {}},
        {"an empty map", {0x91, 0x80}, {}},
    };
    for (const Refusal& c : cases) {
        EXPECT_TRUE(decode_args(c.bytes.data(), c.bytes.size(), c.limits).has_value()) << c.what;
    }
}

TEST(NetCodec, EncodedSizeCountsTheHeader) {
    const Variant args = Variant::array({1.0, 2.0, "x"});
    const size_t body = encode_args(args).size();
    // The 2 is one byte for the packet kind and one for the key's length. With the 8 characters of
    // "Net/pose" the header is 10 bytes on top of the encoded arguments.
    EXPECT_EQ(engine::net::encoded_size("Net", "pose", args), body + 2 + std::string("Net/pose").size());
    EXPECT_EQ(engine::net::encode_call("Net", "pose", args).size(), engine::net::encoded_size("Net", "pose", args));
}

} // namespace
