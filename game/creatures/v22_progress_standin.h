// Stand-in: QNV22Progress — shape-shift and spell progress: its save keys and the form table by id with
// each form's bullion price; a mana flask and the flask queue's turns are only counted.
#pragma once

#include <cstdint>

#include "engine/core/variant.h"

class Game;

namespace QNV22Progress {
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}, {"price", 8}}},
    {"dragon", {{"name", "Dragon"}, {"price", 20}}},
    {"bear", {{"name", "Urs"}, {"price", 5}}},
    {"tiger", {{"name", "Tigru"}, {"price", 10}}},
    {"trex", {{"name", "T-Rex"}, {"price", 15}}},
};
// Adds the form and spell keys with neutral defaults.
void ensure(Game& game);
// The frame's turn of the mana-flask queue: only counted.
inline int flask_turns = 0;
inline void serve_flasks(int64_t& /*queue*/, int64_t& /*next_ms*/, int64_t /*now_ms*/) {
    ++flask_turns;
}
// Drinking a mana flask: only counted.
inline int mana_drinks = 0;
inline void mana(Game& /*game*/) {
    ++mana_drinks;
}
// A login brings an older account's form and spell keys to the current form; nothing to migrate yet.
inline void migrate_account(engine::Variant& /*account*/) {}
} // namespace QNV22Progress
