// QNV47Progress — levels and XP: the 99-level curve and the awards that walk it, on any record holding the keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace QNV47Progress {

constexpr int MAX_LEVEL = 99;
constexpr double XP_PER_ACTIVE_HOUR = 6000.0;

// A level and the hours of active play after which it begins; the curve passes exactly through each.
struct Anchor {
    int level;
    double hours;
};
inline constexpr std::array<Anchor, 7> ANCHORS = {
    {{1, 0.0}, {30, 6.5}, {50, 22.0}, {75, 65.0}, {90, 112.0}, {94, 130.0}, {99, 168.0}}};
// Growth of the XP per level inside each segment between consecutive anchors.
inline constexpr std::array<double, 6> GROWTH = {1.04, 1.025, 1.03, 1.035, 1.03, 1.075};
// The only reward kinds that still pay from level 90 on.
inline constexpr std::array<std::string_view, 6> ENDGAME_SOURCES = {"mission", "quest",       "boss",
                                                                    "event",   "achievement", "pvp"};
constexpr int ENDGAME_LEVEL = 90;

int64_t threshold(int64_t level);
int64_t required(int64_t level);
int64_t level_at(int64_t xp);
int64_t within(const engine::Variant& s);
std::string label(const engine::Variant& s);
void ensure(engine::Variant& s);
int64_t award(engine::Variant& s, double amount, const std::string& source = "mission");

} // namespace QNV47Progress
