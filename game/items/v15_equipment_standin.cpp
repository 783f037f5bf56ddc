// Stand-in gear catalogue: every "gear_<tier>_<slot>_<rarity>" of five tiers and the five rarities.
#include "game/items/v15_equipment_standin.h"

#include <string>

using engine::Variant;

namespace QNV15Equipment {

namespace {

constexpr std::array<std::string_view, 5> RARITIES{"Common", "Rare", "Epic", "Mythic", "Legendary"};
constexpr int TIERS = 5;

Variant build() {
    Variant entries = Variant::object();
    for (int tier = 0; tier < TIERS; ++tier) {
        for (const auto slot : SLOTS) {
            for (const auto rarity : RARITIES) {
                const std::string id =
                    "gear_" + std::to_string(tier) + "_" + std::string(slot) + "_" + std::string(rarity);
                entries[id] = Variant{{"slot", slot}, {"tier", tier}, {"rarity", rarity}};
            }
        }
    }
    return entries;
}

} // namespace

const Variant& init() {
    static const Variant entries = build();
    return entries;
}

} // namespace QNV15Equipment
