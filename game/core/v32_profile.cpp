// Stand-in profile keys, replaced by the profile schema work.
#include "game/core/v32_profile.h"

#include "engine/core/variant.h"
#include "game/core/records.h"

namespace QNV32Profile {

void ensure(engine::Variant& state) {
    using engine::Variant;
    records::ensure_key(state, "player_id", "");
    records::ensure_key(state, "display_name", "");
    records::ensure_key(state, "auth_links", Variant::object());
    records::ensure_key(state, "quest_items", Variant::object());
    records::ensure_key(state, "discovered_rifts", Variant::array());
    records::ensure_key(state, "v32_map", "world");
    records::ensure_key(state, "v32_schema", 32);
    records::ensure_key(state, "v32_nexus_quest", Variant::object());
    records::ensure_key(state, "v32_legendary", Variant::object());
    records::ensure_key(state, "personal_storage", Variant::object());
}

} // namespace QNV32Profile
