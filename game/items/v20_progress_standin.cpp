// Stand-in: QNV20Progress — the passport import into an account, without the one-time renumbering of old tiers.
#include "game/items/v20_progress_standin.h"

#include "engine/core/scene_tree.h"
#include "game/world/v18_catalog.h"

using engine::Variant;

namespace QNV20Progress {

bool import_progress(Variant& account, const Variant& proof) {
    if (!valid(proof) || !account.is_object()) {
        return false;
    }
    const int proven = tier(proof);
    // A first import is stored even at tier 0; later ones replace it just for a higher tier, so an
    // older, weaker proof cannot lower the account.
    if (!engine::field(account, "v20_progress").is_object() || proven > stored_tier(account)) {
        account["v20_progress"] = Variant{{"tier", proven}, {"source", "local_campaign_import"}, {"proof", proof}};
    }
    if (!allows(account, engine::int_field(account, "era"))) {
        // stored_tier is already clamped to 0..5, so it can index ORDER directly: tier 2 leads to
        // era 1. It is read after the import above, so a newly raised tier counts.
        const int open = ORDER[static_cast<size_t>(stored_tier(account))];
        const glm::vec3 ground = QNV18Catalog::ground(engine::SceneTree::current(), open, -21.0, 15.0);
        account["era"] = open;
        account["position"] = engine::from_vec3(ground);
    }
    return true;
}

std::string locked_message(int64_t /*era*/) {
    return "EPOCĂ BLOCATĂ • Epocă indisponibilă.";
}

} // namespace QNV20Progress
