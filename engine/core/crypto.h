// SHA-256 digests and random bytes from the system's secure source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Lowercase hexadecimal digest (64 characters); "" only if OpenSSL itself fails.
std::string sha256_hex(std::string_view data);
// n bytes from OpenSSL's generator, else from /dev/urandom; "" when neither can give them (never a
// predictable generator, as these become tokens and secrets).
std::string secure_random_bytes(size_t n);
// Whether two secrets are equal, in a time that does not tell how much of them matched (their lengths are not
// secret).
bool same_secret(std::string_view a, std::string_view b);
// Lowercase, two characters per byte.
std::string to_hex(std::string_view bytes);
// Standard base64 (A-Z a-z 0-9 + /), padded with '=' to a multiple of four.
std::string base64_encode(std::string_view bytes);
// The bytes of standard base64; the '=' padding may be left out. False (out cleared) for any other
// character, padding inside the text or a length no encoding has.
bool base64_decode(std::string_view text, std::string& out);

} // namespace engine
