// SHA-256 vectors, hex and secure random bytes.
#include "engine/core/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Crypto, Sha256KnownVectors) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Binary data: an embedded NUL does not end the input.
    EXPECT_NE(sha256_hex(std::string_view("a\0b", 3)), sha256_hex("a"));
}

TEST(Crypto, HexIsLowercaseTwoDigitsPerByte) {
    // The leading zeros must be kept (0x0f is "0f", not "f"), and bytes above 0x7f must not be
    // widened as negative numbers. The length is passed because the first byte is NUL.
    EXPECT_EQ(to_hex(std::string_view("\x00\x0f\xa0\xff", 4)), "000fa0ff");
    EXPECT_EQ(to_hex(""), "");
}

TEST(Crypto, SameSecretNeedsEveryByteAndTheLength) {
    const std::string secret(64, 'a');
    EXPECT_TRUE(engine::same_secret(secret, std::string(64, 'a')));
    EXPECT_FALSE(engine::same_secret(secret, std::string(63, 'a') + "b")) << "the last byte counts";
    EXPECT_FALSE(engine::same_secret(secret, std::string(63, 'a'))) << "a prefix is no match";
    EXPECT_TRUE(engine::same_secret("", ""));
}

TEST(Crypto, SecureRandomBytesHaveTheAskedLength) {
    EXPECT_EQ(secure_random_bytes(0), "");
    const std::string a = secure_random_bytes(32);
    const std::string b = secure_random_bytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal draws of 32 random bytes have a chance of 1 in 2^256, so equality means the source
    // repeats itself.
    EXPECT_NE(a, b);
}

TEST(Crypto, Base64RoundTripsEveryLengthAndByte) {
    std::string bytes;
    // Lengths 0 to 299 cover the three padding cases many times over. Since 37 is odd, n * 37 + 11
    // takes all 256 byte values within 256 rounds.
    for (int n = 0; n < 300; ++n) {
        const std::string encoded = base64_encode(bytes);
        EXPECT_EQ(encoded.size() % 4, 0u);
        // Starts with junk so that a decoder that appends, or leaves the target alone for empty
        // input, is caught.
        std::string back = "junk";
        ASSERT_TRUE(base64_decode(encoded, back)) << encoded;
        EXPECT_EQ(back, bytes);
        bytes += static_cast<char>((n * 37 + 11) & 0xFF);
    }
}

TEST(Crypto, Base64DecodesTheStandardFormOnly) {
    struct Row {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // Padding may be left out whole, but not in part or in excess. The "-" and "_" alphabet,
    // spaces and NUL are refused, as is a single left-over character, whose 6 bits make no byte.
    // Unused bits must be zero: "Zg==" would be "f", but the h in "Zh==" is 33, binary 100001, and
    // its low four bits belong to no byte.
    const std::vector<Row> rows = {
        {"", true, ""},
        {"Zm9vYmFy", true, "foobar"},
        {"Zm9vYg==", true, "foob"},
        {"Zm9vYg", true, "foob"},
        {"Zm9vYmE=", true, "fooba"},
        {"Zm9vYmE", true, "fooba"},
        {"+/+/", true, "\xfb\xff\xbf"},
        {"-_-_", false, ""},
        {"Zm9v YmFy", false, ""},
        {"Zm9vY", false, ""},
        {"Zm9vYg=", false, ""},
        {"Zm9vYg===", false, ""},
        {"Zm=vYg==", false, ""},
        {"=", false, ""},
        {"Zh==", false, ""},
        {"Zm9vYr==", false, ""},
        {std::string("Zm9v\0", 5), false, ""},
    };
    for (const Row& r : rows) {
        // Refused text must leave the target empty, so a caller never sees old or half-decoded
        // bytes.
        std::string out = "junk";
        EXPECT_EQ(base64_decode(r.text, out), r.ok) << r.text;
        EXPECT_EQ(out, r.bytes) << r.text;
    }
}

} // namespace
} // namespace engine
