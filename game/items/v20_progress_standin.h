// Stand-in: QNV20Progress — the passport import into an online account, until the account side is built.
// The passport itself and the era access tests are in v20_progress.h.
#pragma once

#include "engine/core/variant.h"
#include "game/items/v20_progress.h"

namespace QNV20Progress {
// Raises the account's stored tier to a valid proof's tier and moves an account standing in an era it may
// no longer enter to the furthest open era; false for an invalid proof.
bool import_progress(engine::Variant& account, const engine::Variant& proof);
} // namespace QNV20Progress
