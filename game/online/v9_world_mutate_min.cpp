// V9World — the smallest request kinds: only the cosmetic choice is applied, every other kind is unknown.
#include <string>

#include "engine/core/variant.h"
#include "game/online/v9_world.h"

std::string V9World::_mutate(int /*peer*/, const std::string& /*account_id*/, engine::Variant& account,
                             const std::string& kind, const engine::Variant& data) {
    if (kind == "v46_cosmetic") {
        account["v46_cosmetic"] = engine::text_field(data, "id");
        return "";
    }
    return "Acțiune online necunoscută.";
}
