// QNV19UI — the equipment overview: the profile's equipment tab with the hero's live figure, a card per slot and
// one for the weapon, and the ways into the equipment library and the wardrobe.
#pragma once

class QNUI;

namespace QNV19UI {
// Below this root width the portrait stacks over the slot grid.
inline constexpr float STACK_BELOW = 1000.0f;
// Fills the open profile modal's body.
void overview(QNUI& ui);
// Stacks the open overview's portrait over the slot grid below STACK_BELOW of root width, else sets them side by
// side; nothing when no overview is open.
void reflow_overview(QNUI& ui);
} // namespace QNV19UI
