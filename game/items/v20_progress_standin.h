// Stand-in: QNV20Progress — the passport import into an online account, until the account side is built, and
// the refusal text of a locked era without the per-era requirement texts. The passport itself and the era
// access tests are in v20_progress.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "game/items/v20_progress.h"

namespace QNV20Progress {
// Raises the account's stored tier to a valid proof's tier and moves an account standing in an era it may
// no longer enter to the furthest open era; false for an invalid proof.
bool import_progress(engine::Variant& account, const engine::Variant& proof);
// The text that refuses travel into a locked era: the lock mark and, until each era's requirement text
// exists, the one text of an era that cannot be entered.
std::string locked_message(int64_t era);
} // namespace QNV20Progress
