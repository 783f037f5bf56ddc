// Stand-in: QNV22Progress — shape-shift and spell progress: its save keys and the form table by id with
// each form's bullion price; a mana flask is only counted.
#pragma once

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
// Drinking a mana flask: only counted.
inline int mana_drinks = 0;
inline void mana(Game& /*game*/) {
    ++mana_drinks;
}
// A login brings an older account's form and spell keys to the current form; nothing to migrate yet.
inline void migrate_account(engine::Variant& /*account*/) {}
} // namespace QNV22Progress
