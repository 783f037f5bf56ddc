// QNAcademy — the astral university: the seven classic lessons in their order, the lesson exam and rewards, the
// twelve staff quests, the magic element items and the open-air campus with its pavilion, characters and pickups.
// Stateless functions over the save state; the university and quest screens call them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

class Game;
class QNWorld;

namespace QNAcademy {

// Lesson n teaches ORDER[n - 1]; online a classic spell is sent as its index here.
inline constexpr std::array<std::string_view, 7> ORDER{"fire", "ice", "lightning", "shield", "heal", "wave", "blink"};
inline constexpr int LESSONS = static_cast<int>(ORDER.size());
// The professor's and the pavilion's place.
inline constexpr glm::vec3 POSITION{-30.0f, 0.0f, 31.0f};
// How far (flat) from POSITION a lesson may be asked for.
inline constexpr double LESSON_REACH = 7.0;
// What every lesson gives, solo and on the server's accounts, and the supplies of the lesson weapons.
inline constexpr int64_t LESSON_CRYSTALS = 2;
inline constexpr double LESSON_XP = 25.0;
inline constexpr int64_t LESSON_COINS = 15;
inline constexpr int64_t CHAINSAW_OIL = 60;
inline constexpr int64_t RIFLE_ROUNDS = 120;

// The lessons a save or an account holds, and whether it passed the exam for the next one: the last spell
// learned cast at least once (nothing to pass before the first lesson).
int64_t learned(const engine::Variant& record);
bool exam_passed(const engine::Variant& record);

enum class Mode { Lessons, Gather, Hunt, Explore };

struct Quest {
    std::string_view npc;
    std::string_view title;
    std::string_view item;
    int need;
    Mode mode;
    std::array<std::string_view, 2> reward; // an empty second id: one reward item
};

inline constexpr std::array<Quest, 12> QUESTS{{
    {"Arhivarul Ilar",
     "Cele șapte lecții",
     "sigiliu_academiei",
     7,
     Mode::Lessons,
     {"sigiliu_academiei", "cristal_mana"}},
    {"Fierarul Doran", "Mineral din crater", "fier_meteoric", 3, Mode::Gather, {"os_titan", "fier_meteoric"}},
    {"Mecanicul Ruza", "Motorul pierdut", "metal", 6, Mode::Gather, {"ulei_ferastrau", ""}},
    {"Vânătorul Korr", "Patrula râului", "enemy", 2, Mode::Hunt, {"runa_automatului", ""}},
    {"Călăuza Neris", "În spatele cascadei", "amuleta_cascadei", 1, Mode::Explore, {"amuleta_cascadei", "aur_vechi"}},
    {"Croitoarea Umbrelor", "Țesătura nopții", "tesatura_umbrei", 2, Mode::Gather, {"tesatura_umbrei", ""}},
    {"Străjerul Fenix", "Cenușă și foc", "enemy", 3, Mode::Hunt, {"cenusa_fenix", ""}},
    {"Cronomantul Vey", "Firul timpului", "stea_cazuta", 2, Mode::Gather, {"firul_timpului", "stea_cazuta"}},
    {"Botanista Elia", "Arborele astral", "samanta_vietii", 2, Mode::Gather, {"lemn_astral", "roua_elfica"}},
    {"Maestrul Tor", "Inima furtunii", "miez_furtuna", 2, Mode::Gather, {"miez_furtuna", "pana_grifon"}},
    {"Paznica Sera", "Lumina Lunii", "piatra_lunii", 2, Mode::Gather, {"piatra_lunii", "inima_ghetii"}},
    {"Cercetașul Arin", "Drumul vulcanului", "solz_lava", 2, Mode::Gather, {"solz_lava", "aur_vechi"}},
}};

// Texts the player sees.
inline constexpr std::string_view TOO_FAR = "Apropie-te de Ilar la Universitatea Astrală (−30, 31).";
inline constexpr std::string_view EXAM = "Examen: lansează ultima vrajă învățată, apoi revino la Ilar.";
inline constexpr std::string_view SHORT = "Pentru lecția următoare: ";
inline constexpr std::string_view LEARNED = "Lecția %d / 7 • %s învățată • +2 cristale de mana";
inline constexpr std::string_view LESSON_COLOR = "d2afff";
inline constexpr std::string_view ACCEPTED = "Misiune acceptată: ";
inline constexpr std::string_view FINISHED = "Misiune încheiată • +40 monede • +50 XP";
inline constexpr std::string_view ONLINE_MANA = "În online, reface mana la izvorul mov.";
inline constexpr std::string_view SEAL_EARLY = "Absolvă cele șapte lecții înainte de examenul special.";
inline constexpr std::string_view SECRET_FOUND = "Comoara timpului a fost deja descoperită.";
inline constexpr std::string_view MATERIAL = "Material folosit la rețete, lecții sau alimentarea drujbei.";
inline constexpr std::string_view USED = "Activat: ";
inline constexpr std::string_view DIALOGUE = "Academia se află la (−30, 31). Învață, exersează magia și revino pentru "
                                             "următoarea lecție. Izvorul mov reface mana.";

// The id is taught by a lesson already taken.
bool unlocked(const Game& game, std::string_view id);
// The point above (x, z) on the walkable surface, 0.05 m up.
glm::vec3 ground(QNWorld& world, const glm::vec3& at);
// Asks for the next lesson: solo it is examined, paid and granted here; online the server is asked.
bool learn(Game& game);
// Grants lessons up to count (nothing when count is not above the lessons taken).
void grant_lesson(Game& game, int count);
// The quest's entry of the save ({kills, accepted, done}), or an empty object.
engine::Variant quest_status(const Game& game, int index);
std::string description(const Game& game, int index);
// Accepts quest index, or hands it in when it is ready.
bool quest_action(Game& game, int index);
// The campus of an era: pavilion, characters and element pickups.
void build(QNWorld& world, int era);
// Uses one element from the backpack; true when one was used up.
bool use_element(Game& game, const std::string& id);

} // namespace QNAcademy
