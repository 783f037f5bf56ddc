// Stand-in account passport rules.
#include "game/items/v20_progress_standin.h"

#include <algorithm>

#include "game/world/world_standin.h"

using engine::Variant;

namespace QNV20Progress {

namespace {

int stored_tier(const Variant& account) {
    return static_cast<int>(
        std::clamp<int64_t>(engine::int_field(engine::field(account, "v20_progress"), "tier"), 0, ORDER.size() - 1));
}

} // namespace

bool allows(const Variant& account, int64_t era) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), era);
    return at != ORDER.end() && at - ORDER.begin() <= stored_tier(account);
}

bool import_progress(Variant& account, const Variant& proof) {
    if (!valid(proof) || !account.is_object()) {
        return false;
    }
    const int proven = tier(proof);
    if (!engine::field(account, "v20_progress").is_object() || proven > stored_tier(account)) {
        account["v20_progress"] = Variant{{"tier", proven}, {"source", "local_campaign_import"}, {"proof", proof}};
    }
    if (!allows(account, engine::int_field(account, "era"))) {
        const int open = ORDER[static_cast<size_t>(stored_tier(account))];
        const glm::vec3 ground = QNV18Catalog::ground(open, -21.0, 15.0);
        account["era"] = open;
        account["position"] = engine::from_vec3(ground);
    }
    return true;
}

} // namespace QNV20Progress
