// QNV47MarketUI — the marketplace's SELL tab (legacy returns to recover and the items that may be listed, each with
// a small still preview) and the item preview dialog that lists an item for sale at a chosen price or buys a
// listing, showing its stats, the fee and what the seller receives.
#pragma once

#include "engine/core/variant.h"

class QNUI;

namespace QNV47MarketUI {

inline constexpr int64_t START_PRICE = 900;
inline constexpr int SMALL_PREVIEW_PX = 84;
inline constexpr int LARGE_PREVIEW_PX = 300;

// Fills the open modal's body with the SELL tab of the view.
void sell_list(QNUI& ui, const engine::Variant& view);
// Opens the item preview of a listing (buying) or of a sellable row (selling).
void show(const engine::Variant& row, bool selling = false);

} // namespace QNV47MarketUI
