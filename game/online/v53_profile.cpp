// QNV53Profile — nameplates coloured by level, the personal host's copy-back into the solo save, and the import
// of a solo campaign's extras.
#include "game/online/v53_profile.h"

#include <algorithm>
#include <utility>

#include "engine/scene3d/label_3d.h"
#include "game/core/game_context.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/online/online.h"

using engine::Variant;

namespace QNV53Profile {

namespace {

// Builds nameplates from profile rows and carries campaign fields between a solo record and an
// online account. plate_parts makes the text parts, and nameplate puts them on a label unless the
// label already holds equal ones. remember_confirmed copies outward into the session's saved_state
// and overwrites only what the account mentions, while campaign_extra copies inward and clamps or
// filters most of what it takes.
constexpr const char* COPIED_KEYS[] = {"level", "xp",     "points",      "skills", "weapon", "weapons", "inventory",
                                       "coins", "gender", "gear_levels", "armor",  "armors", "shield"};

// The key "text" marks a part as separate from the player's own texts, which carry "user"; the
// fallback in nameplate reads whichever key is there.
Variant translated(const std::string& text) {
    return Variant{{"text", text}};
}

Variant user(const std::string& text) {
    return Variant{{"user", text}};
}

} // namespace

// Thresholds are tested from the highest down, so a level takes the first band it reaches: 80
// gives dc77f3, 79 gives 75baff, and 29 falls through to white.
engine::Color accent(int64_t level) {
    if (level >= 80) {
        return engine::Color::hex("dc77f3");
    }
    if (level >= 60) {
        return engine::Color::hex("75baff");
    }
    if (level >= 30) {
        return engine::Color::hex("be93ef");
    }
    return engine::Color::hex("ffffff");
}

Variant plate_parts(const Variant& row, const Variant& social, bool in_party, bool show_status) {
    // The same limits are used in nameplate, so the number shown and the outline colour agree for
    // a row.
    const int64_t level = engine::clamped_int(engine::field(row, "level"), 1, MAX_LEVEL, 1);
    Variant parts =
        Variant::array({translated("Player"), user(" " + engine::text_field(row, "display_name", "Player") + " • "),
                        translated("NIVEL " + std::to_string(level))});
    if (const std::string tag = engine::text_field(social, "tag"); !tag.empty()) {
        parts.push_back(user(" [" + tag + "]"));
    }
    if (in_party) {
        parts.push_back(user(" ◉"));
    }
    // An empty social record adds no status line; "Available" appears only when a record exists
    // but has no status.
    if (show_status && social.is_object() && !social.empty()) {
        parts.push_back(user("\n"));
        parts.push_back(translated(engine::text_field(social, "status", "Available")));
    }
    return parts;
}

void nameplate(engine::Label3D* label, const Variant& row, const Variant& social, bool in_party, bool show_status) {
    if (label == nullptr) {
        return;
    }
    const int64_t level = engine::clamped_int(engine::field(row, "level"), 1, MAX_LEVEL, 1);
    // The styling is applied on each call, ahead of the early return, which skips only the text.
    label->modulate = engine::Color::white();
    label->outline_modulate = accent(level);
    label->outline_size = OUTLINE_SIZE;
    const Variant parts = plate_parts(row, social, in_party, show_status);
    // Refreshed every frame: an unchanged plate costs a comparison.
    if (label->get_meta("v40_user_parts") == parts) {
        return;
    }
    if (auto* localization = engine::find<Localization>(*label)) {
        localization->user_text(label, parts);
        return;
    }
    // Without a Localization service the parts are joined untranslated, and stored under the meta
    // key that the comparison above reads.
    std::string text;
    for (const Variant& part : parts) {
        text += engine::text_field(part, engine::has_field(part, "user") ? "user" : "text");
    }
    label->set_meta("v40_user_parts", parts);
    label->text = text;
}

void remember_confirmed(QNOnline& online, const Variant& a) {
    if (engine::text_field(a, "v53_campaign_mode") != PERSONAL || !online.saved_state.is_object()) {
        return;
    }
    Variant& solo = online.saved_state;
    for (const char* key : COPIED_KEYS) {
        // A key missing from the profile keeps its solo value.
        if (engine::has_field(a, key)) {
            solo[key] = a[key];
        }
    }
    solo["v47_progress_schema"] = 1;
    for (const auto& [from, to] : {std::pair{"gear", "v15_gear"}, std::pair{"equipped", "v15_equipped"}}) {
        if (engine::has_field(a, from)) {
            solo[to] = a[from];
        }
    }
    solo["v15_gear_mode"] = true;
    if (engine::has_field(a, "bullion")) {
        records::object_at(solo, "v8")["bullion"] = engine::clamped_int(a["bullion"], 0, records::MAX_COUNTER, 0);
    }
}

void campaign_extra(Variant& a, const Variant& source, const Variant& data, bool production) {
    if (production || !source.is_object()) {
        return;
    }
    const Variant& wanted = engine::field(source, "skills");
    Variant skills = Variant::array();
    if (const Variant& known = engine::field(data, "skills"); known.is_array()) {
        // Walking the known skills instead of the wanted ones drops unknown ids and keeps the
        // order of the game data.
        for (const Variant& skill : known) {
            const std::string id = engine::text_field(skill, "id");
            if (!id.empty() && records::holds(wanted, id)) {
                skills.push_back(id);
            }
        }
    }
    a["skills"] = skills;
    Variant levels = Variant::object();
    if (const Variant& given = engine::field(source, "gear_levels"); given.is_object()) {
        for (const auto& [id, level] : given.items()) {
            // The account's weapons must be filled before this call, because levels of other
            // weapons are dropped; a level of 7 becomes 3.
            if (records::holds(engine::field(a, "weapons"), id)) {
                levels[id] = engine::clamped_int(level, 0, MAX_GEAR_LEVEL, 0);
            }
        }
    }
    a["gear_levels"] = levels;
    a["shield"] = engine::bool_field(source, "shield", true);
    // Missing points count as 1, and 500 become 200.
    a["points"] = engine::clamped_int(engine::field(source, "points"), 0, MAX_POINTS, 1);
    a["v53_campaign_linked"] = true;
}

} // namespace QNV53Profile
