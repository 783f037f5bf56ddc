// The look a weapon id is drawn and posed with: the game data's alias first, then the built-in ones.
#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/items/economy_visuals.h"

namespace {

using engine::Variant;

struct Look {
    const char* id;
    const char* bare;    // with game data that names no alias
    const char* aliased; // with game data whose row of the id names "bow"
};

const Look LOOKS[] = {
    {"dragon_sword", "sword", "bow"},
    {"plasma_cannon", "laser", "bow"},
    {"titan_hammer", "mace", "bow"},
    {"axe", "axe", "bow"},
    {"", "", "bow"},
};

} // namespace

TEST(VisualWeapon, TheDataAliasWinsOverTheBuiltInOne) {
    for (const Look& l : LOOKS) {
        SCOPED_TRACE(l.id);
        const Variant none{{"weapons", Variant{{l.id, Variant{{"damage", 3}}}}}};
        const Variant aliased{{"weapons", Variant{{l.id, Variant{{"visual_alias", "bow"}}}}}};
        EXPECT_EQ(QNEconomy::visual_weapon(Variant(), l.id), l.bare);
        EXPECT_EQ(QNEconomy::visual_weapon(none, l.id), l.bare);
        EXPECT_EQ(QNEconomy::visual_weapon(aliased, l.id), l.aliased);
    }
}
