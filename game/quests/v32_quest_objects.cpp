// QNV32QuestObjects — the object keys, the record of a finished step and the check that a step's object exists, in
// the loaded world or in the validated quest manifest.
#include "game/quests/v32_quest_objects.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/utf8.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/records.h"
#include "game/core/v32_profile.h"
#include "game/player/avatar.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Lower case for the step texts: ASCII and the capitals of the Romanian letters.
std::string lower(std::string_view text) {
    // Decoded to code points first, since letters such as ă and ș take two bytes in UTF-8 and
    // cannot be changed byte by byte.
    std::u32string points = engine::utf8::to_code_points(text);
    for (char32_t& c : points) {
        if (c >= U'A' && c <= U'Z') {
            c += U'a' - U'A';
        } else if (c == U'Ă' || c == U'Â' || c == U'Î' || c == U'Ș' || c == U'Ț' || c == U'Ş' || c == U'Ţ') {
            c += 1;
        }
    }
    return engine::utf8::from_code_points(points);
}

// Matches fragments anywhere in the text, inside longer words too. The comparison is exact, so
// callers pass lower-cased text and lower-case fragments; an empty list matches nothing.
bool has_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The first row whose fragments the lower-cased text holds names the kind.
struct KindRule {
    // An initializer_list does not own its elements. The rows work because KIND_RULES lives as
    // long as the program; a rule copied out of a temporary would point at dead storage.
    std::initializer_list<std::string_view> parts;
    std::string_view kind;
};
// The order of the rows decides when several match: "lista pieselor" holds both "pies" and "list"
// and becomes "part", since that row comes before the one for "book".
const std::array<KindRule, 12> KIND_RULES{{
    {{"telegraf"}, "telegraph"},
    {{"vana", "presiune"}, "valve"},
    {{"combustibil"}, "fuel"},
    {{"pies"}, "part"},
    {{"scriso"}, "letter"},
    {{"registr", "list", "cronic"}, "book"},
    {{"hart"}, "map"},
    {{"radio"}, "radio"},
    {{"sculpt"}, "statue"},
    {{"biplan"}, "airplane"},
    {{"troliu"}, "winch"},
    {{"tablou", "stați", "dispoz"}, "device"},
}};

// Step texts that fetch something leave a quest item behind.
bool fetches(std::string_view title) {
    // The fragments match inside words, so "adu" also catches "adună".
    return has_any(lower(title), {"recuperează", "adu", "ridică", "găsește", "caută"});
}

// Counts mesh nodes only and does not ask whether each has a mesh set; the audit's has_geometry is
// stricter.
bool has_mesh(engine::Node* node) {
    std::vector<engine::MeshInstance3D*> meshes;
    QNHumanoid::find_meshes(node, meshes);
    return !meshes.empty();
}

// The first live entry with the key decides, and its first failing check is the answer; a later
// entry with the same key is not looked at.
std::string check_world(const QNWorld& world, const std::string& object_key) {
    for (const NodeEntry& entry : world.interactables) {
        engine::Node3D* node = entry.node.get();
        if (node == nullptr || engine::to_text(node->get_meta("quest_object_id")) != object_key) {
            continue;
        }
        if (!has_mesh(node)) {
            return "MISSING MESH • " + object_key;
        }
        if (engine::to_text(node->get_meta("interaction")).empty()) {
            return "MISSING INTERACTION • " + object_key;
        }
        return "";
    }
    return "MISSING OBJECT • " + object_key;
}

std::string check_manifest(const std::filesystem::path& path, const std::string& object_key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that cannot be opened gets a general message without the key, which tells it
        // apart from a key that is not validated.
        return "MISSING OBJECT • registrul de questuri nu este validat.";
    }
    std::ostringstream text;
    text << in.rdbuf();
    Variant manifest;
    // The parse is bounded to 64 KiB and a depth of 4. A failed parse stops the condition, so
    // validated() only sees a parsed manifest; both failures give the same refusal.
    if (!engine::parse_json(text.str(), manifest, QNV32QuestObjects::MANIFEST_LIMITS) ||
        !QNV32QuestObjects::validated(manifest, object_key)) {
        return "MISSING OBJECT • " + object_key;
    }
    return "";
}

} // namespace

