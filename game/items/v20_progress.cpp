// QNV20Progress — the passport built from a save, its check and tier, the account import and the era access tests.
#include "game/items/v20_progress.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/online/online.h"
#include "game/world/v18_catalog.h"

using engine::Variant;

namespace QNV20Progress {

namespace {

// The last position in ORDER, 5, so a tier doubles as an index into ORDER and REQUIREMENTS.
// REQUIREMENTS takes its size from ORDER, so an era added there needs its text at the same
// position; an entry left out would be a null pointer.
constexpr int MAX_TIER = static_cast<int>(ORDER.size()) - 1;

// The requirement of the era that each tier opens; tier 0's era is always open.
constexpr std::array<const char*, ORDER.size()> REQUIREMENTS{
    UNAVAILABLE,
    "Încheie începutul aventurii Jurassic și descoperă Peștera ecourilor.",
    "Încheie Clepsidra celor trei regate în Antichitate.",
    "Încheie cele 5 misiuni ale Arhivarului în Medieval.",
    "Încheie Motorul viitorului la Inginer, în epoca Industrială.",
    "Încheie misiunile Rețelei Meridian în Prezent.",
};

// The raw JSON number, integer or real, finite and whole; a boolean is no number here.
bool whole_number(const Variant& v) {
    // 3.0 passes and 3.5 fails; a NaN fails because it equals nothing, itself included.
    return engine::is_number(v) && std::trunc(engine::to_float(v)) == engine::to_float(v);
}

bool whole_in(const Variant& v, double lo, double hi) {
    return whole_number(v) && engine::to_float(v) >= lo && engine::to_float(v) <= hi;
}

// Reads a flag as set just for a real boolean true, so a stored number 1 counts as false. The
// passport therefore holds booleans for its flags, as valid demands.
bool flag_true(const Variant& flags, std::string_view key) {
    const Variant& value = engine::field(flags, key);
    return value.is_boolean() && value.get<bool>();
}

// The era's place in ORDER, or -1 for an era outside it.
int position_of(int64_t era) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), era);
    return at != ORDER.end() ? static_cast<int>(at - ORDER.begin()) : -1;
}

// Era 1 stands at position 2, so tier 2 or higher admits it. An era outside ORDER gets -1 and is
// refused at every tier.
bool within(int64_t era, int64_t tier) {
    const int at = position_of(era);
    return at >= 0 && at <= tier;
}

// The one-time renumbering: tiers imported before the Industrial era opened on its own count one higher.
void renumber_once(Variant& account) {
    // The marker lets the shift happen once; a second run would raise the same tier again.
    if (engine::int_field(account, "v25_progress_schema") == RENUMBERED_SCHEMA) {
        return;
    }
    // Tiers 0 to 2 stay as they are, 3 becomes 4, and both 4 and 5 end at 5 because of the cap.
    if (engine::field(account, "v20_progress").is_object() && stored_tier(account) >= 3) {
        account["v20_progress"]["tier"] = std::min(MAX_TIER, stored_tier(account) + 1);
    }
    // Written even when no tier was raised, so progress stored after this point is not shifted by
    // a later import.
    account["v25_progress_schema"] = RENUMBERED_SCHEMA;
}

} // namespace

// Copies the milestones without judging them; valid and tier do that afterwards. A save without a
// quest_steps array gets an empty medieval list, which fails the five-step test in valid, so its
// tier is 0 whatever its stage.
Variant passport(const Variant& source) {
    const Variant& flags = engine::field(source, "flags");
    const Variant& steps = engine::field(engine::field(source, "v8"), "quest_steps");
    return Variant{
        {"stage", engine::int_field(source, "stage")},
        {"ancient", flag_true(flags, "ancient_complete")},
        {"ancient_step", engine::int_field(flags, "ancient_step")},
        {"medieval", steps.is_array() ? steps : Variant::array()},
        {"present", flag_true(flags, "present_complete")},
        {"present_step", engine::int_field(flags, "present_step")},
        {"industrial", flag_true(flags, "v25_industrial_complete")},
    };
}

Variant current_passport(const engine::SceneTree* tree) {
    const Game* game = engine::find<Game>(tree);
    // Without a game the passport is that of an empty save, which valid refuses and tier turns
    // into 0.
    if (game == nullptr) {
        return passport(Variant::object());
    }
    const auto* online = dynamic_cast<const QNOnline*>(game->online.get());
    // The saved state is used when the session is running and that state is an object; otherwise
    // the game's own state is read, even with an online object present.
    if (online != nullptr && online->in_session && online->saved_state.is_object()) {
        return passport(online->saved_state);
    }
    return passport(game->state);
}

Variant current_passport() {
    return current_passport(engine::SceneTree::current());
}

