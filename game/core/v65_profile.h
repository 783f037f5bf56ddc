// QNV65Profile — the unified character: one character shared by the solo save and the online account.
// The client sends a snapshot of its solo state at login, the server imports it only when the account has not
// changed since the device last saw it, and every confirmed profile is written back into the solo save.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/core/v32_profile.h"

class Game;
class QNOnline;

namespace QNV65Profile {

constexpr int SCHEMA = 65;
// Longest snapshot accepted, in code points of its canonical JSON text.
constexpr size_t MAX_SNAPSHOT = 98304;

// The keys that a state and an account share under the same names.
inline constexpr std::array<std::string_view, 51> FIELDS{
    "xp",
    "level",
    "points",
    "skills",
    "weapons",
    "weapon",
    "armors",
    "armor",
    "gear_levels",
    "inventory",
    "coins",
    "gender",
    "shield",
    "shield_owned",
    "owned",
    "cosmetics",
    "storage",
    "personal_storage",
    "companions",
    "companion",
    "learned_spells",
    "spell",
    "v11_spell",
    "spell_practice",
    "temple_spells",
    "v22_spells",
    "v22_forms",
    "v22_form",
    "stage",
    "flags",
    "quests",
    "v7_quests",
    "v8",
    "adventure",
    "visited",
    "discovered_rifts",
    "quest_items",
    "v15_gear_mode",
    "v15_quests",
    "v15_tracking",
    "v18_tracking",
    "v16_pet_levels",
    "v151_rifts",
    "v15_stats",
    "v16_stats",
    "v19_trophies",
    "v32_legendary",
    "v47_stats",
    "v55_stats",
    "v60_arena_stats",
    "arena_claims",
};
struct Rename {
    std::string_view state;
    std::string_view account;
};
// State keys that the account keeps under another name.
inline constexpr std::array<Rename, 2> MAPS{{{"v15_gear", "gear"}, {"v15_equipped", "equipped"}}};
// Account keys that only the server writes; a confirmed profile copies them down.
inline constexpr std::array<std::string_view, 18> SERVER_FIELDS{
    "v20_progress",   "v25_progress_schema", "v43_completed",      "v39_quest",   "v32_nexus_quest",
    "v34_contracts",  "v19_contracts",       "v55_escape_rewards", "v52_rewards", "v61_event_receipts",
    "v61_last_drop",  "v38_collectibles",    "v38_cosmetic",       "v38_skin",    "v37_guild",
    "v37_guild_data", "v68_chrono_coins",    "v68_boosters",
};

inline constexpr std::string_view PRODUCTION_NOTICE =
    "Online money, inventory and purchases use the server-verified character. The offline save remains on your "
    "device.";
inline constexpr std::string_view CONFLICT_NOTICE =
    "The server has newer progress. Your offline save was kept as a backup; the current character was restored.";
inline constexpr std::string_view RESTORED_NOTICE = "One character restored: Solo, Nexus and Online.";

// What the rules read beyond the records, so that a client and a server run the same code.
struct Context {
    // The game data: items, weapons, armors and the skill list.
    const engine::Variant* data = nullptr;
    // The gear catalogue (gear id to its entry with "slot").
    const engine::Variant* equipment = nullptr;
    bool production = false;
    engine::Variant config = engine::Variant::object();
    std::string server_id = "EU-01";
    // n bytes from a secure source ("" when none could be had).
    std::function<std::string(size_t)> random_bytes;
    QNV32Profile::Context profile;
};
// The context of a running game: its data, the production settings and this process's ids.
Context context(const Game& game);

engine::Variant snapshot(const engine::Variant& s, const Context& ctx);
// True when the snapshot became the account's character; a refused one leaves the account as it was.
bool import_campaign(engine::Variant& a, const engine::Variant& source, std::string_view identity, const Context& ctx);
engine::Variant wire(const engine::Variant& a, const Context& ctx);
void apply_confirmed(engine::Variant& s, const engine::Variant& a);
// Client, after every profile: backups of the solo save, then the confirmed character into the set-aside
// solo state and, when it changed, into the solo save.
void remember(QNOnline& online, const engine::Variant& a, Game& game);

engine::Variant canonical(const engine::Variant& a);
std::string fingerprint(const engine::Variant& a);
std::string stable(const engine::Variant& v);
engine::Variant copy_value(const engine::Variant& v);

} // namespace QNV65Profile
