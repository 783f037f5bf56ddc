// QNV32Profile — profile schema 32: player id, schema keys, era permission and the hub's safe zone.
// It brings any account record (solo state, server account, a client's copy) to the schema, and answers whether a
// record may enter an era and whether a peer stands in the hub's safe zone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"
#include "game/core/v26_maps.h"

class Game;

namespace QNV32Profile {

constexpr int SCHEMA = 32;

// What the schema reads beyond the record: the local profile name (default display name) and the device's
// public id (the player id of a record migrated without an account identity).
struct Context {
    std::string player_name = "Explorator";
    std::string public_id;
};
Context context(const Game& game);
// The context of the current tree's Game; the defaults when there is none.
Context context();

// Adds the missing schema keys, tidies the discovered eras and the legendary list, and runs the one-time
// hub relocation. Idempotent; never removes a discovered era, an item or a weapon.
void ensure(engine::Variant& s, std::string_view identity = "", const Context& ctx = context());
// The solo state's ensure hook.
void ensure(Game& game);

void discover(engine::Variant& s, int64_t era);
int64_t award(engine::Variant& s, double xp, const std::string& source = "mission");
// Puts the record on the hub, remembering its last open-world place when it came from there.
void nexus(engine::Variant& s, int64_t slot = 0, const Context& ctx = context());
// Starts the local player's way back to the hub: leaves the mode it is in online, or sends the player there.
void return_to_nexus(Game& game);
// The era was discovered or the record's passport opens it; reads the record as it is.
bool open_era(const engine::Variant& s, int64_t era);
bool allowed(engine::Variant& s, int64_t era, const Context& ctx = context());
// The peer is on the hub map.
bool safe(const QNV26Maps::Session& session, int peer);

} // namespace QNV32Profile
