// QNV29Quests — the castle, air and museum quests' table, progress and step points, and the step rule both families
// share.
#include "game/quests/v29_quests.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/core/eras.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"

using engine::Variant;

namespace QNV29Quests {

namespace {

// The prefix is part of the keys saved in flags, so changing it would make existing progress read
// as not accepted.
const Family FAMILY{VERSION,
                    "v29_",
                    REACH_M,
                    "Misiune invalidă.",
                    "Urmează etapa curentă, fără a sări obiectivele.",
                    "Apropie-te de obiectivul etapei."};

// Refuses NaN and infinite coordinates before any distance is taken from them.
bool finite(const glm::dvec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Builds the key that holds a quest's progress, such as "v29_castle_step".
std::string flag(std::string_view prefix, const Quest& quest) {
    return std::string(prefix) + quest.id + "_step";
}

// Weapons and gear are granted only when not yet owned: a weapon is not listed twice, and an owned
// gear piece keeps its stored value instead of going back to 0. The solo state and an account keep
// gear under different keys, so solo must match the kind of record passed in.
void pay(Variant& s, const Reward& reward, bool solo) {
    QNV32QuestObjects::add_capped(s, "coins", reward.coins, records::MAX_COINS);
    QNV32QuestObjects::add_stack(s, "ammo", reward.ammo);
    QNV32QuestObjects::add_stack(s, "crystal", reward.crystal);
    if (!reward.weapon.empty()) {
        Variant& weapons = records::list_at(s, "weapons");
        if (!records::holds(weapons, reward.weapon)) {
            weapons.push_back(reward.weapon);
        }
    }
    if (!reward.gear.empty()) {
        QNV15Equipment::init();
        Variant& gear = records::object_at(s, solo ? QNV15Equipment::SOLO.gear : QNV15Equipment::ACCOUNT.gear);
        if (!gear.contains(reward.gear)) {
            gear[reward.gear] = 0;
        }
    }
}

} // namespace

// Step order is the order of play, and the ids are part of saved keys, so reordering steps or
// renaming a quest changes what old records mean. The last step of each quest repeats the guide's
// position. The table is built once and stays constant, which keeps the pointers from find valid.
const std::vector<Quest>& quests() {
    static const std::vector<Quest> table{
        {"castle",
         1,
         "CASTELUL STRĂJII • SIGILIUL REGATULUI",
         {-138.0, 6.12, -152.0},
         {{"Recuperează stindardul din curtea de vest", {-156.0, 6.12, -170.0}},
          {"Inspectează armurăria din curtea de est", {-132.0, 6.12, -170.0}},
          {"Aprinde semnalul din turnul de veghe", {-128.8, 12.6, -198.0}},
          {"Recuperează sigiliul din vistierie", {-148.0, 9.5, -189.0}},
          {"Revino la străjer • armură Epic", {-138.0, 6.12, -152.0}}},
         {.coins = 260, .crystal = 8, .gear = QNV15Equipment::item_id(2, "torso", "Epic")}},
        {"air",
         5,
         "FALIA AVIATORILOR • 1920",
         {-190.0, 1.52, -169.0},
         {{"Adu combustibilul din depozit", {-246.0, 1.52, -204.0}},
          {"Verifică biplanul de pe pistă", {-220.0, 1.52, -213.0}},
          {"Activează radioul din hangar", {-253.0, 1.52, -234.0}},
          {"Eliberează troliul zeppelinului", {-207.0, 1.52, -234.0}},
          {"Revino la comandant • cadou Legendary", {-190.0, 1.52, -169.0}}},
         {.ammo = 300, .weapon = std::string(AUTOMATIC)}},
        {"museum",
         5,
         "LUVRU • CRONICA REGĂSITĂ",
         {233.0, 1.52, -115.0},
         {{"Cercetează galeria de vest", {223.0, 1.52, -129.0}},
          {"Recuperează registrul din sala centrală", {233.0, 1.52, -140.0}},
          {"Inspectează sculptura din galeria de est", {243.0, 1.52, -129.0}},
          {"Predă registrul conservatorului", {233.0, 1.52, -115.0}}},
         {.coins = 220, .crystal = 6}},
    };
    return table;
}

const Quest* find(const std::vector<Quest>& table, std::string_view id) {
    for (const Quest& quest : table) {
        if (quest.id == id) {
            return &quest;
        }
    }
    return nullptr;
}

// For the castle with its 5 steps the result lies within 0 to 6, where 6 means paid. The bound
// lets callers derive step indexes from it even when the stored number is out of range.
int64_t progress(const Variant& s, const Quest& quest, std::string_view prefix) {
    const auto n = static_cast<int64_t>(quest.steps.size());
    return engine::clamped_int(engine::field(engine::field(s, "flags"), flag(prefix, quest)), 0, n + 1, 0);
}

// Steps count from 1 and the vector from 0: step 3 reads index 2. For a five-step quest, step 6 is
// first cut to 5 and reads index 4.
glm::dvec3 point(const Quest& quest, int64_t step) {
    if (step <= 0 || quest.steps.empty()) {
        return quest.guide;
    }
    const auto last = static_cast<int64_t>(quest.steps.size());
    return quest.steps[static_cast<size_t>(std::min(step, last) - 1)].point;
}

// Moves a quest on by exactly one step. All refusals come before the first write, so a refused
// call leaves the record untouched. Step 0 is the acceptance at the guide, and step n closes the
// quest and pays.
std::string apply_step(Variant& s, const Family& family, const std::vector<Quest>& table, const std::string& id,
                       int64_t step, const glm::dvec3& p, const Where& where) {
    const Quest* quest = find(table, id);
    if (quest == nullptr || !finite(p) || !s.is_object()) {
        return std::string(family.unknown);
    }
    if (eras::current(s) != quest->era) {
        return "Revino în epoca misiunii.";
    }
    const auto n = static_cast<int64_t>(quest->steps.size());
    const int64_t at = progress(s, *quest, family.prefix);
    // Tested before the step number, so a paid quest answers with its own text and not with the
    // out-of-order one.
    if (at > n) {
        return "Recompensa a fost deja primită.";
    }
    // The requested step must equal the stored progress. A repeated request for a step already
    // done is refused here, which also prevents a second payment.
    if (step != at) {
        return std::string(family.out_of_order);
    }
    // Written as a negated "within reach", so a distance that is not a number is refused as well.
    if (!(glm::distance(p, point(*quest, at)) <= family.reach_m)) {
        return std::string(family.too_far);
    }
    const bool closing = at == n;
    // The closing step takes place back at the guide, so it is checked as step 0, like the
    // acceptance.
    const std::string refusal = QNV32QuestObjects::validate_step(family.version, id, closing ? 0 : at, where.check);
    if (!refusal.empty()) {
        return refusal;
    }
    // Acceptance has no text of its own: at 0 and at 1 the index is 0, so both use the first
    // step's text.
    const std::string& text = quest->steps[static_cast<size_t>(std::max<int64_t>(1, at) - 1)].text;
    QNV32QuestObjects::record(s, family.version, id, at, text, closing);
    Variant& flags = records::object_at(s, "flags");
    // On the castle's closing step this stores 6, one past its 5 steps, and later calls then stop
    // at the already-paid test.
    flags[flag(family.prefix, *quest)] = at + 1;
    flags[std::string(family.prefix) + "tracking"] = id;
    if (closing) {
        pay(s, quest->reward, where.solo);
    }
    return "";
}

namespace {

// The one test behind both the target point and the objective line, so the two appear and
// disappear together. A paid quest stays in the tracking flag but is no longer returned.
const Quest* tracked(const Variant& s, std::string_view prefix, const std::vector<Quest>& table) {
    const std::string id = engine::text_field(engine::field(s, "flags"), std::string(prefix) + "tracking");
    const Quest* quest = find(table, id);
    if (quest == nullptr || eras::current(s) != quest->era ||
        progress(s, *quest, prefix) > static_cast<int64_t>(quest->steps.size())) {
        return nullptr;
    }
    return quest;
}

} // namespace

std::optional<glm::dvec3> family_target(const Variant& s, std::string_view prefix, const std::vector<Quest>& table) {
    const Quest* quest = tracked(s, prefix, table);
    if (quest == nullptr) {
        return std::nullopt;
    }
    return point(*quest, progress(s, *quest, prefix));
}

// For the castle at progress 2 this gives the title followed by "Etapa 2/5" and the armoury step's
// text.
std::string family_line(const Variant& s, std::string_view prefix, const std::vector<Quest>& table) {
    const Quest* quest = tracked(s, prefix, table);
    if (quest == nullptr) {
        return "";
    }
    const int64_t at = progress(s, *quest, prefix);
    if (at == 0) {
        return quest->title + " • Acceptă misiunea";
    }
    // The index is in range because 0 returned above and tracked rejects progress beyond the last
    // step.
    return quest->title + " • Etapa " + std::to_string(at) + "/" + std::to_string(quest->steps.size()) + " • " +
           quest->steps[static_cast<size_t>(at - 1)].text;
}

std::optional<glm::dvec3> target(const Variant& s) {
    return family_target(s, FAMILY.prefix, quests());
}

std::string line(const Variant& s) {
    return family_line(s, FAMILY.prefix, quests());
}

std::string apply(Variant& s, const std::string& id, int64_t step, const glm::dvec3& p, const Where& where) {
    return apply_step(s, FAMILY, quests(), id, step, p, where);
}

} // namespace QNV29Quests