// Key 30, "titanic", 2 gives "v30:titanic:2". Object metas, quest items and the manifest are all
// matched by this exact text, so a change of format orphans the saved and listed keys.
std::string QNV32QuestObjects::key(int64_t version, std::string_view id, int64_t step) {
    return "v" + std::to_string(version) + ":" + std::string(id) + ":" + std::to_string(step);
}

std::string QNV32QuestObjects::kind(std::string_view text) {
    const std::string low = lower(text);
    for (const KindRule& rule : KIND_RULES) {
        if (has_any(low, rule.parts)) {
            return std::string(rule.kind);
        }
    }
    // No row of the shape table lists this kind, so make() gives it the plinth with the glowing
    // cone.
    return "cristal";
}

// Every call awards XP, so a caller records a step once. A record that is not an object is left
// untouched.
void QNV32QuestObjects::record(Variant& s, int64_t version, const std::string& id, int64_t step, std::string_view title,
                               bool complete) {
    if (!s.is_object()) {
        return;
    }
    // The reference is used again after award(), which therefore must not replace or move
    // quest_items.
    Variant& items = records::object_at(s, "quest_items");
    if (fetches(title)) {
        // Set rather than added, so the item stays at 1 if the same step is recorded again.
        items[key(version, id, step)] = 1;
    }
    QNV32Profile::award(s, complete ? CLOSING_XP : STEP_XP, "mission");
    if (complete) {
        // The closing colon keeps the sweep to this quest: "v30:titanic:" does not match a key of
        // "titanic2". The closing step's own item, written above, goes too.
        const std::string prefix = "v" + std::to_string(version) + ":" + id + ":";
        for (auto it = items.begin(); it != items.end();) {
            // erase returns the next entry, so the iterator moves on exactly once per round.
            it = it.key().starts_with(prefix) ? items.erase(it) : std::next(it);
        }
    }
}

// With 90 held and a cap of 100, adding 20 gives 100; with 120 held nothing is written, so the
// surplus is kept.
void QNV32QuestObjects::add_capped(Variant& record, std::string_view key, int64_t amount, int64_t cap) {
    const int64_t have = engine::clamped_int(engine::field(record, key), 0, INT64_MAX, 0);
    if (amount <= 0 || have >= cap) {
        return;
    }
    // The saturating sum cannot wrap before the cap is applied, even for a huge amount.
    record[std::string(key)] = std::min(engine::saturating_add(have, amount), cap);
}

void QNV32QuestObjects::add_stack(Variant& s, std::string_view item, int64_t amount) {
    if (amount > 0) {
        // Reached only for a positive amount, so an empty reward does not touch the inventory.
        add_capped(records::object_at(s, "inventory"), item, amount, records::MAX_ITEM_COUNT);
    }
}

std::filesystem::path QNV32QuestObjects::manifest_path() {
    return engine::asset_path("data/v32_quest_manifest.json");
}

bool QNV32QuestObjects::validated(const Variant& manifest, std::string_view object_key) {
    const Variant& value = engine::field(engine::field(manifest, "validated"), object_key);
    // Only a real boolean true counts; 1 or "true" in the manifest is not enough.
    return value.is_boolean() && value.get<bool>();
}

std::string QNV32QuestObjects::validate_step(int64_t version, std::string_view id, int64_t step, const Check& check) {
    // A guide's step of -1 becomes 0, the same folding upgrade() uses when it keys the guide.
    const std::string object_key = key(version, id, std::max<int64_t>(0, step));
    // A world showing another map does not hold the step objects, so such a check goes to the
    // manifest as well.
    if (check.world != nullptr && check.world->map_key == "world") {
        return check_world(*check.world, object_key);
    }
    return check_manifest(check.manifest, object_key);
}