bool valid(const Variant& proof) {
    if (!proof.is_object() || (proof.size() != 6 && proof.size() != 7)) {
        return false;
    }
    // The seventh key can only be `industrial`: a stray key would be copied into the account with the proof.
    const bool has_industrial = proof.contains("industrial");
    // The key's presence is tested before it is read by index. A proof of seven keys must have it,
    // one of six may do without.
    if ((has_industrial && !proof["industrial"].is_boolean()) || (proof.size() == 7 && !has_industrial)) {
        return false;
    }
    if (!whole_in(engine::field(proof, "stage"), 0, 9) || !whole_in(engine::field(proof, "ancient_step"), 0, 6) ||
        !whole_in(engine::field(proof, "present_step"), 0, 7)) {
        return false;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    if (!engine::field(proof, "ancient").is_boolean() || !engine::field(proof, "present").is_boolean() ||
        !medieval.is_array() || medieval.size() != 5) {
        return false;
    }
    // The step range matches tier, which takes 3 as a finished step.
    return std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return whole_in(step, 0, 3); });
}

// Climbs the milestones in the order of ORDER and stops at the first one missing, so a later
// success cannot make up for an earlier gap: a proof with present set but ancient unset stays at
// tier 1.
int tier(const Variant& proof) {
    if (!valid(proof) || engine::int_field(proof, "stage") < 3) {
        return 0;
    }
    if (!engine::bool_field(proof, "ancient") || engine::int_field(proof, "ancient_step") < 6) {
        return 1;
    }
    const Variant& medieval = engine::field(proof, "medieval");
    // One unfinished step is enough to stop here: 3, 3, 3, 3, 2 gives tier 2.
    if (!std::all_of(medieval.begin(), medieval.end(), [](const Variant& step) { return engine::to_int(step) == 3; })) {
        return 2;
    }
    const bool present = engine::bool_field(proof, "present");
    // Present progress stands in for the industrial flag, so a six-key proof with present set
    // passes this step.
    if (!engine::bool_field(proof, "industrial") && !present) {
        return 3;
    }
    // The flag alone is not enough: present with step 6 gives tier 4, with step 7 tier 5.
    if (!present || engine::int_field(proof, "present_step") < 7) {
        return 4;
    }
    return 5;
}

int solo_tier(const Variant& source) {
    int earned = tier(passport(source));
    // The imported tier counts for a unified character alone and can only raise the result: a
    // campaign worth 2 with an import of 4 gives 4, while one worth 5 stays at 5.
    if (engine::bool_field(source, "v65_unified")) {
        const int64_t imported = engine::int_field(engine::field(source, "v20_progress"), "tier");
        earned = std::max(earned, static_cast<int>(std::clamp<int64_t>(imported, 0, MAX_TIER)));
    }
    return earned;
}

bool solo_allows(const Variant& source, int64_t era) {
    return within(era, solo_tier(source));
}

int stored_tier(const Variant& account) {
    const int64_t stored = engine::int_field(engine::field(account, "v20_progress"), "tier");
    // Clamped as a 64-bit value before narrowing, so an oversized number cannot wrap. A stored -4
    // reads as 0 and 9 as 5, which keeps the result a valid index into ORDER.
    return static_cast<int>(std::clamp<int64_t>(stored, 0, MAX_TIER));
}

bool allows(const Variant& account, int64_t era) {
    return within(era, stored_tier(account));
}

std::string requirement(int64_t era) {
    const int at = position_of(era);
    // The sign is tested before the cast, since -1 as a size_t would index far outside the array.
    return at >= 0 ? REQUIREMENTS[static_cast<size_t>(at)] : UNAVAILABLE;
}

std::string locked_message(int64_t era) {
    return LOCKED_PREFIX + requirement(era);
}

bool import_progress(Variant& account, const Variant& proof) {
    if (!account.is_object() || !valid(proof)) {
        return false;
    }
    // Must come before the comparison below: an old tier 3 has to count as 4 when it is measured
    // against the newly earned tier.
    renumber_once(account);
    const int earned = tier(proof);
    // A first import is stored even at tier 0. After that an equal or lower tier leaves the stored
    // proof as it is, and a higher one replaces the whole object, not just its tier.
    if (!engine::field(account, "v20_progress").is_object() || earned > stored_tier(account)) {
        account["v20_progress"] = Variant{{"tier", earned}, {"source", IMPORT_SOURCE}, {"proof", proof}};
    }
    // The stored value, not the era reader's repair: a damaged era moves the account to an open one as well.
    if (!allows(account, engine::int_field(account, "era"))) {
        // With tier 1 an account in era 2, at position 5, is moved to era 3, the furthest one open
        // to it.
        move_to_open(account, stored_tier(account), engine::SceneTree::current());
    }
    return true;
}

// Overwrites both the era and the position, since coordinates from the closed era would mean
// nothing in the new one. Tier 3 leads to era 5; a tier out of range is clamped first.
void move_to_open(Variant& record, int open_tier, engine::SceneTree* tree) {
    const int era = ORDER[static_cast<size_t>(std::clamp(open_tier, 0, MAX_TIER))];
    const glm::vec3 ground = QNV18Catalog::ground(tree, era, ARRIVAL_X, ARRIVAL_Z);
    record["era"] = era;
    record["position"] = Variant::array(
        {static_cast<double>(ground.x), static_cast<double>(ground.y) + ARRIVAL_LIFT, static_cast<double>(ground.z)});
}

} // namespace QNV20Progress
