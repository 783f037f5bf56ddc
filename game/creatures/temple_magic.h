// QNTempleMagic — the three spells learned in the trials of the ancient temples (the aegis of Athena, the bronze
// guardians of Mars, the seal of Ra), cast with the staff through QNMagic, whose cooldowns, aegis timer, guardian
// list and bubble they use. Solo play only.
#pragma once

#include <string>

#include "engine/core/variant.h"

class QNMagic;

namespace QNTempleMagic {

// id to name, mana cost, cooldown in seconds, colour and the spell menus' description, in table order.
inline const engine::Variant SPELLS{
    {"aegis",
     {{"name", "Egida Atenei"},
      {"cost", 20.0},
      {"cooldown", 12.0},
      {"color", "86cfe9"},
      {"description",
       "Timp de 4 s, reflectă proiectilele ostile și reduce cu 40% daunele de contact. Lecție: templul Atenei."}}},
    {"bronze",
     {{"name", "Străjerii de bronz"},
      {"cost", 27.0},
      {"cooldown", 20.0},
      {"color", "d0a16b"},
      {"description",
       "Doi aliați pentru 12 s, maximum doi simultan; lovesc inamicii din apropiere. Lecție: templul lui Marte."}}},
    {"ra",
     {{"name", "Sigiliul lui Ra"},
      {"cost", 21.0},
      {"cooldown", 9.0},
      {"color", "f4d174"},
      {"description", "Marchează o țintă vizibilă 6 s: +20% daune primite, apoi explozie de 45 daune. Dezvăluie "
                      "altarul lui Isis. Lecție: templul lui Ra."}}},
};

inline constexpr double AEGIS_SECONDS = 4.0;
inline constexpr double RA_SECONDS = 6.0;
inline constexpr double RA_POWER = 45.0;
inline constexpr double RA_RANGE = 20.0;
// The altar of Isis: this far north of the temple's point, reached within ALTAR_REACH (flat).
inline constexpr float ALTAR_NORTH = 3.3f;
inline constexpr double ALTAR_REACH = 5.0;
inline constexpr float GUARDIAN_SIDE = 1.6f;

inline const std::string SOLO_TEXT =
    "Magia templelor este disponibilă în aventura solo. Arenele folosesc vrăjile standard echilibrate.";
inline const std::string LEARN_TEXT = "Învață această vrajă prin proba templului din Antichitate.";
inline const std::string AIM_TEXT = "Țintește un inamic vizibil în raza de 20 m sau altarul lui Isis.";

// Casts the temple spell id with the player's staff magic; true when it took effect.
bool cast(QNMagic& magic, const std::string& id);

} // namespace QNTempleMagic
