// SHA-256 and secure random bytes over OpenSSL.
#include "engine/core/crypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace engine {

namespace {

bool fill_from_openssl(std::string& out) {
    for (size_t done = 0; done < out.size();) {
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
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string sha256_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return "";
    }
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string secure_random_bytes(size_t n) {
    std::string out(n, '\0');
    if (fill_from_openssl(out) || fill_from_urandom(out)) {
        return out;
    }
    return "";
}

} // namespace engine
