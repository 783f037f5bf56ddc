// QNV22Gear — the neon set: its fourteen catalogue rows, their price, and buying one (solo and on an account).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/variant.h"

class Game;

namespace QNV22Gear {

inline constexpr std::string_view PREFIX = "gear_v22_";
inline constexpr const char* UNKNOWN_OR_OWNED = "Piesă necunoscută sau deja cumpărată.";
inline constexpr const char* NO_SERVER_RESOURCES = "Resurse insuficiente pe server.";
inline constexpr const char* NO_RESOURCES = "Resurse insuficiente pentru piesă.";

// Inserts "gear_v22_<slot>_epic" and "gear_v22_<slot>_legendary" for every slot, tier 0.
void add_catalog(engine::Variant& catalog);
// An Epic piece: 100 coins, 5 crystal, 5 fiber, 5 metal; a Legendary one: 180 coins, 12 crystal, 5 fiber, 8 metal.
engine::Variant cost(const engine::Variant& entry);
// Solo: pays from the state and owns the piece at level 0; online the request is sent. A piece that is no neon
// row, one already owned and anything in an arena match are refused.
bool buy(Game& game, const std::string& id);
// Server: "v22_gear" with {"id"} applied to an account; "" or the refusal, which leaves the account as it was.
std::string apply(engine::Variant& account, const engine::Variant& data);

} // namespace QNV22Gear
