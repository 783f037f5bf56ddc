// Stand-in: V38Economy — the online economy, as far as a login asks it to add its account keys (none yet), and
// the activities and era visits it is told of, only recorded.
#pragma once

#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

namespace V38Economy {
// Adds the economy's account keys; none exist yet.
inline void ensure(engine::Variant& /*account*/) {}

// Adds coins to the account, held inside the account cap.
inline void credit(engine::Variant& account, int64_t coins) {
    engine::add_clamped(account, "coins", coins, 0, 1'000'000);
}

// Recorded activities, as "kind/source".
inline std::vector<std::string> activities;
inline void activity(engine::Variant& /*account*/, const std::string& kind, const std::string& source) {
    standin_record(activities, kind + "/" + source);
}

// Recorded era visits of accounts, in order.
inline std::vector<int64_t> era_visits;
inline void era(engine::Variant& /*account*/, int64_t era) {
    standin_record(era_visits, era);
}
} // namespace V38Economy
