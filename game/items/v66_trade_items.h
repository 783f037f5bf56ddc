// QNV66TradeItems — the item cards of a player-to-player trade offer: what each offered item is, as both sides
// see it, and the rows that draw the cards.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace engine {
class Control;
}

namespace QNV66TradeItems {

inline constexpr float ROW_HEIGHT = 106.0f;
inline constexpr float PREVIEW_WIDTH = 108.0f;

// The card of an identifier ("gear:<id>", "weapon:<id>" or a bare item id) the account offers: {"id", "item",
// "kind", "name", "qty", "rarity", "level", "damage", "armor", "power", "upgrade", "bonuses", "value",
// "value_label", "tradeable", "critical", "speed_bonus"}.
engine::Variant describe(const engine::Variant& account, const std::string& identifier, int64_t quantity = 1);
// One card per entry of the offer's `items` (identifier to quantity), in the offer's order.
engine::Variant cards(const engine::Variant& account, const engine::Variant& offer);
// Draws the cards under parent: a row each with the item's preview and its lines, or "—" with none.
void show(engine::Control* parent, const engine::Variant& cards);

} // namespace QNV66TradeItems
