// QNV78SlotScreen — the SAVE SLOTS screen: one row per slot with its lines, portrait and LOAD / CONTINUE.
#pragma once

#include "engine/core/variant.h"

class QNV78Saves;

namespace QNV78SlotScreen {
// Opens the screen in the interface's modal frame for the given slot index (empty: it could not be read).
void open(QNV78Saves& saves, const engine::Variant& index);
} // namespace QNV78SlotScreen
