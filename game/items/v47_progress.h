// Levels and experience: the 99-level XP curve and the awards that walk it, on any record holding the keys.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace QNV47Progress {

constexpr int MAX_LEVEL = 99;
constexpr double XP_PER_ACTIVE_HOUR = 6000.0;

int64_t threshold(int64_t level);
int64_t required(int64_t level);
int64_t level_at(int64_t xp);
int64_t within(const engine::Variant& s);
std::string label(const engine::Variant& s);
void ensure(engine::Variant& s);
int64_t award(engine::Variant& s, double amount, const std::string& source = "mission");

} // namespace QNV47Progress
