// Record repairs.
#include "game/core/records.h"

namespace records {

namespace {
bool same_kind(const engine::Variant& a, const engine::Variant& b) {
    if (a.is_number() && b.is_number()) {
        return true;
    }
    return a.type() == b.type();
}
} // namespace

engine::Variant& ensure_key(engine::Variant& record, std::string_view key, const engine::Variant& fallback) {
    if (!record.is_object()) {
        record = engine::Variant::object();
    }
    const std::string name(key);
    auto it = record.find(name);
    if (it == record.end() || !same_kind(*it, fallback)) {
        record[name] = fallback;
    }
    return record[name];
}

} // namespace records
