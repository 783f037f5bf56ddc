// QNV22Progress — what the supreme magic is bought with: animal forms for bullion, supreme spells for crystals, the
// neon gear for coins and resources, and mana flasks; solo on the save, online as one request to the server. Also
// the forms menu, the supreme section of the spell menu, and the cleaning of saves and accounts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/variant.h"

class Game;
class QNUI;

namespace QNV22Progress {

// Form id to name, bullion price, bite damage, bite cooldown (s, also the bite's animation) and reach (m), in
// the forms menu's order.
inline const engine::Variant FORMS{
    {"chrono_fox", {{"name", "Chrono Fox"}, {"price", 8}, {"damage", 32}, {"cooldown", 0.8}, {"range", 3.0}}},
    {"dragon", {{"name", "Dragon"}, {"price", 20}, {"damage", 58}, {"cooldown", 1.1}, {"range", 3.8}}},
    {"bear", {{"name", "Urs"}, {"price", 5}, {"damage", 42}, {"cooldown", 0.95}, {"range", 3.0}}},
    {"tiger", {{"name", "Tigru"}, {"price", 10}, {"damage", 32}, {"cooldown", 0.6}, {"range", 2.8}}},
    {"trex", {{"name", "T-Rex"}, {"price", 15}, {"damage", 70}, {"cooldown", 1.3}, {"range", 4.0}}},
};

inline constexpr double FULL_MANA = 100.0;
inline constexpr int64_t MAX_FLASK_QUEUE = 3;
inline constexpr int64_t FLASK_GAP_MS = 160;
// The largest bullion count an account is read with.
inline constexpr int64_t MAX_BULLION = 1'000'000'000;

inline const std::string BULLION_TEXT = "Ai nevoie de %d lingouri.";
inline const std::string ARENA_FORMS_TEXT = "Transformările se folosesc în aventură și RAID.";
inline const std::string CRYSTALS_TEXT = "Cristale insuficiente pentru această vrajă.";
inline const std::string ARENA_FLASK_TEXT = "Flacoanele nu se folosesc în arena PvP.";
inline const std::string FULL_MANA_TEXT = "Mana este completă.";
inline const std::string NO_FLASK_TEXT = "Nu ai flacoane. Prepară 2 cu 2 plante + 1 cristal în meniul VRĂJI.";

// The solo save made clean: owned forms and unlocked spells are lists of known ids, the worn form one of them or
// empty. Every reset and load runs it, and so does every operation below.
void ensure(Game& game);
// An account on the server: the lists made lists (ids kept as they are), the worn form owned or empty, the bullion
// a whole number of at least 0.
void migrate_account(engine::Variant& account);

// The worn form of a save or account when it is a known form, else "".
std::string worn(const engine::Variant& record);
// A form's table row (null when unknown) and its bite numbers.
const engine::Variant& form(const std::string& id);
double cooldown(const std::string& id);
double damage(const std::string& id);
double range(const std::string& id);

// Each true when done solo, or when the request went out online (the server's reply decides).
bool buy_form(Game& game, const std::string& id);
// An empty id returns to the human shape.
bool equip_form(Game& game, const std::string& id);
bool buy_spell(Game& game, const std::string& id);
bool buy_gear(Game& game, const std::string& id);
bool mana(Game& game);
// The flask queue's turn, first thing in every frame of the magic service: one waiting flask request goes out at
// most every FLASK_GAP_MS, one at a time; the queue empties when mana is full or no flask is left.
void serve_flasks(Game& game, int64_t& queue, int64_t& next_ms, int64_t now_ms);

// The forms menu.
void show_forms(QNUI& ui);
// The supreme section of the spell menu being built in the interface's body.
void show_spells(QNUI& ui);

} // namespace QNV22Progress
