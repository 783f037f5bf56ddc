// SHA-256 vectors, hex and secure random bytes.
#include "engine/core/crypto.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Crypto, Sha256KnownVectors) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Binary data: an embedded NUL does not end the input.
    EXPECT_NE(sha256_hex(std::string_view("a\0b", 3)), sha256_hex("a"));
}

TEST(Crypto, HexIsLowercaseTwoDigitsPerByte) {
    EXPECT_EQ(to_hex(std::string_view("\x00\x0f\xa0\xff", 4)), "000fa0ff");
    EXPECT_EQ(to_hex(""), "");
}

TEST(Crypto, SecureRandomBytesHaveTheAskedLength) {
    EXPECT_EQ(secure_random_bytes(0), "");
    const std::string a = secure_random_bytes(32);
    const std::string b = secure_random_bytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace engine
