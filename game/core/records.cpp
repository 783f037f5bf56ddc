// records — record repairs, public ids and the solo save's place.
#include "game/core/records.h"

#include <algorithm>

#include "engine/core/files.h"
#include "game/core/game.h"

namespace records {

namespace {
// An identity shorter than this is used whole.
constexpr size_t ID_DIGITS = 32;

// Whole and fractional numbers have different types, so they are matched before the types are
// compared.
bool same_kind(const engine::Variant& a, const engine::Variant& b) {
    if (a.is_number() && b.is_number()) {
        return true;
    }
    return a.type() == b.type();
}
} // namespace

engine::Variant& ensure_key(engine::Variant& record, std::string_view key, const engine::Variant& fallback) {
    // A record that is no map is replaced whole, and what it held is gone.
    if (!record.is_object()) {
        record = engine::Variant::object();
    }
    const std::string name(key);
    auto it = record.find(name);
    if (it == record.end() || !same_kind(*it, fallback)) {
        record[name] = fallback;
    }
    // The reference points into the record, so callers can change the value in place.
    return record[name];
}

engine::Variant& list_at(engine::Variant& record, std::string_view key) {
    return ensure_key(record, key, engine::Variant::array());
}

engine::Variant& object_at(engine::Variant& record, std::string_view key) {
    return ensure_key(record, key, engine::Variant::object());
}

bool holds(const engine::Variant& list, std::string_view text) {
    return list.is_array() && std::any_of(list.begin(), list.end(), [text](const engine::Variant& entry) {
               return entry.is_string() && engine::to_text(entry) == text;
           });
}

bool holds_number(const engine::Variant& list, int64_t value) {
    // The kind is checked before the value, so the text "5" does not match the number 5.
    return list.is_array() && std::any_of(list.begin(), list.end(), [value](const engine::Variant& entry) {
               return engine::is_number(entry) && engine::to_int(entry) == value;
           });
}

int64_t held(const engine::Variant& record, std::string_view item) {
    // A count of 12000 reads as 9999, -3 as 0 and the text "5" as 0.
    const engine::Variant& count = engine::field(engine::field(record, "inventory"), item);
    // A number no count can be (not finite, or past any whole number) is damage, not a full stack: it reads as none.
    return engine::is_number(count) ? std::clamp<int64_t>(engine::to_int(count), 0, MAX_ITEM_COUNT) : 0;
}

std::string public_id(std::string_view identity) {
    return "vmn_" + std::string(identity.substr(0, ID_DIGITS));
}

std::filesystem::path solo_save_path(std::string_view suffix) {
    std::filesystem::path path = engine::user_path(Game::SAVE);
    // += extends the file name itself, where / would make a folder of it, so the copy lies beside
    // the save.
    path += suffix;
    return path;
}

} // namespace records
