// Stand-in: QNV15Equipment — every "gear_<tier>_<slot>_<rarity>" of five tiers and five rarities, and the save hook.
#include "game/items/v15_equipment_standin.h"

#include <string>

#include "game/core/game.h"
#include "game/core/records.h"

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

void look(AvatarModel& m, const Variant& /*state*/) {
    if (engine::Node3D* pack = m.pack.get()) {
        pack->set_visible(true);
    }
}

void ensure(Game& game) {
    records::ensure_key(game.state, "v15_gear", Variant::object());
    records::ensure_key(game.state, "v15_equipped", Variant::object());
    records::ensure_key(game.state, "v15_gear_mode", false);
}

} // namespace QNV15Equipment
