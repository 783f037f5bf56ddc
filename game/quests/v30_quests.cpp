// QNV30Quests — the city quests' and the liner's surprise chests' tables and their rules, solo and behind the
// server's kinds.
#include "game/quests/v30_quests.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/core/eras.h"
#include "game/core/records.h"

using engine::Variant;
using QNV29Quests::Quest;

namespace QNV30Quests {

namespace {

// Differs from the v29 family in version, prefix, reach and texts. The separate prefix keeps the
// progress and the tracked quest of both families apart in the same flags.
const QNV29Quests::Family FAMILY{
    VERSION, "v30_", REACH_M, "Misiune necunoscută.", "Urmează etapa curentă.", "Apropie-te de obiectiv."};

} // namespace

// Uses the step scheme of QNV29Quests: the last step lies at the guide's position and closes the
// quest. The titanic quest has 7 steps, so its progress runs from 0 to 8, with 8 meaning paid.
const std::vector<Quest>& quests() {
    static const std::vector<Quest> table{
        {"titanic",
         5,
         "TITANIC • MANIFESTUL ATLANTICULUI",
         {-222.0, 1.52, 237.0},
         {{"Urcă pe Titanic prin pasarelă", {-222.0, 5.88, 270.0}},
          {"Găsește lista pasagerilor în salon", {-208.0, 5.88, 276.0}},
          {"Recuperează scrisoarea din camera poștei", {-227.0, 5.88, 276.0}},
          {"Verifică presiunea din camera motoarelor", {-242.0, 5.88, 276.0}},
          {"Caută harta în cabina căpitanului", {-259.0, 9.38, 276.0}},
          {"Activează telegraful de pe puntea de comandă", {-269.0, 9.38, 276.0}},
          {"Revino la ofițerul din port • Legendary", {-222.0, 1.52, 237.0}}},
         {.coins = 400, .ammo = 240, .weapon = std::string(OCEANIC)}},
        {"works",
         5,
         "INDUSTRIALĂ • CARTIERUL SUB PRESIUNE",
         {-14.0, 1.52, -53.0},
         {{"Inspectează vana fabricii", {-68.0, 1.52, 28.0}},
          {"Ridică piesa de la atelier", {-55.0, 1.52, -60.0}},
          {"Livrează piesa mecanicului din gară", {-14.0, 1.52, 72.0}},
          {"Revino la inspector", {-14.0, 1.52, -53.0}}},
         {.coins = 180, .ammo = 36, .crystal = 4}},
        {"present_grid",
         4,
         "PREZENT • PULSUL ORAȘULUI",
         {-59.0, 2.12, 15.0},
         {{"Verifică stația parcului", {67.0, 2.12, 42.0}},
          {"Restabilește tabloul electric din est", {118.0, 2.12, 44.0}},
          {"Ajută curierul din piațeta nouă", {132.0, 2.12, 79.0}},
          {"Predă raportul coordonatoarei", {-59.0, 2.12, 15.0}}},
         {.coins = 210, .ammo = 48, .crystal = 5}},
    };
    return table;
}

// The ids are what a record stores for an opened chest, so renaming one would let players open it
// again.
const std::vector<Surprise>& surprises() {
    static const std::vector<Surprise> table{
        {"mail_secret", {-229.0, 5.88, 278.8}, "SEIFUL POȘTEI • SCRISOAREA SECRETĂ", 80, 20, 0, 0},
        {"cabin_secret", {-188.0, 5.88, 277.8}, "CUFĂRUL PASAGERULUI • TALISMAN", 0, 0, 0, 3},
        {"engine_secret", {-241.0, 5.88, 274.0}, "TRUSA FOCHISTULUI • REZERVA ASCUNSĂ", 0, 20, 15, 0},
    };
    return table;
}

std::optional<glm::dvec3> target(const Variant& s) {
    return QNV29Quests::family_target(s, FAMILY.prefix, quests());
}

std::string line(const Variant& s) {
    return QNV29Quests::family_line(s, FAMILY.prefix, quests());
}

// Adds no rule of its own: order, reach, era and payment are all decided by apply_step with this
// family's table.
std::string apply(Variant& s, const std::string& id, int64_t step, const glm::dvec3& p,
                  const QNV29Quests::Where& where) {
    return QNV29Quests::apply_step(s, FAMILY, quests(), id, step, p, where);
}

const Surprise* find_surprise(std::string_view id) {
    for (const Surprise& row : surprises()) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Chests have no steps, so a single list of opened ids under flags is enough for all of them.
bool opened(const Variant& s, std::string_view id) {
    return records::holds(engine::field(engine::field(s, "flags"), "v30_titanic_surprises"), id);
}

// Pays a chest once per record, independently of progress in the titanic quest. As in apply_step,
// the refusals all come before the first write, and an empty string means success.
std::string surprise_apply(Variant& s, const std::string& id, const glm::dvec3& p) {
    const Surprise* chest = find_surprise(id);
    if (chest == nullptr || !s.is_object() || eras::current(s) != SURPRISE_ERA) {
        return "Revino pe Titanic.";
    }
    // Needs the null test above, since it reads the chest's position. Coordinates that are NaN or
    // infinite get the same answer as a player too far away.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
        !(glm::distance(p, chest->chest) <= CHEST_REACH_M)) {
        return "Apropie-te de cufăr.";
    }
    if (opened(s, id)) {
        return "Ai descoperit deja această surpriză.";
    }
    // Coins stop at the shared maximum, so a nearly full purse may gain less than the chest holds,
    // and the chest still counts as opened.
    QNV32QuestObjects::add_capped(s, "coins", chest->coins, records::MAX_COINS);
    QNV32QuestObjects::add_stack(s, "ammo", chest->ammo);
    QNV32QuestObjects::add_stack(s, "metal", chest->metal);
    QNV32QuestObjects::add_stack(s, "crystal", chest->crystal);
    Variant& flags = records::object_at(s, "flags");
    // This entry is what opened looks for; without it the same chest would pay again on the next
    // call.
    records::list_at(flags, "v30_titanic_surprises").push_back(id);
    return "";
}

} // namespace QNV30Quests
