// SHA-256 and secure random bytes over OpenSSL.
#include "engine/core/crypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace engine {

namespace {

// Turns bytes into digests, hex and base64 text, and makes random bytes, keeping no state between
// calls. sha256_hex hashes through OpenSSL and prints the raw digest with to_hex.
// secure_random_bytes sizes a buffer first and has fill_from_openssl, then fill_from_urandom,
// overwrite it in place; it is returned only when one of them filled it whole. base64_decode
// builds its bytes aside and hands them over once the whole text has passed.
bool fill_from_openssl(std::string& out) {
    for (size_t done = 0; done < out.size();) {
        // RAND_bytes takes its count as an int, so a larger buffer is filled in pieces of at most
        // INT_MAX bytes.
        const size_t chunk = std::min<size_t>(out.size() - done, INT_MAX);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data() + done), static_cast<int>(chunk)) != 1) {
            return false;
        }
        done += chunk;
    }
    return true;
}

bool fill_from_urandom(std::string& out) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes ends the loop too, as it would otherwise spin; the size check below
        // then reports the short fill.
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    return done == out.size();
}

} // namespace

std::string to_hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed: without the cast a byte such as 0xAF would shift to a negative
        // index. With it, 0xAF gives 10 and 15, "af".
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

} // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Missing bytes of the last group count as zero bits. "M" (0x4D) gives the group
            // 0x4D0000 with n = 1, so digits 19 and 16 are written, then two '=': "TQ==".
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            out += k <= n ? BASE64[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

bool base64_decode(std::string_view text, std::string& out) {
    out.clear();
    // Up to two '=' at the end, and then only to fill the last group of four.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    if (padding > 0 && text.size() % 4 != 0) {
        return false;
    }
    const std::string_view digits = text.substr(0, text.size() - padding);
    // A single digit left over carries 6 bits, too few for a byte.
    if (digits.size() % 4 == 1) {
        return false;
    }
    std::string bytes;
    bytes.reserve(digits.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int bits = 0;
    for (const char c : digits) {
        const int value = base64_value(c);
        if (value < 0) {
            return false;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // At most one byte is ready per digit. "TQ" is 19 and 16: 12 bits with the value 1232,
        // giving the byte 1232 >> 4 = 77 and 4 zero bits left. "TR" would leave a 1 there and is
        // refused below.
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    // The bits a short last group leaves over are zero in every encoder's output.
    if ((group & ((1u << bits) - 1)) != 0) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool same_secret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string sha256_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return "";
    }
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// Asking for 0 bytes also gives "", the same value as a failure.
std::string secure_random_bytes(size_t n) {
    std::string out(n, '\0');
    if (fill_from_openssl(out) || fill_from_urandom(out)) {
        return out;
    }
    return "";
}

} // namespace engine
