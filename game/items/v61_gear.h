// QNV61Gear — astral gear: the five level sets and blades, the level gate every equip passes, the astral
// protection, equipping a whole set, and the server's event drop of a missing astral item for a top scorer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

class V9World;

namespace QNV61Gear {

inline constexpr std::array<int64_t, 5> LEVELS{50, 60, 70, 80, 90};
inline constexpr std::array<std::string_view, 5> NAMES{"Astral Vanguard", "Prismatic Sovereign", "Inferno Warden",
                                                       "Celestial Sentinel", "Eternal Ascendant"};
// Receipts an account keeps of the events it was drawn for; the oldest go first.
inline constexpr size_t RECEIPTS_KEPT = 512;
// Fewer eligible owners than this many draw nothing.
inline constexpr size_t MIN_OWNERS = 11;
inline constexpr double MIN_ACTIVE_SECONDS = 12.0;
inline constexpr double DEFAULT_DROP_CHANCE = 0.10;

// "gear_v61_70_helmet", "v61_astral_blade_90".
std::string gear_id(int64_t level, std::string_view slot);
std::string weapon_id(int64_t level);
// The astral level fitting a player level: rounded down to a multiple of 10, kept in 50..90.
int64_t tier_for(int64_t level);
double armor_percent(int64_t level);
// Adds the 35 astral set rows to the equipment catalogue as it is built.
void add_catalog(engine::Variant& catalog);
// The slot's weight times the astral share of the entry's required level, upgrade clamped to 0..3.
double protection(const engine::Variant& entry, int64_t upgrade);

// The level an id carries: behind "v61_astral_blade_", or after the second underscore of a "gear_v61_" or
// "gear_v83_" id; 1 for every other id.
int64_t required(std::string_view id);
// The player level an item needs before it can be worn or held (account or solo state).
int64_t equip_required(const engine::Variant& account, const std::string& id);
bool can_equip(const engine::Variant& account, const std::string& id);

// Wears the seven pieces of the set of that level; "" or the refusal, nothing changed on a refusal. `level` is
// the client's value as sent: only an integer of LEVELS is taken.
std::string equip_set(engine::Variant& account, const engine::Variant& level);

// What the draw reads besides its arguments, so that tests inject the ledger, the bytes and the settings.
struct DropContext {
    bool server = false;
    // The ledger's accounts, identity to account.
    engine::Variant* accounts = nullptr;
    // The server configuration; `v61_event_drop_chance` is read from it.
    const engine::Variant* config = nullptr;
    // n bytes from a secure source; fewer than asked means none could be had.
    std::function<std::string(size_t)> random_bytes;
};
// The context of a running server: its ledger, its production configuration and the system's secure bytes.
DropContext drop_context(V9World& world);
// Draws a missing astral item for the top scorer of an event among the evidence rows {owner, score, seconds};
// {} when nothing was drawn, else {winner, item ("" when nothing was won), tier, participants}.
engine::Variant event_drop(const DropContext& ctx, const std::string& event_id, const engine::Variant& evidence,
                           int64_t now);
// The server's entry for the raid finish and the co-op events: the draw on the running server's ledger; the
// caller saves the ledger with its other rewards.
engine::Variant event_drop(V9World& world, const std::string& event_id, const engine::Variant& evidence, int64_t now);
// Notes an owner's hit in the encounter's `v61_activity` {first, last}.
void record_hit(engine::Variant& encounter, const std::string& owner, int64_t now);

} // namespace QNV61Gear
