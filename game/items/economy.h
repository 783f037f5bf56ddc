// QNEconomy — the solo economy: the fair shop that sells weapons, armours, packs, bullion and legendary abilities
// for coins and bullion and buys resources back, the archivist's five seal missions of the Medieval era, the
// invitation code of a server address and the search for open ground that places the fairs' pieces. The shop and
// the missions change only the solo save and refuse online; the catalogue and the missions are data/v8.json.
// The look aliases and the rarity colours are in economy_visuals.h and economy_colors.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;
class QNWorld;

namespace QNEconomy {
// Where the Portal Archivist stands, near enough.
inline constexpr glm::vec3 GUIDE{15.0f, 0.0f, 19.0f};
inline constexpr int MISSIONS = 5;
// Mission steps: not accepted, find the relic, defeat the guards, done.
inline constexpr int64_t STEP_DONE = 3;
// The shop's categories.
inline constexpr std::string_view CATEGORIES[] = {"weapon", "armor", "pack", "currency", "power", "spell", "skill"};
// The reach of the archivist and of a relic, and the free room round a relic.
inline constexpr double GUIDE_REACH = 7.0;
inline constexpr double RELIC_REACH = 5.0;
inline constexpr double RELIC_ROOM = 3.0;
inline constexpr double GUARDIAN_ROOM = 8.0;
// open_ground: the rings tried, the directions on each, and the ground it refuses.
inline constexpr double RINGS[] = {0.0, 8.0, 16.0, 24.0, 32.0, 48.0, 64.0, 80.0, 112.0, 144.0};
inline constexpr int DIRECTIONS = 16;
inline constexpr double MAX_GROUND = 16.0;
inline constexpr double HOME_CLEARANCE = 20.0;
inline constexpr double GROUND_LIFT = 0.05;
// The shop and the catalogue read no number past these.
inline constexpr int64_t MAX_PRICE = 1'000'000'000;
inline constexpr int64_t MAX_GUARDS = 8;
// The cell a weapon offer of the plasma cannon comes with.
inline constexpr int64_t PLASMA_CELLS = 30;

inline constexpr const char* SOLO_ONLY = "Economia și progresia V8 sunt disponibile în aventura solo.";
inline constexpr const char* EARLY_ERA = "Obiectul aparține unei epoci încă nedescoperite.";
inline constexpr const char* NEED_FUNDS = "Ai nevoie de %d monede și %d lingouri.";
inline constexpr const char* NO_ROOM = "Nu este loc pentru întregul pachet.";
inline constexpr const char* BOUGHT = "Cumpărat: ";
inline constexpr const char* DONE_TEXT = "ÎNCHEIATĂ • sigiliu obținut.";
inline constexpr const char* PREVIOUS_TEXT = "Încheie misiunea precedentă.";
inline constexpr const char* OPEN_TEXT = "Caută cheia de pe mini-hartă: Arhivarul Portalului, în epoca medievală.";
inline constexpr const char* FIND_TEXT = "Găsește %s la (%d, %d).";
inline constexpr const char* GUARDS_TEXT = "Învinge paznicii: %d rămași. Apoi revino la Arhivar.";
inline constexpr const char* RETURN_TEXT = "Revino la Arhivar pentru recompensă și sigiliu.";
inline constexpr const char* APPROACH = "Apropie-te de Arhivarul Portalului, marcat cu o cheie pe mini-hartă.";
inline constexpr const char* ACCEPTED = "Misiune acceptată: ";
inline constexpr const char* SEALED = "Sigiliu obținut • %d / 5 • monede și lingouri primite.";
inline constexpr const char* RELIC_FOUND = "Artefact găsit! Învinge paznicii, apoi revino la Arhivar.";

// The catalogue of a file's text, cleaned: {"catalog": offer id to offer, "sell": item id to unit price,
// "quests": the five missions, or none}. An offer of an unknown category or a part that is not of its shape is
// left out; text that is not a JSON object gives empty parts.
engine::Variant parse_catalogue(std::string_view text);
// The catalogue of a file; empty parts when it is missing or unreadable.
engine::Variant load_catalogue(const std::filesystem::path& file);
// data/v8.json, read once per process.
const engine::Variant& data();
// The offer row of the id, an empty object when the catalogue has none.
const engine::Variant& offer(std::string_view id);
// The mission row of the index, an empty object outside the catalogue's missions.
const engine::Variant& mission(int64_t index);

// Creates and repairs the solo record under "v8" (the save hook); coins and bullion at 0 or more.
void ensure(engine::Variant& state);
void ensure(Game& game);
// The solo economy is open: not online nor connecting.
bool open(const Game& game);
// The same, saying the solo-only notice when it is not.
bool solo(Game& game);
// Whether the player holds the weapon or armour of the id, or bought the ability.
bool owns(const Game& game, std::string_view id);
int64_t bullion(const engine::Variant& state);
void add_bullion(engine::Variant& state, int64_t amount);

bool buy(Game& game, const std::string& id);
bool sell(Game& game, const std::string& id, int64_t amount = 1);

// The step of a mission (0 to 3), the missions done, the one in progress (4 once all are done) and whether the
// portal is open.
int64_t step(const engine::Variant& state, int64_t index);
int64_t completed(const engine::Variant& state);
int64_t active_quest(const engine::Variant& state);
bool portal_ready(const engine::Variant& state);
// "v8_guard_<mission>_<guard>".
std::string guard_id(int64_t index, int64_t guard);
// The mission's guards not yet killed for good.
int64_t remaining(const Game& game, int64_t index);
// Ground positions, computed once until the fairs are rebuilt.
glm::vec3 quest_position(const QNWorld& world, int64_t index);
glm::vec3 guide_position(const QNWorld& world);
void clear_positions();
std::string quest_description(Game& game, int64_t index);
// Accepts or hands in the mission at the archivist; true when something changed.
bool quest_action(Game& game, int64_t index);
// Takes the relic of the mission in progress; true when taken.
bool relic(Game& game, int64_t index);

// "VMN-" and the standard Base64 of the address without the white space round it.
std::string code_for(std::string_view address);
// A dry ground point near the point, at most MAX_GROUND high, clear of homes and with free cells in the radius;
// else the ground under the point.
glm::vec3 open_ground(const QNWorld& world, const glm::vec3& point, double radius = 2.0);
// Where the world's waypoint leads in the Medieval era while a seal mission is under way: its relic while the
// relic is to be found or guards remain, then the ground under the archivist's point; none otherwise.
std::optional<glm::vec3> seal_target(const Game& game, const QNWorld& world);
} // namespace QNEconomy
