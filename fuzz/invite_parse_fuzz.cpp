// Fuzzes the invitation parser with what a player could paste: the input's bytes as they are, as a short code
// ("VMN-" and the bytes, which are mostly no base64 at all), as the short code of the bytes, and inside an
// invitation. Each answer must hold together: a success names a host of 1 to 253 characters and a port in
// range, and encodes to an invitation that parses back to the same endpoint; a failure names nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/crypto.h"
#include "engine/core/utf8.h"
#include "game/online/v20_invite.h"

namespace {

void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "invite_parse_fuzz: %s for %zu bytes\n", what, text.size());
    std::abort();
}

void check(std::string_view text) {
    const QNV20Invite::InviteEndpoint got = QNV20Invite::parse(text);
    if (!got.error.empty()) {
        if (!got.host.empty() || got.port != 0 || got.version != 0) {
            fail("a failure carries an endpoint", text);
        }
        return;
    }
    const size_t length = engine::utf8::length(got.host);
    if (length < 1 || length > QNV20Invite::MAX_HOST || got.port < 1 || got.port > 65535) {
        fail("a success outside the bounds", text);
    }
    if (got.version != 0 && got.version != QNV20Invite::VERSION) {
        fail("an unknown version", text);
    }
    const QNV20Invite::InviteEndpoint back = QNV20Invite::parse(QNV20Invite::encode(got.host, got.port));
    if (!back.error.empty() || back.host != got.host || back.port != got.port || back.version != QNV20Invite::VERSION) {
        fail("the encoded invitation does not parse back", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(QNV20Invite::SHORT_PREFIX + bytes);
    check(QNV20Invite::SHORT_PREFIX + engine::base64_encode(bytes));
    check(QNV20Invite::SCHEME + bytes);
    check(std::string(QNV20Invite::SCHEME) + "[" + bytes + "]:7777?v=20");
    return 0;
}
