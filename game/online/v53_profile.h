// QNV53Profile — how a player's public and campaign data cross between solo and online play: the nameplate over
// a remote player, the copy of a personal host's confirmed progress into the set-aside solo save, and the server's
// import of a solo campaign's extras into an account.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "engine/image/color.h"

namespace engine {
class Label3D;
}
class QNOnline;

namespace QNV53Profile {

inline constexpr int64_t MAX_LEVEL = 99;
inline constexpr int OUTLINE_SIZE = 9;
inline constexpr int64_t MAX_POINTS = 200;
inline constexpr int64_t MAX_GEAR_LEVEL = 3;
inline const std::string PERSONAL = "personal";

// The outline colour of a level's nameplate.
engine::Color accent(int64_t level);
// The parts of a plate's text: translated words and the player's own texts apart, in reading order.
engine::Variant plate_parts(const engine::Variant& row, const engine::Variant& social = engine::Variant::object(),
                            bool in_party = false, bool show_status = false);
// Fills a label from a row of the add-on's player table, and for the social HUD its social record.
void nameplate(engine::Label3D* label, const engine::Variant& row,
               const engine::Variant& social = engine::Variant::object(), bool in_party = false,
               bool show_status = false);
// A profile confirmed by a personal host copies its progress into the session's set-aside solo state.
void remember_confirmed(QNOnline& online, const engine::Variant& a);
// Server: a solo campaign's skills, weapon levels, shield and points into the account, marking it linked. The
// game data names the known skills; nothing happens on a production server.
void campaign_extra(engine::Variant& a, const engine::Variant& source, const engine::Variant& data, bool production);

} // namespace QNV53Profile
