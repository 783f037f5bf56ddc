// Stand-in: V56Central — the challenge and the announced address, read from the production configuration.
#include "game/server_ops/v56_central_standin.h"

#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/server_ops/v45_production.h"

namespace {
// Gives each peer one random challenge when a production server stores centrally, and reads the
// announced address from the same V45Production settings. challenge asks required first, so
// otherwise it makes and stores nothing.
constexpr size_t NONCE_BYTES = 32;
}

bool V56Central::required() const {
    const auto* production = engine::find<V45Production>(get_tree());
    return production != nullptr && production->production &&
           engine::text_field(production->config, "storage_backend") == "central";
}

std::string V56Central::challenge(int peer) {
    if (!required()) {
        return "";
    }
    if (const auto found = nonces.find(peer); found != nonces.end()) {
        return found->second;
    }
    const std::string bytes = engine::secure_random_bytes(NONCE_BYTES);
    // A short result is not stored, so the next call tries again.
    if (bytes.size() != NONCE_BYTES) {
        return "";
    }
    return nonces[peer] = engine::to_hex(bytes);
}

std::string V56Central::central_address() const {
    const auto* production = engine::find<V45Production>(get_tree());
    // Unlike required, this asks only for production, whatever the storage backend.
    return production != nullptr && production->production ? engine::text_field(production->config, "central_api_url")
                                                           : std::string();
}
